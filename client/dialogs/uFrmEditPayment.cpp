/*
 * Shows one row of a domain's payment log table read-only and lets a payment maintainer apply a
 * plan (invoice fields) or a payment to that row, step between live rows and save the log. Prepare
 * must run before use: it keeps the domain, a pointer to the log, the plan list and a byte
 * snapshot of the log, then Locate picks the row and ShowRow fills the read-only edits. The two
 * Apply buttons write straight into the in-memory table and set dirty_; Save hands the log to
 * SavePaymentLog and takes a new snapshot on success. Every way of closing goes through done,
 * whose RollBack restores the snapshot while unsaved applies remain.
 */
#include "client/dialogs/uFrmEditPayment.h"

#include "client/common/uListViews.h"
#include "data/uArchParameters.h"
#include "data/uArchiveErrors.h"
#include "data/uDBpack.h"
#include "data/uPaymentLog.h"
#include "platform/ui/namedwidgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include <iterator>

using namespace vardomel;

namespace {

// The fields of the current row shown read-only, in three columns.
constexpr int kShownColumns = 3;
// Each name is both the log field ShowRow reads and the suffix of its edit's object name "db" plus
// name; the 17 names fill five rows of three and a last row of two.
constexpr const char* kShownFields[] = {
    "InvoiceDate", "StartDate",     "EndDate",    "Monthes",      "Quota",      "UsersCnt",
    "MonthRate",   "RegularTotal",  "Discount",   "TotalInvoice", "PaymentDue", "TransactionID",
    "PayDate",     "PaymentMethod", "AmountPaid", "RecordDate",   "UserName"};

QDate DateOf(TDateTime value)
{
    return ToQDateTime(value).date();
}

TDateTime DayOf(const QDate& date)
{
    // The date is taken at the start of its day, so the stored value carries no time.
    return FromQDateTime(date.startOfDay());
}

QString MoneyText(qint64 cents)
{
    // Money is shown with exactly two decimals, going through whole cents.
    return QString::number(MoneyFromCents(cents), 'f', 2);
}

QDateEdit* DatePicker(const char* name, QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QLatin1String(name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

QSpinBox* SpinEdit(const char* name, int maximum, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    // Every spin box starts at 0, so negative months, quotas or users cannot be entered.
    spin->setRange(0, maximum);
    return spin;
}

// The session's logon time; the clock when the session has none recorded.
TDateTime LogonTimeOf(const TfrmArchParameters& cache)
{
    // A logon time of zero or less counts as not recorded.
    return cache.LogonTime > 0 ? cache.LogonTime : Clock::Now();
}

} // namespace

TfrmEditPayment::TfrmEditPayment(TfrmArchParameters& cache, TlpkgArch& package,
                                 const TLvwSubs& lvwSubs, QWidget* parent)
    : QDialog(parent), cache_(cache), package_(package), lvwSubs_(lvwSubs)
{
    setObjectName(QStringLiteral("frmEditPayment"));
    // The window has only a title and a close button, and a fixed size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(FixedSize);
    BuildComponents();
    FormCreate();
}

TfrmEditPayment::~TfrmEditPayment() = default;

QString TfrmEditPayment::Tr(const char* text) const
{
    return lvwSubs_.Translate(QString::fromLatin1(text));
}

void TfrmEditPayment::BuildComponents()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* body = new QHBoxLayout;
    auto* fields = new QGridLayout;
    fields->setVerticalSpacing(2);
    // The last row holds the two longest texts, the record's time and the user's name: its
    // two fields share the row's width, each edit spanning two grid columns.
    constexpr int kFieldCount = int(std::size(kShownFields));
    // With 17 fields the last row index is 16 / 3 = 5, and 17 - 15 leaves the two fields the
    // static_assert demands.
    constexpr int kLastRow = (kFieldCount - 1) / kShownColumns;
    static_assert(kFieldCount - kLastRow * kShownColumns == 2, "two fields in the last row");
    int index = 0;
    for (const char* field : kShownFields) {
        auto* edit = NamedEdit((QByteArray("db") + field).constData(), false, this);
        edit->setReadOnly(true);
        const int row = index / kShownColumns;
        const int place = index % kShownColumns;
        const bool wide = row == kLastRow;
        // In ordinary rows places 0, 1, 2 put labels in columns 0, 2, 4 and edits in 1, 3, 5; in
        // the last row place 0 puts its label in 0 and edit in 1 to 2, place 1 its label in 3 and
        // edit in 4 to 5.
        const int column = wide ? place * 3 : place * 2;
        fields->addWidget(new QLabel(QString::fromLatin1(field), this), row, column);
        fields->addWidget(edit, row, column + 1, 1, wide ? 2 : 1);
        // shown_ maps each field name to its edit; ShowRow walks this map.
        shown_[QString::fromLatin1(field)] = edit;
        ++index;
    }
    body->addLayout(fields, 1);
    layout->addLayout(body, 1);
    auto* panels = new QHBoxLayout;
    panels->addWidget(BuildPlanPanel());
    panels->addWidget(BuildPaymentPanel());
    layout->addLayout(panels);
    layout->addWidget(BuildStatusBar());
}

QWidget* TfrmEditPayment::BuildPlanPanel()
{
    auto* panel = new QGroupBox(QStringLiteral("Apply plan"), this);
    panel->setObjectName(QStringLiteral("pnlApplyPlan"));
    auto* form = new QFormLayout(panel);
    cbPlans = new QComboBox(panel);
    cbPlans->setObjectName(QStringLiteral("cbPlans"));
    edPlanDateStart = DatePicker("edPlanDateStart", panel);
    edPlanRate = NamedEdit("edPlanRate", false, panel);
    // A plan can cover at most 120 months.
    edPlanQty = SpinEdit("edPlanQty", 120, panel);
    edPlanQouta = SpinEdit("edPlanQouta", 1000000, panel);
    edPlanDisc = NamedEdit("edPlanDisc", false, panel);
    edPlanDateDue = DatePicker("edPlanDateDue", panel);
    edUsersCnt = SpinEdit("edUsersCnt", 100000, panel);
    btnApplyPlan = NamedButton("btnApplyPlan", "Apply", panel);
    btnApplyPlan->setToolTip(QStringLiteral("Set plan details"));
    form->addRow(QStringLiteral("Domain plans"), cbPlans);
    form->addRow(QStringLiteral("Start date"), edPlanDateStart);
    form->addRow(QStringLiteral("Month rate"), edPlanRate);
    form->addRow(QStringLiteral("Qty of Months"), edPlanQty);
    form->addRow(QStringLiteral("Quota"), edPlanQouta);
    form->addRow(QStringLiteral("Discount"), edPlanDisc);
    form->addRow(QStringLiteral("Due date"), edPlanDateDue);
    form->addRow(QStringLiteral("Users"), edUsersCnt);
    form->addRow(btnApplyPlan);
    // Picking a plan fills the plan fields, and any change of the start date is copied to the due
    // date.
    connect(cbPlans, &QComboBox::activated, this, &TfrmEditPayment::cbPlansChange);
    connect(edPlanDateStart, &QDateEdit::dateChanged, this,
            &TfrmEditPayment::edPlanDateStartChange);
    connect(btnApplyPlan, &QPushButton::clicked, this, &TfrmEditPayment::btnApplyPlanClick);
    return panel;
}

QWidget* TfrmEditPayment::BuildPaymentPanel()
{
    auto* panel = new QGroupBox(QStringLiteral("Apply payment"), this);
    panel->setObjectName(QStringLiteral("pnlApplyPayment"));
    auto* form = new QFormLayout(panel);
    edTransdate = DatePicker("edTransdate", panel);
    edTransID = NamedEdit("edTransID", false, panel);
    edTransID->setMaxLength(20);
    edTransPayd = NamedEdit("edTransPayd", false, panel);
    edPayType = new QComboBox(panel);
    edPayType->setObjectName(QStringLiteral("edPayType"));
    edPayType->setEditable(true);
    edPayType->addItems({"AmEx", "Cach", "Check", "COD", "Credit", "MC", "Visa"});
    btnApplyPay = NamedButton("btnApplyPay", "Apply", panel);
    btnApplyPay->setToolTip(QStringLiteral("Set payment details"));
    form->addRow(QStringLiteral("Transaction date"), edTransdate);
    form->addRow(QStringLiteral("Transaction #"), edTransID);
    form->addRow(QStringLiteral("Amount Paid"), edTransPayd);
    form->addRow(QStringLiteral("Payment type"), edPayType);
    form->addRow(btnApplyPay);
    connect(edPayType, &QComboBox::activated, this, &TfrmEditPayment::cbPlansChange);
    connect(btnApplyPay, &QPushButton::clicked, this, &TfrmEditPayment::btnApplyPayClick);
    return panel;
}

QWidget* TfrmEditPayment::BuildStatusBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    lbWarning = NamedLabel("lbWarning", "", bar);
    layout->addWidget(lbWarning, 1);
    btnFirst = NamedButton("btnFirst", "|<", bar);
    btnPrior = NamedButton("btnPrior", "<", bar);
    btnNext = NamedButton("btnNext", ">", bar);
    btnLast = NamedButton("btnLast", ">|", bar);
    for (QPushButton* button : {btnFirst, btnPrior, btnNext, btnLast}) {
        layout->addWidget(button);
        // All four navigation buttons share btnNextClick, which tells them apart by the button
        // passed in.
        connect(button, &QPushButton::clicked, this, [this, button] { btnNextClick(button); });
    }
    btnPost = new QPushButton(QStringLiteral("Save"), bar);
    btnPost->setObjectName(QStringLiteral("btnPost"));
    // As the default button, Save is pressed by the Enter key.
    btnPost->setDefault(true);
    btnCancel = NamedButton("btnCancel", "Exit", bar);
    layout->addWidget(btnPost);
    layout->addWidget(btnCancel);
    connect(btnPost, &QPushButton::clicked, this, &TfrmEditPayment::btnPostClick);
    // Exit rejects the dialog, and done then rolls back what was not saved.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    return bar;
}

void TfrmEditPayment::FormCreate()
{
    // The three date pickers start on the session's logon day, and the money fields on "0".
    const QDate logon = DateOf(LogonTimeOf(cache_));
    for (QDateEdit* picker : {edPlanDateStart, edPlanDateDue, edTransdate})
        picker->setDate(logon);
    lbWarning->clear();
    edPlanRate->setText(QStringLiteral("0"));
    edPlanDisc->setText(QStringLiteral("0"));
    edTransPayd->setText(QStringLiteral("0"));
    lvwSubs_.TranslateForm(*this);
}

bool TfrmEditPayment::MayChange() const
{
    // Changes need an employee who maintains payments and a log that exists and could be read.
    return MaintainsPayments(cache_.CurrentEmployee.EMPMGR) && log_ && !log_->unreadable;
}

void TfrmEditPayment::Prepare(const TDEPTMENT& domain, DomainLog& log, int recordNo,
                              const std::vector<Plan>& plans)
{
    domain_ = domain;
    log_ = &log;
    plans_ = plans;
    // This snapshot is what RollBack restores; it is retaken after each successful save.
    saved_ = log.log->SaveToBytes();
    cbPlans->clear();
    for (const Plan& plan : plans_)
        cbPlans->addItem(plan.name);
    // No plan is preselected, so the plan fields keep their defaults until the user picks one.
    cbPlans->setCurrentIndex(-1);
    setWindowTitle(Tr("Domain \"") + domain.DEPTSHRT.str() + Tr("\": payment details"));
    for (QWidget* control : {static_cast<QWidget*>(btnPost), static_cast<QWidget*>(btnApplyPlan),
                             static_cast<QWidget*>(btnApplyPay)})
        control->setEnabled(MayChange());
    if (log.unreadable)
        lbWarning->setText(Tr("The stored payment log cannot be read; it is shown read-only."));
    Locate(recordNo);
}

int TfrmEditPayment::Field(const char* name) const
{
    return log_->log->RequireField(QString::fromLatin1(name));
}

void TfrmEditPayment::Locate(int recordNo)
{
    const Table& log = *log_->log;
    // The row with the given RecordNo is sought first; if there is none, the first live slot is
    // used, and an empty log leaves slot_ at -1, which blanks every edit.
    slot_ = log.FindFirst(Field("RecordNo"), recordNo);
    if (slot_ < 0)
        slot_ = log.NextLiveSlot(0) < log.SlotCount() ? log.NextLiveSlot(0) : -1;
    ShowRow();
}

int TfrmEditPayment::CurrentRecordNo() const
{
    // -1 means no current row.
    return slot_ < 0 ? -1 : log_->log->AsInteger(slot_, Field("RecordNo"));
}

void TfrmEditPayment::ShowRow()
{
    const Table& log = *log_->log;
    for (const auto& [name, edit] : shown_) {
        const int field = log.RequireField(name);
        QString text;
        // A null value or no current row shows as empty text; dates show as ISO dates, date-times
        // to the minute and floats as money with two decimals.
        if (slot_ >= 0 && !log.IsNull(slot_, field)) {
            switch (log.Fields()[field].type) {
            case FieldType::Date:
                text = DateOf(log.AsDateTime(slot_, field)).toString(Qt::ISODate);
                break;
            case FieldType::DateTime:
                text = ToQDateTime(log.AsDateTime(slot_, field)).toString("yyyy-MM-dd hh:mm");
                break;
            case FieldType::Float:
                text = MoneyText(CentsFromMoney(log.AsFloat(slot_, field)));
                break;
            default:
                text = log.AsText(slot_, field);
            }
        }
        edit->setText(text);
    }
}

void TfrmEditPayment::cbPlansChange()
{
    const int index = cbPlans->currentIndex();
    // An index outside the plan list, no selection included, changes nothing.
    if (index < 0 || index >= int(plans_.size()))
        return;
    const Plan& plan = plans_[index];
    edUsersCnt->setValue(plan.users);
    edPlanQouta->setValue(plan.quota);
    bool whole = false;
    // The plan's rate is taken only when, once trimmed, it is a whole number: " 25 " gives 25,
    // while "25.5" gives 0.
    const int rate = plan.rate.trimmed().toInt(&whole);
    edPlanRate->setText(QString::number(whole ? rate : 0));
    // Applying a plan's defaults resets the months to 1 and the discount to 0.
    edPlanQty->setValue(1);
    edPlanDisc->setText(QStringLiteral("0"));
}

void TfrmEditPayment::edPlanDateStartChange()
{
    edPlanDateDue->setDate(edPlanDateStart->date());
}

void TfrmEditPayment::btnApplyPlanClick()
{
    const int months = edPlanQty->value();
    const int quota = edPlanQouta->value();
    const std::optional<qint64> rate = ParseCents(edPlanRate->text());
    const std::optional<qint64> discount = ParseCents(edPlanDisc->text());
    // Any failing check, an unparsable rate or discount included, leaves the row untouched.
    if (!MayChange() || slot_ < 0 || months <= 0 || quota <= 0 || !rate || !discount)
        return;
    Table& log = *log_->log;
    const QDate start = edPlanDateStart->date();
    // Worked in cents: a rate parsed as 2500 over 3 months gives regular 7500, and a discount of
    // 500 gives total 7000, shown as "70.00".
    const qint64 regular = *rate * months;
    const qint64 total = regular - *discount;
    // The invoice date is the logon time, not a picked date, and the transaction date picker is
    // moved to the same day.
    log.SetDateTime(slot_, Field("InvoiceDate"), LogonTimeOf(cache_));
    edTransdate->setDate(DateOf(LogonTimeOf(cache_)));
    log.SetDateTime(slot_, Field("StartDate"), DayOf(start));
    log.SetDateTime(slot_, Field("PaymentDue"), DayOf(edPlanDateDue->date()));
    log.SetDateTime(slot_, Field("EndDate"), DayOf(PlanEndDate(start, months)));
    log.SetInteger(slot_, Field("UsersCnt"), edUsersCnt->value());
    log.SetInteger(slot_, Field("Quota"), quota);
    log.SetInteger(slot_, Field("Monthes"), months);
    log.SetFloat(slot_, Field("MonthRate"), MoneyFromCents(*rate));
    log.SetFloat(slot_, Field("RegularTotal"), MoneyFromCents(regular));
    log.SetFloat(slot_, Field("Discount"), MoneyFromCents(*discount));
    log.SetFloat(slot_, Field("TotalInvoice"), MoneyFromCents(total));
    // The amount paid is prefilled with the invoice total for the payment panel.
    edTransPayd->setText(MoneyText(total));
    // dirty_ marks applied but unsaved changes for RollBack.
    dirty_ = true;
    ShowRow();
}

void TfrmEditPayment::btnApplyPayClick()
{
    const std::optional<qint64> paid = ParseCents(edTransPayd->text());
    if (!MayChange() || slot_ < 0 || !paid)
        return;
    Table& log = *log_->log;
    log.SetFloat(slot_, Field("AmountPaid"), MoneyFromCents(*paid));
    log.SetText(slot_, Field("TransactionID"), edTransID->text().trimmed());
    log.SetDateTime(slot_, Field("PayDate"), DayOf(edTransdate->date()));
    log.SetText(slot_, Field("PaymentMethod"), edPayType->currentText().trimmed());
    // Besides the payment fields, the row records the logon time and the current employee's id and
    // short name.
    log.SetDateTime(slot_, Field("RecordDate"), LogonTimeOf(cache_));
    log.SetInteger(slot_, Field("UserID"), cache_.CurrentEmployee.EMPID);
    log.SetText(slot_, Field("UserName"), cache_.CurrentEmployee.EMPSHRTNAME.str());
    dirty_ = true;
    ShowRow();
}

void TfrmEditPayment::btnPostClick()
{
    if (cache_.Busy || !MayChange())
        return;
    lbWarning->setText(Tr("Please, wait ..."));
    // The record number is kept so that Locate can return to the same row after the save, whatever
    // slot it ends up in.
    const int recordNo = CurrentRecordNo();
    const PaymentSaveResult saved = SavePaymentLog(cache_, package_, *log_, LogonTimeOf(cache_));
    // Only a positive result counts as saved: changed_ is set for the caller and the snapshot is
    // retaken, so a later rollback keeps the saved state.
    if (saved.result > 0) {
        changed_ = true;
        dirty_ = false;
        saved_ = log_->log->SaveToBytes();
    }
    Locate(recordNo);
    lbWarning->clear();
    // A failure is reported here only when the save did not show it itself.
    if (saved.result < 0 && !saved.shown)
        cache_.Dbpack().ShowError(saved.result);
    // A lost connection closes the dialog; done then rolls back if the save left applies unsaved.
    if (saved.result == -ArchiveErrorNotConnected)
        reject();
}

void TfrmEditPayment::btnNextClick(const QObject* sender)
{
    const Table& log = *log_->log;
    const int first = log.NextLiveSlot(0);
    const int last = log.PreviousLiveSlot(log.SlotCount() - 1);
    // Nothing moves when there is no current row or no live slot at all.
    if (slot_ < 0 || first >= log.SlotCount())
        return;
    if (sender == btnFirst)
        slot_ = first;
    else if (sender == btnLast)
        slot_ = last;
    else if (sender == btnNext && slot_ != last)
        slot_ = log.NextLiveSlot(slot_ + 1);
    else if (sender == btnPrior && slot_ != first)
        slot_ = log.PreviousLiveSlot(slot_ - 1);
    ShowRow();
}

// What was applied and not saved goes back to the log as last saved.
void TfrmEditPayment::RollBack()
{
    // A clean log, or a dialog never prepared, has nothing to restore.
    if (!dirty_ || !log_)
        return;
    auto restored = std::make_unique<Table>();
    QString error;
    // If the snapshot cannot be loaded the current table stays in place, though dirty_ is still
    // cleared.
    if (restored->LoadFromBytes(saved_, QStringLiteral("payment log"), &error))
        log_->log = std::move(restored);
    dirty_ = false;
}

void TfrmEditPayment::done(int result)
{
    // Every close, by Exit, the window's close button or reject after a lost connection, rolls
    // back before the dialog ends.
    RollBack();
    QDialog::done(result);
}
