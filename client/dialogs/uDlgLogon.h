#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TAboutBox;
class TDbpack;
class TfrmArchParameters;
class TlpkgArch;

// The logon dialog of both programs. It lists the database names, proposes the last user
// from the settings file and runs the whole logon: the archive logon, the client login, the
// employee list, the current employee and the session data. A failed attempt logs the archive
// off again and shows exactly one error box.
//
// "Connect" closes the dialog whether or not the logon succeeded; Enter in the password edit
// runs the same logon but keeps the dialog open after a failure, so the user can retry.
class TdlgLogon : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kWidth = 332;
    static constexpr int kHeight = 188;

    // The failed steps of a logon attempt; each subtracts its value from the status word.
    enum FailedStep
    {
        LogOnReadFailed = 1,
        ClientLoginError = 2,
        ClientLoginFailed = 4,
        ReleaseTagDiffers = 8,
        EmployeeNotListed = 16,
    };

    // What the one error box of a failed attempt needs besides the status word.
    struct FailureDetails
    {
        QString ClientReleaseTag;   // the client's own ReleaseTag
        QString ReportedReleaseTag; // as the client login reported it back
        QString TypedUserName;      // the user name as typed
        bool ArchiveErrorShown = false;
    };

    // The text of the one error box for a negative status word, chosen by the lowest set
    // bit of minus the status; empty when nothing more is to be shown (status 0 or above, or
    // a failed client login whose archive error was shown already).
    static QString FailureMessage(int status, const FailureDetails& details);

    TdlgLogon(TfrmArchParameters& cache, TlpkgArch& package, TAboutBox& aboutBox,
              QWidget* parent = nullptr);
    ~TdlgLogon() override;

    // The status word of the last attempt (0: logged on).
    int LastStatus() const { return lastStatus_; }

    // The login typed for the last refused attempt; empty when none was refused.
    QString RefusedLogin() const { return refusedLogin_; }
    // Shows login in place of the last connection's user, with an empty password (a new
    // attempt after a refused one). An empty login changes nothing.
    void ProposeLogin(const QString& login);
    // Called after each refused attempt, while the dialog may stay open for another.
    void OnRefusal(std::function<void()> refused) { refused_ = std::move(refused); }

    // ---- event handlers, public so that tests and the modal seam can drive them ----
    void FormShow();
    // Every time the dialog becomes active: database list, last user, caption.
    void FormActivate();
    // The logon; on success the dialog closes with the OK result.
    void btnOKClick();
    // Return in any field: the logon without the button's closing result.
    void PasswordEditKeyPress();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildComponents();
    void FormCreate();
    void FillAliasList();
    void SelectSavedAlias();
    void ConnectClicked();

    // The steps of one attempt.
    void TakeLoginTexts();
    // The logged-on employee's id, negative when the client login failed.
    int RunClientLogin(FailureDetails& details);
    // 0, or -EmployeeNotListed when the id is not in the employee list.
    int TakeCurrentEmployee(int employeeId);
    void Succeed();
    void Fail(int status, FailureDetails details);

    TfrmArchParameters& cache_;
    TDbpack& dbpack_;
    TlpkgArch& package_;
    TAboutBox& aboutBox_;
    int lastStatus_ = 0;
    bool closedByLogon_ = false;
    QString refusedLogin_;
    std::function<void()> refused_;
    // Set once the user's own login is in the fields: activation then leaves them alone.
    bool keepTypedLogin_ = false;

    QFrame* SeSkinForm1 = nullptr;
    QLabel* lblUserName = nullptr;
    QLabel* lblPassword = nullptr;
    QLabel* lblDatabase = nullptr;
    QLineEdit* UsernameEdit = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QComboBox* cbxAliasList = nullptr;
    QFrame* SeSkinStatusBar1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
