// The main window's start and close against a real data folder, on the offscreen platform.
#include "GuiFeedback.h"
#include "MainWindow.h"
#include "TestSupport.h"
#include "app/Session.h"
#include "app/Version.h"
#include "db/Prefs.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo;

class MainWindowTest : public QObject
{
    Q_OBJECT
private:
    test::TempDataFolder m_folder;

    std::unique_ptr<app::Session> start(ui::GuiFeedback& feedback)
    {
        QString error;
        auto session = app::Session::start(m_folder.path(), QRect(100, 100, 1247, 628), feedback, &error);
        if (!session)
            qWarning("%s", qPrintable(error));
        return session;
    }

private slots:
    void startsShowsAndClosesCleanly()
    {
        ui::GuiFeedback feedback;
        auto session = start(feedback);
        QVERIFY(session);
        ui::MainWindow window(*session, feedback);
        window.placeWindow();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(window.objectName(), u"fmKLVO"_s);
        QCOMPARE(window.windowTitle(), app::productTitleLine(u"2013"_s));
        QVERIFY(window.windowTitle().startsWith(u"Kelvo v"_s));
        QCOMPARE(window.findChild<QLabel*>(u"LabelSelectedItemsWarning"_s)->text(),
                 u"Both lists are empty  "_s);
        QCOMPARE(window.findChild<QLabel*>(u"LabelSelectedItems"_s)->text(), u"(0 Episodes, 0 Files)"_s);
        // The new database's notification reaches the window that shows up later.
        QVERIFY(window.statusBar()->currentMessage().contains(u"Initial Database created successfully."_s));

        window.resize(1300, 700);
        window.findChild<QPushButton*>(u"btnQuit"_s)->click();
        QVERIFY(!window.isVisible());

        // The geometry was stored and the data folder released.
        ui::GuiFeedback next;
        auto reopened = start(next);
        QVERIFY(reopened);
        QCOMPARE(reopened->prefs().WindowWidth, 1300);
        QCOMPARE(reopened->prefs().WindowHeight, 700);
    }

    void storedGeometryIsRestoredWhenAskedFor()
    {
        ui::GuiFeedback feedback;
        auto session = start(feedback);
        QVERIFY(session);
        session->prefs().SaveWindowsSizePosition = true;
        session->prefs().WindowLeft = 40;
        session->prefs().WindowTop = 50;
        session->prefs().WindowWidth = 1400;
        session->prefs().WindowHeight = 800;
        ui::MainWindow window(*session, feedback);
        window.placeWindow();
        QCOMPARE(window.geometry(), QRect(40, 50, 1400, 800));

        session->prefs().SaveWindowsSizePosition = false;
        window.placeWindow();
        QCOMPARE(window.size(), ui::MainWindow::minimumWindowSize);
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
