#pragma once

#include "app/Feedback.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kelvo::rename {

// What became of one file in a rename run.
struct RenamedFile
{
    QString oldName;
    QString newName;
    bool failed = false;
    QString message; // empty: renamed; set without `failed`: skipped
    bool mediaFile = false;
};

// The counts of a run and the summary the user is shown.
struct RunSummary
{
    int media = 0, mediaFailed = 0, mediaSkipped = 0;
    int extra = 0, extraFailed = 0, extraSkipped = 0;
    QString title;
    QString text;
    app::Feedback::Kind kind = app::Feedback::Kind::Information;
};

// "RENAMED: …", "SKIPPED: …" or "FAILED:  …".
QString logLine(const RenamedFile& file);
// "Kelvo 2026-12-14 13.05.09.log"
QString logFileName(const QDateTime& when);
RunSummary summarize(const QList<RenamedFile>& files, bool similarNamedFiles);
// Writes the log of a run, one logLine() a line, to `path`; empty on success, otherwise why
// it could not be written.
QString writeRunLog(const QList<RenamedFile>& files, const QString& path);

} // namespace kelvo::rename
