// libFuzzer target for the INI reader: whatever the bytes, the file reads, and what it writes
// reads back to the same sections, keys and values and writes the same bytes again.

#include "platform/ini/inidocument.h"
#include "platform/ini/initext.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using vardomel::IniDocument;
using vardomel::IniText;

namespace {

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_inifile: %s\n", what);
        std::abort();
    }
}

QByteArray Rewrite(const QByteArray& bytes, IniDocument* document)
{
    IniText text = IniText::Decode(bytes);
    *document = IniDocument::FromLines(text.lines);
    text.lines = document->Lines();
    return text.Encode();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    IniDocument first;
    IniDocument second;
    const QByteArray written = Rewrite(
        QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size)), &first);
    Require(Rewrite(written, &second) == written, "a written file does not write back the same");
    Require(first.SectionNames() == second.SectionNames(), "sections change on a round trip");
    for (const QString& section : first.SectionNames()) {
        Require(first.Keys(section) == second.Keys(section), "keys change on a round trip");
        for (const QString& key : first.Keys(section))
            Require(first.Value(section, key) == second.Value(section, key),
                    "a value changes on a round trip");
    }
    return 0;
}
