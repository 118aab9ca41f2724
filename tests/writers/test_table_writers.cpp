#include "writersfixture.h"

#include "data/uTableSchema.h"

#include <functional>

namespace {

template <typename Record> std::unique_ptr<Record> WithId(int Record::*id, int value)
{
    auto record = std::make_unique<Record>();
    (*record).*id = value;
    return record;
}

// ---- ColumnMinMax ----

TEST_F(WritersTest, ColumnMinMaxFollowsTheRowsInOrder)
{
    const struct
    {
        const char* name;
        std::vector<int> ids;
        int smallest;
        int largest;
    } cases[] = {
        {"no rows", {}, 0, 0},
        {"ordinary ids", {500, 300, 900}, 300, 900},
        {"a -1 lets the next row replace the smallest", {5, -1, 7}, 7, 7},
        {"a leading -1", {-1, 4, 9}, 4, 9},
        {"no positive id", {-5, -3}, 0, 0},
        {"a zero is no positive smallest", {6, 0, 8}, 0, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestArchive fresh;
        for (int id : c.ids)
            fresh.AddRow("ATTRIBUTES", {{"ATRID", id}});
        TdmFiles module(fresh.ProgramFolder());
        QString error;
        ASSERT_TRUE(module.DataModuleCreate(&error)) << error.toStdString();
        TDbpack dbpack(module);
        const auto range = dbpack.ColumnMinMax(module.DataSet("ATTRIBUTES"), "ATRID");
        EXPECT_EQ(range.Smallest, c.smallest);
        EXPECT_EQ(range.Largest, c.largest);
    }
}

TEST_F(WritersTest, ColumnMinMaxSkipsValuesThatAreNoNumber)
{
    for (const char* extension : {"12", "x", "30"})
        archive.AddRow("SHOWTYPES", {{"SHID", 1}, {"SHEXTENT", extension}});
    Load();
    const auto range = pack->ColumnMinMax(files->DataSet("SHOWTYPES"), "SHEXTENT");
    EXPECT_EQ(range.Smallest, 12);
    EXPECT_EQ(range.Largest, 30);
}

// ---- id allocation ----

TEST_F(WritersTest, RowsOfOneCallRiseByOneHundredFromTheLargestId)
{
    for (int id : {3401, 200, 17})
        archive.AddRow("DOCUMENTS", {{"DOCID", id}});
    Load();
    TDocumentList list;
    for (int i = 0; i < 3; ++i)
        list.push_back(std::make_unique<TDOCUMENT>());

    EXPECT_EQ(pack->WriteDocuments(TDbpack::kModeInsert, list), 3);

    EXPECT_EQ(list[0]->DOCID, 3501);
    EXPECT_EQ(list[1]->DOCID, 3601);
    EXPECT_EQ(list[2]->DOCID, 3701);
    EXPECT_EQ(list.FindById(3601), list[1].get()) << "the list must find records by new id";
    EXPECT_EQ(DiskIds("DOCUMENTS", "DOCID"), (std::vector<int>{3401, 200, 17, 3501, 3601, 3701}));
}

TEST_F(WritersTest, AnEmptyTableStartsAt101)
{
    Load();
    TAttributeList first;
    first.push_back(std::make_unique<TATTRIBUTES>());
    ASSERT_EQ(pack->WriteAttributes(TDbpack::kModeInsert, first), 1);
    TAttributeList second;
    second.push_back(std::make_unique<TATTRIBUTES>());
    ASSERT_EQ(pack->WriteAttributes(TDbpack::kModeInsert, second), 1);

    EXPECT_EQ(first[0]->ATRID, 101);
    EXPECT_EQ(second[0]->ATRID, 201);
    EXPECT_EQ(DiskIds("ATTRIBUTES", "ATRID"), (std::vector<int>{101, 201}));
}

TEST_F(WritersTest, FolderIdsStartAbove100WhateverTheSystemFoldersAre)
{
    const struct
    {
        const char* name;
        std::vector<int> existing;
        std::vector<int> expected;
    } cases[] = {
        {"no folders", {}, {101, 201}},
        {"system folders and libraries only", {1, 2, 3, 11, 12, 99, 100}, {101, 201}},
        {"ordinary folders exist", {1, 11, 250}, {350, 450}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestArchive fresh;
        for (int id : c.existing)
            fresh.AddRow("FOLDERS", {{"FOLDID", id}, {"FOLDCATEGORY", 1}});
        TdmFiles module(fresh.ProgramFolder());
        QString error;
        ASSERT_TRUE(module.DataModuleCreate(&error)) << error.toStdString();
        TDbpack dbpack(module);
        TFolderList list;
        list.push_back(std::make_unique<TFOLDER>());
        list.push_back(std::make_unique<TFOLDER>());
        ASSERT_EQ(dbpack.WriteFolders(TDbpack::kModeInsert, list), 2);
        EXPECT_EQ(list[0]->FOLDID, c.expected[0]);
        EXPECT_EQ(list[1]->FOLDID, c.expected[1]);
    }
}

TEST_F(WritersTest, ArchiveParametersKeepTheCallersId)
{
    archive.AddRow("ARCHPARAMETERS", {{"PARAID", 9000}, {"PARANAME", "old"}});
    Load();
    TArchParameterList list;
    list.push_back(WithId(&TARCHPARAMETERS::PARAID, 1305));
    list.push_back(WithId(&TARCHPARAMETERS::PARAID, 9000));
    list.back()->PARANAME = "new";

    EXPECT_EQ(pack->WriteArchParameters(TDbpack::kModeInsert, list), 2);

    EXPECT_EQ(list[0]->PARAID, 1305);
    EXPECT_EQ(DiskIds("ARCHPARAMETERS", "PARAID"), (std::vector<int>{9000, 1305}));
    EXPECT_EQ(DiskRow("ARCHPARAMETERS", "PARAID", 9000).value("PARANAME"), "new");
}

// ---- mode 2: an existing row updated, or always a new row ----

struct InsertCase
{
    const char* table;
    const char* idColumn;
    bool updatesExistingRow;
    // Writes one record carrying id 500 in mode 2; returns the writer's result and the
    // record's id afterwards.
    std::function<std::pair<int, int>(TDbpack&)> write;
};

template <typename List, typename Record>
std::function<std::pair<int, int>(TDbpack&)> InsertWith(int (TDbpack::*writer)(int, List&),
                                                        int Record::*id, int category = -1)
{
    return [=](TDbpack& pack) {
        List list;
        list.push_back(WithId(id, 500));
        if constexpr (std::is_same_v<Record, TFOLDER>)
            list.back()->FOLDCATEGORY = category;
        const int result = (pack.*writer)(TDbpack::kModeInsert, list);
        return std::pair{result, (*list[0]).*id};
    };
}

TEST_F(WritersTest, InsertUpdatesAnExistingRowOnlyWhereTheTableLooksItUp)
{
    const InsertCase cases[] = {
        {"ARCHPARAMETERS", "PARAID", true,
         InsertWith(&TDbpack::WriteArchParameters, &TARCHPARAMETERS::PARAID)},
        {"ATTRIBUTES", "ATRID", false, InsertWith(&TDbpack::WriteAttributes, &TATTRIBUTES::ATRID)},
        {"DEPTMENTS", "DEPTID", false, InsertWith(&TDbpack::WriteDepartments, &TDEPTMENT::DEPTID)},
        {"DOCUMENTS", "DOCID", true, InsertWith(&TDbpack::WriteDocuments, &TDOCUMENT::DOCID)},
        {"EMPLOYEES", "EMPID", true, InsertWith(&TDbpack::WriteEmployees, &TEMPLOYEE::EMPID)},
        {"FOLDERS", "FOLDID", false, InsertWith(&TDbpack::WriteFolders, &TFOLDER::FOLDID, 1)},
        {"OWNERS", "WRID", true, InsertWith(&TDbpack::WriteOwners, &TOWNERS::WRID)},
        {"OWNERSHIPS", "WSMASTERID", true,
         InsertWith(&TDbpack::WriteOwnerships, &TOWNERSHIPS::WSMASTERID)},
        {"STAMPATTRS", "STATTRID", true, InsertWith(&TDbpack::WriteStamps, &TSTAMPATTRS::STATTRID)},
        {"SHOWTYPES", "SHID", true, InsertWith(&TDbpack::WriteShowTypes, &TSHOWTYPE::SHID)},
        {"TEAMS", "TMID", true, InsertWith(&TDbpack::WriteTeams, &TTEAMS::TMID)},
        {"TEMPLDOCS", "TMDCID", true,
         InsertWith(&TDbpack::WriteTemplateDocuments, &TDOCUMENT::DOCID)},
        {"TEMPLATES", "TEMPLID", true, InsertWith(&TDbpack::WriteTemplates, &TFOLDER::FOLDID)},
    };
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.table);
        TestArchive fresh;
        fresh.AddRow(c.table, {{c.idColumn, 500}});
        TdmFiles module(fresh.ProgramFolder());
        QString error;
        ASSERT_TRUE(module.DataModuleCreate(&error)) << error.toStdString();
        TDbpack dbpack(module);

        const auto [result, idAfter] = c.write(dbpack);

        EXPECT_EQ(result, 1);
        EXPECT_EQ(idAfter, c.updatesExistingRow ? 500 : 600);
        EXPECT_EQ(module.TableOf(TableSchema::TableNames().indexOf(c.table) + 1).RowCount(),
                  c.updatesExistingRow ? 1 : 2);
    }
}

TEST_F(WritersTest, InsertOfALibraryUpdatesTheLibrarysRow)
{
    archive.AddRow("FOLDERS", {{"FOLDID", 12}, {"FOLDNAME", "old"}, {"FOLDCATEGORY", 2}});
    Load();
    TFolderList list;
    list.push_back(WithId(&TFOLDER::FOLDID, 12));
    list[0]->FOLDCATEGORY = TDbpack::kLibraryCategory;
    list[0]->FOLDNAME = "renamed";

    EXPECT_EQ(pack->WriteFolders(TDbpack::kModeInsert, list), 1);

    EXPECT_EQ(DiskIds("FOLDERS", "FOLDID"), std::vector<int>{12});
    EXPECT_EQ(DiskRow("FOLDERS", "FOLDID", 12).value("FOLDNAME"), "renamed");
}

TEST_F(WritersTest, InsertNeverTakesARowWhoseIdIsNotPositive)
{
    for (int id : {-1, 0, 200})
        archive.AddRow("DOCUMENTS", {{"DOCID", id}, {"DOCNAMELOCAL", "keep"}});
    Load();
    TDocumentList list;
    for (int id : {-1, 0}) {
        list.push_back(WithId(&TDOCUMENT::DOCID, id));
        list.back()->DOCNAMELOCAL = "new";
    }

    EXPECT_EQ(pack->WriteDocuments(TDbpack::kModeInsert, list), 2);

    EXPECT_EQ(list[0]->DOCID, 300);
    EXPECT_EQ(list[1]->DOCID, 400);
    EXPECT_EQ(DiskRow("DOCUMENTS", "DOCID", -1).value("DOCNAMELOCAL"), "keep");
    EXPECT_EQ(DiskRow("DOCUMENTS", "DOCID", 0).value("DOCNAMELOCAL"), "keep");
    EXPECT_EQ(DiskIds("DOCUMENTS", "DOCID"), (std::vector<int>{-1, 0, 200, 300, 400}));
}

TEST_F(WritersTest, AnExistingIdUpdatedInOneCallLeavesTheAllocationUntouched)
{
    archive.AddRow("TEAMS", {{"TMID", 700}, {"TMPFA", 1}});
    Load();
    TTeamList list;
    list.push_back(std::make_unique<TTEAMS>());
    list.push_back(WithId(&TTEAMS::TMID, 700));
    list.back()->TMPFA = 9;
    list.push_back(std::make_unique<TTEAMS>());

    EXPECT_EQ(pack->WriteTeams(TDbpack::kModeInsert, list), 3);

    EXPECT_EQ(list[0]->TMID, 800);
    EXPECT_EQ(list[2]->TMID, 900);
    EXPECT_EQ(DiskRow("TEAMS", "TMID", 700).value("TMPFA"), 9);
}

// ---- mode 1 ----

TEST_F(WritersTest, UpdateWritesTheRowsFoundAndSkipsTheOthers)
{
    for (int id : {200, 300})
        archive.AddRow("STAMPATTRS", {{"STATTRID", id}, {"STLABELID", 1}});
    Load();
    TStampList list;
    for (int id : {300, 999, 200}) {
        list.push_back(WithId(&TSTAMPATTRS::STATTRID, id));
        list.back()->STLABELID = id + 1;
    }

    EXPECT_EQ(pack->WriteStamps(TDbpack::kModeUpdate, list), 2);

    EXPECT_EQ(DiskIds("STAMPATTRS", "STATTRID"), (std::vector<int>{200, 300}));
    EXPECT_EQ(DiskRow("STAMPATTRS", "STATTRID", 200).value("STLABELID"), 201);
    EXPECT_EQ(DiskRow("STAMPATTRS", "STATTRID", 300).value("STLABELID"), 301);
    EXPECT_EQ(list[1]->STATTRID, 999);
}

TEST_F(WritersTest, AWriterThatWritesNothingSavesNothing)
{
    archive.AddRow("OWNERS", {{"WRID", 200}});
    Load();
    MarkFile("OWNERS");
    TOwnerList missing;
    missing.push_back(WithId(&TOWNERS::WRID, 999));
    TOwnerList empty;

    EXPECT_EQ(pack->WriteOwners(TDbpack::kModeUpdate, missing), 0);
    EXPECT_EQ(pack->WriteOwners(TDbpack::kModeInsert, empty), 0);

    EXPECT_TRUE(FileStillMarked("OWNERS"));
}

TEST_F(WritersTest, AnUnknownModeWritesNothing)
{
    Load();
    MarkFile("OWNERS");
    TOwnerList list;
    list.push_back(std::make_unique<TOWNERS>());

    EXPECT_EQ(pack->WriteOwners(3, list), TDbpack::kWrongParameters);

    EXPECT_EQ(list[0]->WRID, -1);
    EXPECT_EQ(files->TableOf(TdmFiles::OWNERS_FILE).RowCount(), 0);
    EXPECT_TRUE(FileStillMarked("OWNERS"));
}

// ---- columns ----

TEST_F(WritersTest, EveryColumnOfTheRecordReachesTheFile)
{
    Load();
    const vardomel::TDateTime when = vardomel::EncodeDateTime(2023, 2, 3, 4, 5, 6, 7);
    TAttributeList list;
    auto a = std::make_unique<TATTRIBUTES>();
    a->ATRMASTERID = 11;
    a->ATRMASTESSNS = 2;
    a->ATRGRPPAGE = 3;
    a->ATRPAGEORDR = 4;
    a->ATRKIND = 5;
    a->ATRPREFKS = "pre";
    a->ATRINTG = 6;
    a->ATRFLOAT = 7.25;
    a->ATRSTRING = QString::fromUtf8("Zürich & <Oslo>");
    a->ATRDATE = when;
    a->ATRSUFKS = "suf";
    a->ATRWHOID = 8;
    a->ATRWHENID = when + 1;
    list.push_back(std::move(a));

    ASSERT_EQ(pack->WriteAttributes(TDbpack::kModeInsert, list), 1);

    ExpectColumns(DiskRow("ATTRIBUTES", "ATRID", 101),
                  {{"ATRMASTERID", 11},
                   {"ATRMASTESSNS", 2},
                   {"ATRGRPPAGE", 3},
                   {"ATRPAGEORDR", 4},
                   {"ATRKIND", 5},
                   {"ATRPREFKS", "pre"},
                   {"ATRINTG", 6},
                   {"ATRFLOAT", 7.25},
                   {"ATRSTRING", QString::fromUtf8("Zürich & <Oslo>")},
                   {"ATRDATE", Ms(when)},
                   {"ATRSUFKS", "suf"},
                   {"ATRWHOID", 8},
                   {"ATRWHENID", Ms(when + 1)}});
}

TEST_F(WritersTest, TheTemplateDocumentWriterKeepsTheBodyRow)
{
    archive.AddRow("TEMPLDOCS", {{"TMDCID", 300}});
    archive.AddRow("TEMPLBODIES", {{"TMBDID", 300}, {"TMBDSIZE", 10}, {"TMBDEXTENT", ".txt"}});
    Load();
    TDocumentList list;
    list.push_back(WithId(&TDOCUMENT::DOCID, 300));
    list.back()->BodySize = 2048;
    list.back()->BodyExtension = ".pdf";
    list.push_back(std::make_unique<TDOCUMENT>());
    list.back()->BodySize = 77;
    list.back()->BodyExtension = ".odt";

    EXPECT_EQ(pack->WriteTemplateDocuments(TDbpack::kModeInsert, list), 2);

    ExpectColumns(DiskRow("TEMPLBODIES", "TMBDID", 300),
                  {{"TMBDSIZE", 2048}, {"TMBDEXTENT", ".pdf"}});
    ExpectColumns(DiskRow("TEMPLBODIES", "TMBDID", 400),
                  {{"TMBDSIZE", 77}, {"TMBDEXTENT", ".odt"}});
    EXPECT_EQ(DiskRows("TEMPLBODIES").size(), 2u);
}

} // namespace
