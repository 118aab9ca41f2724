#include "logonfixture.h"

#include "data/uTranslate.h"
#include "platform/core/messageseam.h"

namespace MessageBoxSeam = vardomel::MessageBoxSeam;

namespace {

const QString kLogonError = QStringLiteral("Clent Error: OrSession.LogOn");

int Change(TDbpack& pack, const QString& user, const QString& oldPassword,
           const QString& newPassword)
{
    QString output = QStringLiteral("untouched");
    const int result = pack.ChangePassword(user, oldPassword, "DesktopFiles", newPassword, output);
    EXPECT_EQ(output, "untouched");
    return result;
}

} // namespace

TEST_F(LogonTest, ChangePasswordLoggedOffFindsTheUserByName)
{
    EXPECT_EQ(Change(*pack, " admin ", " Secret ", "  NewPass "), 0);
    EXPECT_TRUE(shown.empty());

    const QVariantMap row = DiskEmployee(kAdminId);
    EXPECT_EQ(row.value("EMPPASSWORD"), "NewPass");
    EXPECT_EQ(row.value("EMPCHANGEWHO"), 1) << "who and when are not touched";
    EXPECT_EQ(row.value("EMPCHANGEDATE"),
              vardomel::DateTimeToMilliseconds(vardomel::EncodeDate(2020, 1, 2)));

    Load();
    pack->LogOn("ADMIN", "newpass", "DesktopFiles");
    EXPECT_EQ(pack->CurrentEmployee, kAdminId);
}

TEST_F(LogonTest, ChangePasswordRefusalsShowTheLogonErrorAndWriteNothing)
{
    struct Case
    {
        const char* what;
        QString user;
        QString oldPassword;
    };
    const std::vector<Case> cases = {
        {"old password in another letter case", "ADMIN", "SECRET"},
        {"wrong old password", "ADMIN", "Secre"},
        {"unknown user", "NOBODY", "Secret"},
        {"stored password with trailing blanks", "TRAILING", "pass  "},
        {"blank name against employees without login", "  ", ""},
        {"empty name against a pending placeholder password", "", "NEW5"},
    };
    const QByteArray before = EmployeesFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        EXPECT_EQ(Change(*pack, c.user, c.oldPassword, "changed"), -1);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, kLogonError);
        EXPECT_EQ(shown[0].dialogType, MessageBoxSeam::Error);
        EXPECT_EQ(shown[0].buttons, MessageBoxSeam::Abort);
    }
    EXPECT_EQ(EmployeesFile(), before);
}

TEST_F(LogonTest, ChangePasswordErrorIsTranslated)
{
    InstallTranslator([](const QString& text) {
        return text == "Clent Error: OrSession.LogOn" ? QStringLiteral("Ошибка входа") : text;
    });
    EXPECT_EQ(Change(*pack, "ADMIN", "wrong", "changed"), -1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Ошибка входа"));
}

TEST_F(LogonTest, ChangePasswordLoggedOnChangesTheLoggedOnUser)
{
    pack->LogOn("MANAGER", "keller1", "DesktopFiles");
    ASSERT_FALSE(pack->Disconnected);

    EXPECT_EQ(Change(*pack, "ADMIN", "keller1", "fresh"), 0) << "the name is not used";
    EXPECT_EQ(DiskEmployee(kManagerId).value("EMPPASSWORD"), "fresh");
    EXPECT_EQ(DiskEmployee(kAdminId).value("EMPPASSWORD"), "Secret");

    EXPECT_EQ(Change(*pack, "MANAGER", "Secret", "other"), -1)
        << "the old password is the logged-on user's";
}

TEST_F(LogonTest, ChangePasswordAfterLogOffLooksTheNameUpAgain)
{
    pack->LogOn("MANAGER", "keller1", "DesktopFiles");
    pack->LogOff();

    EXPECT_EQ(Change(*pack, "admin", "Secret", "again"), 0);
    EXPECT_EQ(DiskEmployee(kAdminId).value("EMPPASSWORD"), "again");
    EXPECT_EQ(DiskEmployee(kManagerId).value("EMPPASSWORD"), "keller1");
}

TEST_F(LogonTest, ChangePasswordRefusesANewPasswordLongerThanItsColumn)
{
    const QByteArray before = EmployeesFile();
    EXPECT_EQ(Change(*pack, "ADMIN", "Secret", QString(31, u'p')), -1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Wrong parameter(s)");
    EXPECT_EQ(EmployeesFile(), before);

    shown.clear();
    EXPECT_EQ(Change(*pack, "ADMIN", "Secret", " " + QString(30, u'p') + " "), 0)
        << "the blanks around it are trimmed first";
    EXPECT_EQ(DiskEmployee(kAdminId).value("EMPPASSWORD"), QString(30, u'p'));
}

TEST_F(LogonTest, ChangePasswordWithAFailedSaveIsNoSuccess)
{
    const QByteArray before = EmployeesFile();
    int result = 0;
    {
        FileSizeLimit limit(64);
        result = Change(*pack, "ADMIN", "Secret", "lost");
    }
    EXPECT_EQ(result, -1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith("Other DB error\n")) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains("EMPLOYEES.xml")) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains("File too large")) << shown[0].text.toStdString();
    EXPECT_EQ(EmployeesFile(), before);

    pack->LogOn("ADMIN", "Secret", "DesktopFiles");
    EXPECT_EQ(pack->CurrentEmployee, kAdminId) << "the row keeps the password on disk";
    pack->LogOn("ADMIN", "lost", "DesktopFiles");
    EXPECT_EQ(pack->CurrentEmployee, -1);

    shown.clear();
    pack->LogOff();
    EXPECT_EQ(Change(*pack, "ADMIN", "Secret", "kept"), 0) << "a later save writes";
    EXPECT_EQ(DiskEmployee(kAdminId).value("EMPPASSWORD"), "kept");
}
