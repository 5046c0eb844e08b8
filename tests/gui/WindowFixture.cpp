/*
 * Starts the application's main window on a given data folder and gives tests short ways to read
 * and drive it. The constructor opens a session, applies preferences and SQL to it, hands it to
 * the worker and builds the window over that worker. It returns once the window's first jobs are
 * done. Later steps follow one pattern: act on a widget found by name, then call waitIdle before
 * reading results.
 */
#include "WindowFixture.h"

#include "app/Session.h"
#include "models/RowsModel.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace kelvo::test {

WindowFixture::WindowFixture(const QString& folder, Options options)
{
    QString error;
    auto session = app::Session::start(folder, QRect(100, 100, 1247, 628), startFeedback, &error);
    if (!session)
        qFatal("%s", qPrintable(error));
    if (options.prefs)
        options.prefs(session->prefs());
    if (!options.sql.isEmpty() && !session->database().execScript(options.sql).ok())
        qFatal("the fixture's rows could not be written");
    // Copied now because the next statement moves the session into the worker, after which it
    // can't be read here.
    const db::Prefs prefs = session->prefs();
    worker = std::make_unique<ui::Worker>(std::move(session),
                                          options.catalogues ? providers::CatalogueConfig::withEnvironment()
                                                             : providers::CatalogueConfig());
    window = std::make_unique<ui::MainWindow>(*worker, prefs, startFeedback.takePending());
    // The testers attach before the window is shown, so they also see the rows that the first jobs
    // bring in.
    if (options.checkModels) {
        for (ui::RowsModel* model : window->findChildren<ui::RowsModel*>())
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
    }
    window->placeWindow();
    window->show();
    if (options.activate) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the main window did not become active");
    }
    // The window reads its history and languages first; its commands wait until then.
    if (!waitIdle())
        qFatal("the window did not start");
}

WindowFixture::WindowFixture(const QString& folder, std::function<void(db::Prefs&)> prefs)
    : WindowFixture(folder, Options{std::move(prefs), {}, true, true, false})
{
}

// Taken down in reverse of construction: the testers watch models found under the window, and the
// window was built on a reference to the worker.
WindowFixture::~WindowFixture()
{
    testers.clear();
    window.reset();
    worker.reset();
}

QString WindowFixture::text(const QString& label) const
{
    return get<QLabel>(label)->text();
}

int WindowFixture::rows(const QString& view) const
{
    return get<QAbstractItemView>(view)->model()->rowCount();
}

QString WindowFixture::row(const QString& view, int r) const
{
    return get<QAbstractItemView>(view)->model()->index(r, 0).data().toString();
}

// An idle window answers at once, since waiting for a signal that has already been sent would run
// into the timeout.
bool WindowFixture::waitIdle(int timeout) const
{
    if (!window->isBusy())
        return true;
    QSignalSpy spy(window.get(), &ui::MainWindow::idle);
    return spy.wait(timeout);
}

QMessageBox* WindowFixture::box(const QString& name, int timeout) const
{
    QMessageBox* shown = nullptr;
    // Polls while events are processed, because a box may be created, or only made visible, by a
    // job that is still running.
    const bool appeared = QTest::qWaitFor(
        [&] {
            for (QMessageBox* found : window->findChildren<QMessageBox*>(name))
                if (found->isVisible())
                    shown = found;
            return shown != nullptr;
        },
        timeout);
    return appeared ? shown : nullptr;
}

bool WindowFixture::press(QMessageBox* box, const QString& caption)
{
    if (!box)
        return false;
    // The caption must match the button's text exactly, including a mnemonic ampersand if it has
    // one. False means no box or no such button.
    for (QAbstractButton* b : box->buttons()) {
        if (b->text() == caption) {
            b->click();
            return true;
        }
    }
    return false;
}

bool WindowFixture::listSiliconValley() const
{
    get<QLineEdit>(u"edSearchSeries"_s)->setText(u"TVMAZE:143"_s);
    get<QPushButton>(u"btnSearchSeries"_s)->click();
    if (!waitIdle())
        return false;
    get<QPushButton>(u"btnGetEpisodes"_s)->click();
    return waitIdle() && rows(u"lbEpisodesFound"_s) == 42;
}

} // namespace kelvo::test
