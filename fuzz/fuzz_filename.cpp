// File-name analysis on arbitrary names: detection (plain and with the extended name forms),
// the sort key, the widening title patterns, the premiere year and episode-title matching. Names may hold
// slashes: the extended analysis reads the folders of a path too.
#include "FuzzSupport.h"
#include "autodetect/ExtendedAnalysis.h"
#include "autodetect/FilenameAnalysis.h"
#include "autodetect/TitleMatch.h"

using namespace Qt::StringLiterals;
using namespace kelvo::autodetect;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool currentShowOnly : {false, true}) {
        const auto detected = detectShowSeasonEpisode(name, currentShowOnly);
        if (detected && detected->title.isEmpty() && !currentShowOnly)
            kelvo::fuzz::fail("an empty title counted as found");
        // With the extended forms off, detection must be exactly the plain one.
        const auto plain = detectEpisodes(name, currentShowOnly, false);
        if (plain.has_value() != detected.has_value() ||
            (plain && (plain->title != detected->title || plain->season != detected->season ||
                       plain->episodes != QList<int>{detected->episode})))
            kelvo::fuzz::fail("detection without the extended forms differs from the plain one", name);
        const auto check = [&](const std::optional<EpisodeDetection>& extended) {
            if (!extended)
                return;
            const int kinds = int(!extended->episodes.isEmpty()) + int(extended->airDate.isValid()) +
                              int(!extended->episodeTitle.isEmpty());
            if (kinds != 1)
                kelvo::fuzz::fail("a detection needs episode numbers, an air date or an episode title", name);
            if (extended->season < 0 || extended->episodes.size() > 50)
                kelvo::fuzz::fail("an impossible season or episode list", name);
            if (extended->absolute && (extended->season != 0 || extended->episodes.isEmpty()))
                kelvo::fuzz::fail("absolute numbers with a season", name);
            if (extended->title.isEmpty() && !currentShowOnly)
                kelvo::fuzz::fail("an empty title counted as found", name);
        };
        const auto extended = detectEpisodes(name, currentShowOnly, true);
        check(extended);
        // A name of words only, split at a show that is its first word.
        const auto byShow = detectByKnownShow(name, currentShowOnly,
                                              [](const QString& show) { return !show.contains(u' '); });
        if (byShow && extended)
            kelvo::fuzz::fail("a name read twice", name);
        check(byShow);
        const QString sortText = makeSortText(name, currentShowOnly);
        if (sortText.size() > 21)
            kelvo::fuzz::fail("sort key longer than its two fields", sortText);
        // A show name with digits takes its words out of the name before numbers are read.
        (void)makeSortText(name, currentShowOnly, u"24 7"_s);
        if (detected && !detected->title.isEmpty()) {
            for (int level = 0; level <= lastWideningLevel; ++level)
                (void)makeTitlePattern(detected->title, levelSwitches(level));
            (void)detectPremiereYear(detected->title);
        }
    }
    (void)detectPremiereYear(name);
    const QStringList titles = name.split(u'\n');
    const TitleMatch match = matchEpisodeTitle(titles.first(), titles);
    for (qsizetype index : match.closest)
        if (index < 0 || index >= titles.size())
            kelvo::fuzz::fail("a title match outside the titles", name);
    for (const int level : {0, 2, 8, 13})
        (void)makeTitlePattern(name, levelSwitches(level));
    return 0;
}
