#pragma once

#include "GuiFeedback.h"
#include "db/Prefs.h"
#include "jobs/Worker.h"
#include "mainwindow/MainWindow.h"

#include <QAbstractItemModelTester>
#include <QMessageBox>

#include <functional>
#include <memory>
#include <vector>

namespace kelvo::test {

// A session on a data folder, its worker and the main window over it, shown: what the GUI
// suites drive. Widgets are found by their object names, as a bug report would name them.
struct WindowFixture
{
    struct Options
    {
        std::function<void(db::Prefs&)> prefs; // changed before the window starts
        QString sql;                           // run on the database before the window starts
        bool catalogues = true;                // the catalogue addresses and keys of the environment
        bool checkModels = true;               // every model checked as it changes
        bool activate = false;                 // the window made the active one
    };

    WindowFixture(const QString& folder, Options options);
    explicit WindowFixture(const QString& folder, std::function<void(db::Prefs&)> prefs = {});
    ~WindowFixture();

    template <class T = QWidget> T* get(const QString& name) const
    {
        T* widget = window->findChild<T*>(name);
        if (!widget)
            qWarning("no %s", qPrintable(name));
        return widget;
    }
    QString text(const QString& label) const;
    int rows(const QString& view) const;
    QString row(const QString& view, int r) const;
    // Waits for the jobs the window posted so far.
    bool waitIdle(int timeout = 60000) const;
    // The visible message box `name`, once it shows up.
    QMessageBox* box(const QString& name, int timeout = 60000) const;
    static bool press(QMessageBox* box, const QString& caption);
    // Silicon Valley (TVmaze 143) searched by id, chosen and its episodes listed (38 and four
    // season headers).
    bool listSiliconValley() const;

    ui::GuiFeedback startFeedback;
    std::unique_ptr<ui::Worker> worker;
    std::unique_ptr<ui::MainWindow> window;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

} // namespace kelvo::test
