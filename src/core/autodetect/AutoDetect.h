#pragma once

#include "catalogue/EpisodeOrders.h"
#include "db/StatementCache.h"
#include "renamelist/RenameList.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>

namespace kelvo::catalogue {
class ShowCache;
}
namespace kelvo::providers {
class Catalogues;
enum class FetchPart;
} // namespace kelvo::providers

namespace kelvo::autodetect {

// The show a detected title stands for.
struct ShowMatch
{
    bool found = false;
    QString provider;
    qint64 providerId = -1;
    bool refreshed = false; // the cached show was checked for freshness in the run's language
};

// The folded names (foldTitle) of the cached shows in `language`, or in every language when
// it is empty, and of the titles with a hard link: the shows a name of words only may begin
// with.
QSet<QString> knownShowNames(const db::Database& db, const QString& language);

// Pairs imported files with episodes by reading their names: finds the show (a stored
// link, then the cached shows, then the catalogues), the episode, and adds it to the row of
// the file. Every step is written to the AutoDetect log and the file's note.
class AutoDetect
{
public:
    AutoDetect(const db::Database& db, const db::Prefs& prefs, providers::Catalogues& catalogues,
               catalogue::ShowCache& cache, renamelist::RenameList& list, app::Feedback& feedback);

    // Before a batch: with fewer files than episodes in the lists, asks whether to clear
    // both; false when the batch is to be abandoned.
    bool batchWarning();
    // Before a batch: what the catalogues answered in the batch before is asked again.
    void beginBatch()
    {
        m_onlineOutcomes.clear();
        m_fetched.clear();
    }
    // One newly imported file.
    void autoDetectFile(const QString& path, qint64 fileId);
    // After a batch: paired rows first, in show, season and episode order. Runs in the
    // batch's transaction, which a failure must roll back.
    db::Status reorder();

    ShowMatch matchShow(const QString& title, bool online, qint64 fileId);

    // The pairs become history entries and hard links; each reports what it added, or that
    // the rows could not be written (then it returns 0).
    int addCombosToHistory(std::optional<qint64> fileId = std::nullopt);
    int addCombosToHardLinks(std::optional<qint64> fileId = std::nullopt);

private:
    struct Switches
    {
        int level = 0;
        bool onlyUniquePerProvider = false;
        bool requireYear = false;
        bool useTitleYear = false;
    };
    struct Candidate
    {
        QString provider;
        qint64 providerId = 0;
    };
    QList<Candidate> candidates(const QString& title, bool online, const Switches& switches);
    // The search of matchShow after its preferred check, widened and narrowed: the show it
    // accepts, with "FOUND" written.
    std::optional<Candidate> searchCascade(const QString& title, bool online, const QString& language,
                                           int limit, qint64 fileId);
    // The online searchCascade, once for each title in a batch.
    std::optional<Candidate> onlineCascade(const QString& title, const QString& language, int limit,
                                           qint64 fileId);
    // knownShowNames for the run's language, kept while the shows and links stay the same.
    const QSet<QString>& cachedShowNames(const QString& language);
    // The episodes of a file in one show, found by what its name gives.
    struct Lookup
    {
        QString provider;
        qint64 providerId = -1;
        QString language;
        QString alternative; // the show's alternative order, which numbers in names follow
    };
    struct PairedEpisode
    {
        qint64 id = 0;
        int season = 0; // the numbers the name gave, or aired numbers
        int episode = 0;
    };
    // The order a file of `show` is paired and named in: the list's, with the show's own
    // alternative order (the list's when it is the show's, else the one chosen for the show).
    // `name`, when given, receives the alternative order's name.
    naming::EpisodeOrder orderFor(const ShowMatch& show, QString* name = nullptr);
    struct TitleOutcome
    {
        QString log;
        QString note;
    };
    // Each is empty unless every episode the name gives was found.
    QList<PairedEpisode> episodesByNumber(const Lookup& lookup, int season, const QList<int>& numbers);
    QList<PairedEpisode> episodesByAbsoluteNumber(const Lookup& lookup, const QList<int>& numbers);
    QList<PairedEpisode> episodeByDate(const Lookup& lookup, const QDate& date);
    // Only a clear match; a tie or a weak one is described in `outcome`.
    QList<PairedEpisode> episodeByTitle(const Lookup& lookup, const QString& title, TitleOutcome* outcome);
    // Fetches from the show's catalogue, unless the user switched that catalogue off.
    void fetch(const ShowMatch& show, providers::FetchPart part);
    bool providerEnabled(const QString& provider) const;
    bool showCached(const ShowMatch& show);
    // Links `others` into the new entry of `mainId` and names it after all of them.
    db::Status mergeInto(qint64 mainId, const QList<qint64>& others);
    // A statement prepared once for the life of this object; `sql` is one of its own texts.
    db::Statement& statement(const QString& sql) { return m_statements(sql); }
    QString countText(qsizetype count, int limit) const;
    // The steps of autoDetectFile() after the file's notes were opened.
    void detectFile(const QString& path, qint64 fileId);
    // A line of the file's note; the notes of the file being detected wait in m_notes.
    void note(qint64 fileId, const QString& text, bool lineBreak = true);
    // Writes the waiting notes and the detected show title to their file in one statement;
    // should that fail, the title alone and the notes one by one, so that each one lost is
    // reported as it would have been alone.
    void storeNotes();
    void log(const QString& text)
    {
        if (m_recording)
            m_recording->append({false, text, false});
        m_list.log(text);
    }

    const db::Database& m_db;
    const db::Prefs& m_prefs;
    providers::Catalogues& m_catalogues;
    catalogue::ShowCache& m_cache;
    renamelist::RenameList& m_list;
    app::Feedback& m_feedback;
    catalogue::EpisodeOrders m_orders;
    db::StatementCache m_statements;
    // The notes of the file being detected, written once it is done: a statement per note
    // rewrote the file's row a dozen times for every file of an import.
    struct PendingNotes
    {
        qint64 fileId = 0;            // 0: no file is being detected
        QStringList parts;            // as they are appended, line breaks included
        std::optional<QString> title; // the show title read from the name, once detected
    } m_notes;
    QSet<QString> m_showNames;
    QString m_showNamesKey;
    // A line of the AutoDetect log or of a file's note.
    struct Line
    {
        bool toNote = false;
        QString text;
        bool lineBreak = true;
    };
    // What the online searchCascade of a title wrote, and the show it accepted.
    struct OnlineOutcome
    {
        QList<Line> lines;
        std::optional<Candidate> accepted;
    };
    // The online outcomes of the batch, by language, catalogues and title.
    QHash<QString, OnlineOutcome> m_onlineOutcomes;
    // What of each show the batch fetched, by catalogue, id and language.
    enum Fetched
    {
        fetchedShow = 1,
        fetchedEpisodes = 2
    };
    // The parts that came (Fetched bits) and the requests that failed (bits by FetchPart).
    struct FetchOutcome
    {
        int came = 0;
        int failed = 0;
    };
    QHash<QString, FetchOutcome> m_fetched;
    // Where log() and note() also write while an online search is recorded.
    QList<Line>* m_recording = nullptr;
};

} // namespace kelvo::autodetect
