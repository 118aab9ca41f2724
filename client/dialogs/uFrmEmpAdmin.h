#pragma once

#include "data/uClasses.h"
#include "data/uEmployeeAdministration.h"
#include "data/uRecordLists.h"

#include <QDialog>
#include <QString>

#include <functional>

class QGroupBox;
class QPlainTextEdit;
class QToolButton;
class QPushButton;
class TLvwSubs;
class TfrmArchParameters;
class TlpkgArch;
namespace vardomel {
class ImageList;
class TwoPictureTree;
class ValueListEditor;
} // namespace vardomel

// The users window: the department tree of the user's part of the organisation with the
// employees under their departments; new, edit, delete, cut and paste of departments and
// employees; and logins given and dismissed. Every change is written at once.
class TfrmEmpAdmin : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kWidth = 529;
    static constexpr int kHeight = 454;

    // userImages: the pictures of the tree's nodes (may be null).
    TfrmEmpAdmin(TfrmArchParameters& cache, TlpkgArch& package, const TLvwSubs& lvwSubs,
                 const vardomel::ImageList* userImages, QWidget* parent = nullptr);
    ~TfrmEmpAdmin() override;

    // Refills the tree and selects SelectedDepartment and SelectedEmployee again.
    void RefreshDepartmentTree();

    // The department selected in the tree, or the department of the selected employee.
    TDEPTMENT SelectedDepartment;
    // The employee selected in the tree; EMPID -1 when a department is selected.
    TEMPLOYEE SelectedEmployee;
    // The clipboard: at most one of them holds something (id above 0).
    TDEPTMENT CutDepartment;
    TEMPLOYEE CutEmployee;
    // Set while the tree is refilled and once the window closes.
    bool Filling = false;

    // ---- event handlers, public so that tests and the modal seam can drive them ----
    void tvwDEPARTChange();
    void btNewClick(QObject* sender);  // New and Edit department
    void btnDeleteClick();             // Delete department
    void btNewEClick(QObject* sender); // New and Edit employee
    void btnDelEmpClick();
    void btnSetUserClick();
    void btnDropUserClick();
    void btnStrtRelocDepClick();
    void btnStrtRelocEMPClick();
    void btnEndRelocClick(); // Paste
    void pnlClipButtonClick();
    void btnRefrashClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildComponents();
    void BuildTreeSide();
    void BuildDepartmentPanel();
    void BuildEmployeePanel();
    void BuildLoginPanel();
    void BuildStatusBar();
    void ConnectHandlers();
    void FormCreate();

    void FillTree(int departmentId, int employeeId);
    void ShowSelection();
    void ShowLogin();
    void ClearDisplay();
    void ShowClipboard();
    void SetClipboardRolledUp(bool rolledUp);

    // The category fits the command and, except for cutting, nothing else runs.
    bool Allowed(EmpAdminCommand command) const;
    int Category() const;
    EmployeeTexts EmployeeRows() const;
    // SelectedEmployee and SelectedDepartment from the caches (both emptied when missing).
    void SelectEmployee(int employeeId);
    void SelectDepartment(int departmentId);
    // Shows the error and gives the list the focus.
    void Refuse(const QString& text, QWidget* focus = nullptr) const;
    // Shows an archive error; false for it, true for a success.
    bool Succeeded(int result) const;
    QString Tr(const char* text) const;

    TfrmArchParameters& cache_;
    const TLvwSubs& lvwSubs_;
    EmployeeAdministration administration_;
    const vardomel::ImageList* userImages_;
    // The categories offered, each naming its parameter row.
    TDisplayStrings categories_;

    vardomel::TwoPictureTree* tvwDEPART = nullptr;
    QGroupBox* pnlClip = nullptr;
    QPlainTextEdit* memClip = nullptr;
    QToolButton* btnEndReloc = nullptr;
    QGroupBox* pnlshowAll = nullptr;
    vardomel::ValueListEditor* ledDpt = nullptr;
    QToolButton* btnnewDept = nullptr;
    QToolButton* btnUpdDept = nullptr;
    QToolButton* btnStrtRelocDep = nullptr;
    QToolButton* btnDelete = nullptr;
    QGroupBox* pnlEmpl = nullptr;
    vardomel::ValueListEditor* ledEmp = nullptr;
    QToolButton* btNewE = nullptr;
    QToolButton* btnUpdateE = nullptr;
    QToolButton* btnStrtRelocEMP = nullptr;
    QToolButton* btnDelEmp = nullptr;
    QGroupBox* pnlPass = nullptr;
    vardomel::ValueListEditor* ledUser = nullptr;
    QToolButton* btnSetUser = nullptr;
    QToolButton* btnDropUser = nullptr;
    QToolButton* btnRefrash = nullptr;
    QPushButton* btnCancel = nullptr;
};

// The Users command of both programs: nothing while nobody is logged on or something else
// runs; otherwise the window over the program's objects, filled, run modally and freed.
std::function<void(QWidget& owner)> EmpAdminOpener();
