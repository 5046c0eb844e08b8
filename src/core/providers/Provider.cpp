/*
 * Converts catalogues and show ids between the forms the program uses: short names, search bits,
 * and one number that holds both catalogue and id. makeLongShowId() and splitLongShowId() are the
 * two directions of that number, and parseProviderIdSearch() reaches it from typed text. The
 * functions keep no state between calls and report bad input through their result.
 */
#include "Provider.h"

using namespace Qt::StringLiterals;

namespace kelvo::providers {

QString providerToString(Provider provider)
{
    switch (provider) {
    case Provider::TheTVDB:
        return u"TVDB"_s;
    case Provider::TheMovieDB:
        return u"TMDB"_s;
    case Provider::TVMaze:
        return u"TVMAZE"_s;
    default:
        return {};
    }
}

Provider providerFromString(const QString& text)
{
    if (text == u"TVDB"_s)
        return Provider::TheTVDB;
    if (text == u"TMDB"_s)
        return Provider::TheMovieDB;
    if (text == u"TVMAZE"_s)
        return Provider::TVMaze;
    return Provider::None;
}

bool validProviderId(qint64 providerId)
{
    return providerId >= 1 && providerId <= maxProviderId;
}

bool validProviderId(QStringView raw)
{
    // An id's JSON text may be a quoted string, so `"123"` counts as 123. The size check keeps a
    // single quote from being taken for both ends.
    if (raw.size() >= 2 && raw.startsWith(u'"') && raw.endsWith(u'"'))
        raw = raw.sliced(1, raw.size() - 2);
    bool ok = false;
    const qint64 id = raw.toLongLong(&ok);
    return ok && validProviderId(id);
}

LongShowId makeLongShowId(qint64 providerId, Provider provider)
{
    // Provider id 0 gives a value that does not split, as it always did.
    if (int(provider) < 2 || providerId < 0 || providerId > maxProviderId)
        return {};
    // Show 12345 at TheTVDB, kind 2, becomes 2,000,000,012,345.
    return {providerId + int(provider) * longShowIdFactor};
}

std::optional<SplitShowId> splitLongShowId(LongShowId id)
{
    if (id.value < longShowIdFactor)
        return std::nullopt;
    // The highest kind has to come first. For 3,000,000,000,042 TVmaze leaves a negative rest and
    // TMDB leaves 42; TheTVDB, tried earlier, would have left a positive rest too and claimed the
    // show.
    for (Provider provider : {Provider::TVMaze, Provider::TheMovieDB, Provider::TheTVDB}) {
        const qint64 rest = id.value - int(provider) * longShowIdFactor;
        if (rest > 0)
            return SplitShowId{rest, provider};
    }
    return std::nullopt;
}

LongShowId parseProviderIdSearch(const QString& text)
{
    static const std::pair<QString, Provider> prefixes[] = {{u"TVDB:"_s, Provider::TheTVDB},
                                                            {u"TMDB:"_s, Provider::TheMovieDB},
                                                            {u"TVMAZE:"_s, Provider::TVMaze}};
    for (const auto& [prefix, provider] : prefixes) {
        // The prefix may stand anywhere in the text but must be in capitals. Everything behind it
        // except digits is ignored, so "TVDB: 12-34" means 1234; without digits the result is −1.
        const qsizetype at = text.indexOf(prefix);
        if (at < 0)
            continue;
        QString digits;
        for (QChar c : QStringView(text).mid(at + prefix.size()))
            if (c >= u'0' && c <= u'9')
                digits += c;
        bool ok = false;
        const qint64 providerId = digits.toLongLong(&ok);
        return ok ? makeLongShowId(providerId, provider) : LongShowId{};
    }
    return {};
}

int enabledProviderCount(int dataProviders)
{
    int count = 0;
    // The "all" bit is not counted: 22 is 16 + 4 + 2 and gives 2, for TVmaze and TheTVDB.
    for (Provider provider : {Provider::TheTVDB, Provider::TheMovieDB, Provider::TVMaze})
        count += (dataProviders & providerBit(provider)) ? 1 : 0;
    return count;
}

bool providerSearched(int dataProviders, Provider provider)
{
    return (dataProviders & providerBit(Provider::All)) || (dataProviders & providerBit(provider));
}

QDebug operator<<(QDebug debug, Provider provider)
{
    // Restores the stream's spacing on return, which nospace() would otherwise leave changed for
    // the caller.
    QDebugStateSaver saver(debug);
    debug.nospace() << "Provider(" << int(provider) << ' ' << providerToString(provider) << ')';
    return debug;
}

QDebug operator<<(QDebug debug, LongShowId id)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "LongShowId(" << id.value << ')';
    return debug;
}

} // namespace kelvo::providers
