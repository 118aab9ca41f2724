#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TAboutBox;
class TDbpack;

// The password change dialog of both programs. Logged off, any user who knows the old
// password changes it (login, old password and database are typed); logged on, the user of
// the open logon changes their own. A failed change leaves the stored password as it was and
// the dialog open.
//
// Results: Rejected (Cancel), ChangedWhileLoggedOff (6) after a change while logged off,
// Accepted (1) after a change while logged on.
class TdlgChngPass : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kWidth = 346;
    static constexpr int kHeight = 227;
    static constexpr int ChangedWhileLoggedOff = 6;

    TdlgChngPass(TDbpack& dbpack, TAboutBox& aboutBox, QWidget* parent = nullptr);
    ~TdlgChngPass() override;

    // ---- event handlers, public so that tests and the modal seam can drive them ----
    void FormShow();
    void btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What the change is made with.
    struct Logon
    {
        QString Login;
        QString OldPassword;
        QString Database;
    };

    void BuildComponents();
    void FormCreate();
    bool Connected() const;
    void SelectDatabase(const QString& databaseName);
    // The typed logon while logged off, the open one while logged on; false (after an error
    // box) when no database is selected.
    bool TakeLogon(Logon& logon);
    // The new password, or a null string (after an error box) when the two differ or are
    // empty.
    QString TakeNewPassword();
    void KeepOpenLogonPassword(const QString& newPassword);

    TDbpack& dbpack_;
    TAboutBox& aboutBox_;

    QFrame* SeSkinForm1 = nullptr;
    QLabel* lblDatabase = nullptr;
    QLabel* lblUserName = nullptr;
    QLabel* lblOldPassword = nullptr;
    QLabel* lblNewPassword = nullptr;
    QLabel* lblNewPassword2 = nullptr;
    QLineEdit* UsernameEdit = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QLineEdit* edNewPass = nullptr;
    QLineEdit* edNewPass2 = nullptr;
    QComboBox* cbxAliasList = nullptr;
    QFrame* SeSkinStatusBar1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
