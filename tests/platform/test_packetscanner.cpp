// The fast packet reader against the expat reader: on every packet both give the same verdict,
// the same message and the same rows; the packets the programs write never reach expat.

#include "platform/dataset/datapacket.h"
#include "platform/dataset/packetscanner.h"
#include "platform/dataset/table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vardomel;
using namespace vardomel::detail;

namespace vardomel::detail {
void PrintTo(ScanResult result, std::ostream* out)
{
    static const char* const kNames[] = {"Read", "NotUtf8", "Declined"};
    *out << kNames[static_cast<int>(result)];
}
} // namespace vardomel::detail

namespace {

const QByteArray kFields = R"(<FIELD attrname="ID" fieldtype="i4"/>)"
                           R"(<FIELD attrname="SUM" fieldtype="r8" SUBTYPE="Money"/>)"
                           R"(<FIELD attrname="NAME" fieldtype="string" WIDTH="40"/>)"
                           R"(<FIELD attrname="DAY" fieldtype="date"/>)"
                           R"(<FIELD attrname="AT" fieldtype="dateTime"/>)"
                           R"(<FIELD attrname="ON" fieldtype="boolean"/>)";

const QByteArray kRow = R"(<ROW ID="1" SUM="2.5" NAME="a&amp;b &#1025;&#x451; Ёж" )"
                        R"(DAY="20240229" AT="20240101T10:20:30123" ON="TRUE"/>)";

QByteArray Packet(const QByteArray& rows, const QByteArray& metadataTail = "<PARAMS/>",
                  const QByteArray& head = R"(<?xml version="1.0" standalone="yes"?>)")
{
    return head + R"(  <DATAPACKET Version="2.0"><METADATA><FIELDS>)" + kFields + "</FIELDS>" +
           metadataTail + "</METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

struct Outcome
{
    bool ok = false;
    QString error;
    QByteArray written;
};

Outcome ReadWith(bool (*reader)(const QByteArray&, const QString&, TableData&, QString*),
                 const QByteArray& packet)
{
    TableData data;
    Outcome outcome;
    outcome.ok = reader(packet, QStringLiteral("T.xml"), data, &outcome.error);
    if (outcome.ok)
        outcome.written = WriteDataPacket(data);
    return outcome;
}

// Both readers agree on the verdict, the message and the rows written back.
void ExpectSameAsExpat(const QByteArray& packet, const std::string& label)
{
    const Outcome fast = ReadWith(&ReadDataPacket, packet);
    const Outcome reference = ReadWith(&ReadDataPacketWithExpat, packet);
    EXPECT_EQ(fast.ok, reference.ok) << label << ": " << reference.error.toStdString();
    EXPECT_EQ(fast.error, reference.error) << label;
    EXPECT_EQ(fast.written, reference.written) << label;
}

ScanResult Scan(const QByteArray& packet, int threads = 1)
{
    TableData data;
    ScanOptions options;
    options.threads = threads;
    return ScanDataPacket(std::string_view(packet.constData(), packet.size()), data, options);
}

struct Case
{
    const char* label;
    QByteArray packet;
};

} // namespace

TEST(PacketScanner, ReadsTheShapeTheProgramsWriteWithoutExpat)
{
    const Case cases[] = {
        {"as written", Packet(kRow + "<ROW/>" + kRow)},
        {"no declaration", Packet(kRow, "<PARAMS/>", "")},
        {"declared UTF-8", Packet(kRow, "<PARAMS/>", R"(<?xml version='1.0' encoding="utf-8"?>)")},
        {"whitespace between elements",
         Packet("\r\n  " + kRow + "\n\t<ROW ID = '3' NAME=\"x'y\" />\n", "\n<PARAMS></PARAMS>\n")},
        {"no params", Packet(kRow, "")},
        {"empty row data",
         R"(<?xml version="1.0"?><DATAPACKET><METADATA><FIELDS/></METADATA><ROWDATA/></DATAPACKET>)"},
        {"unknown field attributes", R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="A" )"
                                     R"(fieldtype="i4" required="true"/></FIELDS></METADATA>)"
                                     R"(<ROWDATA><ROW A="1"/></ROWDATA></DATAPACKET>)"},
        {"references of every kind", Packet(R"(<ROW NAME="&lt;&gt;&amp;&quot;&apos;&#9;&#xA;"/>)")},
        {"params with the locale the original platform writes",
         Packet(kRow, R"(<PARAMS LCID="1033"/>)")},
        {"params with attributes of every kind",
         Packet(kRow, "<PARAMS LCID='1049' NOTE=\"&lt;\xD0\x98&#x451;&amp;&quot;\" "
                      "MARK=\"\xEF\xBB\xBFm\"></PARAMS>")},
        {"params with attributes before fields",
         R"(<DATAPACKET><METADATA><PARAMS LCID="1033" DEFAULT_ORDER="1"/><FIELDS>)"
         R"(<FIELD attrname="A" fieldtype="i4"/></FIELDS></METADATA>)"
         R"(<ROWDATA><ROW A="1"/></ROWDATA></DATAPACKET>)"},
        {"params before fields",
         R"(<DATAPACKET><METADATA><PARAMS/><FIELDS><FIELD attrname="A" fieldtype="i4"/>)"
         R"(</FIELDS></METADATA><ROWDATA><ROW A="1"/></ROWDATA></DATAPACKET>)"},
        {"U+FEFF opening a kept attribute and a value",
         Packet("<ROW NAME=\"\xEF\xBB\xBFx\"/>")
             .replace(R"(SUBTYPE="Money")", "SUBTYPE=\"\xEF\xBB\xBFM\" note=\"\xEF\xBB\xBFn\"")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Scan(c.packet), ScanResult::Read) << c.label;
        ExpectSameAsExpat(c.packet, c.label);
    }
}

// Each of these is either outside the subset the scanner reads or not well-formed XML; the
// expat reader decides, so the verdict and the message are the reference's.
TEST(PacketScanner, HandsEverythingElseToExpat)
{
    const QByteArray comment = "<!-- c -->";
    const Case cases[] = {
        {"byte order mark", "\xEF\xBB\xBF" + Packet(kRow)},
        {"doctype", Packet(kRow, "<PARAMS/>",
                           R"(<?xml version="1.0"?><!DOCTYPE DATAPACKET [<!ENTITY e "E">]>)")
                        .replace("NAME=\"a", "NAME=\"&e;a")},
        {"comment between rows", Packet(kRow + comment + kRow)},
        {"comment after the packet", Packet(kRow) + comment},
        {"processing instruction", Packet("<?pi x?>" + kRow)},
        {"CDATA in row data", Packet("<![CDATA[x]]>" + kRow)},
        {"text in row data", Packet("text" + kRow)},
        {"declared Windows-1251",
         Packet(kRow, "<PARAMS/>", R"(<?xml version="1.0" encoding="windows-1251"?>)")},
        {"params with an empty change log", Packet(kRow, R"(<PARAMS LCID="1033" CHANGE_LOG=""/>)")},
        {"params with a repeated attribute", Packet(kRow, R"(<PARAMS LCID="1" LCID="2"/>)")},
        {"params with content", Packet(kRow, R"(<PARAMS><PARAM Name="x"/></PARAMS>)")},
        {"second params", Packet(kRow, "<PARAMS/><PARAMS/>")},
        {"other metadata child", Packet(kRow, R"(<PARAMS/><INDEXES n="1"><I/></INDEXES>)")},
        {"column name that cannot name an attribute",
         Packet(R"(<ROW ID="1"/>)").replace(R"(attrname="DAY")", R"(attrname="1DAY")")},
        {"U+FEFF opening a column name", Packet(R"(<ROW ID="1"/>)")
                                             .replace("attrname=\"DAY\"", "attrname=\"\xEF\xBB\xBF"
                                                                          "DAY\"")},
        {"declared UTF-8 but not UTF-8",
         Packet("<ROW NAME=\"\xC0\"/>", "", R"(<?xml version="1.0" encoding="UTF-8"?>)")},
        {"change log", Packet(R"(<ROW RowState="4" ID="1"/>)", R"(<PARAMS CHANGE_LOG="1 0 4"/>)")},
        {"literal line break in a value", Packet("<ROW NAME=\"a\nb\"/>")},
        {"literal tab in a value", Packet("<ROW NAME=\"a\tb\"/>")},
        {"non-ASCII attribute name", Packet(kRow).replace("NAME", "ИМЯ")},
        {"row with content", Packet(R"(<ROW ID="1"> </ROW>)")},
        {"field with a child",
         Packet(kRow).replace(R"(fieldtype="i4"/>)", R"(fieldtype="i4"><PARAM/></FIELD>)")},
        {"bad value", Packet(R"(<ROW ID="x"/>)")},
        {"unknown column", Packet(R"(<ROW NOPE="1"/>)")},
        {"repeated attribute", Packet(R"(<ROW ID="1" ID="2"/>)")},
        {"repeated field attribute",
         Packet(kRow).replace(R"(WIDTH="40")", R"(WIDTH="4" WIDTH="4")")},
        {"attributes not separated", Packet(R"(<ROW ID="1"SUM="2"/>)")},
        {"unclosed row data", Packet(kRow).replace("</ROWDATA>", "")},
        {"second root", Packet(kRow) + "<DATAPACKET/>"},
        {"undefined entity", Packet(R"(<ROW NAME="&nbsp;"/>)")},
        {"reference to a control character", Packet(R"(<ROW NAME="&#1;"/>)")},
        {"reference to a surrogate", Packet(R"(<ROW NAME="&#xD800;"/>)")},
        {"reference beyond Unicode", Packet(R"(<ROW NAME="&#x110000;"/>)")},
        {"reference without digits", Packet(R"(<ROW NAME="&#;"/>)")},
        {"less-than in a value", Packet(R"(<ROW NAME="a<b"/>)")},
        {"control character", Packet("<ROW NAME=\"a\x01\"/>")},
        {"noncharacter U+FFFF", Packet("<ROW NAME=\"a\xEF\xBF\xBF\"/>")},
        {"version 1.1", Packet(kRow, "", R"(<?xml version="1.1"?>)")},
        {"reference in the declaration", Packet(kRow, "", R"(<?xml version="1&#46;0"?>)")},
        {"declaration after whitespace", Packet(kRow, "", R"( <?xml version="1.0"?>)")},
        {"mismatched end tag", Packet(kRow).replace("</METADATA>", "</METADATAX>")},
        {"row data before metadata", R"(<DATAPACKET><ROWDATA/><METADATA/></DATAPACKET>)"},
        {"empty", ""},
        {"cut short", Packet(kRow).left(150)},
    };
    for (const Case& c : cases) {
        EXPECT_NE(Scan(c.packet), ScanResult::Read) << c.label;
        ExpectSameAsExpat(c.packet, c.label);
    }
}

TEST(PacketScanner, FilesThatAreNotUtf8AreReadAsExpatReadsThem)
{
    // "Ёлка" and "ёж" in Windows-1251, next to ASCII and references.
    const QByteArray packet = Packet("<ROW ID=\"1\" NAME=\"\xA8\xEB\xEA\xE0 &amp; \xB8\xE6\"/>");
    EXPECT_EQ(Scan(packet), ScanResult::NotUtf8);
    ExpectSameAsExpat(packet, "Windows-1251");
    ExpectSameAsExpat(Packet("<ROW NAME=\"\xFF\"/>").replace("ID", "\xC0"), "bad byte in a name");
}

// Packets in the corpus folder: files the programs wrote, hand-made oddities and inputs the
// fuzzer found.
TEST(PacketScanner, CorpusReadsAsExpatReadsIt)
{
    const QDir corpus(QStringLiteral(VARDOMEL_TEST_DATA "/packets"));
    const QStringList names = corpus.entryList(QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ExpectSameAsExpat(file.readAll(), name.toStdString());
    }
}

// The corpus files in the shape the programs and the original platform write are the fast
// reader's own, PARAMS with attributes included.
TEST(PacketScanner, CorpusFilesInTheWrittenShapeDoNotReachExpat)
{
    const QDir corpus(QStringLiteral(VARDOMEL_TEST_DATA "/packets"));
    for (const char* name : {"demo-archparameters.xml", "demo-folders.xml", "params-locale.xml",
                             "params-attributes-first.xml"}) {
        QFile file(corpus.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(Scan(file.readAll()), ScanResult::Read) << name;
    }
}

namespace {

// A packet of `rows` rows large enough to be split, with references, non-ASCII text and nulls
// spread so that range boundaries fall among them.
QByteArray LargePacket(int rows)
{
    QByteArray out;
    for (int i = 0; i < rows; ++i) {
        out += "<ROW ID=\"" + QByteArray::number(i) + "\"";
        if (i % 3 != 0)
            out += " SUM=\"" + QByteArray::number(i * 0.25) + "\"";
        out += " NAME=\"row " + QByteArray::number(i) + (i % 5 ? " &amp; Жук" : "") + "\"";
        if (i % 7)
            out += " AT=\"20240101T10:20:30123\" ON=\"FALSE\"";
        out += i % 2 ? "/>\n" : " />";
    }
    return Packet(out);
}

QByteArray ScanAndWrite(const QByteArray& packet, int threads, ScanResult* result)
{
    TableData data;
    ScanOptions options;
    options.threads = threads;
    *result = ScanDataPacket(std::string_view(packet.constData(), packet.size()), data, options);
    return *result == ScanResult::Read ? WriteDataPacket(data) : QByteArray();
}

} // namespace

TEST(PacketScanner, RowRangesOnSeveralThreadsGiveTheSerialResult)
{
    const QByteArray packet = LargePacket(250'000);
    ASSERT_GT(packet.size(), 16 << 20) << "large enough to be split into ranges";
    ScanResult serialResult{};
    ScanResult parallelResult{};
    const QByteArray serial = ScanAndWrite(packet, 1, &serialResult);
    const QByteArray parallel = ScanAndWrite(packet, 5, &parallelResult);
    ASSERT_EQ(serialResult, ScanResult::Read);
    ASSERT_EQ(parallelResult, ScanResult::Read);
    EXPECT_EQ(parallel, serial);
    EXPECT_EQ(serial, ReadWith(&ReadDataPacketWithExpat, packet).written);

    // A fault in any range declines the whole packet, whatever the other ranges read.
    QByteArray broken = packet;
    broken.replace(broken.lastIndexOf("<ROW ID=\"199990\""), 4, "<ROX");
    EXPECT_EQ(Scan(broken, 5), ScanResult::Declined);
    ExpectSameAsExpat(broken, "fault in the last range");
}

// A file is read through a mapping whose pages are handed back as the scan passes them; a
// fault near the end sends the whole file to expat, which must still see every byte.
TEST(PacketScanner, LargeFilesLoadAsTheirBytesDo)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray good = LargePacket(60'000);
    QByteArray broken = good;
    broken.replace(broken.lastIndexOf("<ROW ID=\"59990\""), 16, "<ROW ID=\"bad\"   ");
    for (const auto& [name, packet] : {std::pair{"good.xml", good}, {"broken.xml", broken}}) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(packet);
        file.close();
        Table fromFile;
        Table fromBytes;
        QString fileError;
        QString bytesError;
        const bool fileOk = fromFile.LoadFromFile(path, &fileError);
        EXPECT_EQ(fileOk, fromBytes.LoadFromBytes(packet, path, &bytesError)) << name;
        EXPECT_EQ(fileError, bytesError) << name;
        EXPECT_EQ(fromFile.SaveToBytes(), fromBytes.SaveToBytes()) << name;
        EXPECT_EQ(fileOk, packet == good) << name;
    }
}
