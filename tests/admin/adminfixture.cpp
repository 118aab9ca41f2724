/*
 * Each test gets a fresh demo archive written into a temporary folder, with fixed seams for screen
 * size and host name. Every message box is recorded and answered Abort. The modal seam answers
 * only the logon dialog, typing the stored login and password and clicking OK, and rejects any
 * other dialog. StartProgram then runs the program's own start-up over the archive, borrows the
 * cache and data package it made, and shows the administration window. A test that must change the
 * employee table first clears StartInSetUp, calls EditEmployee, and then starts the program
 * itself.
 */
#include "adminfixture.h"

#include "admin/adminidentity.h"
#include "client/common/program.h"
#include "client/dialogs/uDlgLogon.h"
#include "data/About.h"
#include "platform/core/messageseam.h"
#include "platform/core/programfolder.h"
#include "platform/core/writerefusal.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/screenseam.h"
#include "platform/ui/valuelisteditor.h"
#include "tools/mkarchive/mkarchive.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace Box = vardomel::MessageBoxSeam;

namespace {

// Clears the edit, then types key by key so the edit gets the same key events as from a user. A
// failed ASSERT only leaves this helper.
void TypeInto(QDialog& dialog, const char* name, const QString& text)
{
    auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(name));
    ASSERT_NE(edit, nullptr) << name;
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

void AdminWindowTest::SetUp()
{
    vardomel::WriteRefusal::ResetForTests(); // each test is a program of its own
    ASSERT_TRUE(Dir.isValid());
    vardomel::mkarchive::ArchiveOptions options;
    options.demo = true;
    QString error;
    ASSERT_TRUE(vardomel::mkarchive::WriteArchive(Dir.path(), options, &error))
        << error.toStdString();
    vardomel::ScreenSeam::Install([] { return QSize(1024, 768); });
    vardomel::HostNameSeam::Install([] { return QStringLiteral("WS-042"); });
    Box::Install([this](const QString& text, int type, int buttons) {
        Boxes.push_back({text, type, buttons});
        return int(Box::AnswerAbort);
    });
    // Other dialogs are rejected without being shown. The logon dialog uses login_ and password_
    // as set by LogOn, and its result is returned as it stands after the OK click.
    vardomel::ModalSeam::Install([this](QDialog& dialog) {
        if (!qobject_cast<TdlgLogon*>(&dialog))
            return int(QDialog::Rejected);
        ++LogonDialogsShown;
        dialog.show();
        TypeInto(dialog, "UsernameEdit", login_);
        TypeInto(dialog, "PasswordEdit", password_);
        if (auto* ok = dialog.findChild<QAbstractButton*>(QStringLiteral("btnOK")))
            ok->click();
        return dialog.result();
    });
    // Subclasses turn this off so they can edit the tables before the program reads them.
    if (StartInSetUp)
        StartProgram();
}

void AdminWindowTest::StartProgram()
{
    // The shared about box is reset to defaults so state left by an earlier test in the same
    // process does not carry over.
    AboutBox() = TAboutBox();
    Startup = std::make_unique<vardomel::ProgramStartup>(Dir.path(),
                                                         vardomel::admin::AdminProductIdentity());
    // A failed start stops here, before any window is made.
    ASSERT_EQ(Startup->CreateProgramObjects(), vardomel::StartupOk);
    Startup->CreateSessionHolderAndDbpack();
    // Borrowed pointers; Startup owns the objects behind them.
    Cache = vardomel::Program().frmArchParameters;
    Dbpack = vardomel::Program().Dbpack;
    Window = std::make_unique<vardomel::admin::TfrmARCHIVE>();
    Window->show();
}

void AdminWindowTest::TearDown()
{
    // The window goes first, while the objects it was built over still exist. The seams are
    // uninstalled last.
    Window.reset();
    Startup.reset();
    Box::Install({});
    vardomel::ModalSeam::Install({});
    vardomel::ScreenSeam::Install({});
    vardomel::HostNameSeam::Install({});
}

void AdminWindowTest::EditEmployee(const char* login, const char* attribute, const QString& value)
{
    QFile file(Dir.filePath(QStringLiteral("DBfiles/EMPLOYEES.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    // Matches the first ROW tag whose EMPUSERNAME equals the login exactly as given. For example,
    // the category test edits "PETER" even though it logs on as "peter".
    const QRegularExpression row(
        QStringLiteral("<ROW [^>]*EMPUSERNAME=\"%1\"[^>]*>").arg(QLatin1String(login)));
    const QRegularExpressionMatch match = row.match(text);
    ASSERT_TRUE(match.hasMatch()) << login;
    QString edited = match.captured();
    // The leading space means only a whole attribute name matches, and that attribute must already
    // be in the row.
    const QRegularExpression old(QStringLiteral(" %1=\"[^\"]*\"").arg(QLatin1String(attribute)));
    ASSERT_TRUE(old.match(edited).hasMatch()) << attribute;
    edited.replace(old, QStringLiteral(" %1=\"%2\"").arg(QLatin1String(attribute), value));
    // Only the matched tag is replaced in place, so all other rows keep their exact text.
    text.replace(match.capturedStart(), match.capturedLength(), edited);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

void AdminWindowTest::LogOn(const char* login, const char* password)
{
    login_ = QLatin1String(login);
    password_ = QLatin1String(password);
    Trigger("mnuConnect");
}

void AdminWindowTest::Trigger(const char* name)
{
    // A tool button with the name wins; otherwise the menu action of that name is triggered, and a
    // missing name fails the test.
    if (auto* button = Child<QToolButton>(name)) {
        button->click();
        return;
    }
    auto* item = Child<QAction>(name);
    ASSERT_NE(item, nullptr) << name;
    item->trigger();
}

// Same lookup order as Trigger. A missing name records a failure and reads as disabled.
bool AdminWindowTest::Enabled(const char* name) const
{
    if (auto* button = Child<QToolButton>(name))
        return button->isEnabled();
    auto* item = Child<QAction>(name);
    EXPECT_NE(item, nullptr) << name;
    return item && item->isEnabled();
}

QStringList AdminWindowTest::Panels() const
{
    return {Window->StatusPanelText(0), Window->StatusPanelText(1), Window->StatusPanelText(2)};
}

QString AdminWindowTest::SettingsText() const
{
    // Empty when the settings file does not exist yet.
    QFile file(AboutBox().SettingsFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void TypeIntoCell(vardomel::ValueListEditor& editor, int row, int column, const QString& text)
{
    ASSERT_TRUE(editor.SetCurrentCell(row, column))
        << editor.objectName().toStdString() << " " << row;
    editor.Grid()->setFocus();
    QTest::keyClick(editor.Grid(), Qt::Key_F2);
    QLineEdit* open = nullptr;
    // The last visible line edit in the viewport is taken as the cell editor that F2 opened.
    for (auto* edit : editor.Grid()->viewport()->findChildren<QLineEdit*>()) {
        if (edit->isVisible())
            open = edit;
    }
    ASSERT_NE(open, nullptr) << "no cell editor in " << editor.objectName().toStdString();
    open->selectAll();
    QTest::keyClick(open, Qt::Key_Backspace);
    QTest::keyClicks(open, text);
    QTest::keyClick(open, Qt::Key_Return);
    // Pending events run and deferred deletions are flushed, so the editor closed by Return is
    // gone before the caller looks at the grid or opens another cell.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
