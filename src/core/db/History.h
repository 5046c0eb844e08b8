#pragma once

#include "Status.h"

#include <QList>
#include <QString>

#include <optional>

namespace kelvo::db {

class Database;
class StatementCache;

// A show the user worked with; `nameyear` ends with " [PROVIDER]".
struct HistoryEntry
{
    QString provider;
    qint64 providerId = 0;
    QString nameyear;
    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// A title as AutoDetect reads it from file names, tied to one catalogue show.
struct AutoDetectLink
{
    QString detectedShowTitle;
    QString linkedShowTitle; // nameyear + " - " + provider + ":" + provider id
    QString linkedProvider;
    qint64 linkedProviderId = 0;
    friend bool operator==(const AutoDetectLink&, const AutoDetectLink&) = default;
};

// A links-grid row as typed in the preferences window: title, show text, provider, id.
struct LinkGridRow
{
    QString detectedShowTitle;
    QString linkedShowTitle;
    QString linkedProvider;
    QString linkedProviderId;
};

// Get Episodes: the show's history row follows its cached name (any language, first
// found). Nothing happens when the show is not cached.
void replaceHistoryFromCache(const Database& db, const QString& provider, qint64 providerId);
// AutoDetect: the shows of the paired episodes (all pairs, or the pair of `fileId`) join
// the history; existing rows stay. *added counts the rows really inserted.
Status addHistoryFromPairs(const Database& db, std::optional<qint64> fileId, int* added);
// Ordered by name, then provider.
Status loadHistory(const Database& db, QList<HistoryEntry>& entries);
Status removeHistoryEntry(const Database& db, const QString& provider, qint64 providerId);
Status clearHistory(const Database& db);

// AutoDetect: every paired file with a detected title links that title to its episode's
// show, unless the title is linked already (the first link wins).
Status addLinksFromPairs(const Database& db, std::optional<qint64> fileId, int* added);
// The link whose title equals `detectedShowTitle` exactly.
std::optional<AutoDetectLink> findLink(const Database& db, const QString& detectedShowTitle);
// The same through statements kept for lookups of many titles in a row.
std::optional<AutoDetectLink> findLink(StatementCache& statements, const QString& detectedShowTitle);
// Ordered by show text, provider, title.
Status loadLinks(const Database& db, QList<AutoDetectLink>& links);
// The preferences window's write-back: replaces all links by the complete rows of `rows`
// (title and show text present, id a 64-bit number). No rows leaves the table unchanged.
Status saveLinks(const Database& db, const QList<LinkGridRow>& rows);
Status removeLink(const Database& db, const QString& detectedShowTitle);
Status clearLinks(const Database& db);
// One text per cached show and language that has episodes, for choosing a new link.
Status linkChoices(const Database& db, QStringList& choices);

} // namespace kelvo::db
