#include "tests/data/archivefixture.h"
#include "tools/mkarchive/demousers.h"
#include "tools/mkarchive/mkarchive.h"

#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/ulpkgArch.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using vardomel::EncodeDate;

constexpr int kMe = 501;

template <typename List, typename Id> std::vector<int> Ids(const List& list, Id id)
{
    std::vector<int> ids;
    for (const auto& record : list)
        ids.push_back((*record).*id);
    return ids;
}

// The lists a folder tree read fills.
struct TreeLists
{
    int ReadFrom(TDbpack& pack, int folderId, int& library)
    {
        return pack.GetFolderTree(folders, documents, stamps, attributes, owners, teams, ownerships,
                                  folderId, library);
    }

    TFolderList folders;
    TDocumentList documents;
    TStampList stamps;
    TAttributeList attributes;
    TOwnerList owners;
    TTeamList teams;
    TOwnershipList ownerships;
};

std::vector<int> FolderIds(const TFolderList& list)
{
    return Ids(list, &TFOLDER::FOLDID);
}

// The ids a read of folder 150 with AddManyChildren's children gives, from the children on.
struct ManyChildrenIds
{
    static constexpr int kChildren = 260; // several runs of folders on either count
    static constexpr int kDocumentsEach = 3;
    int DocumentsEach = kDocumentsEach;
    std::vector<int> Folders, Documents, Attributes, Stamps;
};

// Only the ids from first on: those of the rows AddManyChildren added.
std::vector<int> From(std::vector<int> ids, int first)
{
    ids.erase(std::remove_if(ids.begin(), ids.end(), [&](int id) { return id < first; }),
              ids.end());
    return ids;
}

// 1 root (group 5, readable) > 2, 11 (library) > 150 (group 50, readable) > 160 (group 60,
// hidden) > 180 (group 70, readable); 150 > 170 and a row with FOLDID 0; 2 > 250.
class FolderReaders : public ::testing::Test
{
protected:
    void AddFolder(int id, int parent)
    {
        archive.AddRow("FOLDERS", {{"FOLDID", id},
                                   {"FOLDMASTERID", parent},
                                   {"FOLDLIFESTTUS", 1503},
                                   {"FOLDNAME", QStringLiteral("F%1").arg(id)}});
    }
    void AddGroup(int id, int folder, int othersLevel)
    {
        archive.AddRow("OWNERS", {{"WRID", id},
                                  {"WRMASTER", folder},
                                  {"WREMPID", 900},
                                  {"WRGFA", othersLevel},
                                  {"WRLFA", othersLevel}});
    }
    void AddAttached(const QString& table, const char* id, const char* master, const char* kind,
                     int rowId, int object, int objectKind)
    {
        archive.AddRow(table, {{id, rowId}, {master, object}, {kind, objectKind}});
    }

    void AddTree()
    {
        archive.AddRow("EMPLOYEES", {{"EMPID", kMe}, {"EMPMGR", 1302}});
        AddFolder(1, 0);
        AddFolder(2, 1);
        AddFolder(11, 1);
        AddFolder(150, 11);
        AddFolder(160, 150);
        AddFolder(170, 150);
        AddFolder(0, 150);
        AddFolder(180, 160);
        AddFolder(250, 2);
        AddGroup(5, 1, 210);
        AddGroup(50, 150, 210);
        AddGroup(60, 160, 200);
        AddGroup(70, 180, 210);
        archive.AddRow("OWNERSHIPS", {{"WSMASTERID", 1}, {"WSMASTESSNS", 77}, {"WSWRID", 50}});
        archive.AddRow("OWNERSHIPS", {{"WSMASTERID", 2}, {"WSMASTESSNS", 78}, {"WSWRID", 60}});
        for (const auto& [document, folder] : {std::pair{7150, 150}, {7160, 160}, {7170, 170}})
            archive.AddRow("DOCUMENTS", {{"DOCID", document}, {"DOCFOLDID", folder}});
        // Attached rows: folder 150 (kind 1) and document 7150 (kind 2), and the hidden ones.
        AddAttached("ATTRIBUTES", "ATRID", "ATRMASTERID", "ATRMASTESSNS", 1, 150, 1);
        AddAttached("ATTRIBUTES", "ATRID", "ATRMASTERID", "ATRMASTESSNS", -1, 150, 1);
        AddAttached("ATTRIBUTES", "ATRID", "ATRMASTERID", "ATRMASTESSNS", 2, 7150, 2);
        AddAttached("ATTRIBUTES", "ATRID", "ATRMASTERID", "ATRMASTESSNS", 3, 150, 2); // no doc
        AddAttached("ATTRIBUTES", "ATRID", "ATRMASTERID", "ATRMASTESSNS", 4, 7160, 2);
        AddAttached("ATTRIBUTES", "ATRID", "ATRMASTERID", "ATRMASTESSNS", 5, 170, 1);
        AddAttached("STAMPATTRS", "STATTRID", "STMASTERID", "STMASTESSNS", 11, 150, 1);
        AddAttached("STAMPATTRS", "STATTRID", "STMASTERID", "STMASTESSNS", 12, 7150, 2);
        AddAttached("STAMPATTRS", "STATTRID", "STMASTERID", "STMASTESSNS", 13, 160, 1);
        AddAttached("TEAMS", "TMID", "TMMASTERID", "TMMASTESSNS", 21, 150, 1);
        AddAttached("TEAMS", "TMID", "TMMASTERID", "TMMASTESSNS", 22, 7170, 2);
        AddAttached("TEAMS", "TMID", "TMMASTERID", "TMMASTESSNS", 23, 7160, 2);
    }

    // Children 1000 and on below folder 150, every seventh hidden by a group of its own and
    // with a document that is not read; each visible child with its documents, their
    // attributes and stamps, and a body for the first document of each.
    ManyChildrenIds AddManyChildren(int children = ManyChildrenIds::kChildren,
                                    int documentsEach = ManyChildrenIds::kDocumentsEach)
    {
        const TestArchive::Batch batch(archive);
        AddTree();
        ManyChildrenIds ids;
        ids.DocumentsEach = documentsEach;
        for (int child = 0; child < children; ++child) {
            AddFolder(1000 + child, 150);
            if (child % 7 == 3) {
                AddGroup(10'000 + child, 1000 + child, 200); // hidden from the reader
                archive.AddRow("DOCUMENTS",
                               {{"DOCID", 900'000 + child}, {"DOCFOLDID", 1000 + child}});
                continue;
            }
            ids.Folders.push_back(1000 + child);
            for (int k = 0; k < documentsEach; ++k) {
                const int document = 100'000 + child * documentsEach + k;
                archive.AddRow("DOCUMENTS",
                               {{"DOCID", document},
                                {"DOCFOLDID", 1000 + child},
                                {"DOCCODELOCAL", QStringLiteral("D%1").arg(document)}});
                ids.Documents.push_back(document);
                for (const int a : {1, 2}) {
                    AddAttached("ATTRIBUTES", "ATRID", "ATRMASTERID", "ATRMASTESSNS",
                                document * 10 + a, document, 2);
                    ids.Attributes.push_back(document * 10 + a);
                }
                AddAttached("STAMPATTRS", "STATTRID", "STMASTERID", "STMASTESSNS", document * 10,
                            document, 2);
                ids.Stamps.push_back(document * 10);
                if (k % 1000 == 0) { // a body of child + 1 bytes
                    archive.AddRow("TEXTDOCS", {{"TEXTDOCSID", document}, {"TEXTEXTENT", ".PDF"}});
                    archive.WriteBlob(QStringLiteral("DNT%1.blb").arg(document), child + 1);
                }
            }
        }
        return ids;
    }

    // Loads the archive and reads folder 150's neighbourhood as the plain read gives it.
    TreeLists LoadAndReadFolder150()
    {
        Load();
        TreeLists read;
        int library = 0;
        EXPECT_EQ(read.ReadFrom(*pack, 150, library), 0);
        return read;
    }

    void Load()
    {
        QString error;
        ASSERT_TRUE(files.DataModuleCreate(&error)) << error.toStdString();
        pack = std::make_unique<TDbpack>(files);
        pack->CurrentEmployee = kMe;
    }

    TestArchive archive;
    TdmFiles files{archive.ProgramFolder()};
    std::unique_ptr<TDbpack> pack;
};

TEST_F(FolderReaders, FolderWithChildrenListsOnlyVisibleFolders)
{
    AddTree();
    Load();
    const struct
    {
        int folder;
        int result;
        int library;
        std::vector<int> listed;
    } cases[] = {
        {150, 0, 11, {11, 150, 170}},  // parent, itself and sibling... children: 160 hidden
        {160, 0, 11, {150, 170, 180}}, // hidden itself, but its neighbours are shown
        {11, 0, 11, {1, 2, 11, 150}},
        {9999, 0, 11, {2, 11}}, // a missing folder reads the smallest folder id, 1
        {250, 0, 1, {2, 250}},  // below a system folder: the smallest folder id
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        TFolderList list;
        int library = -7;
        EXPECT_EQ(pack->GetFolderWithChildren(list, c.folder, library), c.result);
        EXPECT_EQ(library, c.library);
        EXPECT_EQ(FolderIds(list), c.listed);
        for (const auto& folder : list)
            EXPECT_GT(folder->RightsCode, 200);
    }
}

TEST_F(FolderReaders, FolderWithChildrenFailsOnABrokenChainOrAnEmptyArchive)
{
    AddTree();
    AddFolder(400, 4242);
    for (int level = 1; level <= 101; ++level) // a chain deeper than the walk may go
        AddFolder(1000 + level, level == 1 ? 150 : 1000 + level - 1);
    AddFolder(801, 802);
    AddFolder(802, 801);
    Load();
    for (const int folder : {400, 1101, 801}) {
        SCOPED_TRACE(folder);
        TFolderList list;
        int library = 0;
        EXPECT_EQ(pack->GetFolderWithChildren(list, folder, library), -27025);
        EXPECT_EQ(library, -1);
        EXPECT_TRUE(list.empty());
    }
    TFolderList list;
    int library = 0;
    EXPECT_EQ(pack->GetFolderWithChildren(list, 1098, library), 0) << "98 levels below 150";
    EXPECT_EQ(library, 11);

    TestArchive empty;
    TdmFiles emptyFiles(empty.ProgramFolder());
    QString error;
    ASSERT_TRUE(emptyFiles.DataModuleCreate(&error)) << error.toStdString();
    TDbpack emptyPack(emptyFiles);
    TFolderList nothing;
    EXPECT_EQ(emptyPack.GetFolderWithChildren(nothing, 1, library), -27024);
    EXPECT_TRUE(nothing.empty());
}

TEST_F(FolderReaders, FolderTreeReadsTheAttachedRowsOfVisibleFoldersOnce)
{
    AddTree();
    Load();
    TreeLists read;
    int library = 0;
    ASSERT_EQ(read.ReadFrom(*pack, 160, library), 0);
    EXPECT_EQ(library, 11);
    EXPECT_EQ(FolderIds(read.folders), (std::vector<int>{150, 170, 180}));
    EXPECT_EQ(Ids(read.documents, &TDOCUMENT::DOCID), (std::vector<int>{7150, 7170}));
    EXPECT_EQ(Ids(read.attributes, &TATTRIBUTES::ATRID), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(Ids(read.stamps, &TSTAMPATTRS::STATTRID), (std::vector<int>{11, 12}));
    EXPECT_EQ(Ids(read.teams, &TTEAMS::TMID), (std::vector<int>{21, 22}));
    EXPECT_EQ(Ids(read.owners, &TOWNERS::WRID), (std::vector<int>{50, 70}));
    EXPECT_EQ(Ids(read.ownerships, &TOWNERSHIPS::WSMASTERID), (std::vector<int>{1}));

    // A second call appends again; a failing call leaves every list as it was.
    ASSERT_EQ(read.ReadFrom(*pack, 160, library), 0);
    EXPECT_EQ(read.folders.size(), 6u);
    EXPECT_EQ(read.attributes.size(), 6u);
    EXPECT_EQ(read.ownerships.size(), 2u);
}

// The read of folder 150 holds AddManyChildren's rows in the order one thread reading folder
// after folder would give them, each document with its body.
void ExpectManyChildrenInOrder(const TreeLists& read, const ManyChildrenIds& expected)
{
    EXPECT_EQ(From(Ids(read.folders, &TFOLDER::FOLDID), 1000), expected.Folders);
    EXPECT_EQ(From(Ids(read.documents, &TDOCUMENT::DOCID), 100'000), expected.Documents);
    EXPECT_EQ(From(Ids(read.attributes, &TATTRIBUTES::ATRID), 1'000'000), expected.Attributes);
    EXPECT_EQ(From(Ids(read.stamps, &TSTAMPATTRS::STATTRID), 1'000'000), expected.Stamps);
    for (const auto& document : read.documents) {
        if (document->DOCID < 100'000)
            continue;
        const int child = (document->DOCID - 100'000) / expected.DocumentsEach;
        const bool hasBody = (document->DOCID - 100'000) % expected.DocumentsEach % 1000 == 0;
        ASSERT_EQ(document->BodySize, hasBody ? child + 1 : 0) << document->DOCID;
        ASSERT_EQ(document->BodyExtension.str(), hasBody ? ".PDF" : "") << document->DOCID;
        ASSERT_EQ(document->RightsCode, read.folders.FindById(document->DOCFOLDID)->RightsCode)
            << document->DOCID;
    }
}

// A folder of many children is read on several threads, the children's rows and rights a
// run of folders to a thread, then what hangs on them a few folders to a thread: the lists
// still come out in the folders' order, each document with its own rows and body, and the
// hidden children with nothing.
TEST_F(FolderReaders, FolderTreeOfManyChildrenComesOutInOrder)
{
    const ManyChildrenIds expected = AddManyChildren();
    ExpectManyChildrenInOrder(LoadAndReadFolder150(), expected);
}

TEST_F(FolderReaders, ChildrenOfThousandsOfDocumentsComeOutInOrder)
{
    // Each child's documents are read in several runs, beside a child of few.
    const ManyChildrenIds expected = AddManyChildren(4, 2'500);
    ExpectManyChildrenInOrder(LoadAndReadFolder150(), expected);
}

// The merged read puts what hangs on the folders into lists that hold some of it already: a
// record held keeps its place and its address and takes the values read, the others follow
// what the lists held, in the order of the plain read. The folders are only appended.
TEST_F(FolderReaders, MergedFolderTreeRefreshesHeldRecordsAndAppendsTheRest)
{
    const ManyChildrenIds expected = AddManyChildren();
    const TreeLists plain = LoadAndReadFolder150();
    int library = 0;

    TreeLists merged;
    const int heldId = expected.Documents[100];
    auto stale = std::make_unique<TDOCUMENT>();
    stale->DOCID = heldId;
    stale->DOCCODELOCAL = "stale";
    const TDOCUMENT* held = stale.get();
    merged.documents.push_back(std::move(stale));
    auto unrelated = std::make_unique<TDOCUMENT>();
    unrelated->DOCID = 7;
    merged.documents.push_back(std::move(unrelated));
    const FolderLists lists{merged.folders, merged.documents, merged.stamps,    merged.attributes,
                            merged.owners,  merged.teams,     merged.ownerships};
    ASSERT_EQ(pack->GetFolderTreeMerged(merged.folders, lists, 150, library), 0);

    std::vector<int> documents{heldId, 7};
    for (const int id : Ids(plain.documents, &TDOCUMENT::DOCID))
        if (id != heldId)
            documents.push_back(id);
    EXPECT_EQ(Ids(merged.documents, &TDOCUMENT::DOCID), documents);
    EXPECT_EQ(merged.documents.FindById(heldId), held);
    EXPECT_EQ(held->DOCCODELOCAL.str(), plain.documents.FindById(heldId)->DOCCODELOCAL.str());
    EXPECT_EQ(FolderIds(merged.folders), FolderIds(plain.folders));
    EXPECT_EQ(Ids(merged.attributes, &TATTRIBUTES::ATRID),
              Ids(plain.attributes, &TATTRIBUTES::ATRID));
    EXPECT_EQ(Ids(merged.stamps, &TSTAMPATTRS::STATTRID),
              Ids(plain.stamps, &TSTAMPATTRS::STATTRID));
    EXPECT_EQ(Ids(merged.owners, &TOWNERS::WRID), Ids(plain.owners, &TOWNERS::WRID));
}

// A record read from a row takes every date from the row (a null one reads as 0), whatever
// the clock says.
TEST_F(FolderReaders, FolderTreeRecordsTakeTheirDatesFromTheRow)
{
    AddTree();
    archive.AddRow("ATTRIBUTES", {{"ATRID", 6},
                                  {"ATRMASTERID", 150},
                                  {"ATRMASTESSNS", 1},
                                  {"ATRDATE", EncodeDate(2020, 5, 17)},
                                  {"ATRWHENID", EncodeDate(2021, 1, 2)}});
    Load();
    vardomel::ScopedClock clock(EncodeDate(2024, 6, 1) + 0.25);
    TreeLists read;
    int library = 0;
    ASSERT_EQ(read.ReadFrom(*pack, 160, library), 0);

    const TATTRIBUTES* dated = read.attributes.FindById(6);
    ASSERT_NE(dated, nullptr);
    EXPECT_EQ(dated->ATRDATE, EncodeDate(2020, 5, 17));
    EXPECT_EQ(dated->ATRWHENID, EncodeDate(2021, 1, 2));
    EXPECT_EQ(read.attributes.FindById(1)->ATRWHENID, 0.0);
    ASSERT_FALSE(read.stamps.empty());
    for (const auto& stamp : read.stamps)
        EXPECT_EQ(stamp->STDUEDATE + stamp->STACTDATE + stamp->STSETWHEN, 0.0) << stamp->STATTRID;
    for (const auto& folder : read.folders)
        EXPECT_EQ(folder->FOLDWHENID, 0.0) << folder->FOLDID;
    EXPECT_EQ(TATTRIBUTES().ATRDATE, EncodeDate(2024, 6, 1)); // a new record is dated today
}

TEST_F(FolderReaders, FolderTreeErrorLeavesTheListsUnchanged)
{
    AddTree();
    AddFolder(400, 4242);
    Load();
    TreeLists read;
    int library = 0;
    EXPECT_EQ(read.ReadFrom(*pack, 400, library), -27025);
    EXPECT_EQ(library, -1);
    EXPECT_TRUE(read.folders.empty() && read.documents.empty() && read.stamps.empty() &&
                read.attributes.empty() && read.owners.empty() && read.teams.empty() &&
                read.ownerships.empty());
}

TEST_F(FolderReaders, SingleRowLookups)
{
    AddTree();
    Load();
    TFolderList folders;
    TDocumentList documents;
    EXPECT_EQ(pack->GetFolder(folders, 170), 1);
    EXPECT_EQ(pack->GetFolder(folders, 999), 0);
    EXPECT_EQ(pack->GetDocument(documents, 7160), 1); // rights do not hide a single row
    EXPECT_EQ(pack->GetDocument(documents, 9), 0);
    EXPECT_EQ(FolderIds(folders), (std::vector<int>{170}));
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0]->DOCID, 7160);
    EXPECT_EQ(documents[0]->RightsCode, 200);
    EXPECT_EQ(folders[0]->RightsCode, 201);
}

TEST_F(FolderReaders, GetFoldersSkipsFolderIdZeroAndReadsOn)
{
    AddTree();
    Load();
    TFolderList folders;
    EXPECT_EQ(pack->GetFolders(files.DataSet("FOLDERS"), folders), 0);
    EXPECT_EQ(FolderIds(folders), (std::vector<int>{1, 2, 11, 150, 160, 170, 180, 250}));
}

TEST_F(FolderReaders, TemplateAndSystemLists)
{
    archive.AddRow("DOCUMENTS", {{"DOCID", 1}, {"DOCFOLDID", 150}});
    archive.AddRow("DOCUMENTS", {{"DOCID", 2}, {"DOCFOLDID", 200}});
    archive.AddRow("DOCUMENTS", {{"DOCID", 3}, {"DOCFOLDID", 100}});
    archive.AddRow("DOCUMENTS", {{"DOCID", 4}, {"DOCFOLDID", 99}});
    int id = 0;
    for (const int kind : {1, 2, 3, 4}) {
        AddAttached("STAMPATTRS", "STATTRID", "STMASTERID", "STMASTESSNS", ++id, 1, kind);
        AddAttached("ATTRIBUTES", "ATRID", "ATRMASTERID", "ATRMASTESSNS", id, 1, kind);
    }
    AddAttached("ATTRIBUTES", "ATRID", "ATRMASTERID", "ATRMASTESSNS", 5, 2, 2);
    AddAttached("ATTRIBUTES", "ATRID", "ATRMASTERID", "ATRMASTESSNS", 6, 3, 2);
    AddAttached("ATTRIBUTES", "ATRID", "ATRMASTERID", "ATRMASTESSNS", 7, 55, 2); // no document
    AddAttached("ATTRIBUTES", "ATRID", "ATRMASTERID", "ATRMASTESSNS", 8, 3, 1);  // a folder's
    // Two rows sharing an id: the folder's first, then a system document's.
    AddAttached("ATTRIBUTES", "ATRID", "ATRMASTERID", "ATRMASTESSNS", 9, 1, 1);
    AddAttached("ATTRIBUTES", "ATRID", "ATRMASTERID", "ATRMASTESSNS", 9, 3, 2);
    Load();

    TStampList stamps;
    EXPECT_EQ(pack->GetTemplateStamps(stamps, kMe), 0);
    EXPECT_EQ(Ids(stamps, &TSTAMPATTRS::STATTRID), (std::vector<int>{3}));
    TAttributeList attributes;
    EXPECT_EQ(pack->GetTemplateAttributes(attributes, kMe), 0);
    EXPECT_EQ(Ids(attributes, &TATTRIBUTES::ATRID), (std::vector<int>{3, 4}));
    TDocumentList documents;
    EXPECT_EQ(pack->GetSystemDocuments(documents, 0), 0);
    EXPECT_EQ(Ids(documents, &TDOCUMENT::DOCID), (std::vector<int>{1, 3}));
    TAttributeList systemAttributes;
    EXPECT_EQ(pack->GetSystemDocumentAttributes(systemAttributes, 0), 0);
    EXPECT_EQ(Ids(systemAttributes, &TATTRIBUTES::ATRID), (std::vector<int>{2, 6, 9}));
    ASSERT_EQ(systemAttributes.size(), 3u);
    EXPECT_EQ(systemAttributes.back()->ATRMASTERID, 3);
    EXPECT_EQ(systemAttributes.back()->ATRMASTESSNS, 2);
}

// ---- the demo archive, as each of its users sees it ----

class DemoArchive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vardomel::mkarchive::ArchiveOptions options;
        options.demo = true;
        QString error;
        ASSERT_TRUE(vardomel::mkarchive::WriteArchive(dir.path(), options, &error))
            << error.toStdString();
        files = std::make_unique<TdmFiles>(dir.path());
        ASSERT_TRUE(files->DataModuleCreate(&error)) << error.toStdString();
        pack = std::make_unique<TDbpack>(*files);
        TDbpack::RightsSkipped idsOnly(*pack);
        TFolderList all;
        pack->GetFolders(files->DataSet("FOLDERS"), all);
        for (const auto& folder : all)
            if (folder->FOLDMASTERID == vardomel::mkarchive::kMainLibraryId &&
                folder->FOLDCODE == QStringLiteral("NORDA"))
                domainFolder = folder->FOLDID;
    }

    // Folder name -> rights code of the folders GetFolderTree lists around the library's
    // domain folder.
    std::map<QString, int> Visible(int employee)
    {
        pack->CurrentEmployee = employee;
        TreeLists read;
        int library = 0;
        EXPECT_EQ(read.ReadFrom(*pack, domainFolder, library), 0);
        EXPECT_EQ(library, vardomel::mkarchive::kMainLibraryId);
        std::map<QString, int> codes;
        for (const auto& folder : read.folders)
            codes[QString(folder->FOLDCODE)] = folder->RightsCode;
        return codes;
    }

    QTemporaryDir dir;
    std::unique_ptr<TdmFiles> files;
    std::unique_ptr<TDbpack> pack;
    int domainFolder = -1;
};

TEST_F(DemoArchive, EachUserSeesTheDomainWithTheirOwnRights)
{
    ASSERT_GT(domainFolder, 100);
    using Codes = std::map<QString, int>;
    // The library (group of the administrator, 210 for all), the domain folder (the
    // manager's group, 210 for members), Contracts (230 for Anna, a team row of 210 for
    // Peter), Correspondence (210 for all, 230 for members), Projects (under the domain).
    const struct
    {
        int employee;
        Codes expected;
    } cases[] = {
        {101,
         {{"Main library", 201},
          {"NORDA", 215},
          {"Contracts", 231},
          {"Correspondence", 231},
          {"Projects", 231}}},
        {201,
         {{"Main library", 201},
          {"NORDA", 201},
          {"Contracts", 215},
          {"Correspondence", 215},
          {"Projects", 201}}},
        {301,
         {{"Main library", 201},
          {"NORDA", 201},
          {"Contracts", 201},
          {"Correspondence", 215},
          {"Projects", 201}}},
        {vardomel::mkarchive::kAdministratorId,
         {{"Main library", 231}, {"NORDA", 231}, {"Projects", 231}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.employee);
        EXPECT_EQ(Visible(c.employee), c.expected);
    }
}

} // namespace
