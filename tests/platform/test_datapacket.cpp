#include "platform/dataset/table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <csignal>

#include <sys/resource.h>

using namespace vardomel;

namespace {

const char* const kHeader = R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0">)";

QByteArray Packet(const QByteArray& fields, const QByteArray& rows,
                  const QByteArray& params = "<PARAMS/>")
{
    return QByteArray(kHeader) + "<METADATA><FIELDS>" + fields + "</FIELDS>" + params +
           "</METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

const QByteArray kAllTypes = R"(<FIELD attrname="ID" fieldtype="i4"/>)"
                             R"(<FIELD attrname="AMOUNT" fieldtype="r8" SUBTYPE="Money"/>)"
                             R"(<FIELD attrname="NAME" fieldtype="string" WIDTH="20"/>)"
                             R"(<FIELD attrname="BORN" fieldtype="date"/>)"
                             R"(<FIELD attrname="STAMP" fieldtype="dateTime"/>)"
                             R"(<FIELD attrname="FLAG" fieldtype="boolean"/>)";

void Load(Table& table, const QByteArray& packet)
{
    QString error;
    ASSERT_TRUE(table.LoadFromBytes(packet, "test.xml", &error)) << error.toStdString();
}

} // namespace

TEST(DataPacket, ReadsEveryTypeAndWritesItBackUnchanged)
{
    const QByteArray packet = Packet(
        kAllTypes,
        R"(<ROW ID="-7" AMOUNT="12.5" NAME="Anna" BORN="18991230" STAMP="20240229T23:59:58123" FLAG="TRUE"/>)"
        R"(<ROW ID="2147483647" AMOUNT="0.1" NAME="" BORN="17890714" STAMP="18000101T00:00:00000" FLAG="FALSE"/>)"
        R"(<ROW/>)");
    Table table;
    Load(table, packet);
    ASSERT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.AsInteger(0, 0), -7);
    EXPECT_DOUBLE_EQ(table.AsFloat(0, 1), 12.5);
    EXPECT_EQ(table.AsText(0, 2), "Anna");
    EXPECT_DOUBLE_EQ(table.AsDateTime(0, 3), 0.0);
    EXPECT_EQ(DateTimeToMilliseconds(table.AsDateTime(0, 4)),
              DateTimeToMilliseconds(EncodeDateTime(2024, 2, 29, 23, 59, 58, 123)));
    EXPECT_TRUE(table.AsBoolean(0, 5));
    EXPECT_EQ(table.AsInteger(1, 0), 2147483647);
    EXPECT_DOUBLE_EQ(table.AsDateTime(1, 3), EncodeDate(1789, 7, 14));
    EXPECT_LT(table.AsDateTime(1, 4), 0.0);
    EXPECT_FALSE(table.AsBoolean(1, 5));
    // X="" is an empty text, a missing attribute a null.
    EXPECT_FALSE(table.IsNull(1, 2));
    EXPECT_EQ(table.AsText(1, 2), "");
    for (int field = 0; field < 6; ++field)
        EXPECT_TRUE(table.IsNull(2, field)) << field;

    EXPECT_EQ(table.SaveToBytes(), packet);
    EXPECT_EQ(table.Fields().at(1).subtype, "Money");
    EXPECT_EQ(table.Fields().at(2).width, 20);
}

TEST(DataPacket, DateOnlyValueInDateTimeColumnReadsAsMidnight)
{
    Table table;
    Load(table,
         Packet(R"(<FIELD attrname="STAMP" fieldtype="dateTime"/>)", R"(<ROW STAMP="20200315"/>)"));
    EXPECT_DOUBLE_EQ(table.AsDateTime(0, 0), EncodeDate(2020, 3, 15));
    EXPECT_TRUE(table.SaveToBytes().contains(R"(STAMP="20200315T00:00:00000")"));
}

TEST(DataPacket, EscapesMarkupLineBreaksAndNonAscii)
{
    Table table({FieldDef{"NOTE", FieldType::Text, 100, {}, {}}});
    const QString text = QString::fromUtf8("a&b<c>d\"e'f\r\ng\th Привет €😀");
    table.SetText(table.AppendRow(), 0, text);
    const QByteArray bytes = table.SaveToBytes();
    EXPECT_TRUE(bytes.contains(
        R"(NOTE="a&amp;b&lt;c&gt;d&quot;e'f&#13;&#10;g&#9;h &#1055;&#1088;&#1080;&#1074;&#1077;&#1090; &#8364;&#128512;")"))
        << bytes.toStdString();
    for (const char c : bytes)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);

    Table again;
    Load(again, bytes);
    EXPECT_EQ(again.AsText(0, 0), text);
}

TEST(DataPacket, FloatsUseThePointWhateverTheLocale)
{
    QLocale::setDefault(QLocale(QLocale::German));
    Table table({FieldDef{"X", FieldType::Float, 0, {}, {}}});
    table.SetFloat(table.AppendRow(), 0, 1234.5);
    table.SetFloat(table.AppendRow(), 0, -0.001);
    const QByteArray bytes = table.SaveToBytes();
    EXPECT_TRUE(bytes.contains(R"(X="1234.5")"));
    EXPECT_TRUE(bytes.contains(R"(X="-0.001")"));
    Table again;
    Load(again, bytes);
    EXPECT_DOUBLE_EQ(again.AsFloat(1, 0), -0.001);
    QLocale::setDefault(QLocale::c());
}

TEST(DataPacket, KeepsUnknownFieldAttributesAndParams)
{
    const QByteArray fields =
        R"(<FIELD attrname="ID" fieldtype="i4" required="true"/>)"
        R"(<FIELD attrname="NAME" fieldtype="string" WIDTH="5" fieldname="Name &amp; more"/>)";
    const QByteArray params =
        R"(<PARAMS LCID="1049" DEFAULT_ORDER="1"><PARAM Name="x" Value="y"/></PARAMS>)";
    Table table;
    Load(table, Packet(fields, R"(<ROW ID="1" NAME="ab"/>)", params));
    table.SetText(0, 1, "longer than five");
    const QByteArray bytes = table.SaveToBytes();
    EXPECT_EQ(bytes, Packet(fields, R"(<ROW ID="1" NAME="longe"/>)", params));
}

TEST(DataPacket, InvalidUtf8BytesAreReadAsWindows1251)
{
    // "Тест" in Windows-1251 next to valid UTF-8 "ё".
    QByteArray packet = Packet(R"(<FIELD attrname="NAME" fieldtype="string" WIDTH="30"/>)",
                               "<ROW NAME=\"\xD2\xE5\xF1\xF2 \xD1\x91\"/>");
    Table table;
    Load(table, packet);
    EXPECT_EQ(table.AsText(0, 0), QString::fromUtf8("Тест ё"));
    EXPECT_TRUE(table.SaveToBytes().contains("&#1058;&#1077;&#1089;&#1090; &#1105;"));
}

TEST(DataPacket, ChangeLogIsApplied)
{
    const QByteArray fields = R"(<FIELD attrname="ID" fieldtype="i4"/>)"
                              R"(<FIELD attrname="NAME" fieldtype="string" WIDTH="10"/>)";
    const QByteArray rows = R"(<ROW ID="1" NAME="kept"/>)"
                            R"(<ROW RowState="2" ID="2" NAME="deleted"/>)"
                            R"(<ROW RowState="1" ID="3" NAME="old"/>)"
                            R"(<ROW RowState="8" NAME="new"/>)"
                            R"(<ROW RowState="4" ID="4" NAME="inserted"/>)";
    Table table;
    Load(table, Packet(fields, rows, R"(<PARAMS CHANGE_LOG="3 0 8 4 0 4" LCID="1033"/>)"));
    ASSERT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.AsText(0, 1), "kept");
    EXPECT_EQ(table.AsInteger(1, 0), 3); // unchanged column kept from the original
    EXPECT_EQ(table.AsText(1, 1), "new");
    EXPECT_EQ(table.AsText(2, 1), "inserted");
    const QByteArray saved = table.SaveToBytes();
    EXPECT_FALSE(saved.contains("RowState"));
    EXPECT_FALSE(saved.contains("CHANGE_LOG"));
    EXPECT_TRUE(saved.contains(R"(<PARAMS LCID="1033"/>)"));
}

TEST(DataPacket, UnclearChangeLogsAreRefused)
{
    const QByteArray fields = R"(<FIELD attrname="ID" fieldtype="i4"/>)";
    const struct
    {
        const char* rows;
        const char* params;
    } cases[] = {
        {R"(<ROW RowState="8" ID="1"/>)", "<PARAMS/>"},              // no original
        {R"(<ROW RowState="1" ID="1"/><ROW ID="2"/>)", "<PARAMS/>"}, // no modification
        {R"(<ROW RowState="12" ID="1"/>)", "<PARAMS/>"},             // unknown form
        {R"(<ROW RowState="x" ID="1"/>)", "<PARAMS/>"},              // not a number
        {R"(<ROW ID="1"/>)", R"(<PARAMS CHANGE_LOG="1 0 4"/>)"},     // log without states
    };
    for (const auto& c : cases) {
        Table table;
        QString error;
        EXPECT_FALSE(table.LoadFromBytes(Packet(fields, c.rows, c.params), "LOGGED.xml", &error))
            << c.rows;
        EXPECT_TRUE(error.contains("LOGGED.xml")) << error.toStdString();
        EXPECT_EQ(table.RowCount(), 0);
    }
}

TEST(DataPacket, MalformedPacketsAreRefusedWithTheFileNamed)
{
    const QByteArray field = R"(<FIELD attrname="ID" fieldtype="i4"/>)";
    const QByteArray cases[] = {
        "",
        "not xml at all",
        QByteArray(kHeader) + "<METADATA>",          // truncated
        Packet(field, R"(<ROW ID="abc"/>)"),         // bad integer
        Packet(field, R"(<ROW ID="1" OTHER="2"/>)"), // unknown column
        Packet(R"(<FIELD attrname="D" fieldtype="date"/>)", R"(<ROW D="20230231"/>)"),
        Packet(R"(<FIELD attrname="D" fieldtype="dateTime"/>)",
               R"(<ROW D="20230101T25:00:00000"/>)"),
        Packet(R"(<FIELD attrname="B" fieldtype="boolean"/>)", R"(<ROW B="yes"/>)"),
        Packet(R"(<FIELD attrname="X" fieldtype="nested"/>)", ""), // unsupported type
        Packet(field + field, ""),                                 // column twice
        Packet(field, R"(<ROW ID="99999999999"/>)"),               // out of range
        QByteArray(kHeader) + "<ROWDATA></ROWDATA></DATAPACKET>",  // no metadata
        "<OTHER/>",
    };
    for (const QByteArray& packet : cases) {
        Table table;
        QString error;
        EXPECT_FALSE(table.LoadFromBytes(packet, "BROKEN.xml", &error)) << packet.toStdString();
        EXPECT_TRUE(error.contains("BROKEN.xml")) << error.toStdString();
        EXPECT_EQ(table.RowCount(), 0);
    }
}

TEST(DataPacket, FileLoadAndAtomicSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("T.xml");
    Table table({FieldDef{"ID", FieldType::Integer, 0, {}, {}}});
    table.SetInteger(table.AppendRow(), 0, 42);
    QString error;
    ASSERT_TRUE(table.SaveToFile(path, &error)) << error.toStdString();

    Table loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path, &error)) << error.toStdString();
    EXPECT_EQ(loaded.AsInteger(0, 0), 42);

    EXPECT_FALSE(loaded.LoadFromFile(dir.filePath("MISSING.xml"), &error));
    EXPECT_TRUE(error.contains("MISSING.xml"));
}

// The write is cut short by a file-size limit (works for every user, root included).
TEST(DataPacket, FailedSaveLeavesTheOldFileIntact)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("T.xml");
    Table table({FieldDef{"NAME", FieldType::Text, 0, {}, {}}});
    table.SetText(table.AppendRow(), 0, "old");
    ASSERT_TRUE(table.SaveToFile(path, nullptr));
    const QByteArray before = table.SaveToBytes();
    for (int i = 0; i < 1000; ++i)
        table.SetText(table.AppendRow(), 0, QString(100, u'x'));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = static_cast<rlim_t>(before.size() + 1000);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString error;
    const bool saved_ok = table.SaveToFile(path, &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved_ok);
    EXPECT_TRUE(error.contains("T.xml")) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"T.xml"}); // no leftovers
}
