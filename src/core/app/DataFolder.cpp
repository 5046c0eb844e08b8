#include "DataFolder.h"

#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace kelvo::app {

QString folderPath(const QString& folder)
{
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString appDataFolder()
{
    const QString overridden = qEnvironmentVariable("KELVO_DATA_DIR");
    if (!overridden.isEmpty())
        return folderPath(overridden);
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG rules ignore a relative value.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + u"/.local/share"_s;
    return folderPath(base + u"/Kelvo"_s);
}

int readDatabaseVersion(const QString& path)
{
    // Committed changes may still be in the write-ahead log beside the file, the version
    // among them: SQLite reads the two together.
    if (looksLikeDatabase(path) && QFileInfo(path + u"-wal"_s).size() > 0) {
        QString error;
        if (auto db = db::Database::open(path, db::Database::Mode::ReadWrite, &error)) {
            // Unread, the version is taken from the file's header below.
            if (const db::Result<int> version = db->userVersion(); version.ok())
                return *version;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = file.read(64);
    if (header.size() < 64)
        return 0;
    return qFromBigEndian<qint32>(header.constData() + 60);
}

bool looksLikeDatabase(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3\0", 16) && file.size() >= 100;
}

} // namespace kelvo::app
