#include "commandsfixture.h"

#include "platform/ui/twopicturetree.h"

#include <QCloseEvent>

namespace {

const QStringList kProjects{"Main library", "NORDA", "Projects"};

} // namespace

class LogOffTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        LogOnManager();
        SelectFolder(kProjects);
        readMe = CachedDocument("Read me", Cache->CurrentFolder.FOLDID)->DOCID;
        Cache->OpenedDocuments.push_back(
            {QStringLiteral("Readme.txt"), {RecordKind::Document, readMe}});
        // Somewhere else is current when the user logs off.
        SelectFolder({"Main library", "NORDA", "Contracts"});
    }
    int readMe = -1;
};

TEST_F(LogOffTest, IgnoreCompletesTheLogOffAndEmptiesTheWindow)
{
    Click("btnDisconnect");
    EXPECT_FALSE(Cache->Connected());
    EXPECT_TRUE(ModalWindows.contains("TfrmDocsOpend"));
    EXPECT_EQ(Tree("trvFolders")->topLevelItemCount(), 0);
    EXPECT_EQ(Tree("lvwDocs")->topLevelItemCount(), 0);
    EXPECT_TRUE(Cache->FolderCache.empty());
    EXPECT_TRUE(Child<QWidget>("btnConnect")->isEnabled());
    EXPECT_FALSE(Child<QWidget>("btnDeleteFLD")->isEnabled());
}

TEST_F(LogOffTest, ReturnCancelsTheLogOffAndShowsTheChosenDocument)
{
    ReturnToOpenedDocument = true;
    Click("mniDisconnect");
    ASSERT_TRUE(Cache->Connected());
    EXPECT_EQ(Cache->CurrentDocument.DOCID, readMe);
    auto* tree = Child<vardomel::TwoPictureTree>("trvFolders");
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(vardomel::TwoPictureTree::KeyOf(tree->currentItem()).Id, Cache->CurrentFolder.FOLDID);
    EXPECT_NE(Child<vardomel::TwoPictureTree>("lvwDocs")->FindItem(
                  {static_cast<int>(RecordKind::Document), readMe}),
              nullptr);
    EXPECT_FALSE(Child<QWidget>("btnConnect")->isEnabled());
    EXPECT_TRUE(Child<QWidget>("btnDisconnect")->isEnabled());
}

TEST_F(LogOffTest, ExitWithAReturnToADocumentKeepsTheWindowOpen)
{
    ReturnToOpenedDocument = true;
    Click("btnExit");
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Cache->Connected());

    ReturnToOpenedDocument = false;
    Click("mniExit");
    EXPECT_FALSE(Window->isVisible());
    EXPECT_FALSE(Cache->Connected());
}
