#pragma once

#include "client/dialogs/uFrmEditPayment.h"
#include "client/dialogs/uGridTools.h"
#include "data/uPaymentLogs.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QMenuBar;
class QPushButton;
class TAboutBox;
class TLvwSubs;
class TdmXdb;
class TfrmArchParameters;
class TlpkgArch;
namespace vardomel {
class DataGrid;
}

// "Domains' plans and payments": the payment logs of every domain the user may see in one
// grid, one row per period, in the bands Customer, Plan, Payment and Administrator. A row
// is edited (and paid) in TfrmEditPayment; rows are added and deleted by categories 1307
// and 1308 only. Around the grid: layouts, the column chooser, reports and the grid saved as
// a dataset file, which "Load dataset" shows again.
class TfrmPayments : public QDialog
{
    Q_OBJECT
public:
    enum class ItemCommand
    {
        Edit,
        Add,
        Delete,
    };

    TfrmPayments(TfrmArchParameters& cache, TlpkgArch& package, TdmXdb& xdb, const TAboutBox& about,
                 const TLvwSubs& lvwSubs, QWidget* parent = nullptr);
    ~TfrmPayments() override;

    // The department the window was opened for (the user's scope, or the domain selected in
    // the domains window): loads the logs and shows them.
    void LoadPayments(int departmentId);
    void LoadDomainLogs();
    void MergeDomainLogs();
    void BuildColumns();

    const std::vector<vardomel::DomainLog>& DomainLogs() const { return logs_; }
    vardomel::DataGrid& Grid() { return *dxDBGrid1; }

    // ---- event handlers, public so that tests can drive them ----
    void dxDBGrid1DblClick(ItemCommand command);
    // "Load dataset": shows a saved payments grid and reloads the logs from the archive; a
    // file that holds no payments is refused and the grid keeps what it showed.
    void CustomItem7Click();

    // How the editor is run; tests replace it. Default: modally through the modal seam.
    std::function<void(TfrmEditPayment&)> RunEditor;

private:
    void BuildComponents();
    void BuildMenus();
    void BuildToolBar();
    vardomel::DomainLog* LogOf(int domainId);
    void Locate(int recordNo);
    int AppendPeriod(vardomel::DomainLog& log, const TDEPTMENT& department);
    QString Tr(const char* text) const;

    TfrmArchParameters& cache_;
    TlpkgArch& package_;
    TdmXdb& xdb_;
    const TLvwSubs& lvwSubs_;
    std::unique_ptr<TGridTools> tools_;
    int departmentId_ = -1;
    std::vector<vardomel::DomainLog> logs_;
    std::vector<TfrmEditPayment::Plan> plans_;

    QMenuBar* menuBar_ = nullptr;
    vardomel::DataGrid* dxDBGrid1 = nullptr;
    QComboBox* cbPlans = nullptr;
    QPushButton* btnAddperiod = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDeleteFLD = nullptr;
    QPushButton* btnCancel = nullptr;
};

// Opens the payments window for a department (the user's scope or a selected domain):
// created, loaded, run modally and freed. Nothing happens while the program objects are
// missing.
void OpenPaymentsWindow(QWidget& owner, int departmentId);
