#include "client/dialogs/uDlgChngPass.h"

#include "data/About.h"
#include "data/uDBpack.h"
#include "data/uTranslate.h"
#include "platform/core/messageseam.h"
#include "platform/ui/formtranslation.h"
#include "platform/ui/namedwidgets.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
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

void ShowErrorBox(const QString& text)
{
    Box::Show(text, Box::Error, Box::Abort);
}

void ShowNoticeBox(const QString& text)
{
    Box::Show(text, Box::Information, Box::Ok);
}

} // namespace

TdlgChngPass::TdlgChngPass(TDbpack& dbpack, TAboutBox& aboutBox, QWidget* parent)
    : QDialog(parent), dbpack_(dbpack), aboutBox_(aboutBox)
{
    setObjectName(QStringLiteral("dlgChngPass"));
    setWindowTitle(QStringLiteral("Please, wait..."));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);
    BuildComponents();
    FormCreate();
}

TdlgChngPass::~TdlgChngPass() = default;

void TdlgChngPass::BuildComponents()
{
    SeSkinForm1 = vardomel::NamedFrameFilling("SeSkinForm1", *this);

    auto* grid = new QGridLayout(SeSkinForm1);
    lblDatabase = NamedLabel("lblDatabase", "Database", SeSkinForm1);
    lblUserName = NamedLabel("lblUserName", "User log name", SeSkinForm1);
    lblOldPassword = NamedLabel("lblOldPassword", "Old password", SeSkinForm1);
    lblNewPassword = NamedLabel("lblNewPassword", "New password", SeSkinForm1);
    lblNewPassword2 = NamedLabel("lblNewPassword2", "Re-enter nnew password", SeSkinForm1);
    cbxAliasList = new QComboBox(SeSkinForm1);
    cbxAliasList->setObjectName(QStringLiteral("cbxAliasList"));
    UsernameEdit = NamedEdit("UsernameEdit", false, SeSkinForm1);
    PasswordEdit = NamedEdit("PasswordEdit", true, SeSkinForm1);
    edNewPass = NamedEdit("edNewPass", true, SeSkinForm1);
    edNewPass2 = NamedEdit("edNewPass2", true, SeSkinForm1);
    const std::pair<QLabel*, QWidget*> rows[] = {
        {lblDatabase, cbxAliasList}, {lblUserName, UsernameEdit},   {lblOldPassword, PasswordEdit},
        {lblNewPassword, edNewPass}, {lblNewPassword2, edNewPass2},
    };
    int row = 0;
    for (const auto& [label, field] : rows) {
        label->setBuddy(field); // its underlined letter moves to the field
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    grid->setRowStretch(row++, 1);

    SeSkinStatusBar1 = new QFrame(SeSkinForm1);
    SeSkinStatusBar1->setObjectName(QStringLiteral("SeSkinStatusBar1"));
    SeSkinStatusBar1->setFrameShape(QFrame::StyledPanel);
    auto* buttons = new QHBoxLayout(SeSkinStatusBar1);
    buttons->setContentsMargins(2, 2, 2, 2);
    btnOK = NamedButton("btnOK", "OK", SeSkinStatusBar1);
    btnOK->setDefault(true);
    btnCancel = NamedButton("btnCancel", "Cancel", SeSkinStatusBar1);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addWidget(SeSkinStatusBar1, row, 0, 1, 2);

    connect(btnOK, &QPushButton::clicked, this, &TdlgChngPass::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TdlgChngPass::Connected() const
{
    return !dbpack_.Disconnected;
}

void TdlgChngPass::FormCreate()
{
    QStringList aliases;
    dbpack_.GetAliases(0, aliases);
    cbxAliasList->addItems(aliases);
    cbxAliasList->setCurrentIndex(-1);

    const bool connected = Connected();
    if (connected) {
        UsernameEdit->setText(dbpack_.UserName);
        PasswordEdit->setText(dbpack_.Password);
        SelectDatabase(dbpack_.DatabaseName);
    } else {
        UsernameEdit->clear();
        PasswordEdit->clear();
    }
    UsernameEdit->setEnabled(!connected);
    PasswordEdit->setEnabled(!connected);
    cbxAliasList->setEnabled(!connected);

    edNewPass->clear();
    edNewPass2->clear();
    vardomel::TranslateWindow(*this);
}

void TdlgChngPass::SelectDatabase(const QString& databaseName)
{
    cbxAliasList->setCurrentIndex(
        cbxAliasList->findText(databaseName, Qt::MatchFixedString)); // letter case ignored
}

void TdlgChngPass::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TdlgChngPass::FormShow()
{
    if (cbxAliasList->count() == 0) {
        setWindowTitle(Tr("No ORACLE DB alias"));
        btnOK->setEnabled(false);
        btnCancel->setFocus();
        return;
    }
    setWindowTitle(Tr("Change password"));
    btnOK->setEnabled(true);
    if (Connected())
        edNewPass->setFocus();
    else
        UsernameEdit->setFocus();
}

bool TdlgChngPass::TakeLogon(Logon& logon)
{
    if (Connected()) {
        logon = {dbpack_.UserName, dbpack_.Password, dbpack_.DatabaseName};
        return true;
    }
    logon.Login = UsernameEdit->text().trimmed();
    logon.OldPassword = PasswordEdit->text().trimmed();
    if (cbxAliasList->currentIndex() < 0) {
        ShowErrorBox(Tr("Select DB"));
        cbxAliasList->setFocus();
        return false;
    }
    logon.Database = cbxAliasList->currentText().trimmed();
    return true;
}

QString TdlgChngPass::TakeNewPassword()
{
    const QString newPassword = edNewPass->text().trimmed();
    if (newPassword.isEmpty() || newPassword != edNewPass2->text().trimmed()) {
        ShowErrorBox(Tr("Reenter password."));
        edNewPass->setFocus();
        return {};
    }
    return newPassword;
}

void TdlgChngPass::btnOKClick()
{
    Logon logon;
    if (!TakeLogon(logon))
        return;
    const QString newPassword = TakeNewPassword();
    if (newPassword.isNull())
        return;
    QString unused;
    if (dbpack_.ChangePassword(logon.Login, logon.OldPassword, logon.Database, newPassword,
                               unused) < 0)
        return; // the archive showed why; the dialog stays open

    if (Connected()) {
        KeepOpenLogonPassword(newPassword);
        ShowNoticeBox(Tr("Password changed."));
        done(QDialog::Accepted);
    } else {
        ShowNoticeBox(Tr("Password changed.") + QStringLiteral("\n\r") + Tr("Log on to start."));
        done(ChangedWhileLoggedOff);
    }
}

// The open logon goes on with the new password, so that a second change in the same session
// (which sends the open logon's password as the old one) still matches.
void TdlgChngPass::KeepOpenLogonPassword(const QString& newPassword)
{
    dbpack_.Password = newPassword;
    aboutBox_.LoginPassword = newPassword;
}
