// File-name analysis on arbitrary names: detection, the sort key, the widening title
// patterns and the premiere year.
#include "FuzzSupport.h"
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
