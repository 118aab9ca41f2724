#include "deletingfixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr int kActing = 11;

template <typename Record> std::unique_ptr<Record> RecordWithId(int Record::*id, int value)
{
    auto record = std::make_unique<Record>();
    (*record).*id = value;
    return record;
}

class DeleteRecords : public DeletingTest
{
protected:
    void SetUp() override
    {
        DeletingTest::SetUp();
        // document 300 and template document 300, folder 40 and template 40
        AddDocument(300, 40);
        AddDocumentBodies(300);
        AddDocument(301, 40);
        AddTemplateDocument(300, 40, 1512);
        AddFolder(40, 1);
        AddTemplate(40, 12, 1511);
    }
};

TEST_F(DeleteRecords, ADocumentRecordTakesItsBodyRowsAndFiles)
{
    Load();
    TDocumentList list;
    list.push_back(RecordWithId(&TDOCUMENT::DOCID, 300));

    EXPECT_EQ(pack->DeleteRecords(TDbpack::kDocumentRecord, list), 0);

    EXPECT_THAT(DiskColumn("DOCUMENTS", "DOCID"), ElementsAre(301));
    EXPECT_THAT(DiskColumn("TEXTDOCS", "TEXTDOCSID"), IsEmpty());
    EXPECT_THAT(DiskColumn("TXTHUMBS", "THMBID"), IsEmpty());
    EXPECT_THAT(DiskColumn("TEMPLDOCS", "TMDCID"), ElementsAre(300));
    EXPECT_FALSE(BlobExists("DNT300.blb"));
    EXPECT_FALSE(BlobExists("THB300.blb"));
    EXPECT_TRUE(BlobExists("SHL300.blb"));
    EXPECT_EQ(list.size(), 1u); // the caller's records stay
}

TEST_F(DeleteRecords, ATemplateDocumentRecordTakesItsBodyRowAndFile)
{
    Load();
    TDocumentList list;
    list.push_back(RecordWithId(&TDOCUMENT::DOCID, 300));

    EXPECT_EQ(pack->DeleteRecords(TDbpack::kTemplateDocumentRecord, list), 0);

    EXPECT_THAT(DiskColumn("TEMPLDOCS", "TMDCID"), IsEmpty());
    EXPECT_THAT(DiskColumn("TEMPLBODIES", "TMBDID"), IsEmpty());
    EXPECT_THAT(DiskColumn("DOCUMENTS", "DOCID"), ElementsAre(300, 301));
    EXPECT_FALSE(BlobExists("SHL300.blb"));
    EXPECT_TRUE(BlobExists("DNT300.blb"));
    EXPECT_EQ(Writes(), (WriteCounts{{"TEMPLBODIES", 1}, {"TEMPLDOCS", 1}}));
}

TEST_F(DeleteRecords, FolderRecordsPickTheirTableByKind)
{
    Load();
    TFolderList list;
    list.push_back(RecordWithId(&TFOLDER::FOLDID, 40));

    EXPECT_EQ(pack->DeleteRecords(TDbpack::kTemplateRecord, list), 0);
    EXPECT_THAT(DiskColumn("TEMPLATES", "TEMPLID"), IsEmpty());
    EXPECT_THAT(DiskColumn("FOLDERS", "FOLDID"), ElementsAre(40));

    EXPECT_EQ(pack->DeleteRecords(TDbpack::kFolderRecord, list), 0);
    EXPECT_THAT(DiskColumn("FOLDERS", "FOLDID"), IsEmpty());
}

TEST_F(DeleteRecords, OtherKindsEmptyEntriesAndGoneRowsWriteNothing)
{
    Load();
    TDocumentList documents;
    documents.push_back(nullptr);
    documents.push_back(RecordWithId(&TDOCUMENT::DOCID, 300));
    TFolderList folders;
    folders.push_back(RecordWithId(&TFOLDER::FOLDID, 40));
    TAttributeList gone;
    gone.push_back(RecordWithId(&TATTRIBUTES::ATRID, 77));

    for (int kind : {0, 1, 4, 11})
        EXPECT_EQ(pack->DeleteRecords(kind, documents), 0) << kind;
    for (int kind : {0, 2, 3, 12})
        EXPECT_EQ(pack->DeleteRecords(kind, folders), 0) << kind;
    EXPECT_EQ(pack->DeleteRecords(0, TTeamList{}), 0);
    EXPECT_EQ(pack->DeleteRecords(0, gone), 0);

    EXPECT_THAT(Writes(), IsEmpty());
    EXPECT_TRUE(BlobExists("DNT300.blb"));
}

// Each record class finds its own table by its own key, and takes that row only.
TEST_F(DeleteRecords, EachRecordClassDeletesItsOwnRow)
{
    archive.AddRow("ARCHPARAMETERS", {{"PARAID", 5}});
    archive.AddRow("ARCHPARAMETERS", {{"PARAID", 6}});
    AddAttribute(5, 300, 2);
    AddAttribute(6, 300, 2);
    archive.AddRow("DEPTMENTS", {{"DEPTID", 5}});
    archive.AddRow("DEPTMENTS", {{"DEPTID", 6}});
    AddEmployee(5);
    AddEmployee(6);
    AddMembership(5, 6, 700);
    AddMembership(6, 5, 700);
    AddStamp(5, 300, 2);
    AddStamp(6, 300, 2);
    archive.AddRow("SHOWTYPES", {{"SHID", 5}});
    archive.AddRow("SHOWTYPES", {{"SHID", 6}});
    AddTeam(5, 300, 2);
    AddTeam(6, 300, 2);
    Load();

    auto deleteFive = [this](auto list, auto idMember) {
        list.push_back(RecordWithId(idMember, 5));
        return pack->DeleteRecords(0, list);
    };
    EXPECT_EQ(deleteFive(TArchParameterList{}, &TARCHPARAMETERS::PARAID), 0);
    EXPECT_EQ(deleteFive(TAttributeList{}, &TATTRIBUTES::ATRID), 0);
    EXPECT_EQ(deleteFive(TDeptmentList{}, &TDEPTMENT::DEPTID), 0);
    EXPECT_EQ(deleteFive(TEmployeeList{}, &TEMPLOYEE::EMPID), 0);
    EXPECT_EQ(deleteFive(TOwnershipList{}, &TOWNERSHIPS::WSMASTERID), 0);
    EXPECT_EQ(deleteFive(TStampList{}, &TSTAMPATTRS::STATTRID), 0);
    EXPECT_EQ(deleteFive(TShowTypeList{}, &TSHOWTYPE::SHID), 0);
    EXPECT_EQ(deleteFive(TTeamList{}, &TTEAMS::TMID), 0);

    const std::pair<const char*, const char*> tables[] = {
        {"ARCHPARAMETERS", "PARAID"}, {"ATTRIBUTES", "ATRID"},
        {"DEPTMENTS", "DEPTID"},      {"EMPLOYEES", "EMPID"},
        {"OWNERSHIPS", "WSMASTERID"}, {"STAMPATTRS", "STATTRID"},
        {"SHOWTYPES", "SHID"},        {"TEAMS", "TMID"}};
    for (const auto& [table, key] : tables) {
        EXPECT_THAT(DiskColumn(table, key), ElementsAre(6)) << table;
        EXPECT_EQ(Writes()[table], 1) << table;
    }
}

// The single-row deletes work from the session cache's records.
class CachedDelete : public DeletingTest
{
protected:
    void SetUp() override
    {
        DeletingTest::SetUp();
        AddOwner(700, 500);
        AddOwner(701, 510);
        AddMembership(1, 101, 700);
        AddMembership(2, 102, 700);
        AddMembership(3, 101, 701);
        AddAttribute(1, 500, 1);
        AddAttribute(2, 500, 1);
    }
};

TEST_F(CachedDelete, ACachedOwnerGroupGoesWithItsMemberships)
{
    Load();
    TOwnerList cache;
    pack->SelectByFilter(TDbpack::OWNERS_CODE, "WRID = 700 OR WRID = 701", cache);
    ASSERT_EQ(cache.size(), 2u);

    EXPECT_EQ(pack->DeleteOwner(kActing, 700, cache), 0);

    EXPECT_THAT(DiskColumn("OWNERS", "WRID"), ElementsAre(701));
    EXPECT_THAT(DiskColumn("OWNERSHIPS", "WSMASTERID"), ElementsAre(3));
    EXPECT_EQ(cache.size(), 2u); // the caller reloads its cache
}

TEST_F(CachedDelete, AnIdTheCacheDoesNotHoldDeletesNothing)
{
    Load();
    TAttributeList cache;
    pack->SelectByFilter(TDbpack::ATTRIBUTES_CODE, "ATRID = 1", cache);
    ASSERT_EQ(cache.size(), 1u);

    EXPECT_EQ(pack->DeleteAttribute(kActing, 2, cache), 0);
    EXPECT_THAT(Writes(), IsEmpty());

    EXPECT_EQ(pack->DeleteAttribute(kActing, 1, cache), 0);
    EXPECT_THAT(DiskColumn("ATTRIBUTES", "ATRID"), ElementsAre(2));
}

TEST_F(CachedDelete, EachSingleRowDeleteTakesItsCachedRow)
{
    AddStamp(1, 500, 1);
    AddTeam(1, 500, 1);
    archive.AddRow("SHOWTYPES", {{"SHID", 1}});
    Load();
    TStampList stamps;
    stamps.push_back(RecordWithId(&TSTAMPATTRS::STATTRID, 1));
    TTeamList teams;
    teams.push_back(RecordWithId(&TTEAMS::TMID, 1));
    TShowTypeList showTypes;
    showTypes.push_back(RecordWithId(&TSHOWTYPE::SHID, 1));
    TOwnershipList ownerships;
    ownerships.push_back(RecordWithId(&TOWNERSHIPS::WSMASTERID, 2));

    EXPECT_EQ(pack->DeleteStamp(kActing, 1, stamps), 0);
    EXPECT_EQ(pack->DeleteTeam(kActing, 1, teams), 0);
    EXPECT_EQ(pack->DeleteShowType(kActing, 1, showTypes), 0);
    EXPECT_EQ(pack->DeleteOwnership(kActing, 2, ownerships), 0);

    EXPECT_THAT(DiskColumn("STAMPATTRS", "STATTRID"), IsEmpty());
    EXPECT_THAT(DiskColumn("TEAMS", "TMID"), IsEmpty());
    EXPECT_THAT(DiskColumn("SHOWTYPES", "SHID"), IsEmpty());
    EXPECT_THAT(DiskColumn("OWNERSHIPS", "WSMASTERID"), ElementsAre(1, 3));
}

} // namespace
