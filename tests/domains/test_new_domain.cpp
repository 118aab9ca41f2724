/*
 * Drives the data package's NEW_DOMAIN call against a test archive and checks the rows it leaves
 * in the table files on disk. Every test adds its rows with archive.AddRow before calling Load().
 * The fixture fixes the clock at kNow so written times compare exactly, and TearDown restores it.
 * DiskRow and DiskTime reread a table file apart from the package, so they show only what was
 * committed. Parameterised suites cover how the new id is chosen and the refusals that must leave
 * every table unwritten.
 */
#include "tests/deleting/deletingfixture.h"

#include "platform/core/datetime.h"
#include "platform/dataset/table.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Id of the acting employee passed to NEW_DOMAIN. It matches employee 11 added in SetUp and comes
// back as DEPTWHOID, EMPCHANGEWHO and DOCWHOID "11".
constexpr int kActing = 11;
// The value the replaced clock returns, so DEPTWHEN and EMPCHANGEDATE can be checked with an exact
// EXPECT_EQ.
constexpr vardomel::TDateTime kNow = 46000.5;

// The text of every column of the first row whose id column holds id, read from the table
// file on disk; empty when there is no such row.
std::map<QString, QString> DiskRow(const TestArchive& archive, const QString& tableName,
                                   const QString& idColumn, int id)
{
    vardomel::Table table;
    QString error;
    // A failed load records a test failure but does not stop the function; the lookup below still
    // runs.
    EXPECT_TRUE(table.LoadFromFile(archive.TablePath(tableName), &error)) << error.toStdString();
    std::map<QString, QString> row;
    // FindFirst gives a negative slot when no row holds id. The empty map then lets callers test
    // emptiness instead of catching a throw from at().
    const int slot = table.FindFirst(table.RequireField(idColumn), id);
    if (slot < 0)
        return row;
    // Each column's text is keyed by its column name, so a whole row can be compared with one map
    // literal.
    for (int field = 0; field < table.Fields().size(); ++field)
        row[table.Fields()[field].name] = table.AsText(slot, field);
    return row;
}

// The date and time of a column of that row on disk; -1 when there is no such row.
vardomel::TDateTime DiskTime(const TestArchive& archive, const QString& tableName,
                             const QString& idColumn, int id, const QString& column)
{
    vardomel::Table table;
    QString error;
    EXPECT_TRUE(table.LoadFromFile(archive.TablePath(tableName), &error)) << error.toStdString();
    const int slot = table.FindFirst(table.RequireField(idColumn), id);
    // A missing row yields -1, which no test expects as a time.
    return slot < 0 ? -1 : table.AsDateTime(slot, table.RequireField(column));
}

// SetUp adds department 11 under parent 1 and employee 11 as ADMIN, so the acting employee exists.
// A new domain hangs below department 11, as DEPTPARNTID "11" shows.
class NewDomain : public DeletingTest
{
protected:
    void SetUp() override
    {
        DeletingTest::SetUp();
        // Every clock read returns kNow until TearDown installs an empty source again.
        vardomel::Clock::SetSource([] { return kNow; });
        archive.AddRow("DEPTMENTS", {{"DEPTID", 11}, {"DEPTPARNTID", 1}});
        archive.AddRow("EMPLOYEES", {{"EMPID", 11}, {"EMPUSERNAME", "ADMIN"}, {"EMPMGR", 1307}});
    }
    void TearDown() override { vardomel::Clock::SetSource({}); }

    // All arguments except the login and short name are fixed. The return value is the new
    // domain's id or the refusal code NEW_DOMAIN gives.
    int Create(const QString& login, const QString& shortName = QStringLiteral("ACME"))
    {
        return pack->NEW_DOMAIN(kActing, shortName, "Acme Ltd", "Smith", login, "secret",
                                "John Smith", "1 Main St", "555-0100", "Boss");
    }

    std::map<QString, QString> Row(const char* table, const char* idColumn, int id) const
    {
        return DiskRow(archive, QLatin1String(table), QLatin1String(idColumn), id);
    }

    using Columns = std::vector<QString>;
    // Kind, quota, plan name, monthly rate, order, life state, users and who of a document.
    Columns Profile(int documentId) const
    {
        // A missing row gives an empty map; each column then reads as an empty string rather than
        // throwing.
        const auto row = Row("DOCUMENTS", "DOCID", documentId);
        Columns values;
        // The order of the columns here is the order of the Columns literals the tests compare
        // against.
        for (const char* column : {"DOCKINDID", "DOCEXTNID", "DOCCODELOCAL", "DOCNAMELOCAL",
                                   "DOCLOCORDER", "DOCLIFESTUS", "DOCSUCSORID", "DOCWHOID"})
            values.push_back(row.count(column) ? row.at(column) : QString());
        return values;
    }
};

// With no DOCUMENTS rows in the archive, the new profile takes the values expected below.
TEST_F(NewDomain, WritesTheDepartmentTheManagerAndTheDefaultProfile)
{
    Load();

    // The login "  manager1 " is trimmed and upper-cased to MANAGER1. The first free number, 101,
    // serves as the id of both the department and its manager.
    ASSERT_EQ(Create("  manager1 "), 101);

    auto department = Row("DEPTMENTS", "DEPTID", 101);
    // DEPTWHEN is taken out here because its time is checked exactly through DiskTime.
    department.erase("DEPTWHEN");
    EXPECT_EQ(department, (std::map<QString, QString>{{"DEPTID", "101"},
                                                      {"DEPTPARNTID", "11"},
                                                      {"DEPTMANGRID", "101"},
                                                      {"DEPTSHRT", "ACME"},
                                                      {"DEPTNAME", "Acme Ltd"},
                                                      {"DEPTWHOID", "11"}}));
    EXPECT_EQ(DiskTime(archive, "DEPTMENTS", "DEPTID", 101, "DEPTWHEN"), kNow);
    EXPECT_EQ(DiskTime(archive, "EMPLOYEES", "EMPID", 101, "EMPCHANGEDATE"), kNow);
    const auto manager = Row("EMPLOYEES", "EMPID", 101);
    EXPECT_EQ(manager.at("EMPSHRTNAME"), "Smith");
    EXPECT_EQ(manager.at("EMPUSERNAME"), "MANAGER1");
    EXPECT_EQ(manager.at("EMPPASSWORD"), "MANAGER1") << "the login, never the given password";
    EXPECT_EQ(manager.at("EMPNAME"), "John Smith");
    EXPECT_EQ(manager.at("EMPADDRESS"), "1 Main St");
    EXPECT_EQ(manager.at("EMPPHONE"), "555-0100");
    EXPECT_EQ(manager.at("EMPOSITION"), "Boss");
    EXPECT_EQ(manager.at("EMPMGR"), "1301");
    EXPECT_EQ(manager.at("EMPDEPTID"), "11");
    EXPECT_EQ(manager.at("EMPCHANGEWHO"), "11");

    // The single profile document lies in folder 101, the new domain's id.
    ASSERT_THAT(DiskColumn("DOCUMENTS", "DOCFOLDID"), ElementsAre(101));
    EXPECT_EQ(Profile(DiskColumn("DOCUMENTS", "DOCID").front()),
              (Columns{"301", "100", "Domain profile", "40", "1", "1500", "3", "11"}));
    // One write per table: department, manager and profile go out together.
    EXPECT_EQ(Writes(), (WriteCounts{{"DEPTMENTS", 1}, {"EMPLOYEES", 1}, {"DOCUMENTS", 1}}))
        << "one commit";
}

TEST_F(NewDomain, CopiesTheProfileFromTheTemplatePlan)
{
    // Document 100 in folder 100 serves as the template. The new profile copies its kind, quota,
    // plan name, rate, order, state and DOCSUCSORID, and only DOCWHOID becomes the acting id 11.
    archive.AddRow("DOCUMENTS", {{"DOCID", 100},
                                 {"DOCFOLDID", 100},
                                 {"DOCKINDID", 301},
                                 {"DOCEXTNID", 50},
                                 {"DOCCODELOCAL", "Silver plan"},
                                 {"DOCNAMELOCAL", "120"},
                                 {"DOCLOCORDER", 4},
                                 {"DOCLIFESTUS", 1500},
                                 {"DOCSUCSORID", 5}});
    Load();

    const int domain = Create("m2");

    ASSERT_EQ(domain, 101);
    const std::vector<int> folders = DiskColumn("DOCUMENTS", "DOCFOLDID");
    // The template row stays first, and the copy is appended in folder 101.
    ASSERT_THAT(folders, ElementsAre(100, 101));
    EXPECT_EQ(Profile(DiskColumn("DOCUMENTS", "DOCID")[1]),
              (Columns{"301", "50", "Silver plan", "120", "4", "1500", "5", "11"}));
}

// One id case: the department and employee ids seeded before Load, and the id NEW_DOMAIN must
// return.
struct IdCase
{
    const char* name;
    std::vector<int> departments;
    std::vector<int> employees;
    int expected;
};

class DomainIds : public NewDomain, public ::testing::WithParamInterface<IdCase>
{
};

// An id must be free in both tables. In "gap", 101 and 103 are taken in both, so 102 is used. In
// "employeeOnly", 102 is held by an employee alone, so 103 is used. "departmentOnly" is the mirror
// case.
TEST_P(DomainIds, TakesTheFirstNumberNoDepartmentOrEmployeeHolds)
{
    for (int id : GetParam().departments)
        archive.AddRow("DEPTMENTS", {{"DEPTID", id}, {"DEPTPARNTID", 11}});
    for (int id : GetParam().employees)
        archive.AddRow("EMPLOYEES", {{"EMPID", id}, {"EMPUSERNAME", QString("U%1").arg(id)}});
    Load();

    EXPECT_EQ(Create("NEWMGR"), GetParam().expected);
    // The manager's row is written under the same id as the department.
    EXPECT_EQ(Row("EMPLOYEES", "EMPID", GetParam().expected).at("EMPUSERNAME"), "NEWMGR");
}

// The empty first argument leaves the suite without a prefix, and the generator names each case by
// its name field.
INSTANTIATE_TEST_SUITE_P(, DomainIds,
                         ::testing::Values(IdCase{"first", {}, {}, 101},
                                           IdCase{"gap", {101, 103}, {101, 103}, 102},
                                           IdCase{"employeeOnly", {101}, {101, 102}, 103},
                                           IdCase{"departmentOnly", {101, 102}, {101}, 103}),
                         [](const auto& info) { return std::string(info.param.name); });

// One refusal case: the login typed, how many domains already exist, and the code NEW_DOMAIN must
// return.
struct Refusal
{
    const char* name;
    const char* login;
    int domains; // departments 101 .. 100 + domains exist
    int expected;
};

class NewDomainRefusals : public NewDomain, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(NewDomainRefusals, WriteNothing)
{
    // Employee 150 holds TAKEN, which " taken " matches once trimmed and upper-cased.
    archive.AddRow("EMPLOYEES", {{"EMPID", 150}, {"EMPUSERNAME", "TAKEN"}, {"EMPMGR", 1301}});
    // With domains 99, departments 101 to 199 exist before the call.
    for (int id = 101; id <= 100 + GetParam().domains; ++id)
        archive.AddRow("DEPTMENTS", {{"DEPTID", id}, {"DEPTPARNTID", 11}});
    Load();

    EXPECT_EQ(Create(QLatin1String(GetParam().login)), GetParam().expected);

    // A refusal writes no table. The employees stay 11 and 150, and no document appears.
    EXPECT_THAT(Writes(), IsEmpty());
    EXPECT_THAT(DiskColumn("EMPLOYEES", "EMPID"), ElementsAre(11, 150));
    EXPECT_THAT(DiskColumn("DOCUMENTS", "DOCID"), IsEmpty());
}

// The blank login trims to nothing, and the overlong one is 31 characters; both give
// kWrongParameters.
INSTANTIATE_TEST_SUITE_P(
    , NewDomainRefusals,
    ::testing::Values(Refusal{"duplicateInOtherCase", " taken ", 0, -27038},
                      Refusal{"hundredthDomain", "FRESH", 99, -27039},
                      Refusal{"blankLogin", "   ", 0, TDbpack::kWrongParameters},
                      Refusal{"overlongLogin", "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345", 0,
                              TDbpack::kWrongParameters}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
