#pragma once

#include "client/dialogs/uGridTools.h"
#include "client/shell/uWindowFactories.h"
#include "data/uClasses.h"
#include "data/uSearchResultSet.h"

#include <QDialog>

#include <memory>
#include <vector>

class QMenuBar;
class QPushButton;
class TAboutBox;
class TLvwSubs;
class TdmXdb;
class TfrmArchParameters;

namespace vardomel {
class DataGrid;
}

// The search and presentation window: the documents of the current folder's subtree as one
// flat result set in LocalData, shown in a banded, groupable, filterable grid, with layouts,
// reports, saved result sets (".dxm") and the jump to a document in the main window.
class TfrmEQsearch : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 584;
    static constexpr int kHeight = 350;
    static constexpr int kBandWidth = 250;
    static constexpr int kHiddenBandWidth = 5;

    TfrmEQsearch(TfrmArchParameters& cache, TAboutBox& about, TdmXdb& xdb, const TLvwSubs& lvwSubs,
                 QWidget* parent = nullptr);
    ~TfrmEQsearch() override;

    // Builds the result set of the current folder's subtree on a worker, with a progress
    // dialog the user may cancel, then puts it into LocalData and builds the columns. False,
    // with LocalData and the grid left as they were, when the search was cancelled or failed.
    bool BuildLocalData();
    // Lets the user pick a result set file and loads it: 0 loaded, -1 cancelled or refused
    // (the grid keeps what it showed).
    int LoadDataset();
    void BuildColumns();

    vardomel::DataGrid& Grid() { return *dxDBGrid1; }

    // ---- handlers (the layout, view and report commands are the grid tools') ----
    void SeSkinButton2Click(); // Select
    void btnFilterClick();
    void btnRestoreDataClick();

    bool FilterFiltersDataset() const { return filterDataset_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildComponents();
    void BuildMenus();
    void BuildToolBar();
    void FormCreate();
    bool IsCrp() const;
    QString Tr(const char* text) const;

    TfrmArchParameters& cache_;
    TAboutBox& about_;
    TdmXdb& xdb_;
    const TLvwSubs& lvwSubs_;
    std::unique_ptr<TGridTools> tools_;
    std::vector<SearchAttributeDefinition> sharedDefinitions_;
    std::vector<SearchAttributeDefinition> libraryDefinitions_;
    bool filterDataset_ = true;

    QMenuBar* menuBar_ = nullptr;
    vardomel::DataGrid* dxDBGrid1 = nullptr;
    QPushButton* SeSkinButton2 = nullptr;
    QPushButton* SeSkinButton3 = nullptr;
};

// The main window's Search and Load snapshot: the window over the program's objects, run
// modally and freed; its modal result, or -1 when no result set was loaded.
std::function<int(QWidget& owner, SearchStart start)> SearchWindowFactory();
