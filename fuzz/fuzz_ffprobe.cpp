// The reader of ffprobe's INI report on arbitrary text, as a damaged file or an odd build of
// ffprobe could make it.
#include "FuzzSupport.h"
#include "media/FFprobe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kelvo::fuzz::Input input(data, size);
    const int width = (input.byte() << 8) | input.byte();
    const int height = (input.byte() << 8) | input.byte();
    (void)kelvo::media::formatClass(width - 1, height - 1);
    (void)kelvo::media::parseReport(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
