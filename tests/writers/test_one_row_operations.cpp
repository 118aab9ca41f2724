#include "writersfixture.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

using vardomel::EncodeDate;
using vardomel::EncodeDateTime;
using vardomel::ScopedClock;
using vardomel::TDateTime;

const TDateTime kNow = EncodeDateTime(2024, 5, 6, 7, 8, 9, 123);
const TDateTime kDue = EncodeDate(2024, 9, 1);
const TDateTime kActed = EncodeDate(2024, 10, 2);
constexpr int kActing = 42;

struct OperationCase
{
    const char* name;
    const char* table;
    const char* idColumn;
    std::function<int(TDbpack&)> run;
    QVariantMap expected;
};

QVariant CellOnDisk(const vardomel::Table& table, int slot, int column)
{
    switch (table.Fields()[column].type) {
    case vardomel::FieldType::Date:
    case vardomel::FieldType::DateTime:
        return Ms(table.AsDateTime(slot, column));
    case vardomel::FieldType::Text:
        return table.AsText(slot, column);
    case vardomel::FieldType::Float:
        return table.AsFloat(slot, column);
    default:
        return table.AsInteger(slot, column);
    }
}

// Runs each operation on a fresh archive that holds one row of its table with id 300 (and
// nothing else), then reads the row the operation reports back from disk.
void RunOperationCases(const std::vector<OperationCase>& cases, int expectedId)
{
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestArchive fresh;
        fresh.AddRow(c.table, {{c.idColumn, 300}});
        TdmFiles module(fresh.ProgramFolder());
        QString error;
        ASSERT_TRUE(module.DataModuleCreate(&error)) << error.toStdString();
        TDbpack dbpack(module);
        const ScopedClock clock(kNow);

        EXPECT_EQ(c.run(dbpack), expectedId);

        vardomel::Table onDisk;
        ASSERT_TRUE(onDisk.LoadFromFile(fresh.TablePath(c.table), &error));
        const int slot =
            onDisk.FindFirst(onDisk.RequireField(QString::fromLatin1(c.idColumn)), expectedId);
        ASSERT_GE(slot, 0) << "row not on disk";
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_EQ(CellOnDisk(onDisk, slot, onDisk.RequireField(it.key())), it.value())
                << it.key().toStdString();
    }
}

TEST(OneRowOperations, NewWritesItsArgumentsInOrderAndStampsTheRow)
{
    const std::vector<OperationCase> cases = {
        {"NewAttribute",
         "ATTRIBUTES",
         "ATRID",
         [](TDbpack& p) {
             return p.NewAttribute(kActing, 11, 2, 3, 4, 5, "pre", 6, 7.5, "text", kDue, "suf");
         },
         {{"ATRMASTERID", 11},
          {"ATRMASTESSNS", 2},
          {"ATRGRPPAGE", 3},
          {"ATRPAGEORDR", 4},
          {"ATRKIND", 5},
          {"ATRPREFKS", "pre"},
          {"ATRINTG", 6},
          {"ATRFLOAT", 7.5},
          {"ATRSTRING", "text"},
          {"ATRDATE", Ms(kDue)},
          {"ATRSUFKS", "suf"},
          {"ATRWHOID", kActing},
          {"ATRWHENID", Ms(kNow)}}},
        {"NewDepartment",
         "DEPTMENTS",
         "DEPTID",
         [](TDbpack& p) { return p.NewDepartment(kActing, 1, 7, "HR", "Human resources"); },
         {{"DEPTPARNTID", 1},
          {"DEPTMANGRID", 7},
          {"DEPTSHRT", "HR"},
          {"DEPTNAME", "Human resources"},
          {"DEPTWHOID", kActing},
          {"DEPTWHEN", Ms(kNow)}}},
        {"NewDocument",
         "DOCUMENTS",
         "DOCID",
         [](TDbpack& p) {
             return p.NewDocument(kActing, 201, 301, 5, "C-1", "Contract", 3, 1503, -1);
         },
         {{"DOCFOLDID", 201},
          {"DOCKINDID", 301},
          {"DOCEXTNID", 5},
          {"DOCCODELOCAL", "C-1"},
          {"DOCNAMELOCAL", "Contract"},
          {"DOCLOCORDER", 3},
          {"DOCLIFESTUS", 1503},
          {"DOCSUCSORID", -1},
          {"DOCWHOID", kActing},
          {"DOCWHENID", Ms(kNow)}}},
        {"NewTemplateDocument",
         "TEMPLDOCS",
         "TMDCID",
         [](TDbpack& p) {
             return p.NewTemplateDocument(kActing, 201, 301, 5, "T-1", "Letter", 3, 1512, -1);
         },
         {{"TMDCFOLDID", 201},
          {"TMDCKINDID", 301},
          {"TMDCEXTNID", 5},
          {"TMDCCODE", "T-1"},
          {"TMDCNAME", "Letter"},
          {"TMDCLOCORDER", 3},
          {"TMDCLIFESTUS", 1512},
          {"TMDCSUCSORID", -1},
          {"TMDCWHOID", kActing},
          {"TMDCWHEN", Ms(kNow)}}},
        {"NewEmployee",
         "EMPLOYEES",
         "EMPID",
         [](TDbpack& p) {
             return p.NewEmployee(kActing, "Ann", "ann", "secret", "Ann Lee", "Main St 1", "555",
                                  "Clerk", 1304, 12);
         },
         {{"EMPSHRTNAME", "Ann"},
          {"EMPUSERNAME", "ann"},
          {"EMPPASSWORD", "secret"},
          {"EMPNAME", "Ann Lee"},
          {"EMPADDRESS", "Main St 1"},
          {"EMPPHONE", "555"},
          {"EMPOSITION", "Clerk"},
          {"EMPMGR", 1304},
          {"EMPDEPTID", 12},
          {"EMPCHANGEWHO", kActing},
          {"EMPCHANGEDATE", Ms(kNow)}}},
        {"NewFolder",
         "FOLDERS",
         "FOLDID",
         [](TDbpack& p) {
             return p.NewFolder(kActing, 2, -1, 1503, "F-1", "Folder", "p3", "p4", 7, 1);
         },
         {{"FOLDMASTERID", 2},
          {"FOLDSUCSORID", -1},
          {"FOLDLIFESTTUS", 1503},
          {"FOLDCODE", "F-1"},
          {"FOLDNAME", "Folder"},
          {"FOLDPAR3", "p3"},
          {"FOLDPAR4", "p4"},
          {"FOLDLOCORDER", 7},
          {"FOLDCATEGORY", 1},
          {"FOLDTWHOID", kActing},
          {"FOLDWHENID", Ms(kNow)}}},
        {"NewTemplate: order and category before the free texts",
         "TEMPLATES",
         "TEMPLID",
         [](TDbpack& p) {
             return p.NewTemplate(kActing, 2, -1, 1511, "T-1", "Template", 7, 1, "p3", "p4");
         },
         {{"TEMPLMASTERID", 2},
          {"TEMPSUCSORID", -1},
          {"TEMPLLIFESTTUS", 1511},
          {"TEMPLCODE", "T-1"},
          {"TEMPLNAME", "Template"},
          {"TEMPLLOCORDER", 7},
          {"TEMPLCATEGORY", 1},
          {"TEMPLPAR3", "p3"},
          {"TEMPLPAR4", "p4"},
          {"TEMPLWHOID", kActing},
          {"TEMPLWHEN", Ms(kNow)}}},
        {"NewOwner",
         "OWNERS",
         "WRID",
         [](TDbpack& p) { return p.NewOwner(kActing, 201, 7, "Sales", 1, 2, 3, 4); },
         {{"WRMASTER", 201},
          {"WREMPID", 7},
          {"WRNAME", "Sales"},
          {"WRGFA", 1},
          {"WRLFA", 2},
          {"WRGDA", 3},
          {"WRLDA", 4},
          {"WRWHOID", kActing},
          {"WRWHENID", Ms(kNow)}}},
        {"NewOwnership",
         "OWNERSHIPS",
         "WSMASTERID",
         [](TDbpack& p) { return p.NewOwnership(kActing, 7, 501); },
         {{"WSMASTESSNS", 7}, {"WSWRID", 501}, {"WSWHOID", kActing}, {"WSWHENID", Ms(kNow)}}},
        {"NewStamp",
         "STAMPATTRS",
         "STATTRID",
         [](TDbpack& p) { return p.NewStamp(kActing, 201, 2, 3, 4, 5, 6, 7, 8, 9, kDue, kActed); },
         {{"STMASTERID", 201},
          {"STMASTESSNS", 2},
          {"STGRPPAGE", 3},
          {"STPAGEORDR", 4},
          {"STLABELID", 5},
          {"STATRVALUEID", 6},
          {"STPOSITIONID", 7},
          {"STFUNCTID", 8},
          {"STACTORID", 9},
          {"STDUEDATE", Ms(kDue)},
          {"STACTDATE", Ms(kActed)},
          {"STSETBYID", kActing},
          {"STSETWHEN", Ms(kNow)}}},
        {"NewTeam",
         "TEAMS",
         "TMID",
         [](TDbpack& p) { return p.NewTeam(kActing, 201, 1, 7, 230, 240); },
         {{"TMMASTERID", 201},
          {"TMMASTESSNS", 1},
          {"TMEMPID", 7},
          {"TMPFA", 230},
          {"TMPDA", 240},
          {"TMWHOID", kActing},
          {"TMWHEN", Ms(kNow)}}},
        {"NewShowType",
         "SHOWTYPES",
         "SHID",
         [](TDbpack& p) {
             return p.NewShowType(kActing, "HOST", -1, ".pdf", 2, "okular", "Okular");
         },
         {{"SHMACHINE", "HOST"},
          {"SHCLIENTID", -1},
          {"SHEXTENT", ".pdf"},
          {"SHKIND", 2},
          {"SHCOMMAND", "okular"},
          {"SHEDEDITOR", "Okular"}}},
    };
    RunOperationCases(cases, 400);
}

TEST(OneRowOperations, UpdateRewritesTheRowOfTheGivenIdAndStampsIt)
{
    const std::vector<OperationCase> cases = {
        {"UpdateAttribute",
         "ATTRIBUTES",
         "ATRID",
         [](TDbpack& p) {
             return p.UpdateAttribute(kActing, 300, 11, 2, 3, 4, 5, "pre", 6, 7.5, "text", kDue,
                                      "suf");
         },
         {{"ATRMASTERID", 11},
          {"ATRSTRING", "text"},
          {"ATRWHOID", kActing},
          {"ATRWHENID", Ms(kNow)}}},
        {"UpdateDepartment",
         "DEPTMENTS",
         "DEPTID",
         [](TDbpack& p) { return p.UpdateDepartment(kActing, 300, 1, 7, "HR", "People"); },
         {{"DEPTNAME", "People"}, {"DEPTWHOID", kActing}, {"DEPTWHEN", Ms(kNow)}}},
        {"UpdateDocument",
         "DOCUMENTS",
         "DOCID",
         [](TDbpack& p) {
             return p.UpdateDocument(kActing, 300, 201, 301, 5, "C-2", "Renamed", 4, 1504, -1);
         },
         {{"DOCNAMELOCAL", "Renamed"},
          {"DOCLIFESTUS", 1504},
          {"DOCWHOID", kActing},
          {"DOCWHENID", Ms(kNow)}}},
        {"UpdateEmployee",
         "EMPLOYEES",
         "EMPID",
         [](TDbpack& p) {
             return p.UpdateEmployee(kActing, 300, "Bo", "bo", "pw", "Bo Ek", "", "", "", 1305, 3);
         },
         {{"EMPUSERNAME", "bo"},
          {"EMPMGR", 1305},
          {"EMPCHANGEWHO", kActing},
          {"EMPCHANGEDATE", Ms(kNow)}}},
        {"UpdateFolder",
         "FOLDERS",
         "FOLDID",
         [](TDbpack& p) {
             return p.UpdateFolder(kActing, 300, 2, -1, 1503, "F", "Moved", "", "", 9, 1);
         },
         {{"FOLDNAME", "Moved"},
          {"FOLDLOCORDER", 9},
          {"FOLDTWHOID", kActing},
          {"FOLDWHENID", Ms(kNow)}}},
        {"UpdateTemplate",
         "TEMPLATES",
         "TEMPLID",
         [](TDbpack& p) {
             return p.UpdateTemplate(kActing, 300, 2, -1, 1511, "T", "Tpl", 9, 1, "x", "y");
         },
         {{"TEMPLLOCORDER", 9},
          {"TEMPLPAR3", "x"},
          {"TEMPLWHOID", kActing},
          {"TEMPLWHEN", Ms(kNow)}}},
        {"UpdateStamp",
         "STAMPATTRS",
         "STATTRID",
         [](TDbpack& p) {
             return p.UpdateStamp(kActing, 300, 201, 2, 3, 4, 5, 6, 7, 8, 9, kDue, kActed);
         },
         {{"STACTORID", 9},
          {"STACTDATE", Ms(kActed)},
          {"STSETBYID", kActing},
          {"STSETWHEN", Ms(kNow)}}},
    };
    RunOperationCases(cases, 300);
}

// ---- Update of a row that does not exist ----

TEST_F(WritersTest, UpdateOfAMissingRowWritesNothingAndReturnsTheId)
{
    archive.AddRow("DOCUMENTS", {{"DOCID", 200}});
    Load();
    for (const char* table : {"DOCUMENTS", "FOLDERS", "TEMPLDOCS", "TEMPLBODIES"})
        MarkFile(table);

    EXPECT_EQ(pack->UpdateDocument(kActing, 999, 1, 1, 1, "", "", 1, 1, 1), 999);
    EXPECT_EQ(pack->UpdateFolder(kActing, 999, 1, 1, 1, "", "", "", "", 1, 1), 999);
    EXPECT_EQ(pack->UpdateTemplateDocument(kActing, 999, 1, 1, 1, "", "", 1, 1, 1), 999);

    for (const char* table : {"DOCUMENTS", "FOLDERS", "TEMPLDOCS", "TEMPLBODIES"})
        EXPECT_TRUE(FileStillMarked(table)) << table;
    EXPECT_EQ(files->TableOf(TdmFiles::TEMPLBODIES_FILE).RowCount(), 0);
    EXPECT_EQ(files->TableOf(TdmFiles::DOCUMENTS_FILE).RowCount(), 1);
}

// ---- template document bodies ----

TEST_F(WritersTest, ANewTemplateDocumentGetsAnEmptyBodyRow)
{
    Load();
    const int id = pack->NewTemplateDocument(kActing, 5, 1, 1, "T", "Letter", 1, 1512, -1);
    ASSERT_EQ(id, 101);
    ExpectColumns(DiskRow("TEMPLBODIES", "TMBDID", 101),
                  {{"TMBDSIZE", 0}, {"TMBDEXTENT", ""}, {"TMDCID", 101}});
}

TEST_F(WritersTest, UpdatingATemplateDocumentKeepsItsBodyRow)
{
    archive.AddRow("TEMPLDOCS", {{"TMDCID", 300}, {"TMDCNAME", "old"}});
    archive.AddRow("TEMPLBODIES", {{"TMBDID", 300}, {"TMBDSIZE", 5120}, {"TMBDEXTENT", ".docx"}});
    Load();

    EXPECT_EQ(pack->UpdateTemplateDocument(kActing, 300, 5, 1, 1, "T", "new", 1, 1512, -1), 300);

    EXPECT_EQ(DiskRow("TEMPLDOCS", "TMDCID", 300).value("TMDCNAME"), "new");
    ExpectColumns(DiskRow("TEMPLBODIES", "TMBDID", 300),
                  {{"TMBDSIZE", 5120}, {"TMBDEXTENT", ".docx"}, {"TMDCID", 300}});
    EXPECT_EQ(DiskRows("TEMPLBODIES").size(), 1u);
}

// ---- employees ----

TEST_F(WritersTest, ThePendingDropMarkerWithCategory1300RemovesTheLogin)
{
    const QString marker = TDbpack::PendingDropMarker(5);
    ASSERT_TRUE(marker.startsWith(TDbpack::PendingDropWord()));
    ASSERT_EQ(TDbpack::PendingDropWord().size(), 6);
    ASSERT_EQ(TDbpack::PendingDropWord(), TDbpack::PendingDropWord().toUpper());

    const struct
    {
        const char* name;
        int category;
        QString password;
        bool dropped;
    } cases[] = {
        {"marker of this build with 1300", 1300, marker, true},
        {"marker of another build", 1300, TDbpack::PendingDropMarker(6), false},
        {"marker with another category", 1301, marker, false},
        {"plain password with 1300", 1300, "secret", false},
        {"the bare word", 1300, TDbpack::PendingDropWord(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestArchive fresh;
        fresh.AddRow("EMPLOYEES", {{"EMPID", 300}, {"EMPUSERNAME", "mgr"}});
        TdmFiles module(fresh.ProgramFolder());
        QString error;
        ASSERT_TRUE(module.DataModuleCreate(&error));
        TDbpack dbpack(module);
        dbpack.BuildNumber = 5;

        ASSERT_EQ(dbpack.UpdateEmployee(kActing, 300, "M", "mgr", c.password, "Manager", "", "", "",
                                        c.category, 101),
                  300);

        vardomel::Table onDisk;
        ASSERT_TRUE(onDisk.LoadFromFile(fresh.TablePath("EMPLOYEES"), &error));
        const int slot = onDisk.FindFirst(onDisk.RequireField(u"EMPID"), 300);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(onDisk.AsInteger(slot, onDisk.RequireField(u"EMPMGR")),
                  c.dropped ? 0 : c.category);
        EXPECT_EQ(onDisk.AsText(slot, onDisk.RequireField(u"EMPUSERNAME")),
                  c.dropped ? QString() : QString("mgr"));
        EXPECT_EQ(onDisk.AsText(slot, onDisk.RequireField(u"EMPPASSWORD")),
                  c.dropped ? QString() : c.password);
        EXPECT_EQ(onDisk.AsText(slot, onDisk.RequireField(u"EMPNAME")), "Manager");
    }
}

TEST_F(WritersTest, ALoginOrPasswordLongerThanItsColumnIsRefused)
{
    archive.AddRow("EMPLOYEES", {{"EMPID", 300}, {"EMPPASSWORD", "old"}});
    Load();
    MarkFile("EMPLOYEES");
    const QString tooLong(31, QLatin1Char('p'));
    const QString fits(30, QLatin1Char('p'));

    EXPECT_EQ(pack->NewEmployee(kActing, "A", tooLong, "pw", "", "", "", "", 1304, 1),
              TDbpack::kWrongParameters);
    EXPECT_EQ(pack->NewEmployee(kActing, "A", "a", tooLong, "", "", "", "", 1304, 1),
              TDbpack::kWrongParameters);
    EXPECT_EQ(pack->UpdateEmployee(kActing, 300, "A", "a", tooLong, "", "", "", "", 1304, 1),
              TDbpack::kWrongParameters);
    EXPECT_TRUE(FileStillMarked("EMPLOYEES"));
    EXPECT_EQ(files->TableOf(TdmFiles::EMPLOYEES_FILE).RowCount(), 1);

    EXPECT_EQ(pack->UpdateEmployee(kActing, 300, "A", "a", fits, "", "", "", "", 1304, 1), 300);
    EXPECT_EQ(DiskRow("EMPLOYEES", "EMPID", 300).value("EMPPASSWORD"), fits);
}

// ---- updates checked against the session cache ----

TEST_F(WritersTest, CachedUpdatesRefuseARecordTheCacheDoesNotHold)
{
    archive.AddRow("OWNERS", {{"WRID", 300}});
    archive.AddRow("TEAMS", {{"TMID", 300}});
    archive.AddRow("SHOWTYPES", {{"SHID", 300}});
    Load();
    for (const char* table : {"OWNERS", "TEAMS", "SHOWTYPES"})
        MarkFile(table);

    // no cache at all
    EXPECT_EQ(pack->UpdateOwner(kActing, 300, 1, "G", 1, 1, 1, 1), TDbpack::kMissingRecord);
    EXPECT_EQ(pack->UpdateTeam(kActing, 300, 1, 1), TDbpack::kMissingRecord);
    EXPECT_EQ(pack->UpdateShowType(kActing, 300, -1, 1, "x", "X"), TDbpack::kMissingRecord);

    // caches that hold other records
    TOwnerList owners;
    owners.push_back(std::make_unique<TOWNERS>());
    owners[0]->WRID = 301;
    TTeamList teams;
    TShowTypeList showTypes;
    pack->OwnerCache = &owners;
    pack->TeamCache = &teams;
    pack->ShowTypeCache = &showTypes;
    EXPECT_EQ(pack->UpdateOwner(kActing, 300, 1, "G", 1, 1, 1, 1), TDbpack::kMissingRecord);
    EXPECT_EQ(pack->UpdateTeam(kActing, 300, 1, 1), TDbpack::kMissingRecord);
    EXPECT_EQ(pack->UpdateShowType(kActing, 300, -1, 1, "x", "X"), TDbpack::kMissingRecord);

    for (const char* table : {"OWNERS", "TEAMS", "SHOWTYPES"})
        EXPECT_TRUE(FileStillMarked(table)) << table;
}

TEST_F(WritersTest, CachedUpdatesTakeTheFixedColumnsFromTheCache)
{
    archive.AddRow("OWNERS", {{"WRID", 300}, {"WRMASTER", 1}});
    archive.AddRow("TEAMS", {{"TMID", 300}, {"TMMASTERID", 1}});
    archive.AddRow("SHOWTYPES", {{"SHID", 300}, {"SHEXTENT", ".old"}, {"SHMACHINE", "OTHER"}});
    Load();
    TOwnerList owners;
    owners.push_back(std::make_unique<TOWNERS>());
    owners[0]->WRID = 300;
    owners[0]->WRMASTER = 777;
    TTeamList teams;
    teams.push_back(std::make_unique<TTEAMS>());
    teams[0]->TMID = 300;
    teams[0]->TMMASTERID = 888;
    teams[0]->TMMASTESSNS = 2;
    teams[0]->TMEMPID = 9;
    TShowTypeList showTypes;
    showTypes.push_back(std::make_unique<TSHOWTYPE>());
    showTypes[0]->SHID = 300;
    showTypes[0]->SHEXTENT = ".pdf";
    pack->OwnerCache = &owners;
    pack->TeamCache = &teams;
    pack->ShowTypeCache = &showTypes;
    pack->HostName = "WORKSTATION7";
    const ScopedClock clock(kNow);

    EXPECT_EQ(pack->UpdateOwner(kActing, 300, 7, "Sales", 1, 2, 3, 4), 300);
    EXPECT_EQ(pack->UpdateTeam(kActing, 300, 230, 240), 300);
    EXPECT_EQ(pack->UpdateShowType(kActing, 300, -1, 2, "okular", "Okular"), 300);

    ExpectColumns(DiskRow("OWNERS", "WRID", 300), {{"WRMASTER", 777},
                                                   {"WREMPID", 7},
                                                   {"WRNAME", "Sales"},
                                                   {"WRLDA", 4},
                                                   {"WRWHOID", kActing},
                                                   {"WRWHENID", Ms(kNow)}});
    ExpectColumns(DiskRow("TEAMS", "TMID", 300), {{"TMMASTERID", 888},
                                                  {"TMMASTESSNS", 2},
                                                  {"TMEMPID", 9},
                                                  {"TMPFA", 230},
                                                  {"TMPDA", 240},
                                                  {"TMWHOID", kActing}});
    ExpectColumns(DiskRow("SHOWTYPES", "SHID", 300), {{"SHEXTENT", ".pdf"},
                                                      {"SHMACHINE", "WORKSTATION7"},
                                                      {"SHKIND", 2},
                                                      {"SHCOMMAND", "okular"}});
}

// ---- failures ----

TEST_F(WritersTest, AFailedSaveIsReportedAsAnError)
{
    Load();
    const QString path = archive.TablePath("DOCUMENTS");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file should go: the save must fail

    EXPECT_EQ(pack->NewDocument(kActing, 1, 1, 1, "", "", 1, 1, -1), TDbpack::kSaveFailed);
    EXPECT_FALSE(pack->LastSaveError().isEmpty());
}

} // namespace
