/*
 * Fills paired menus that repeat the same choices, and turns a click in either one into a signal.
 * The constructor builds the option submenus and hooks the language menus. Afterwards showOptions,
 * showHistory and showLanguages bring the entries in line with the data they are given. Language
 * entries are made late: showLanguages marks both menus as unlisted, and listLanguages fills each
 * at its next opening. Picks from both language menus end in chooseLanguage, which keeps the
 * button and the filled menus in step.
 */
#include "SearchMenus.h"

#include "models/StatusTexts.h"
#include "providers/Provider.h"
#include "widgets/Building.h"

#include <QActionGroup>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

namespace {

constexpr int enhancedSearchOption = 0; // not a provider bit: "Clean up Search Results"

QAction* namedAction(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
}

QAction* label(QMenu* menu, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setEnabled(false);
    return a;
}

} // namespace

SearchMenus::SearchMenus(QMenu* historyPopup, QMenu* historyMain, QMenu* languagesMain,
                         QToolButton* languageButton, QObject* parent)
    : QObject(parent), m_historyPopup(historyPopup), m_historyMain(historyMain),
      m_languagesMain(languagesMain), m_languageButton(languageButton)
{
    // The submenu and separator go in first because showHistory appends its entries, so the
    // options stay on top.
    fillOptions(m_historyPopup->addMenu(u"Search Options"_s), true);
    m_historyPopup->addSeparator();
    fillOptions(m_historyMain->addMenu(u"Search Options"_s), false);
    m_historyMain->addSeparator();
    // QToolButton::setMenu does not take ownership; the button owns this menu as its parent.
    m_languagesPopup = named(new QMenu(languageButton), u"menuLanguages"_s);
    languageButton->setMenu(m_languagesPopup);
    // Stands in until a list arrives: while m_unlisted is empty, listLanguages returns early and
    // leaves this entry in place.
    QAction* current = m_languagesMain->addAction(languageButton->text());
    current->setCheckable(true);
    current->setChecked(true);
    for (QMenu* menu : {m_languagesPopup, m_languagesMain})
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { listLanguages(menu); });
}

void SearchMenus::fillOptions(QMenu* menu, bool popup)
{
    const QString prefix = popup ? u"menuHistory_Option"_s : u"menuMain_Option"_s;
    menu->setObjectName(popup ? u"menuHistory_SearchOptions"_s : u"menuMain_SearchOptions"_s);
    // The bit is kept twice: as a property, from which showOptions works out the tick, and in the
    // lambda, for the signal. QAction::triggered does not fire on setChecked, so ticking from the
    // preferences reports no change.
    const auto option = [&](const QString& name, const QString& caption, int bit) {
        QAction* a = namedAction(menu, prefix + name, caption);
        a->setCheckable(true);
        a->setProperty("kelvoOption", bit);
        m_options << a;
        connect(a, &QAction::triggered, this, [this, bit](bool on) { emit searchOptionChanged(bit, on); });
    };
    option(u"EnhancedSearch"_s, u"Clean up Search Results"_s, enhancedSearchOption);
    label(menu, u"Search using:"_s);
    option(u"TMDB"_s, u"   The MovieDB"_s, providers::providerBit(providers::Provider::TheMovieDB));
    option(u"TVDB"_s, popup ? u"   The TVDB"_s : u"   TheTVDB"_s,
           providers::providerBit(providers::Provider::TheTVDB));
    option(popup ? u"TVMAZE"_s : u"TVMaze"_s, u"   TVMaze"_s,
           providers::providerBit(providers::Provider::TVMaze));
}

void SearchMenus::showOptions(const db::Prefs& prefs)
{
    m_prefs = prefs;
    for (QAction* a : std::as_const(m_options)) {
        const int bit = a->property("kelvoOption").toInt();
        // The clean-up option needs its own test: its value is 0, and masking DataProviders with 0
        // would leave it unticked whatever the preference.
        a->setChecked(bit == enhancedSearchOption ? prefs.EnhancedSearch : (prefs.DataProviders & bit) != 0);
    }
}

void SearchMenus::showHistory(const QList<db::HistoryEntry>& entries)
{
    // Entries are recognised by the "tmpHistory_" in their object names, so each new one must
    // carry it or it would survive the next refill. actions() returns a copy, which makes deleting
    // inside the loop possible, and a deleted QAction leaves its menu by itself.
    for (QMenu* menu : {m_historyPopup, m_historyMain})
        for (QAction* a : menu->actions())
            if (a->objectName().contains(u"tmpHistory_"_s))
                delete a;
    showOptions(m_prefs);
    if (entries.isEmpty()) {
        label(m_historyPopup, u"No TV Shows in History yet"_s)->setObjectName(u"tmpHistory_popup_empty"_s);
        return;
    }
    for (const db::HistoryEntry& entry : entries) {
        const providers::LongShowId id =
            providers::makeLongShowId(entry.providerId, providers::providerFromString(entry.provider));
        // An entry whose id comes out negative is left out of both menus.
        if (id.value < 0)
            continue;
        const QString caption = historyMenuCaption(entry.nameyear);
        // The prefix keeps the names of the two menus apart: an id value of 42 gives
        // "tmpHistory_popup42" and "tmpHistory_main42".
        for (auto [menu, prefix] : {std::pair{m_historyPopup, u"tmpHistory_popup"_s},
                                    std::pair{m_historyMain, u"tmpHistory_main"_s}}) {
            QAction* a = namedAction(menu, prefix + QString::number(id.value), caption);
            connect(a, &QAction::triggered, this,
                    [this, id, nameyear = entry.nameyear] { emit historyPicked(id, nameyear); });
        }
    }
}

void SearchMenus::showLanguages(const QList<providers::Language>& languages, const QString& defaultLanguage)
{
    m_languages = languages;
    m_languageIndex = providers::findLanguageIndex(languages, defaultLanguage);
    // With no match the index is negative: the button keeps its text and listLanguages ticks
    // nothing.
    if (m_languageIndex >= 0)
        m_languageButton->setText(languages[m_languageIndex].english);
    // Some 190 entries in each menu: they are made when the menu opens, not while the window
    // starts.
    m_unlisted = {m_languagesPopup, m_languagesMain};
}

void SearchMenus::listLanguages(QMenu* menu)
{
    // removeOne succeeds once per showLanguages call, so later openings reuse the entries already
    // made.
    if (!m_unlisted.removeOne(menu))
        return;
    menu->clear();
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    // Entry i must stand at position i of the menu, since chooseLanguage finds it by position; a
    // heading or separator here would shift the ticks.
    for (int i = 0; i < int(m_languages.size()); ++i) {
        QAction* a = menu->addAction(m_languages[i].english);
        a->setObjectName(u"menuLanguage_"_s + m_languages[i].abbreviation);
        a->setCheckable(true);
        a->setChecked(i == m_languageIndex);
        a->setData(i);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { chooseLanguage(i); });
    }
}

void SearchMenus::chooseLanguage(int index)
{
    if (index < 0 || index >= int(m_languages.size()))
        return;
    const int previous = m_languageIndex;
    m_languageIndex = index;
    m_languageButton->setText(m_languages[index].english);
    for (QMenu* menu : {m_languagesPopup, m_languagesMain})
        if (!m_unlisted.contains(menu))
            menu->actions().at(index)->setChecked(true);
    if (index != previous)
        emit languageChosen(m_languages[index]);
}

} // namespace kelvo::ui
