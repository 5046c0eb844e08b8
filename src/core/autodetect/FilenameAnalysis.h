#pragma once

#include <QString>

#include <optional>

namespace kelvo::autodetect {

// What a file name says about its episode. The title is lower case; a year at its end is
// written in parentheses ("doctor who (2005)").
struct Detection
{
    QString title;
    int season = 0;
    int episode = 0;
    friend bool operator==(const Detection&, const Detection&) = default;
};

// Title, season and episode of a file name (path or bare name, extension allowed). An empty
// title counts as success only when `currentShowOnly` (the AutoDetect option that matches
// within the selected show) is on.
std::optional<Detection> detectShowSeasonEpisode(const QString& fileName, bool currentShowOnly);

// The season-and-episode marker that detection reads ("s01e02", "1x05", "season 3 episode
// 12"), first match in an already lower-cased name: where it starts and ends, and its numbers.
struct SeasonEpisodeMarker
{
    qsizetype start = 0;
    qsizetype end = 0;
    int season = 0;
    int episode = 0;
};
std::optional<SeasonEpisodeMarker> findSeasonEpisodeMarker(const QString& lowerName);
// The title detection makes of the text before a marker: separators become spaces, a year
// at the end goes into parentheses.
QString titleFromPrefix(const QString& prefix);

// The six switches of one widening level of the title search.
struct TitlePatternSwitches
{
    bool removeYear = false;
    bool replaceAnd = false;
    bool leadingWildcard = false;
    bool trailingWildcard = false;
    bool wildcardNonAlnum = false;
    bool wildcardBetweenChars = false;
    friend bool operator==(const TitlePatternSwitches&, const TitlePatternSwitches&) = default;
};

constexpr int lastWideningLevel = 13;
// Levels 0 to 13; anything else gives the switches of level 0.
TitlePatternSwitches levelSwitches(int level);
// "Initial search", "Level 1" ... "Level 12", "Going nuts".
QString levelName(int level);

// A LIKE pattern (and online query text) for a detected title.
inline constexpr char noTitleLeft[] = "[[NO TITLE IN STRING LEFT]]";
QString makeTitlePattern(const QString& title, const TitlePatternSwitches& switches);

// A year 1901–2199 written as "(yyyy)" at the first parentheses of a title.
std::optional<int> detectPremiereYear(const QString& title);

// The key files are sorted by: "ssssssssss eeeeeeeeee" from the name without folder and
// extension. `currentShowName` is the name of the show on screen, whose digits must not
// count as numbers of the file (a show called "24"); empty when none.
QString makeSortText(const QString& cleanFileName, bool currentShowOnly, const QString& currentShowName = {});

} // namespace kelvo::autodetect
