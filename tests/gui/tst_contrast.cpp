// Every window in the light and the dark appearance, read as a person with weak sight reads
// it: text at least 4.5:1 against its background, the boxes of check boxes and radio buttons
// and the borders of text fields at least 3:1 against what surrounds them. Text colours are
// those the palette and the code put on the real widgets; boxes and borders are measured on
// what the style draws. The lists and grids draw with the colour scheme, whose pairs are
// checked as a table over every accent colour.
#include "GuiFeedback.h"
#include "MockCatalogue.h"
#include "TestSupport.h"
#include "app/Session.h"
#include "db/Prefs.h"
#include "jobs/Worker.h"
#include "mainwindow/MainWindow.h"
#include "notify/NotifyWindow.h"
#include "preferences/ApiKeyStore.h"
#include "preferences/PreferencesWindow.h"
#include "theme/Appearance.h"
#include "theme/Contrast.h"
#include "widgets/GridDelegate.h"
#include "widgets/ListDelegate.h"
#include "windows/EpisodeDetailsWindow.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusVariant>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

using namespace Qt::StringLiterals;
using namespace kelvo;
using ui::theme::contrastRatio;

namespace {

class MemoryKeyStore : public ui::ApiKeyStore
{
public:
    QString environmentVariable(providers::ApiKey) const override { return {}; }
    void isStored(providers::ApiKey, QObject*, std::function<void(bool, const QString&)> done) override
    {
        done(false, {});
    }
    void store(providers::ApiKey, const QString&, QObject*, Done done) override { done({}); }
    void remove(providers::ApiKey, QObject*, Done done) override { done({}); }
};

// A session, its worker and the main window over it, shown.
struct Window
{
    explicit Window(const QString& folder)
    {
        QString error;
        auto session = app::Session::start(folder, QRect(100, 100, 1247, 628), feedback, &error);
        if (!session)
            qFatal("%s", qPrintable(error));
        session->prefs().AutoDetectShow = false;
        const db::Prefs prefs = session->prefs();
        worker =
            std::make_unique<ui::Worker>(std::move(session), providers::CatalogueConfig::withEnvironment());
        main = std::make_unique<ui::MainWindow>(*worker, prefs);
        preferences()->setKeyStore(std::make_unique<MemoryKeyStore>());
        main->placeWindow();
        main->show();
        if (!QTest::qWaitForWindowExposed(main.get()) || !waitIdle())
            qWarning("the main window did not settle");
    }
    ~Window()
    {
        main.reset();
        worker.reset();
    }

    template <class T = QWidget> T* get(const QString& name) const
    {
        T* found = main->findChild<T*>(name);
        if (!found)
            qWarning("no %s", qPrintable(name));
        return found;
    }
    ui::PreferencesWindow* preferences() const { return main->findChild<ui::PreferencesWindow*>(); }
    bool waitIdle() const
    {
        if (!main->isBusy())
            return true;
        QSignalSpy spy(main.get(), &ui::MainWindow::idle);
        return spy.wait(60000);
    }
    // Silicon Valley listed, a few episodes and files paired, find texts typed, rows selected.
    bool fillLists(const QString& media) const
    {
        get<QLineEdit>(u"edSearchSeries"_s)->setText(u"TVMAZE:143"_s);
        get<QPushButton>(u"btnSearchSeries"_s)->click();
        if (!waitIdle())
            return false;
        get<QPushButton>(u"btnGetEpisodes"_s)->click();
        if (!waitIdle())
            return false;
        auto* episodes = get<QListView>(u"lbEpisodesFound"_s);
        if (episodes->model()->rowCount() != 42)
            return false;
        episodes->selectionModel()->select(
            QItemSelection(episodes->model()->index(1, 0), episodes->model()->index(4, 0)),
            QItemSelectionModel::ClearAndSelect);
        get<QPushButton>(u"btnAddEpisodes"_s)->click();
        if (!waitIdle())
            return false;
        main->addPaths({media});
        if (!waitIdle())
            return false;
        get<QLineEdit>(u"edFind"_s)->setText(u"valley"_s);
        get<QLineEdit>(u"edFindFile"_s)->setText(u"E02"_s);
        episodes->selectionModel()->select(
            QItemSelection(episodes->model()->index(6, 0), episodes->model()->index(7, 0)),
            QItemSelectionModel::ClearAndSelect);
        return true;
    }
    // The desktop's settings portal says dark (or light), as it does when the user switches.
    void portalSays(bool dark) const
    {
        QMetaObject::invokeMethod(&main->appearance(), "settingChanged", Qt::DirectConnection,
                                  Q_ARG(QString, u"org.freedesktop.appearance"_s),
                                  Q_ARG(QString, u"color-scheme"_s),
                                  Q_ARG(QDBusVariant, QDBusVariant(QVariant::fromValue(uint(dark ? 1 : 2)))));
    }

    ui::GuiFeedback feedback;
    std::unique_ptr<ui::Worker> worker;
    std::unique_ptr<ui::MainWindow> main;
};

QList<QColor> brushColours(const QBrush& brush)
{
    QList<QColor> colours;
    if (const QGradient* gradient = brush.gradient()) {
        for (const QGradientStop& stop : gradient->stops())
            colours << stop.second;
    } else {
        colours << brush.color();
    }
    return colours;
}

// The colours behind `widget`: those of the nearest widget (itself or up) that paints a
// background of its own, else the window's.
QList<QColor> backgroundOf(const QWidget* widget, QPalette::ColorGroup group)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->testAttribute(Qt::WA_StyledBackground) || w->isWindow())
            return brushColours(w->palette().brush(group, w->backgroundRole()));
    }
    return {};
}

QString pathOf(const QWidget* widget)
{
    QStringList names;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty())
            names.prepend(w->objectName());
        if (w->isWindow())
            break;
    }
    return names.join(u'/') + u" ("_s + QString::fromLatin1(widget->metaObject()->className()) + u')';
}

// How far the edges of `area` (left and top, three pixels deep, at their middles) stand out
// from `background`, as `widget` paints itself over it.
double edgeContrast(QWidget* widget, const QRect& area, const QColor& background, QImage* drawn = nullptr)
{
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(background);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    double left = 1.0;
    double top = 1.0;
    for (int d = 0; d < 3; ++d) {
        left =
            std::max(left, contrastRatio(image.pixelColor(area.left() + d, area.center().y()), background));
        top = std::max(top, contrastRatio(image.pixelColor(area.center().x(), area.top() + d), background));
    }
    if (drawn)
        *drawn = image;
    return std::min(left, top);
}

// Walks the visible, enabled widgets of a window and reports every pair below the rule.
class Walk
{
public:
    QStringList findings;
    int pairs = 0; // how many were checked: a walk that finds nothing to check proves nothing

    void window(QWidget* window)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::Polish);
        visit(window);
        for (QWidget* widget : window->findChildren<QWidget*>())
            visit(widget);
    }

private:
    void text(const QWidget* widget, const QString& what, const QColor& foreground,
              const QList<QColor>& backgrounds, double needed = ui::theme::textContrast)
    {
        for (const QColor& background : backgrounds) {
            ++pairs;
            const double ratio = contrastRatio(foreground, background);
            if (ratio < needed)
                findings << pathOf(widget) + u": "_s + what + u' ' + foreground.name() + u" on "_s +
                                background.name() + u' ' + QString::number(ratio, 'f', 2) + u" < "_s +
                                QString::number(needed);
        }
    }
    void control(QWidget* widget, const QString& what, const QRect& area, const QList<QColor>& backgrounds)
    {
        for (const QColor& background : backgrounds) {
            ++pairs;
            const double ratio = edgeContrast(widget, area, background);
            if (ratio < ui::theme::controlContrast)
                findings << pathOf(widget) + u": "_s + what + u" on "_s + background.name() + u' ' +
                                QString::number(ratio, 'f', 2) + u" < 3";
        }
    }
    static bool drawnByTheScheme(const QAbstractItemView* view)
    {
        return qobject_cast<ui::ListDelegate*>(view->itemDelegate()) ||
               qobject_cast<ui::GridDelegate*>(view->itemDelegate());
    }

    void visit(QWidget* w)
    {
        if (!w->isVisible() || !w->isEnabled())
            return;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            visitTexts(w, group);
        visitControls(w);
    }

    void visitTexts(QWidget* w, QPalette::ColorGroup group)
    {
        const QPalette& p = w->palette();
        const auto colour = [&](QPalette::ColorRole role) { return p.color(group, role); };
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().trimmed().isEmpty())
                return;
            const QList<QColor> behind = backgroundOf(label, group);
            text(label, u"text"_s, colour(label->foregroundRole()), behind);
            // Colours written into rich text (links) are the label's too.
            static const QRegularExpression inline_(u"color:\\s*(#[0-9a-fA-F]{6})"_s);
            for (const auto& match : inline_.globalMatch(label->text()))
                text(label, u"rich text"_s, QColor(match.captured(1)), behind);
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            text(w, u"caption"_s, colour(w->foregroundRole()), backgroundOf(w->parentWidget(), group));
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (!button->text().isEmpty())
                text(w, u"caption"_s, colour(QPalette::ButtonText),
                     brushColours(p.brush(group, QPalette::Button)));
        } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
            text(w, u"text"_s, colour(QPalette::Text), {colour(QPalette::Base)});
            if (!line->placeholderText().isEmpty())
                text(w, u"placeholder"_s, colour(QPalette::PlaceholderText), {colour(QPalette::Base)});
        } else if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
            text(w, u"text"_s, colour(QPalette::Text), {colour(QPalette::Base)});
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (!combo->isEditable())
                text(w, u"text"_s, colour(QPalette::ButtonText),
                     brushColours(p.brush(group, QPalette::Button)));
        } else if (qobject_cast<QHeaderView*>(w)) {
            text(w, u"header"_s, colour(QPalette::ButtonText),
                 brushColours(p.brush(group, QPalette::Button)));
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            text(w, u"selected row"_s, colour(QPalette::HighlightedText), {colour(QPalette::Highlight)});
            if (!drawnByTheScheme(view)) {
                QList<QColor> rows{colour(QPalette::Base)};
                if (view->alternatingRowColors())
                    rows << colour(QPalette::AlternateBase);
                text(w, u"row"_s, colour(QPalette::Text), rows);
                visitItems(view, group);
            }
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                text(w, u"tab "_s + tabs->tabText(i), colour(QPalette::WindowText), backgroundOf(w, group));
        } else if (qobject_cast<QMenuBar*>(w)) {
            text(w, u"menu"_s, colour(QPalette::ButtonText), backgroundOf(w, group));
        } else if (auto* status = qobject_cast<QStatusBar*>(w)) {
            if (!status->currentMessage().isEmpty())
                text(w, u"message"_s, colour(QPalette::WindowText), backgroundOf(w, group));
        }
    }

    // Rows that carry colours of their own.
    void visitItems(QAbstractItemView* view, QPalette::ColorGroup group)
    {
        const QAbstractItemModel* model = view->model();
        if (!model)
            return;
        const QPalette& p = view->palette();
        for (int row = 0; row < std::min(model->rowCount(), 100); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                const QVariant fore = index.data(Qt::ForegroundRole);
                const QVariant back = index.data(Qt::BackgroundRole);
                if (!fore.isValid() && !back.isValid())
                    continue;
                const QColor fg =
                    fore.isValid() ? fore.value<QBrush>().color() : p.color(group, QPalette::Text);
                const QColor bg =
                    back.isValid() ? back.value<QBrush>().color() : p.color(group, QPalette::Base);
                text(view, u"item "_s + index.data().toString(), fg, {bg});
            }
        }
    }

    void visitControls(QWidget* w)
    {
        const bool check = qobject_cast<QCheckBox*>(w);
        if (check || qobject_cast<QRadioButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(w);
            option.text = static_cast<QAbstractButton*>(w)->text();
            const QRect indicator = w->style()->subElementRect(
                check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, w);
            control(w, check ? u"box"_s : u"ring"_s, indicator,
                    backgroundOf(w->parentWidget(), QPalette::Active));
            return;
        }
        bool field = false;
        if (auto* line = qobject_cast<QLineEdit*>(w))
            field = line->hasFrame() && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()) &&
                    !qobject_cast<QComboBox*>(w->parentWidget());
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
            field = spin->hasFrame();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            field = !plain->isReadOnly() && plain->frameShape() != QFrame::NoFrame;
        else if (auto* rich = qobject_cast<QTextEdit*>(w))
            field = !rich->isReadOnly() && rich->frameShape() != QFrame::NoFrame;
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            field = combo->isEditable();
        if (field)
            control(w, u"border"_s, w->rect(), backgroundOf(w->parentWidget(), QPalette::Active));
    }
};

void saveScreenshot(QWidget* window, const QString& name)
{
    const QString path = QCoreApplication::applicationDirPath() + u'/' + name + u".png"_s;
    if (!window->grab().save(path))
        qWarning("cannot save %s", qPrintable(path));
}

} // namespace

class ContrastTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_folder = std::make_unique<test::TempDataFolder>();
        m_mock = std::make_unique<test::MockCatalogue>();
        m_mock->applyEnvironment();
        m_mock->routeFile("GET", u"/tvmaze/shows/143"_s, 200, u"tvmaze/shows_143__silicon_valley.json"_s);
        m_mock->routeFile("GET", u"/tvmaze/shows/143/episodes"_s, 200,
                          u"tvmaze/shows_143_episodes__silicon_valley.json"_s);
    }
    void cleanup()
    {
        m_mock.reset();
        m_folder.reset();
    }

    void everyWindowIsReadable_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << u"light"_s;
        // The portal answers after the windows were built: everything follows the new palette.
        QTest::newRow("dark, switched on by the desktop after start") << u"dark"_s;
        // A desktop whose own palette is dark (Breeze Dark's colours).
        QTest::newRow("dark, the desktop's own palette") << u"dark-desktop"_s;
    }
    void everyWindowIsReadable()
    {
        QFETCH(QString, appearance);
        const QPalette original = QApplication::palette();
        if (appearance == u"dark-desktop"_s)
            QApplication::setPalette(breezeDark());
        {
            Window w(m_folder->path());
            const QString media = m_folder->path() + u"media"_s;
            for (int episode = 1; episode <= 4; ++episode)
                test::writeFile(media + u"/Silicon.Valley.S01E0"_s + QString::number(episode) + u".mkv"_s,
                                "v");
            QVERIFY(w.fillLists(media));
            if (appearance == u"dark"_s) {
                w.portalSays(true);
                QVERIFY(w.main->appearance().isDark());
            }
            Walk walk;
            const auto look = [&](QWidget* window, const QString& name) {
                window->show();
                QVERIFY(QTest::qWaitForWindowExposed(window));
                walk.window(window);
                saveScreenshot(window, name + u'-' + appearance);
            };
            look(w.main.get(), u"mainwindow"_s);

            auto* preferences = w.preferences();
            w.get<QPushButton>(u"btnSettings"_s)->click();
            QVERIFY(QTest::qWaitFor([preferences] { return preferences->isLoaded(); }, 20000));
            auto* tabs = preferences->findChild<QTabWidget*>(u"pcPreferences"_s);
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                look(preferences, u"preferences"_s + QString::number(i));
            }
            preferences->hide();

            for (const QString& name : {u"fmAbout"_s, u"fmFormatHelp"_s, u"fmAutoDetectLog"_s}) {
                auto* window = w.get(name);
                look(window, name.mid(2).toLower());
                window->hide();
            }
            auto* details = w.get<ui::EpisodeDetailsWindow>(u"fmEpisodeDetails"_s);
            details->setDetails({u"Minimum Viable Product"_s, u"2014-04-06"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s,
                                 u"Attending an elaborate launch party, Richard and his computer programmer "
                                 u"friends dream of making it big."_s,
                                 u"Silicon Valley (2014) - 01x01 - Minimum Viable Product.mkv"_s});
            look(details, u"episodedetails"_s);
            details->hide();
            auto* note = new ui::notify::NotifyWindow(u"Kelvo"_s, u"4 files renamed"_s, u"a comment"_s);
            look(note, u"notification"_s);
            note->close();

            QVERIFY2(walk.pairs > 500, qPrintable(QString::number(walk.pairs)));
            // One line each: QtTest shortens a long failure message.
            walk.findings.removeDuplicates();
            for (const QString& finding : std::as_const(walk.findings))
                qWarning("%s", qPrintable(finding));
            QVERIFY2(walk.findings.isEmpty(),
                     qPrintable(QString::number(walk.findings.size()) + u" below the rule"_s));
        }
        QApplication::setPalette(original);
    }

private:
    static QPalette breezeDark()
    {
        QPalette p;
        const QColor window(0x31, 0x36, 0x3B);
        const QColor text(0xEF, 0xF0, 0xF1);
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Base, QColor(0x23, 0x26, 0x29));
        p.setColor(QPalette::AlternateBase, QColor(0x2B, 0x2E, 0x31));
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::Button, window);
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::Light, QColor(0x46, 0x4D, 0x54));
        p.setColor(QPalette::Midlight, QColor(0x3C, 0x42, 0x48));
        p.setColor(QPalette::Mid, QColor(0x25, 0x29, 0x2C));
        p.setColor(QPalette::Dark, QColor(0x1E, 0x21, 0x24));
        p.setColor(QPalette::Shadow, QColor(0x12, 0x14, 0x15));
        p.setColor(QPalette::Highlight, QColor(0x3D, 0xAE, 0xE9));
        p.setColor(QPalette::HighlightedText, text);
        p.setColor(QPalette::Link, QColor(0x1D, 0x99, 0xF3));
        p.setColor(QPalette::PlaceholderText, QColor(0xA1, 0xA9, 0xB1));
        p.setColor(QPalette::ToolTipBase, window);
        p.setColor(QPalette::ToolTipText, text);
        return p;
    }

    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<test::MockCatalogue> m_mock;
};

QTEST_MAIN(ContrastTest)
#include "tst_contrast.moc"
