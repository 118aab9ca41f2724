#include "commandsfixture.h"

#include "client/shell/ufrmARCHIVECommands.h"
#include "platform/core/messageseam.h"
#include "platform/ui/twopicturetree.h"

#include <QDir>
#include <QFile>

namespace Box = vardomel::MessageBoxSeam;

namespace {

const QStringList kCorrespondence{"Main library", "NORDA", "Correspondence"};
const QStringList kContracts{"Main library", "NORDA", "Contracts"};

TFOLDER Folder(int id, int lifeState, const char* code = "F")
{
    TFOLDER folder;
    folder.FOLDID = id;
    folder.FOLDLIFESTTUS = lifeState;
    folder.FOLDCODE = QLatin1String(code);
    return folder;
}

TDOCUMENT Document(int id, int lifeState, const char* code = "D")
{
    TDOCUMENT document;
    document.DOCID = id;
    document.DOCLIFESTUS = lifeState;
    document.DOCCODELOCAL = QLatin1String(code);
    return document;
}

} // namespace

TEST(DeletionTargetTest, OnlyOrdinaryFoldersFrom200AndOrdinaryDocuments)
{
    struct Case
    {
        int Context;
        TFOLDER Folder;
        TDOCUMENT Document;
        int Kind;
    };
    const Case cases[] = {
        {4, Folder(401, 1503), Document(-1, 0), 1},
        {4, Folder(401, 1521), Document(-1, 0), 1},
        {4, Folder(199, 1503), Document(-1, 0), 0}, // system, library or domain range
        {4, Folder(401, 1504), Document(-1, 0), 0}, // locked for editing
        {4, Folder(401, 1502), Document(-1, 0), 0}, // domain folder
        {5, Folder(401, 1503), Document(900, 1503), 2},
        {5, Folder(401, 1503), Document(900, 1522), 2},
        {5, Folder(401, 1503), Document(900, 1546), 0}, // old version
        {5, Folder(401, 1503), Document(900, 1504), 0},
        {5, Folder(401, 1503), Document(-1, 1503), 0},
        {6, Folder(401, 1503), Document(900, 1503), 0},
        {8, Folder(401, 1503), Document(900, 1503), 0},
    };
    for (const Case& c : cases) {
        const DeletionTarget target = DeletionTargetFor(c.Context, c.Folder, c.Document);
        EXPECT_EQ(target.Kind, c.Kind)
            << c.Context << " " << c.Folder.FOLDLIFESTTUS << " " << c.Document.DOCLIFESTUS;
    }
    EXPECT_EQ(DeletionQuestion(DeletionTargetFor(4, Folder(401, 1503, "Offers"), Document(-1, 0))),
              "You are about to delete Drawer/Folder \"Offers\"");
    EXPECT_EQ(DeletionQuestion(DeletionTargetFor(5, Folder(401, 1503), Document(9, 1503, "Memo"))),
              "You are about to delete Document \"Memo\"");
}

class DeleteCommandTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        LogOnManager();
    }

    // The price list in Correspondence, current in the document list.
    int SelectPriceList()
    {
        SelectFolder(kCorrespondence);
        const TDOCUMENT* prices = CachedDocument("Price list 2024", Cache->CurrentFolder.FOLDID);
        EXPECT_NE(prices, nullptr);
        if (!prices)
            return -1;
        const int id = prices->DOCID;
        SelectDocuments({id});
        EXPECT_EQ(Cache->CurrentDocument.DOCID, id);
        EXPECT_EQ(Cache->FocusContext, 5);
        return id;
    }
};

TEST_F(DeleteCommandTest, YesDeletesTheDocumentOnDiskAndEverythingThatNamedIt)
{
    const int priceList = SelectPriceList();
    const int folderId = Cache->CurrentFolder.FOLDID;
    ASSERT_TRUE(AddBookmark(*Cache));
    Click("btnCopyToclplist");
    ASSERT_EQ(Cache->ClipboardList.size(), 1u);
    const QString body = Dir.filePath(QStringLiteral("DBfiles/BLOBs/DNT%1.blb").arg(priceList));
    ASSERT_TRUE(QFile::exists(body));

    auto* list = Child<vardomel::TwoPictureTree>("lvwDocs");
    const int rowsBefore = list->topLevelItemCount();
    ASSERT_GT(Child<QTreeWidget>("lvwAttrs")->topLevelItemCount(), 0);

    Answers = {Box::AnswerYes};
    Click("btnDeleteFLD");

    // The other documents stay listed; the details of the deleted one are gone.
    EXPECT_EQ(list->topLevelItemCount(), rowsBefore - 1);
    EXPECT_EQ(Child<QTreeWidget>("lvwAttrs")->topLevelItemCount(), 0);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "You are about to delete Document \"Price list 2024\"");
    EXPECT_EQ(Boxes[0].Type, Box::Warning);
    EXPECT_EQ(Boxes[0].Buttons, Box::Yes | Box::Abort | Box::DefaultButton(Box::Abort));
    EXPECT_FALSE(RowOnDisk(TdmFiles::DOCUMENTS_FILE, "DOCID", priceList));
    EXPECT_FALSE(QFile::exists(body));
    EXPECT_FALSE(Cache->DocumentCache.ContainsId(priceList));
    EXPECT_TRUE(Cache->Bookmarks.empty());
    EXPECT_TRUE(Cache->ClipboardList.empty());
    for (const auto& attribute : Cache->AttributeCache)
        EXPECT_FALSE(attribute->ATRMASTESSNS == 2 && attribute->ATRMASTERID == priceList);
    EXPECT_EQ(Cache->CurrentFolder.FOLDID, folderId);
    EXPECT_EQ(Cache->CurrentDocument.DOCID, -1);
    EXPECT_EQ(Child<vardomel::TwoPictureTree>("lvwDocs")->FindItem(
                  {static_cast<int>(RecordKind::Document), priceList}),
              nullptr);
    EXPECT_FALSE(Cache->Busy);
}

TEST_F(DeleteCommandTest, AnyAnswerButYesDeletesNothing)
{
    for (const int answer : {int(Box::AnswerAbort), int(Box::AnswerNo), int(Box::AnswerCancel)}) {
        const int priceList = SelectPriceList();
        Answers = {answer};
        Click("btnDeleteFLD");
        EXPECT_TRUE(RowOnDisk(TdmFiles::DOCUMENTS_FILE, "DOCID", priceList)) << answer;
        EXPECT_TRUE(Cache->DocumentCache.ContainsId(priceList)) << answer;
        EXPECT_EQ(Cache->CurrentDocument.DOCID, priceList) << answer;
    }
    EXPECT_EQ(Boxes.size(), 3u);
}

TEST_F(DeleteCommandTest, DeletingAFolderDropsItsCachedSubtreeBookmarksAndClipboard)
{
    TFOLDER* contracts = OpenFolderPath(kContracts);
    ASSERT_NE(contracts, nullptr);
    const int contractsId = contracts->FOLDID;
    const int parentId = contracts->FOLDMASTERID;
    TFOLDER* year = OpenFolderPath(kContracts + QStringList{"2024"});
    ASSERT_NE(year, nullptr);
    const int yearId = year->FOLDID;
    const TDOCUMENT* contract = CachedDocument("Supply contract", yearId);
    ASSERT_NE(contract, nullptr);
    const int contractId = contract->DOCID;
    std::vector<int> versions;
    for (const auto& document : Cache->DocumentCache) {
        if (document->DOCSUCSORID == contractId && document->DOCLIFESTUS == 1546)
            versions.push_back(document->DOCID);
    }
    ASSERT_EQ(versions.size(), 2u);
    Cache->Bookmarks.push_back({QStringLiteral("2024"), {RecordKind::Folder, yearId}});
    Cache->Bookmarks.push_back({QStringLiteral("Contract"), {RecordKind::Document, contractId}});
    Cache->Bookmarks.push_back({QStringLiteral("NORDA"), {RecordKind::Folder, parentId}});
    Cache->ClipboardList = {{RecordKind::Document, contractId}};

    SelectFolder(kContracts);
    Answers = {Box::AnswerYes};
    Click("mniDeleteFLD");

    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "You are about to delete Drawer/Folder \"Contracts\"");
    for (const int id : {contractsId, yearId}) {
        EXPECT_FALSE(RowOnDisk(TdmFiles::FOLDERS_FILE, "FOLDID", id)) << id;
        EXPECT_FALSE(Cache->FolderCache.ContainsId(id)) << id;
    }
    EXPECT_FALSE(RowOnDisk(TdmFiles::DOCUMENTS_FILE, "DOCID", contractId));
    EXPECT_FALSE(Cache->DocumentCache.ContainsId(contractId));
    for (const int version : versions)
        EXPECT_FALSE(Cache->DocumentCache.ContainsId(version)) << version;
    for (const auto& owner : Cache->OwnerCache)
        EXPECT_NE(owner->WRMASTER, contractsId);
    for (const auto& stamp : Cache->StampCache)
        EXPECT_NE(stamp->STMASTERID, contractId);
    ASSERT_EQ(Cache->Bookmarks.size(), 1u);
    EXPECT_EQ(Cache->Bookmarks[0].Record.Id, parentId);
    EXPECT_TRUE(Cache->ClipboardList.empty());
    EXPECT_EQ(Cache->CurrentFolder.FOLDID, parentId);
    EXPECT_EQ(Cache->CurrentDocument.DOCID, -1);
    EXPECT_EQ(Child<vardomel::TwoPictureTree>("trvFolders")
                  ->FindItem({static_cast<int>(RecordKind::Folder), contractsId}),
              nullptr);
}

TEST_F(DeleteCommandTest, ARefusedDeleteShowsTheArchiveErrorAndKeepsTheSession)
{
    const int priceList = SelectPriceList();
    // A directory where the documents file is renamed to makes every save of it fail.
    const QString documentsFile = Dir.filePath(QStringLiteral("DBfiles/DOCUMENTS.xml"));
    ASSERT_TRUE(QFile::remove(documentsFile));
    ASSERT_TRUE(QDir().mkdir(documentsFile));

    Answers = {Box::AnswerYes};
    Click("btnDeleteFLD");

    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[1].Type, Box::Error);
    EXPECT_EQ(Boxes[1].Buttons, Box::Abort);
    EXPECT_TRUE(Cache->DocumentCache.ContainsId(priceList));
    EXPECT_EQ(Cache->CurrentDocument.DOCID, priceList);
    EXPECT_FALSE(Cache->Busy);
}

TEST_F(DeleteCommandTest, BusyShowsNotConnectedAndAsksNothing)
{
    const int priceList = SelectPriceList();
    Cache->Busy = true;
    Click("btnDeleteFLD");
    Cache->Busy = false;
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Not connected");
    EXPECT_EQ(Boxes[0].Type, Box::Error);
    EXPECT_TRUE(RowOnDisk(TdmFiles::DOCUMENTS_FILE, "DOCID", priceList));
}
