/*
 * Tests the logon road, which connects, logs off and changes the password, with every modal window
 * answered through ModalSeam instead of being shown. Before each test the fixture builds a
 * LogonRoad over the demo session's cache, package, About data and subs list view, and it destroys
 * the road before the base class tears down. AnswerLogon installs one handler that records each
 * dialog's class name in shownDialogs and fills the logon window or the opened-documents window
 * the way a user would. The documentToChoose field decides whether that window returns to a
 * document or ignores it. Each test then checks the Outcome, the status texts passed to the
 * callback, and what is left in the cache.
 */
#include "demosession.h"

#include "client/common/uListViewsFill.h"
#include "client/common/uLogonRoad.h"
#include "client/dialogs/uDlgChngPass.h"
#include "client/dialogs/uDlgLogon.h"
#include "client/dialogs/uFrmDocsOpend.h"
#include "platform/core/datetime.h"
#include "platform/ui/modalseam.h"

#include <QComboBox>
#include <QTreeWidget>

#include <optional>

// Googletest uses this overload when an expectation on StatusTexts fails, so a failure prints the
// three panels as {Panel0 | Panel1 | Panel2}.
void PrintTo(const StatusTexts& status, std::ostream* out)
{
    *out << '{' << status.Panel0.toStdString() << " | " << status.Panel1.toStdString() << " | "
         << status.Panel2.toStdString() << '}';
}

namespace {

// This is the status expected whenever nobody is logged on: after a refusal, after a failed logon
// and after a log-off. The third panel stays empty.
const StatusTexts kDisconnected{QStringLiteral("No connection"), QStringLiteral("Idle"), QString()};

class LogonRoadTest : public DemoSessionTest
{
protected:
    void SetUp() override
    {
        DemoSessionTest::SetUp();
        // The road is built after the base SetUp because it takes the session objects made there,
        // and building it installs Package->RunOpenedDocumentsDialog (see the last test).
        road = std::make_unique<LogonRoad>(*Cache, *Package, About(), *LvwSubs, nullptr);
    }
    void TearDown() override
    {
        // The road is reset first so that it is destroyed, and removes what it installed on the
        // package, before the base TearDown runs.
        road.reset();
        DemoSessionTest::TearDown();
    }

    // Answers every modal window: the logon dialog with these texts and Connect, the
    // opened-documents window with the row of a document (none: no choice) and a button.
    void AnswerLogon(const QString& login, const QString& password)
    {
        // The captures are copies, so the handler stays valid after this call returns and answers
        // every later modal window until another handler replaces it.
        vardomel::ModalSeam::Install([this, login, password](QDialog& dialog) {
            shownDialogs << dialog.metaObject()->className();
            if (qobject_cast<TdlgLogon*>(&dialog)) {
                OpenLikeUser(dialog);
                Type(dialog, "UsernameEdit", login);
                Type(dialog, "PasswordEdit", password);
                // Index 0 selects the first alias in the list, so the alias never depends on what
                // the dialog proposes.
                Child<QComboBox>(dialog, "cbxAliasList")->setCurrentIndex(0);
                Click(dialog, "btnOK");
            } else if (qobject_cast<TfrmDocsOpend*>(&dialog)) {
                AnswerOpenedDocuments(dialog);
            }
            // The result that Click left on the dialog is what the code under test gets as the
            // modal result; for example it is Accepted only if btnOK closed the dialog.
            return dialog.result();
        });
    }

    void AnswerOpenedDocuments(QDialog& dialog)
    {
        OpenLikeUser(dialog);
        auto* list = Child<QTreeWidget>(dialog, "lvwDocs");
        // With documentToChoose set but an empty list, no row becomes current and Return is still
        // clicked.
        if (documentToChoose && list->topLevelItemCount() > 0)
            list->setCurrentItem(list->topLevelItem(0));
        // SeSkinButton1 is the Ignore button of the opened-documents window.
        Click(dialog, documentToChoose ? "btnOK" : "SeSkinButton1");
    }

    void LogOnAnna()
    {
        AnswerLogon(QStringLiteral("anna"), QStringLiteral("berg2"));
        ASSERT_TRUE(road->Connect().Connected);
        // The list is cleared so that later expectations count only the dialogs shown by the
        // test's own step.
        shownDialogs.clear();
    }

    // One document open in an editor, in a folder that is cached.
    void OpenOneDocument()
    {
        // The folder and the document are cached so that returning to the opened entry, which
        // refers to document 7001 by kind and id, can make both of them current.
        auto folder = std::make_unique<TFOLDER>();
        folder->FOLDID = 5001;
        folder->FOLDCODE = "Contracts";
        Cache->FolderCache.push_back(std::move(folder));
        auto document = std::make_unique<TDOCUMENT>();
        document->DOCID = 7001;
        document->DOCFOLDID = 5001;
        document->DOCCODELOCAL = "Lease";
        Cache->DocumentCache.push_back(std::move(document));
        Cache->OpenedDocuments.push_back(
            {QStringLiteral("lease.odt"), {RecordKind::Document, 7001}});
    }

    // This builds the status expected for anna's logon. For example, userWord "User: " gives a
    // first panel of "User: A. Berg", and the second panel ends with the time `when` formatted by
    // DateTimeText.
    StatusTexts AnnaStatus(const QString& userWord, vardomel::TDateTime when) const
    {
        return {userWord + QStringLiteral("A. Berg"),
                QStringLiteral("... as: ANNA/..@DesktopFiles on ") + DateTimeText(when),
                QStringLiteral("Category: Senior user")};
    }

    std::unique_ptr<LogonRoad> road;
    // Holds the class names of the modal windows shown, in the order they were shown.
    QStringList shownDialogs;
    // When true, the opened-documents window returns to its first row; when false, it is ignored.
    bool documentToChoose = false;
};

TEST_F(LogonRoadTest, ConnectShowsTheWaitingStatusThenLogsOnWithTheUsersStatus)
{
    const vardomel::TDateTime logonTime = vardomel::EncodeDateTime(2024, 3, 2, 14, 5, 6);
    // The clock is fixed so that the time in the status equals logonTime.
    vardomel::ScopedClock clock(logonTime);
    AnswerLogon(QStringLiteral("anna"), QStringLiteral("berg2"));
    std::vector<StatusTexts> shown;
    const LogonRoad::Outcome outcome =
        road->Connect([&](const StatusTexts& status) { shown.push_back(status); });

    // A successful Connect passes the callback only the waiting status; the final status is read
    // from outcome.Status().
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (StatusTexts{QStringLiteral("Connecting..."),
                                     QStringLiteral("Please, wait..."), QString()}));
    EXPECT_EQ(shownDialogs, QStringList{QStringLiteral("TdlgLogon")});
    EXPECT_TRUE(outcome.Ran);
    EXPECT_TRUE(outcome.Connected);
    EXPECT_FALSE(outcome.AdministratorRefused);
    EXPECT_EQ(outcome.Status(), AnnaStatus(QStringLiteral("User: "), logonTime));
    EXPECT_FALSE(Cache->FolderCache.empty()) << "the root folders are loaded";
    EXPECT_TRUE(Notices.isEmpty());
}

TEST_F(LogonRoadTest, AdministratorCategoriesAreRefusedWithThePlainNotice)
{
    struct Case
    {
        const char* login;
        const char* password;
        bool admitted;
    };
    // MANAGER and PETER are admitted and ADMIN is refused; the trailing numbers are left as they
    // stand.
    const Case cases[] = {
        {"MANAGER", "keller1", true}, // 1301
        {"PETER", "novak3", true},    // 1303
        {"ADMIN", "admin", false},    // 1307
    };
    // The same road is reused across the cases. Notices are cleared for each case, and an admitted
    // user is logged off so that the next case starts disconnected.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        Notices.clear();
        AnswerLogon(QLatin1String(c.login), QLatin1String(c.password));
        const LogonRoad::Outcome outcome = road->Connect();
        EXPECT_EQ(outcome.Connected, c.admitted);
        EXPECT_EQ(outcome.AdministratorRefused, !c.admitted);
        // A refused logon leaves the database package disconnected again.
        EXPECT_EQ(Dbpack->Disconnected, !c.admitted);
        EXPECT_TRUE(Boxes.empty()) << "the refusal is not an error box";
        if (c.admitted) {
            EXPECT_TRUE(Notices.isEmpty());
            road->Disconnect();
            continue;
        }
        EXPECT_EQ(Notices,
                  QStringList{QStringLiteral(
                      "This program is not for the User with administraion privileges .")});
        // A refusal leaves the session as if nobody had logged on: EMPID is -1 and the employee
        // and folder caches are empty.
        EXPECT_EQ(outcome.Status(), kDisconnected);
        EXPECT_EQ(Cache->CurrentEmployee.EMPID, -1);
        EXPECT_TRUE(Cache->EmployeeCache.empty());
        EXPECT_TRUE(Cache->FolderCache.empty());
    }
}

// A wrong password gives exactly one error box and two statuses: the waiting status, then
// kDisconnected.
TEST_F(LogonRoadTest, FailedLogonShowsNoConnectionAndIdle)
{
    AnswerLogon(QStringLiteral("ANNA"), QStringLiteral("wrong"));
    std::vector<StatusTexts> shown;
    const LogonRoad::Outcome outcome =
        road->Connect([&](const StatusTexts& status) { shown.push_back(status); });
    EXPECT_TRUE(outcome.Ran);
    EXPECT_FALSE(outcome.Connected);
    EXPECT_EQ(outcome.Status(), kDisconnected);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("Clent Error: CLNT_LOGIN"));
    // Shown at the refusal already, while the dialog could still be open for another try.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], kDisconnected);
}

TEST_F(LogonRoadTest, TheNextLogonDialogKeepsTheRefusedLogin)
{
    AnswerLogon(QStringLiteral("anna"), QStringLiteral("wrong"));
    ASSERT_FALSE(road->Connect().Connected);

    QString proposedLogin = QStringLiteral("none");
    QString proposedPassword = QStringLiteral("none");
    // This handler reads what the second logon dialog proposes and then rejects it, so the second
    // Connect ends without logging on.
    vardomel::ModalSeam::Install([&](QDialog& dialog) {
        OpenLikeUser(dialog);
        proposedLogin = Child<QLineEdit>(dialog, "UsernameEdit")->text();
        proposedPassword = Child<QLineEdit>(dialog, "PasswordEdit")->text();
        return int(QDialog::Rejected);
    });
    road->Connect();
    EXPECT_EQ(proposedLogin, QStringLiteral("anna"));
    // The login survives the refusal but the password field is proposed empty.
    EXPECT_EQ(proposedPassword, QString());
}

TEST_F(LogonRoadTest, NothingRunsWhileBusy)
{
    AnswerLogon(QStringLiteral("ANNA"), QStringLiteral("berg2"));
    // While the cache is Busy, Connect, Disconnect and ChangePassword all return without running:
    // no status is shown, no dialog opens and the package stays disconnected.
    Cache->Busy = true;
    bool statusShown = false;
    EXPECT_FALSE(road->Connect([&](const StatusTexts&) { statusShown = true; }).Ran);
    EXPECT_FALSE(road->Disconnect().Ran);
    EXPECT_FALSE(road->ChangePassword());
    Cache->Busy = false;
    EXPECT_FALSE(statusShown);
    EXPECT_TRUE(shownDialogs.isEmpty());
    EXPECT_TRUE(Dbpack->Disconnected);
}

// Without opened documents, a log-off shows no window and empties the caches, and the same road
// can then log on the same user or another one.
TEST_F(LogonRoadTest, LogOffWithoutOpenedDocumentsEmptiesTheSession)
{
    LogOnAnna();
    const LogonRoad::Outcome outcome = road->Disconnect();
    EXPECT_TRUE(outcome.Ran);
    EXPECT_FALSE(outcome.Connected);
    EXPECT_EQ(outcome.Status(), kDisconnected);
    EXPECT_TRUE(shownDialogs.isEmpty());
    EXPECT_TRUE(Dbpack->Disconnected);
    EXPECT_TRUE(Cache->FolderCache.empty());
    EXPECT_TRUE(Cache->EmployeeCache.empty());

    // The same user, and another, log on again in the same program.
    AnswerLogon(QStringLiteral("anna"), QStringLiteral("berg2"));
    EXPECT_TRUE(road->Connect().Connected);
    EXPECT_TRUE(road->Disconnect().Ran);
    AnswerLogon(QStringLiteral("manager"), QStringLiteral("keller1"));
    EXPECT_TRUE(road->Connect().Connected);
    EXPECT_FALSE(Dbpack->Disconnected);
}

// Ignoring the opened-documents window completes the log-off, and both the opened entries and the
// document cache are emptied.
TEST_F(LogonRoadTest, IgnoreInTheOpenedDocumentsWindowCompletesTheLogOff)
{
    LogOnAnna();
    OpenOneDocument();
    documentToChoose = false;
    const LogonRoad::Outcome outcome = road->Disconnect();
    EXPECT_EQ(shownDialogs, QStringList{QStringLiteral("TfrmDocsOpend")});
    EXPECT_FALSE(outcome.Connected);
    EXPECT_EQ(outcome.Status(), kDisconnected);
    EXPECT_TRUE(Cache->OpenedDocuments.empty());
    EXPECT_TRUE(Cache->DocumentCache.empty());
}

// Returning to a document cancels the log-off. The road stays connected, the status is redrawn
// with the time of the return, and the document and its folder become current.
TEST_F(LogonRoadTest, ReturnToAnOpenedDocumentCancelsTheLogOff)
{
    LogOnAnna();
    OpenOneDocument();
    documentToChoose = true;
    const vardomel::TDateTime returnTime = vardomel::EncodeDateTime(2025, 1, 2, 3, 4, 5);
    vardomel::ScopedClock clock(returnTime);
    const LogonRoad::Outcome outcome = road->Disconnect();

    EXPECT_EQ(shownDialogs, QStringList{QStringLiteral("TfrmDocsOpend")});
    EXPECT_TRUE(outcome.Connected);
    EXPECT_FALSE(Dbpack->Disconnected);
    EXPECT_EQ(outcome.Status(), AnnaStatus(QStringLiteral("User: "), returnTime));
    EXPECT_EQ(Cache->CurrentDocument.DOCID, 7001);
    EXPECT_EQ(Cache->CurrentFolder.FOLDID, 5001);
    EXPECT_EQ(Cache->OpenedDocuments.size(), 1u);
}

// The handler types the same new password twice and confirms it, and success is reported in a
// single message box.
TEST_F(LogonRoadTest, ChangePasswordRunsTheDialogLoggedOn)
{
    LogOnAnna();
    vardomel::ModalSeam::Install([this](QDialog& dialog) {
        shownDialogs << dialog.metaObject()->className();
        OpenLikeUser(dialog);
        Type(dialog, "edNewPass", QStringLiteral("fresh9"));
        Type(dialog, "edNewPass2", QStringLiteral("fresh9"));
        Click(dialog, "btnOK");
        return dialog.result();
    });
    EXPECT_TRUE(road->ChangePassword());
    EXPECT_EQ(shownDialogs, QStringList{QStringLiteral("TdlgChngPass")});
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("Password changed."));
}

// The road installs the opened-documents question on the package when it is built and removes it
// when it is destroyed.
TEST_F(LogonRoadTest, TheRoadRemovesTheOpenedDocumentsQuestionItInstalled)
{
    EXPECT_TRUE(static_cast<bool>(Package->RunOpenedDocumentsDialog));
    road.reset();
    EXPECT_FALSE(static_cast<bool>(Package->RunOpenedDocumentsDialog));
}

} // namespace
