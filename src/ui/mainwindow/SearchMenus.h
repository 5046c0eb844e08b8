#pragma once

#include "db/History.h"
#include "db/Prefs.h"
#include "providers/Languages.h"
#include "providers/Provider.h"

#include <QObject>

class QAction;
class QMenu;
class QToolButton;

namespace kelvo::ui {

// The menus around the show search: the history (the History button's menu and the main
// History menu, each with the search options), and the search languages (the Language
// button's menu and the main Search Language menu). Both of a pair list the same entries.
class SearchMenus : public QObject
{
    Q_OBJECT
public:
    SearchMenus(QMenu* historyPopup, QMenu* historyMain, QMenu* languagesMain, QToolButton* languageButton,
                QObject* parent = nullptr);

    // Ticks the search options as the record says.
    void showOptions(const db::Prefs& prefs);
    void showHistory(const QList<db::HistoryEntry>& entries);
    // The languages, with `defaultLanguage` chosen; each menu lists them when it next opens.
    void showLanguages(const QList<providers::Language>& languages, const QString& defaultLanguage);
    // Chooses a language of the list; languageChosen follows when it is another one.
    void chooseLanguage(int index);

signals:
    // `bit` is a catalogue's bit of DataProviders, or 0 for "Clean up Search Results".
    void searchOptionChanged(int bit, bool on);
    void historyPicked(kelvo::providers::LongShowId id, const QString& nameyear);
    void languageChosen(const kelvo::providers::Language& language);

private:
    void fillOptions(QMenu* menu, bool popup);
    void listLanguages(QMenu* menu);

    QMenu* m_historyPopup;
    QMenu* m_historyMain;
    QMenu* m_languagesPopup;
    QMenu* m_languagesMain;
    QToolButton* m_languageButton;
    db::Prefs m_prefs;
    QList<QAction*> m_options; // the search options of both menus
    QList<providers::Language> m_languages;
    int m_languageIndex = -1;
    QList<QMenu*> m_unlisted; // the language menus that do not list m_languages yet
};

} // namespace kelvo::ui
