#include "GuiFeedback.h"
#include "SecretStore.h"
#include "app/DataFolder.h"
#include "app/Session.h"
#include "app/Version.h"
#include "jobs/Worker.h"
#include "mainwindow/MainWindow.h"
#include "windows/AppIcon.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Kelvo"_s);
    QApplication::setDesktopFileName(kelvo::app::desktopId());
    QApplication::setWindowIcon(kelvo::ui::appIcon());

    kelvo::ui::GuiFeedback feedback;
    // A new preferences row records the centred minimum window.
    QRect window(QPoint(0, 0), kelvo::ui::MainWindow::minimumWindowSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.moveCenter(screen->availableGeometry().center());

    QString error;
    auto session = kelvo::app::Session::start(kelvo::app::appDataFolder(), window, feedback, &error);
    if (!session) {
        if (error == QString::fromLatin1(kelvo::app::alreadyRunningMessage))
            QMessageBox::information(nullptr, u"Kelvo"_s, error);
        else
            feedback.error(error);
        return 1;
    }

    // From here on only the worker thread uses the session; the window gets a copy of the
    // preferences it started with.
    const kelvo::db::Prefs prefs = session->prefs();
    const auto config =
        kelvo::providers::CatalogueConfig::withEnvironment(kelvo::secrets::SecretStore::catalogueConfig());
    kelvo::ui::Worker worker(std::move(session), config);
    kelvo::ui::MainWindow mainWindow(worker, prefs, feedback.takePending());
    mainWindow.placeWindow();
    mainWindow.show();
    // `kelvo PATH...`: the files and folders are added as if dropped onto the window.
    QStringList paths = QApplication::arguments().mid(1);
    mainWindow.addPaths(paths);
    return application.exec();
}
