// Every window in the light and the dark appearance, read as a person with weak sight reads
// it: text at least 4.5:1 against its background, the boxes of check boxes and radio buttons
// and the borders of text fields at least 3:1 against what surrounds them. Text colours are
// those the palette and the code put on the real widgets; boxes and borders are measured on
// what the style draws. The lists and grids draw with the colour scheme, whose pairs are
// checked as a table over every accent colour.
#include "MockCatalogue.h"
#include "TestSupport.h"
#include "WindowFixture.h"
#include "notify/NotifyWindow.h"
#include "preferences/ApiKeyStore.h"
#include "preferences/PreferencesWindow.h"
#include "theme/Appearance.h"
#include "theme/Colours.h"
#include "theme/Contrast.h"
#include "widgets/GridDelegate.h"
#include "widgets/ListDelegate.h"
#include "windows/CreditsPicture.h"
#include "windows/EpisodeDetailsWindow.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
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
#include <QTableView>
#include <QTest>
#include <QTextEdit>

using namespace Qt::StringLiterals;
using namespace kelvo;
using ui::theme::contrastRatio;

namespace {

// The test machine has no desktop secret store: no key is stored.
class NoKeyStore : public ui::ApiKeyStore
{
public:
    QString environmentVariable(providers::ApiKey) const override { return {}; }
    void isStored(providers::ApiKey, QObject*, std::function<void(bool, const QString&)> done) override
    {
        // The answer comes before isStored returns, so the preferences window has no pending reply
        // from a key store to wait for.
        done(false, {});
    }
    // Nothing is kept: store and remove report back at once, and a later isStored still says no.
    void store(providers::ApiKey, const QString&, QObject*, Done done) override { done({}); }
    void remove(providers::ApiKey, QObject*, Done done) override { done({}); }
};

// The main window over a data folder, its preferences window with no keys stored.
struct Fixture : test::WindowFixture
{
    // AutoDetectShow is switched off through the options because they are applied before the
    // window starts. The remaining values ask for no SQL, the catalogues of the environment,
    // checked models and no activation.
    explicit Fixture(const QString& folder)
        : WindowFixture(
              folder, Options{[](db::Prefs& prefs) { prefs.AutoDetectShow = false; }, {}, true, true, false})
    {
        // The preferences window belongs to the main window, so its key store can be replaced only
        // after the base class has built that.
        preferences()->setKeyStore(std::make_unique<NoKeyStore>());
    }

    ui::PreferencesWindow* preferences() const { return window->preferencesWindow(); }
    // A long rename list: every episode of Silicon Valley (38) and 40 files beside them, so
    // that two rows show the warning; a find text in each list, some rows selected.
    bool fillLists(const QString& media) const
    {
        if (!listSiliconValley())
            return false;
        auto* episodes = get<QListView>(u"lbEpisodesFound"_s);
        const int rows = episodes->model()->rowCount();
        // Selects the whole list in one range of column 0, season headers included, as the input
        // for the Add button below.
        episodes->selectionModel()->select(
            QItemSelection(episodes->model()->index(0, 0), episodes->model()->index(rows - 1, 0)),
            QItemSelectionModel::ClearAndSelect);
        get<QPushButton>(u"btnAddEpisodes"_s)->click();
        if (!waitIdle())
            return false;
        // Four seasons of ten give the 40 names from S01E01 to S04E10. The episode is padded to
        // two digits, while the season gets its zero from the text before it.
        for (int season = 1; season <= 4; ++season)
            for (int episode = 1; episode <= 10; ++episode)
                test::writeFile(media + u"/Silicon.Valley.S0"_s + QString::number(season) + u'E' +
                                    QString::number(episode).rightJustified(2, u'0') + u".720p.mkv"_s,
                                "v");
        // Adding the folder posts jobs, so the row count means something only after the window is
        // idle again.
        window->addPaths({media});
        if (!waitIdle() || this->rows(u"sgSelectedFiles"_s) != 40)
            return false;
        get<QLineEdit>(u"edFind"_s)->setText(u"valley"_s);
        get<QLineEdit>(u"edFindFile"_s)->setText(u"E02"_s);
        // Replaces the selection of the whole list made for the Add button, so that the walk and
        // the screenshots see selected and plain rows side by side.
        episodes->selectionModel()->select(
            QItemSelection(episodes->model()->index(6, 0), episodes->model()->index(7, 0)),
            QItemSelectionModel::ClearAndSelect);
        auto* files = get<QTableView>(u"sgSelectedFiles"_s);
        files->selectionModel()->select(
            QItemSelection(files->model()->index(3, 0), files->model()->index(4, 0)),
            QItemSelectionModel::ClearAndSelect);
        return true;
    }
    // The desktop's settings portal says dark (or light), as it does when the user switches.
    void portalSays(bool dark) const
    {
        // Calls the handler by name with the three arguments of the portal's signal: namespace,
        // key and value. The value is an unsigned number inside a variant, 1 for dark and 2 for
        // light. The direct connection runs the handler before this returns, so a test may ask
        // isDark() on the next line.
        QMetaObject::invokeMethod(&window->appearance(), "settingChanged", Qt::DirectConnection,
                                  Q_ARG(QString, u"org.freedesktop.appearance"_s),
                                  Q_ARG(QString, u"color-scheme"_s),
                                  Q_ARG(QDBusVariant, QDBusVariant(QVariant::fromValue(uint(dark ? 1 : 2)))));
    }
};

// A gradient yields the colour of each of its stops, and the callers check text against them one
// by one. A caption that reads well at the top of a button but not at the bottom is therefore
// still reported.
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
    // The role is that of the widget found, not of the one asked about. A null widget gives an
    // empty list, and the checks looping over that list then count no pair.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->testAttribute(Qt::WA_StyledBackground) || w->isWindow())
            return brushColours(w->palette().brush(group, w->backgroundRole()));
    }
    return {};
}

// Names run from the window down to the widget, joined by slashes, with the class in brackets.
// Widgets without a name are left out. The climb ends at the first window, so the path of a dialog
// does not continue into the window that owns it.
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
    // The image has the widget's own size at one pixel per unit, so coordinates in `area` are
    // pixel positions in it.
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(background);
    // DrawWindowBackground is left out of the flags: the colour filled in above stays wherever the
    // widget paints nothing, and the edge is measured against it.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // 1.0 is the ratio of two equal colours, the lowest there is, so an edge that is not drawn
    // stays there and fails.
    double left = 1.0;
    double top = 1.0;
    // The strongest of three pixels counts, because a style may draw its line a pixel or two
    // inside the area.
    for (int d = 0; d < 3; ++d) {
        left =
            std::max(left, contrastRatio(image.pixelColor(area.left() + d, area.center().y()), background));
        top = std::max(top, contrastRatio(image.pixelColor(area.center().x(), area.top() + d), background));
    }
    if (drawn)
        *drawn = image;
    // The weaker side decides. With 4.2 on the left and 2.1 at the top the result is 2.1, which is
    // below 3.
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
        // Pending layout and polish events are delivered first, so that sizes, fonts and palettes
        // are settled before anything is measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::Polish);
        visit(window);
        // The search goes through all levels and also finds dialogs that are children of this
        // window. Those still hidden are skipped in visit().
        for (QWidget* widget : window->findChildren<QWidget*>())
            visit(widget);
    }

private:
    void text(const QWidget* widget, const QString& what, const QColor& foreground,
              const QList<QColor>& backgrounds, double needed = ui::theme::textContrast)
    {
        // Each background counts as a pair of its own. A ratio exactly at the limit passes, since
        // only smaller ones are reported.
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
            // The widget is painted anew for each background, because smoothed edge pixels mix
            // with whatever lies behind them.
            const double ratio = edgeContrast(widget, area, background);
            if (ratio < ui::theme::controlContrast)
                findings << pathOf(widget) + u": "_s + what + u" on "_s + background.name() + u' ' +
                                QString::number(ratio, 'f', 2) + u" < 3";
        }
    }
    // Views with these delegates do not paint plain rows from the palette, so Text on Base would
    // say nothing about them. Their colours are checked in theSchemeReadsForEveryAccent().
    static bool drawnByTheScheme(const QAbstractItemView* view)
    {
        return qobject_cast<ui::ListDelegate*>(view->itemDelegate()) ||
               qobject_cast<ui::GridDelegate*>(view->itemDelegate());
    }

    void visit(QWidget* w)
    {
        // Disabled widgets are exempt from the rule. Pages of a tab widget that are not in front
        // count as invisible, which is why the preferences test turns to each page before walking.
        if (!w->isVisible() || !w->isEnabled())
            return;
        // Texts are checked for the focused and the unfocused window, as a palette may hold
        // different colours for each. Boxes and borders are measured once, as the widget paints
        // itself now.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            visitTexts(w, group);
        visitControls(w);
    }

    void visitTexts(QWidget* w, QPalette::ColorGroup group)
    {
        const QPalette& p = w->palette();
        const auto colour = [&](QPalette::ColorRole role) { return p.color(group, role); };
        // The order of the casts matters. Check boxes and radio buttons are also QAbstractButtons,
        // and a QHeaderView is also a QAbstractItemView, so the special kinds must be asked for
        // before the general ones. A widget that fits no branch adds no pair.
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().trimmed().isEmpty())
                return;
            const QList<QColor> behind = backgroundOf(label, group);
            text(label, u"text"_s, colour(label->foregroundRole()), behind);
            // Colours written into rich text (links) are the label's too.
            static const QRegularExpression inline_(u"color:\\s*(#[0-9a-fA-F]{6})"_s);
            // Finds colours written as # and six hex digits; a colour given by name is not picked
            // up here.
            for (const auto& match : inline_.globalMatch(label->text()))
                text(label, u"rich text"_s, QColor(match.captured(1)), behind);
            // A link without a colour of its own keeps the one of the palette when its text
            // was set, and so misses a later change of appearance.
            static const QRegularExpression anchor(u"<a\\s"_s);
            static const QRegularExpression colouredAnchor(u"<a\\s[^>]*color:"_s);
            // Compares the number of links with the number that carry a colour in their own tag:
            // two links with one coloured give 2 against 1 and a finding.
            if (label->text().count(anchor) != label->text().count(colouredAnchor)) {
                ++pairs;
                findings << pathOf(label) + u": a link without a colour of its own"_s;
            }
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            // The caption of a check box or radio button lies directly on the parent, so the
            // search for its background starts there and not at the button itself.
            text(w, u"caption"_s, colour(w->foregroundRole()), backgroundOf(w->parentWidget(), group));
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // Buttons that show just an icon have no caption to check.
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
            // An editable combo box shows its text in a line edit of its own, which the walk meets
            // as a separate widget.
            if (!combo->isEditable())
                text(w, u"text"_s, colour(QPalette::ButtonText),
                     brushColours(p.brush(group, QPalette::Button)));
        } else if (qobject_cast<QHeaderView*>(w)) {
            text(w, u"header"_s, colour(QPalette::ButtonText),
                 brushColours(p.brush(group, QPalette::Button)));
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            // Checked for each view, also those drawn by the scheme, since it comes before the
            // question about the delegate.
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
        } else if (auto* logos = qobject_cast<ui::CreditsPicture*>(w)) {
            for (int i = 0; i < int(ui::CreditsPicture::names().size()); ++i) {
                // The pair comes as fill first and ink second, while text() takes the ink first.
                const auto [fill, ink] = logos->tileColours(i);
                text(w, u"tile "_s + ui::CreditsPicture::names().at(i), ink, {fill});
            }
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
        // At most 100 rows are looked at, which bounds the work on a long list; colours first used
        // further down are not seen.
        for (int row = 0; row < std::min(model->rowCount(), 100); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                const QVariant fore = index.data(Qt::ForegroundRole);
                const QVariant back = index.data(Qt::BackgroundRole);
                // A cell without colours of its own is already covered by the "row" check in
                // visitTexts().
                if (!fore.isValid() && !back.isValid())
                    continue;
                // A cell may set just one of the two colours. The other then comes from the
                // palette: a red text without a background is measured on Base.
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
            // The style is asked where it puts the box or ring, given the widget's state and
            // caption. Measuring the edges of the whole widget instead would hit empty space
            // around the caption.
            QStyleOptionButton option;
            option.initFrom(w);
            option.text = static_cast<QAbstractButton*>(w)->text();
            const QRect indicator = w->style()->subElementRect(
                check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, w);
            control(w, check ? u"box"_s : u"ring"_s, indicator,
                    backgroundOf(w->parentWidget(), QPalette::Active));
            // Check boxes and radio buttons have no field border, so nothing below applies to
            // them.
            return;
        }
        bool field = false;
        // A line edit inside a spin box or combo box is passed over because the visible frame is
        // that of its parent, which is measured when the walk gets to it.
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
        // The border runs along the edge of the whole widget, and what surrounds it is the
        // background of the parent.
        if (field)
            control(w, u"border"_s, w->rect(), backgroundOf(w->parentWidget(), QPalette::Active));
    }
};

// The pictures land beside the test program. One that can't be written gives a warning and does
// not fail the test.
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
    // Runs before each row of a test. The environment must be set before a Fixture is built,
    // because the fixture's constructor reads the catalogue addresses from it.
    void init()
    {
        m_folder = std::make_unique<test::TempDataFolder>();
        m_mock = std::make_unique<test::MockCatalogue>();
        m_mock->applyEnvironment();
        m_mock->routeSiliconValley();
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
        // Set before the fixture exists, so the windows are built with the dark palette from the
        // start. In the "dark" row they are built light and must follow the change afterwards.
        if (appearance == u"dark-desktop"_s)
            QApplication::setPalette(breezeDark());
        {
            // The fixture lives in a block of its own, so its windows are gone before the palette
            // is set back below.
            Fixture f(m_folder->path());
            QVERIFY(f.fillLists(m_folder->path() + u"media"_s));
            if (appearance == u"dark"_s) {
                f.portalSays(true);
                // Confirms that the switch was taken; otherwise the walk would read the light
                // windows a second time under the name of the dark ones.
                QVERIFY(f.window->appearance().isDark());
            }
            const bool dark = appearance != u"light"_s;
            Walk walk;
            // Exposure is awaited because the walk passes over invisible widgets. Counts and
            // findings of all windows add up in the one `walk`, and the picture is named after
            // window and row, such as "mainwindow-dark.png".
            const auto look = [&](QWidget* window, const QString& name) {
                window->show();
                QVERIFY(QTest::qWaitForWindowExposed(window));
                walk.window(window);
                saveScreenshot(window, name + u'-' + appearance);
            };
            look(f.window.get(), u"mainwindow"_s);

            auto* preferences = f.preferences();
            f.get<QPushButton>(u"btnSettings"_s)->click();
            // The window fills itself after the click, so the pages are walked once it reports
            // that it is loaded, for which it has 20 seconds.
            QVERIFY(QTest::qWaitFor([preferences] { return preferences->isLoaded(); }, 20000));
            auto* tabs = preferences->findChild<QTabWidget*>(u"pcPreferences"_s);
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                look(preferences, u"preferences"_s + QString::number(i));
            }
            preferences->hide();

            // The secondary windows are built when first opened.
            for (const QString& action :
                 {u"NotApple_About"_s, u"NotApple_FormatHelp"_s, u"NotApple_ShowAutoDetectLog"_s})
                f.get<QAction>(action)->trigger();
            for (const QString& name : {u"fmAbout"_s, u"fmFormatHelp"_s, u"fmAutoDetectLog"_s}) {
                auto* window = f.get(name);
                // Drops the "fm" and lowers the case: "fmFormatHelp" is saved as
                // "formathelp-light.png".
                look(window, name.mid(2).toLower());
                window->hide();
            }
            // The About window shows the credits picture of the appearance, and only that one.
            QCOMPARE(f.get(u"LogosDarktheme"_s)->isVisibleTo(f.get(u"fmAbout"_s)), dark);
            QCOMPARE(f.get(u"LogosLightTheme"_s)->isVisibleTo(f.get(u"fmAbout"_s)), !dark);
            // The codes of the format help: a lighter accent on dark, a darker one on light.
            const QColor highlight = QApplication::palette().color(QPalette::Highlight);
            const QColor code = f.get(u"lblCode1"_s)->palette().color(QPalette::WindowText);
            // Both comparisons are strict: a code drawn in the plain highlight colour fails in
            // either appearance.
            QVERIFY2(dark ? code.lightness() > highlight.lightness()
                          : code.lightness() < highlight.lightness(),
                     qPrintable(code.name() + u" against the highlight "_s + highlight.name()));

            auto* details = f.window->findChild<ui::EpisodeDetailsWindow*>(u"fmEpisodeDetails"_s);
            // A window that the main window has already made is used again; otherwise a new one is
            // made with the main window as its parent, which then deletes it.
            if (!details)
                details = new ui::EpisodeDetailsWindow(f.window.get());
            details->setDetails({u"Minimum Viable Product"_s, u"2014-04-06"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s,
                                 u"Attending an elaborate launch party, Richard and his computer programmer "
                                 u"friends dream of making it big."_s,
                                 u"Silicon Valley (2014) - 01x01 - Minimum Viable Product.mkv"_s});
            look(details, u"episodedetails"_s);
            details->hide();
            auto* note = new ui::notify::NotifyWindow(u"Kelvo"_s, u"4 files renamed"_s, u"a comment"_s);
            look(note, u"notification"_s);
            note->close();

            qInfo("%d pairs of colours checked", walk.pairs);
            // A floor on the total, so that a walk that skipped most widgets, for example because
            // they were hidden, can't pass for lack of findings.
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

    // A desktop palette whose highlight does not carry its text (Breeze Dark's light blue
    // under near-white) is mended; what was readable and the disabled colours stay.
    void aDesktopPaletteIsMadeReadable()
    {
        // Near-white #eff0f1 on the highlight #3daee9 reaches only about 2.2:1, so this palette
        // does need mending.
        const QPalette desktop = breezeDark();
        const QPalette readable = ui::theme::readablePalette(desktop);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor highlight = readable.color(group, QPalette::Highlight);
            QVERIFY(contrastRatio(readable.color(group, QPalette::HighlightedText), highlight) >= 4.5);
            // The text colour must come back unchanged, which leaves the highlight as the side
            // that moves.
            QCOMPARE(readable.color(group, QPalette::HighlightedText),
                     desktop.color(group, QPalette::HighlightedText));
            // Rounding to whole colour values can shift the hue a little, hence the 2 degrees.
            // This highlight lies near 201 degrees, far from where the circle closes, so a plain
            // difference is enough.
            QVERIFY(std::abs(highlight.hslHue() - desktop.color(group, QPalette::Highlight).hslHue()) <= 2);
            for (const QPalette::ColorRole role :
                 {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text})
                QCOMPARE(readable.color(group, role), desktop.color(group, role));
        }
        // breezeDark() gives the disabled group the same poor pair as the others, so this shows
        // that the group is left alone and not that it was fine already.
        QCOMPARE(readable.color(QPalette::Disabled, QPalette::Highlight),
                 desktop.color(QPalette::Disabled, QPalette::Highlight));
    }

    // The colours the lists, grids, headers and buttons are drawn with, for every accent the
    // desktop may give (the macOS set of the colour table, Fusion's and Breeze's highlights),
    // on the light and the dark window.
    void theSchemeReadsForEveryAccent_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("accent");
        // Twelve accents on two windows make 24 rows. White and black are the extremes: they have
        // no hue, and each lies close to one of the two windows or its text.
        const QList<std::pair<const char*, QColor>> accents{
            {"graphite", QColor(142, 142, 147)},  {"red", QColor(255, 59, 48)},
            {"orange", QColor(255, 149, 0)},      {"yellow", QColor(255, 204, 0)},
            {"green", QColor(40, 205, 65)},       {"purple", QColor(175, 82, 222)},
            {"pink", QColor(255, 45, 85)},        {"blue", QColor(0, 122, 255)},
            {"Fusion", QColor(0x30, 0x8C, 0xC6)}, {"Breeze", QColor(0x3D, 0xAE, 0xE9)},
            {"white", QColor(255, 255, 255)},     {"black", QColor(0, 0, 0)}};
        for (const bool dark : {false, true})
            for (const auto& [name, accent] : accents)
                QTest::addRow("%s, %s", dark ? "dark" : "light", name) << dark << accent;
    }
    void theSchemeReadsForEveryAccent()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, accent);
        const QColor window = dark ? QColor(0x32, 0x32, 0x32) : QColor(0xEF, 0xEF, 0xEF);
        const QColor text = dark ? QColor(0xEF, 0xEF, 0xEF) : QColor(0, 0, 0);
        const ui::theme::ColourScheme s = ui::theme::colourScheme(dark, accent, window, text);
        QStringList below;
        // Collects the pairs that fall short instead of stopping at the first, so one failure
        // message lists them all for this accent.
        const auto need = [&](const char* what, const QColor& fore, const QColor& back, double ratio) {
            if (contrastRatio(fore, back) < ratio)
                below << QString::fromLatin1(what) + u' ' + fore.name() + u" on "_s + back.name() + u' ' +
                             QString::number(contrastRatio(fore, back), 'f', 2);
        };
        const double t = ui::theme::textContrast;
        need("selected row", s.selectedText, s.selection, t);
        need("header row", s.headerRowText, s.headerRow, t);
        need("odd row", s.text, s.oddRow, t);
        need("even row", s.text, s.evenRow, t);
        // This colour is used directly on the window and not on a row, so it is measured against
        // the window colour.
        need("warning and toggles", s.selectionOnWindow, window, t);
        for (const bool busy : {false, true}) {
            // The header starts from the selection colour the scheme has worked out, whereas the
            // buttons below are given the desktop's accent as it came.
            const auto h = ui::theme::headerColours(dark, busy, s.selection, window, text);
            need(busy ? "busy header, top" : "header, top", h.font, h.gradientStart, t);
            need(busy ? "busy header, bottom" : "header, bottom", h.font, h.gradientEnd, t);
        }
        const auto b = ui::theme::buttonColours(dark, accent, window, text, QColor(0x44, 0x44, 0x44));
        need("button, top", b.text, b.normalStart, t);
        need("button, bottom", b.text, b.normalEnd, t);
        need("hovered button, top", b.hoverText, b.hoverStart, t);
        need("hovered button, bottom", b.hoverText, b.hoverEnd, t);
        QVERIFY2(below.isEmpty(), qPrintable(below.join(u"; "_s)));
        // The accent keeps its hue where it had one; only its lightness moved.
        const int turn = std::abs(s.selection.hslHue() - accent.hslHue());
        // Hue is an angle, so the shorter way round counts: 359 against 1 differs by 358, and 360
        // - 358 leaves 2. Grey tones have no hue to compare, which rules out white and black as
        // accents and a selection that ended up black.
        if (accent.hslSaturation() > 0 && s.selection != QColor(0, 0, 0))
            QVERIFY2(std::min(turn, 360 - turn) <= 3,
                     qPrintable(accent.name() + u" became "_s + s.selection.name()));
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

    // Made anew in init() and dropped in cleanup(), so no row sees the files or routes of the one
    // before.
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<test::MockCatalogue> m_mock;
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(ContrastTest)
#include "tst_contrast.moc"
