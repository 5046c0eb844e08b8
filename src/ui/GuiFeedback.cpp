/*
 * Shows messages to the user and covers the time before there is a window. GuiFeedback turns
 * notifications into signals and questions into modal boxes whose result is a button index.
 * StartFeedback only records both, in one list so that their order survives, and replay passes
 * them on to another feedback object later.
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
    // A signal without a receiver would be lost, so the text is joined into one line and waits for
    // takePending.
    if (isSignalConnected(QMetaMethod::fromSignal(&GuiFeedback::notified)))
        emit notified(title, message);
    else
        m_pending << title + u": "_s + message;
}

QStringList GuiFeedback::takePending()
{
    // The exchange empties the list, so a kept notification is handed out once.
    return std::exchange(m_pending, {});
}

int GuiFeedback::ask(const QString& title, const QString& text, Kind kind, const QStringList& buttons)
{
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
    // The result is an index into `buttons`; a clicked button that is not among the added ones
    // counts as 0, the first.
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

void StartFeedback::notify(const QString& title, const QString& message)
{
    m_said << Said{false, title, message, Kind::Information, {}};
}

int StartFeedback::ask(const QString& title, const QString& text, Kind kind, const QStringList& buttons)
{
    m_said << Said{true, title, text, kind, buttons};
    return 0;
}

void StartFeedback::replay(app::Feedback& feedback)
{
    // The records are taken out before the loop, so a second replay does not repeat them. Answers
    // given now are dropped, because ask has already returned 0.
    for (const Said& said : std::exchange(m_said, {})) {
        if (said.question)
            feedback.ask(said.title, said.text, said.kind, said.buttons);
        else
            feedback.notify(said.title, said.text);
    }
}

} // namespace kelvo::ui
