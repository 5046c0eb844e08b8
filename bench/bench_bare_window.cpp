// The bare Qt Widgets window bench_startup measures the program against: a menu bar and a
// label, linked with Qt Widgets only, reporting its first frame the same way. Not a test.
#include "windows/FirstFrame.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(u"File"_s)->addAction(u"Quit"_s, &application, &QApplication::quit);
    window.menuBar()->addMenu(u"Help"_s);
    window.setCentralWidget(new QLabel(u"A bare window"_s));
    window.resize(1247, 628);
    kelvo::ui::reportFirstFrame(&window);
    window.show();
    return application.exec();
}
