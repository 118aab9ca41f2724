// The payments windows on the demo archive: one domain, NORDA (101), whose accounting
// document has no payment log yet, and the plan "Standard plan" (5 users, quota 50, 120).

#include "tests/billingwindows/billingfixture.h"
#include "tests/data/filefaults.h"

#include "client/common/program.h"
#include "client/dialogs/uFrmEditPayment.h"
#include "client/dialogs/uFrmPayments.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/ulpkgArch.h"
#include "platform/dataset/table.h"
#include "platform/ui/datagrid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QTest>

using namespace vardomel;

namespace {

constexpr int kNorda = 101;

class PaymentsWindowTest : public BillingWindowTest
{
protected:
    void SetUp() override
    {
        // Calls AdminWindowTest's setup directly, then logs on as admin before the logon time is
        // set, so each test opens the window as an administrator.
        AdminWindowTest::SetUp();
        LogOnAsAdmin();
        // The logon time fixes the day the summary is taken on: a period from 2026-11-01 for 3
        // months covers 2026-12-10, so its plan values go into the account document, while periods
        // from 2026-03-15 and 2026-12-15 miss it and the summary stays zero.
        Cache->LogonTime = EncodeDateTime(2026, 12, 10, 9, 30, 0);
    }

    void TearDown() override
    {
        // The window is released before the base fixture tears down, because it was built on
        // references to the program's objects.
        Payments.reset();
        AdminWindowTest::TearDown();
    }

    // Builds a new window each call and loads NORDA's log; calling it again shows what a fresh
    // window reads back from the archive.
    void Open()
    {
        const ProgramObjects& program = Program();
        Payments =
            std::make_unique<TfrmPayments>(*program.frmArchParameters, *program.lpkgArch,
                                           *program.dmXdb, *program.AboutBox, *program.LvwSubs);
        Payments->LoadPayments(kNorda);
    }

    // Checks that NORDA's log is the only one loaded and hands it out for reading its account, its
    // log table and its unreadable flag.
    DomainLog& Norda()
    {
        EXPECT_EQ(Payments->DomainLogs().size(), 1u);
        return const_cast<DomainLog&>(Payments->DomainLogs().front());
    }

    // Each row of a log: RecordNo, start, end, total, paid, running balance.
    static QStringList Rows(const Table& log)
    {
        QStringList rows;
        // Visits live slots only: NextLiveSlot skips deleted slots, starting at 0 and then one
        // past each slot found, until it reaches SlotCount.
        for (int slot = log.NextLiveSlot(0); slot < log.SlotCount();
             slot = log.NextLiveSlot(slot + 1)) {
            QStringList cells;
            for (const char* field :
                 {"RecordNo", "StartDate", "EndDate", "TotalInvoice", "AmountPaid", "BalanceYTD"}) {
                const int index = log.RequireField(QString::fromLatin1(field));
                // Dates are written as yyyyMMdd, so 1 November 2026 reads 20261101; other fields
                // keep the table's own text, so 60.10 shows as 60.1.
                cells << (log.Fields()[index].type == FieldType::Date
                              ? ToQDateTime(log.AsDateTime(slot, index)).toString("yyyyMMdd")
                              : log.AsText(slot, index));
            }
            // Cells are joined by single spaces, as in "101001 20261101 20270131 100 60.1 39.9".
            rows << cells.join(' ');
        }
        return rows;
    }

    // The grid's rows as the window shows them.
    QStringList GridRows() const { return Rows(Program().dmXdb->LocalTable()); }

    // The log as stored in the archive.
    QStringList StoredRows(int documentId) const
    {
        QByteArray stream;
        if (Program().lpkgArch->DownloadToStream(TlpkgArch::DocumentBody, documentId, &stream) <= 0)
            return {"<none>"};
        Table log;
        QString error;
        // A stored body that does not load as a table reads as "<unreadable>".
        if (!log.LoadFromBytes(stream, "stored", &error))
            return {"<unreadable>"};
        return Rows(log);
    }

    // A missing child fails the test with its name but still returns null.
    template <typename T> static T* In(QWidget& window, const char* name)
    {
        T* child = window.findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    static void Press(QWidget& window, const char* name)
    {
        // A real mouse click honours the button's enabled state, since a disabled button emits no
        // click; tests call the click handlers directly when they need to get past that.
        QTest::mouseClick(In<QAbstractButton>(window, name), Qt::LeftButton);
    }

    // A plan period entered in the editor and paid.
    struct Entry
    {
        QDate start;
        int months;
        QString rate;
        QString discount;
        QString paid;
    };
    // Quota 50 and 5 users are fixed to match Standard plan; the plan is applied before the
    // payment is entered, and btnPost is pressed only when save is true.
    static void Enter(TfrmEditPayment& editor, const Entry& entry, bool save)
    {
        In<QDateEdit>(editor, "edPlanDateStart")->setDate(entry.start);
        In<QSpinBox>(editor, "edPlanQty")->setValue(entry.months);
        In<QSpinBox>(editor, "edPlanQouta")->setValue(50);
        In<QSpinBox>(editor, "edUsersCnt")->setValue(5);
        In<QLineEdit>(editor, "edPlanRate")->setText(entry.rate);
        In<QLineEdit>(editor, "edPlanDisc")->setText(entry.discount);
        Press(editor, "btnApplyPlan");
        In<QLineEdit>(editor, "edTransPayd")->setText(entry.paid);
        In<QLineEdit>(editor, "edTransID")->setText(" T-1 ");
        Press(editor, "btnApplyPay");
        if (save)
            Press(editor, "btnPost");
    }

    std::unique_ptr<TfrmPayments> Payments;
};

TEST_F(PaymentsWindowTest, ADomainWithoutALogShowsTheDefaultRow)
{
    Open();
    EXPECT_EQ(Payments->windowTitle(), "Domains' plans and payments");
    // A domain with no stored log shows one default row dated 2001-01-01 with zero amounts and
    // payment method COD.
    EXPECT_EQ(GridRows(), QStringList({"101001 20010101 20010101 0 0 0"}));
    const Table& grid = Program().dmXdb->LocalTable();
    EXPECT_EQ(grid.AsText(grid.NextLiveSlot(0), grid.RequireField(u"PaymentMethod")), "COD");
    EXPECT_FALSE(Norda().unreadable);
}

// Worked numbers: 3 months at rate 40 give a regular total of 120.00, and discount 20 leaves an
// invoice of 100.00; a payment of 60.10 leaves a balance of 39.9; the period from 2026-11-01 ends
// on 2027-01-31.
TEST_F(PaymentsWindowTest, APlanAndAPaymentAreSavedWithTheSummaryOfTheCurrentPeriod)
{
    Open();
    const int account = Norda().account.DOCID;
    std::optional<QString> proposed;
    Payments->RunEditor = [&](TfrmEditPayment& editor) {
        EXPECT_EQ(editor.windowTitle(), "Domain \"NORDA\": payment details");
        Enter(editor, {QDate(2026, 11, 1), 3, "40", "20", "100"}, false);
        proposed = In<QLineEdit>(editor, "dbEndDate")->text();
        EXPECT_EQ(In<QLineEdit>(editor, "dbRegularTotal")->text(), "120.00");
        EXPECT_EQ(In<QLineEdit>(editor, "dbTotalInvoice")->text(), "100.00");
        // The second payment entry replaces the first one, so the stored amount paid is 60.1 and
        // not 160.1.
        In<QLineEdit>(editor, "edTransPayd")->setText("60.10");
        Press(editor, "btnApplyPay");
        Press(editor, "btnPost");
        EXPECT_TRUE(In<QLabel>(editor, "lbWarning")->text().isEmpty());
    };
    // The editor runs inside this call, so proposed is set before the checks below.
    Payments->dxDBGrid1DblClick(TfrmPayments::ItemCommand::Edit);
    EXPECT_EQ(proposed, "2027-01-31");
    EXPECT_TRUE(Boxes.empty());
    const QStringList expected{"101001 20261101 20270131 100 60.1 39.9"};
    EXPECT_EQ(GridRows(), expected);
    EXPECT_EQ(StoredRows(account), expected);
    const auto document = StoredDocument(account);
    // The period covers the logon day, so the account document takes its users (5), quota (50) and
    // rate (40).
    EXPECT_EQ(document.at("DOCSUCSORID"), "5");
    EXPECT_EQ(document.at("DOCEXTNID"), "50");
    EXPECT_EQ(document.at("DOCNAMELOCAL"), "40");
    EXPECT_EQ(document.at("DOCCODELOCAL"), "Domain profile");
}

// The record's time and the user's name are the longest texts of a saved row.
TEST_F(PaymentsWindowTest, TheFieldsOfASavedRowShowTheirTextsWhole)
{
    Open();
    int checked = 0;
    Payments->RunEditor = [&](TfrmEditPayment& editor) {
        Enter(editor, {QDate(2026, 11, 1), 3, "40", "20", "100"}, true);
        ASSERT_FALSE(In<QLineEdit>(editor, "dbRecordDate")->text().isEmpty());
        ASSERT_FALSE(In<QLineEdit>(editor, "dbUserName")->text().isEmpty());
        editor.show();
        editor.layout()->activate();
        // A shown, laid-out editor keeps its fixed size, so long texts have to fit inside it.
        EXPECT_EQ(editor.size(), TfrmEditPayment::FixedSize);
        for (const QLineEdit* field : editor.findChildren<QLineEdit*>()) {
            if (!field->objectName().startsWith(QLatin1String("db")))
                continue;
            ++checked;
            const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
            const int horizontalMargin = 2; // the line edit's own, each side
            // Each db field must be at least as wide as its text plus the frame and margin on both
            // sides.
            EXPECT_GE(field->width(), field->fontMetrics().horizontalAdvance(field->text()) +
                                          2 * (frame + horizontalMargin))
                << field->objectName().toStdString() << ": " << field->text().toStdString();
        }
    };
    Payments->dxDBGrid1DblClick(TfrmPayments::ItemCommand::Edit);
    // Counting the fields catches a renamed or missing db field, which the loop above would
    // otherwise skip silently.
    EXPECT_EQ(checked, 17);
}

// Saving the December period and then adding a March one stores them in start order: March becomes
// 101001, with 3 × 30 = 90 invoiced and 50 paid (balance 40), and December becomes 101002, with 40
// − 10 added to reach 70.
TEST_F(PaymentsWindowTest, PeriodsAddedOutOfOrderAreRenumberedInStartOrder)
{
    Open();
    const int account = Norda().account.DOCID;
    Payments->RunEditor = [](TfrmEditPayment& editor) {
        Enter(editor, {QDate(2026, 12, 15), 1, "40", "0", "10"}, true);
    };
    Payments->dxDBGrid1DblClick(TfrmPayments::ItemCommand::Edit);
    Payments->RunEditor = [](TfrmEditPayment& editor) {
        Enter(editor, {QDate(2026, 3, 15), 3, "30", "0", "50"}, true);
    };
    Payments->dxDBGrid1DblClick(TfrmPayments::ItemCommand::Add);
    const QStringList expected{"101001 20260315 20260614 90 50 40",
                               "101002 20261215 20270114 40 10 70"};
    EXPECT_EQ(StoredRows(account), expected);
    EXPECT_EQ(GridRows(), expected);
    // No period covers the logon day: the summary is all zero.
    const auto document = StoredDocument(account);
    EXPECT_EQ(document.at("DOCSUCSORID"), "0");
    EXPECT_EQ(document.at("DOCNAMELOCAL"), "0");

    // Selects the March row, so Delete acts on it.
    Payments->Grid().LocateKey(Payments->Grid().KeyColumn(), 101001);
    Payments->dxDBGrid1DblClick(TfrmPayments::ItemCommand::Delete);
    // After the delete, the December row is renumbered to 101001 and its balance restarts at 40 −
    // 10 = 30.
    EXPECT_EQ(StoredRows(account), QStringList({"101001 20261215 20270114 40 10 30"}));
    // The only remaining row is current now; deleting it leaves the log unchanged.
    Payments->dxDBGrid1DblClick(TfrmPayments::ItemCommand::Delete);
    EXPECT_EQ(StoredRows(account), QStringList({"101001 20261215 20270114 40 10 30"}))
        << "the last row is never deleted";
}

TEST_F(PaymentsWindowTest, EditsLeftWithoutSaveAreRolledBack)
{
    Open();
    const int account = Norda().account.DOCID;
    Payments->RunEditor = [](TfrmEditPayment& editor) {
        Enter(editor, {QDate(2026, 11, 1), 3, "40", "0", "100"}, false);
        editor.reject();
    };
    // RunEditor is still set for Add, so both the Edit and the Add editors are cancelled, and
    // neither the in-memory log, the grid nor the archive changes.
    Payments->dxDBGrid1DblClick(TfrmPayments::ItemCommand::Edit);
    Payments->dxDBGrid1DblClick(TfrmPayments::ItemCommand::Add);
    EXPECT_EQ(Rows(*Norda().log), QStringList({"101001 20010101 20010101 0 0 0"}));
    EXPECT_EQ(GridRows(), QStringList({"101001 20010101 20010101 0 0 0"}));
    EXPECT_EQ(StoredRows(account), QStringList({"<none>"}));

    Payments->RunEditor = [](TfrmEditPayment& editor) {
        // The first entry is saved and the second one is cancelled, so only 3 × 40 = 120 invoiced,
        // 100 paid and balance 20 remain.
        Enter(editor, {QDate(2026, 11, 1), 3, "40", "0", "100"}, true);
        Enter(editor, {QDate(2027, 2, 1), 1, "99", "0", "0"}, false);
        editor.reject();
    };
    Payments->dxDBGrid1DblClick(TfrmPayments::ItemCommand::Edit);
    EXPECT_EQ(Rows(*Norda().log), QStringList({"101001 20261101 20270131 120 100 20"}));
}

TEST_F(PaymentsWindowTest, AFailedSaveIsShownAndChangesNeitherTheArchiveNorTheGrid)
{
    Open();
    const int account = Norda().account.DOCID;
    // The summary and the body are committed together: every step up to the flush of the
    // commit record's folder.
    for (int failingStep : {1, 4, 8, 12, 15}) {
        // Boxes are cleared so each step checks only its own message boxes.
        Boxes.clear();
        Payments->RunEditor = [failingStep](TfrmEditPayment& editor) {
            Enter(editor, {QDate(2026, 11, 1), 3, "40", "0", "100"}, false);
            FileFaults faults(failingStep);
            Press(editor, "btnPost");
            EXPECT_TRUE(faults.Fired());
            EXPECT_FALSE(editor.Changed());
            editor.reject();
        };
        Payments->dxDBGrid1DblClick(TfrmPayments::ItemCommand::Edit);
        EXPECT_FALSE(Boxes.empty()) << failingStep;
        EXPECT_EQ(GridRows(), QStringList({"101001 20010101 20010101 0 0 0"})) << failingStep;
        EXPECT_EQ(Rows(*Norda().log), QStringList({"101001 20010101 20010101 0 0 0"}));
        EXPECT_EQ(StoredRows(account), QStringList({"<none>"})) << failingStep;
    }
}

// The save succeeds and only the read-back fails: the editor counts as changed, no box appears,
// and both this window and a new one show the saved row.
TEST_F(PaymentsWindowTest, AFailedReadBackKeepsTheSavedLogAndTheNextWindowReadsIt)
{
    Open();
    const QStringList saved{"101001 20261101 20270131 120 100 20"};
    Payments->RunEditor = [](TfrmEditPayment& editor) {
        Enter(editor, {QDate(2026, 11, 1), 3, "40", "0", "100"}, false);
        FileFaults faults(22); // the first step of reading the stored log back
        Press(editor, "btnPost");
        EXPECT_TRUE(faults.Fired());
        EXPECT_TRUE(editor.Changed());
    };
    Payments->dxDBGrid1DblClick(TfrmPayments::ItemCommand::Edit);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(GridRows(), saved);
    EXPECT_EQ(StoredRows(Norda().account.DOCID), saved);

    Open();
    EXPECT_EQ(GridRows(), saved);
    EXPECT_FALSE(Norda().unreadable);
}

TEST_F(PaymentsWindowTest, AnUnreadableLogIsShownReadOnlyAndNeverOverwritten)
{
    Open();
    const int account = Norda().account.DOCID;
    // A truncated data packet, stored as the body so that the log no longer loads.
    const QByteArray garbage("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    ASSERT_GT(Program().lpkgArch->StreamToBuffer(&garbage), 0);
    ASSERT_GT(Program().lpkgArch->UploadBody(account, "XML", TlpkgArch::DocumentBody), 0);
    // Session data is reloaded before the window is opened again over the changed body.
    Cache->LoadSessionData();
    Open();
    EXPECT_TRUE(Norda().unreadable);
    EXPECT_EQ(GridRows(), QStringList({"101001 20010101 20010101 0 0 0"}));
    bool postEnabled = true;
    QString warning;
    Payments->RunEditor = [&](TfrmEditPayment& editor) {
        postEnabled = In<QAbstractButton>(editor, "btnPost")->isEnabled();
        warning = In<QLabel>(editor, "lbWarning")->text();
        Enter(editor, {QDate(2026, 11, 1), 3, "40", "0", "100"}, false);
        // Calls the handler directly, getting past the disabled button; the stored bytes must
        // still match the garbage exactly.
        editor.btnPostClick();
    };
    Payments->dxDBGrid1DblClick(TfrmPayments::ItemCommand::Edit);
    EXPECT_FALSE(postEnabled);
    EXPECT_FALSE(warning.isEmpty());
    // Add on an unreadable log also leaves it at its single default row.
    Payments->dxDBGrid1DblClick(TfrmPayments::ItemCommand::Add);
    EXPECT_EQ(Norda().log->RowCount(), 1);
    QByteArray stored;
    ASSERT_GT(Program().lpkgArch->DownloadToStream(TlpkgArch::DocumentBody, account, &stored), 0);
    EXPECT_EQ(stored, garbage);
}

TEST_F(PaymentsWindowTest, ADomainManagerSeesOnlyHisDomainAndChangesNothing)
{
    // EMPMGR is set before Open, so the window is built for a domain manager: Add, Delete and
    // every editor apply and post button are disabled, and a direct call to apply the plan changes
    // no row.
    Cache->CurrentEmployee.EMPMGR = 1301;
    Open();
    EXPECT_FALSE(In<QAbstractButton>(*Payments, "btnAddperiod")->isEnabled());
    EXPECT_FALSE(In<QAbstractButton>(*Payments, "btnDeleteFLD")->isEnabled());
    ASSERT_EQ(Payments->DomainLogs().size(), 1u);
    bool applyEnabled = true;
    Payments->RunEditor = [&](TfrmEditPayment& editor) {
        applyEnabled = In<QAbstractButton>(editor, "btnApplyPlan")->isEnabled() ||
                       In<QAbstractButton>(editor, "btnApplyPay")->isEnabled() ||
                       In<QAbstractButton>(editor, "btnPost")->isEnabled();
        editor.btnApplyPlanClick();
    };
    Payments->dxDBGrid1DblClick(TfrmPayments::ItemCommand::Edit);
    EXPECT_FALSE(applyEnabled);
    EXPECT_EQ(GridRows(), QStringList({"101001 20010101 20010101 0 0 0"}));

    Payments.reset();
    const ProgramObjects& program = Program();
    // The window is built here directly because Open always loads NORDA.
    Payments = std::make_unique<TfrmPayments>(*program.frmArchParameters, *program.lpkgArch,
                                              *program.dmXdb, *program.AboutBox, *program.LvwSubs);
    Payments->LoadPayments(1); // a scope other than the domain
    // Loading scope 1 finds no domain and yields no logs.
    EXPECT_TRUE(Payments->DomainLogs().empty());
}

} // namespace
