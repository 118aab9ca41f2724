// The templates window's rules that need no archive: shortcut texts, body texts, pictures and
// the level a deletion leaves.

#include "client/templates/uTemplateRules.h"

#include <gtest/gtest.h>

namespace {

using namespace templates;

// Tests the pure rules behind the templates window, each called directly with no archive, window
// or fixture. The rules covered are the shortcut code and name texts, the body text, the state
// picture for a child kind below a parent kind, which kinds may hang below which, the level left
// after a deletion, and which detail rows a level stores. Each test is a table of inputs checked
// against expected outputs.
TEST(TemplateRules, AShortcutCodeKeepsThirtyCharactersAndItsNameAllThirtyThree)
{
    struct Case
    {
        QString Target;
        QString Code;
        QString Name;
    };
    // Worked case: a 30-character target keeps its whole text in the 33-character Name, but only
    // its first 27 characters after the 3-character prefix in the 30-character Code; a target of
    // 27 characters or fewer fits whole in both.
    const QString long27 = QString(27, QLatin1Char('a'));
    const QString long30 = QString(30, QLatin1Char('b'));
    const Case cases[] = {
        {QStringLiteral("Project"), QStringLiteral("F->Project"), QStringLiteral("F->Project")},
        {long27, QStringLiteral("F->") + long27, QStringLiteral("F->") + long27},
        {long27 + QStringLiteral("xyz"), QStringLiteral("F->") + long27,
         QStringLiteral("F->") + long27 + QStringLiteral("xyz")},
        {long30, QStringLiteral("F->") + long30.left(27), QStringLiteral("F->") + long30},
    };
    for (const Case& c : cases) {
        const ShortcutTexts texts = ShortcutTextsFor(QStringLiteral("F->"), c.Target);
        EXPECT_EQ(texts.Code, c.Code) << c.Target.toStdString();
        EXPECT_EQ(texts.Name, c.Name) << c.Target.toStdString();
        EXPECT_LE(texts.Code.size(), 30);
        EXPECT_LE(texts.Name.size(), 33);
    }
}

TEST(TemplateRules, ABodyShowsItsExtensionAndSizeOrAskToBeChosen)
{
    EXPECT_EQ(TemplateBodyText(24576, QStringLiteral("DOC")), QStringLiteral("DOC[24576]"));
    // A size of zero or below gives the prompt text whatever the extension.
    EXPECT_EQ(TemplateBodyText(0, QStringLiteral("DOC")), QStringLiteral("Select>"));
    EXPECT_EQ(TemplateBodyText(-1, QString()), QStringLiteral("Select>"));
    // Five billion exceeds a 32-bit int, so the size is taken as a 64-bit value and printed in
    // full.
    EXPECT_EQ(TemplateBodyText(5'000'000'000LL, QStringLiteral("ISO")),
              QStringLiteral("ISO[5000000000]"));
}

TEST(TemplateRules, StatePicturesDependOnTheParentForTemplatesHeldByTheRoot)
{
    struct Case
    {
        int Child;
        int Id;
        int Parent;
        bool Administrator;
        int Picture;
    };
    // The same child can get different pictures: kind 1511 with id 5 gets 5 below 1501 for an
    // administrator but 4 for anyone else, and 4 below 1500.
    const Case cases[] = {
        {1500, 1, 0, true, 16},      {1500, 3, 1500, true, -1},  {1501, 11, 1500, true, 1},
        {1502, 120, 1501, false, 3}, {1511, 5, 1500, true, 4},   {1511, 5, 1501, true, 5},
        {1511, 5, 1501, false, 4},   {1511, 5, 1502, false, 5},  {1512, 5, 1500, true, 6},
        {1512, 5, 1502, false, 7},   {1513, 5, 1511, true, 10},  {1514, 5, 1513, true, 11},
        {1523, 5, 1511, true, 12},   {1524, 5, 1511, true, 13},  {1531, 5, 1501, false, 8},
        {1532, 5, 1502, false, 9},   {1546, 5, 1503, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TemplateStateImage(c.Child, c.Id, c.Parent, c.Administrator), c.Picture)
            << c.Child << " below " << c.Parent;
}

TEST(TemplateRules, TemplatesHangBelowTheirKindOfParent)
{
    for (int kind : {1511, 1531, 1532}) {
        EXPECT_TRUE(ShowsTemplateBelow(1502, kind));
        EXPECT_FALSE(ShowsTemplateBelow(1511, kind));
    }
    for (int kind : {1513, 1523}) {
        EXPECT_FALSE(ShowsTemplateBelow(1501, kind));
        EXPECT_TRUE(ShowsTemplateBelow(1513, kind));
    }
    EXPECT_TRUE(ShowsTemplateDocumentBelow(1500, 1512));
    EXPECT_FALSE(ShowsTemplateDocumentBelow(1500, 1514));
    EXPECT_TRUE(ShowsTemplateDocumentBelow(1511, 1524));
    EXPECT_FALSE(ShowsTemplateDocumentBelow(1511, 1512));
}

TEST(TemplateRules, ADeletionLeavesTheLevelOfTheParentNode)
{
    // Deleted levels group by the level of their parent node: 2, 31, 32 and 4 return to 1; 3, 13,
    // 5 and 15 return to 2; 6 and 16 return to 3.
    const std::pair<int, int> cases[] = {{2, 1},  {31, 1}, {32, 1}, {4, 1}, {3, 2},
                                         {13, 2}, {5, 2},  {15, 2}, {6, 3}, {16, 3}};
    for (const auto& [deleted, left] : cases)
        EXPECT_EQ(LevelAfterDelete(deleted), left) << deleted;
}

TEST(TemplateRules, OnlyTheRowsALevelStoresAreWritten)
{
    // The arguments are a level and a detail row index; row 4 is stored for level 2 but not for
    // level 3.
    EXPECT_TRUE(StoresRow(2, 4));
    EXPECT_FALSE(StoresRow(3, 4)) << "the Index row of a sub-folder is not stored";
    EXPECT_TRUE(StoresRow(4, 2));
    EXPECT_FALSE(StoresRow(5, 1)) << "the body row is uploaded, not typed";
    EXPECT_FALSE(StoresRow(31, 2));
}

} // namespace
