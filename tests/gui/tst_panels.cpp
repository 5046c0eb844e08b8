// Each panel of the main window on its own, fed by real jobs of a real worker (a data folder
// of its own, the mock catalogue on loopback): what it shows, and what it asks for.
#include "MockCatalogue.h"
#include "TestSupport.h"
#include "app/Session.h"
#include "catalogue/EpisodeSelection.h"
#include "jobs/Jobs.h"
#include "jobs/Worker.h"
#include "mainwindow/Actions.h"
#include "mainwindow/EpisodesPanel.h"
#include "mainwindow/RenameListPanel.h"
#include "mainwindow/ShowPanel.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kelvo;
using renamelist::Side;

// Builds a data folder, mock server, worker and bare host widget anew for each test slot, then
// drives one panel at a time. A test makes its panel as a local, gets data by posting a job
// through run, and hands the result to the panel itself, since nothing here connects panel signals
// to jobs. Signal spies and widgets found by object name then show how the panel reacted. Qt Test
// calls init before and cleanup after each test, so tests share no panel or list state.
class PanelsTest : public QObject
{
    Q_OBJECT
private:
    // Not reset in cleanup: the next init replaces it. As the first member it is destroyed last,
    // after the worker whose session was started on its path.
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<test::MockCatalogue> m_mock;
    std::unique_ptr<ui::Worker> m_worker;
    std::unique_ptr<QWidget> m_host;
    // Built on m_host and not cleared by cleanup, so it may be used only between init and cleanup.
    ui::ActionCollection* m_actions = nullptr;

    // Runs one job on the worker and waits for its result here.
    template <class Result> Result run(std::function<Result(ui::Core&)> work)
    {
        // Empty until the callback fills it, so it serves as both the result and the "done" flag,
        // and Result needs no default constructor.
        std::optional<Result> result;
        // The callback writes to a local of this call by reference, so run must not return before
        // the callback has run.
        m_worker->post<Result>(QString(), std::move(work), [&](Result r) { result = std::move(r); });
        // qWaitFor keeps processing events, so a result queued to this thread can arrive during
        // the wait. After 30 seconds qFatal ends the process: there is no value to return, and a
        // late callback would write to a dead local.
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 30000))
            qFatal("the job did not come back");
        return std::move(*result);
    }
    ui::jobs::ShowView chooseSiliconValley()
    {
        // Besides returning the view, the job leaves the show chosen in the core. The episodes
        // test drops the return value and relies on that, because getEpisodes is given no show id.
        return run<ui::jobs::ShowView>([](ui::Core& core) {
            return ui::jobs::selectShow(core, providers::LongShowId{4'000'000'000'143}, u"en"_s, false);
        });
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<test::TempDataFolder>();
        m_mock = std::make_unique<test::MockCatalogue>();
        // Must come before CatalogueConfig::withEnvironment() below, which reads its settings from
        // the environment.
        m_mock->applyEnvironment();
        m_mock->routeSiliconValley();
        app::SilentFeedback feedback;
        QString error;
        auto session = app::Session::start(m_folder->path(), QRect(0, 0, 1247, 628), feedback, &error);
        // A failed check returns from init, and Qt Test then skips the test itself, so no test
        // meets a null worker.
        QVERIFY2(session, qPrintable(error));
        // Set while the session is still held here; once it is moved into the worker, tests reach
        // it only through jobs.
        session->prefs().setDataProviders(providers::providerBit(providers::Provider::TVMaze));
        m_worker =
            std::make_unique<ui::Worker>(std::move(session), providers::CatalogueConfig::withEnvironment());
        m_host = std::make_unique<QWidget>();
        m_actions = new ui::ActionCollection(m_host.get());
    }
    void cleanup()
    {
        // The panel, a local of the test, is already gone by now. The widgets go first, then the
        // worker, and the mock last, so the server outlives anything that may still ask it.
        m_host.reset();
        m_worker.reset();
        m_mock.reset();
    }

    void theShowPanelListsShowsAndShowsTheChosenOne()
    {
        // The panel has a parent yet lives on the stack. That works because it is destroyed when
        // the test returns, before cleanup deletes the host, and so is no longer among the host's
        // children.
        ui::ShowPanel panel(*m_actions, m_host.get());
        QSignalSpy clicked(&panel, &ui::ShowPanel::showClicked);
        QSignalSpy edited(&panel, &ui::ShowPanel::searchEdited);
        QSignalSpy searched(m_actions->operator[](ui::Command::Search), &QAction::triggered);
        QTest::keyClicks(panel.findChild<QLineEdit*>(u"edSearchSeries"_s), u"silicon valley"_s);
        // One signal per typed character: 7 for "silicon", 1 for the space and 6 for "valley" make
        // 14.
        QCOMPARE(edited.count(), 14);
        QTest::keyClick(panel.findChild<QLineEdit*>(u"edSearchSeries"_s), Qt::Key_Return);
        QCOMPARE(searched.count(), 1);

        panel.showResults(run<ui::jobs::SearchView>([](ui::Core& core) {
                              return ui::jobs::searchShows(core, u"silicon valley"_s, u"en"_s, {});
                          }).found);
        QCOMPARE(panel.resultCount(), 3);
        QListView* found = panel.foundShows();
        // Item views take mouse events on their viewport, and visualRect is in viewport
        // coordinates. Row 1 is the second of the three results.
        QTest::mouseClick(found->viewport(), Qt::LeftButton, {},
                          found->visualRect(found->model()->index(1, 0)).center());
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().value<providers::LongShowId>().value, 4'000'000'000'143);

        panel.showDetails(chooseSiliconValley(), true);
        QCOMPARE(panel.currentShow().value, 4'000'000'000'143);
        QCOMPARE(panel.findChild<QLabel*>(u"LabelSeriesTitle"_s)->text(), u"Silicon Valley"_s);
        QVERIFY(panel.findChild<QLabel*>(u"urlProviderShow"_s)->isEnabled());

        // Typing forgets the show; an empty field empties the details.
        QTest::keyClick(panel.findChild<QLineEdit*>(u"edSearchSeries"_s), Qt::Key_Backspace);
        // An id of -1 stands for no show.
        QCOMPARE(panel.currentShow().value, -1);
        panel.findChild<QLineEdit*>(u"edSearchSeries"_s)->selectAll();
        QTest::keyClick(panel.findChild<QLineEdit*>(u"edSearchSeries"_s), Qt::Key_Delete);
        QCOMPARE(panel.findChild<QLabel*>(u"LabelSeriesTitle"_s)->text(),
                 u"Nothing Selected or Data Incomplete"_s);
    }

    void theEpisodesPanelListsSelectsAndFollowsTheCommands()
    {
        ui::EpisodesPanel panel(*m_actions, m_host.get());
        QSignalSpy order(&panel, &ui::EpisodesPanel::orderChanged);
        chooseSiliconValley();
        // Copied out here and captured by value, so the job carries its own order and does not
        // touch the widget.
        const naming::EpisodeOrder aired = panel.order();
        panel.setEntries(run<ui::jobs::EpisodesView>([aired](ui::Core& core) {
                             return ui::jobs::getEpisodes(core, u"en"_s, aired, false);
                         }).entries);
        QVERIFY(panel.rowCount() > 40);
        QCOMPARE(panel.findChild<QLabel*>(u"LabelSelectedEpisodes"_s)->text(), u"0 Episodes Selected"_s);

        // All normal episodes: the season headers and the specials stay out of the ids.
        panel.applySelection(catalogue::selectAllNormal(panel.entries()));
        const QList<qint64> ids = panel.selectedIds();
        // Without this check an empty selection would pass the next two: it contains no header
        // marker, and "0 Episodes Selected" does start with 0.
        QVERIFY(!ids.isEmpty());
        QVERIFY(!ids.contains(catalogue::EpisodeListEntry::headerMarker));
        QVERIFY(panel.findChild<QLabel*>(u"LabelSelectedEpisodes"_s)
                    ->text()
                    .startsWith(QString::number(ids.size())));

        // A double click adds, through the command.
        QSignalSpy add((*m_actions)[ui::Command::AddEpisodes], &QAction::triggered);
        // Emitting the view's signal directly needs no shown window or row geometry.
        emit panel.list()->doubleClicked(panel.list()->model()->index(1, 0));
        QCOMPARE(add.count(), 1);

        // Setting the property changes the state without a click, so orderChanged has to follow
        // the button's checked state and not only the mouse.
        panel.findChild<QWidget*>(u"rbDVDSortOrder"_s)->setProperty("checked", true);
        QCOMPARE(order.count(), 1);
        QVERIFY(panel.order().dvd);

        // The pop-up items follow the command they start.
        m_actions->setBusy(true);
        // Looked up by object name, and tested for null before use because findChild returns null
        // when nothing matches.
        QAction* alias = panel.findChild<QAction*>(u"menuEpisodesAdd"_s);
        QVERIFY(alias && !alias->isEnabled());
        m_actions->setBusy(false);
        QVERIFY(alias->isEnabled());
    }

    // The order choice asks for the list's show's orders when it opens and they are not known,
    // says when they could not be had, and a chosen order replaces Aired and DVD until one of
    // them is clicked.
    void theOrderChoiceOffersTheShowsOrders()
    {
        ui::EpisodesPanel panel(*m_actions, m_host.get());
        QSignalSpy order(&panel, &ui::EpisodesPanel::orderChanged);
        QSignalSpy wanted(&panel, &ui::EpisodesPanel::ordersWanted);
        // Reads the menu afresh on each call and appends " (disabled)" to items that are off, so
        // one comparison covers the text, number and enabled state of the entries.
        const auto items = [&] {
            QStringList texts;
            for (QAction* item : panel.orderMenu()->actions())
                texts << item->text() + (item->isEnabled() ? QString() : u" (disabled)"_s);
            return texts;
        };
        emit panel.orderMenu()->aboutToShow();
        QCOMPARE(wanted.count(), 0); // no show: nothing to ask
        QCOMPARE(items(), QStringList{u"Get a show's episodes first (disabled)"_s});

        const providers::LongShowId show = providers::makeLongShowId(60573, providers::Provider::TheMovieDB);
        panel.setOrderChoice(show, {}, {});
        emit panel.orderMenu()->aboutToShow();
        QCOMPARE(wanted.count(), 1);
        QCOMPARE(wanted.first().first().value<providers::LongShowId>().value, show.value);
        QCOMPARE(items(), QStringList{u"Looking up the show's episode orders ... (disabled)"_s});
        // The false marks a failed lookup. It does not count as an answer, so the next opening
        // asks again and wanted goes from 1 to 2.
        panel.setShowOrders({show, false, {}, {}});
        QCOMPARE(items(), QStringList{u"The show's episode orders could not be looked up (disabled)"_s});
        emit panel.orderMenu()->aboutToShow(); // asked again
        QCOMPARE(wanted.count(), 2);

        const catalogue::AlternativeOrder story{u"TMDB:s"_s,    u"s"_s, u"TMDB"_s, u"Story arc: Pied Piper"_s,
                                                u"Story arc"_s, 20,     false};
        // An answer for a different show must be ignored, or a late reply could offer the wrong
        // orders; the menu stays at "Looking up".
        panel.setShowOrders({providers::makeLongShowId(143, providers::Provider::TVMaze), true, {story}, {}});
        QCOMPARE(items(),
                 QStringList{u"Looking up the show's episode orders ... (disabled)"_s}); // another show's
        panel.setShowOrders({show, true, {story}, {}});
        QCOMPARE(items(), QStringList{u"Story arc: Pied Piper"_s});
        emit panel.orderMenu()->aboutToShow();
        // Still 2: once the orders are known, opening the menu asks for nothing.
        QCOMPARE(wanted.count(), 2);
        QCOMPARE(order.count(), 0);

        panel.orderMenu()->actions().first()->trigger();
        QCOMPARE(order.count(), 1);
        QCOMPARE(panel.order(), (naming::EpisodeOrder{false, false, u"TMDB:s"_s}));
        QCOMPARE(panel.orderCaption(), u"Story arc: Pied Piper"_s);
        auto* aired = panel.findChild<QRadioButton*>(u"rbAirDateSort"_s);
        auto* dvd = panel.findChild<QRadioButton*>(u"rbDVDSortOrder"_s);
        // Exclusive radio buttons normally keep one checked, so having both off is a state the
        // panel must bring about itself.
        QVERIFY(!aired->isChecked() && !dvd->isChecked());
        // Triggering a checkable action flips it, so choosing the current order again could untick
        // it; the item must stay checked and no signal may go out.
        panel.orderMenu()->actions().first()->trigger(); // the chosen one again: no change
        QCOMPARE(order.count(), 1);
        QVERIFY(panel.orderMenu()->actions().first()->isChecked());

        QTest::mouseClick(dvd, Qt::LeftButton);
        QCOMPARE(order.count(), 2);
        QCOMPARE(panel.order(), (naming::EpisodeOrder{true, false, {}}));
        QCOMPARE(panel.orderCaption(), u"Others"_s);
        panel.orderMenu()->actions().first()->trigger();
        QTest::mouseClick(aired, Qt::LeftButton);
        // Two so far, plus one for the menu item and one for the click on Aired, make 4.
        QCOMPARE(order.count(), 4);
        QCOMPARE(panel.order(), naming::EpisodeOrder{});

        // A list shown in its order sets the row without announcing a change.
        panel.setOrderChoice(show, {false, true, u"TMDB:s"_s}, {show, true, {story}, u"TMDB:s"_s});
        QCOMPARE(order.count(), 4);
        QCOMPARE(panel.order(), (naming::EpisodeOrder{false, true, u"TMDB:s"_s}));
        QVERIFY(!aired->isChecked());
    }

    void theRenameListPanelShowsPairsAndAsksForMoves()
    {
        ui::RenameListPanel panel(*m_actions, m_host.get());
        for (const QString& name : {u"a.mkv"_s, u"b.mkv"_s, u"c.mkv"_s})
            test::writeFile(m_folder->file(u"in/"_s + name), name.toUtf8());
        // The paths are built here and captured by value, so the job does not use m_folder.
        const ui::jobs::ListOutcome outcome =
            run<ui::jobs::ListOutcome>([paths = QStringList{m_folder->file(u"in"_s)}](ui::Core& core) {
                return ui::jobs::importPaths(core, paths);
            });
        QVERIFY(outcome.status.ok());
        panel.showList(outcome.list);
        QTableView* files = panel.grid(Side::Files);
        QCOMPARE(files->model()->rowCount(), 3);
        // The grid shows "b" for b.mkv: the name without its extension.
        QCOMPARE(files->model()->index(1, 0).data().toString(), u"b"_s);
        QCOMPARE(panel.findChild<QLabel*>(u"LabelSelectedItems"_s)->text(), u"(0 Episodes, 3 Files)"_s);

        // Pressing on a row and releasing on another moves the selected rows as one block.
        QSignalSpy moved(&panel, &ui::RenameListPanel::moveBlockRequested);
        m_host->resize(900, 600);
        m_host->show();
        panel.resize(900, 600);
        panel.show();
        // Row rectangles are used as mouse targets below, so the window has to be on screen and
        // laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
        const auto centre = [files](int row) {
            return files->visualRect(files->model()->index(row, 0)).center();
        };
        // Selects row 0 first, so that the press that follows lands on a row already selected and
        // starts a move of it.
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, centre(0));
        QTest::mousePress(files->viewport(), Qt::LeftButton, {}, centre(0));
        QTest::mouseRelease(files->viewport(), Qt::LeftButton, {}, centre(2));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.first().at(1).value<QList<qint64>>(),
                 QList<qint64>{panel.list().files.first().fileId});
        // The target is a position between rows, not a row: releasing on row 2, the last of three,
        // gives 3, one past the end.
        QCOMPARE(moved.first().at(2).toInt(), 3); // below the last row

        QSignalSpy toggled(&panel, &ui::RenameListPanel::toggleRequested);
        QTest::mouseClick(panel.toggle(u"lblCodecDetect"_s), Qt::LeftButton);
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(toggled.first().first().toString(), u"lblCodecDetect"_s);
    }

    void aMovedRowIsAllTheGridIsToldAbout()
    {
        ui::RenameListPanel panel(*m_actions, m_host.get());
        for (const QString& name : {u"a.mkv"_s, u"b.mkv"_s, u"c.mkv"_s, u"d.mkv"_s, u"e.mkv"_s})
            test::writeFile(m_folder->file(u"in/"_s + name), name.toUtf8());
        // Unwraps the list from an outcome. It warns instead of using QVERIFY, which returns
        // without a value and so cannot stand in a lambda that returns one.
        const auto listJob = [this](std::function<ui::jobs::ListOutcome(ui::Core&)> work) {
            const ui::jobs::ListOutcome outcome = run<ui::jobs::ListOutcome>(std::move(work));
            if (!outcome.status.ok())
                qWarning("%s", qPrintable(outcome.status.message()));
            return outcome.list;
        };
        panel.showList(listJob([paths = QStringList{m_folder->file(u"in"_s)}](ui::Core& core) {
            return ui::jobs::importPaths(core, paths);
        }));
        QTableView* files = panel.grid(Side::Files);
        QAbstractItemModel* model = files->model();
        files->selectionModel()->select(model->index(1, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Ids, not row numbers, are kept, so the same file can be recognised after it changes
        // rows.
        const QList<qint64> chosen = panel.selectedIds(Side::Files);
        QCOMPARE(chosen.size(), 1);

        // The spies start after the list is shown, so signals from the first fill are not counted.
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        // The move sends the two rows it changed alone.
        const ui::jobs::ListOutcome moved = run<ui::jobs::ListOutcome>(
            [chosen](ui::Core& core) { return ui::jobs::moveInList(core, Side::Files, chosen, false); });
        QVERIFY(moved.status.ok());
        QVERIFY(moved.patch);
        // Moving b down one turns a b c d e into a c b d e. Only rows 1 and 2 differ, so the patch
        // starts at row 1 and holds two files.
        QCOMPARE(moved.patch->rows.first, 1);
        QCOMPARE(moved.patch->rows.files.size(), 2);
        QVERIFY(panel.patchList(*moved.patch));
        QCOMPARE(reset.count(), 0);
        // One signal spans both rows, from 1 to 2. A model reset would have dropped the view's
        // selection.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 2);
        QCOMPARE(model->index(1, 0).data().toString(), u"c"_s);
        QCOMPARE(model->index(2, 0).data().toString(), u"b"_s);
        // The moved row stays selected where it went.
        QCOMPARE(panel.selectedIds(Side::Files), chosen);
        QVERIFY(files->selectionModel()->isRowSelected(2, {}));
        // A patch is for one list alone: applied once, it fits no longer, and changes nothing.
        QVERIFY(!panel.patchList(*moved.patch));
        // The text alone would look the same had the two rows been written again; the false return
        // above and the unchanged signal count show that they were not.
        QCOMPARE(model->index(1, 0).data().toString(), u"c"_s);
        QCOMPARE(changed.count(), 1);
    }
};

// Supplies main with the application object that widgets need, and runs the private slots as
// tests. The moc include below is needed because a class with Q_OBJECT is defined in a source
// file.
QTEST_MAIN(PanelsTest)
#include "tst_panels.moc"
