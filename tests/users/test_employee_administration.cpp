/*
 * Exercises EmployeeAdministration against a demo archive opened by DemoSession. Session tests log
 * on as a demo user and build the administration over the session's cache and package. They then
 * run department, employee and login operations and read the rows back through the database
 * package by filter, checking both what was stored and whether the session cache was refreshed.
 * The shown operations return either the affected record's id (or 0 for a successful department
 * delete) or a TDbpack result code. The plain TEST cases check the category rules and password
 * markers without any logon.
 */
#include "data/uEmployeeAdministration.h"

#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "tests/cache/cachefixture.h"
#include "tools/mkarchive/demousers.h"
#include "tools/mkarchive/mkarchive.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using vardomel::mkarchive::kDemoAccountsDepartmentId;
using vardomel::mkarchive::kDemoDomainId;
using vardomel::mkarchive::kDemoEmployeeWithoutLoginId;
using vardomel::mkarchive::kDemoSalesDepartmentId;

// A demo archive with a user logged on and the session data loaded.
class EmployeeAdministrationTest : public ::testing::Test
{
protected:
    // Every fixture test must call this before using the administration, which stays null until
    // then. Each call builds a new administration over the same cache and package, after the
    // session data has been loaded for the new logon.
    void LogOn(const char* login, const char* password)
    {
        ASSERT_TRUE(session.IsValid());
        ASSERT_TRUE(session.LogOn(QString::fromLatin1(login), QString::fromLatin1(password)));
        session.Cache->LoadSessionData();
        administration = std::make_unique<EmployeeAdministration>(*session.Cache, *session.Package);
    }

    // Reads go straight through the database package by table code and filter text, so they show
    // what was stored, not what the cache holds.
    template <typename List> List Rows(int tableCode, const QString& filter)
    {
        List rows;
        session.Dbpack->SelectByFilter(tableCode, filter, rows);
        return rows;
    }
    TEmployeeList EmployeeRows(int id)
    {
        return Rows<TEmployeeList>(TDbpack::EMPLOYEES_CODE, QStringLiteral("EMPID = %1").arg(id));
    }
    TDeptmentList DepartmentRows(int id)
    {
        return Rows<TDeptmentList>(TDbpack::DEPTMENTS_CODE, QStringLiteral("DEPTID = %1").arg(id));
    }
    // Collects the WSWRID of each membership row whose WSMASTESSNS matches the employee, sorted so
    // that lists can be compared regardless of read order.
    std::vector<int> GroupsOf(int employeeId)
    {
        std::vector<int> groups;
        for (const auto& membership : Rows<TOwnershipList>(
                 TDbpack::OWNERSHIPS_CODE, QStringLiteral("WSMASTESSNS = %1").arg(employeeId)))
            groups.push_back(membership->WSWRID);
        std::sort(groups.begin(), groups.end());
        return groups;
    }
    // The owner groups on the folders of a life state that carry the domain's number.
    std::vector<int> GroupsOnFoldersOf(int domainId, int lifeState)
    {
        // The RightsSkipped object is kept alive for the whole function, so every folder and owner
        // read below happens while it exists.
        TDbpack::RightsSkipped noRights(*session.Dbpack);
        std::vector<int> groups;
        // For each folder with the given FOLDSUCSORID and FOLDLIFESTTUS, the owner rows whose
        // WRMASTER is that folder's id supply the WRID values.
        for (const auto& folder : Rows<TFolderList>(
                 TDbpack::FOLDERS_CODE, QStringLiteral("FOLDSUCSORID = %1 AND FOLDLIFESTTUS = %2")
                                            .arg(domainId)
                                            .arg(lifeState)))
            for (const auto& owner : Rows<TOwnerList>(
                     TDbpack::OWNERS_CODE, QStringLiteral("WRMASTER = %1").arg(folder->FOLDID)))
                groups.push_back(owner->WRID);
        std::sort(groups.begin(), groups.end());
        return groups;
    }

    DemoSession session;
    std::unique_ptr<EmployeeAdministration> administration;
};

// ---- who may do what ----

TEST(EmployeeAdministrationRules, CategoriesKeepPeopleOrOnlyGiveLogins)
{
    struct Case
    {
        int category;
        EmpAdminCommand command;
        bool allowed;
    };
    // Category 1308 is allowed only SetupUser among the commands listed for it, 1301 and 1307 may
    // manage departments and employees, and category 0 is refused.
    const Case cases[] = {
        {1301, EmpAdminCommand::NewDepartment, true},
        {1307, EmpAdminCommand::DeleteEmployee, true},
        {1301, EmpAdminCommand::DismissUser, true},
        {1308, EmpAdminCommand::SetupUser, true},
        {1308, EmpAdminCommand::NewEmployee, false},
        {1308, EmpAdminCommand::EditDepartment, false},
        {1308, EmpAdminCommand::CutEmployee, false},
        {1308, EmpAdminCommand::Paste, false},
        {1308, EmpAdminCommand::DismissUser, false},
        {1305, EmpAdminCommand::SetupUser, false},
        {1302, EmpAdminCommand::NewEmployee, false},
        {0, EmpAdminCommand::SetupUser, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CategoryMay(c.category, c.command), c.allowed)
            << "category " << c.category << ", command " << int(c.command);
}

TEST_F(EmployeeAdministrationTest, CategoriesOfferedDependOnTheActingCategory)
{
    LogOn("MANAGER", "keller1");
    const auto names = [&](int acting) {
        QStringList texts;
        for (const DisplayItem& item : GrantableCategories(session.Cache->ParameterCache, acting))
            texts.append(item.Text);
        return texts;
    };
    // The offered names depend on the acting category: 1301 may grant only two categories and 1307
    // only one.
    EXPECT_EQ(names(1301), QStringList({"Senior user", "User"}));
    EXPECT_EQ(names(1307), QStringList({"Operator"}));
    // Every login category, by name; "No login" (value 0) is never offered.
    EXPECT_EQ(names(1308), QStringList({"Administrator", "Auditor", "Domain manager", "Guest",
                                        "Operator", "Reviewer", "Senior user", "User"}));
    // The items name their parameter rows, whose ids are the categories given.
    const TDisplayStrings offered = GrantableCategories(session.Cache->ParameterCache, 1301);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].Record.Id, 1302);
    EXPECT_EQ(offered[1].Record.Id, 1303);
}

TEST(EmployeeAdministrationRules, PasswordMarkersAreToldApart)
{
    TEMPLOYEE employee;
    // A grant word followed by digits counts as a pending grant and not as a pending drop, and
    // PendingDropMarker(7) counts only as a drop.
    employee.EMPPASSWORD = TDbpack::PendingGrantWord() + QStringLiteral("12");
    EXPECT_TRUE(HoldsPendingGrant(employee));
    EXPECT_FALSE(HoldsPendingDrop(employee));
    employee.EMPPASSWORD = TDbpack::PendingDropMarker(7);
    EXPECT_TRUE(HoldsPendingDrop(employee));
    EXPECT_FALSE(HoldsPendingGrant(employee));
    // A new employee's placeholder is neither.
    employee.EMPPASSWORD = NewEmployeePlaceholder(123456789);
    EXPECT_FALSE(HoldsPendingDrop(employee));
    EXPECT_FALSE(HoldsPendingGrant(employee));
    // The placeholder is stored unchanged.
    EXPECT_EQ(employee.EMPPASSWORD.str(), NewEmployeePlaceholder(123456789));
}

// ---- departments ----

TEST_F(EmployeeAdministrationTest, NewDepartmentGoesBelowTheParentWithItsManager)
{
    LogOn("MANAGER", "keller1");
    TDEPTMENT sales;
    // A copy of the cached Sales department serves as the parent passed to NewDepartment.
    sales.CopyDeptment(*session.Cache->DepartmentCache.FindById(kDemoSalesDepartmentId));
    const int id = administration->NewDepartment(sales, QStringLiteral("Export"),
                                                 QStringLiteral("Export desk"));
    // A positive result is the new department's id; this test and the rest also use it to find the
    // stored row.
    ASSERT_GT(id, 0);
    const TDeptmentList rows = DepartmentRows(id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->DEPTPARNTID, kDemoSalesDepartmentId);
    // The new department takes its manager from the parent.
    EXPECT_EQ(rows.front()->DEPTMANGRID, sales.DEPTMANGRID);
    EXPECT_EQ(rows.front()->DEPTSHRT.str(), QStringLiteral("Export"));
    EXPECT_EQ(rows.front()->DEPTNAME.str(), QStringLiteral("Export desk"));
    EXPECT_EQ(rows.front()->DEPTWHOID, 101);
    // The session cache was reloaded.
    EXPECT_NE(session.Cache->DepartmentCache.FindById(id), nullptr);
}

TEST_F(EmployeeAdministrationTest, ADepartmentIsNeverMovedBelowItself)
{
    LogOn("MANAGER", "keller1");
    auto& departments = session.Cache->DepartmentCache;
    const TDEPTMENT& sales = *departments.FindById(kDemoSalesDepartmentId);
    const int below = administration->NewDepartment(sales, QStringLiteral("Export"), {});
    ASSERT_GT(below, 0);

    // Moving Sales below itself or below its own new child is refused with kDestinationInSource,
    // and its parent stays the domain.
    for (const int target : {kDemoSalesDepartmentId, below}) {
        EXPECT_EQ(administration->MoveDepartment(kDemoSalesDepartmentId, target),
                  TDbpack::kDestinationInSource)
            << "target " << target;
        EXPECT_EQ(DepartmentRows(kDemoSalesDepartmentId).front()->DEPTPARNTID, kDemoDomainId);
    }

    // Anywhere else is fine.
    EXPECT_EQ(administration->MoveDepartment(kDemoSalesDepartmentId, kDemoAccountsDepartmentId),
              kDemoSalesDepartmentId);
    EXPECT_EQ(DepartmentRows(kDemoSalesDepartmentId).front()->DEPTPARNTID,
              kDemoAccountsDepartmentId);
    EXPECT_EQ(departments.FindById(kDemoSalesDepartmentId)->DEPTPARNTID, kDemoAccountsDepartmentId);
}

TEST_F(EmployeeAdministrationTest, OnlyEmptyDepartmentsAreDeleted)
{
    LogOn("MANAGER", "keller1");
    // Sales has dependent objects, so its delete is refused and its row stays.
    EXPECT_EQ(administration->DeleteDepartment(kDemoSalesDepartmentId), TDbpack::kDependentObjects);
    EXPECT_EQ(DepartmentRows(kDemoSalesDepartmentId).size(), 1u);

    const TDEPTMENT& sales = *session.Cache->DepartmentCache.FindById(kDemoSalesDepartmentId);
    const int empty = administration->NewDepartment(sales, QStringLiteral("Export"), {});
    ASSERT_GT(empty, 0);
    // A successful delete returns 0, unlike the moves, which return an id; the row and the cached
    // record are both gone.
    EXPECT_EQ(administration->DeleteDepartment(empty), 0);
    EXPECT_TRUE(DepartmentRows(empty).empty());
    EXPECT_EQ(session.Cache->DepartmentCache.FindById(empty), nullptr);
}

// ---- employees ----

TEST_F(EmployeeAdministrationTest, NewEmployeeHasNoLoginAndJoinsTheDomainGroupsOnly)
{
    LogOn("MANAGER", "keller1");
    // The five strings are the short name, name, position, address and phone, in that order, as
    // the checks below read them back.
    const auto created = administration->NewEmployee(
        kDemoSalesDepartmentId,
        {QStringLiteral("K. Lind"), QStringLiteral("Karin Lind"), QStringLiteral("Clerk"),
         QStringLiteral("Harbour 1"), QStringLiteral("555-01")});
    ASSERT_GT(created.EmployeeId, 0);
    EXPECT_TRUE(created.MembershipErrors.empty());

    const TEmployeeList rows = EmployeeRows(created.EmployeeId);
    ASSERT_EQ(rows.size(), 1u);
    const TEMPLOYEE& row = *rows.front();
    EXPECT_EQ(row.EMPSHRTNAME.str(), QStringLiteral("K. Lind"));
    EXPECT_EQ(row.EMPNAME.str(), QStringLiteral("Karin Lind"));
    EXPECT_EQ(row.EMPOSITION.str(), QStringLiteral("Clerk"));
    EXPECT_EQ(row.EMPADDRESS.str(), QStringLiteral("Harbour 1"));
    EXPECT_EQ(row.EMPPHONE.str(), QStringLiteral("555-01"));
    EXPECT_EQ(row.EMPDEPTID, kDemoSalesDepartmentId);
    // A new employee starts with category 0 and a blank user name.
    EXPECT_EQ(row.EMPMGR, 0);
    EXPECT_TRUE(row.EMPUSERNAME.str().isEmpty());
    // The stored password is the placeholder built from the package's BuildNumber.
    EXPECT_EQ(row.EMPPASSWORD.str(), NewEmployeePlaceholder(session.Dbpack->BuildNumber));

    // The groups on the three NORDA domain folders and no other.
    const std::vector<int> domainGroups = GroupsOnFoldersOf(kDemoDomainId, 1502);
    ASSERT_EQ(domainGroups.size(), 3u);
    EXPECT_EQ(GroupsOf(created.EmployeeId), domainGroups);
    EXPECT_NE(session.Cache->EmployeeCache.FindById(created.EmployeeId), nullptr);
}

TEST_F(EmployeeAdministrationTest, AnAdministratorsNewEmployeeJoinsNoDomainGroup)
{
    LogOn("ADMIN", "admin");
    const auto created =
        administration->NewEmployee(10, {QStringLiteral("Helper"), {}, {}, {}, {}});
    ASSERT_GT(created.EmployeeId, 0);
    // Logged on as ADMIN, a new employee in department 10 gets no memberships at all.
    EXPECT_TRUE(GroupsOf(created.EmployeeId).empty());
}

TEST_F(EmployeeAdministrationTest, EditingAndMovingKeepTheLogin)
{
    LogOn("MANAGER", "keller1");
    TEMPLOYEE anna;
    anna.CopyEmployee(*session.Cache->EmployeeCache.FindById(201));
    // UpdateEmployee takes a copy of the cached record, the new strings and the department, and
    // returns the employee's id.
    ASSERT_EQ(administration->UpdateEmployee(anna,
                                             {QStringLiteral("A. Berg-Lind"),
                                              QStringLiteral("Anna"),
                                              QStringLiteral("Head"),
                                              {},
                                              {}},
                                             kDemoSalesDepartmentId),
              201);
    ASSERT_EQ(administration->MoveEmployee(201, kDemoAccountsDepartmentId), 201);

    const TEmployeeList rows = EmployeeRows(201);
    ASSERT_FALSE(rows.empty());
    const TEMPLOYEE& row = *rows.front();
    EXPECT_EQ(row.EMPSHRTNAME.str(), QStringLiteral("A. Berg-Lind"));
    EXPECT_EQ(row.EMPOSITION.str(), QStringLiteral("Head"));
    EXPECT_EQ(row.EMPDEPTID, kDemoAccountsDepartmentId);
    // Neither the edit nor the move touches the user name, password or category.
    EXPECT_EQ(row.EMPUSERNAME.str(), QStringLiteral("ANNA"));
    EXPECT_EQ(row.EMPPASSWORD.str(), QStringLiteral("berg2"));
    EXPECT_EQ(row.EMPMGR, 1302);
}

TEST_F(EmployeeAdministrationTest, AMoveToOrOfAMissingRecordWritesNothing)
{
    LogOn("MANAGER", "keller1");
    // 99999 serves as an id with no record behind it in the demo archive.
    const int missing = 99999;
    EXPECT_EQ(administration->MoveEmployee(missing, kDemoAccountsDepartmentId),
              TDbpack::kMissingRecord);
    EXPECT_TRUE(EmployeeRows(missing).empty());
    // A missing destination is refused as well, and the employee stays in Sales.
    EXPECT_EQ(administration->MoveEmployee(201, missing), TDbpack::kMissingRecord);
    EXPECT_EQ(EmployeeRows(201).front()->EMPDEPTID, kDemoSalesDepartmentId);

    EXPECT_EQ(administration->MoveDepartment(missing, kDemoAccountsDepartmentId),
              TDbpack::kMissingRecord);
    EXPECT_TRUE(DepartmentRows(missing).empty());
    EXPECT_EQ(administration->MoveDepartment(kDemoSalesDepartmentId, missing),
              TDbpack::kMissingRecord);
    EXPECT_EQ(DepartmentRows(kDemoSalesDepartmentId).front()->DEPTPARNTID, kDemoDomainId);
}

TEST_F(EmployeeAdministrationTest, GroupManagersAreNotDeletedOthersGoWithTheirMemberships)
{
    LogOn("ADMIN", "admin");
    // MANAGER owns the domain's groups.
    EXPECT_EQ(administration->DeleteEmployee(101), TDbpack::kGroupManagerNotDismissed);
    EXPECT_EQ(EmployeeRows(101).size(), 1u);

    // Making sure memberships exist first shows that the empty check after the delete comes from
    // the delete itself.
    ASSERT_FALSE(GroupsOf(kDemoEmployeeWithoutLoginId).empty());
    EXPECT_EQ(administration->DeleteEmployee(kDemoEmployeeWithoutLoginId), 0);
    EXPECT_TRUE(EmployeeRows(kDemoEmployeeWithoutLoginId).empty());
    EXPECT_TRUE(GroupsOf(kDemoEmployeeWithoutLoginId).empty());
    EXPECT_EQ(session.Cache->EmployeeCache.FindById(kDemoEmployeeWithoutLoginId), nullptr);
}

// ---- logins ----

TEST_F(EmployeeAdministrationTest, AGivenLoginLogsOnAndADismissedOneNoLonger)
{
    LogOn("MANAGER", "keller1");
    // The login name is trimmed and upper-cased before it is stored, and the category goes into
    // EMPMGR.
    ASSERT_EQ(
        administration->GiveLogin(kDemoEmployeeWithoutLoginId, QStringLiteral(" ortiz "), 1303),
        kDemoEmployeeWithoutLoginId);
    const TEMPLOYEE* ortiz = session.Cache->EmployeeCache.FindById(kDemoEmployeeWithoutLoginId);
    ASSERT_NE(ortiz, nullptr);
    EXPECT_EQ(ortiz->EMPUSERNAME.str(), QStringLiteral("ORTIZ"));
    EXPECT_EQ(ortiz->EMPMGR, 1303);
    TEMPLOYEE given;
    given.CopyEmployee(*ortiz);

    // Dismissing a login clears the user name, the password and the category, but keeps the
    // employee's other fields.
    EXPECT_EQ(administration->DismissLogin(given), kDemoEmployeeWithoutLoginId);
    const TEmployeeList rows = EmployeeRows(kDemoEmployeeWithoutLoginId);
    ASSERT_FALSE(rows.empty());
    const TEMPLOYEE& row = *rows.front();
    EXPECT_TRUE(row.EMPUSERNAME.str().isEmpty());
    EXPECT_TRUE(row.EMPPASSWORD.str().isEmpty());
    EXPECT_EQ(row.EMPMGR, 0);
    EXPECT_EQ(row.EMPSHRTNAME.str(), QStringLiteral("L. Ortiz"));
    EXPECT_FALSE(session.LogOn(QStringLiteral("ORTIZ"), QStringLiteral("ORTIZ")));

    // Given again, the login works at the logon with the name as password.
    LogOn("MANAGER", "keller1");
    ASSERT_EQ(administration->GiveLogin(kDemoEmployeeWithoutLoginId, QStringLiteral("ortiz"), 1303),
              kDemoEmployeeWithoutLoginId);
    // The name is stored upper-cased, while the logon password matches the name as it was given.
    EXPECT_TRUE(session.LogOn(QStringLiteral("ORTIZ"), QStringLiteral("ortiz")));
    EXPECT_EQ(session.Cache->CurrentEmployee.EMPID, kDemoEmployeeWithoutLoginId);
}

TEST_F(EmployeeAdministrationTest, ANewEmployeeGivenALoginSeesTheTreeDownToTheDomain)
{
    LogOn("MANAGER", "keller1");
    const auto created = administration->NewEmployee(
        kDemoSalesDepartmentId, {QStringLiteral("K. Lind"), {}, QStringLiteral("Clerk"), {}, {}});
    ASSERT_GT(created.EmployeeId, 0);
    ASSERT_EQ(administration->GiveLogin(created.EmployeeId, QStringLiteral("lind"), 1303),
              created.EmployeeId);

    // The new login can log on and, after the root folders are loaded, reach the root folder, the
    // main library and the NORDA folder within it.
    ASSERT_TRUE(session.LogOn(QStringLiteral("LIND"), QStringLiteral("lind")));
    session.Cache->LoadRootFolders();
    EXPECT_NE(session.Cache->FolderCache.FindById(vardomel::mkarchive::kRootFolderId), nullptr);
    EXPECT_NE(session.Cache->FolderCache.FindById(vardomel::mkarchive::kMainLibraryId), nullptr);
    EXPECT_NE(session.CachedFolder(QStringLiteral("NORDA"), vardomel::mkarchive::kMainLibraryId),
              nullptr);
}

TEST_F(EmployeeAdministrationTest, RefusedLoginsWriteNothing)
{
    LogOn("MANAGER", "keller1");
    // A 31-character name is refused with kWrongParameters.
    const QString tooLong(31, QLatin1Char('L'));
    EXPECT_EQ(administration->GiveLogin(kDemoEmployeeWithoutLoginId, tooLong, 1303),
              TDbpack::kWrongParameters);
    // Another employee's login.
    EXPECT_EQ(administration->GiveLogin(kDemoEmployeeWithoutLoginId, QStringLiteral("anna"), 1303),
              TDbpack::kNameNotUnique);
    const TEmployeeList rows = EmployeeRows(kDemoEmployeeWithoutLoginId);
    ASSERT_FALSE(rows.empty());
    const TEMPLOYEE& row = *rows.front();
    EXPECT_TRUE(row.EMPUSERNAME.str().isEmpty());
    EXPECT_EQ(row.EMPMGR, 0);
    // Neither refusal writes the row or leaves a message in the session.
    EXPECT_TRUE(session.Messages.empty());
}

TEST_F(EmployeeAdministrationTest, NothingIsTriedWhileBusy)
{
    LogOn("MANAGER", "keller1");
    // While the cache is marked busy, each operation returns kBusy at once; NewEmployee returns it
    // in the EmployeeId of its result.
    session.Cache->Busy = true;
    const TDEPTMENT& sales = *session.Cache->DepartmentCache.FindById(kDemoSalesDepartmentId);
    EXPECT_EQ(administration->NewDepartment(sales, QStringLiteral("Export"), {}), TDbpack::kBusy);
    EXPECT_EQ(
        administration->NewEmployee(kDemoSalesDepartmentId, {QStringLiteral("X"), {}, {}, {}, {}})
            .EmployeeId,
        TDbpack::kBusy);
    EXPECT_EQ(administration->GiveLogin(kDemoEmployeeWithoutLoginId, QStringLiteral("X"), 1303),
              TDbpack::kBusy);
    // None of the calls clears the flag, so the test resets it itself before reading the rows
    // back.
    EXPECT_TRUE(session.Cache->Busy);
    session.Cache->Busy = false;
    EXPECT_TRUE(EmployeeRows(kDemoEmployeeWithoutLoginId).front()->EMPUSERNAME.str().isEmpty());
    // No department named Export was stored, which shows that the refused NewDepartment wrote
    // nothing.
    EXPECT_EQ(
        Rows<TDeptmentList>(TDbpack::DEPTMENTS_CODE, QStringLiteral("DEPTSHRT = 'Export'")).size(),
        0u);
}

} // namespace
