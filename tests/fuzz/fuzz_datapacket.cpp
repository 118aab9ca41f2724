// libFuzzer target for the table file reader: whatever the bytes, the fast reader and the expat
// reader agree, and a packet that reads writes out a file that reads back to the same bytes.

#include "platform/dataset/datapacket.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using vardomel::detail::ReadDataPacket;
using vardomel::detail::ReadDataPacketWithExpat;
using vardomel::detail::TableData;
using vardomel::detail::WriteDataPacket;

namespace {

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_datapacket: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QByteArray packet(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    const QString name = QStringLiteral("FUZZ.xml");
    TableData fast;
    TableData reference;
    QString fastError;
    QString referenceError;
    const bool fastOk = ReadDataPacket(packet, name, fast, &fastError);
    const bool referenceOk = ReadDataPacketWithExpat(packet, name, reference, &referenceError);
    Require(fastOk == referenceOk, "the two readers give different verdicts");
    Require(fastError == referenceError, "the two readers give different messages");
    if (!fastOk) {
        Require(fastError.contains(name), "a refusal does not name the file");
        return 0;
    }
    const QByteArray written = WriteDataPacket(fast);
    Require(written == WriteDataPacket(reference), "the two readers read different rows");

    TableData reread;
    QString rereadError;
    Require(ReadDataPacket(written, name, reread, &rereadError), "a written packet does not read");
    Require(WriteDataPacket(reread) == written, "a written packet does not read back the same");
    return 0;
}
