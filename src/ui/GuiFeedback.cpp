/*
 * Shows the application's messages and questions with Qt widgets. A notification goes out as a
 * signal when something is connected to it, and otherwise waits in a list that takePending hands
 * over and empties. Questions block in a message box and return the index of the chosen button.
 */
#include "GuiFeedback.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

void GuiFeedback::notify(const QString& title, const QString& message)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&GuiFeedback::notified)))
        emit notified(title, message);
    else
        m_pending << title + u": "_s + message;
}

QStringList GuiFeedback::takePending()
{
    return std::exchange(m_pending, {});
}

int GuiFeedback::ask(const QString& title, const QString& text, Kind kind, const QStringList& buttons)
{
    // The QPointer turns null when the window is destroyed, so a late question still gets a box,
    // without a parent.
    QMessageBox box(m_window && m_window->isVisible() ? m_window.data() : nullptr);
    box.setWindowTitle(title);
    box.setText(text);
    switch (kind) {
    case Kind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Kind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Kind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Kind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    }
    QList<QAbstractButton*> added;
    for (const QString& caption : buttons)
        added << box.addButton(caption, QMessageBox::AcceptRole);
    if (added.isEmpty())
        added << box.addButton(QMessageBox::Ok);
    box.exec();
    // With the captions Yes and No, a click on No gives 1; no match gives 0.
    return int(added.indexOf(box.clickedButton()) < 0 ? 0 : added.indexOf(box.clickedButton()));
}

void GuiFeedback::progress(const QString& caption)
{
    emit progressChanged(caption);
}

void GuiFeedback::log(const QString&) {}

bool GuiFeedback::copyToClipboard(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    return true;
}

} // namespace kelvo::ui
