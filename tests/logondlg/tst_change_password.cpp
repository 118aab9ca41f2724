#include "demosession.h"

#include "client/dialogs/uDlgChngPass.h"
#include "platform/core/messageseam.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace Box = vardomel::MessageBoxSeam;

namespace {

class ChangePasswordTest : public DemoSessionTest
{
protected:
    TdlgChngPass& Open()
    {
        dialog = std::make_unique<TdlgChngPass>(*Dbpack, About());
        OpenLikeUser(*dialog);
        return *dialog;
    }

    void Fill(const QString& login, const QString& oldPassword, const QString& newPassword,
              const QString& repeated, bool selectDatabase = true)
    {
        Type(*dialog, "UsernameEdit", login);
        Type(*dialog, "PasswordEdit", oldPassword);
        Type(*dialog, "edNewPass", newPassword);
        Type(*dialog, "edNewPass2", repeated);
        if (selectDatabase)
            AliasList().setCurrentIndex(0);
    }

    QComboBox& AliasList() { return *Child<QComboBox>(*dialog, "cbxAliasList"); }
    QLineEdit& Edit(const char* name) { return *Child<QLineEdit>(*dialog, name); }

    // True when the demo archive takes this password for the login.
    bool PasswordWorks(const QString& login, const QString& password)
    {
        const bool works = LogOnDirectly(login, password);
        Dbpack->LogOff();
        return works;
    }

    std::unique_ptr<TdlgChngPass> dialog;
};

TEST_F(ChangePasswordTest, LoggedOffStartsEmptyWithTheFieldsOpen)
{
    TdlgChngPass change(*Dbpack, About());
    EXPECT_EQ(change.windowTitle(), QStringLiteral("Please, wait..."));
    EXPECT_EQ(change.size(), QSize(346, 227));
    Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Change password"));
    EXPECT_EQ(AliasList().count(), 1);
    EXPECT_EQ(AliasList().currentIndex(), -1);
    for (const char* name : {"UsernameEdit", "PasswordEdit", "edNewPass", "edNewPass2"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Edit(name).text().isEmpty());
        EXPECT_TRUE(Edit(name).isEnabled());
    }
    EXPECT_TRUE(AliasList().isEnabled());
    EXPECT_EQ(Edit("PasswordEdit").echoMode(), QLineEdit::Password);
    EXPECT_EQ(Edit("edNewPass").echoMode(), QLineEdit::Password);
    EXPECT_EQ(Edit("edNewPass2").echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Child<QPushButton>(*dialog, "btnOK")->isEnabled());
}

TEST_F(ChangePasswordTest, ReturnInAFieldPressesOK)
{
    Open();
    Fill(QStringLiteral("anna"), QStringLiteral("berg2"), QStringLiteral("fresh9"),
         QStringLiteral("fresh9"));
    PressEnter(*dialog, "edNewPass2");
    EXPECT_EQ(dialog->result(), TdlgChngPass::ChangedWhileLoggedOff);
    EXPECT_TRUE(PasswordWorks(QStringLiteral("ANNA"), QStringLiteral("fresh9")));
}

TEST_F(ChangePasswordTest, LoggedOffChangeClosesWithYesAndTheNewPasswordWorks)
{
    Open();
    Fill(QStringLiteral(" anna "), QStringLiteral("berg2"), QStringLiteral(" fresh9 "),
         QStringLiteral("fresh9"));
    Click(*dialog, "btnOK");

    EXPECT_EQ(dialog->result(), TdlgChngPass::ChangedWhileLoggedOff);
    EXPECT_EQ(dialog->result(), 6);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("Password changed.\n\rLog on to start."));
    EXPECT_EQ(Boxes[0].Type, Box::Information);
    EXPECT_EQ(Boxes[0].Buttons, Box::Ok);
    EXPECT_TRUE(PasswordWorks(QStringLiteral("ANNA"), QStringLiteral("fresh9")));
    EXPECT_FALSE(PasswordWorks(QStringLiteral("ANNA"), QStringLiteral("berg2")));
}

TEST_F(ChangePasswordTest, InputErrorsKeepTheDialogOpenAndChangeNothing)
{
    struct Case
    {
        const char* what;
        QString newPassword;
        QString repeated;
        bool selectDatabase;
        QString message;
    };
    const Case cases[] = {
        {"no database", QStringLiteral("fresh9"), QStringLiteral("fresh9"), false,
         QStringLiteral("Select DB")},
        {"different", QStringLiteral("fresh9"), QStringLiteral("fresh8"), true,
         QStringLiteral("Reenter password.")},
        {"empty", QString(), QString(), true, QStringLiteral("Reenter password.")},
        {"blanks", QStringLiteral("   "), QStringLiteral("   "), true,
         QStringLiteral("Reenter password.")},
    };
    const QByteArray employeesBefore = EmployeesFile();
    ASSERT_FALSE(employeesBefore.isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boxes.clear();
        Open();
        Fill(QStringLiteral("ANNA"), QStringLiteral("berg2"), c.newPassword, c.repeated,
             c.selectDatabase);
        Click(*dialog, "btnOK");
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, c.message);
        EXPECT_EQ(Boxes[0].Type, Box::Error);
        EXPECT_EQ(Boxes[0].Buttons, Box::Abort);
        dialog->reject();
    }
    EXPECT_EQ(EmployeesFile(), employeesBefore);
}

TEST_F(ChangePasswordTest, WrongOldPasswordShowsTheArchiveErrorAndStaysOpen)
{
    Open();
    Fill(QStringLiteral("ANNA"), QStringLiteral("BERG2"), QStringLiteral("fresh9"),
         QStringLiteral("fresh9")); // letter case of the old password counts here
    Click(*dialog, "btnOK");
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("Clent Error: OrSession.LogOn"));
    EXPECT_TRUE(PasswordWorks(QStringLiteral("ANNA"), QStringLiteral("berg2")));
}

TEST_F(ChangePasswordTest, LoggedOnChangesTheOpenLogonsPasswordAgainAndAgain)
{
    ASSERT_TRUE(LogOnDirectly(QStringLiteral("PETER"), QStringLiteral("novak3")));
    Open();
    EXPECT_EQ(Edit("UsernameEdit").text(), QStringLiteral("PETER"));
    EXPECT_EQ(Edit("PasswordEdit").text(), QStringLiteral("novak3"));
    EXPECT_EQ(AliasList().currentText(), TDbpack::kDatabaseName);
    EXPECT_FALSE(Edit("UsernameEdit").isEnabled());
    EXPECT_FALSE(Edit("PasswordEdit").isEnabled());
    EXPECT_FALSE(AliasList().isEnabled());

    Type(*dialog, "edNewPass", QStringLiteral("second4"));
    Type(*dialog, "edNewPass2", QStringLiteral("second4"));
    Click(*dialog, "btnOK");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("Password changed."));
    EXPECT_EQ(Boxes[0].Type, Box::Information);

    // A second change in the same session starts from the password just set.
    Open();
    Type(*dialog, "edNewPass", QStringLiteral("third5"));
    Type(*dialog, "edNewPass2", QStringLiteral("third5"));
    Click(*dialog, "btnOK");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[1].Text, QStringLiteral("Password changed."));

    Dbpack->LogOff();
    EXPECT_TRUE(PasswordWorks(QStringLiteral("PETER"), QStringLiteral("third5")));
}

TEST_F(ChangePasswordTest, CancelClosesWithoutChange)
{
    Open();
    Fill(QStringLiteral("ANNA"), QStringLiteral("berg2"), QStringLiteral("fresh9"),
         QStringLiteral("fresh9"));
    Click(*dialog, "btnCancel");
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(PasswordWorks(QStringLiteral("ANNA"), QStringLiteral("berg2")));
}

} // namespace
