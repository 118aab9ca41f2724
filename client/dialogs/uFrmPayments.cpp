/*
 * Shows the payment logs of the domains in one grid and edits them period by period. LoadPayments
 * defines the local table, reads each domain's log, merges all logs into that table and builds the
 * banded columns, in that order. Edit, Add and Delete all go through dxDBGrid1DblClick. It changes
 * the selected domain's own log, by running TfrmEditPayment or by posting straight away after a
 * delete, and then merges again. When the editor reports no change, the log is restored from a
 * snapshot taken first. "Load dataset" replaces the local table with a saved grid and does not
 * merge the logs into it.
 */
#include "client/dialogs/uFrmPayments.h"

#include "client/common/program.h"
#include "client/common/uListViews.h"
#include "data/uArchParameters.h"
#include "data/uDmFiles.h"
#include "data/uPaymentLog.h"
#include "platform/dataset/tablecopy.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datagridmodel.h"
#include "platform/ui/filedialogseam.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/namedwidgets.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace vardomel;

namespace {

// Documents with this kind id in this folder id become the plans passed to the payment editor.
constexpr int kAccountingKind = 301;
constexpr int kPlansFolder = 100;
// Box and button kinds passed to msgWarning when a dataset is refused.
constexpr int kErrorBox = 1;
constexpr int kButtonOk = 4;

} // namespace

TfrmPayments::TfrmPayments(TfrmArchParameters& cache, TlpkgArch& package, TdmXdb& xdb,
                           const TAboutBox& about, const TLvwSubs& lvwSubs, QWidget* parent)
    : QDialog(parent), cache_(cache), package_(package), xdb_(xdb), lvwSubs_(lvwSubs)
{
    setObjectName(QStringLiteral("frmPayments"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    resize(900, 500);
    // Default editor run; tests assign their own function so that no modal window opens.
    RunEditor = [](TfrmEditPayment& editor) { ModalSeam::Run(editor); };
    dxDBGrid1 = new DataGrid(this);
    vardomel::NameForScreenReaders(dxDBGrid1->View(), "Payment log");
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    // The grid tools must exist before BuildComponents, which puts their toolbar and chooser panel
    // into the layout.
    tools_ = std::make_unique<TGridTools>(*this, *dxDBGrid1, cache_, about, lvwSubs_,
                                          GridWindowSettings::Payments(about));
    BuildComponents();
    setWindowTitle(Tr("Domains' plans and payments"));
    // Only a maintainer may add or delete; Edit stays enabled for everyone.
    const bool maintains = MaintainsPayments(cache_.CurrentEmployee.EMPMGR);
    btnAddperiod->setEnabled(maintains);
    btnDeleteFLD->setEnabled(maintains);
    lvwSubs_.TranslateForm(*this);
}

TfrmPayments::~TfrmPayments() = default;

QString TfrmPayments::Tr(const char* text) const
{
    return lvwSubs_.Translate(QString::fromLatin1(text));
}

void TfrmPayments::BuildComponents()
{
    BuildMenus();
    BuildToolBar();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setMenuBar(menuBar_);
    layout->addWidget(tools_->ToolBar());
    auto* body = new QHBoxLayout;
    body->addWidget(dxDBGrid1, 1);
    body->addWidget(tools_->ChooserPanel());
    layout->addLayout(body, 1);
    // The hidden combo box only mirrors the plan codes collected in LoadDomainLogs.
    cbPlans = new QComboBox(this);
    cbPlans->setObjectName(QStringLiteral("cbPlans"));
    cbPlans->hide();
    auto* bar = new QHBoxLayout;
    auto* autoWidth = new QToolButton(this);
    autoWidth->setDefaultAction(tools_->MakeAutoWidthAction("btnAutSize"));
    bar->addWidget(autoWidth);
    btnAddperiod = NamedButton("btnAddperiod", "Add", this);
    btnAddperiod->setToolTip(QStringLiteral("Add item"));
    btnEdit = NamedButton("btnEdit", "Edit/Pay", this);
    btnEdit->setToolTip(QStringLiteral("Edit/Pay"));
    btnDeleteFLD = NamedButton("btnDeleteFLD", "Delete", this);
    btnDeleteFLD->setToolTip(QStringLiteral("Delete item"));
    btnCancel = NamedButton("btnCancel", "Exit", this);
    bar->addStretch(1);
    for (QPushButton* button : {btnAddperiod, btnEdit, btnDeleteFLD, btnCancel})
        bar->addWidget(button);
    layout->addLayout(bar);
    // Activating a row and the three buttons all funnel into one handler, and only the command
    // differs.
    connect(dxDBGrid1, &DataGrid::rowActivated, this,
            [this] { dxDBGrid1DblClick(ItemCommand::Edit); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { dxDBGrid1DblClick(ItemCommand::Edit); });
    connect(btnAddperiod, &QPushButton::clicked, this,
            [this] { dxDBGrid1DblClick(ItemCommand::Add); });
    connect(btnDeleteFLD, &QPushButton::clicked, this,
            [this] { dxDBGrid1DblClick(ItemCommand::Delete); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPayments::BuildMenus()
{
    menuBar_ = new QMenuBar(this);
    tools_->AddSettingsMenu(*menuBar_);
    connect(tools_->AddDatasetMenu(*menuBar_, "CustomItem7"), &QAction::triggered, this,
            &TfrmPayments::CustomItem7Click);
    tools_->AddReportsMenu(*menuBar_);
}

void TfrmPayments::BuildToolBar()
{
    tools_->AddLayoutButtons();
    tools_->ToolBar()->addSeparator();
    tools_->AddViewButtons();
    // The chooser button is hidden, but the chooser panel beside the grid stays in the layout.
    tools_->ChooserButton()->setVisible(false);
    tools_->ToolBar()->addSeparator();
    tools_->AddReportButtons();
}

void TfrmPayments::LoadPayments(int departmentId)
{
    departmentId_ = departmentId;
    // The local table must be defined before the merge writes into it; BuildColumns runs last so
    // the columns come from the filled table.
    xdb_.DefineLocalData(PaymentGridFields());
    LoadDomainLogs();
    MergeDomainLogs();
    BuildColumns();
}

void TfrmPayments::LoadDomainLogs()
{
    // Both lists are cleared first so that a reload after "Load dataset" does not duplicate the
    // plans.
    plans_.clear();
    cbPlans->clear();
    for (const auto& document : cache_.SystemDocumentCache)
        if (document->DOCKINDID == kAccountingKind && document->DOCFOLDID == kPlansFolder) {
            plans_.push_back({document->DOCCODELOCAL.str(), document->DOCSUCSORID,
                              document->DOCEXTNID, document->DOCNAMELOCAL.str()});
            cbPlans->addItem(document->DOCCODELOCAL.str());
        }
    // An unknown department passes -1 as the scope to the log loader.
    const TDEPTMENT* scope = cache_.DepartmentCache.FindById(departmentId_);
    logs_ = vardomel::LoadDomainLogs(cache_, package_, scope ? scope->DEPTID : -1);
}

void TfrmPayments::MergeDomainLogs()
{
    vardomel::MergeDomainLogs(logs_, xdb_.LocalTable());
    // The model and the column chooser are refreshed after every merge, because the merge rewrites
    // the table behind the grid.
    dxDBGrid1->Model().Refresh();
    tools_->RefillColumnChooser();
}

void TfrmPayments::BuildColumns()
{
    dxDBGrid1->SetTable(&xdb_.LocalTable());
    dxDBGrid1->SetBands({Tr("Customer"), Tr("Plan"), Tr("Payment"), Tr("Administrator")});
    QStringList names;
    PaymentFieldNames(names);
    const DataGridModel& model = dxDBGrid1->Model();
    for (int column = 0; column < model.columnCount(); ++column) {
        // Each column's band comes from its caption; columns in the Administrator band stay in the
        // table but are hidden.
        const PaymentBand band = PaymentFieldInfo(names, model.Caption(column)).band;
        dxDBGrid1->SetColumnBand(column, int(band));
        dxDBGrid1->SetColumnVisible(column, band != PaymentBand::Administrator);
    }
    dxDBGrid1->Model().SetSummedColumns({model.FieldColumn(QStringLiteral("AmountPaid")),
                                         model.FieldColumn(QStringLiteral("TotalInvoice"))});
    dxDBGrid1->SetKeyColumn(model.FieldColumn(QStringLiteral("RecordNo")));
    dxDBGrid1->BestFitColumns();
    tools_->ApplySelectedLayout();
    tools_->RefillColumnChooser();
    // The first row becomes current so that Edit has a row to work on without a click.
    if (model.rowCount() > 0)
        dxDBGrid1->View().setCurrentIndex(model.index(0, 0));
}

void TfrmPayments::CustomItem7Click()
{
    const QString path =
        FileDialogSeam::OpenFileName(this, Tr("Load dataset"), tools_->Settings().DatasetFile,
                                     QStringLiteral("Datasets (*.dxm);;All files (*)"));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    const std::unique_ptr<Table> loaded = LoadTableWithFieldNames(path, &error);
    if (loaded && !IsPaymentDataset(*loaded))
        error = Tr("The file \"") + QDir::toNativeSeparators(path) + Tr("\" holds no payments.");
    // On either failure the warning is shown and the grid keeps the table it showed.
    if (!loaded || !error.isEmpty()) {
        cache_.msgWarning(error, kErrorBox, kButtonOk);
        return;
    }
    // The grid is detached while the local data is replaced, and BuildColumns attaches the new
    // table.
    dxDBGrid1->SetTable(nullptr);
    xdb_.AdoptLocalData(PaymentGridOf(*loaded));
    // The logs are reloaded so that later edits work on the archive's data, but they are not
    // merged, so the grid keeps showing the loaded file.
    LoadDomainLogs();
    BuildColumns();
}

DomainLog* TfrmPayments::LogOf(int domainId)
{
    // Linear search; null when the domain has no loaded log.
    for (DomainLog& log : logs_)
        if (log.domainId == domainId)
            return &log;
    return nullptr;
}

void TfrmPayments::Locate(int recordNo)
{
    dxDBGrid1->LocateKey(dxDBGrid1->KeyColumn(), recordNo);
}

// A new period of today for the department, at the end of its log; its RecordNo.
int TfrmPayments::AppendPeriod(DomainLog& log, const TDEPTMENT& department)
{
    Table& table = *log.log;
    // RecordNo is the row count before the append, plus DEPTID * 1000, plus 1; for DEPTID 7 and a
    // log of 3 rows, 3 + 7000 + 1 = 7004.
    const int recordNo = table.RowCount() + department.DEPTID * 1000 + 1;
    const int row = table.AppendRow();
    const TDateTime today = Clock::Today();
    // Dispatches on the value's type: int goes to SetInteger, double to SetFloat and anything else
    // to SetText, so 0 and 0.0 below choose different setters.
    auto set = [&table, row](const char* field, auto value) {
        const int index = table.RequireField(QString::fromLatin1(field));
        if constexpr (std::is_same_v<decltype(value), int>)
            table.SetInteger(row, index, value);
        else if constexpr (std::is_same_v<decltype(value), double>)
            table.SetFloat(row, index, value);
        else
            table.SetText(row, index, value);
    };
    set("RecordNo", recordNo);
    set("CustNo", 101);
    set("DomainID", department.DEPTID);
    set("DomainName", department.DEPTSHRT.str());
    for (const char* field :
         {"InvoiceDate", "StartDate", "EndDate", "PaymentDue", "PayDate", "RecordDate"})
        table.SetDateTime(row, table.RequireField(QString::fromLatin1(field)), today);
    for (const char* field : {"UsersCnt", "Quota", "Monthes"})
        set(field, 0);
    for (const char* field : {"MonthRate", "RegularTotal", "Discount", "TotalInvoice", "AmountPaid",
                              "BalanceCurrent", "BalanceYTD"})
        set(field, 0.0);
    set("TransactionID", QStringLiteral("-1"));
    set("PaymentMethod", QStringLiteral("Cach"));
    set("UserID", -1);
    set("UserName", QStringLiteral("<User Name>"));
    return recordNo;
}

void TfrmPayments::dxDBGrid1DblClick(ItemCommand command)
{
    // Commands are ignored while the cache is busy.
    if (cache_.Busy)
        return;
    const Table& grid = xdb_.LocalTable();
    const int slot = dxDBGrid1->CurrentSlot();
    int domainId = departmentId_;
    int recordNo = -1;
    // A current row gives the domain and record to work on; with none, only Add goes on, for the
    // department the window was opened for.
    if (slot >= 0) {
        domainId = grid.AsInteger(slot, grid.RequireField(u"DomainID"));
        recordNo = grid.AsInteger(slot, grid.RequireField(u"RecordNo"));
    } else if (command != ItemCommand::Add) {
        return;
    }
    DomainLog* log = LogOf(domainId);
    const TDEPTMENT* department = cache_.DepartmentCache.FindById(domainId);
    if (!log || !department)
        return;
    // The grid row must still exist in the domain's own log, or the grid and the log no longer
    // match.
    if (slot >= 0 && log->log->FindFirst(log->log->RequireField(u"RecordNo"), recordNo) < 0)
        return;
    const bool maintains = MaintainsPayments(cache_.CurrentEmployee.EMPMGR);
    // Add and Delete need a maintainer and a readable log; Edit passes this check either way.
    if (command != ItemCommand::Edit && (!maintains || log->unreadable))
        return;

    // Snapshot of the log, used to put it back when the editor reports no change.
    const QByteArray before = log->log->SaveToBytes();
    TfrmEditPayment editor(cache_, package_, lvwSubs_, this);
    if (command == ItemCommand::Delete) {
        // The last remaining period of a log is never deleted.
        if (log->log->RowCount() <= 1)
            return;
        log->log->DeleteRow(log->log->FindFirst(log->log->RequireField(u"RecordNo"), recordNo));
        // After a delete, the editor is prepared on the last live row and posts at once without
        // being shown, so the shorter log is written.
        const int last = log->log->PreviousLiveSlot(log->log->SlotCount() - 1);
        recordNo = log->log->AsInteger(last, log->log->RequireField(u"RecordNo"));
        editor.Prepare(*department, *log, recordNo, plans_);
        editor.btnPostClick();
    } else {
        if (command == ItemCommand::Add)
            recordNo = AppendPeriod(*log, *department);
        editor.Prepare(*department, *log, recordNo, plans_);
        RunEditor(editor);
        // The editor may move to another period, so the grid later locates the record the editor
        // ended on.
        recordNo = editor.CurrentRecordNo();
    }
    if (!editor.Changed()) {
        // Nothing reached the archive: the log goes back to what it was.
        if (auto restored = ReadPaymentLog(before))
            log->log = std::move(restored);
        return;
    }
    // Only a changed log is merged back, and the grid then moves to the record worked on.
    MergeDomainLogs();
    Locate(recordNo);
}

void OpenPaymentsWindow(QWidget& owner, int departmentId)
{
    const ProgramObjects& program = Program();
    if (!program.frmArchParameters || !program.lpkgArch || !program.dmXdb || !program.AboutBox ||
        !program.LvwSubs)
        return;
    // The window lives on the stack and is destroyed when the modal run returns.
    TfrmPayments window(*program.frmArchParameters, *program.lpkgArch, *program.dmXdb,
                        *program.AboutBox, *program.LvwSubs, &owner);
    window.LoadPayments(departmentId);
    ModalSeam::Run(window);
}
