#pragma once

#include "client/dialogs/uViewSettingsRules.h"
#include "data/uClasses.h"

#include <QDialog>

#include <functional>
#include <memory>

class QGroupBox;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TShellExt;
class TLvwSubs;
class TfrmArchParameters;
namespace vardomel {
class ValueListEditor;
}

// "Viewers and Editors settings": the file types registered for viewing and editing, and
// for the selected type its viewers and editors on this computer. Every change is written
// to the archive at once.
class TfrmViewSettings : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kWidth = 476;
    static constexpr int kHeight = 469;

    TfrmViewSettings(TfrmArchParameters& cache, const TLvwSubs& lvwSubs, QWidget* parent = nullptr);
    ~TfrmViewSettings() override;

    const TSHOWTYPE& SelectedRegistration() const { return *selected_; }

    // ---- event handlers, public so that tests can drive them ----
    void FormShow();
    void lvwFileTypesChange();
    void btnUpdExtentClick();
    void btnDelShowTypeClick();
    void ledViewersEditButtonClick(int grid, int row);
    void ledViewersValidate(int grid, int row, const QString& key);
    void btnAddClick();
    void btnDelViewerClick();
    void pgsEditorsChange(int tab);

    // ---- routines ----
    // A program chosen through the file dialog for the selected type; empty when cancelled.
    QString ChooseProgram();
    TSHOWTYPE* RegistrationOfRow(int grid, int row) const;
    // Writes the registration; the archive's result (0 when nothing was to be written).
    int SaveRegistration(int mode, const QString& name, const TSHOWTYPE* registration,
                         const QString& program);
    void FillGrids();
    int DeleteRegistration(int showTypeId);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildComponents();
    void ConnectHandlers();
    void FormCreate();
    void FillList(int selectShowTypeId);
    void FillGrid(vardomel::ValueListEditor& editor, int grid);
    // Inserts or updates the registration under the busy flag; the archive's result, shown
    // when it is an error.
    int WriteRegistration(bool insert, const TSHOWTYPE& record);
    void AfterWrite(int selectShowTypeId);
    int CurrentGrid() const;
    QString SelectedExtension() const;
    bool Busy() const;
    QString Tr(const QString& text) const;

    TfrmArchParameters& cache_;
    const TLvwSubs& lvwSubs_;
    std::unique_ptr<TShellExt> shellExt_;
    std::unique_ptr<TSHOWTYPE> selected_;
    bool filling_ = false;
    bool gridFilling_ = false;

    QTreeWidget* lvwFileTypes = nullptr;
    QPushButton* btnNewExtent = nullptr;
    QPushButton* btnDelShowType = nullptr;
    QGroupBox* grpSelExt = nullptr;
    QTabWidget* pgsEditors = nullptr;
    vardomel::ValueListEditor* ledViewers = nullptr;
    vardomel::ValueListEditor* ledEditors = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelViewer = nullptr;
    QPushButton* btnCancel = nullptr;
};

// The main window's "Viewers and editors" command: the window, shown modally.
std::function<void(QWidget& owner)> ViewerSettingsFactory();
