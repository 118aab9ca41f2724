#include "commandsfixture.h"

#include "client/shell/ufrmARCHIVECommands.h"

#include <QTabWidget>

#include <algorithm>

namespace {

const QStringList kNorda{"Main library", "NORDA"};

} // namespace

TEST(PasteDestinationTest, KindMustFitTheFocusContext)
{
    struct Case
    {
        int Kind;
        int Context;
        bool Fits;
    };
    const Case cases[] = {
        {1, 4, true}, {1, 5, false},  {2, 4, true},  {2, 5, true},  {2, 6, false},
        {3, 6, true}, {3, 7, false},  {4, 7, true},  {4, 6, false}, // signatures on attributes
        {4, 5, true}, {-1, 4, false}, {2, 8, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasteDestinationFits(c.Kind, c.Context), c.Fits) << c.Kind << "/" << c.Context;
}

TEST(ClipboardSourceTest, DetailContextsFollowThePageShown)
{
    EXPECT_EQ(ClipboardSourceFor(4, false, false), ClipboardSource::Folder);
    EXPECT_EQ(ClipboardSourceFor(5, false, false), ClipboardSource::Documents);
    EXPECT_EQ(ClipboardSourceFor(6, true, false), ClipboardSource::Attributes);
    EXPECT_EQ(ClipboardSourceFor(6, false, true), ClipboardSource::Signatures);
    EXPECT_EQ(ClipboardSourceFor(7, false, false), ClipboardSource::None); // versions page
    EXPECT_EQ(ClipboardSourceFor(8, false, false), ClipboardSource::None);
}

class ClipboardCommandTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        LogOnManager();
    }
    void FillClipboardWithSomething()
    {
        Cache->ClipboardList = {{RecordKind::Folder, Cache->FolderCache.front()->FOLDID}};
    }
};

TEST_F(ClipboardCommandTest, CopyFollowsItsStateInTheToolBarAndBothMenus)
{
    SelectFolder(kNorda + QStringList{"Projects"});
    const int folderId = Cache->CurrentFolder.FOLDID;
    const int readMe = CachedDocument("Read me", folderId)->DOCID;
    const int photo = CachedDocument("Office photo", folderId)->DOCID;
    const char* copies[] = {"btnCopyToclplist", "mniCopyToclplist", "mnuCopyToclplist"};

    SelectDocuments({readMe});
    for (const char* name : copies)
        EXPECT_TRUE(Enabled(name)) << name;
    Click("mnuCopyToclplist");
    EXPECT_EQ(Cache->ClipboardList, (std::vector<RecordRef>{{RecordKind::Document, readMe}}));
    EXPECT_EQ(Cache->ClipboardKind().Kind, 2);

    // Several documents make no current document: Copy and Cut take them all, the commands
    // on one document are off.
    Cache->ClipboardList.clear();
    SelectDocuments({photo, readMe});
    ASSERT_LT(Cache->CurrentDocument.DOCID, 0);
    for (const char* name : copies)
        EXPECT_TRUE(Enabled(name)) << name;
    for (const char* name : {"btnCutToclplist", "mniCutToclplist", "mnuCutToclplist"})
        EXPECT_TRUE(Enabled(name)) << name;
    for (const char* name : {"btnUpdElem", "btnSaveBody", "btnDeleteFLD", "btnQwickView"})
        EXPECT_FALSE(Enabled(name)) << name;
    Click("mnuCopyToclplist");
    const std::vector<RecordRef> both{{RecordKind::Document, readMe},
                                      {RecordKind::Document, photo}};
    EXPECT_TRUE(std::is_permutation(Cache->ClipboardList.begin(), Cache->ClipboardList.end(),
                                    both.begin(), both.end()));
}

TEST_F(ClipboardCommandTest, CutOfAFolderSetsTheMoveFlag)
{
    SelectFolder(kNorda + QStringList{"Contracts", "2024"});
    const int yearId = Cache->CurrentFolder.FOLDID;
    Click("btnCutToclplist");
    const std::vector<RecordRef> expected{{RecordKind::Folder, yearId}};
    EXPECT_EQ(Cache->ClipboardList, expected);
    EXPECT_TRUE(Window->ClipboardMoves());
}

TEST_F(ClipboardCommandTest, AFolderBelowALibraryEmptiesTheClipboardAndAddsNothing)
{
    SelectFolder(kNorda);
    ASSERT_LT(Cache->CurrentFolder.FOLDMASTERID, 100);
    FillClipboardWithSomething();
    Click("btnCopyToclplist");
    EXPECT_TRUE(Cache->ClipboardList.empty());
}

TEST_F(ClipboardCommandTest, CopyInTheVersionListEmptiesTheClipboard)
{
    SelectFolder(kNorda + QStringList{"Contracts", "2024"});
    const int contract = CachedDocument("Supply contract", Cache->CurrentFolder.FOLDID)->DOCID;
    SelectDocuments({contract});
    Enter(Tree("lvwVersions"));
    ASSERT_EQ(Cache->FocusContext, 8);
    FillClipboardWithSomething();
    Click("btnCopyToclplist");
    EXPECT_TRUE(Cache->ClipboardList.empty());
}

TEST_F(ClipboardCommandTest, CopyInTheAttributeListTakesTheSelectedAttributes)
{
    SelectFolder(kNorda + QStringList{"Contracts", "2024"});
    const int contract = CachedDocument("Supply contract", Cache->CurrentFolder.FOLDID)->DOCID;
    SelectDocuments({contract});
    Child<QTabWidget>("pgsAttrs")->setCurrentIndex(0);
    QTreeWidget* attributes = Tree("lvwAttrs");
    ASSERT_GT(attributes->topLevelItemCount(), 1);
    Enter(attributes);
    ASSERT_EQ(Cache->FocusContext, 6);
    attributes->topLevelItem(1)->setSelected(true);

    Click("btnCopyToclplist");

    ASSERT_EQ(Cache->ClipboardList.size(), 1u);
    EXPECT_EQ(Cache->ClipboardList[0].Kind, RecordKind::Attribute);
    const TATTRIBUTES* copied = Cache->AttributeCache.FindById(Cache->ClipboardList[0].Id);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->ATRMASTERID, contract);
}
