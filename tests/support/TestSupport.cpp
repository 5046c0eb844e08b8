#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

namespace kelvo::test {

TempDataFolder::TempDataFolder() : m_dir(QDir::tempPath() + u"/kelvo-test-XXXXXX"_s) {}

QString TempDataFolder::path() const
{
    return m_dir.path() + u"/data/"_s;
}

QString TempDataFolder::databasePath() const
{
    return path() + u"LocalData.sqlite3"_s;
}

std::unique_ptr<db::Database> openDatabase(const QString& path)
{
    QString error;
    auto database = db::Database::open(path, db::Database::Mode::ReadWriteCreate, &error);
    if (!database)
        qFatal("cannot open %s: %s", qPrintable(path), qPrintable(error));
    return database;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList column(const db::Database& db, const QString& sql)
{
    db::Statement statement = db.prepare(sql);
    QStringList values;
    while (statement.next())
        values << (statement.isNull(0) ? u"NULL"_s : statement.text(0));
    if (!statement.status())
        qWarning("%s: %s", qPrintable(sql), qPrintable(statement.status().message()));
    return values;
}

std::unique_ptr<app::Session> startSession(const TempDataFolder& folder, app::Feedback& feedback,
                                           QString* error, const QRect& window)
{
    QString message;
    auto session = app::Session::start(folder.path(), window, feedback, &message);
    if (!session && !error)
        qWarning("start failed: %s", qPrintable(message));
    if (error)
        *error = message;
    return session;
}

SessionFixture::SessionFixture()
{
    QString error;
    session = startSession(folder, feedback, &error);
    if (!session)
        qFatal("start failed: %s", qPrintable(error));
    feedback.notifications.clear();
}

bool matchesGolden(const QString& name, const QString& actual, QString* difference)
{
    const QString path = qEnvironmentVariable("KELVO_TEST_SOURCE_DIR") + u"/data/"_s + name;
    if (qEnvironmentVariableIntValue("KELVO_UPDATE_GOLDEN") == 1) {
        writeFile(path, actual.toUtf8());
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *difference = u"golden file missing: "_s + path;
        return false;
    }
    const QStringList expected = QString::fromUtf8(file.readAll()).split(u'\n');
    const QStringList got = actual.split(u'\n');
    for (qsizetype i = 0; i < std::max(expected.size(), got.size()); ++i) {
        if (expected.value(i) != got.value(i)) {
            *difference = u"line "_s + QString::number(i + 1) + u"\n expected: "_s + expected.value(i) +
                          u"\n actual:   "_s + got.value(i);
            return false;
        }
    }
    return true;
}

} // namespace kelvo::test
