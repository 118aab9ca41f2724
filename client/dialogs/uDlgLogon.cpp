/*
 * Runs a database logon from a fixed-size dialog. Each activation refills the alias list and the
 * remembered login, and both Connect and Return drive btnOKClick through the archive logon, the
 * client login, a release tag check and the employee lookup. Each failed step subtracts its
 * FailedStep bit from a status word, and FailureMessage turns the lowest failed bit into one
 * warning text. Success saves the connection and closes with Accepted. Failure logs off, clears
 * the stored credentials and keeps the typed user, and keepTypedLogin_ stops later activations
 * from overwriting it.
 */
#include "client/dialogs/uDlgLogon.h"

#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uTranslate.h"
#include "data/ulpkgArch.h"
#include "platform/core/datetime.h"
#include "platform/core/messageseam.h"
#include "platform/ui/formtranslation.h"
#include "platform/ui/namedwidgets.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using vardomel::NamedButton;
using vardomel::NamedEdit;
using vardomel::NamedLabel;

namespace Box = vardomel::MessageBoxSeam;

QString Tr(const char* text)
{
    return Translate(QString::fromLatin1(text));
}

QString Normalised(const QString& text)
{
    // Upper-cased and then trimmed, so " prod " and "PROD" compare equal.
    return text.toUpper().trimmed();
}

// The lowest set bit of a positive value.
int LowestBit(int value)
{
    // Two's complement keeps only the lowest one bit: 12 & -12 is 4.
    return value & -value;
}

} // namespace

QString TdlgLogon::FailureMessage(int status, const FailureDetails& details)
{
    if (status >= 0)
        return {};
    // With ClientLoginFailed and ReleaseTagDiffers both failed, status is -12, so -status is 12
    // and its lowest bit is 4; the client login text wins over the version text.
    switch (LowestBit(-status)) {
    case LogOnReadFailed:
        return Tr("Clent Error: OrSession.LogOn");
    case ClientLoginError:
        return Tr("Clent Error: CLNT_LOGIN");
    case ClientLoginFailed:
        // When RunClientLogin has already shown the archive's own error, the empty text keeps the
        // attempt to one box, even if the release tag also differed.
        return details.ArchiveErrorShown ? QString() : Tr("Clent Error: CLNT_LOGIN");
    case ReleaseTagDiffers:
        return Tr("Incompatible client (") + details.ClientReleaseTag + Tr(") and server(") +
               Normalised(details.ReportedReleaseTag) + Tr(") versions.");
    case EmployeeNotListed:
        return Tr("Registration error. User \"") + QStringLiteral("\n\r") + details.TypedUserName +
               QStringLiteral("\" ");
    default:
        return {};
    }
}

TdlgLogon::TdlgLogon(TfrmArchParameters& cache, TlpkgArch& package, TAboutBox& aboutBox,
                     QWidget* parent)
    : QDialog(parent), cache_(cache), dbpack_(cache.Dbpack()), package_(package),
      aboutBox_(aboutBox)
{
    setObjectName(QStringLiteral("dlgLogon"));
    // This caption lasts only until FormActivate sets one from the alias count.
    setWindowTitle(Tr("preparing..."));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);
    BuildComponents();
    FormCreate();
}

TdlgLogon::~TdlgLogon() = default;

void TdlgLogon::BuildComponents()
{
    SeSkinForm1 = vardomel::NamedFrameFilling("SeSkinForm1", *this);

    auto* grid = new QGridLayout(SeSkinForm1);
    lblUserName = NamedLabel("lblUserName", "User log name", SeSkinForm1);
    lblPassword = NamedLabel("lblPassword", "Password", SeSkinForm1);
    lblDatabase = NamedLabel("lblDatabase", "Database", SeSkinForm1);
    UsernameEdit = NamedEdit("UsernameEdit", false, SeSkinForm1);
    PasswordEdit = NamedEdit("PasswordEdit", true, SeSkinForm1);
    cbxAliasList = new QComboBox(SeSkinForm1);
    cbxAliasList->setObjectName(QStringLiteral("cbxAliasList"));
    cbxAliasList->setEditable(false);
    // A label's underlined letter moves to its field.
    lblUserName->setBuddy(UsernameEdit);
    lblPassword->setBuddy(PasswordEdit);
    lblDatabase->setBuddy(cbxAliasList);
    grid->addWidget(lblUserName, 0, 0);
    grid->addWidget(UsernameEdit, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(PasswordEdit, 1, 1);
    grid->addWidget(lblDatabase, 2, 0);
    grid->addWidget(cbxAliasList, 2, 1);
    grid->setRowStretch(3, 1);

    SeSkinStatusBar1 = new QFrame(SeSkinForm1);
    SeSkinStatusBar1->setObjectName(QStringLiteral("SeSkinStatusBar1"));
    SeSkinStatusBar1->setFrameShape(QFrame::StyledPanel);
    auto* buttons = new QHBoxLayout(SeSkinStatusBar1);
    buttons->setContentsMargins(2, 2, 2, 2);
    btnOK = NamedButton("btnOK", "Connect", SeSkinStatusBar1);
    btnCancel = NamedButton("btnCancel", "Cancel", SeSkinStatusBar1);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addWidget(SeSkinStatusBar1, 4, 0, 1, 2);

    connect(btnOK, &QPushButton::clicked, this, &TdlgLogon::ConnectClicked);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // As the default button btnOK would take Return, but keyPressEvent catches Return first and
    // runs the logon without closing.
    btnOK->setDefault(true);
}

void TdlgLogon::FormCreate()
{
    vardomel::TranslateWindow(*this);
}

void TdlgLogon::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

bool TdlgLogon::event(QEvent* event)
{
    // The base handler runs first. FormActivate follows on every activation, not only the first,
    // so the alias list and the caption are rebuilt each time.
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return handled;
}

void TdlgLogon::keyPressEvent(QKeyEvent* event)
{
    // Return in any field logs on but, unlike a click on "Connect", keeps the dialog open
    // after a refusal so that the user can try again.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        PasswordEditKeyPress();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TdlgLogon::FormShow()
{
    PasswordEdit->setFocus();
}

void TdlgLogon::FormActivate()
{
    FillAliasList();
    // Settings are reloaded on each activation, so the saved user, password and alias are current.
    aboutBox_.LoadSettings();
    if (!keepTypedLogin_) {
        UsernameEdit->setText(aboutBox_.SavedUserName);
        PasswordEdit->setText(aboutBox_.SavedPassword);
    }
    SelectSavedAlias();
    // With no alias, OK is not enabled here and the focus goes to Cancel.
    if (cbxAliasList->count() == 0) {
        setWindowTitle(Tr("No ORACLE db alias"));
        btnCancel->setFocus();
    } else {
        setWindowTitle(Tr("Enter password"));
        btnOK->setEnabled(true);
        btnOK->setFocus();
    }
    if (keepTypedLogin_) {
        PasswordEdit->setFocus();
    } else {
        // Selected whole, the remembered login is replaced by a new one typed over it.
        UsernameEdit->setFocus();
        UsernameEdit->selectAll();
    }
}

void TdlgLogon::ProposeLogin(const QString& login)
{
    if (login.isEmpty())
        return;
    UsernameEdit->setText(login);
    PasswordEdit->clear();
    keepTypedLogin_ = true;
}

void TdlgLogon::FillAliasList()
{
    QStringList aliases;
    dbpack_.GetAliases(0, aliases);
    cbxAliasList->clear();
    cbxAliasList->addItems(aliases);
    cbxAliasList->setCurrentIndex(-1);
}

void TdlgLogon::SelectSavedAlias()
{
    const QString saved = Normalised(aboutBox_.SavedAlias);
    for (int i = 0; i < cbxAliasList->count(); ++i) {
        if (Normalised(cbxAliasList->itemText(i)) == saved) {
            cbxAliasList->setCurrentIndex(i);
            return;
        }
    }
    cbxAliasList->setCurrentIndex(-1);
}

void TdlgLogon::ConnectClicked()
{
    // Succeed sets this flag after it has closed the dialog, so done is not called twice on
    // success. A refused attempt, or one skipped while Busy, still closes here with Accepted.
    closedByLogon_ = false;
    btnOKClick();
    // The button's own result closes the dialog, also after a failed attempt.
    if (!closedByLogon_)
        done(QDialog::Accepted);
}

void TdlgLogon::PasswordEditKeyPress()
{
    btnOKClick();
}

void TdlgLogon::btnOKClick()
{
    // While Busy is set the attempt does nothing: no status is recorded, and lastStatus_ keeps the
    // previous value.
    if (cache_.Busy)
        return;
    TakeLoginTexts();
    FailureDetails details;
    details.ClientReleaseTag = aboutBox_.ReleaseTag;
    details.TypedUserName = UsernameEdit->text();

    int status = 0;
    if (dbpack_.LogOn(aboutBox_.LoginName, aboutBox_.LoginPassword, aboutBox_.LoginAlias) < 0) {
        // A failed archive logon skips every later step and gives status -1.
        status = -LogOnReadFailed;
    } else {
        cache_.ClearSessionCaches();
        cache_.CurrentEmployee.InitEmployee();
        const int employeeId = RunClientLogin(details);
        status = employeeId < 0 ? -ClientLoginFailed : 0;
        // The tag check also runs after a failed client login, so both bits can be set at once.
        if (Normalised(aboutBox_.ReleaseTag) != Normalised(details.ReportedReleaseTag))
            status -= ReleaseTagDiffers;
        // The employee is looked up only when every earlier step passed.
        if (status == 0)
            status = TakeCurrentEmployee(employeeId);
    }

    // Painted at once, before Succeed closes the dialog or Fail opens a warning box.
    repaint();
    lastStatus_ = status;
    if (status == 0)
        Succeed();
    else
        Fail(status, details);
}

void TdlgLogon::TakeLoginTexts()
{
    aboutBox_.LoginName = Normalised(UsernameEdit->text());
    aboutBox_.LoginPassword = PasswordEdit->text().trimmed();
    aboutBox_.LoginAlias = cbxAliasList->currentText().trimmed();
}

int TdlgLogon::RunClientLogin(FailureDetails& details)
{
    int reservedFirst = 0;
    int reservedSecond = 0;
    int employeeId = -1;
    {
        // BusyScope is handed cache_.Busy, the flag btnOKClick tests first. The inner block ends
        // its lifetime as soon as ClientLogin returns, before any error box.
        BusyScope busy(cache_.Busy);
        employeeId = dbpack_.ClientLogin(cache_.HostName, aboutBox_.VersionNumber, reservedFirst,
                                         reservedSecond, details.ReportedReleaseTag);
    }
    // The archive error is shown only while still connected. The flag then stops FailureMessage
    // from adding a second box.
    if (employeeId < 0 && !dbpack_.Disconnected) {
        dbpack_.ShowError(employeeId);
        details.ArchiveErrorShown = true;
    }
    return employeeId;
}

int TdlgLogon::TakeCurrentEmployee(int employeeId)
{
    // The employee list is fetched into EmployeeCache before the id is looked up in it.
    package_.GetEmployees(&cache_.EmployeeCache);
    const TEMPLOYEE* employee = cache_.EmployeeCache.FindById(employeeId);
    if (employee == nullptr)
        return -EmployeeNotListed;
    // The record is copied first; the logon time is then stamped and the session data loaded, in
    // that order.
    cache_.CurrentEmployee.CopyEmployee(*employee);
    cache_.LogonTime = vardomel::Clock::Now();
    cache_.LoadSessionData();
    return 0;
}

void TdlgLogon::Succeed()
{
    refusedLogin_.clear();
    aboutBox_.SaveLastConnection();
    // Set before done so that ConnectClicked, which started this attempt, does not close the
    // dialog again.
    closedByLogon_ = true;
    done(QDialog::Accepted);
}

void TdlgLogon::Fail(int status, FailureDetails details)
{
    // The archive is logged off and the stored name, password and alias are cleared, so a refused
    // attempt leaves no credentials in aboutBox_.
    dbpack_.LogOff();
    aboutBox_.LoginName.clear();
    aboutBox_.LoginPassword.clear();
    aboutBox_.LoginAlias.clear();
    // The user keeps the login typed and types the password again.
    refusedLogin_ = UsernameEdit->text();
    PasswordEdit->clear();
    keepTypedLogin_ = true;
    const QString message = FailureMessage(status, details);
    // An empty message, as after an archive error already shown, opens no second box.
    if (!message.isEmpty())
        cache_.msgWarning(message, Box::Error, Box::Abort);
    // The callback runs last, after any box, while the dialog may still be open.
    if (refused_)
        refused_();
}
