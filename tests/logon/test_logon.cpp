#include "logonfixture.h"

#include "data/About.h"

namespace {

struct LogonCase
{
    const char* what;
    QString login;
    QString password;
    int expectedEmployee; // -1: stays logged off
    int expectedResult = 0;
};

std::vector<LogonCase> LogonCases()
{
    const int admin = 11;
    return {
        {"exact login and password", "ADMIN", "Secret", admin},
        {"password in upper case", "ADMIN", "SECRET", admin},
        {"password in lower case", "ADMIN", "secret", admin},
        {"blanks around the password", "ADMIN", "  Secret ", admin},
        {"login in lower case: the caller upper-cases", "admin", "Secret", -1},
        {"blanks around the login: the caller trims", " ADMIN ", "Secret", -1},
        {"partial login", "ADMI", "Secret", -1},
        {"wrong password", "ADMIN", "Secre", -1},
        {"empty password", "ADMIN", "", -1},
        {"empty login against employees without login", "", "", -1},
        {"blank login against employees without login", "   ", "", -1},
        {"empty login with a pending placeholder password", "", "NEW5", -1},
        {"category 1300", "GUEST", "guest", -1},
        {"category 1309", "OUTSIDER", "outside", -1},
        {"no category", "NOCAT", "nocat", -1},
        {"Cyrillic login and password", QStringLiteral("ИВАНОВ"), QStringLiteral("пароль"), 105},
        {"Cyrillic password in upper case", QStringLiteral("ИВАНОВ"), QStringLiteral("ПАРОЛЬ"),
         105},
        {"Cyrillic login in lower case", QStringLiteral("иванов"), QStringLiteral("пароль"), -1},
        {"stored password with trailing blanks, typed without", "TRAILING", "pass", 106},
        {"stored password with trailing blanks, typed with", "TRAILING", "pass  ", 106},
        {"login as long as its column", QString(30, u'B'), "long", 107},
        {"login longer than its column", QString(31, u'B'), "long", -1, TDbpack::kWrongParameters},
        {"password longer than its column", "ADMIN", "Secret" + QString(25, u'x'), -1,
         TDbpack::kWrongParameters},
    };
}

} // namespace

TEST_F(LogonTest, LogonMatrixAlwaysStartsLoggedOff)
{
    for (const LogonCase& c : LogonCases()) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(pack->LogOn("ADMIN", "Secret", "DesktopFiles"), 0);
        ASSERT_FALSE(pack->Disconnected);

        EXPECT_EQ(pack->LogOn(c.login, c.password, "DesktopFiles"), c.expectedResult);

        int first = 0, second = 0;
        QString tag;
        EXPECT_EQ(pack->ClientLogin("host", 1, first, second, tag), c.expectedEmployee);
        EXPECT_EQ(pack->CurrentEmployee, c.expectedEmployee);
        EXPECT_EQ(pack->Disconnected, c.expectedEmployee < 0);
        EXPECT_EQ(pack->UserName, c.expectedEmployee < 0 ? QString() : c.login);
    }
    EXPECT_TRUE(shown.empty()) << "the logon shows nothing";
}

TEST_F(LogonTest, OnlyCategories1301To1308LogOn)
{
    for (int category = 1300; category <= 1308; ++category) {
        SCOPED_TRACE(category);
        pack->LogOn(QStringLiteral("CAT%1").arg(category), "PW", "DesktopFiles");
        const int expected = category == 1300 ? -1 : kCategoryRowBase + category - 1300;
        EXPECT_EQ(pack->CurrentEmployee, expected);
        EXPECT_EQ(pack->Disconnected, expected < 0);
    }
}

TEST_F(LogonTest, SessionMembersAfterSuccessFailureAndLogOff)
{
    TEMPLOYEE sessionEmployee;
    sessionEmployee.EMPID = 77;
    sessionEmployee.EMPMGR = 1307;
    pack->SessionEmployee = &sessionEmployee;

    EXPECT_EQ(pack->LogOn("ADMIN", " secret ", "DesktopFiles"), 0);
    EXPECT_EQ(sessionEmployee.EMPID, -1) << "the session cache's employee is emptied first";
    EXPECT_EQ(pack->CurrentEmployee, kAdminId);
    EXPECT_FALSE(pack->Disconnected);
    EXPECT_EQ(pack->UserName, "ADMIN");
    EXPECT_EQ(pack->Password, " secret ") << "kept as given";
    EXPECT_EQ(pack->DatabaseName, "DesktopFiles");

    EXPECT_EQ(pack->LogOff(), 0);
    EXPECT_TRUE(pack->Disconnected);
    EXPECT_TRUE(pack->UserName.isEmpty());
    EXPECT_TRUE(pack->Password.isEmpty());
    EXPECT_TRUE(pack->DatabaseName.isEmpty());
    EXPECT_EQ(pack->CurrentEmployee, kAdminId) << "log-off leaves the current employee";
    int first = 0, second = 0;
    QString tag;
    EXPECT_EQ(pack->ClientLogin("host", 1, first, second, tag), kAdminId);

    pack->LogOn("MANAGER", "keller1", "DesktopFiles");
    ASSERT_EQ(pack->CurrentEmployee, kManagerId);
    pack->LogOn("MANAGER", "wrong", "DesktopFiles");
    EXPECT_EQ(pack->CurrentEmployee, -1);
    EXPECT_TRUE(pack->Disconnected);
    EXPECT_TRUE(pack->UserName.isEmpty());
    EXPECT_TRUE(pack->Password.isEmpty());
    EXPECT_TRUE(pack->DatabaseName.isEmpty());
}

TEST_F(LogonTest, LogOnAndLogOffWriteNothing)
{
    const QByteArray before = EmployeesFile();
    pack->LogOn("ADMIN", "Secret", "DesktopFiles");
    pack->LogOff();
    pack->LogOn("ADMIN", "wrong", "DesktopFiles");
    EXPECT_FALSE(pack->HasDirtyTables());
    EXPECT_EQ(EmployeesFile(), before);
}

TEST_F(LogonTest, ClientLoginReportsTheProgramsReleaseTagAndTouchesNothingElse)
{
    const QString savedTag = AboutBox().ReleaseTag;
    AboutBox().ReleaseTag = "VRD.7";
    pack->LogOn("ADMIN", "Secret", "DesktopFiles");

    int first = 42, second = 43;
    QString tag = "old";
    EXPECT_EQ(pack->ClientLogin("host", 5007, first, second, tag), kAdminId);
    EXPECT_EQ(tag, "VRD.7");
    EXPECT_EQ(first, 42);
    EXPECT_EQ(second, 43);
    AboutBox().ReleaseTag = savedTag;
}

TEST_F(LogonTest, GetAliasesGivesTheOneDatabaseName)
{
    QStringList aliases{"stale", "entries"};
    EXPECT_EQ(pack->GetAliases(1, aliases), 0);
    EXPECT_EQ(aliases, QStringList{"DesktopFiles"});
}
