/*
 * Drives the main window through log-on, log-off and close, with its modal dialogs answered by a
 * callback instead of a user. After each step it checks the session cache, the work-area panel,
 * the folder tree and the status panels. AnswerDialogs installs the callback that fills the logon
 * dialog and answers the opened-documents window. ConnectAnna installs that callback and then
 * triggers the connect action, so every test that needs a session calls it first. The fixture
 * fields record what the callback saw and steer which button it clicks.
 */
#include "mainwindowfixture.h"

#include "client/dialogs/uDlgLogon.h"
#include "client/dialogs/uDlgUpload.h"
#include "client/dialogs/uFrmDocsOpend.h"
#include "platform/core/messageseam.h"
#include "platform/ui/modalseam.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Finds the edit by object name, clears it and types the text key by key, so the dialog gets
// keystrokes as from a user; a failed ASSERT_NE returns only from this helper, not from the
// calling test.
void TypeInto(QDialog& dialog, const char* name, const QString& text)
{
    auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(name));
    ASSERT_NE(edit, nullptr) << name;
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Looks the button up as QAbstractButton so any button class matches; click() emits its signals
// synchronously, so the dialog has reacted by the time this returns.
void ClickIn(QDialog& dialog, const char* name)
{
    auto* button = dialog.findChild<QAbstractButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

class LogonWindowTest : public MainWindowTest
{
protected:
    // Answers the logon dialog with these texts, and the opened-documents window with
    // Return (documentToReturnTo) or Close all.
    void AnswerDialogs(const QString& login, const QString& password)
    {
        // Captures this so the callback can write the fixture fields; whatever button it clicks,
        // it hands back the result that click left on the dialog.
        vardomel::ModalSeam::Install([=, this](QDialog& dialog) {
            dialog.show();
            if (qobject_cast<TdlgLogon*>(&dialog)) {
                // Read while the logon dialog is still up, so it holds what the window shows
                // during connecting; the first test expects "Connecting...|Please, wait...".
                statusWhileConnecting =
                    Window->StatusPanelText(0) + "|" + Window->StatusPanelText(1);
                TypeInto(dialog, "UsernameEdit", login);
                TypeInto(dialog, "PasswordEdit", password);
                ClickIn(dialog, "btnOK");
            } else if (qobject_cast<TfrmDocsOpend*>(&dialog)) {
                // Counted so a test can check that closing asked through this window exactly once.
                ++openedDocumentsAsked;
                auto* list = dialog.findChild<QTreeWidget*>("lvwDocs");
                // With returnToDocument set, the first listed document is made current before OK;
                // otherwise SeSkinButton1 is clicked, the Close all answer.
                if (returnToDocument && list && list->topLevelItemCount() > 0)
                    list->setCurrentItem(list->topLevelItem(0));
                ClickIn(dialog, returnToDocument ? "btnOK" : "SeSkinButton1");
            }
            return dialog.result();
        });
    }

    // Logs on with the login and password the successful tests expect; the failed-logon test uses
    // the same login with another password.
    void ConnectAnna()
    {
        AnswerDialogs("anna", "berg2");
        Child<QAction>("mniConnect")->trigger();
    }

    // Both status panels joined by a bar, captured while the logon dialog was open.
    QString statusWhileConnecting;
    int openedDocumentsAsked = 0;
    // Picks the button the callback clicks in the opened-documents window.
    bool returnToDocument = false;
};

} // namespace

// After log-on the three status panels name the user, the login and the category, and only
// Disconnect is enabled; the disconnect click then undoes each of these.
TEST_F(LogonWindowTest, LogOnShowsTheWorkAreaTreeAndStatus)
{
    Window->show();
    ConnectAnna();
    ASSERT_TRUE(Cache->Connected());
    EXPECT_EQ(statusWhileConnecting, "Connecting...|Please, wait...");
    EXPECT_TRUE(Child<QWidget>("pnlAll")->isVisible());
    EXPECT_GT(Tree("trvFolders")->topLevelItemCount(), 0);
    EXPECT_EQ(Window->StatusPanelText(0), "User: A. Berg");
    // Only the fixed start of the second panel is compared; the stream prints the whole text when
    // it differs.
    EXPECT_TRUE(Window->StatusPanelText(1).startsWith("... as: ANNA/..@"))
        << Window->StatusPanelText(1).toStdString();
    EXPECT_EQ(Window->StatusPanelText(2), "Category: Senior user");
    EXPECT_FALSE(Child<QWidget>("btnConnect")->isEnabled());
    EXPECT_TRUE(Child<QWidget>("btnDisconnect")->isEnabled());

    qobject_cast<QAbstractButton*>(Child<QWidget>("btnDisconnect"))->click();
    EXPECT_FALSE(Cache->Connected());
    EXPECT_FALSE(Child<QWidget>("pnlAll")->isVisible());
    EXPECT_EQ(Tree("trvFolders")->topLevelItemCount(), 0);
    EXPECT_EQ(Window->StatusPanelText(0), "No connection");
    EXPECT_EQ(Window->StatusPanelText(1), "Idle");
    EXPECT_TRUE(Child<QWidget>("btnConnect")->isEnabled());
}

// A rejected password leaves the cache disconnected, the work area hidden and the first panel at
// "No connection".
TEST_F(LogonWindowTest, FailedLogOnLeavesTheWorkAreaHidden)
{
    Window->show();
    AnswerDialogs("anna", "wrong");
    Child<QAction>("mniConnect")->trigger();
    EXPECT_FALSE(Cache->Connected());
    EXPECT_FALSE(Child<QWidget>("pnlAll")->isVisible());
    EXPECT_EQ(Window->StatusPanelText(0), "No connection");
}

TEST_F(LogonWindowTest, ClosingLogsOffAndDeletesTheTemporaryFolder)
{
    Window->show();
    ConnectAnna();
    ASSERT_TRUE(Cache->Connected());
    // The temporary folder is created here so that the test can see close() remove it.
    ASSERT_TRUE(QDir().mkpath(AboutBox().TempFolder));

    // close() returns true once the close event is accepted; the log-off and the folder removal
    // must already be done by then.
    EXPECT_TRUE(Window->close());
    EXPECT_FALSE(Cache->Connected());
    EXPECT_FALSE(QDir(AboutBox().TempFolder).exists());
}

TEST_F(LogonWindowTest, ReturningToAnOpenedDocumentKeepsTheWindowOpen)
{
    Window->show();
    ConnectAnna();
    ASSERT_TRUE(Cache->Connected());
    const int folderId = OpenFolderPath({"Main library", "NORDA", "Projects"})->FOLDID;
    const TDOCUMENT* readMe = CachedDocument("Read me", folderId);
    ASSERT_NE(readMe, nullptr);
    // One entry in OpenedDocuments makes close() ask through the opened-documents window;
    // answering Return makes close() return false and leaves the session and window as they were.
    Cache->OpenedDocuments.push_back(
        {QStringLiteral("Readme.txt"), {RecordKind::Document, readMe->DOCID}});
    returnToDocument = true;

    EXPECT_FALSE(Window->close());
    EXPECT_EQ(openedDocumentsAsked, 1);
    EXPECT_TRUE(Cache->Connected());
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Window->StatusPanelText(0).startsWith("User: "));
}

// A log-off answered from a transfer's Cancel leaves the window showing no session once the
// command that ran the transfer is done.
TEST_F(LogonWindowTest, LogOffFromATransferShowsTheLoggedOffWindow)
{
    Window->show();
    ConnectAnna();
    ASSERT_TRUE(Cache->Connected());
    ASSERT_TRUE(Child<QWidget>("pnlAll")->isVisible());
    // Every message box is answered Yes, so the log-off question that follows Cancel is agreed to.
    vardomel::MessageBoxSeam::Install(
        [](const QString&, int, int) { return int(vardomel::MessageBoxSeam::AnswerYes); });
    // The zero-delay timer clicks Cancel only once exec() runs its event loop, so the click
    // reaches the running dialog; dialogs without btnCancel just run.
    vardomel::ModalSeam::Install([](QDialog& dialog) {
        auto* cancel = dialog.findChild<QPushButton*>("btnCancel");
        if (cancel != nullptr)
            QTimer::singleShot(0, cancel, &QPushButton::click);
        return dialog.exec();
    });
    const QString source = Dir.filePath("in.txt");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("some bytes");
    file.close();

    // FileToBuffer returns kLoggedOff when the transfer's Cancel ended the session; the window
    // redraws later, hence the wait below.
    EXPECT_EQ(Package->FileToBuffer(source), TdlgUpload::kLoggedOff);
    EXPECT_FALSE(Cache->Connected());
    // qWaitFor keeps processing events until the first panel changes or its timeout passes.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Window->StatusPanelText(0) == "No connection"; }))
        << Window->StatusPanelText(0).toStdString();
    EXPECT_FALSE(Child<QWidget>("pnlAll")->isVisible());
    EXPECT_EQ(Tree("trvFolders")->topLevelItemCount(), 0);
}
