#include "tests/deleting/deletingfixture.h"

#include <gmock/gmock.h>

#include <functional>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

constexpr int kActing = 11;

// Domain 101 (department 101 with sub-departments 201 and 301 below it, its manager 101,
// employees 150 and 160, domain folders 500 below folder 2 and 600 below library 12 with
// folder 700 and document 800 inside, owner groups on both, accounting document 1001 and
// another document 1002 in folder 101) beside domain 102 with its own employee, folder and
// accounting document.
class DepartmentDelete : public DeletingTest
{
protected:
    void SetUp() override
    {
        DeletingTest::SetUp();
        for (auto [id, parent] : {std::pair{11, 1}, {101, 11}, {201, 101}, {301, 201}, {102, 11}})
            archive.AddRow("DEPTMENTS", {{"DEPTID", id}, {"DEPTPARNTID", parent}});
        AddEmployee(11, 1307, 11);
        AddEmployee(101, 1301, 11);
        AddEmployee(150, 1302, 101);
        AddEmployee(160, 1303, 301);
        AddEmployee(102, 1301, 11);
        AddEmployee(170, 1302, 102);

        AddFolder(2, 1, 1500);
        AddFolder(12, 1, 1501);
        AddDomainFolder(500, 2, 101);
        AddDomainFolder(600, 12, 101);
        AddFolder(700, 600);
        AddFolder(550, 12);
        archive.AddRow("FOLDERS", {{"FOLDID", 560},
                                   {"FOLDMASTERID", 12},
                                   {"FOLDSUCSORID", 101},
                                   {"FOLDLIFESTTUS", 1503}}); // not a domain folder
        AddDomainFolder(900, 12, 102);
        // document 800 is being edited by employee 150, inside the domain
        archive.AddRow(
            "DOCUMENTS",
            {{"DOCID", 800}, {"DOCFOLDID", 700}, {"DOCLIFESTUS", 1504}, {"DOCWHOID", 150}});
        AddDocumentBodies(800);
        AddOwner(1, 500, 101);
        AddOwner(2, 600, 101);
        AddOwner(3, 700, 150);
        AddOwner(4, 900, 102);
        AddMembership(1, 150, 1);
        AddMembership(2, 160, 2);
        AddMembership(3, 170, 4);

        AddAccounting(1001, 101, 301, 1500);
        AddDocumentBodies(1001);
        AddAccounting(1002, 101, 5, 1503);
        AddAccounting(1003, 101, 301, 1503);
        AddAccounting(1004, 102, 301, 1500);
    }

    void AddDomainFolder(int id, int parent, int domain)
    {
        archive.AddRow("FOLDERS", {{"FOLDID", id},
                                   {"FOLDMASTERID", parent},
                                   {"FOLDSUCSORID", domain},
                                   {"FOLDLIFESTTUS", 1502}});
    }
    void AddAccounting(int id, int folder, int kind, int lifeState)
    {
        archive.AddRow("DOCUMENTS", {{"DOCID", id},
                                     {"DOCFOLDID", folder},
                                     {"DOCKINDID", kind},
                                     {"DOCLIFESTUS", lifeState}});
    }

    // What the tables hold on disk, by their id columns.
    struct Snapshot
    {
        std::vector<int> departments, employees, folders, documents, owners, ownerships;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };
    Snapshot Disk() const
    {
        return {DiskColumn("DEPTMENTS", "DEPTID"), DiskColumn("EMPLOYEES", "EMPID"),
                DiskColumn("FOLDERS", "FOLDID"),   DiskColumn("DOCUMENTS", "DOCID"),
                DiskColumn("OWNERS", "WRID"),      DiskColumn("OWNERSHIPS", "WSMASTERID")};
    }
};

TEST_F(DepartmentDelete, RemovingADomainTakesEverythingOfItInOneCommit)
{
    Load();

    EXPECT_EQ(pack->DeleteDepartment(kActing, 101), 0);

    EXPECT_THAT(DiskColumn("DEPTMENTS", "DEPTID"), ElementsAre(11, 102));
    EXPECT_THAT(DiskColumn("EMPLOYEES", "EMPID"), ElementsAre(11, 102, 170));
    EXPECT_THAT(DiskColumn("FOLDERS", "FOLDID"), ElementsAre(2, 12, 550, 560, 900));
    EXPECT_THAT(DiskColumn("DOCUMENTS", "DOCID"), ElementsAre(1002, 1003, 1004))
        << "only the domain's accounting documents go";
    EXPECT_THAT(DiskColumn("OWNERS", "WRID"), ElementsAre(4));
    EXPECT_THAT(DiskColumn("OWNERSHIPS", "WSMASTERID"), ElementsAre(3));
    EXPECT_THAT(DiskColumn("TEXTDOCS", "TEXTDOCSID"), IsEmpty());
    for (const char* file : {"DNT800.blb", "THB800.blb", "DNT1001.blb", "THB1001.blb"})
        EXPECT_FALSE(BlobExists(QLatin1String(file))) << file;
    EXPECT_EQ(Writes(), (WriteCounts{{"DEPTMENTS", 1},
                                     {"EMPLOYEES", 1},
                                     {"FOLDERS", 1},
                                     {"DOCUMENTS", 1},
                                     {"TEXTDOCS", 1},
                                     {"TXTHUMBS", 1},
                                     {"OWNERS", 1},
                                     {"OWNERSHIPS", 1}}));
}

TEST_F(DepartmentDelete, ADepartmentBelowADomainTakesItsSubtreeOnly)
{
    Load();

    EXPECT_EQ(pack->DeleteDepartment(kActing, 201), 0);

    EXPECT_THAT(DiskColumn("DEPTMENTS", "DEPTID"), ElementsAre(11, 101, 102));
    EXPECT_THAT(DiskColumn("EMPLOYEES", "EMPID"), ElementsAre(11, 101, 150, 102, 170));
    EXPECT_THAT(DiskColumn("FOLDERS", "FOLDID"), ElementsAre(2, 12, 500, 600, 700, 550, 560, 900));
    EXPECT_THAT(DiskColumn("OWNERSHIPS", "WSMASTERID"), ElementsAre(1, 3));
}

struct Refusal
{
    const char* name;
    std::function<void(TestArchive&)> arrange;
    int expected;
};

class DepartmentDeleteRefusals : public DepartmentDelete,
                                 public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(DepartmentDeleteRefusals, ChangeNothing)
{
    GetParam().arrange(archive);
    const Snapshot before = Disk();
    Load();

    EXPECT_EQ(pack->DeleteDepartment(kActing, 101), GetParam().expected);

    EXPECT_THAT(Writes(), IsEmpty());
    EXPECT_EQ(Disk(), before);
    EXPECT_TRUE(BlobExists("DNT1001.blb"));
}

INSTANTIATE_TEST_SUITE_P(
    , DepartmentDeleteRefusals,
    ::testing::Values(
        Refusal{"groupOutsideTheDomain",
                [](TestArchive& a) {
                    a.AddRow("OWNERS", {{"WRID", 9}, {"WRMASTER", 550}, {"WREMPID", 160}});
                },
                TDbpack::kGroupManagerNotDismissed},
        Refusal{"lockOutsideTheDomain",
                [](TestArchive& a) {
                    a.AddRow("DOCUMENTS", {{"DOCID", 880},
                                           {"DOCFOLDID", 550},
                                           {"DOCLIFESTUS", 1504},
                                           {"DOCWHOID", 101}});
                },
                TDbpack::kGroupManagerNotDismissed},
        Refusal{"systemUserInADepartment",
                [](TestArchive& a) {
                    a.AddRow("EMPLOYEES", {{"EMPID", 190}, {"EMPMGR", 1307}, {"EMPDEPTID", 201}});
                },
                TDbpack::kSystemUserUnchangeable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DepartmentDelete, SystemDepartmentsAreRefused)
{
    Load();
    for (int department : {1, 11, 99})
        EXPECT_EQ(pack->DeleteDepartment(kActing, department), TDbpack::kSystemObject);
    EXPECT_THAT(Writes(), IsEmpty());
}

TEST_F(DepartmentDelete, AMissingDepartmentDeletesWhatHangsOnIt)
{
    archive.AddRow("DEPTMENTS", {{"DEPTID", 401}, {"DEPTPARNTID", 250}});
    AddEmployee(180, 1302, 250);
    Load();

    EXPECT_EQ(pack->DeleteDepartment(kActing, 250), 0);

    EXPECT_THAT(DiskColumn("DEPTMENTS", "DEPTID"), ElementsAre(11, 101, 201, 301, 102));
    EXPECT_THAT(DiskColumn("EMPLOYEES", "EMPID"), ElementsAre(11, 101, 150, 160, 102, 170));
}

} // namespace
