#include "GuiFeedback.h"
#include "SecretStore.h"
#include "app/DataFolder.h"
#include "app/Session.h"
#include "app/Version.h"
#include "db/Database.h"
#include "jobs/Worker.h"
#include "mainwindow/MainWindow.h"
#include "windows/AppIcon.h"
#include "windows/FirstFrame.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <fontconfig/fontconfig.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

int termination[2] = {-1, -1};

// A request to end the program (the session ending, `kill`) closes the window as the user
// would; the handler only wakes the event loop.
void onTermination(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(termination[0], &byte, 1);
}

void closeOnTermination(QWidget* window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, termination) != 0)
        return;
    auto* notifier = new QSocketNotifier(termination[1], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(termination[1], &byte, 1);
        window->close();
    });
    struct sigaction action = {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt takes the environment's locale as the application object is made; taken here first,
    // before the threads below start, no thread reads it while it changes.
    std::setlocale(LC_ALL, "");
    // Qt takes the first thread that uses its thread data for the main thread, and the start
    // below makes objects on a thread of its own while the application object is made. Asked
    // here first, Qt takes this one.
    (void)QThread::currentThread();
    kelvo::db::configureSqlite();
    // fontconfig reads its configuration and the caches of every font the first time Qt asks
    // for a font: some milliseconds, done on a thread of its own while Qt connects to the display.
    std::future<void> fontconfig = std::async(std::launch::async, [] { FcInit(); });
    // Meanwhile the data folder is locked and its database opened too. Only a new preferences
    // row needs the screen, for the window's place: the start waits for it then, and says what
    // it has to say once the screen is there.
    std::promise<QRect> windowPlace;
    kelvo::ui::StartFeedback startFeedback;
    QString error;
    auto starting = std::async(std::launch::async, [&, place = windowPlace.get_future().share()] {
        const kelvo::db::DefaultWindow window([place] { return place.get(); });
        return kelvo::app::Session::start(kelvo::app::appDataFolder(), window, startFeedback, &error);
    });

    QApplication application(argc, argv);
    // The first text measured makes Qt read every font of the system, a good part of the whole
    // start; a thread reads them while the window is built.
    std::future<void> fonts = std::async(std::launch::async, [] { QFontDatabase::families(); });
    QApplication::setApplicationName(u"Kelvo"_s);
    QApplication::setDesktopFileName(kelvo::app::desktopId());
    // A new preferences row records the centred window of the default size.
    QRect window(QPoint(0, 0), kelvo::ui::MainWindow::defaultWindowSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.moveCenter(screen->availableGeometry().center());
    windowPlace.set_value(window);
    // Drawn while the window is built; what shows before that takes it as it comes.
    kelvo::ui::startDrawingAppIcon();
    // Connecting to the session bus waits for its answer: done meanwhile, the window finds
    // the connection made.
    std::future<void> bus = std::async(std::launch::async, [] { (void)QDBusConnection::sessionBus(); });

    kelvo::ui::GuiFeedback feedback;
    auto session = starting.get();
    if (!session || startFeedback.hasSaid())
        QApplication::setWindowIcon(kelvo::ui::appIcon());
    startFeedback.replay(feedback);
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
    // The stored keys are read on a thread of their own while the window is built; the worker
    // waits for them before its first job. The secret store may take its time (a locked
    // keyring, a slow bus) without the window waiting for it.
    std::shared_future<kelvo::providers::CatalogueConfig> keys =
        std::async(std::launch::async, [] { return kelvo::secrets::SecretStore::catalogueConfig(); });
    kelvo::ui::Worker worker(std::move(session), [keys] {
        return kelvo::providers::CatalogueConfig::withEnvironment(keys.get());
    });
    kelvo::ui::MainWindow mainWindow(worker, prefs, feedback.takePending());
    // The program ends when the worker has stopped, not when the window closes: the job
    // under way is stopped and the session closed first, without the window waiting.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&worker, &kelvo::ui::Worker::stopped, &application, &QApplication::quit);
    QObject::connect(&mainWindow, &kelvo::ui::MainWindow::closing, &application, [] {
        // A job that does not stop in time (a network share that hangs in the kernel) does not
        // hold the program: its files are safe in the journal, and the database in its log.
        QTimer::singleShot(1500, [] {
            std::fputs("Kelvo: a job did not stop in time; ending without it.\n", stderr);
            std::_Exit(0);
        });
    });
    closeOnTermination(&mainWindow);
    mainWindow.placeWindow();
    kelvo::ui::reportFirstFrame(&mainWindow);
    mainWindow.show();
    // The icon of the windows to come, once the main window has its own on screen: given
    // before, the window system would be sent the icon's pictures twice as the main window
    // appears, each converted anew, a millisecond of the start.
    QApplication::setWindowIcon(kelvo::ui::appIcon());
    // `kelvo PATH...`: the files and folders are added as if dropped onto the window.
    QStringList paths = QApplication::arguments().mid(1);
    mainWindow.addPaths(paths);
    return application.exec();
}
