// Feeds arbitrary bytes to the rich text reader: it must refuse or read them, never crash,
// hang or read out of bounds. Accepted documents must give paragraphs of runs.
#include "platform/picture/rtfreader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const vardomel::RtfResult result = vardomel::ReadRtf(bytes);
    if (!result.Ok && !result.Document.Paragraphs.empty())
        std::abort(); // a refused file leaves nothing behind
    if (result.Ok && result.Document.PlainText().size() > qsizetype(size) * 2 + 1)
        std::abort(); // no text out of nothing
    return 0;
}
