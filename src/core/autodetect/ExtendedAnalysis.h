#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kelvo::autodetect {

// What a file name says about the episodes it holds, in one of four kinds:
// - one season and every episode number it names (`S01E01E02` gives 1 and 2);
// - absolute numbers, counted over all regular episodes of the show (anime releases,
//   "Show - 101-104"): season 0, `absolute` set;
// - only the day it first aired: that date and no numbers;
// - only the episode's title ("Show - The Pilot"): the title as written and no numbers.
struct EpisodeDetection
{
    QString title; // lower case, a year at its end in parentheses, as the plain detection
    int season = 0;
    QList<int> episodes; // the first is the episode of the row; empty for a date or title name
    QDate airDate;       // valid only for a date name
    bool absolute = false;
    QString episodeTitle; // non-empty only for a title name
    friend bool operator==(const EpisodeDetection&, const EpisodeDetection&) = default;
};

// Detection of a file name with the AutoDetect option `extended` off is exactly the plain
// one (one episode). With it on, more name forms are read: multi-episode files, release
// names without the usual marker, episode numbers in the folder when the file name is
// obfuscated, and air dates.
std::optional<EpisodeDetection> detectEpisodes(const QString& fileName, bool currentShowOnly, bool extended);

// A name with neither numbers nor a " - " between show and episode title
// ("Show.Name.Pilot.720p.mkv") can only be split by knowing the show: the longest run of its
// leading words that `knownShow` accepts (called with those words joined by spaces, lower
// case) is the show, the words after it the episode's title. With `currentShowOnly` a name
// that does not begin with a known show is all title. Nothing for names that carry numbers
// the extended detection reads, or when no title is left.
std::optional<EpisodeDetection> detectByKnownShow(const QString& fileName, bool currentShowOnly,
                                                  const std::function<bool(const QString&)>& knownShow);

} // namespace kelvo::autodetect
