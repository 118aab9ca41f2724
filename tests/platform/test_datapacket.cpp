/*
 * Tests Table's reading and writing of XML data packets: typed columns parsed from bytes,
 * byte-for-byte write-back, escaping, encoding detection, change-log application, refusal of
 * malformed input, and saves to files. Packets are built from one fixed header, a field list, a
 * PARAMS element and rows. Most tests load through Load, read values with the As* accessors by row
 * and column index, then compare SaveToBytes with the input or with expected fragments. Several
 * tests check that a failed load or save leaves the table or the file as it was.
 */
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

// The XML declaration and opening DATAPACKET tag that starts each packet Packet builds; the
// round-trip tests expect the writer to reproduce it exactly, including the two spaces between
// them.
const char* const kHeader = R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0">)";

// The params default is an empty PARAMS element; passing "" leaves PARAMS out altogether, as the
// last packet in WriteReadWriteGivesTheSameBytes does.
QByteArray Packet(const QByteArray& fields, const QByteArray& rows,
                  const QByteArray& params = "<PARAMS/>")
{
    return QByteArray(kHeader) + "<METADATA><FIELDS>" + fields + "</FIELDS>" + params +
           "</METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

// One column per type these tests use (integer, float with a subtype, text with a width, date,
// date-time, boolean); their order gives the field indexes 0 to 5 that the accessors take.
const QByteArray kAllTypes = R"(<FIELD attrname="ID" fieldtype="i4"/>)"
                             R"(<FIELD attrname="AMOUNT" fieldtype="r8" SUBTYPE="Money"/>)"
                             R"(<FIELD attrname="NAME" fieldtype="string" WIDTH="20"/>)"
                             R"(<FIELD attrname="BORN" fieldtype="date"/>)"
                             R"(<FIELD attrname="STAMP" fieldtype="dateTime"/>)"
                             R"(<FIELD attrname="FLAG" fieldtype="boolean"/>)";

// ASSERT_TRUE in a void helper returns only from this helper, so a test goes on after a failed
// load; the following ASSERT_EQ on the row count is what stops it.
void Load(Table& table, const QByteArray& packet)
{
    QString error;
    ASSERT_TRUE(table.LoadFromBytes(packet, "test.xml", &error)) << error.toStdString();
}

} // namespace

TEST(DataPacket, ReadsEveryTypeAndWritesItBackUnchanged)
{
    // Row one holds ordinary values, row two holds extremes (the largest i4, dates around and
    // before the epoch, an empty text), and row three has no attributes at all.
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
    // 18991230 is day 0 of the TDateTime scale, so a date-only value on the epoch reads as exactly
    // 0.0.
    EXPECT_DOUBLE_EQ(table.AsDateTime(0, 3), 0.0);
    // Compared as whole milliseconds, so a tiny floating-point difference in the day fraction does
    // not fail the check.
    EXPECT_EQ(DateTimeToMilliseconds(table.AsDateTime(0, 4)),
              DateTimeToMilliseconds(EncodeDateTime(2024, 2, 29, 23, 59, 58, 123)));
    EXPECT_TRUE(table.AsBoolean(0, 5));
    EXPECT_EQ(table.AsInteger(1, 0), 2147483647);
    EXPECT_DOUBLE_EQ(table.AsDateTime(1, 3), EncodeDate(1789, 7, 14));
    // 1800-01-01 lies before the 1899-12-30 epoch, so its value is negative.
    EXPECT_LT(table.AsDateTime(1, 4), 0.0);
    EXPECT_FALSE(table.AsBoolean(1, 5));
    // X="" is an empty text, a missing attribute a null.
    EXPECT_FALSE(table.IsNull(1, 2));
    EXPECT_EQ(table.AsText(1, 2), "");
    // A row with no attributes is null in all six columns.
    for (int field = 0; field < 6; ++field)
        EXPECT_TRUE(table.IsNull(2, field)) << field;

    // The writer must give back the input byte for byte: attribute order, STAMP with its
    // milliseconds and FLAG as TRUE/FALSE.
    EXPECT_EQ(table.SaveToBytes(), packet);
    // Subtype and width are kept on the FieldDef, not in the values, and survive the load.
    EXPECT_EQ(table.Fields().at(1).subtype, "Money");
    EXPECT_EQ(table.Fields().at(2).width, 20);
}

TEST(DataPacket, DateOnlyValueInDateTimeColumnReadsAsMidnight)
{
    Table table;
    Load(table,
         Packet(R"(<FIELD attrname="STAMP" fieldtype="dateTime"/>)", R"(<ROW STAMP="20200315"/>)"));
    EXPECT_DOUBLE_EQ(table.AsDateTime(0, 0), EncodeDate(2020, 3, 15));
    // On write, a date-time column takes the full form, with a zero time part, even when the input
    // gave only the date.
    EXPECT_TRUE(table.SaveToBytes().contains(R"(STAMP="20200315T00:00:00000")"));
}

TEST(DataPacket, EscapesMarkupLineBreaksAndNonAscii)
{
    Table table({FieldDef{"NOTE", FieldType::Text, 100, {}, {}}});
    // The text mixes markup characters, CR LF, a tab, Cyrillic letters, a symbol inside the basic
    // plane and a character beyond U+FFFF.
    const QString text = QString::fromUtf8("a&b<c>d\"e'f\r\ng\th Привет €😀");
    table.SetText(table.AppendRow(), 0, text);
    const QByteArray bytes = table.SaveToBytes();
    // Markup characters become named entities, while control and non-ASCII characters become
    // decimal references; the character beyond U+FFFF becomes one reference to its code point, not
    // two surrogate halves, and the apostrophe stays literal inside a double-quoted value.
    EXPECT_TRUE(bytes.contains(
        R"(NOTE="a&amp;b&lt;c&gt;d&quot;e'f&#13;&#10;g&#9;h &#1055;&#1088;&#1080;&#1074;&#1077;&#1090; &#8364;&#128512;")"))
        << bytes.toStdString();
    // The whole output is ASCII, so no encoding choice affects how it reads back.
    for (const char c : bytes)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);

    Table again;
    Load(again, bytes);
    EXPECT_EQ(again.AsText(0, 0), text);
}

TEST(DataPacket, FloatsUseThePointWhateverTheLocale)
{
    // The German locale uses a comma as the decimal separator; the writer and the reader must not
    // follow it.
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
    // Restored by hand; otherwise later tests in the same process would run under the German
    // locale.
    QLocale::setDefault(QLocale::c());
}

namespace {

// A packet with a document type declaration in front of its DATAPACKET element.
QByteArray WithDoctype(const QByteArray& doctype, QByteArray packet)
{
    // replace changes every match, but a packet holds "<DATAPACKET" only once, because the closing
    // tag begins with "</".
    return packet.replace("<DATAPACKET", doctype + "<DATAPACKET");
}

// The text as numeric character references, as the writer puts non-ASCII text.
QByteArray References(const QString& text)
{
    QByteArray out;
    // toUcs4 yields whole code points, so a character beyond U+FFFF gives one reference, as the
    // writer produces.
    for (const char32_t c : text.toUcs4())
        out += "&#" + QByteArray::number(static_cast<quint32>(c)) + ";";
    return out;
}

// A packet of one text column NAME holding `value`, declaring `encoding` unless it is empty.
QByteArray DeclaredPacket(const QByteArray& encoding, const QByteArray& value)
{
    // An empty encoding leaves the declaration without an encoding attribute, which lets the
    // reader detect the encoding itself.
    const QByteArray declaration = encoding.isEmpty() ? "" : " encoding=\"" + encoding + "\"";
    return "<?xml version=\"1.0\"" + declaration + " standalone=\"yes\"?><DATAPACKET " +
           "Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"NAME\" fieldtype=\"string\" " +
           "WIDTH=\"30\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW NAME=\"" + value +
           "\"/></ROWDATA></DATAPACKET>";
}

// Two columns (ID at index 0, NAME at index 1) shared by the change-log tests and the packets
// without PARAMS.
const QByteArray kIdAndName = R"(<FIELD attrname="ID" fieldtype="i4"/>)"
                              R"(<FIELD attrname="NAME" fieldtype="string" WIDTH="10"/>)";

// Metadata this layer does not interpret, before and after FIELDS and inside a FIELD.
const QByteArray kKeptMarkup =
    QByteArray(kHeader) +
    R"(<METADATA><INDEXDEFS><INDEXDEF Name="BYID" Fields="ID"/></INDEXDEFS><FIELDS>)"
    R"(<FIELD attrname="ID" fieldtype="i4" required="true"><PARAM Name="ORIGIN" Value="a &amp; b"/></FIELD>)"
    R"(<FIELD attrname="NAME" fieldtype="string" WIDTH="5" fieldname="Name &amp; more">)"
    R"(<PARAM Name="x"/>note &lt;1&gt;<PARAM Name="y"><INNER/></PARAM></FIELD>)"
    R"(</FIELDS><PARAMS LCID="1049" DEFAULT_ORDER="1"><PARAM Name="x" Value="y"/></PARAMS>)"
    R"(<EXTRA Kind="1"/></METADATA><ROWDATA><ROW ID="1" NAME="ab"/></ROWDATA></DATAPACKET>)";

// Names beyond ASCII: a column, an unknown FIELD attribute and a PARAMS attribute.
const QByteArray kNonAsciiNames =
    Packet(R"(<FIELD attrname="ФИО" fieldtype="string" WIDTH="20" Подпись="Имя"/>)",
           R"(<ROW ФИО="Ёлка"/>)", R"(<PARAMS Примечание="текст"/>)");

// An internal entity used in PARAMS and in a row, with raw non-ASCII text in PARAMS.
const QByteArray kEntities = WithDoctype(
    R"(<!DOCTYPE DATAPACKET [<!ENTITY firm "Müller und Söhne">]>)",
    Packet(R"(<FIELD attrname="NAME" fieldtype="string" WIDTH="40"/>)", R"(<ROW NAME="&firm;"/>)",
           R"(<PARAMS OWNER="&firm;"><PARAM Name="note">ä &firm; &lt;x&gt;</PARAM></PARAMS>)"));

// Windows-1251 text throughout; "\xD0\xB8" ("Рё") would also be valid UTF-8 on its own.
const QByteArray kWindows1251 = Packet(R"(<FIELD attrname="NAME" fieldtype="string" WIDTH="30"/>)",
                                       "<ROW NAME=\"\xD2\xE5\xF1\xF2 \xD0\xB8 \xA8\xB8\"/>");

// U+FEFF opening values and texts is a character there, not a byte-order mark.
const QByteArray kLeadingFeff = Packet(kIdAndName, R"(<ROW ID="1" NAME="&#65279;x"/>)",
                                       R"(<PARAMS A="&#65279;a"><P>b<Q/>&#65279;c</P></PARAMS>)");

// Interleaved changes: each modification sits next to another row's original, an inserted
// row is modified, a deleted row goes, and the first row is modified twice.
const QByteArray kChangeLog =
    Packet(kIdAndName,
           R"(<ROW RowState="1" ID="1" NAME="a"/>)"
           R"(<ROW RowState="8" NAME="b2"/>)"
           R"(<ROW RowState="1" ID="2" NAME="b"/>)"
           R"(<ROW RowState="8" NAME="a2"/>)"
           R"(<ROW RowState="4" ID="5" NAME="new"/>)"
           R"(<ROW RowState="8" NAME="new2"/>)"
           R"(<ROW RowState="2" ID="7" NAME="gone"/>)"
           R"(<ROW ID="8" NAME="plain"/>)"
           R"(<ROW RowState="8" ID="10"/>)",
           R"(<PARAMS CHANGE_LOG="1 0 1 2 3 8 3 0 1 4 1 8 5 0 4 6 5 8 7 0 2 9 4 8" LCID="1033"/>)");

} // namespace

TEST(DataPacket, KeepsUnknownMetadataAndWritesItBackUnchanged)
{
    Table table;
    Load(table, kKeptMarkup);
    ASSERT_EQ(table.Fields().size(), 2);
    // The PARAM nested inside the ID field is kept as the one child of that field's kept markup.
    EXPECT_EQ(table.Fields().at(0).kept.children.size(), 1u);
    // NAME has WIDTH 5, so the value is cut to its first five characters, "longe".
    table.SetText(0, 1, "longer than five");
    QByteArray expected = kKeptMarkup;
    // Only the row value may change; index definitions, the text and PARAMs inside fields, the
    // PARAMS attributes and the EXTRA element come back unchanged.
    expected.replace(R"(NAME="ab")", R"(NAME="longe")");
    EXPECT_EQ(table.SaveToBytes(), expected);
}

TEST(DataPacket, WritesNamesAsUtf8AndValuesAsReferences)
{
    Table table;
    Load(table, kNonAsciiNames);
    const QByteArray bytes = table.SaveToBytes();
    // XML allows no character references in names, so element and attribute names stay raw UTF-8
    // while the values become references.
    EXPECT_TRUE(bytes.contains("<FIELD attrname=\"" + References("ФИО") + "\""))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("Подпись=\"" + References("Имя") + "\"")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("<PARAMS Примечание=\"" + References("текст") + "\"/>"));
    EXPECT_TRUE(bytes.contains("<ROW ФИО=\"" + References("Ёлка") + "\"/>"));

    Table again;
    // Reading the written bytes gives back the same column name and value, so the mixed form is
    // read as well as written.
    Load(again, bytes);
    EXPECT_EQ(again.Fields().at(0).name, QStringLiteral("ФИО"));
    EXPECT_EQ(again.AsText(0, 0), QStringLiteral("Ёлка"));
}

TEST(DataPacket, ExpandsEntitiesAndWritesParamsEscapedWithoutADoctype)
{
    Table table;
    Load(table, kEntities);
    EXPECT_EQ(table.AsText(0, 0), QStringLiteral("Müller und Söhne"));
    const QByteArray bytes = table.SaveToBytes();
    // The doctype is not written back, so the entity can only appear expanded, and its non-ASCII
    // letters escaped.
    EXPECT_FALSE(bytes.contains("DOCTYPE"));
    EXPECT_FALSE(bytes.contains("&firm;"));
    for (const char c : bytes)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    const QByteArray firm = "M&#252;ller und S&#246;hne";
    EXPECT_TRUE(bytes.contains("<PARAMS OWNER=\"" + firm + "\"><PARAM Name=\"note\">&#228; " +
                               firm + " &lt;x&gt;</PARAM></PARAMS>"))
        << bytes.toStdString();
}

TEST(DataPacket, KeepsAZeroWidthNoBreakSpaceThatOpensAValue)
{
    Table table;
    Load(table, kLeadingFeff);
    // U+FEFF at the start of a value is kept as a character rather than stripped as a byte-order
    // mark.
    EXPECT_EQ(table.AsText(0, 1), QStringLiteral("\uFEFFx"));
    // The writer re-escapes it as a reference, so the whole output equals the input.
    EXPECT_EQ(table.SaveToBytes(), kLeadingFeff);
}

TEST(DataPacket, DecidesTheEncodingOncePerFile)
{
    const QString tree = QStringLiteral("Ёлка");
    const struct
    {
        const char* what;
        QByteArray declaration;
        QByteArray value;
        QString expected;
    } cases[] = {
        {"UTF-8 throughout", "", tree.toUtf8(), tree},
        {"not UTF-8 somewhere: all Windows-1251", "", "\xD2\xE5\xF1\xF2 \xD0\xB8 \xA8\xB8",
         QStringLiteral("Тест Рё Ёё")},
        {"declared windows-1251 wins over valid UTF-8", "windows-1251", "\xD0\xB8",
         QStringLiteral("Рё")},
        {"Windows-1251", "Windows-1251", "\xA8\xEB\xEA\xE0", tree},
        {"cp1251", "cp1251", "\xA8\xEB\xEA\xE0", tree},
        {"ISO-8859-1", "ISO-8859-1", "\xE9t\xE9", QStringLiteral("été")},
        {"UTF-8", "UTF-8", tree.toUtf8(), tree},
    };
    // Without a declaration, a file that is valid UTF-8 reads as UTF-8, and one with bytes that
    // are not valid UTF-8 reads wholly as Windows-1251. A declared encoding wins even over bytes
    // that are valid UTF-8, its name is matched regardless of case, and cp1251 is accepted as
    // another name for it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table table;
        Load(table, DeclaredPacket(c.declaration, c.value));
        EXPECT_EQ(table.AsText(0, 0), c.expected);
    }
}

TEST(DataPacket, UnknownOrContradictedEncodingsAreRefusedWithTheFileNamed)
{
    const struct
    {
        QByteArray declaration;
        QByteArray value;
        const char* named;
    } cases[] = {
        {"KOI8-R", "\xE5\xEC", "KOI8-R"},
        {"UTF-8", "\xD2\xE5\xF1\xF2", "ENCODED.xml"},
    };
    // A declaration the reader does not know is refused and named, and a UTF-8 declaration over
    // bytes that are not UTF-8 is refused too; in both cases the error also names the file.
    for (const auto& c : cases) {
        Table table;
        QString error;
        EXPECT_FALSE(
            table.LoadFromBytes(DeclaredPacket(c.declaration, c.value), "ENCODED.xml", &error))
            << c.named;
        EXPECT_TRUE(error.contains("ENCODED.xml")) << error.toStdString();
        EXPECT_TRUE(error.contains(c.named)) << error.toStdString();
    }
}

TEST(DataPacket, ChangeLogIsAppliedByItsLinks)
{
    Table table;
    Load(table, kChangeLog);
    // The log reads as triples of (row, linked row, state), with rows counted from 1. Row 9
    // modifies row 4, which modifies row 1, so that slot holds ID 10 with NAME a2 taken from row
    // 4. Row 2 changes only NAME in row 3, keeping ID 2. Row 6 modifies the inserted row 5, and
    // the deleted row 7 goes. Row 8 is plain and stays.
    const std::vector<std::pair<int, QString>> expected = {
        {10, "a2"}, {2, "b2"}, {5, "new2"}, {8, "plain"}};
    ASSERT_EQ(table.RowCount(), static_cast<int>(expected.size()));
    int row = 0;
    // Slots are not row numbers: the log leaves emptied slots, which NextLiveSlot skips, so the
    // loop counts live rows on its own.
    for (int slot = table.NextLiveSlot(0); slot < table.SlotCount();
         slot = table.NextLiveSlot(slot + 1), ++row) {
        EXPECT_EQ(table.AsInteger(slot, 0), expected[row].first) << row;
        EXPECT_EQ(table.AsText(slot, 1), expected[row].second) << row;
    }
    const QByteArray saved = table.SaveToBytes();
    // The saved packet is flattened, with the log applied and dropped, while the other PARAMS
    // attributes stay.
    EXPECT_FALSE(saved.contains("RowState"));
    EXPECT_FALSE(saved.contains("CHANGE_LOG"));
    EXPECT_TRUE(saved.contains(R"(<PARAMS LCID="1033"/>)"));
}

TEST(DataPacket, ChangeLogsThatDoNotMatchTheirRowsAreRefused)
{
    const struct
    {
        const char* what;
        const char* rows;
        const char* log;
    } cases[] = {
        {"modification without a link", R"(<ROW RowState="1" ID="1"/><ROW RowState="8"/>)",
         "1 0 1 2 0 8"},
        {"link past the last row", R"(<ROW RowState="1" ID="1"/><ROW RowState="8"/>)", "2 9 8"},
        {"link from a row that is no modification",
         R"(<ROW RowState="4" ID="1"/><ROW RowState="4" ID="2"/>)", "2 1 4"},
        {"two modifications of one row",
         R"(<ROW RowState="1" ID="1"/><ROW RowState="8"/><ROW RowState="8"/>)", "2 1 8 3 1 8"},
        {"modification of a deleted row", R"(<ROW RowState="3" ID="1"/><ROW RowState="8"/>)",
         "2 1 8"},
        {"links in a circle", R"(<ROW RowState="8" ID="1"/><ROW RowState="8" ID="2"/>)",
         "1 2 8 2 1 8"},
        {"a row named twice", R"(<ROW RowState="1" ID="1"/><ROW RowState="8"/>)", "2 1 8 2 1 8"},
        {"original without modification", R"(<ROW RowState="1" ID="1"/><ROW ID="2"/>)", ""},
        {"log names a plain row", R"(<ROW ID="1"/><ROW RowState="4" ID="2"/>)", "1 0 4"},
        {"log names rows when none has a state", R"(<ROW ID="1"/>)", "1 0 4"},
        {"not triples", R"(<ROW RowState="4" ID="1"/>)", "1 0"},
        {"not numbers", R"(<ROW RowState="4" ID="1"/>)", "1 0 x"},
        {"unknown state", R"(<ROW RowState="12" ID="1"/>)", ""},
        {"state not a number", R"(<ROW RowState="x" ID="1"/>)", ""},
    };
    // Each log that does not match its rows must fail the whole load and leave no rows, never a
    // partly applied log.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Even an empty log still gives a CHANGE_LOG attribute, which the cases with a bad state
        // or no log rely on.
        const QByteArray params = QByteArray(R"(<PARAMS CHANGE_LOG=")") + c.log + "\"/>";
        Table table;
        QString error;
        EXPECT_FALSE(table.LoadFromBytes(Packet(kIdAndName, c.rows, params), "LOGGED.xml", &error));
        EXPECT_TRUE(error.contains("LOGGED.xml")) << error.toStdString();
        EXPECT_EQ(table.RowCount(), 0);
    }
}

// Whatever a packet held, the file written from it reads back and writes the same bytes.
TEST(DataPacket, WriteReadWriteGivesTheSameBytes)
{
    // Entities are expanded, encodings are converted and the change log is applied, so the first
    // write need not equal the input; only a second write of what was written must equal the
    // first.
    const QByteArray packets[] = {
        Packet(kAllTypes, R"(<ROW ID="1" AMOUNT="0.1" NAME="x" STAMP="20240101T01:02:03004"/>)"),
        kKeptMarkup,
        kNonAsciiNames,
        kEntities,
        kWindows1251,
        kChangeLog,
        kLeadingFeff,
        Packet(kIdAndName, "", ""), // no PARAMS
    };
    for (const QByteArray& packet : packets) {
        SCOPED_TRACE(packet.toStdString());
        Table first;
        Load(first, packet);
        const QByteArray written = first.SaveToBytes();
        Table second;
        Load(second, written);
        EXPECT_EQ(second.SaveToBytes(), written);
    }
}

TEST(DataPacket, MalformedPacketsAreRefusedWithTheFileNamed)
{
    const QByteArray field = R"(<FIELD attrname="ID" fieldtype="i4"/>)";
    // Covered here: empty input, text that is not XML, truncation, values that do not parse or do
    // not fit their type (February 31, hour 25, an integer beyond i4), an unknown or repeated
    // column, an unsupported type, a missing METADATA, a wrong root, column names that cannot be
    // attribute names, PARAMS twice, PARAMS nested 100 deep, and any DTD that reaches outside the
    // file or leaves an entity unexpanded.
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
        Packet(R"(<FIELD attrname="A B" fieldtype="i4"/>)", ""), // cannot name an attribute
        Packet(R"(<FIELD attrname="A×B" fieldtype="i4"/>)", ""),
        Packet(field, "", "<PARAMS/><PARAMS/>"),
        Packet(field, "",
               "<PARAMS>" + QByteArray("<P>").repeated(100) + QByteArray("</P>").repeated(100) +
                   "</PARAMS>"),
        // Nothing from outside the file, and no entity left unexpanded.
        WithDoctype(R"(<!DOCTYPE DATAPACKET SYSTEM "http://example.invalid/packet.dtd">)",
                    Packet(field, R"(<ROW ID="1"/>)")),
        WithDoctype(R"(<!DOCTYPE DATAPACKET [<!ENTITY id SYSTEM "file:///etc/hostname">]>)",
                    Packet(field, R"(<ROW ID="&id;"/>)")),
        WithDoctype(R"(<!DOCTYPE DATAPACKET [<!ENTITY % p "<!ENTITY id '1'>"> %p;]>)",
                    Packet(field, R"(<ROW ID="1"/>)")),
        WithDoctype(R"(<!DOCTYPE DATAPACKET [%undeclared;]>)",
                    Packet(field, "", "<PARAMS><P>&nowhere;</P></PARAMS>")),
        WithDoctype(R"(<!DOCTYPE DATAPACKET [%undeclared;]>)",
                    Packet(R"(<FIELD attrname="N" fieldtype="string" WIDTH="9"/>)",
                           R"(<ROW N="a&nowhere;"/>)")),
        Packet(field, R"(<ROW ID="&nowhere;"/>)"),
    };
    // Each refusal must name the file and leave the new table without rows.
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
    // SaveToFile writes into a fresh temporary folder, so no earlier file is involved.
    ASSERT_TRUE(table.SaveToFile(path, &error)) << error.toStdString();

    Table loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path, &error)) << error.toStdString();
    EXPECT_EQ(loaded.AsInteger(0, 0), 42);

    // A missing file is refused, with its name in the error.
    EXPECT_FALSE(loaded.LoadFromFile(dir.filePath("MISSING.xml"), &error));
    EXPECT_TRUE(error.contains("MISSING.xml"));
    // A failed read leaves the table as it was.
    ASSERT_EQ(loaded.RowCount(), 1);
    EXPECT_EQ(loaded.AsInteger(0, 0), 42);
    // A failed load of an already filled table keeps its old rows, just as a failed read does.
    EXPECT_FALSE(loaded.LoadFromBytes("<DATAPACKET", "BROKEN.xml", &error));
    ASSERT_EQ(loaded.RowCount(), 1);
    EXPECT_EQ(loaded.AsInteger(0, 0), 42);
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
    // A thousand rows of 100 characters make the new packet far larger than the limit set below.
    for (int i = 0; i < 1000; ++i)
        table.SetText(table.AppendRow(), 0, QString(100, u'x'));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A write past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; ignoring it
    // makes the write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // The limit lets the old file size plus 1000 bytes through, so the write starts but cannot
    // finish.
    limited.rlim_cur = static_cast<rlim_t>(before.size() + 1000);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString error;
    const bool saved_ok = table.SaveToFile(path, &error);
    // The limit and the handler are restored before any check, so a failing expectation cannot
    // leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved_ok);
    EXPECT_TRUE(error.contains("T.xml")) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The old file keeps its bytes, so the failed save never replaced it.
    EXPECT_EQ(file.readAll(), before);
    // The failed save leaves no temporary file in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"T.xml"}); // no leftovers
}
