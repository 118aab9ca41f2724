#include "deletingfixture.h"

#include <QFileInfo>

#include <gmock/gmock.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

namespace {

constexpr int kActing = 11;
constexpr int kFolder = TDbpack::kFolderObject;
constexpr int kTemplate = TDbpack::kTemplateObject;

// Folder 500 with subfolders 510 and 520, an owner group with members, team rows, documents
// with all their rows and an old version; beside it folder 900, which keeps everything, and
// objects of other kinds that carry the numbers of the subtree.
class FolderDelete : public DeletingTest
{
protected:
    void SetUp() override
    {
        DeletingTest::SetUp();
        AddFolder(500, 1);
        AddFolder(510, 500);
        AddFolder(520, 510);
        AddFolder(900, 1);
        AddOwner(700, 500);
        AddMembership(1, 101, 700);
        AddMembership(2, 102, 700);
        AddOwner(701, 900);
        AddMembership(3, 101, 701);
        AddTeam(1, 500, 1);
        AddTeam(2, 510, 1);
        AddDocument(600, 510);
        AddDocumentBodies(600);
        AddTeam(3, 600, 2);
        AddAttribute(1, 600, 2);
        AddStamp(1, 600, 2);
        AddDocument(610, 520);
        AddDocument(620, 520, TDbpack::kOldVersionState, 610);
        AddDocumentBodies(620);
        AddAttribute(2, 520, 1);
        AddStamp(2, 500, 1);
        // folder 900's own
        AddDocument(910, 900);
        AddDocumentBodies(910);
        AddTeam(4, 900, 1);
        AddAttribute(3, 910, 2);
        // look-alikes of other kinds: template 500, document 510, folder attributes of
        // template kind
        AddTemplate(500, 12, 1511);
        AddDocument(510, 900);
        AddDocumentBodies(510);
        AddAttribute(4, 510, 2);
        AddAttribute(5, 520, 3);
        AddTeam(5, 500, 2);
    }
};

TEST_F(FolderDelete, AFolderTakesItsWholeSubtreeAndNothingElse)
{
    Load();

    EXPECT_EQ(pack->DeleteFolder(kActing, 500, kFolder), 0);

    EXPECT_THAT(DiskColumn("FOLDERS", "FOLDID"), ElementsAre(900));
    EXPECT_THAT(DiskColumn("OWNERS", "WRID"), ElementsAre(701));
    EXPECT_THAT(DiskColumn("OWNERSHIPS", "WSMASTERID"), ElementsAre(3));
    EXPECT_THAT(DiskColumn("TEAMS", "TMID"), ElementsAre(4, 5));
    EXPECT_THAT(DiskColumn("DOCUMENTS", "DOCID"), ElementsAre(910, 510));
    EXPECT_THAT(DiskColumn("TEXTDOCS", "TEXTDOCSID"), ElementsAre(910, 510));
    EXPECT_THAT(DiskColumn("TXTHUMBS", "THMBID"), ElementsAre(910, 510));
    EXPECT_THAT(DiskColumn("ATTRIBUTES", "ATRID"), ElementsAre(3, 4, 5));
    EXPECT_THAT(DiskColumn("STAMPATTRS", "STATTRID"), IsEmpty());
    EXPECT_THAT(DiskColumn("TEMPLATES", "TEMPLID"), ElementsAre(500));
    for (const char* gone : {"DNT600.blb", "THB600.blb", "DNT620.blb", "THB620.blb"})
        EXPECT_FALSE(BlobExists(gone)) << gone;
    for (const char* kept : {"DNT910.blb", "THB910.blb", "DNT510.blb", "THB510.blb"})
        EXPECT_TRUE(BlobExists(kept)) << kept;
}

TEST_F(FolderDelete, EachAffectedTableIsWrittenOnce)
{
    Load();

    ASSERT_EQ(pack->DeleteFolder(kActing, 500, kFolder), 0);

    EXPECT_EQ(Writes(), (WriteCounts{{"ATTRIBUTES", 1},
                                     {"DOCUMENTS", 1},
                                     {"FOLDERS", 1},
                                     {"OWNERS", 1},
                                     {"OWNERSHIPS", 1},
                                     {"STAMPATTRS", 1},
                                     {"TEAMS", 1},
                                     {"TEXTDOCS", 1},
                                     {"TXTHUMBS", 1}}));
}

// The window takes the body removal off its thread: the rows are saved, the bodies listed
// (a thumbnail only where its row says there is one) and still on the disk until removed.
TEST_F(FolderDelete, CollectedBodiesStayUntilTheCallerRemovesThem)
{
    Load();
    QStringList bodies;
    pack->CollectRemovedBodies(&bodies);

    ASSERT_EQ(pack->DeleteFolder(kActing, 500, kFolder), 0);

    EXPECT_THAT(DiskColumn("DOCUMENTS", "DOCID"), ElementsAre(910, 510));
    std::vector<std::string> names;
    for (const QString& body : bodies)
        names.push_back(QFileInfo(body).fileName().toStdString());
    EXPECT_THAT(names, UnorderedElementsAreArray(
                           {"DNT600.blb", "THB600.blb", "DNT610.blb", "DNT620.blb", "THB620.blb"}));
    for (const char* waiting : {"DNT600.blb", "THB600.blb", "DNT620.blb", "THB620.blb"})
        EXPECT_TRUE(BlobExists(waiting)) << waiting;

    std::vector<int> reported;
    EXPECT_EQ(TDbpack::RemoveBodyFiles(bodies,
                                       [&](int done, int total) {
                                           EXPECT_EQ(total, bodies.size());
                                           reported.push_back(done);
                                       }),
              0);
    EXPECT_THAT(reported, ElementsAre(1, 2, 3, 4, 5));
    for (const char* gone : {"DNT600.blb", "THB600.blb", "DNT620.blb", "THB620.blb"})
        EXPECT_FALSE(BlobExists(gone)) << gone;
    for (const char* kept : {"DNT910.blb", "THB910.blb", "DNT510.blb", "THB510.blb"})
        EXPECT_TRUE(BlobExists(kept)) << kept;
}

TEST_F(FolderDelete, ARefusedDeleteCollectsNoBodies)
{
    Load();
    QStringList bodies;
    pack->CollectRemovedBodies(&bodies);

    EXPECT_EQ(pack->DeleteFolder(kActing, 500, 2), TDbpack::kWrongParameters);

    EXPECT_THAT(bodies, IsEmpty());
    EXPECT_TRUE(BlobExists("DNT600.blb"));
}

// A crash between the rows' save and the bodies' removal leaves bodies no row names: the
// next start takes the archive as it is, and the archive goes on working.
TEST_F(FolderDelete, BodiesNoRowNamesDoNotHinderAStart)
{
    Load();
    QStringList bodies;
    pack->CollectRemovedBodies(&bodies);
    ASSERT_EQ(pack->DeleteFolder(kActing, 500, kFolder), 0);
    pack.reset();
    files.reset();

    Load();

    EXPECT_TRUE(BlobExists("DNT600.blb"));
    EXPECT_EQ(pack->DeleteFolder(kActing, 900, kFolder), 0);
    EXPECT_THAT(DiskColumn("DOCUMENTS", "DOCID"), IsEmpty());
    EXPECT_FALSE(BlobExists("DNT910.blb"));
}

TEST_F(FolderDelete, AFolderKindOtherThanFolderOrTemplateDeletesNothing)
{
    Load();

    for (int kind : {0, 2, 4, 11}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(pack->DeleteFolder(kActing, 500, kind), TDbpack::kWrongParameters);
    }
    EXPECT_THAT(Writes(), IsEmpty());
}

// Damaged data: two folders that name each other as parent.
TEST_F(FolderDelete, AParentCycleEndsTheWalk)
{
    AddFolder(800, 810);
    AddFolder(810, 800);
    AddDocument(820, 810);
    Load();

    EXPECT_EQ(pack->DeleteFolder(kActing, 800, kFolder), 0);

    EXPECT_THAT(DiskColumn("FOLDERS", "FOLDID"), ElementsAre(500, 510, 520, 900));
    EXPECT_THAT(DiskColumn("DOCUMENTS", "DOCID"), ElementsAre(600, 610, 620, 910, 510));
}

// A library (or domain) folder with the templates that belong to it, and a second library
// with a shortcut to one of them.
class LibraryDelete : public DeletingTest
{
protected:
    void AddLibraryTemplates(int library)
    {
        AddTemplate(1000, library, 1511);          // folder template
        AddTemplate(1010, 1000, 1513);             // its sub-folder
        AddTemplateDocument(1020, 1010, 1514);     // a document inside it
        AddTemplate(1030, library, 1531);          // an index
        AddTemplate(1040, 50, 1511, -1, 1030);     // filed under the index elsewhere
        AddTemplateDocument(1050, library, 1512);  // document template
        AddTemplateDocument(1060, 50, 1524, 1050); // shortcut to it elsewhere
        AddTemplate(1070, 50, 1523, 1000);         // folder shortcut elsewhere
        AddAttribute(1, 1000, 3);
        AddStamp(1, 1010, 3);
        AddAttribute(2, 1020, 4);
        // not the library's: another library's template and template document
        AddTemplate(2000, 50, 1511);
        AddTemplateDocument(2010, 50, 1512);
        AddTemplateDocument(2020, library, 1514); // a 1514 directly below a folder is not taken
    }
};

struct LibraryCase
{
    int state;
    std::vector<int> templatesLeft;
    std::vector<int> templateDocumentsLeft;
};

void PrintTo(const LibraryCase& c, std::ostream* os)
{
    *os << "life state " << c.state;
}

class LibraryStateDelete : public LibraryDelete, public ::testing::WithParamInterface<LibraryCase>
{
};

TEST_P(LibraryStateDelete, OnlyALibraryOrDomainTakesItsTemplates)
{
    const LibraryCase& c = GetParam();
    AddFolder(40, 1, c.state);
    AddLibraryTemplates(40);
    Load();

    EXPECT_EQ(pack->DeleteFolder(kActing, 40, kFolder), 0);

    EXPECT_THAT(DiskColumn("FOLDERS", "FOLDID"), IsEmpty());
    EXPECT_THAT(DiskColumn("TEMPLATES", "TEMPLID"), UnorderedElementsAreArray(c.templatesLeft));
    EXPECT_THAT(DiskColumn("TEMPLDOCS", "TMDCID"),
                UnorderedElementsAreArray(c.templateDocumentsLeft));
    EXPECT_THAT(DiskColumn("TEMPLBODIES", "TMBDID"),
                UnorderedElementsAreArray(c.templateDocumentsLeft));
    for (int id : {1020, 1050, 1060, 2010, 2020}) {
        const bool left =
            std::count(c.templateDocumentsLeft.begin(), c.templateDocumentsLeft.end(), id) > 0;
        EXPECT_EQ(BlobExists(QStringLiteral("SHL%1.blb").arg(id)), left) << id;
    }
}

INSTANTIATE_TEST_SUITE_P(States, LibraryStateDelete,
                         ::testing::Values(LibraryCase{1501, {2000}, {2010, 2020}},
                                           LibraryCase{1502, {2000}, {2010, 2020}},
                                           LibraryCase{1503,
                                                       {1000, 1010, 1030, 1040, 1070, 2000},
                                                       {1020, 1050, 1060, 2010, 2020}}),
                         [](const ::testing::TestParamInfo<LibraryCase>& info) {
                             return "LifeState" + std::to_string(info.param.state);
                         });

TEST_F(LibraryDelete, TemplateAttributesAndStampsGoWithTheirTemplates)
{
    AddFolder(40, 1, 1501);
    AddLibraryTemplates(40);
    AddAttribute(3, 1000, 1); // a folder 1000's attribute
    Load();

    ASSERT_EQ(pack->DeleteFolder(kActing, 40, kFolder), 0);

    EXPECT_THAT(DiskColumn("ATTRIBUTES", "ATRID"), ElementsAre(3));
    EXPECT_THAT(DiskColumn("STAMPATTRS", "STATTRID"), IsEmpty());
    EXPECT_EQ(Writes(), (WriteCounts{{"ATTRIBUTES", 1},
                                     {"FOLDERS", 1},
                                     {"STAMPATTRS", 1},
                                     {"TEMPLATES", 1},
                                     {"TEMPLBODIES", 1},
                                     {"TEMPLDOCS", 1}}));
}

// Templates deleted by themselves (kind 3).
class TemplateDelete : public DeletingTest
{
};

TEST_F(TemplateDelete, AFolderTemplateTakesItsContentAndTheShortcutsToIt)
{
    AddTemplate(1000, 40, 1511);
    AddTemplate(1010, 1000, 1513);
    AddTemplate(1011, 1010, 1513);
    AddTemplate(1012, 1000, 1523, 3000); // shortcut inside it, to another template
    AddTemplate(1070, 50, 1523, 1000);   // shortcut to it elsewhere
    AddTemplateDocument(1020, 1011, 1514);
    AddTemplateDocument(1021, 1000, 1524, 5000);
    AddTemplateDocument(1022, 1000, 1512); // a document template is not part of its content
    AddTemplate(3000, 40, 1511);
    AddAttribute(1, 1011, 3);
    AddAttribute(2, 1011, 1); // folder 1011's
    AddStamp(1, 1000, 3);
    AddStamp(2, 1000, 4); // template document 1000's
    Load();

    EXPECT_EQ(pack->DeleteFolder(kActing, 1000, kTemplate), 0);

    EXPECT_THAT(DiskColumn("TEMPLATES", "TEMPLID"), ElementsAre(3000));
    EXPECT_THAT(DiskColumn("TEMPLDOCS", "TMDCID"), ElementsAre(1022));
    EXPECT_THAT(DiskColumn("ATTRIBUTES", "ATRID"), ElementsAre(2));
    EXPECT_THAT(DiskColumn("STAMPATTRS", "STATTRID"), ElementsAre(2));
    EXPECT_FALSE(BlobExists("SHL1020.blb"));
    EXPECT_FALSE(BlobExists("SHL1021.blb"));
    EXPECT_TRUE(BlobExists("SHL1022.blb"));
}

TEST_F(TemplateDelete, ASubFolderTemplateLeavesShortcutsToIt)
{
    AddTemplate(1010, 1000, 1513);
    AddTemplate(1070, 50, 1523, 1010);
    AddTemplateDocument(1020, 1010, 1514);
    Load();

    EXPECT_EQ(pack->DeleteFolder(kActing, 1010, kTemplate), 0);

    EXPECT_THAT(DiskColumn("TEMPLATES", "TEMPLID"), ElementsAre(1070));
    EXPECT_THAT(DiskColumn("TEMPLDOCS", "TMDCID"), IsEmpty());
}

TEST_F(TemplateDelete, AnIndexTakesWhatIsFiledUnderIt)
{
    AddTemplate(1030, 40, 1531);
    AddTemplate(1040, 40, 1511, -1, 1030);
    AddTemplate(1041, 1040, 1513, -1, 1030);
    AddTemplate(1042, 40, 1523, 9999, 1030); // a shortcut filed under it stays
    AddTemplate(1043, 40, 1511, -1, 1031);   // filed elsewhere
    AddTemplateDocument(1050, 40, 1512, -1, 1030);
    AddTemplateDocument(1051, 1040, 1514, -1, 1030);
    AddTemplateDocument(1052, 40, 1524, 1050, 1030); // shortcut to 1050: goes with it
    AddTemplateDocument(1053, 40, 1512, -1, 1031);
    Load();

    EXPECT_EQ(pack->DeleteFolder(kActing, 1030, kTemplate), 0);

    EXPECT_THAT(DiskColumn("TEMPLATES", "TEMPLID"), ElementsAre(1042, 1043));
    EXPECT_THAT(DiskColumn("TEMPLDOCS", "TMDCID"), ElementsAre(1053));
}

} // namespace
