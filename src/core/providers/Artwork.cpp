/*
 * Stores show pictures as local files and tells picture content by its first bytes. A request for
 * a show's picture reads the address from the show's database row, derives the file name from id
 * and kind, and goes to the network only when no recognised picture is on disk or a fetch is
 * forced.
 */
#include "Artwork.h"

#include "Http.h"
#include "db/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

using namespace Qt::StringLiterals;

namespace kelvo::providers {

bool isImage(QByteArrayView head)
{
    // RIFF heads other formats too, so the tag at bytes 8 to 11 decides; the length test must come
    // first because sliced() needs those bytes to exist.
    return head.startsWith("\xFF\xD8\xFF") || head.startsWith("\x89PNG\r\n\x1A\n") ||
           (head.size() >= 12 && head.startsWith("RIFF") && head.sliced(8, 4) == "WEBP");
}

namespace {

bool isImageFile(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) && isImage(file.read(12));
}

} // namespace

void repairImageType(const QString& fileName, bool removeTemporary)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray head = file.read(3);
    file.close();
    if (head.size() < 3)
        return;
    const bool jpeg = head == QByteArray("\xFF\xD8\xFF", 3);
    const bool png = head == QByteArray("\x89\x50\x4E", 3);
    // The comparisons below are case-sensitive: a name ending in .JPG is left alone.
    const QString suffix = fileName.mid(fileName.lastIndexOf(u'.'));
    const bool jpegName = suffix == u".jpg"_s || suffix == u".jpeg"_s;
    const bool pngName = suffix == u".png"_s;
    QString temporary;
    if (png && jpegName)
        temporary = fileName.left(fileName.size() - suffix.size()) + u".png"_s;
    else if (jpeg && pngName)
        temporary = fileName.left(fileName.size() - suffix.size()) + u".jpg"_s;
    else
        return;
    // QFile::rename() does not overwrite, so a leftover under the temporary name has to go first.
    QFile::remove(temporary);
    if (!QFile::rename(fileName, temporary))
        return;
    // A PNG named a.jpg now sits in a.png, and save() picks JPEG from the .jpg suffix. If the
    // picture cannot be read, nothing is left at the old name.
    QImage image(temporary);
    if (!image.isNull())
        image.save(fileName);
    if (removeTemporary)
        QFile::remove(temporary);
}

QString Artwork::fileName(LongShowId id, ArtworkKind kind) const
{
    return artworkFileName(m_context.dataFolder, id, kind);
}

QString artworkFileName(const QString& dataFolder, LongShowId id, ArtworkKind kind)
{
    const auto split = splitLongShowId(id);
    if (!split)
        return {};
    // Both lists follow the enum's order: Poster is 3, so index 2 gives Posters and poster.
    static const char* const folders[] = {"Fanart", "Banners", "Posters"};
    static const char* const words[] = {"fanart", "banner", "poster"};
    const int index = int(kind) - 1;
    if (index < 0 || index > 2)
        return {};
    return dataFolder + QString::fromLatin1(folders[index]) + u'/' + providerToString(split->provider) +
           u'-' + QString::number(split->providerId) + u'-' + QString::fromLatin1(words[index]) + u".jpg"_s;
}

bool Artwork::download(const QString& address, const QString& fileName, bool force)
{
    // Without an address this fails even if the picture is already on disk.
    if (address.isEmpty() || fileName.isEmpty())
        return false;
    if (QFileInfo::exists(fileName) && !force && isImageFile(fileName))
        return true;
    return httpDownload(m_context.http, address, fileName) && QFileInfo::exists(fileName);
}

bool Artwork::get(LongShowId id, ArtworkKind kind, bool force)
{
    const auto split = splitLongShowId(id);
    if (!split || int(kind) < 1 || int(kind) > 3)
        return false;
    db::Statement select = m_context.db.prepare(u"SELECT backdropurl, bannerurl, posterurl FROM tvshows "
                                                u"WHERE provider = :provider AND providerid = :id"
                                                u" LIMIT 1"_s);
    select.bind(":provider", providerToString(split->provider)).bind(":id", split->providerId);
    if (!select.next())
        return false;
    // The columns are selected in the enum's order, so Banner, 2, reads column 1, bannerurl.
    return download(select.text(int(kind) - 1), fileName(id, kind), force);
}

} // namespace kelvo::providers
