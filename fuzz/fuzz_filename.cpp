// File-name analysis on arbitrary names: detection (plain and with the extended name forms),
// the sort key, the widening title patterns and the premiere year. Names may hold slashes:
// the extended analysis reads the folders of a path too.
#include "FuzzSupport.h"
#include "autodetect/ExtendedAnalysis.h"
#include "autodetect/FilenameAnalysis.h"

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
        if (const auto extended = detectEpisodes(name, currentShowOnly, true)) {
            if (extended->episodes.isEmpty() != extended->airDate.isValid())
                kelvo::fuzz::fail("a detection needs either episode numbers or an air date", name);
            if (extended->season < 0 || extended->episodes.size() > 1000)
                kelvo::fuzz::fail("an impossible season or episode list", name);
        }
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
    for (const int level : {0, 2, 8, 13})
        (void)makeTitlePattern(name, levelSwitches(level));
    return 0;
}
