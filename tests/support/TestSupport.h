#pragma once

#include "app/Feedback.h"
#include "app/Session.h"
#include "db/Database.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace kelvo::test {

// Records everything the core says; questions get the scripted answer (default: 0).
class RecordingFeedback : public app::Feedback
{
public:
    void notify(const QString& title, const QString& message) override
    {
        notifications << title + u": " + message;
    }
    int ask(const QString& title, const QString& text, Kind, const QStringList&) override
    {
        questions << title + u": " + text;
        return answer;
    }
    void progress(const QString& caption) override { captions << caption; }
    void log(const QString& line) override { lines << line; }
    // A stop asked for once `stopAfterCaptions` progress captions were shown (never when < 0).
    bool cancelled() const override { return stopAfterCaptions >= 0 && captions.size() >= stopAfterCaptions; }

    QStringList notifications;
    QStringList questions;
    QStringList captions;
    QStringList lines;
    int answer = 0;
    qsizetype stopAfterCaptions = -1;
};

// Makes `operation` ("INSERT", "UPDATE" or "DELETE") on `table` fail on this connection with
// the message "disk I/O error (provoked)" for the rows where `when` holds (SQL over NEW or
// OLD): the failure a full or broken disk gives, at one chosen step.
void failWrites(const db::Database& db, const QString& table, const QString& operation,
                const QString& when = QStringLiteral("1"));

// A fresh data folder per test; path() ends with "/".
class TempDataFolder
{
public:
    TempDataFolder();
    QString path() const;
    QString databasePath() const;
    QString file(const QString& name) const { return path() + name; }

private:
    QTemporaryDir m_dir;
};

// Opens a database file directly, failing the test when it cannot.
std::unique_ptr<db::Database> openDatabase(const QString& path);

// Writes `bytes` to `path`, creating folders as needed.
void writeFile(const QString& path, const QByteArray& bytes);

// A small real video made with ffmpeg: one video stream of a second, or (`rich`) two seconds
// with two audio tracks, two subtitle tracks, a font attachment and two chapters. False, with
// ffmpeg's complaint as a warning, when it could not be made.
bool makeVideo(const QString& path, bool rich = false);
// What ffprobe lists of a file: "video,audio,…" and "chapters=N".
QString streamKinds(const QString& path);
// ffprobe's INI report of a file's container, with its tags ("\ntitle=…\n").
QByteArray formatReport(const QString& path);

// A file's bytes, or "<missing>" when there is none.
QByteArray contents(const QString& path);

// The first column of every row of `sql`, as text.
QStringList column(const db::Database& db, const QString& sql);

// Starts a session on `folder` as the program does; null (with a warning) on failure.
std::unique_ptr<app::Session> startSession(const TempDataFolder& folder, app::Feedback& feedback,
                                           QString* error = nullptr,
                                           const QRect& window = QRect(0, 0, 1247, 628));

// A new data folder, opened: the database exists with its default contents.
struct SessionFixture
{
    SessionFixture();
    const db::Database& db() const { return session->database(); }

    TempDataFolder folder;
    RecordingFeedback feedback;
    std::unique_ptr<app::Session> session;
};

// Compares `actual` with the golden file tests/data/<name>; KELVO_UPDATE_GOLDEN=1 rewrites it.
bool matchesGolden(const QString& name, const QString& actual, QString* difference);

} // namespace kelvo::test
