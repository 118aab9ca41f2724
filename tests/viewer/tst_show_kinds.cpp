/*
 * Tests how a document is matched to a way of showing it. FindShowKind picks a registration for a
 * machine and extension, ChooseQuickView picks body or thumbnail, ShowKindOfType judges one chosen
 * registration in a mode, and ShowTypeMenuEntries builds the menu list. The fixture creates one
 * empty file in a temporary folder, so Program() exists on disk while Missing() does not, which
 * lets tests tell an installed program from a removed one.
 */
#include "client/dialogs/uShowKinds.h"

#include "showtyperows.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ShowKinds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Opening for writing creates the empty file, and existing is all the tests need.
        QFile file(Program());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QString Program() const { return dir.filePath("viewer program"); }
    QString Missing() const { return dir.filePath("removed program"); }

    TSHOWTYPE& Add(int id, const QString& machine, int clientId, const QString& extension, int kind,
                   const QString& command, const QString& editor)
    {
        return AddShowType(list, id, machine, clientId, extension, kind, command, editor);
    }

    // The document always has id 500, and a size of zero marks an empty body or thumbnail.
    static TDOCUMENT Document(const QString& body, qint64 bodySize, const QString& thumb = {},
                              qint64 thumbSize = 0)
    {
        TDOCUMENT document;
        document.DOCID = 500;
        document.BodyExtension = body;
        document.BodySize = bodySize;
        document.ThumbExtension = thumb;
        document.ThumbSize = thumbSize;
        return document;
    }

    QTemporaryDir dir;
    TShowTypeList list;
};

TEST_F(ShowKinds, FindShowKindPerExtensionAndMachine)
{
    Add(101, "", -1, ".TXT", 701, "", "");
    Add(102, "", -1, ".JPG", 701, "", Program());
    Add(103, "OFFICE-PC", -1, ".JPG", 703, Program(), Missing()); // this machine's own wins
    Add(104, "", -1, ".PDF", 704, Program(), "");
    Add(105, "", -1, ".DOC", 703, Missing(), "");
    Add(106, "", -1, ".XYZ", 701, "", "");
    Add(107, "", -1, ".ODD", 999, Program(), "");
    Add(108, "OTHER-PC", -1, ".BMP", 701, "", "");

    struct Case
    {
        const char* Machine;
        const char* Extension;
        int Kind;
        bool HasProgram;
        bool HasEditor;
    };
    // Traced: machine and extension are trimmed and compared ignoring case, and a missing dot
    // ("txt") still matches. An own .JPG with an existing program gives the external viewer, while
    // elsewhere the every-computer .JPG gives kind 4 with its editor. A stored command that no
    // longer exists gives ShowMissingProgram.
    const Case cases[] = {
        {"office-pc ", "txt", ShowRichText, false, false},
        {"OFFICE-PC", ".JPG", ShowExternalViewer, true, false},
        {"ELSEWHERE", ".jpg", 4, false, true},
        {"ELSEWHERE", " .Pdf ", ShowExternalEditor, true, false},
        {"ELSEWHERE", ".doc", ShowMissingProgram, false, false},
        {"ELSEWHERE", ".xyz", ShowNothing, false, false}, // built in, but no picture type
        {"ELSEWHERE", ".odd", ShowNothing, false, false}, // an unknown stored kind
        {"ELSEWHERE", ".bmp", ShowNothing, false, false}, // another machine's registration
        {"OTHER-PC", ".bmp", 3, false, false},
        {"ELSEWHERE", ".gif", ShowNothing, false, false}, // nothing registered
    };
    for (const Case& c : cases) {
        const ShowKindChoice choice = FindShowKind(list, c.Machine, c.Extension);
        EXPECT_EQ(choice.Kind, c.Kind) << c.Machine << " " << c.Extension;
        // Only whether a path was found is checked, not its value.
        EXPECT_EQ(!choice.Program.isEmpty(), c.HasProgram) << c.Machine << " " << c.Extension;
        EXPECT_EQ(!choice.EditorPath.isEmpty(), c.HasEditor) << c.Machine << " " << c.Extension;
    }
}

TEST_F(ShowKinds, QuickViewPrefersAUsableThumbnail)
{
    Add(101, "", -1, ".JPG", 701, "", "");
    Add(102, "", -1, ".PDF", 704, Missing(), "");
    Add(103, "", -1, ".TXT", 701, "", "");

    // A picture thumbnail of a document of another type is what the quick view shows.
    QuickViewChoice chosen = ChooseQuickView(list, "PC", Document("pdf", 100, ".jpg", 10));
    EXPECT_EQ(chosen.Part, ThumbnailPart);
    EXPECT_EQ(chosen.Choice.Kind, 4);
    // A removed program is no choice: without a thumbnail the default picture is shown.
    chosen = ChooseQuickView(list, "PC", Document("pdf", 100));
    EXPECT_EQ(chosen.Part, BodyPart);
    EXPECT_EQ(chosen.Choice.Kind, ShowNothing);
    // An empty thumbnail does not count.
    chosen = ChooseQuickView(list, "PC", Document("txt", 100, ".jpg", 0));
    EXPECT_EQ(chosen.Part, BodyPart);
    EXPECT_EQ(chosen.Choice.Kind, ShowRichText);
    // An empty body is nothing.
    EXPECT_EQ(ChooseQuickView(list, "PC", Document("txt", 0)).Choice.Kind, ShowNothing);
}

// In mode 2, a registration counts only through an existing editor path, so 102 is missing there
// although its command exists, while built-in 101 works through its editor.
TEST_F(ShowKinds, ShowKindOfAChosenRegistration)
{
    const TSHOWTYPE& builtIn = Add(101, "", -1, ".RTF", 701, "", Program());
    const TSHOWTYPE& viewer = Add(102, "PC", 1, ".RTF", 704, Program(), "Writer");
    const TSHOWTYPE& removed = Add(103, "PC", 1, ".RTF", 703, Missing(), "Old");
    const TSHOWTYPE& editor = Add(104, "PC", 2, ".RTF", 704, Program(), "Writer");
    const TDOCUMENT rtf = Document("rtf", 10);

    struct Case
    {
        const TSHOWTYPE* Registration;
        int Mode;
        int Kind;
    };
    const Case cases[] = {
        {&builtIn, 1, ShowRichText},       {&viewer, 1, ShowExternalEditor},
        {&removed, 1, ShowMissingProgram}, {&builtIn, 2, ShowExternalEditor}, // its editor
        {&editor, 2, ShowExternalEditor},  {&viewer, 2, ShowMissingProgram},  // not an editor
        {&removed, 2, ShowMissingProgram},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShowKindOfType(rtf, *c.Registration, c.Mode, BodyPart).Kind, c.Kind)
            << c.Registration->SHID << " mode " << c.Mode;
    }
    // An empty body counts as missing even under the built-in registration. A JPG body under the
    // .RTF registration still gets kind 4, so the body's own extension decides.
    EXPECT_EQ(ShowKindOfType(Document("rtf", 0), builtIn, 1, BodyPart).Kind, ShowMissingProgram);
    EXPECT_EQ(ShowKindOfType(Document("JPG", 5), builtIn, 1, BodyPart).Kind, 4);
}

TEST_F(ShowKinds, MenuEntriesStartWithTheDefault)
{
    Add(101, "", -1, ".RTF", 701, "", "");
    Add(102, "PC", 1, ".RTF", 704, Program(), " zeta viewer");
    Add(103, "PC", 1, ".RTF", 704, Program(), "Alpha viewer");
    Add(104, "PC", 2, ".RTF", 704, Program(), "Editor");
    Add(105, "OTHER", 1, ".RTF", 704, Program(), "Not here");
    const TDOCUMENT rtf = Document(".rtf", 10);

    // The machine is compared ignoring case. Default with the type id comes first, then the extras
    // trimmed, upper-cased and sorted, so " zeta viewer" lands after Alpha, and OTHER's row is
    // excluded.
    const std::vector<ShowTypeEntry> viewers = ShowTypeMenuEntries(list, "pc", rtf, BodyPart, 1);
    ASSERT_EQ(viewers.size(), 3u);
    EXPECT_EQ(viewers[0].Text, "Default");
    EXPECT_EQ(viewers[0].ShowTypeId, 101);
    EXPECT_EQ(viewers[1].Text, "ALPHA VIEWER");
    EXPECT_EQ(viewers[2].Text, "ZETA VIEWER");
    // No editing entries without a default editor; with one, the editors follow it.
    EXPECT_TRUE(ShowTypeMenuEntries(list, "PC", rtf, BodyPart, 2).empty());
    // front() is registration 101, and giving it an editor opens the editing menu: Default, then
    // editor 104.
    list.front()->SHEDEDITOR = Program();
    const std::vector<ShowTypeEntry> editors = ShowTypeMenuEntries(list, "PC", rtf, BodyPart, 2);
    ASSERT_EQ(editors.size(), 2u);
    EXPECT_EQ(editors[1].ShowTypeId, 104);
    // Modes other than 1 and 2, and unregistered extensions, give no entries.
    EXPECT_TRUE(ShowTypeMenuEntries(list, "PC", rtf, BodyPart, 3).empty());
    EXPECT_TRUE(ShowTypeMenuEntries(list, "PC", Document(".doc", 10), BodyPart, 1).empty());
}

} // namespace
