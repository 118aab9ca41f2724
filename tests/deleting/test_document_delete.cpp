#include "deletingfixture.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

constexpr int kActing = 11;

// Document 300 with everything that hangs on it, next to objects of other kinds that carry
// the number 300 too, and an unrelated document 301.
class DocumentDelete : public DeletingTest
{
protected:
    void SetUp() override
    {
        DeletingTest::SetUp();
        AddFolder(500, 1);
        AddDocument(300, 500);
        AddDocumentBodies(300);
        AddTeam(1, 300, 2);
        AddTeam(2, 300, 2, 102);
        AddAttribute(11, 300, 2);
        AddAttribute(12, 300, 2);
        AddStamp(21, 300, 2);
        // look-alikes: a template document 300, a folder 300, and their rows
        AddTemplateDocument(300, 900, 1512);
        AddAttribute(13, 300, 4);
        AddStamp(22, 300, 4);
        AddFolder(300, 1);
        AddAttribute(14, 300, 1);
        AddStamp(23, 300, 3);
        AddTeam(3, 300, 1);
        // another document
        AddDocument(301, 500);
        AddDocumentBodies(301);
        AddAttribute(15, 301, 2);
        AddTeam(4, 301, 2);
    }
};

TEST_F(DocumentDelete, ADocumentTakesItsRowsAndFilesAndNothingOfItsLookAlikes)
{
    Load();

    EXPECT_EQ(pack->DeleteDocument(kActing, 300, TDbpack::kDocumentObject), 0);

    EXPECT_THAT(DiskColumn("DOCUMENTS", "DOCID"), ElementsAre(301));
    EXPECT_THAT(DiskColumn("TEXTDOCS", "TEXTDOCSID"), ElementsAre(301));
    EXPECT_THAT(DiskColumn("TXTHUMBS", "THMBID"), ElementsAre(301));
    EXPECT_THAT(DiskColumn("TEAMS", "TMID"), ElementsAre(3, 4));
    EXPECT_THAT(DiskColumn("ATTRIBUTES", "ATRID"), ElementsAre(13, 14, 15));
    EXPECT_THAT(DiskColumn("STAMPATTRS", "STATTRID"), ElementsAre(22, 23));
    EXPECT_THAT(DiskColumn("TEMPLDOCS", "TMDCID"), ElementsAre(300));
    EXPECT_THAT(DiskColumn("TEMPLBODIES", "TMBDID"), ElementsAre(300));
    EXPECT_THAT(DiskColumn("FOLDERS", "FOLDID"), ElementsAre(500, 300));
    EXPECT_FALSE(BlobExists("DNT300.blb"));
    EXPECT_FALSE(BlobExists("THB300.blb"));
    EXPECT_TRUE(BlobExists("SHL300.blb"));
    EXPECT_TRUE(BlobExists("DNT301.blb"));
    EXPECT_TRUE(BlobExists("THB301.blb"));
}

TEST_F(DocumentDelete, EachAffectedTableIsWrittenOnce)
{
    Load();

    ASSERT_EQ(pack->DeleteDocument(kActing, 300, TDbpack::kDocumentObject), 0);

    EXPECT_EQ(Writes(), (WriteCounts{{"ATTRIBUTES", 1},
                                     {"DOCUMENTS", 1},
                                     {"STAMPATTRS", 1},
                                     {"TEAMS", 1},
                                     {"TEXTDOCS", 1},
                                     {"TXTHUMBS", 1}}));
}

TEST_F(DocumentDelete, ATemplateDocumentTakesOnlyRowsOfOwnerKind4)
{
    Load();

    EXPECT_EQ(pack->DeleteDocument(kActing, 300, TDbpack::kTemplateDocumentObject), 0);

    EXPECT_THAT(DiskColumn("TEMPLDOCS", "TMDCID"), IsEmpty());
    EXPECT_THAT(DiskColumn("TEMPLBODIES", "TMBDID"), IsEmpty());
    EXPECT_THAT(DiskColumn("ATTRIBUTES", "ATRID"), ElementsAre(11, 12, 14, 15));
    EXPECT_THAT(DiskColumn("STAMPATTRS", "STATTRID"), ElementsAre(21, 23));
    EXPECT_THAT(DiskColumn("DOCUMENTS", "DOCID"), ElementsAre(300, 301));
    EXPECT_THAT(DiskColumn("TEXTDOCS", "TEXTDOCSID"), ElementsAre(300, 301));
    EXPECT_THAT(DiskColumn("TEAMS", "TMID"), ElementsAre(1, 2, 3, 4));
    EXPECT_FALSE(BlobExists("SHL300.blb"));
    EXPECT_TRUE(BlobExists("DNT300.blb"));
    EXPECT_TRUE(BlobExists("THB300.blb"));
    EXPECT_EQ(
        Writes(),
        (WriteCounts{{"ATTRIBUTES", 1}, {"STAMPATTRS", 1}, {"TEMPLBODIES", 1}, {"TEMPLDOCS", 1}}));
}

TEST_F(DocumentDelete, AKindOtherThanDocumentOrTemplateDocumentDeletesNothing)
{
    Load();

    for (int kind : {0, 1, 3, 5, 12}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(pack->DeleteDocument(kActing, 300, kind), TDbpack::kWrongParameters);
    }
    EXPECT_THAT(Writes(), IsEmpty());
    EXPECT_TRUE(BlobExists("DNT300.blb"));
    EXPECT_TRUE(BlobExists("SHL300.blb"));
}

TEST_F(DocumentDelete, AMissingDocumentStillLosesWhatCarriesItsId)
{
    AddAttribute(16, 777, 2);
    archive.WriteBlob("DNT777.blb", 3);
    Load();

    EXPECT_EQ(pack->DeleteDocument(kActing, 777, TDbpack::kDocumentObject), 0);

    EXPECT_THAT(DiskColumn("ATTRIBUTES", "ATRID"), ElementsAre(11, 12, 13, 14, 15));
    EXPECT_FALSE(BlobExists("DNT777.blb"));
    EXPECT_EQ(Writes(), (WriteCounts{{"ATTRIBUTES", 1}}));
}

TEST_F(DocumentDelete, OldVersionsStayInTheirFolder)
{
    AddDocument(1300, 500, TDbpack::kOldVersionState, 300);
    AddDocumentBodies(1300);
    Load();

    EXPECT_EQ(pack->DeleteDocument(kActing, 300, TDbpack::kDocumentObject), 0);

    EXPECT_THAT(DiskColumn("DOCUMENTS", "DOCID"), ElementsAre(301, 1300));
    EXPECT_TRUE(BlobExists("DNT1300.blb"));
}

// A failed save must not leave rows (still in memory, and on disk from before) that name
// body files already removed.
TEST_F(DocumentDelete, BodyFilesStayWhenTheTablesCannotBeWritten)
{
    Load();
    const QString textDocs = archive.TablePath("TEXTDOCS");
    ASSERT_TRUE(QFile::remove(textDocs));
    ASSERT_TRUE(QDir().mkpath(textDocs)); // a folder in the file's place: the rename fails

    EXPECT_EQ(pack->DeleteDocument(kActing, 300, TDbpack::kDocumentObject), TDbpack::kSaveFailed);

    EXPECT_TRUE(BlobExists("DNT300.blb"));
    EXPECT_TRUE(BlobExists("THB300.blb"));
}

// Inside a larger unit of work the files wait until the outermost operation has written the
// tables, so the files on disk never name a body that is gone.
TEST_F(DocumentDelete, InsideAnotherOperationTheFilesGoOnlyAfterTheTablesAreWritten)
{
    Load();
    TDbpack::OperationScope outer(*pack);

    ASSERT_EQ(pack->DeleteDocument(kActing, 300, TDbpack::kDocumentObject), 0);
    EXPECT_TRUE(BlobExists("DNT300.blb"));
    EXPECT_THAT(DiskColumn("DOCUMENTS", "DOCID"), ElementsAre(300, 301));

    EXPECT_EQ(outer.Finish(), 0);
    EXPECT_FALSE(BlobExists("DNT300.blb"));
    EXPECT_FALSE(BlobExists("THB300.blb"));
    EXPECT_THAT(DiskColumn("DOCUMENTS", "DOCID"), ElementsAre(301));
    EXPECT_THAT(DiskColumn("TEXTDOCS", "TEXTDOCSID"), ElementsAre(301));
}

TEST_F(DocumentDelete, InsideAnotherOperationAFailedWriteKeepsTheFiles)
{
    Load();
    TDbpack::OperationScope outer(*pack);
    ASSERT_EQ(pack->DeleteDocument(kActing, 300, TDbpack::kDocumentObject), 0);
    const QString textDocs = archive.TablePath("TEXTDOCS");
    ASSERT_TRUE(QFile::remove(textDocs));
    ASSERT_TRUE(QDir().mkpath(textDocs)); // a folder in the file's place: the rename fails

    EXPECT_EQ(outer.Finish(), TDbpack::kSaveFailed);
    EXPECT_TRUE(BlobExists("DNT300.blb"));
    EXPECT_TRUE(BlobExists("THB300.blb"));
}

TEST_F(DocumentDelete, ADocumentTemplateTakesItsShortcutsAlong)
{
    AddTemplateDocument(310, 900, 1524, 300); // shortcut to 300
    AddTemplateDocument(320, 901, 1524, 300); // another shortcut to 300
    AddAttribute(17, 320, 4);
    AddTemplateDocument(330, 900, 1524, 999); // shortcut elsewhere
    AddTemplateDocument(340, 900, 1514, 300); // not a shortcut
    Load();

    EXPECT_EQ(pack->DeleteDocument(kActing, 300, TDbpack::kTemplateDocumentObject), 0);

    EXPECT_THAT(DiskColumn("TEMPLDOCS", "TMDCID"), ElementsAre(330, 340));
    EXPECT_THAT(DiskColumn("TEMPLBODIES", "TMBDID"), ElementsAre(330, 340));
    EXPECT_THAT(DiskColumn("ATTRIBUTES", "ATRID"), UnorderedElementsAre(11, 12, 14, 15));
    for (const char* gone : {"SHL300.blb", "SHL310.blb", "SHL320.blb"})
        EXPECT_FALSE(BlobExists(gone)) << gone;
    EXPECT_TRUE(BlobExists("SHL330.blb"));
    EXPECT_TRUE(BlobExists("SHL340.blb"));
}

TEST_F(DocumentDelete, ShortcutsOfATemplateInsideAFolderTemplateStay)
{
    AddTemplateDocument(350, 900, 1514);
    AddTemplateDocument(351, 900, 1524, 350);
    Load();

    EXPECT_EQ(pack->DeleteDocument(kActing, 350, TDbpack::kTemplateDocumentObject), 0);

    EXPECT_THAT(DiskColumn("TEMPLDOCS", "TMDCID"), ElementsAre(300, 351));
}

} // namespace
