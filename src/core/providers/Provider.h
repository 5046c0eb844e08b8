#pragma once

#include <QDebug>
#include <QString>

#include <optional>

namespace kelvo::providers {

// The catalogues. The values are part of the long show id and of the search selection.
enum class Provider : int
{
    None = 0,
    All = 1,
    TheTVDB = 2,
    TheMovieDB = 3,
    TVMaze = 4
};

// A show at one catalogue folded into one number: provider id + kind × 10^12, −1 for none.
struct LongShowId
{
    qint64 value = -1;
    friend bool operator==(LongShowId, LongShowId) = default;
};

struct SplitShowId
{
    qint64 providerId = 0;
    Provider provider = Provider::None;
    friend bool operator==(const SplitShowId&, const SplitShowId&) = default;
};

constexpr qint64 longShowIdFactor = 1'000'000'000'000;

// "TVDB", "TMDB", "TVMAZE"; empty for anything else.
QString providerToString(Provider provider);
// Exact, case-sensitive; anything else is Provider::None.
Provider providerFromString(const QString& text);

constexpr qint64 maxProviderId = longShowIdFactor - 1;
// Whether a catalogue's show id fits a long show id (1 to 999,999,999,999); a larger one
// would read as a show of another catalogue. `raw` may be the id's JSON text.
bool validProviderId(qint64 providerId);
bool validProviderId(QStringView raw);

// −1 for a kind below 2 and for a provider id that does not fit.
LongShowId makeLongShowId(qint64 providerId, Provider provider);
std::optional<SplitShowId> splitLongShowId(LongShowId id);

// A search text such as "TVDB:12345" typed to look a show up by id; −1 when it is none.
LongShowId parseProviderIdSearch(const QString& text);

// The search selection (preference DataProviders): bit 2^kind per catalogue, bit 2 for all.
constexpr int providerBit(Provider provider)
{
    return 1 << int(provider);
}
// DataProviders limited to the bits that mean something.
constexpr int enabledProviders(int dataProviders)
{
    return dataProviders & 31;
}
// How many of TheTVDB, TMDB and TVmaze are ticked individually.
int enabledProviderCount(int dataProviders);
// Whether a search asks `provider`: its own bit or the "all" bit.
bool providerSearched(int dataProviders, Provider provider);

QDebug operator<<(QDebug debug, Provider provider);
QDebug operator<<(QDebug debug, LongShowId id);

} // namespace kelvo::providers
