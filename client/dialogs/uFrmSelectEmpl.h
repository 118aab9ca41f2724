#pragma once

#include "data/uClasses.h"
#include "data/uEmployeePicking.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QGroupBox;
class QPushButton;
class QTreeWidgetItem;
class TLvwSubs;
class TfrmArchParameters;
class TfrmPics;
namespace vardomel {
class TwoPictureTree;
class ValueListEditor;
} // namespace vardomel

// The employee picker of the access window: the department tree of the user's domain, the
// employees of the chosen department who qualify for the purpose (a drawer's new manager, new
// members, personal access to a folder or a document), and the data of the employee last
// clicked. Apply writes the choice and closes the picker.
class TfrmSelectEmpl : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kWidth = 584;
    static constexpr int kHeight = 469;

    TfrmSelectEmpl(TfrmArchParameters& cache, const TfrmPics& pics, const TLvwSubs& lvwSubs,
                   QWidget* parent = nullptr);
    ~TfrmSelectEmpl() override;

    // The access window's folder (for a document its folder), governing group and document.
    void SetCopies(const TFOLDER& folder, const TOWNERS& group, const TDOCUMENT& document);
    // The mode when the picker can serve it, else -1 (the picker is then not shown).
    int PrepareMode(int mode);
    const EmployeePicking& Picking() const { return picking_; }

    // ---- event handlers, public so that tests and the modal seam can drive them ----
    void tvwDEPARTChange(QTreeWidgetItem* node);
    void lvwEMPLOYEESChange();
    void btUpdGroupClick();
    void pnlEmplListRollup();

    void FillDepartments();
    void FillCandidates();
    void ShowEmployee();

protected:
    void showEvent(QShowEvent* event) override; // centred on the screen
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildComponents();
    void ConnectHandlers();
    void FormCreate();
    std::vector<int> SelectedEmployees() const;
    QString Tr(const char* text) const;

    TfrmArchParameters& cache_;
    const TfrmPics& pics_;
    const TLvwSubs& lvwSubs_;
    EmployeePicking picking_;
    int filling_ = 0;
    bool listFilling_ = false;
    QStringList dataLabels_; // the seven translated labels of the data pane

    vardomel::TwoPictureTree* tvwDEPART = nullptr;
    QGroupBox* pnlEmplList = nullptr;
    vardomel::TwoPictureTree* lvwEMPLOYEES = nullptr;
    QGroupBox* pnlEmpl = nullptr;
    vardomel::ValueListEditor* ledEmp = nullptr;
    QPushButton* btUpdGroup = nullptr;
    QPushButton* btnCancel = nullptr;
};
