#include "logonfixture.h"

#include "platform/core/datetime.h"

namespace {

const vardomel::TDateTime kNow = vardomel::EncodeDateTime(2024, 3, 5, 14, 30, 15, 250);

} // namespace

class CreateUserTest : public LogonTest
{
protected:
    void SetUp() override
    {
        LogonTest::SetUp();
        actingUser.EMPID = kAdminId;
        actingUser.EMPMGR = 1307;
        pack->SessionEmployee = &actingUser;
    }

    TEMPLOYEE actingUser;
};

TEST_F(CreateUserTest, GivesTheLoginAsFirstPasswordAndStampsTheChange)
{
    vardomel::ScopedClock clock(kNow);
    EXPECT_EQ(pack->CreateUser(kAdminId, kWithoutLoginId, " petrov ", 1302), kWithoutLoginId);
    EXPECT_TRUE(shown.empty());

    const QVariantMap row = DiskEmployee(kWithoutLoginId);
    EXPECT_EQ(row.value("EMPUSERNAME"), "PETROV");
    EXPECT_EQ(row.value("EMPPASSWORD"), "PETROV");
    EXPECT_EQ(row.value("EMPMGR"), 1302);
    EXPECT_EQ(row.value("EMPCHANGEWHO"), kAdminId);
    EXPECT_EQ(row.value("EMPCHANGEDATE"), vardomel::DateTimeToMilliseconds(kNow));

    Load();
    pack->LogOn("PETROV", "petrov", "DesktopFiles");
    EXPECT_EQ(pack->CurrentEmployee, kWithoutLoginId);
}

TEST_F(CreateUserTest, UpperCasesCyrillicLogins)
{
    EXPECT_EQ(pack->CreateUser(kAdminId, kClerkId, QStringLiteral("петров"), 1303), kClerkId);
    EXPECT_EQ(DiskEmployee(kClerkId).value("EMPUSERNAME"), QStringLiteral("ПЕТРОВ"));
    EXPECT_EQ(DiskEmployee(kClerkId).value("EMPPASSWORD"), QStringLiteral("ПЕТРОВ"));

    pack->LogOn(QStringLiteral("ПЕТРОВ"), QStringLiteral("петров"), "DesktopFiles");
    EXPECT_EQ(pack->CurrentEmployee, kClerkId);
}

TEST_F(CreateUserTest, OnlyCategories1301_1305_1307_1308MayGiveLogins)
{
    for (int category : {1301, 1305, 1307, 1308, 0, 1300, 1302, 1303, 1304, 1306, 1309}) {
        SCOPED_TRACE(category);
        actingUser.EMPMGR = category;
        const bool allowed =
            category == 1301 || category == 1305 || category == 1307 || category == 1308;
        const QString login = QStringLiteral("CLERK%1").arg(category);
        // The session's category decides, not the acting id's own row.
        EXPECT_EQ(pack->CreateUser(kAdminId, kClerkId, login, 1302),
                  allowed ? kClerkId : TDbpack::kNotEnoughAuthority);
        EXPECT_EQ(DiskEmployee(kClerkId).value("EMPUSERNAME") == login, allowed);
    }
}

TEST_F(CreateUserTest, RefusalsWriteNothing)
{
    struct Case
    {
        const char* what;
        int sessionCategory; // 0: no session employee
        int target;
        QString login;
        int expected;
    };
    const std::vector<Case> cases = {
        {"system user", 1307, 99, "SYSTEM", TDbpack::kSystemUserUnchangeable},
        {"system user, whatever the category", 1302, 99, "SYSTEM",
         TDbpack::kSystemUserUnchangeable},
        {"no session employee", 0, kClerkId, "CLERK", TDbpack::kNotEnoughAuthority},
        {"login of another employee", 1307, kClerkId, "ADMIN", TDbpack::kNameNotUnique},
        {"login of another employee, typed in lower case", 1307, kClerkId, "manager",
         TDbpack::kNameNotUnique},
        {"missing employee", 1307, 999, "NEWBIE", TDbpack::kMissingRecord},
        {"blank login", 1307, kClerkId, "   ", TDbpack::kWrongParameters},
        {"login longer than its column", 1307, kClerkId, QString(31, u'c'),
         TDbpack::kWrongParameters},
    };
    const QByteArray before = EmployeesFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actingUser.EMPMGR = c.sessionCategory;
        pack->SessionEmployee = c.sessionCategory == 0 ? nullptr : &actingUser;
        EXPECT_EQ(pack->CreateUser(kAdminId, c.target, c.login, 1302), c.expected);
    }
    EXPECT_FALSE(pack->HasDirtyTables());
    EXPECT_EQ(EmployeesFile(), before);
    EXPECT_TRUE(shown.empty()) << "the caller shows the code";
}

TEST_F(CreateUserTest, TheEmployeesOwnLoginResetsItsPassword)
{
    EXPECT_EQ(pack->CreateUser(kAdminId, kManagerId, "manager", 1305), kManagerId);
    const QVariantMap row = DiskEmployee(kManagerId);
    EXPECT_EQ(row.value("EMPUSERNAME"), "MANAGER");
    EXPECT_EQ(row.value("EMPPASSWORD"), "MANAGER");
    EXPECT_EQ(row.value("EMPMGR"), 1305);
}

TEST_F(CreateUserTest, AFailedSaveIsReportedAndChangesNothing)
{
    const QByteArray before = EmployeesFile();
    int result = 0;
    {
        FileSizeLimit limit(64);
        result = pack->CreateUser(kAdminId, kWithoutLoginId, "PETROV", 1302);
    }
    EXPECT_EQ(result, TDbpack::kOtherDbError);
    EXPECT_EQ(EmployeesFile(), before);

    pack->LogOn("PETROV", "PETROV", "DesktopFiles");
    EXPECT_EQ(pack->CurrentEmployee, -1) << "the row in memory is as on disk";
    TEmployeeList employees;
    pack->GetEmployees(employees);
    const TEMPLOYEE* employee = employees.FindById(kWithoutLoginId);
    ASSERT_NE(employee, nullptr);
    EXPECT_TRUE(employee->EMPUSERNAME.isEmpty());
    EXPECT_EQ(employee->EMPMGR, 1302);

    actingUser.EMPID = kAdminId; // the logon above emptied the session's employee
    actingUser.EMPMGR = 1307;
    EXPECT_EQ(pack->CreateUser(kAdminId, kWithoutLoginId, "PETROV", 1302), kWithoutLoginId);
    EXPECT_EQ(DiskEmployee(kWithoutLoginId).value("EMPUSERNAME"), "PETROV");
}
