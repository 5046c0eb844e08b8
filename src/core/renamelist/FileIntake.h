#pragma once

#include "RenameList.h"

namespace kelvo::autodetect {
class AutoDetect;
}
namespace kelvo::media {
class FFprobe;
}

namespace kelvo::renamelist {

// The media-file extension masks as the settings and dialogs show them ("*.avi;*.m4v;…").
QString extensionList(bool allowAudioFiles);

// The file dialog's filter: "Video Files|*.avi;…", or "Audio or Video Files|…".
QString addFilesFilter(bool allowAudioFiles);
// Whether a file name ends with the extension of a media file of extensionList().
bool hasMediaExtension(const QString& fileName, bool allowAudioFiles);

// A file or folder a scan found and could not take, with the reason.
struct NotImported
{
    QString path; // as far as it can be spelt
    QString reason;
    friend bool operator==(const NotImported&, const NotImported&) = default;
};

// The outcome of one import batch.
struct ImportResult
{
    bool imported = false; // false: nothing given, or the batch was abandoned
    int added = 0;
    int duplicates = 0;
    int withoutMediaInfo = 0;
};

// Brings media files into Selected Files: from file dialogs, folder scans and drops.
class FileIntake
{
public:
    FileIntake(const db::Database& db, const db::Prefs& prefs, RenameList& list,
               const media::FFprobe& ffprobe, autodetect::AutoDetect* autoDetect, app::Feedback& feedback);

    // Whether `fileName` has an extension of the current list (letter case ignored).
    bool isMediaFile(const QString& fileName) const;
    // Every media file below `folder`, at any depth, in name order; a linked folder is
    // entered once.
    QStringList scanFolder(const QString& folder, QList<NotImported>* skipped = nullptr) const;
    // Dropped paths: folders give their media files, files count when they are media files.
    // What cannot be taken goes to `skipped` with the reason: a folder that cannot be read, a
    // path too long to open, a media file whose name is not UTF-8 (it cannot be named again to
    // reach it), and pipes, sockets and devices named like media files.
    QStringList collect(const QStringList& paths, QList<NotImported>* skipped = nullptr) const;
    // Tells the user what a scan could not take; nothing when everything was taken.
    void reportNotImported(const QList<NotImported>& skipped) const;

    // One batch: skips paths already listed, probes, stores, runs AutoDetect, reports.
    ImportResult importFiles(const QStringList& paths);

private:
    // The name of the show on screen, for the sort keys.
    db::Result<QString> currentShowName() const;
    // Stores the batch in one transaction; how many paths were looked at before a stop, or
    // −1 when the batch failed (reported) and nothing of it stays.
    qsizetype storeBatch(const QStringList& paths, bool autoDetect, ImportResult& result);

    const db::Database& m_db;
    const db::Prefs& m_prefs;
    RenameList& m_list;
    const media::FFprobe& m_ffprobe;
    autodetect::AutoDetect* m_autoDetect;
    app::Feedback& m_feedback;
};

} // namespace kelvo::renamelist
