#include "MainWindow.h"

#include "GuiFeedback.h"
#include "app/Session.h"
#include "app/Version.h"
#include "db/Prefs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

MainWindow::MainWindow(app::Session& session, GuiFeedback& feedback, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_feedback(feedback)
{
    setObjectName(u"fmKLVO"_s);
    setWindowTitle(app::productTitleLine(u"2013"_s));
    setMinimumSize(minimumWindowSize);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addStretch(1);
    auto* statusRow = new QHBoxLayout;
    m_selectedItemsWarning = new QLabel(u"Both lists are empty  "_s, central);
    m_selectedItemsWarning->setObjectName(u"LabelSelectedItemsWarning"_s);
    m_selectedItems = new QLabel(u"(0 Episodes, 0 Files)"_s, central);
    m_selectedItems->setObjectName(u"LabelSelectedItems"_s);
    auto* quit = new QPushButton(u"Quit"_s, central);
    quit->setObjectName(u"btnQuit"_s);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    statusRow->addWidget(m_selectedItemsWarning);
    statusRow->addWidget(m_selectedItems);
    statusRow->addStretch(1);
    statusRow->addWidget(quit);
    layout->addLayout(statusRow);
    setCentralWidget(central);

    m_feedback.setWindow(this);
    connect(&m_feedback, &GuiFeedback::notified, this, &MainWindow::showNotification);
    const QStringList pending = m_feedback.takePending();
    if (!pending.isEmpty())
        statusBar()->showMessage(pending.join(u"   "_s), 10000);
}

void MainWindow::placeWindow()
{
    const db::Prefs& prefs = m_session.prefs();
    if (prefs.SaveWindowsSizePosition && prefs.WindowWidth > 0 && prefs.WindowHeight > 0) {
        setGeometry(prefs.WindowLeft, prefs.WindowTop, prefs.WindowWidth, prefs.WindowHeight);
        return;
    }
    resize(minimumWindowSize);
    if (const QScreen* screen = this->screen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void MainWindow::showNotification(const QString& title, const QString& message)
{
    statusBar()->showMessage(title + u": "_s + message, 10000);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        m_closed = true;
        db::saveWindowGeometry(m_session.database(), geometry());
        m_session.close();
    }
    event->accept();
}

} // namespace kelvo::ui
