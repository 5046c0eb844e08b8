#pragma once

#include "CatalogueContext.h"
#include "Provider.h"

namespace kelvo::providers {

enum class ArtworkKind : int
{
    Fanart = 1,
    Banner = 2,
    Poster = 3
};

// "<data folder><Folder>/<PROVIDER>-<id>-<word>.jpg"; empty for an id that does not split.
QString artworkFileName(const QString& dataFolder, LongShowId id, ArtworkKind kind);

// Whether `head` (the first bytes of a file or answer) starts like a JPEG, PNG or WebP
// picture.
bool isImage(QByteArrayView head);

// A picture whose content (JPEG or PNG) does not match its extension is converted in place;
// one that cannot be converted is removed. The temporary copy is removed when asked.
void repairImageType(const QString& fileName, bool removeTemporary);

// The show pictures kept in the data folder's Banners, Fanart and Posters folders.
class Artwork
{
public:
    explicit Artwork(CatalogueContext& context) : m_context(context) {}

    // "<folder>/<PROVIDER>-<id>-<word>.jpg"; empty for an id that does not split.
    QString fileName(LongShowId id, ArtworkKind kind) const;
    // True when the file is there afterwards; an existing picture is kept unless `force`
    // (a file that is no picture, such as an error page stored by an older version, is
    // fetched again).
    bool download(const QString& address, const QString& fileName, bool force);
    // Downloads one picture of a cached show from the address stored for it.
    bool get(LongShowId id, ArtworkKind kind, bool force);

private:
    CatalogueContext& m_context;
};

} // namespace kelvo::providers
