#pragma once

#include "ShowCache.h"

namespace kelvo::catalogue {

// The show search of the main window without its widgets: the current show, the Search
// command and the choice of a found show.
class ShowBrowser
{
public:
    ShowBrowser(const db::Database& db, const db::Prefs& prefs, providers::Catalogues& catalogues,
                ShowCache& cache);

    providers::LongShowId currentShow() const { return m_current; }
    // Typing in the search field forgets the current show.
    void searchTextEdited() { m_current = {}; }

    // The Search command. A text such as "TVDB:12345" (or a search while a show is current)
    // lists that one show, fetched in `language` when the cache has no fresh copy; any
    // other text asks the enabled catalogues. Returns the found-shows list.
    QList<providers::SearchResultEntry> search(const QString& text, const QString& language);

    // Makes a found show current and returns its details, fetched when needed; nullopt
    // (and no current show) when it cannot be had.
    std::optional<ShowDetails> select(providers::LongShowId id, const QString& language);

private:
    const db::Database& m_db;
    const db::Prefs& m_prefs;
    providers::Catalogues& m_catalogues;
    ShowCache& m_cache;
    providers::LongShowId m_current;
};

} // namespace kelvo::catalogue
