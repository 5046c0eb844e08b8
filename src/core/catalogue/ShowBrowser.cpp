#include "ShowBrowser.h"

#include "app/Feedback.h"
#include "db/Database.h"
#include "db/Prefs.h"

using namespace Qt::StringLiterals;

namespace kelvo::catalogue {

ShowBrowser::ShowBrowser(const db::Database& db, const db::Prefs& prefs, providers::Catalogues& catalogues,
                         ShowCache& cache)
    : m_db(db), m_prefs(prefs), m_catalogues(catalogues), m_cache(cache)
{
}

QList<providers::SearchResultEntry> ShowBrowser::search(const QString& text, const QString& language)
{
    const auto clear = [this] {
        // A search by name makes the table anew (and says when it cannot); one by id never
        // reads it: a failure here shows nothing old.
        (void)m_db.exec(u"DELETE FROM searchresults"_s);
    };
    if (m_current.value < 0)
        m_current = providers::parseProviderIdSearch(text);
    if (m_current.value < 0) {
        if (m_prefs.EnabledProviderCount == 0 || text.trimmed().isEmpty()) {
            clear();
            return {};
        }
        // A search the user stops leaves the table, and so the list, as it was.
        if (m_catalogues.searchAllProviders(text, m_prefs.EnabledProviders, language,
                                            m_prefs.EnhancedSearch) == 0)
            return {};
        return m_catalogues.searchResultEntries();
    }
    const auto show = m_cache.showDetails(m_current, language, false);
    if (m_catalogues.context().feedback.cancelled())
        return m_catalogues.searchResultEntries();
    clear();
    if (!show || show->nameYear.isEmpty())
        return {};
    return {{show->nameYear + u" ["_s + show->provider + u']', m_current, show->name, show->firstAiredYear}};
}

std::optional<ShowDetails> ShowBrowser::select(providers::LongShowId id, const QString& language)
{
    m_current = id;
    auto details = m_cache.showDetails(id, language, false);
    if (!details)
        m_current = {};
    return details;
}

} // namespace kelvo::catalogue
