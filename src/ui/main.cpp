#include "GuiFeedback.h"
#include "MainWindow.h"
#include "app/DataFolder.h"
#include "app/Session.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Kelvo"_s);
    QApplication::setDesktopFileName(u"kelvo"_s);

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

    kelvo::ui::MainWindow mainWindow(*session, feedback);
    mainWindow.placeWindow();
    mainWindow.show();
    return application.exec();
}
