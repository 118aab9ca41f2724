#include "deletingfixture.h"

#include <gmock/gmock.h>

#include <functional>
#include <ostream>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr int kActing = 11;

// Employee 101 with team rows and memberships, beside an owner group whose WRID is 101 too.
class EmployeeDelete : public DeletingTest
{
protected:
    void SetUp() override
    {
        DeletingTest::SetUp();
        AddEmployee(101);
        AddEmployee(102);
        AddTeam(1, 500, 1, 101);
        AddTeam(2, 600, 2, 101);
        AddTeam(3, 101, 2, 102); // document 101's team row, of employee 102
        AddOwner(101, 500, 102); // group 101, managed by 102
        AddOwner(700, 900, 102);
        AddMembership(1, 101, 700); // 101 as member
        AddMembership(2, 102, 101); // member of group 101
        AddMembership(3, 101, 101); // 101 as member of group 101
        AddMembership(4, 102, 700);
    }
};

TEST_F(EmployeeDelete, AnEmployeeTakesTheirTeamRowsAndMembershipsOnly)
{
    Load();

    EXPECT_EQ(pack->DeleteEmployee(kActing, 101), 0);

    EXPECT_THAT(DiskColumn("EMPLOYEES", "EMPID"), ElementsAre(102));
    EXPECT_THAT(DiskColumn("TEAMS", "TMID"), ElementsAre(3));
    EXPECT_THAT(DiskColumn("OWNERSHIPS", "WSMASTERID"), ElementsAre(2, 4));
    EXPECT_THAT(DiskColumn("OWNERS", "WRID"), ElementsAre(101, 700));
    EXPECT_EQ(Writes(), (WriteCounts{{"EMPLOYEES", 1}, {"OWNERSHIPS", 1}, {"TEAMS", 1}}));
}

struct Refusal
{
    const char* name;
    std::function<void(TestArchive&)> arrange;
    int employee;
    int expected;
};

void PrintTo(const Refusal& r, std::ostream* os)
{
    *os << r.name;
}

class EmployeeRefusal : public EmployeeDelete, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(EmployeeRefusal, RefusedEmployeesKeepEverything)
{
    GetParam().arrange(archive);
    Load();

    EXPECT_EQ(pack->DeleteEmployee(kActing, GetParam().employee), GetParam().expected);

    EXPECT_THAT(Writes(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Codes, EmployeeRefusal,
    ::testing::Values(
        Refusal{"Missing", [](TestArchive&) {}, 999, TDbpack::kMissingRecord},
        Refusal{"SystemUser",
                [](TestArchive& a) {
                    a.AddRow("EMPLOYEES", {{"EMPID", 103}, {"EMPMGR", 1307}});
                },
                103, TDbpack::kSystemUserUnchangeable},
        Refusal{"GroupManager", [](TestArchive&) {}, 102, TDbpack::kGroupManagerNotDismissed},
        Refusal{"LockedFolder",
                [](TestArchive& a) {
                    a.AddRow("FOLDERS",
                             {{"FOLDID", 500}, {"FOLDLIFESTTUS", 1504}, {"FOLDTWHOID", 101}});
                },
                101, TDbpack::kGroupManagerNotDismissed},
        Refusal{
            "LockedDocument",
            [](TestArchive& a) {
                a.AddRow("DOCUMENTS", {{"DOCID", 600}, {"DOCLIFESTUS", 1504}, {"DOCWHOID", 101}});
            },
            101, TDbpack::kGroupManagerNotDismissed}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(EmployeeDelete, ALockHeldBySomeoneElseOrAnUnlockedRowDoesNotStopIt)
{
    archive.AddRow("DOCUMENTS", {{"DOCID", 600}, {"DOCLIFESTUS", 1504}, {"DOCWHOID", 102}});
    archive.AddRow("DOCUMENTS", {{"DOCID", 610}, {"DOCLIFESTUS", 1503}, {"DOCWHOID", 101}});
    archive.AddRow("FOLDERS", {{"FOLDID", 500}, {"FOLDLIFESTTUS", 1503}, {"FOLDTWHOID", 101}});
    Load();

    EXPECT_EQ(pack->DeleteEmployee(kActing, 101), 0);

    EXPECT_THAT(DiskColumn("EMPLOYEES", "EMPID"), ElementsAre(102));
}

class OwnerGroupDelete : public EmployeeDelete
{
};

TEST_F(OwnerGroupDelete, AGroupTakesItsMembershipsOnly)
{
    Load();

    EXPECT_EQ(pack->DeleteOwnerGroup(kActing, 101), 0);

    EXPECT_THAT(DiskColumn("OWNERS", "WRID"), ElementsAre(700));
    EXPECT_THAT(DiskColumn("OWNERSHIPS", "WSMASTERID"), ElementsAre(1, 4));
    EXPECT_THAT(DiskColumn("EMPLOYEES", "EMPID"), ElementsAre(101, 102));
    EXPECT_EQ(Writes(), (WriteCounts{{"OWNERS", 1}, {"OWNERSHIPS", 1}}));
}

TEST_F(OwnerGroupDelete, AMissingGroupWritesNothing)
{
    Load();

    EXPECT_EQ(pack->DeleteOwnerGroup(kActing, 555), 0);

    EXPECT_THAT(Writes(), IsEmpty());
}

class DepartmentDelete : public DeletingTest
{
protected:
    void SetUp() override
    {
        DeletingTest::SetUp();
        for (int id : {50, 150, 160, 170})
            archive.AddRow("DEPTMENTS", {{"DEPTID", id}, {"DEPTPARNTID", 11}});
        archive.AddRow("DEPTMENTS", {{"DEPTID", 180}, {"DEPTPARNTID", 170}});
        AddEmployee(101, 1302, 160);
    }
};

TEST_F(DepartmentDelete, RefusalsKeepTheDepartment)
{
    Load();

    EXPECT_EQ(pack->DeleteEmptyDepartment(kActing, 50), TDbpack::kSystemObject);
    EXPECT_EQ(pack->DeleteEmptyDepartment(kActing, 160), TDbpack::kDependentObjects);
    EXPECT_EQ(pack->DeleteEmptyDepartment(kActing, 170), TDbpack::kDependentObjects);

    EXPECT_THAT(Writes(), IsEmpty());
}

TEST_F(DepartmentDelete, AnEmptyDepartmentGoesAndAMissingOneWritesNothing)
{
    Load();

    EXPECT_EQ(pack->DeleteEmptyDepartment(kActing, 150), 0);
    EXPECT_EQ(pack->DeleteEmptyDepartment(kActing, 999), 0);

    EXPECT_THAT(DiskColumn("DEPTMENTS", "DEPTID"), ElementsAre(50, 160, 170, 180));
    EXPECT_EQ(Writes(), (WriteCounts{{"DEPTMENTS", 1}}));
}

} // namespace
