#include "demosession.h"

#include "client/dialogs/uDlgLogon.h"
#include "data/uTranslate.h"
#include "platform/core/datetime.h"
#include "platform/core/messageseam.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace Box = vardomel::MessageBoxSeam;

namespace {

const QString kWrongLoginText = QStringLiteral("Clent Error: CLNT_LOGIN");

class LogonDialogTest : public DemoSessionTest
{
protected:
    TdlgLogon& Open()
    {
        dialog = std::make_unique<TdlgLogon>(*Cache, *Package, About());
        OpenLikeUser(*dialog);
        return *dialog;
    }

    void Enter(const QString& login, const QString& password)
    {
        Type(*dialog, "UsernameEdit", login);
        Type(*dialog, "PasswordEdit", password);
    }

    QComboBox& AliasList() { return *Child<QComboBox>(*dialog, "cbxAliasList"); }
    QString EditText(const char* name) { return Child<QLineEdit>(*dialog, name)->text(); }

    std::unique_ptr<TdlgLogon> dialog;
};

TEST_F(LogonDialogTest, ShowsItsComponentsAndFixedSize)
{
    TdlgLogon logon(*Cache, *Package, About());
    EXPECT_EQ(logon.windowTitle(), QStringLiteral("preparing..."));
    EXPECT_EQ(logon.size(), QSize(332, 188));
    EXPECT_EQ(logon.minimumSize(), logon.maximumSize());
    EXPECT_TRUE(logon.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Child<QPushButton>(logon, "btnOK")->text(), QStringLiteral("Connect"));
    EXPECT_EQ(Child<QPushButton>(logon, "btnCancel")->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(Child<QLineEdit>(logon, "PasswordEdit")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Child<QLineEdit>(logon, "UsernameEdit")->echoMode(), QLineEdit::Normal);
    QStringList labels;
    for (const QLabel* label : logon.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("User log name")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Password")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Database")));
}

TEST_F(LogonDialogTest, ProposesTheLastUserAndOnlyTheDatabaseSavedWithIt)
{
    struct Case
    {
        const char* savedAlias;
        int selected;
    };
    const Case cases[] = {
        {"DesktopFiles", 0},
        {" desktopfiles ", 0}, // other letter case and blanks still match
        {"OtherBase", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savedAlias);
        WriteLastConnection({QStringLiteral("DB=") + QLatin1String(c.savedAlias),
                             QStringLiteral("username=ANNA"), QStringLiteral("userpas=kept")});
        Open();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Enter password"));
        EXPECT_EQ(AliasList().count(), 1);
        EXPECT_EQ(AliasList().itemText(0), TDbpack::kDatabaseName);
        EXPECT_EQ(AliasList().currentIndex(), c.selected);
        EXPECT_EQ(EditText("UsernameEdit"), QStringLiteral("ANNA"));
        EXPECT_EQ(EditText("PasswordEdit"), QStringLiteral("kept"));
        EXPECT_TRUE(Child<QPushButton>(*dialog, "btnOK")->isEnabled());
        dialog->reject();
    }
}

TEST_F(LogonDialogTest, TheRememberedLoginIsSelectedWholeSoThatANewOneReplacesIt)
{
    WriteLastConnection({QStringLiteral("DB=DesktopFiles"), QStringLiteral("username=MANAGER")});
    Open();
    auto* login = Child<QLineEdit>(*dialog, "UsernameEdit");
    ASSERT_TRUE(login->hasFocus());
    EXPECT_EQ(login->selectedText(), QStringLiteral("MANAGER"));
    QTest::keyClicks(login, QStringLiteral("ANNA"));
    EXPECT_EQ(login->text(), QStringLiteral("ANNA"));
}

TEST_F(LogonDialogTest, WithoutSettingsFileNothingIsProposed)
{
    Open();
    EXPECT_EQ(EditText("UsernameEdit"), QString());
    EXPECT_EQ(EditText("PasswordEdit"), QString());
    EXPECT_EQ(AliasList().currentIndex(), -1);
}

TEST_F(LogonDialogTest, ConnectLogsTheUserOnAndSavesTheLastConnectionWithoutPassword)
{
    const vardomel::TDateTime fixedNow = vardomel::EncodeDateTime(2024, 5, 6, 7, 8, 9);
    vardomel::ScopedClock clock(fixedNow);
    WriteLastConnection({QStringLiteral("DB=DesktopFiles"), QStringLiteral("username=PETER"),
                         QStringLiteral("userpas=old secret")});
    Open();
    Enter(QStringLiteral(" anna "), QStringLiteral("BERG2")); // case and blanks do not count
    Click(*dialog, "btnOK");

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->LastStatus(), 0);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_FALSE(Dbpack->Disconnected);
    EXPECT_EQ(Cache->CurrentEmployee.EMPID, 201);
    EXPECT_EQ(Cache->CurrentEmployee.EMPSHRTNAME.str(), QStringLiteral("A. Berg"));
    EXPECT_EQ(Cache->LogonTime, fixedNow);
    EXPECT_NE(Cache->EmployeeCache.FindById(101), nullptr);
    EXPECT_FALSE(Cache->ParameterCache.empty()) << "the session data is loaded";
    EXPECT_EQ(About().LoginName, QStringLiteral("ANNA"));
    EXPECT_EQ(About().LoginAlias, TDbpack::kDatabaseName);

    EXPECT_EQ(SavedValue("DB"), TDbpack::kDatabaseName);
    EXPECT_EQ(SavedValue("username"), QStringLiteral("ANNA"));
    EXPECT_FALSE(SavedValueExists("userpas"));
}

TEST_F(LogonDialogTest, EnterInThePasswordEditLogsOn)
{
    WriteLastConnection({QStringLiteral("DB=DesktopFiles"), QStringLiteral("username=PETER")});
    Open();
    Type(*dialog, "PasswordEdit", QStringLiteral("novak3"));
    PressEnter(*dialog, "PasswordEdit");

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Cache->CurrentEmployee.EMPID, 301);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(LogonDialogTest, EnterWithWrongPasswordKeepsTheDialogOpenForAnotherTry)
{
    WriteLastConnection({QStringLiteral("DB=DesktopFiles"), QStringLiteral("username=PETER")});
    Open();
    Enter(QStringLiteral("ANNA"), QStringLiteral("wrong"));
    PressEnter(*dialog, "PasswordEdit");

    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->LastStatus(), -TdlgLogon::ClientLoginFailed);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, kWrongLoginText);
    EXPECT_EQ(Boxes[0].Type, Box::Error);
    EXPECT_EQ(Boxes[0].Buttons, Box::Abort);
    EXPECT_TRUE(Dbpack->Disconnected);
    EXPECT_EQ(Cache->CurrentEmployee.EMPID, -1);
    EXPECT_TRUE(About().LoginName.isEmpty());
    EXPECT_TRUE(About().LoginPassword.isEmpty());
    EXPECT_TRUE(About().LoginAlias.isEmpty());
    EXPECT_EQ(SavedValue("username"), QStringLiteral("PETER")) << "a failure saves nothing";
    // The login stays as typed, also when the dialog becomes active again after the box;
    // only the password is to be typed again.
    dialog->FormActivate();
    EXPECT_EQ(EditText("UsernameEdit"), QStringLiteral("ANNA"));
    EXPECT_EQ(EditText("PasswordEdit"), QString());
    EXPECT_EQ(dialog->RefusedLogin(), QStringLiteral("ANNA"));

    Enter(QStringLiteral("ANNA"), QStringLiteral("berg2"));
    PressEnter(*dialog, "PasswordEdit");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Cache->CurrentEmployee.EMPID, 201);
    EXPECT_EQ(Boxes.size(), 1u);
}

TEST_F(LogonDialogTest, ReturnInAnyFieldLogsOn)
{
    for (const char* field : {"UsernameEdit", "PasswordEdit"}) {
        SCOPED_TRACE(field);
        Open();
        Enter(QStringLiteral("anna"), QStringLiteral("berg2"));
        PressEnter(*dialog, field);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(Cache->CurrentEmployee.EMPID, 201);
        Dbpack->LogOff();
    }
    Open();
    Enter(QStringLiteral("ANNA"), QStringLiteral("berg2"));
    QTest::keyClick(&AliasList(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(LogonDialogTest, ANewDialogAfterARefusalProposesTheRefusedLogin)
{
    WriteLastConnection({QStringLiteral("DB=DesktopFiles"), QStringLiteral("username=PETER")});
    dialog = std::make_unique<TdlgLogon>(*Cache, *Package, About());
    dialog->ProposeLogin(QStringLiteral("anna"));
    OpenLikeUser(*dialog);
    EXPECT_EQ(EditText("UsernameEdit"), QStringLiteral("anna"));
    EXPECT_EQ(EditText("PasswordEdit"), QString());
    EXPECT_EQ(AliasList().currentText(), QStringLiteral("DesktopFiles"));
}

TEST_F(LogonDialogTest, ConnectWithWrongPasswordClosesWithOneMessageAndNoLogon)
{
    Open();
    Enter(QStringLiteral("ANNA"), QStringLiteral("keller1")); // another user's password
    Click(*dialog, "btnOK");

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(Dbpack->Disconnected);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, kWrongLoginText);
    EXPECT_FALSE(QFile::exists(SettingsFile()));
}

TEST_F(LogonDialogTest, RefusedLoginsShowTheirOneMessage)
{
    struct Case
    {
        QString login;
        QString password;
        QString message;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("berg2"), kWrongLoginText},                // blank login
        {QStringLiteral("   "), QString(), kWrongLoginText},                  // blanks only
        {QStringLiteral("NOBODY"), QStringLiteral("berg2"), kWrongLoginText}, // unknown user
        {QString(31, QLatin1Char('A')), QStringLiteral("x"),                  // over-long
         QStringLiteral("Clent Error: OrSession.LogOn")},
        {QStringLiteral("ANNA"), QString(31, QLatin1Char('p')),
         QStringLiteral("Clent Error: OrSession.LogOn")},
    };
    const QByteArray employeesBefore = EmployeesFile();
    ASSERT_FALSE(employeesBefore.isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login.toStdString() + "/" + c.password.toStdString());
        Boxes.clear();
        Open();
        Enter(c.login, c.password);
        PressEnter(*dialog, "PasswordEdit");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(Dbpack->Disconnected);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, c.message);
        dialog->reject();
    }
    EXPECT_EQ(EmployeesFile(), employeesBefore);
    EXPECT_FALSE(QFile::exists(SettingsFile()));
}

TEST_F(LogonDialogTest, DoesNothingWhileBusyButConnectStillCloses)
{
    Open();
    Enter(QStringLiteral("ANNA"), QStringLiteral("berg2"));
    Cache->Busy = true;
    PressEnter(*dialog, "PasswordEdit");
    EXPECT_TRUE(dialog->isVisible());
    Click(*dialog, "btnOK");
    Cache->Busy = false;

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(Dbpack->Disconnected);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(LogonDialogTest, CancelLeavesEverythingLoggedOff)
{
    Open();
    Enter(QStringLiteral("ANNA"), QStringLiteral("berg2"));
    Click(*dialog, "btnCancel");
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(Dbpack->Disconnected);
    EXPECT_TRUE(Boxes.empty());
}

// ---- the one message of a failed attempt ----

TEST(LogonFailureMessage, TheLowestFailedStepChoosesTheMessage)
{
    TdlgLogon::FailureDetails details;
    details.ClientReleaseTag = QStringLiteral("LD.303");
    details.ReportedReleaseTag = QStringLiteral(" ld.299 ");
    details.TypedUserName = QStringLiteral("anna");
    const QString version =
        QStringLiteral("Incompatible client (LD.303) and server(LD.299) versions.");
    const QString registration = QStringLiteral("Registration error. User \"\n\ranna\" ");

    struct Case
    {
        int status;
        bool archiveErrorShown;
        QString message;
    };
    const Case cases[] = {
        {0, false, QString()},
        {-1, false, QStringLiteral("Clent Error: OrSession.LogOn")},
        {-2, false, QStringLiteral("Clent Error: CLNT_LOGIN")},
        {-4, false, QStringLiteral("Clent Error: CLNT_LOGIN")},
        {-4, true, QString()}, // the archive error was the message
        {-12, false, QStringLiteral("Clent Error: CLNT_LOGIN")},
        {-12, true, QString()},
        {-8, false, version},
        {-24, false, version},
        {-16, false, registration},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        details.ArchiveErrorShown = c.archiveErrorShown;
        EXPECT_EQ(TdlgLogon::FailureMessage(c.status, details), c.message);
    }
}

TEST(LogonFailureMessage, TranslatesTheFixedPiecesOneByOne)
{
    InstallTranslator(
        [](const QString& text) { return QLatin1Char('<') + text + QLatin1Char('>'); });
    TdlgLogon::FailureDetails details;
    details.ClientReleaseTag = QStringLiteral("A");
    details.ReportedReleaseTag = QStringLiteral("b");
    details.TypedUserName = QStringLiteral("u");
    EXPECT_EQ(TdlgLogon::FailureMessage(-8, details),
              QStringLiteral("<Incompatible client (>A<) and server(>B<) versions.>"));
    EXPECT_EQ(TdlgLogon::FailureMessage(-16, details),
              QStringLiteral("<Registration error. User \">\n\ru\" "));
    InstallTranslator({});
}

} // namespace
