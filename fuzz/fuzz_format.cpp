// Names built from arbitrary format strings (as users paste them from forums) over the
// sample episode and the merged pair, as file names and as folder paths, under the
// preferences that change how codes are rendered.
#include "FuzzSupport.h"
#include "naming/NameBuilder.h"

using namespace Qt::StringLiterals;
using kelvo::naming::NameRenderer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const kelvo::fuzz::MemoryDatabase database;
    kelvo::fuzz::Input input(data, size);
    const uint8_t options = input.byte();
    const uint8_t caps = input.byte();
    kelvo::db::Prefs prefs = database.defaults();
    prefs.SeasonNrAtLeast2Chars = options & 1;
    prefs.NoZerosForSeason0 = options & 2;
    prefs.ReplaceH264 = options & 4;
    prefs.SetCapsExtensions = (options >> 3) & 1;
    prefs.SetCapsTitles = caps % 5;
    const bool addExtension = options & 16;
    const bool keepSlashes = options & 32;
    const bool merged = options & 64;
    const QString format = input.restAsText();

    const NameRenderer names(prefs);
    const QString name = names.render(format, NameRenderer::preview(merged),
                                      {.addExtension = addExtension, .keepSlashes = keepSlashes});
    if (!keepSlashes && name.contains(u'/'))
        kelvo::fuzz::fail("a file name with a slash", name);
    (void)names.applyReplaceChars(format, keepSlashes);
    return 0;
}
