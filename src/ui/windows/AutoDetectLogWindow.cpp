/*
 * Shows a running text log in a window of its own, with buttons to clear and to hide it. The text
 * box is the only place the entries are kept: appendEntry adds to it, text() reads it back, and
 * Clear therefore empties both.
 */
#include "AutoDetectLogWindow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

// Qt::Window makes this a separate window even when it has a parent, which then still owns it.
AutoDetectLogWindow::AutoDetectLogWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(u"fmAutoDetectLog"_s);
    setWindowTitle(u"Kelvo - AutoDetect Log"_s);
    resize(1158, 742);

    auto* layout = new QVBoxLayout(this);
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(u"MemoLog"_s);
    m_log->setAccessibleName(u"AutoDetect log"_s);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Courier New comes first and the system's fixed-width family is the fallback where it is not
    // installed.
    mono.setFamilies({u"Courier New"_s, mono.family()});
    mono.setPixelSize(13);
    m_log->setFont(mono);
    layout->addWidget(m_log, 1);

    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton(u"Clear"_s, this);
    clear->setObjectName(u"btnClear"_s);
    clear->setAccessibleName(clear->text());
    auto* close = new QPushButton(u"Close"_s, this);
    close->setObjectName(u"btnClose"_s);
    close->setAccessibleName(close->text());
    buttons->addWidget(clear);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addStretch(1);
    // The same width as "Clear" on the right keeps "Close" in the middle.
    buttons->addSpacing(clear->sizeHint().width());
    layout->addLayout(buttons);

    connect(clear, &QPushButton::clicked, m_log, &QPlainTextEdit::clear);
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
}

void AutoDetectLogWindow::appendEntry(const QString& entry)
{
    m_log->appendPlainText(entry);
}

QString AutoDetectLogWindow::text() const
{
    return m_log->toPlainText();
}

void AutoDetectLogWindow::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget, unlike QDialog, does nothing on Escape, so hiding is done here; other keys
    // go on to the base class.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kelvo::ui
