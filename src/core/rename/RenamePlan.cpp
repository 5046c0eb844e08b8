#include "RenamePlan.h"

#include "app/Paths.h"
#include "app/Text.h"
#include "db/Prefs.h"
#include "naming/MoveToFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <dirent.h>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace kelvo::rename {

namespace {

const QString& notRegularText()
{
    static const QString text = u"File skipped - not a regular file (a pipe, socket or device)."_s;
    return text;
}

// A side file continues the video's base name with something that is not a letter or a
// digit: "ep1.srt", "ep1.en.srt" and "ep1-forced.srt" belong to ep1.mkv, "ep10.srt" does not.
bool isSideFile(const QString& name, const QString& baseName)
{
    if (!name.startsWith(baseName) || name.size() == baseName.size())
        return false;
    return !name[baseName.size()].isLetterOrNumber();
}

// Shortens `base` at a character boundary so that base + every suffix fits in 255 bytes.
QString fitName(QString base, qsizetype longestSuffixBytes)
{
    const qsizetype limit = 255 - longestSuffixBytes;
    while (!base.isEmpty() && base.toUtf8().size() > limit) {
        base.chop(1);
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return base;
}

} // namespace

QList<RenameRun::ListedFile> RenameRun::listedFiles() const
{
    QList<ListedFile> files;
    db::Statement select =
        m_db.prepare(u"SELECT fileid, fullfilename FROM rename_files ORDER BY row, rowid"_s);
    while (select.next())
        files.append({select.int64(0), select.text(1)});
    return files;
}

QHash<qint64, RenameRun::Row> RenameRun::readRows(qsizetype expected)
{
    // One pass over the pairs: a query per file would scan the list once for every file. The
    // show's title, overview and network are only embedded; the typed title only counts when
    // it was typed.
    QHash<qint64, Row> rows;
    rows.reserve(expected);
    db::Statement select = m_db.prepare(uR"sql(
SELECT r.episodeid, f.fileid, r.cleanfilename, iif(r.titleManual, r.gridtext, NULL), r.titleManual,
 e.provider, e.providerid, f.fullfilename, r.firstaired, ifnull(t.tvdbid, -1), r.season, r.episode,
 iif(?1, t.nameyear, NULL), iif(?1, e.overview, NULL), iif(?1, t.network, NULL), e.airseason, e.dvdseason
FROM rename_episodes r JOIN rename_files f ON f.fileid = r.fileid
JOIN episodes e ON e.episodeid = r.episodeid
LEFT JOIN tvshows t ON t.provider = e.provider AND t.providerid = e.providerid AND t.language = e.language
WHERE r.fileid > 0
)sql"_s);
    select.bind(1, qint64(m_prefs.AddMetaData ? 1 : 0));
    // Texts most rows share are read once and shared: ten thousand copies of one provider or
    // date would be made, and freed, for nothing.
    struct Shared
    {
        QByteArray bytes;
        QString text;
    };
    Shared provider, firstAired, showTitle, network;
    const auto shared = [&select](Shared& last, int column) {
        const QByteArrayView bytes = select.utf8(column);
        if (bytes != last.bytes) {
            last.bytes = bytes.toByteArray();
            last.text = select.text(column);
        }
        return last.text;
    };
    while (select.next()) {
        if (rows.contains(select.int64(1)))
            continue;
        rows.insert(select.int64(1),
                    Row{select.int64(0), select.int64(1), select.text(2), select.text(3),
                        select.int64(4) != 0, shared(provider, 5), select.int64(6), select.text(7),
                        shared(firstAired, 8), select.int64(9), select.integer(10), select.integer(11),
                        shared(showTitle, 12), select.text(13), shared(network, 14), select.integer(15),
                        select.integer(16)});
    }
    return rows;
}

// The destination folder as the run will make it, ending with "/".
QString RenameRun::plannedFolder(const Row& row)
{
    if (!m_prefs.MoveToFolder)
        return app::folderWithSlash(row.fullFileName);
    const QString base = naming::moveToFolderBase(m_prefs, row.fullFileName);
    const naming::EpisodeOrder order = m_list.context().order;
    // When the folder format names nothing that changes within a season, the folder is built
    // once per show and season.
    const int season = order.dvd ? row.dvdSeason : row.airSeason;
    // The list is mostly in season order: the row before usually names the same folder.
    FolderKey& last = m_lastFolder;
    if (m_folderPerSeason && last.season == season && last.providerId == row.providerId &&
        last.provider == row.provider && last.base == base)
        return last.folder;
    const QString seasonKey = m_folderPerSeason
                                  ? base + u'\x1f' + row.provider + u'\x1f' +
                                        QString::number(row.providerId) + u'\x1f' + QString::number(season)
                                  : QString();
    if (const auto known = m_folderParts.constFind(seasonKey);
        m_folderPerSeason && known != m_folderParts.cend()) {
        last = {base, row.provider, row.providerId, season, *known};
        return *known;
    }
    QString folder = base + m_list.names().episodeName(m_prefs.MoveToFolder_PathFormat, row.episodeId, order,
                                                       {.keepSlashes = true});
    // A doubled "/" names the same folder; written once, the names in the log and the list
    // are the ones the user would type.
    static const QRegularExpression doubled(u"/{2,}"_s);
    folder.replace(doubled, u"/"_s);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    if (m_folderPerSeason) {
        m_folderParts.insert(seasonKey, folder);
        last = {base, row.provider, row.providerId, season, folder};
    }
    return folder;
}

// Noon of the first-aired day, local time; now when the date cannot be read. Kept per date:
// every local-time conversion reads the time-zone file again.
qint64 RenameRun::airedMoment(const QString& firstAired)
{
    const QDate date = QDate::fromString(firstAired.left(10), Qt::ISODate);
    if (!date.isValid())
        return QDateTime::currentMSecsSinceEpoch();
    auto known = m_airedMoments.find(date);
    if (known == m_airedMoments.end())
        known = m_airedMoments.insert(date, QDateTime(date, QTime(12, 0)).toMSecsSinceEpoch());
    return *known;
}

std::shared_ptr<const RenameRun::Listing> RenameRun::listing(const QString& folder)
{
    // Held while the folder is read: a second thread asking for it waits rather than reads it
    // again.
    std::lock_guard lock(m_listingsMutex);
    if (const auto known = m_listings.constFind(folder); known != m_listings.constEnd())
        return *known;
    // Names only, straight from the directory: the few side files are looked at closer when
    // they are found, so entries of unknown type are kept here.
    auto listed = std::make_shared<Listing>();
    listed->folder = folder;
    if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_type == DT_DIR || std::strcmp(entry->d_name, ".") == 0 ||
                std::strcmp(entry->d_name, "..") == 0)
                continue;
            const QString name = QFile::decodeName(entry->d_name);
            // A name that is not UTF-8 reads with replacement characters and cannot be spelt
            // again to reach the file.
            if (name.contains(QChar::ReplacementCharacter) &&
                QFile::encodeName(name) != QByteArrayView(entry->d_name))
                listed->unreadable.insert(name);
            listed->names.append(name);
        }
        ::closedir(dir);
    }
    std::sort(listed->names.begin(), listed->names.end());
    m_listings.insert(folder, listed);
    return listed;
}

RenameRun::Found RenameRun::find(const QString& video, std::shared_ptr<const Listing>& folder)
{
    Found found;
    const std::optional<FileIdentity> source = fileIdentity(video);
    // A link counts when it reaches a file. A pipe, socket or device is never opened: reading
    // a pipe waits for a writer for ever.
    if (source && (source->link ? fileStamp(video).has_value() : source->regular))
        found.video = source;
    found.notRegular = source && !found.video && !source->link;
    const QString sourceFolder = app::folderWithSlash(video);
    const QString oldBase = app::baseNameOf(video);
    const QString extension = app::extensionOf(video);
    // Side files go with their video; their suffixes count for the length of the name.
    found.longestSuffix = extension.toUtf8().size();
    if (!m_prefs.RenameSimilarNamedFiles)
        return found;
    // Each source folder is listed once per run; the names that start with the base name are
    // found by a binary search in the sorted listing.
    if (!folder || folder->folder != sourceFolder)
        folder = listing(sourceFolder);
    const Listing& listed = *folder;
    const QStringList& names = listed.names;
    for (auto it = std::lower_bound(names.begin(), names.end(), oldBase);
         it != names.end() && it->startsWith(oldBase); ++it) {
        const QString& name = *it;
        if (name.size() == oldBase.size() + extension.size() && sourceFolder + name == video)
            continue;
        if (m_mediaMasks.contains(u'*' + app::extensionOf(name) + u';') || !isSideFile(name, oldBase))
            continue;
        PlannedFile side;
        side.result = {sourceFolder + name, {}, false, {}, false};
        if (listed.unreadable.contains(name)) {
            side.result.failed = true;
            side.result.message = u"File not renamed - its name is not valid UTF-8."_s;
            found.sideFiles.append(side);
            continue;
        }
        const std::optional<FileIdentity> id = fileIdentity(sourceFolder + name);
        if (!id)
            continue; // a folder, or gone since the listing
        if (id->link ? !isRegularFile(sourceFolder + name) : !id->regular) {
            side.result.message = notRegularText();
            found.sideFiles.append(side);
            continue;
        }
        side.source = *id;
        found.sideFiles.append(side);
        found.longestSuffix = std::max(found.longestSuffix, name.mid(oldBase.size()).toUtf8().size());
    }
    return found;
}

QList<RenameRun::PlannedRow> RenameRun::buildPlan(const QHash<qint64, Row>& rows,
                                                  const QList<ListedFile>& files, const FoundAt& foundAt)
{
    QList<PlannedRow> plan;
    plan.reserve(files.size());
    const bool datesSet = m_prefs.CreationDate_EpisodeFirstAired;
    const auto cased = [this](const QString& extension) {
        return m_upperExtensions ? extension.toUpper() : extension.toLower();
    };
    for (qsizetype i = 0; i < files.size(); ++i) {
        PlannedRow planned;
        const auto paired = rows.constFind(files[i].fileId);
        if (paired == rows.constEnd()) {
            planned.video.result = {
                {}, {}, true, u"Database error - could not retrieve episode details"_s, false};
            plan.append(std::move(planned));
            continue;
        }
        const Row& row = *paired;
        planned.row = &row;
        PlannedFile& video = planned.video;
        video.result = {row.fullFileName, {}, false, {}, true};
        const QString sourceFolder = app::folderWithSlash(row.fullFileName);
        const QString oldBase = app::baseNameOf(row.fullFileName);
        const QString extension = app::extensionOf(row.fullFileName);
        Found& found = foundAt(i);
        if (!found.video) {
            video.result.failed = true;
            video.result.message = found.notRegular
                                       ? u"Error: not a regular file (a pipe, socket or device)."_s
                                       : u"Original video file does not exists."_s;
        } else {
            video.source = *found.video;
            planned.destination = plannedFolder(row);
        }
        planned.moment = datesSet ? airedMoment(row.firstAired) : 0;
        planned.sideFiles = std::move(found.sideFiles);

        planned.newBase =
            fitName(row.titleManual && m_prefs.EnableInlineFilenameEditing ? row.gridText : row.cleanFileName,
                    found.longestSuffix);
        const QString target = planned.destination.isEmpty() ? sourceFolder : planned.destination;
        if (!video.result.failed)
            video.result.newName = target + planned.newBase + cased(extension);
        for (PlannedFile& side : planned.sideFiles) {
            if (!side.result.message.isEmpty())
                continue; // left alone, as the plan decided
            QString renamed = side.result.oldName.mid(sourceFolder.size());
            renamed.replace(0, oldBase.size(), planned.newBase);
            const QString sideExtension = app::extensionOf(renamed);
            side.result.newName =
                target + renamed.left(renamed.size() - sideExtension.size()) + cased(sideExtension);
        }
        plan.append(std::move(planned));
    }
    return plan;
}

QList<PlannedRename> RenameRun::plannedMoves(const QList<PlannedRow>& plan)
{
    QList<PlannedRename> moves;
    moves.reserve(plan.size() * 2);
    for (const PlannedRow& row : plan) {
        if (!row.row || row.video.result.failed)
            continue;
        moves.append({row.video.result.oldName, row.video.result.newName});
        for (const PlannedFile& side : row.sideFiles)
            if (side.result.message.isEmpty())
                moves.append({side.result.oldName, side.result.newName});
    }
    return moves;
}

QList<PlannedRename> RenameRun::plan()
{
    resetCaches();
    const QList<ListedFile> files = listedFiles();
    const QHash<qint64, Row> rows = readRows(files.size());
    Found current;
    std::shared_ptr<const Listing> folder;
    return plannedMoves(buildPlan(rows, files, [&](qsizetype i) -> Found& {
        current = find(files[i].path, folder);
        return current;
    }));
}

// The whole plan of a run. The disk is read on a second thread while the pairs come from the
// database: the listing and the identity of every file are most of the plan's cost. The files
// are read in groups; once the pairs are in, the planner takes groups too whenever the one it
// needs next is not ready, so both cores read the disk.
QList<RenameRun::PlannedRow> RenameRun::planAll(const QList<ListedFile>& files, QHash<qint64, Row>& rows)
{
    constexpr qsizetype group = 64;
    const qsizetype groups = (files.size() + group - 1) / group;
    std::vector<Found> found(size_t(files.size()));
    std::atomic<qsizetype> nextGroup = 0;
    const std::unique_ptr<std::atomic<bool>[]> groupRead(new std::atomic<bool>[size_t(groups)]());
    // Reads one more group; false when every group is taken.
    const auto readGroup = [&](std::shared_ptr<const Listing>& folder) {
        const qsizetype taken = nextGroup.fetch_add(1, std::memory_order_relaxed);
        if (taken >= groups)
            return false;
        for (qsizetype i = taken * group; i < std::min(files.size(), (taken + 1) * group); ++i)
            found[size_t(i)] = find(files[i].path, folder);
        groupRead[size_t(taken)].store(true, std::memory_order_release);
        groupRead[size_t(taken)].notify_one();
        return true;
    };
    std::thread finder([&] {
        std::shared_ptr<const Listing> folder;
        while (readGroup(folder)) {
        }
    });
    rows = readRows(files.size());
    std::shared_ptr<const Listing> folder;
    QList<PlannedRow> plan = buildPlan(rows, files, [&](qsizetype i) -> Found& {
        std::atomic<bool>& read = groupRead[size_t(i / group)];
        while (!read.load(std::memory_order_acquire)) {
            // Groups are taken in order: when none is left, the one needed is being read.
            if (!readGroup(folder))
                read.wait(false, std::memory_order_acquire);
        }
        return found[size_t(i)];
    });
    finder.join();
    found.clear();
    return plan;
}

} // namespace kelvo::rename
