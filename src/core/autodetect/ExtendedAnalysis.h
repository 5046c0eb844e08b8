#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace kelvo::autodetect {

// What a file name says about the episodes it holds: one season and every episode number
// it names (`S01E01E02` gives 1 and 2), or, for a name that carries only the day it first
// aired, that date and no numbers.
struct EpisodeDetection
{
    QString title; // lower case, a year at its end in parentheses, as the plain detection
    int season = 0;
    QList<int> episodes; // the first is the episode of the row; empty for a date name
    QDate airDate;       // valid only for a date name
    friend bool operator==(const EpisodeDetection&, const EpisodeDetection&) = default;
};

// Detection of a file name with the AutoDetect option `extended` off is exactly the plain
// one (one episode). With it on, more name forms are read: multi-episode files, release
// names without the usual marker, episode numbers in the folder when the file name is
// obfuscated, and air dates.
std::optional<EpisodeDetection> detectEpisodes(const QString& fileName, bool currentShowOnly, bool extended);

} // namespace kelvo::autodetect
