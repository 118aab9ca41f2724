/*
 * Checks that IniText::Decode splits raw file bytes into lines and records the line ending, a
 * leading byte order mark and whether the last line ended with a break. It also checks that Encode
 * rebuilds the exact input bytes from those fields. One round-trip test is run over a table of
 * layouts. Two more tests cover lines that are not UTF-8, which are read as Windows-1251, and
 * check that an IniText built in code is written as UTF-8.
 */
#include "platform/ini/initext.h"

#include <gtest/gtest.h>

using vardomel::IniText;

namespace {

// One file layout: the raw bytes and every field Decode must produce from them; name becomes the
// gtest name, so it must be a unique identifier.
struct LayoutCase
{
    const char* name;
    QByteArray bytes;
    QStringList lines;
    QString lineEnding;
    bool byteOrderMark;
    bool endsWithLineBreak;
};

class IniTextLayout : public ::testing::TestWithParam<LayoutCase>
{
};

// Decode must keep everything Encode needs: "[A]\n\n\nk=v\n\n" gives five lines ending in "",
// joined by "\n" plus the final break, which are the same 11 bytes again.
TEST_P(IniTextLayout, DecodesAndEncodesBackToTheSameBytes)
{
    const LayoutCase& c = GetParam();
    const IniText text = IniText::Decode(c.bytes);
    EXPECT_EQ(text.lines, c.lines);
    EXPECT_EQ(text.lineEnding, c.lineEnding);
    EXPECT_EQ(text.byteOrderMark, c.byteOrderMark);
    EXPECT_EQ(text.endsWithLineBreak, c.endsWithLineBreak);
    EXPECT_EQ(text.Encode(), c.bytes);
}

// "Empty" fixes the defaults: no lines, CRLF and a final break, yet Encode gives no bytes; in
// "ByteOrderMarkTwiceAtTheStart" only the first mark is taken off, and the second starts the first
// line as U+FEFF.
INSTANTIATE_TEST_SUITE_P(
    Files, IniTextLayout,
    ::testing::Values(
        LayoutCase{"Crlf", "[A]\r\nk=v\r\n", {"[A]", "k=v"}, "\r\n", false, true},
        LayoutCase{"Lf", "[A]\nk=v\n", {"[A]", "k=v"}, "\n", false, true},
        LayoutCase{"NoFinalBreak", "[A]\r\nk=v", {"[A]", "k=v"}, "\r\n", false, false},
        LayoutCase{
            "BlankLinesKept", "[A]\n\n\nk=v\n\n", {"[A]", "", "", "k=v", ""}, "\n", false, true},
        LayoutCase{"ByteOrderMark", "\xEF\xBB\xBF[A]\r\n", {"[A]"}, "\r\n", true, true},
        LayoutCase{"ByteOrderMarkInsideIsText",
                   "[A]\r\n\xEF\xBB\xBFk=v\r\n",
                   {"[A]", QStringLiteral("\uFEFFk=v")},
                   "\r\n",
                   false,
                   true},
        LayoutCase{"ByteOrderMarkTwiceAtTheStart",
                   "\xEF\xBB\xBF\xEF\xBB\xBF[A]\n",
                   {QStringLiteral("\uFEFF[A]")},
                   "\n",
                   true,
                   true},
        LayoutCase{"Empty", "", {}, "\r\n", false, true},
        // Only the mark at the very start of the file is one; elsewhere it is a character.
        LayoutCase{"MarkOnALaterLineIsText",
                   "\xEF\xBB\xBF[A]\r\n\xEF\xBB\xBFk=v\r\n",
                   {"[A]", QStringLiteral("\uFEFFk=v")},
                   "\r\n",
                   true,
                   true},
        // A CR that is not part of the file's line break belongs to its line.
        LayoutCase{"CrInAFileOfLf", "[A]\nk=v\r\n", {"[A]", "k=v\r"}, "\n", false, true},
        LayoutCase{"CrAtTheUnendedEnd", "[A]\r\nk=v\r", {"[A]", "k=v\r"}, "\r\n", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines are decoded one by one, so a UTF-8 line and a Windows-1251 line can sit in the same file.
TEST(IniText, ReadsLinesThatAreNotUtf8AsWindows1251)
{
    // "Имя" in Windows-1251 on the second line, the first line in UTF-8.
    const QByteArray bytes = "[\xD0\x90]\r\nname=\xC8\xEC\xFF\r\n";
    const IniText text = IniText::Decode(bytes);
    // Asserted so the indexed reads below never go past a shorter list.
    ASSERT_EQ(text.lines.size(), 2);
    EXPECT_EQ(text.lines[0], QStringLiteral("[А]"));
    EXPECT_EQ(text.lines[1], QStringLiteral("name=Имя"));
}

// A default IniText encodes with CRLF breaks, a final break and no mark, the same defaults the
// "Empty" case decodes to.
TEST(IniText, EncodesAsUtf8)
{
    IniText text;
    text.lines = {QStringLiteral("[Раздел]"), QStringLiteral("ключ=значение")};
    EXPECT_EQ(text.Encode(), QStringLiteral("[Раздел]\r\nключ=значение\r\n").toUtf8());
}

} // namespace
