/*
 * Pairs a file with cached episodes of a show and records how that went. autoDetectFile() opens a
 * buffer for the file's notes, lets detectFile() do the work and stores the buffer afterwards.
 * detectFile() reads title and numbers from the path, has matchShow() settle the show, first from
 * the local tables and then online, looks the episodes up, asks the catalogue again if they are
 * missing, and adds the entry to the list. Fetches and online answers are remembered in members,
 * so that later files of a batch do not repeat them. reorder() and the history and link functions
 * work on pairs already made.
 */
#include "AutoDetect.h"

#include "ExtendedAnalysis.h"
#include "FilenameAnalysis.h"
#include "TitleMatch.h"
#include "app/Feedback.h"
#include "app/Text.h"
#include "catalogue/ShowCache.h"
#include "db/Database.h"
#include "db/History.h"
#include "db/Prefs.h"
#include "providers/Catalogues.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;
using kelvo::providers::Provider;

namespace kelvo::autodetect {

namespace {

// TheTVDB first, then TMDB, then TVmaze, among the enabled catalogues.
int providerRank(int enabled, const QString& provider)
{
    // The rank counts enabled catalogues only: with TheTVDB off, TMDB is 1 and TVmaze 2. A
    // provider that is off or unknown gets 9 and sorts behind those.
    int rank = 1;
    for (Provider p : {Provider::TheTVDB, Provider::TheMovieDB, Provider::TVMaze}) {
        if (!(enabled & providers::providerBit(p)))
            continue;
        if (provider == providers::providerToString(p))
            return rank;
        ++rank;
    }
    return 9;
}

} // namespace

AutoDetect::AutoDetect(const db::Database& db, const db::Prefs& prefs, providers::Catalogues& catalogues,
                       catalogue::ShowCache& cache, renamelist::RenameList& list, app::Feedback& feedback)
    : m_db(db), m_prefs(prefs), m_catalogues(catalogues), m_cache(cache), m_list(list), m_feedback(feedback),
      m_orders(db, prefs, &catalogues), m_statements(db)
{
}

// Works out the order in which the file's numbers are read and its entry is named. It starts from
// the order the list shows. An alternative order is kept only if this show has it; otherwise the
// order chosen for the show takes its place, or none. `name` is written only when an alternative
// order is in force, so the caller's string must start empty.
naming::EpisodeOrder AutoDetect::orderFor(const ShowMatch& show, QString* name)
{
    naming::EpisodeOrder order = m_list.context().order;
    const providers::LongShowId id =
        providers::makeLongShowId(show.providerId, providers::providerFromString(show.provider));
    const QString language = m_list.context().language;
    const catalogue::ShowOrders known = m_orders.orders(id, language, false);
    const auto isOrderOfShow = [&](const QString& key) {
        return std::any_of(known.orders.cbegin(), known.orders.cend(),
                           [&](const catalogue::AlternativeOrder& o) { return o.key == key; });
    };
    if (!isOrderOfShow(order.alternative))
        order.alternative = isOrderOfShow(known.chosen) ? known.chosen : QString();
    if (!order.alternative.isEmpty()) {
        // An alternative order switches DVD numbers off. If its numbers cannot be had, the key is
        // dropped as well and the result has neither.
        order.dvd = false;
        if (!m_orders.ensureNumbers(id, order.alternative, language))
            order.alternative.clear();
    }
    for (const catalogue::AlternativeOrder& o : known.orders)
        if (o.key == order.alternative && name)
            *name = o.name;
    return order;
}

// Collects the notes of the file being detected in m_notes, for storeNotes() to write together.
// Notes for another file, or with file id 0, go straight to the list. While an online search is
// being recorded, the note is also kept with its line break flag, so that onlineCascade() can tell
// it to a later file.
void AutoDetect::note(qint64 fileId, const QString& text, bool lineBreak)
{
    if (m_recording)
        m_recording->append({true, text, lineBreak});
    if (fileId != m_notes.fileId || fileId == 0) {
        m_list.noteFile(fileId, text, lineBreak);
        return;
    }
    m_notes.parts.append(lineBreak ? QString(text + u'\n') : text);
}

// Writes the collected notes, together with the detected title if there is one, in a single
// statement where it can. If that fails, the title is stored alone and the notes go part by part
// through noteFile(), without a line break flag because note() has already put the breaks into the
// text. Without a title, the loop is reached only when appendNote() failed.
void AutoDetect::storeNotes()
{
    // Emptied before anything is written, so a note made from here on no longer belongs to a
    // pending file and goes straight to the list.
    const PendingNotes pending = std::exchange(m_notes, {});
    const QString text = pending.parts.join(QString());
    if (pending.title) {
        db::Statement& both = statement(u"UPDATE rename_files SET detectedtitle = :title,"
                                        u" error = ifnull(error, '') || :text WHERE fileid = :id"_s);
        if (both.bind(":title", *pending.title).bind(":text", text).bind(":id", pending.fileId).run())
            return;
        db::Statement& title =
            statement(u"UPDATE rename_files SET detectedtitle = :title WHERE fileid = :id"_s);
        if (const db::Status s = title.bind(":title", *pending.title).bind(":id", pending.fileId).run(); !s)
            log(u">> FAIL -- The detected show title was not stored: "_s + s.message());
    } else if (pending.parts.isEmpty() || m_list.appendNote(pending.fileId, text)) {
        return;
    }
    for (const QString& part : pending.parts)
        m_list.noteFile(pending.fileId, part, false);
}

bool AutoDetect::providerEnabled(const QString& provider) const
{
    const Provider known = providers::providerFromString(provider);
    return known != Provider::None && providers::providerSearched(m_prefs.EnabledProviders, known);
}

bool AutoDetect::showCached(const ShowMatch& show)
{
    db::Statement& select = statement(u"SELECT EXISTS (SELECT 1 FROM tvshows WHERE provider = :provider"
                                      u" AND providerid = :id AND language = :language)"_s);
    select.bind(":provider", show.provider)
        .bind(":id", show.providerId)
        .bind(":language", m_list.context().language);
    const bool cached = select.next() && select.int64(0) != 0;
    // SQLite keeps the read open on a statement that has stopped at a row, until it is reset or
    // run to its end. These statements outlive the call, so the other single-row reads here are
    // followed by a reset too.
    select.reset();
    return cached;
}

// Asks the catalogue for a show, its episodes or both, without repeating a request that was
// already answered or has failed. It returns no result: callers look in the tables afterwards. A
// catalogue that is switched off is not asked.
void AutoDetect::fetch(const ShowMatch& show, providers::FetchPart part)
{
    if (!providerEnabled(show.provider)) {
        log(u"UPDATE: "_s + show.provider + u" is switched off, only its cached data is used"_s);
        return;
    }
    // Once in a batch: each file of a season the catalogue lacks would fetch the whole show
    // again, and get the same answer. Only what came counts as fetched: a request that failed
    // fails again, and is told again, while a part it did not reach is still asked for.
    const QString& language = m_list.context().language;
    // `wanted` holds the halves needed, `asked` marks the exact request. Once Show and later
    // Episodes have come, both halves are there and a ShowAndEpisodes request is skipped. When
    // ShowAndEpisodes has failed, that same request is not sent again, but one for Episodes alone
    // still is.
    const int wanted = part == providers::FetchPart::ShowAndEpisodes ? fetchedShow | fetchedEpisodes
                       : part == providers::FetchPart::Show          ? fetchedShow
                                                                     : fetchedEpisodes;
    const int asked = 1 << int(part);
    const QString key = show.provider + u'\n' + QString::number(show.providerId) + u'\n' + language;
    const FetchOutcome known = m_fetched.value(key);
    const QString failed = u"UPDATE: The update from "_s + show.provider + u" failed"_s;
    if ((known.came & wanted) == wanted)
        return;
    if (known.failed & asked) {
        log(failed);
        return;
    }
    // A failed fetch counts as no data: the lookups that follow decide.
    if (m_catalogues.getProviderData(show.providerId, show.provider, language, part)) {
        m_fetched[key].came |= wanted;
    } else {
        m_fetched[key].failed |= asked;
        log(failed);
    }
    if (m_prefs.TVShowYearFirstSeasonFirstEpisode)
        m_cache.fixFirstAiredFromFirstEpisode(show.providerId, show.provider);
}

// Returns whether the batch may go on. Equal counts pass unasked: 5 files with 5 episodes go
// ahead, 5 files with 6 episodes bring up the question.
bool AutoDetect::batchWarning()
{
    const renamelist::ListCounts counts = m_list.counts();
    if (counts.files >= counts.episodes)
        return true;
    const int answer = m_feedback.ask(
        u"Kelvo - AutoDetect Warning"_s,
        u"WARNING:\n\nYou have \"Episodes\" in your list, that have not yet been assigned to a file.\n\n"
        u"In other words: \nYou have more \"Episodes\" than \"Files\" in your lists.\n\n"
        u"When using AutoDetect this WILL produce undesired results.\n\n"
        u"Would you like to CLEAR BOTH LISTS before proceeding?\n"_s,
        app::Feedback::Kind::Warning, {u"Yes"_s, u"Cancel"_s});
    // The answer is the button's index, so 0 is Yes. Another answer leaves the lists alone and
    // stops the batch; after Yes it goes on only if clearing succeeded.
    if (answer != 0)
        return false;
    return m_list.clear(true, true).ok();
}

QString AutoDetect::countText(qsizetype count, int limit) const
{
    if (count > limit)
        return u"Too many results found ("_s + QString::number(count) + u')';
    if (count == 0)
        return u"NO TV Shows found"_s;
    return u"Found: "_s + QString::number(count) + u" TV Show"_s + (count == 1 ? QString() : u"s"_s);
}

// Runs one search over the local shows or the stored online results and returns the matches, best
// first. The level shapes the pattern, and the other switches add conditions to the WHERE clause.
// At one level, adding a switch can therefore only keep or reduce the rows.
QList<AutoDetect::Candidate> AutoDetect::candidates(const QString& title, bool online,
                                                    const Switches& switches)
{
    const QString pattern = makeTitlePattern(title, levelSwitches(switches.level));
    std::optional<int> year;
    if (switches.useTitleYear) {
        log(u"DETECT PREMIERE YEAR: "_s + title);
        year = detectPremiereYear(title);
        if (year)
            log(u"HAS PREMIERE YEAR: "_s + title + u" --> "_s + QString::number(*year));
    }
    // The pattern and the year are values, never part of the statement.
    const QString titleColumn =
        online ? u"title"_s : u"CASE WHEN NameYearDefault THEN nameyear ELSE name END"_s;
    const QString yearColumn = online ? u"premiereyear"_s : u"firstairedyear"_s;
    const QString table = online ? u"searchresults"_s : u"tvshows"_s;
    // Counts the matches of the same pattern within the row's own catalogue. Compared with 1, it
    // keeps a show that is its catalogue's sole match; if TMDB offers two shows for a title, both
    // are dropped.
    const QString dubs = online ? u"(SELECT count(*) FROM searchresults s2 WHERE s2.provider = s.provider"
                                  u" AND like(CAST(:pattern AS TEXT), s2.title))"_s
                                : u"(SELECT count(*) FROM tvshows s2 WHERE s2.provider = s.provider"
                                  u" AND like(CAST(:pattern AS TEXT), s2.name))"_s;
    // Only shows of the catalogues the user has switched on are candidates. like(P, X) is
    // X LIKE P. SQLite ties the plan of a LIKE whose pattern is a bare parameter to the value
    // bound, and prepares the statement again for every new pattern (every file); a pattern
    // behind CAST is an expression, and the statement stays prepared. No index could serve
    // these comparisons anyway. The catalogues are compared one by one and kept off the index:
    // an IN list, or the index on the catalogue, makes a temporary table at every search,
    // some 7 % of an import's time. Ties fall to the lower id, as they did by that index.
    QString sql = u"SELECT provider, providerid, "_s + yearColumn + u" FROM "_s + table +
                  u" s WHERE like(CAST(:pattern AS TEXT), "_s + titleColumn +
                  u") AND (+provider = :tvdb OR +provider = :tmdb OR +provider = :tvmaze)"_s;
    db::Params params{{":pattern", pattern}};
    for (const auto& [name, provider] :
         {std::pair{":tvdb", Provider::TheTVDB}, std::pair{":tmdb", Provider::TheMovieDB},
          std::pair{":tvmaze", Provider::TVMaze}}) {
        const QString text = providers::providerToString(provider);
        params.emplace_back(name, providerEnabled(text) ? text : QString());
    }
    if (!online) {
        sql += u" AND language = :language"_s;
        params.emplace_back(":language", m_list.context().language);
    }
    if (switches.onlyUniquePerProvider)
        sql += u" AND "_s + dubs + u" = 1"_s;
    // A year read from the title must match exactly. Without one, requireYear still drops shows
    // whose year is null or empty, so asking for the title's year is never looser than asking for
    // a year at all.
    if (year) {
        sql += u" AND "_s + yearColumn + u" = :year"_s;
        params.emplace_back(":year", QString::number(*year));
    } else if (switches.requireYear) {
        sql += u" AND ifnull("_s + yearColumn + u", '') <> ''"_s;
    }
    db::Statement& select = statement(sql);
    select.bind(params);
    // Ranked here, not by an ORDER BY: that opens a sorter, with a buffer of a page, at every
    // search, twice a file, some 4 % of an import. The catalogues in their rank, then the
    // latest year, a show without one after those with one, then the lower id.
    struct Ranked
    {
        Candidate candidate;
        int rank;
        bool hasYear;
        QByteArray year; // as SQLite compares texts: their UTF-8 bytes
    };
    QList<Ranked> ranked;
    while (select.next()) {
        const QString provider = select.text(0);
        ranked.append({{provider, select.int64(1)},
                       providerRank(m_prefs.EnabledProviders, provider),
                       !select.isNull(2),
                       select.text(2).toUtf8()});
    }
    select.reset();
    // With TheTVDB and TMDB on, a TMDB show of 2020 comes after a TheTVDB show of 1990, since the
    // catalogue decides first. Among TheTVDB shows of 1990, 2005 and no year, the order is 2005,
    // 1990, none. The id comes last and makes the choice the same from run to run.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.hasYear != b.hasYear)
            return a.hasYear; // no year is below every year
        if (a.year != b.year)
            return a.year > b.year;
        return a.candidate.providerId < b.candidate.providerId;
    });
    QList<Candidate> rows;
    rows.reserve(ranked.size());
    for (const Ranked& row : std::as_const(ranked))
        rows.append(row.candidate);
    return rows;
}

// Puts a memory in front of searchCascade(). The key joins language, enabled catalogues and title,
// so changing one of them asks anew. A search that accepted no show is remembered too, and its
// messages are repeated without another request.
std::optional<AutoDetect::Candidate> AutoDetect::onlineCascade(const QString& title, const QString& language,
                                                               int limit, qint64 fileId)
{
    // Every file of a title the local pass cannot place would ask the catalogues the same
    // question again: what the first one was answered is told anew to the others of the batch.
    const QString key = language + u'\n' + QString::number(m_prefs.EnabledProviders) + u'\n' + title;
    if (const auto known = m_onlineOutcomes.constFind(key); known != m_onlineOutcomes.constEnd()) {
        // Repeated in the order they were made, now under this file's id. m_recording is null
        // here, so the lines are not recorded a second time.
        for (const Line& line : known->lines) {
            if (line.toNote)
                note(fileId, line.text, line.lineBreak);
            else
                log(line.text);
        }
        return known->accepted;
    }
    OnlineOutcome outcome;
    // From here note() adds to outcome.lines as well. The pointer leads to a local object and must
    // be cleared before this function returns.
    m_recording = &outcome.lines;
    outcome.accepted = searchCascade(title, true, language, limit, fileId);
    m_recording = nullptr;
    m_onlineOutcomes.insert(key, outcome);
    return outcome.accepted;
}

// Narrows a title down to one show. The online pass first has the catalogues asked; then both
// passes search through candidates(), widening the pattern while nothing matches and narrowing
// when too much does. Returns nothing when either runs out.
std::optional<AutoDetect::Candidate> AutoDetect::searchCascade(const QString& title, bool online,
                                                               const QString& language, int limit,
                                                               qint64 fileId)
{
    if (online) {
        log(u"ONLINE SEARCH :"_s);
        TitlePatternSwitches first;
        // The first request leaves out the year and allows text on either side. If it brings
        // nothing, the second keeps those switches and adds two more; if that brings nothing
        // either, the cascade ends before a table is searched. Only the count is used here:
        // candidates() reads the hits from searchresults.
        first.removeYear = first.leadingWildcard = first.trailingWildcard = true;
        int found = m_catalogues.searchAllProviders(makeTitlePattern(title, first), m_prefs.EnabledProviders,
                                                    language, false);
        if (found > 0) {
            const QString line = u"Found "_s + QString::number(found) + u" possible matches online ..."_s;
            log(line);
            note(fileId, line);
        } else {
            TitlePatternSwitches second = first;
            second.replaceAnd = second.wildcardNonAlnum = true;
            found = m_catalogues.searchAllProviders(makeTitlePattern(title, second), m_prefs.EnabledProviders,
                                                    language, false);
            if (found == 0) {
                log(u"No results found ..."_s);
                note(fileId, u"ERROR - No online results found"_s);
                return std::nullopt;
            }
        }
    } else {
        log(u"LOCAL DATABASE SEARCH :"_s);
    }

    QList<Candidate> rows;
    int level = 0;
    // Stops at the first level that gives a row, so looser patterns do not add to the matches of a
    // stricter one. `level` keeps its value after the loop, and the narrowing steps search at that
    // same level.
    for (; level <= lastWideningLevel; ++level) {
        rows = candidates(title, online, {level});
        log(u"  SEARCH: "_s +
            (level == 0 ? u"Initial search"_s : u"Widening criteria ("_s + levelName(level) + u')') +
            u" - "_s + countText(rows.size(), limit));
        if (!rows.isEmpty())
            break;
    }
    const QString where = online ? u"online"_s : u"local"_s;
    if (rows.isEmpty()) {
        log(u"  ERROR: Unable to determine correct TV Show after widening search criteria."_s);
        note(fileId, u"Wide search: Unable to find "_s + where + u" matches ..."_s);
        return std::nullopt;
    }
    // `limit` is the number of enabled catalogues, and a count up to it passes, whichever
    // catalogues the rows come from. With two enabled, 2 rows pass at once and 5 go through
    // narrowing.
    if (rows.size() > limit) {
        // Each step keeps the conditions of the one before and adds one: a year must be there,
        // then it must be the title's if that has one, then the show must be its catalogue's sole
        // match. Each is a new search, not a filter over `rows`. An empty result ends the loop,
        // since a stricter step could not bring rows back.
        const std::pair<Switches, QString> steps[] = {
            {{level, false, true, false},
             u"  SEARCH: Narrowing criteria (Eliminate missing premiere year)) - "_s},
            {{level, false, true, true},
             u"  SEARCH: Narrowing criteria (Eliminate not matching premiere year from title, if possible) - "_s},
            {{level, true, true, true},
             u"  SEARCH: Narrowing criteria (Eliminate multiple results from same data provider) - "_s}};
        bool narrowed = false;
        for (const auto& [switches, text] : steps) {
            rows = candidates(title, online, switches);
            log(text + countText(rows.size(), limit));
            if (rows.isEmpty())
                break;
            if (rows.size() <= limit) {
                narrowed = true;
                break;
            }
        }
        if (!narrowed) {
            log(u"  ERROR: Unable to determine correct TV Show after narrowing search criteria."_s);
            note(fileId, u"Narrow search: Unable to find "_s + where + u" matches ..."_s);
            return std::nullopt;
        }
    }
    // The rows come sorted, so the first is from the highest ranked catalogue that had a match
    // and, within it, of the latest year.
    const Candidate& found = rows.first();
    log(u"FOUND - TVSHOW : Data from "_s + found.provider + u", ID = "_s + QString::number(found.providerId));
    note(fileId, u"Success: TV Show found"_s);
    return found;
}

// Settles which show a title means. A stored link wins over both searches and is returned as it
// is, leaving detectFile() to see whether the show is cached. Otherwise the accepted show is
// refreshed if its data is not from today, and it counts as found only if the episodes table holds
// something for it.
ShowMatch AutoDetect::matchShow(const QString& title, bool online, qint64 fileId)
{
    ShowMatch match;
    if (title.isEmpty())
        return match;
    if (const auto link = db::findLink(m_statements, title)) {
        const QString line =
            u"\nPREFERRED CHECK - A preferred TV Show was found ("_s + link->linkedShowTitle + u')';
        log(line);
        note(fileId, line);
        return {true, link->linkedProvider, link->linkedProviderId};
    }
    log(u"\nPREFERRED CHECK - No preferred TV Show found"_s);
    note(fileId, u"\nPREFERRED CHECK - No preferred TV Show found"_s);

    // With no catalogue enabled the limit would be 0 and no match could pass it, so this ends
    // before the search.
    const int limit = m_prefs.EnabledProviderCount;
    if (limit == 0) {
        note(fileId, u"ERROR - No Data Providers defined [1]"_s);
        return match;
    }
    note(fileId, online ? u"\n(ONLINE SEARCH)\n"_s : u"\n(LOCAL SEARCH WITH UPDATES)\n"_s);
    const QString language = m_list.context().language;
    const std::optional<Candidate> accepted = online ? onlineCascade(title, language, limit, fileId)
                                                     : searchCascade(title, false, language, limit, fileId);
    if (!accepted)
        return match;
    match.provider = accepted->provider;
    match.providerId = accepted->providerId;

    // Freshness in the run's language: a show cached in another language only is not cached
    // for this run, and its name could not be built.
    bool showStale = true;
    bool episodesStale = true;
    // Whole days are compared, and date('now') is the UTC day: a stamp of 23:50 yesterday is stale
    // at 00:10, one of 00:05 today stays fresh until the day ends. A null stamp reads as stale
    // through ifnull(), and a show without a row keeps both flags true and is fetched whole.
    db::Statement& fresh =
        statement(u"SELECT ifnull(date(lastupdated_local) < date('now'), 1), "
                  u"ifnull(date(lastupdated_episodes) < date('now'), 1) FROM tvshows"
                  u" WHERE provider = :provider AND providerid = :id AND language = :language"_s);
    fresh.bind(":provider", match.provider).bind(":id", match.providerId).bind(":language", language);
    if (fresh.next()) {
        showStale = fresh.int64(0) != 0;
        episodesStale = fresh.int64(1) != 0;
    }
    fresh.reset();
    // Set even when nothing needs fetching: it tells detectFile() that the row has had its check,
    // so the show is not fetched as a whole again.
    match.refreshed = true;
    std::optional<providers::FetchPart> part;
    if (showStale && episodesStale) {
        part = providers::FetchPart::ShowAndEpisodes;
        log(u"UPDATE: Updating Show and Episodes information"_s);
        note(fileId, u"UPDATE - Updating TV Show and Episodes information"_s);
    } else if (showStale) {
        part = providers::FetchPart::Show;
        log(u"UPDATE: Updating Show information"_s);
        note(fileId, u"UPDATE - Updating TV Show information, Episodes are up-to-date"_s);
    } else if (episodesStale) {
        part = providers::FetchPart::Episodes;
        log(u"UPDATE: Updating Episodes information"_s);
        note(fileId, u"UPDATE - Updating Episodes, TV Show information is up-to-date"_s);
    } else {
        log(u"UPDATE: No updates needed (already updated today)"_s);
        note(fileId, u"UPDATE - TV Show and Episodes have already been updated today"_s);
    }
    // The outcome of the fetch is not looked at. What counts is whether the table holds episodes
    // now, so older ones still serve when the catalogue does not answer.
    if (part)
        fetch(match, *part);
    db::Statement& episodes = statement(
        u"SELECT EXISTS (SELECT 1 FROM episodes WHERE provider = :provider AND providerid = :id)"_s);
    episodes.bind(":provider", match.provider).bind(":id", match.providerId);
    const bool hasEpisodes = episodes.next() && episodes.int64(0) != 0;
    episodes.reset();
    if (!hasEpisodes) {
        log(u"ERROR: There are no local episodes available, even after update"_s);
        note(fileId, u"ERROR - Unable to find proper Episodes for matching TV Show (after update)"_s);
        // Provider and id are filled in but `found` is still false, so after the local pass
        // detectFile() goes on to the online one.
        return match;
    }
    match.found = true;
    return match;
}

// Collects the names a show may be met under: both name columns of the cached shows and the titles
// stored with links. They go in folded by foldTitle(), so a name must be folded the same way
// before it is looked up. An empty `language` takes the shows of all languages.
QSet<QString> knownShowNames(const db::Database& db, const QString& language)
{
    QSet<QString> names;
    db::Statement shows = db.prepare(u"SELECT ifnull(name, ''), ifnull(nameyear, '') FROM tvshows"
                                     u" WHERE :language = '' OR language = :language"_s);
    shows.bind(":language", language);
    while (shows.next()) {
        names.insert(foldTitle(shows.text(0)));
        names.insert(foldTitle(shows.text(1)));
    }
    db::Statement links = db.prepare(u"SELECT detectedshowtitle FROM autodetect_links"_s);
    while (links.next())
        names.insert(foldTitle(links.text(0)));
    names.remove(QString());
    return names;
}

// The key is a cheap fingerprint: in language "en", 120 shows with highest rowid 340 and 5 links
// up to rowid 9 give "en/120:340/5:9". The names are read again when it differs from the last one.
// The reference leads to a member that a later call may refill, so it is for immediate use.
const QSet<QString>& AutoDetect::cachedShowNames(const QString& language)
{
    // Read again only when shows or links came or went: a batch of names without numbers
    // would otherwise fold every cached name once per file.
    db::Statement& state = statement(
        u"SELECT (SELECT count(*) || ':' || ifnull(max(rowid), 0) FROM tvshows WHERE language = :language)"
        u" || '/' || (SELECT count(*) || ':' || ifnull(max(rowid), 0) FROM autodetect_links)"_s);
    state.bind(":language", language);
    const QString key = language + u'/' + (state.next() ? state.text(0) : QString());
    state.reset();
    if (key != m_showNamesKey) {
        m_showNames = knownShowNames(m_db, language);
        m_showNamesKey = key;
    }
    return m_showNames;
}

// Frames detectFile() with the notes buffer. detectFile() returns at many points, and storing the
// notes here means that whichever way it leaves, its explanation is written to the file.
void AutoDetect::autoDetectFile(const QString& path, qint64 fileId)
{
    if (path.isEmpty())
        return;
    m_notes = {fileId, {}, {}};
    detectFile(path, fileId);
    storeNotes();
}

// Takes one file from its path to a pair. A failure leaves a note and returns. The list entry is
// made near the end, once the episodes have been found, checked for duplicates and named, so a
// file that fails before then leaves the list of episodes untouched.
void AutoDetect::detectFile(const QString& path, qint64 fileId)
{
    const bool currentShowOnly = m_prefs.AutoDetectCurrentShowOnly;
    const QString language = m_list.context().language;
    std::optional<EpisodeDetection> detected =
        detectEpisodes(path, currentShowOnly, m_prefs.AutoDetectExtended);
    // A name of words only is split where a show the user has met ends.
    if (!detected && m_prefs.AutoDetectExtended) {
        const QSet<QString>& known = cachedShowNames(language);
        detected = detectByKnownShow(path, currentShowOnly,
                                     [&](const QString& show) { return known.contains(foldTitle(show)); });
    }
    std::optional<ShowMatch> fixed;
    if (detected && currentShowOnly) {
        const auto current = providers::splitLongShowId(m_list.context().currentShow);
        if (!current) {
            note(fileId, u"\nSEARCH SELECTED SHOW ONLY: No Show Selected"_s);
        } else {
            // The selected show takes the place of the search, whatever title the path gave.
            // Without a selection `fixed` stays empty and matchShow() decides below.
            fixed = ShowMatch{true, providers::providerToString(current->provider), current->providerId};
            db::Statement& name = statement(u"SELECT name FROM tvshows WHERE provider = :provider"
                                            u" AND providerid = :id AND language = :language LIMIT 1"_s);
            name.bind(":provider", fixed->provider)
                .bind(":id", fixed->providerId)
                .bind(":language", language);
            if (name.next()) {
                detected->title = app::asciiLower(name.text(0));
                note(fileId, u"SEARCH SELECTED SHOW ONLY: Found '"_s + detected->title + u'\'');
            } else {
                // The show has no row in this language, so there is no name to report. It is still
                // used by its id: `fixed` is set, and the missing row makes the check further down
                // fetch it.
                detected->title.clear();
                note(fileId, u"SEARCH SELECTED SHOW ONLY: Error Finding Show"_s);
            }
            name.reset();
        }
    }
    const QString rule(58, u'-');
    log(u'\n' + rule + u"\nFILE: "_s + path.mid(path.lastIndexOf(u'/') + 1) + u'\n' + rule);
    note(fileId, u"\nAUTODETECT LOG:"_s);
    if (!detected) {
        log(u"DETECTION : FAILED to Detect TV Show."_s);
        note(fileId, u"ERROR - AutoDetect could not determine Show, Season, or Episode"_s);
        return;
    }
    // The kinds are tried in this order: episode title, air date, absolute numbers, season and
    // episode. An empty episode list without a title counts as a date, so the last two kinds have
    // at least one number, which episodeList.first() relies on.
    const bool byTitle = !detected->episodeTitle.isEmpty();
    const bool byDate = detected->episodes.isEmpty() && !byTitle;
    const bool absolute = detected->absolute;
    QStringList episodeList;
    for (int episode : detected->episodes)
        episodeList << QString::number(episode);
    if (byTitle) {
        log(u"DETECTION : Possible TV Show and Episode Title Detected\n  Show    : "_s + detected->title +
            u"\n  Title   : "_s + detected->episodeTitle);
        note(fileId, u"DETECTION:\n    Show : '"_s + detected->title + u"'\n    Title : '"_s +
                         detected->episodeTitle + u'\'');
    } else if (byDate) {
        const QString aired = detected->airDate.toString(Qt::ISODate);
        log(u"DETECTION : Possible TV Show and Air Date Detected\n  Show    : "_s + detected->title +
            u"\n  Aired   : "_s + aired);
        note(fileId, u"DETECTION:\n    Show : '"_s + detected->title + u"'\n    Aired : "_s + aired);
    } else if (absolute) {
        log(u"DETECTION : Possible TV Show and Absolute Episode Numbers Detected\n  Show    : "_s +
            detected->title + u"\n  Absolute: "_s + episodeList.join(u", "_s));
        note(fileId, u"DETECTION:\n    Show : '"_s + detected->title + u"'\n    Absolute : "_s +
                         episodeList.join(u", "_s));
    } else {
        log(u"DETECTION : Possible TV Show, Season and Episode Detected\n  Show    : "_s + detected->title +
            u"\n  Season  : "_s + QString::number(detected->season) + u"\n  Episode : "_s +
            episodeList.first() +
            (episodeList.size() > 1 ? u"\n  Episodes: "_s + episodeList.join(u", "_s) : QString()));
        note(fileId,
             u"DETECTION:\n    Show : '"_s + detected->title + u"'\n    Season : "_s +
                 QString::number(detected->season) + u"\n    Episode : "_s + episodeList.first() +
                 (episodeList.size() > 1 ? u"\n    Episodes : "_s + episodeList.join(u", "_s) : QString()));
    }
    // From here on storeNotes() writes the title as well, so the file keeps what was read from its
    // path even when no show is found.
    m_notes.title = detected->title;

    ShowMatch show = fixed.value_or(ShowMatch{});
    if (!fixed) {
        show = matchShow(detected->title, false, fileId);
        if (!show.found)
            show = matchShow(detected->title, true, fileId);
    }
    if (!show.found) {
        note(fileId, u"ERROR - Could not find TV Show and/or Episode info"_s);
        log(u">> FAIL -- Could not find needed Season+Episode info"_s);
        return;
    }
    // A link or the selected show arrives with `found` already true, so its provider and id are
    // checked here before a query uses them.
    if (show.provider.isEmpty() || show.providerId < 0) {
        note(fileId, u"ERROR - AutoDetect did not find a valid Data Provider or Show ID"_s);
        return;
    }

    // A show taken from a link or chosen by the user was not refreshed: without its row in the
    // run's language no name could be built, so it is fetched as a whole.
    if (!show.refreshed && !showCached(show)) {
        log(u"UPDATE: Updating Show and Episodes information"_s);
        note(fileId, u"UPDATE - Updating TV Show and Episodes information"_s);
        fetch(show, providers::FetchPart::ShowAndEpisodes);
    }

    QString orderName;
    // The order is used twice: the lookup reads the numbers in its alternative, and the new name
    // is built with it. With two different orders the name could carry other numbers than the file
    // does.
    const naming::EpisodeOrder order = orderFor(show, &orderName);
    const Lookup lookup{show.provider, show.providerId, language, order.alternative};
    if (!orderName.isEmpty()) {
        note(fileId, u"ORDER - Numbers are read in the show's episode order \""_s + orderName + u'"');
        log(u"ORDER: Numbers are read in the episode order \""_s + orderName + u'"');
    }
    // Why a title name found no episode: a tie or a weak match, said once the lookup is final.
    TitleOutcome titleOutcome;
    // A lambda, because the same lookup runs again after the fetch below. It follows the kinds
    // settled above, and in all four cases an empty result means that the file cannot be paired.
    const auto find = [&]() -> QList<PairedEpisode> {
        if (byTitle)
            return episodeByTitle(lookup, detected->episodeTitle, &titleOutcome);
        if (byDate)
            return episodeByDate(lookup, detected->airDate);
        if (absolute)
            return episodesByAbsoluteNumber(lookup, detected->episodes);
        return episodesByNumber(lookup, detected->season, detected->episodes);
    };
    QList<PairedEpisode> episodes = find();
    if (episodes.isEmpty()) {
        log(u"OHOH - Unable to find particular Season/Episode for this Show - Trying to update local info"_s);
        // The episode may be missing because the cached data is older than it. If the episodes
        // already came from the catalogue in this batch, fetch() returns at once and the second
        // lookup gives the same answer.
        fetch(show,
              showCached(show) ? providers::FetchPart::Episodes : providers::FetchPart::ShowAndEpisodes);
        episodes = find();
    }
    const auto numbersOf = [](const PairedEpisode& episode) -> QString {
        return u"(Season "_s + QString::number(episode.season) + u", Episode "_s +
               QString::number(episode.episode) + u')';
    };
    if (episodes.isEmpty()) {
        QString numbers;
        if (byTitle)
            numbers = u"(Title '"_s + detected->episodeTitle + u"')"_s;
        else if (byDate)
            numbers = u"(Aired "_s + detected->airDate.toString(Qt::ISODate) + u')';
        else if (absolute)
            numbers = u"(Absolute Episode "_s + episodeList.join(u", "_s) + u')';
        else
            numbers = numbersOf({0, detected->season, detected->episodes.first()});
        // Filled only when the final lookup ended in a tie or a weak match; its text then replaces
        // the general message.
        if (!titleOutcome.log.isEmpty()) {
            log(titleOutcome.log);
            note(fileId, titleOutcome.note);
            return;
        }
        log(u"FAIL - After update, still unable to find particular Season/Episode for this Show"_s);
        note(fileId,
             u"EPISODE MISSING - Found show, but we could not find this particular episode "_s + numbers);
        return;
    }
    // The whole set is checked before anything is added: a file holding episodes 3 and 4 is
    // refused if 4 is already in the list, even as a link of another entry.
    for (const PairedEpisode& episode : std::as_const(episodes)) {
        const renamelist::DuplicateCount count = m_list.countEpisodeInList(episode.id);
        if (count.direct > 0 || count.linked > 0) {
            const QString merged = count.linked > 0 ? u" (merged to another episode)"_s : QString();
            log(u"FAIL - DUPLICATE EPISODE - This episode is already in the \"Selected Episodes\" list"_s +
                merged);
            note(fileId, u"DUPLICATE - This episode "_s + numbersOf(episode) + u" is already in your list"_s +
                             merged);
            return;
        }
    }
    // The first episode carries the entry and the others are merged into it below: a file with
    // episodes 3, 4 and 5 gives one entry for 3 with links to 4 and 5.
    const qint64 episodeId = episodes.first().id;
    const QString name = m_list.names().episodeName(m_prefs.FileNameFormatString, episodeId, order);
    // A pair is only made when it can be named: the file would otherwise be renamed to the
    // failure text or to a name without its show.
    if (name == QString::fromLatin1(naming::nameBuildingFailed)) {
        log(u"FAIL - Unable to build the new name of this episode (no show information in language "_s +
            language + u')');
        note(fileId,
             u"ERROR - The new name of this episode could not be built "_s + numbersOf(episodes.first()));
        return;
    }
    // The grid shows the name itself unless asked otherwise: the names made anew after the
    // batch then find nothing to write for this entry.
    const QString gridText = m_prefs.DisplayEpisodeInListAs == 0 ? name : QString();
    db::Status added = m_list.addEpisodeToList(episodeId, order, gridText, name, fileId);
    if (added && episodes.size() > 1) {
        QList<qint64> others;
        for (qsizetype i = 1; i < episodes.size(); ++i)
            others << episodes[i].id;
        added = mergeInto(episodeId, others);
    }
    if (!added) {
        log(u">> FAIL -- "_s + added.message());
        note(fileId, u"ERROR - The episode could not be added to the list: "_s + added.message());
        return;
    }
    // These are the aired numbers, which may differ from those in the path when an alternative
    // order applies. The LEFT JOIN keeps the details even if the show has no row in the episode's
    // language.
    db::Statement& details = statement(
        u"SELECT ifnull(t.name, ''), ifnull(e.title, ''), e.airseason, e.airepisode FROM episodes e"
        u" LEFT JOIN tvshows t ON t.provider = e.provider AND t.providerid = e.providerid AND t.language = "
        u"e.language"
        u" WHERE e.episodeid = :id"_s);
    details.bind(":id", episodeId);
    if (details.next()) {
        note(fileId,
             u"\nEPISODE DETAILS:\n     Show: '"_s + details.text(0) + u"'\n     Title: '"_s +
                 details.text(1) + u"'\n     Season: "_s + details.text(2) + u"\n     Episode: "_s +
                 details.text(3) + u"\n\n     Source: "_s + show.provider + u"\n     ShowID: "_s +
                 QString::number(show.providerId) + u'\n',
             false);
    }
    details.reset();
    log(u">> SUCCESS -- Episode added and linked to file"_s);
}

// Looks each number up and takes the first source that answers. One number without an episode
// empties the whole result, so a file is not paired with half of its episodes and detectFile()
// gets to fetch and try again.
QList<AutoDetect::PairedEpisode> AutoDetect::episodesByNumber(const Lookup& lookup, int season,
                                                              const QList<int>& numbers)
{
    // Aired numbers, whatever order the lists show, unless the show is named in an alternative
    // order: then its numbers, where an entry may stand for several episodes (a cut that joins
    // them), and aired numbers for the episodes it does not list. Empty while one of them is
    // not cached.
    db::Statement& aired =
        statement(u"SELECT e.episodeid FROM episodes e WHERE e.provider = :provider AND e.providerid = :id"
                  u" AND e.language = :language AND e.airseason = :season AND e.airepisode = :episode"
                  u" AND NOT EXISTS (SELECT 1 FROM episode_order_numbers n WHERE n.orderkey = :alternative"
                  u" AND n.providerepisodeid = e.providerepisodeid) LIMIT 1"_s);
    db::Statement& ordered = statement(
        u"SELECT e.episodeid FROM episode_order_numbers n JOIN episode_orders o ON o.orderkey = n.orderkey"
        u" JOIN episodes e ON e.provider = o.provider AND e.providerid = o.providerid"
        u" AND e.providerepisodeid = n.providerepisodeid AND e.language = :language"
        u" WHERE n.orderkey = :alternative AND o.provider = :provider AND o.providerid = :id"
        u" AND n.season = :season AND n.episode = :episode ORDER BY n.position"_s);
    QList<PairedEpisode> found;
    for (int number : numbers) {
        bool exists = false;
        // The order's own numbers go first, and the aired query passes over episodes the order
        // lists. If the order gives the episode aired as season 2, episode 1 the number 11 of
        // season 1, then 1x11 finds it and the aired 2x1 does not.
        for (db::Statement* query : {&ordered, &aired}) {
            if (query == &ordered && lookup.alternative.isEmpty())
                continue;
            query->bind(":provider", lookup.provider)
                .bind(":id", lookup.providerId)
                .bind(":language", lookup.language)
                .bind(":alternative", lookup.alternative)
                .bind(":season", season)
                .bind(":episode", number);
            // The ordered query may give several rows for one number, by their position; in the
            // result they share season and number. The aired one is limited to one row.
            while (query->next()) {
                found.append({query->int64(0), season, number});
                exists = true;
            }
            query->reset();
            if (exists)
                break;
        }
        if (!exists)
            return {};
    }
    return found;
}

// Turns continuous numbers into episodes. Without an alternative order the number is a position:
// with 12 episodes in season 1, number 15 becomes offset 14, the third episode of season 2. Season
// 0 is not counted. As in episodesByNumber(), one number not found empties the result.
QList<AutoDetect::PairedEpisode> AutoDetect::episodesByAbsoluteNumber(const Lookup& lookup,
                                                                      const QList<int>& numbers)
{
    // The continuous number: the place among the regular episodes of all seasons, counted the
    // way the catalogue's renumbering counts them, whether or not that has run since the fetch;
    // in an alternative order, the order's own continuous number.
    db::Statement& episode =
        statement(u"SELECT episodeid, airseason, airepisode FROM episodes WHERE provider = :provider AND"
                  u" providerid = :id AND language = :language AND airseason <> 0"
                  u" ORDER BY airseason, airepisode_float, episodeid LIMIT 1 OFFSET :offset"_s);
    db::Statement& ordered =
        statement(u"SELECT e.episodeid, n.season, n.episode FROM episode_order_numbers n"
                  u" JOIN episode_orders o ON o.orderkey = n.orderkey"
                  u" JOIN episodes e ON e.provider = o.provider AND e.providerid = o.providerid"
                  u" AND e.providerepisodeid = n.providerepisodeid AND e.language = :language"
                  u" WHERE n.orderkey = :alternative AND o.provider = :provider AND o.providerid = :id"
                  u" AND n.season <> 0 AND n.episode_cont = :number ORDER BY n.position"_s);
    db::Statement& query = lookup.alternative.isEmpty() ? episode : ordered;
    QList<PairedEpisode> found;
    for (int number : numbers) {
        query.bind(":provider", lookup.provider)
            .bind(":id", lookup.providerId)
            .bind(":language", lookup.language);
        if (lookup.alternative.isEmpty())
            query.bind(":offset", number - 1);
        else
            query.bind(":alternative", lookup.alternative).bind(":number", number);
        // The number is tested before the query runs: SQLite takes a negative OFFSET as 0, so
        // number 0 would otherwise give the first episode.
        const bool exists = number > 0 && query.next();
        if (exists) {
            found.append({query.int64(0), query.integer(1), query.integer(2)});
            log(u"ABSOLUTE - Episode "_s + QString::number(number) + u" is Season "_s +
                QString::number(found.last().season) + u", Episode "_s +
                QString::number(found.last().episode) + u" (continuous numbering)"_s);
        }
        query.reset();
        if (!exists)
            return {};
    }
    return found;
}

QList<AutoDetect::PairedEpisode> AutoDetect::episodeByDate(const Lookup& lookup, const QDate& date)
{
    // The first one aired on the day: a regular episode before a special of the same day.
    db::Statement& aired =
        statement(u"SELECT episodeid, airseason, airepisode FROM episodes WHERE provider = :provider AND "
                  u"providerid = :id AND language = :language AND firstaired = :date"
                  u" ORDER BY airseason = 0, airseason, airepisode LIMIT 1"_s);
    // The date is compared as text in the form yyyy-MM-dd. In the sort, `airseason = 0` is 0 for a
    // regular episode and 1 for a special, which puts specials last.
    aired.bind(":provider", lookup.provider)
        .bind(":id", lookup.providerId)
        .bind(":language", lookup.language)
        .bind(":date", date.toString(Qt::ISODate));
    QList<PairedEpisode> found;
    if (aired.next())
        found.append({aired.int64(0), aired.integer(1), aired.integer(2)});
    aired.reset();
    return found;
}

// Compares the title from the path with the show's cached episode titles and accepts only a clear
// winner. A tie or a weak match returns nothing and leaves its explanation in `outcome`, which
// detectFile() tells if the lookup after the fetch ends that way too.
QList<AutoDetect::PairedEpisode> AutoDetect::episodeByTitle(const Lookup& lookup, const QString& title,
                                                            TitleOutcome* outcome)
{
    db::Statement& all = statement(
        u"SELECT episodeid, airseason, airepisode, ifnull(title, '') FROM episodes WHERE provider = :provider"
        u" AND providerid = :id AND language = :language ORDER BY airseason, airepisode_float, episodeid"_s);
    all.bind(":provider", lookup.provider).bind(":id", lookup.providerId).bind(":language", lookup.language);
    QList<PairedEpisode> episodes;
    QStringList titles;
    while (all.next()) {
        // `episodes` and `titles` run in parallel, and the indexes in match.closest count for
        // both. An episode without a title therefore stays in, with an empty text.
        episodes.append({all.int64(0), all.integer(1), all.integer(2)});
        titles << all.text(3);
    }
    all.reset();
    const TitleMatch match = matchEpisodeTitle(title, titles);
    const auto describe = [&](qsizetype i) -> QString {
        return u"Season "_s + QString::number(episodes[i].season) + u", Episode "_s +
               QString::number(episodes[i].episode) + u" '"_s + titles[i] + u'\'';
    };
    switch (match.kind) {
    case TitleMatch::Kind::Clear:
        *outcome = {};
        log(u"TITLE MATCH - '"_s + title + u"' paired by title with "_s + describe(match.closest.first()));
        return {episodes[match.closest.first()]};
    case TitleMatch::Kind::Tie: {
        QStringList tied;
        for (qsizetype i : match.closest)
            tied << describe(i);
        const QString count = QString::number(match.closest.size());
        outcome->log = u"FAIL - Not paired by title, a tie: "_s + count + u" episodes match '"_s + title +
                       u"' about equally well ("_s + tied.join(u"; "_s) + u')';
        outcome->note = u"TITLE TIE - Found show, but "_s + count + u" episodes match the title '"_s + title +
                        u"' about equally well; not paired"_s;
        break;
    }
    case TitleMatch::Kind::Weak:
        outcome->log = u"FAIL - Not paired by title, a weak match: the closest episode title to '"_s + title +
                       u"' is "_s + describe(match.closest.first());
        outcome->note = u"TITLE WEAK - Found show, but no episode title matches '"_s + title +
                        u"' closely enough (closest: "_s + describe(match.closest.first()) +
                        u"); not paired"_s;
        break;
    // Cleared because the lookup may run twice: a tie from before the fetch must not be reported
    // when the second run ends differently.
    case TitleMatch::Kind::None:
        *outcome = {};
        break;
    }
    return {};
}

// Links the further episodes to the main entry, then gives it a new name and link count, in one
// transaction. The entry for `mainId` must already be in the list, since its row is updated, not
// inserted. The name is asked for after the links are written, so that it can cover them.
db::Status AutoDetect::mergeInto(qint64 mainId, const QList<qint64>& others)
{
    // The entry of a multi-episode file carries its further episodes as links, as a merge by
    // hand would, and is named after all of them. Only this entry changes: the other pairs of
    // the batch stay as they are.
    db::Transaction transaction(m_db);
    db::Statement& link =
        statement(u"INSERT OR IGNORE INTO rename_linked (episodeid, linked_episodeid) VALUES (:main, :id)"_s);
    for (qint64 id : others) {
        link.bind(":main", mainId).bind(":id", id);
        const db::Status status = link.run();
        link.reset();
        if (!status)
            return status;
    }
    const QString name = m_list.names().renameRowName(m_prefs.FileNameFormatString, mainId);
    if (name == QString::fromLatin1(naming::nameBuildingFailed))
        return db::Status::failure(u"The name of the merged episodes could not be built."_s);
    // The count is taken from the table rather than from `others`, since INSERT OR IGNORE passes
    // over a link that is already there.
    if (db::Status s = m_db.exec(u"UPDATE rename_episodes SET cleanfilename = :name, linked_episode_count ="
                                 u" (SELECT count(*) FROM rename_linked WHERE episodeid = :main)"
                                 u" WHERE episodeid = :main"_s,
                                 {{":name", name}, {":main", mainId}});
        !s)
        return s;
    return transaction.commit();
}

// Numbers both lists anew, episodes before files, because the files take their places from the
// rows just given. Entries with a file come first, by show, season and episode, in the alternative
// order's numbers where the entry has one; the former row breaks ties. A file stands at the lowest
// row among its episodes, so one with rows 3 and 4 counts as 3. Files without an episode follow,
// by sort text and name. IS NOT also treats a null row as different, which a plain <> would skip.
db::Status AutoDetect::reorder()
{
    // Only the rows whose place changes are written: a row written moves in the index of rows,
    // and the files of a folder mostly come in the order they are paired in. Rows count from
    // 0, as the list's do: counted from 1, the renumbering after the import rewrote every row.
    // No savepoint of its own: in the batch's transaction, a savepoint copies every page it
    // changes aside first, which for a list reordered throughout is the whole list, written to
    // a temporary file.
    return m_db.execScript(uR"sql(
DROP TABLE IF EXISTS temp.Output;
CREATE TEMP TABLE Output (id INTEGER PRIMARY KEY, n INTEGER);
INSERT INTO temp.Output
SELECT r.rowid, row_number() OVER (ORDER BY CASE WHEN r.fileid > 0 THEN 0 ELSE 1 END, t.name,
  CASE WHEN ro.orderkey IS NULL THEN e.airseason ELSE r.season END,
  CASE WHEN ro.orderkey IS NULL THEN e.airepisode ELSE r.episode END, r.row, r.rowid) - 1
FROM rename_episodes r
LEFT JOIN rename_episode_orders ro ON ro.episodeid = r.episodeid
LEFT JOIN episodes e ON e.episodeid = r.episodeid
LEFT JOIN tvshows t ON t.provider = e.provider AND t.providerid = e.providerid AND t.language = e.language;
UPDATE rename_episodes SET row = o.n
FROM temp.Output o
WHERE o.id = rename_episodes.rowid AND rename_episodes.row IS NOT o.n;
DELETE FROM temp.Output;
CREATE TEMP TABLE IF NOT EXISTS EpisodeRows (fileid INTEGER PRIMARY KEY, row INTEGER);
DELETE FROM temp.EpisodeRows;
INSERT OR IGNORE INTO temp.EpisodeRows
SELECT fileid, min(row)
FROM rename_episodes
WHERE fileid > 0
GROUP BY fileid;
INSERT INTO temp.Output
SELECT f.rowid, row_number() OVER (ORDER BY CASE WHEN p.row IS NULL THEN 1 ELSE 0 END, p.row, f.sorttext,
  f.cleanfilename, f.rowid) - 1
FROM rename_files f
LEFT JOIN temp.EpisodeRows p ON p.fileid = f.fileid;
UPDATE rename_files SET row = o.n
FROM temp.Output o
WHERE o.id = rename_files.rowid AND rename_files.row IS NOT o.n;
DROP TABLE temp.Output;
DROP TABLE temp.EpisodeRows;
)sql"_s);
}

// Returns how many were added. A failure is shown to the user and returned as 0, so the caller
// cannot tell it from having nothing to add, which passes without a message.
int AutoDetect::addCombosToHistory(std::optional<qint64> fileId)
{
    int added = 0;
    if (const db::Status s = db::addHistoryFromPairs(m_db, fileId, &added); !s) {
        m_feedback.error(u"The AutoDetected shows could not be added to the history: "_s + s.message());
        return 0;
    }
    if (added == 0)
        return 0;
    m_feedback.notify(u"AutoDetect History"_s, u"Added "_s + QString::number(added) +
                                                   u" AutoDetected Show"_s +
                                                   (added == 1 ? QString() : u"s"_s) + u" to History"_s);
    return added;
}

// Reports and returns in the same way as addCombosToHistory(), so 0 stands for a failure as well
// as for no new links.
int AutoDetect::addCombosToHardLinks(std::optional<qint64> fileId)
{
    int added = 0;
    if (const db::Status s = db::addLinksFromPairs(m_db, fileId, &added); !s) {
        m_feedback.error(u"The AutoDetect hard links could not be added: "_s + s.message());
        return 0;
    }
    if (added == 0)
        return 0;
    m_feedback.notify(u"AutoDetect Hard Links"_s, u"Added "_s + QString::number(added) +
                                                      u" AutoDetect hard link"_s +
                                                      (added == 1 ? QString() : u"s"_s));
    return added;
}

} // namespace kelvo::autodetect
