/*
 * Drives the main window's Move up, Move down and storage-usage commands on the demo archive that
 * CommandsTest prepares. It checks the folder order written to the folders table file, that the
 * moved folder's document list is kept, and the text of the usage message. MoveStorageTest logs on
 * in SetUp before each test and adds two helpers: one finds a folder under Main library/NORDA, the
 * other reads that folder's FOLDLOCORDER from disk. The StorageMessageTest cases call
 * StorageUseMessage directly, without the fixture, to check the opening word for each life state,
 * sizes above 32 bits and the translated pieces.
 */
#include "commandsfixture.h"

#include "client/shell/ufrmARCHIVECommands.h"
#include "platform/core/messageseam.h"
#include "platform/ui/twopicturetree.h"
#include "tests/translate/builtinlanguages.h"

#include <QFileInfo>
#include <QTest>

namespace Box = vardomel::MessageBoxSeam;

namespace {

// Path from the tree root to the NORDA folder; each test appends one child folder code to reach
// the folder it works on.
const QStringList kNorda{"Main library", "NORDA"};

} // namespace

class MoveStorageTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        LogOnManager();
    }

    // Opens Main library/NORDA/<code> and returns its FOLDID, or -1 when the path does not open,
    // so the caller gets a number instead of a null dereference.
    int FolderId(const char* code)
    {
        TFOLDER* folder = OpenFolderPath(kNorda + QStringList{QLatin1String(code)});
        return folder ? folder->FOLDID : -1;
    }
    // Reads FOLDLOCORDER from the folders table file rather than from the cache, so the checks see
    // what the move actually wrote; a lower value places the folder earlier.
    int OrderOnDisk(int folderId)
    {
        return IntegerOnDisk(TdmFiles::FOLDERS_FILE, "FOLDID", folderId, "FOLDLOCORDER");
    }
};

TEST_F(MoveStorageTest, MoveUpAndDownChangeTheFolderOrderOnDisk)
{
    const int contracts = FolderId("Contracts");
    const int correspondence = FolderId("Correspondence");
    // The demo archive lists Contracts before Correspondence. The move checks below only mean
    // something if this holds, so the test stops here otherwise.
    ASSERT_LT(OrderOnDisk(contracts), OrderOnDisk(correspondence));

    SelectFolder(kNorda + QStringList{"Correspondence"});
    // Move up on the selected Correspondence puts it ahead of Contracts. The current folder must
    // stay the moved one, because Move down then acts on it.
    Click("btnMoveUp");
    EXPECT_GT(OrderOnDisk(contracts), OrderOnDisk(correspondence));
    EXPECT_EQ(Cache->CurrentFolder.FOLDID, correspondence);

    Click("mniMoveDown");
    EXPECT_LT(OrderOnDisk(contracts), OrderOnDisk(correspondence));
    // Neither move shows a message box or leaves the session busy.
    EXPECT_TRUE(Boxes.empty());
    EXPECT_FALSE(Cache->Busy);
}

TEST_F(MoveStorageTest, AMovedFolderKeepsItsDocumentListUntilAnotherFolderIsSelected)
{
    const int correspondence = FolderId("Correspondence");
    SelectFolder(kNorda + QStringList{"Correspondence"});
    QTreeWidget* documents = Tree("lvwDocs");
    ASSERT_GT(documents->topLevelItemCount(), 0);
    QStringList listed;
    for (int row = 0; row < documents->topLevelItemCount(); ++row) {
        listed << documents->topLevelItem(row)->text(0);
        // A mark that a list filled again would not carry.
        documents->topLevelItem(row)->setData(0, Qt::UserRole + 77, true);
    }
    const int orderBefore = OrderOnDisk(correspondence);

    // The order value must drop, which puts the folder earlier, while both the cache and the
    // folder tree keep it current.
    Click("btnMoveUp");
    ASSERT_LT(OrderOnDisk(correspondence), orderBefore);
    EXPECT_EQ(Cache->CurrentFolder.FOLDID, correspondence);
    EXPECT_EQ(vardomel::TwoPictureTree::KeyOf(Tree("trvFolders")->currentItem()).Id,
              correspondence);
    // The count, the texts and their rows are all the same, and every mark is still set: the list
    // was left as it was, not filled again.
    ASSERT_EQ(documents->topLevelItemCount(), listed.size());
    for (int row = 0; row < documents->topLevelItemCount(); ++row) {
        EXPECT_EQ(documents->topLevelItem(row)->text(0), listed[row]);
        EXPECT_TRUE(documents->topLevelItem(row)->data(0, Qt::UserRole + 77).toBool());
    }

    // Another folder, and the moved one again, are listed afresh.
    SelectFolder(kNorda + QStringList{"Contracts"});
    SelectFolder(kNorda + QStringList{"Correspondence"});
    ASSERT_EQ(documents->topLevelItemCount(), listed.size());
    // Selecting away and back builds the list anew, so the first row has lost its mark although
    // the count is the same.
    EXPECT_FALSE(documents->topLevelItem(0)->data(0, Qt::UserRole + 77).toBool());
}

TEST_F(MoveStorageTest, StorageTotalsTheBodiesAndThumbnailsBelowTheFolder)
{
    SelectFolder(kNorda + QStringList{"Projects"});
    const int folderId = Cache->CurrentFolder.FOLDID;
    qint64 expected = 0;
    int files = 0;
    // Totals the DNT and THB blob files of each cached document whose DOCFOLDID is the Projects
    // folder; a kind with no file on disk adds nothing to the sum or the count.
    for (const auto& document : Cache->DocumentCache) {
        if (document->DOCFOLDID != folderId)
            continue;
        for (const char* prefix : {"DNT", "THB"}) {
            const QFileInfo file(Dir.filePath(QStringLiteral("DBfiles/BLOBs/%1%2.blb")
                                                  .arg(QLatin1String(prefix))
                                                  .arg(document->DOCID)));
            if (file.exists()) {
                expected += file.size();
                ++files;
            }
        }
    }
    ASSERT_EQ(files, 3); // the read-me text, the photo and its thumbnail

    Click("btnUsage");
    // The sizes are read off the window's thread; until they come back, commands are refused.
    EXPECT_TRUE(Cache->Busy);
    EXPECT_TRUE(Boxes.empty());
    // qWaitFor keeps the event loop running, up to its default timeout, until the result arrives
    // as a box.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Boxes.empty(); }));

    ASSERT_EQ(Boxes.size(), 1u);
    // The size is printed in full, followed by a CRLF and a leading blank on the second line.
    EXPECT_EQ(
        Boxes[0].Text,
        QStringLiteral("Folder \"Projects\" consumes %1\r\n bytes in Database").arg(expected));
    EXPECT_EQ(Boxes[0].Type, Box::Information);
    EXPECT_EQ(Boxes[0].Buttons, Box::Ok);
    EXPECT_FALSE(Cache->Busy);
}

TEST(StorageMessageTest, KindWordByLifeStateAndSixtyFourBitSizes)
{
    struct Case
    {
        int LifeState;
        const char* Opening;
    };
    // 5 * 1024^3 + 7 = 5368709127, which is above 2^32 = 4294967296, so any 32-bit cut of the size
    // would change the printed number.
    const qint64 large = 5LL * 1024 * 1024 * 1024 + 7; // beyond 32 bits
    // Life states 1500 to 1503 choose Databank, Library, Domain and Folder; 1506 also opens with
    // Folder.
    for (const Case& c : {Case{1500, "Databank"}, Case{1501, "Library"}, Case{1502, "Domain"},
                          Case{1503, "Folder"}, Case{1506, "Folder"}}) {
        TFOLDER folder;
        folder.FOLDLIFESTTUS = c.LifeState;
        folder.FOLDCODE = QStringLiteral("X");
        EXPECT_EQ(StorageUseMessage(folder, large),
                  QLatin1String(c.Opening) + " \"X\" consumes 5368709127\r\n bytes in Database");
    }
}

TEST(StorageMessageTest, EveryPieceIsTranslatedAndKeepsItsBlanks)
{
    struct Case
    {
        int Language;
        const char* Expected;
    };
    const Case cases[] = {
        {0, "Folder \"X\" consumes 42\r\n bytes in Database"},
        {1, "Ordner \"X\" verbraucht 42\r\n Bytes in der Datenbank"},
        {3, "Dossier \"X\" consomme 42\r\n octets dans la base de donnees"},
    };
    TFOLDER folder;
    folder.FOLDLIFESTTUS = 1503;
    folder.FOLDCODE = QStringLiteral("X");
    for (const Case& c : cases) {
        // Loads the built-in texts of that language for the case. An empty UntranslatedTexts
        // afterwards means every piece of the message found its translation; the expected strings
        // keep the blanks around each piece.
        BuiltInLanguages languages(c.Language);
        EXPECT_EQ(StorageUseMessage(folder, 42), QString::fromUtf8(c.Expected)) << c.Language;
        EXPECT_EQ(languages.LangConsts.UntranslatedTexts, QStringList()) << c.Language;
    }
}
