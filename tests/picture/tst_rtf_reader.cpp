/*
 * Tests ReadRtf on several kinds of input: plain text with paragraph and special-character
 * escapes, skipping of destination groups, per-group character formats, and binary data the file
 * announces. It also checks that broken or too deeply nested input is refused, in which case the
 * result must not be Ok, must hold no paragraphs and must carry an error text.
 */
#include "platform/picture/rtfreader.h"

#include <gtest/gtest.h>

using vardomel::ReadRtf;
using vardomel::RtfResult;

namespace {

QString Text(const char* rtf)
{
    // EXPECT, not ASSERT: a failed read is reported with its error, and whatever text the result
    // holds is still returned.
    const RtfResult result = ReadRtf(QByteArray(rtf));
    EXPECT_TRUE(result.Ok) << rtf << ": " << result.Error.toStdString();
    return result.Document.PlainText();
}

TEST(RtfReader, ReadsTextParagraphsAndEscapes)
{
    struct Case
    {
        const char* Rtf;
        QString Expected;
    };
    const Case cases[] = {
        {"{\\rtf1 Hello}", "Hello"},
        {"{\\rtf1 one\\par two\\par}", "one\ntwo"},
        {"{\\rtf1 a\\line b}", "a\nb"},
        {"{\\rtf1 \\{\\}\\\\}", "{}\\"},
        {"{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}", QString::fromUtf8("café")},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", QString::fromUtf8("При")},
        {"{\\rtf1 \\u1055?\\u-3913?x}", QString::fromUtf8("П\uf0b7x")},
        {"{\\rtf1\\uc2 \\u1055\\'3f\\'3fx}", QString::fromUtf8("Пx")},
        {"{\\rtf1\\uc0 \\u1055 x}", QString::fromUtf8("Пx")},
        {"{\\rtf1 a\\tab b\\~c}", QString::fromUtf8("a\tb\u00a0c")},
        {"{\\rtf1 a\\cell b\\cell\\row c}", "a\tb\t\nc"},
        {"{\\rtf1 \\ldblquote x\\rdblquote\\emdash y}", QString::fromUtf8("\u201cx\u201d\u2014y")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.Rtf), c.Expected) << c.Rtf;
}

TEST(RtfReader, SkipsDestinationsInNestedGroups)
{
    // Font and colour tables, \* destinations, \info and \header are all dropped along with their
    // nested groups. Only the body and its formatting groups give text.
    const char* rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}"
                      "{\\colortbl;\\red255\\green0\\blue0;}{\\*\\generator Writer 1.0;}"
                      "{\\info{\\title Secret}}{\\header Page head\\par}"
                      "Body {\\b bold {\\i both}} {\\*\\unknown hidden {deep}}end}";
    EXPECT_EQ(Text(rtf), "Body bold both end");
}

TEST(RtfReader, KeepsCharacterFormatsPerGroup)
{
    // Closing a group restores the outer formats (size 20, not bold), and \b0 turns bold off
    // without any group.
    const RtfResult result =
        ReadRtf("{\\rtf1\\fs20 plain {\\b\\fs32 big bold}{\\i\\ul it}\\b0 after\\par}");
    ASSERT_TRUE(result.Ok);
    ASSERT_EQ(result.Document.Paragraphs.size(), 1u);
    const auto& runs = result.Document.Paragraphs[0].Runs;
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0], (vardomel::RtfRun{"plain ", false, false, false, 20}));
    EXPECT_EQ(runs[1], (vardomel::RtfRun{"big bold", true, false, false, 32}));
    EXPECT_EQ(runs[2], (vardomel::RtfRun{"it", false, true, true, 20}));
    EXPECT_EQ(runs[3], (vardomel::RtfRun{"after", false, false, false, 20}));
}

TEST(RtfReader, SkipsBinaryDataItAnnounces)
{
    QByteArray rtf("{\\rtf1 a{\\*\\blip\\bin4 ");
    // \bin4 takes the next four bytes as data, braces and backslash included.
    rtf += QByteArray("\x7b\x7d\\x", 4); // braces inside the binary data do not count
    rtf += "}b}";
    const RtfResult result = ReadRtf(rtf);
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_EQ(result.Document.PlainText(), "ab");
}

TEST(RtfReader, RefusesBrokenFiles)
{
    const char* broken[] = {
        "",
        "Hello",                       // not rich text
        "{\\rtf1 Hello",               // a group that never closes: truncated
        "{\\rtf1 {\\b Hello}",         // an inner one closed, the outer not
        "{\\rtf1 caf\\'e",             // ends inside an escape
        "{\\rtf1 \\'zz}",              // escape not hexadecimal
        "{\\rtf1 \\bin999 abc}",       // binary data longer than the file
        "{\\rtf1 \\fs99999999999999}", // absurd number
        "{\\rtf1 \\",                  // ends inside a control word
    };
    for (const char* rtf : broken) {
        const RtfResult result = ReadRtf(QByteArray(rtf));
        EXPECT_FALSE(result.Ok) << rtf;
        EXPECT_TRUE(result.Document.Paragraphs.empty()) << rtf;
        EXPECT_FALSE(result.Error.isEmpty()) << rtf;
    }
}

TEST(RtfReader, RefusesGroupsNestedTooDeep)
{
    // 100000 nested groups must be refused, while 100 are read; the extra closing brace ends the
    // \rtf1 group.
    const QByteArray deep = "{\\rtf1 " + QByteArray(100000, '{') + QByteArray(100001, '}');
    EXPECT_FALSE(ReadRtf(deep).Ok);
    const QByteArray fine = "{\\rtf1 " + QByteArray(100, '{') + "x" + QByteArray(101, '}');
    EXPECT_EQ(Text(fine.constData()), "x");
}

} // namespace
