/*
 * Holds the users window's command handlers and the Users command that opens the window. Each
 * handler first checks Allowed (the user's category permits the command and, except for cutting,
 * nothing else is running), then checks the selection and the edited values and refuses with a
 * message when they are wrong. It then calls EmployeeAdministration, stops at a negative result
 * through Succeeded, reads the affected records back from the caches and refills the tree around
 * them. The clipboard handlers keep at most one cut record and move it into the selected
 * department on paste.
 */
#include "client/common/program.h"
#include "client/common/uListViews.h"
#include "client/common/uPics.h"
#include "client/dialogs/uFrmEmpAdmin.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "platform/core/messageseam.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/valuelisteditor.h"

#include <QGroupBox>
#include <QToolButton>

namespace Box = vardomel::MessageBoxSeam;

namespace {

// These are the same ledUser rows that FormCreate sets up: the category first, the login name
// second.
constexpr int kCategoryRow = 0;
constexpr int kLoginNameRow = 1;
// The category cell is cut to this many characters before it is matched against the category
// texts.
constexpr int kCategoryCellWidth = 30;
// This category is used when the matched entry's parameter row id is not above 0.
constexpr int kFallbackCategory = 1301;

} // namespace

// ---- shared steps ----

int TfrmEmpAdmin::Category() const
{
    return cache_.CurrentEmployee.EMPMGR;
}

bool TfrmEmpAdmin::Allowed(EmpAdminCommand command) const
{
    const bool cutting =
        command == EmpAdminCommand::CutDepartment || command == EmpAdminCommand::CutEmployee;
    // For example, cutting is still allowed while cache_.Busy is set, but creating a department is
    // not.
    return CategoryMay(Category(), command) && (cutting || !cache_.Busy);
}

void TfrmEmpAdmin::Refuse(const QString& text, QWidget* focus) const
{
    cache_.msgWarning(text, Box::Error, Box::Abort);
    if (focus)
        focus->setFocus();
}

bool TfrmEmpAdmin::Succeeded(int result) const
{
    // Results of 0 or above count as success and may carry an id, such as that of a new department
    // or employee.
    if (result >= 0)
        return true;
    // A busy result fails silently; every other negative result is shown as an archive error.
    if (result != TDbpack::kBusy)
        cache_.Dbpack().ShowError(result);
    return false;
}

EmployeeTexts TfrmEmpAdmin::EmployeeRows() const
{
    // The order matches the rows: short name, long name, position, address, phone.
    return {ledEmp->Value(0).trimmed(), ledEmp->Value(1).trimmed(), ledEmp->Value(2).trimmed(),
            ledEmp->Value(3).trimmed(), ledEmp->Value(4).trimmed()};
}

// ---- departments ----

void TfrmEmpAdmin::btNewClick(QObject* sender)
{
    const bool editing = sender == btnUpdDept;
    if (!Allowed(editing ? EmpAdminCommand::EditDepartment : EmpAdminCommand::NewDepartment))
        return;
    // Without a selected department, the click does nothing and shows no message.
    if (SelectedDepartment.DEPTID <= 0)
        return;
    // Departments whose id is below kFirstEditableDepartment can be used as parents but cannot be
    // edited.
    if (editing && SelectedDepartment.DEPTID < kFirstEditableDepartment)
        return;
    const QString shortName = ledDpt->Value(0).trimmed();
    if (shortName.isEmpty()) {
        Refuse(Tr("Enter department name."), ledDpt);
        return;
    }
    const QString name = ledDpt->Value(1).trimmed();
    const int result = editing
                           ? administration_.UpdateDepartment(SelectedDepartment, shortName, name)
                           : administration_.NewDepartment(SelectedDepartment, shortName, name);
    if (!Succeeded(result))
        return;
    // A new department's id is the result itself, so the tree is refilled with the new department
    // marked.
    SelectDepartment(editing ? SelectedDepartment.DEPTID : result);
    FillTree(SelectedDepartment.DEPTID, SelectedEmployee.EMPID);
}

void TfrmEmpAdmin::btnDeleteClick()
{
    if (!Allowed(EmpAdminCommand::DeleteDepartment) ||
        SelectedDepartment.DEPTID < kFirstEditableDepartment)
        return;
    // After deleting, both selections are reset, and FillTree falls back to its default node for
    // the emptied ids.
    if (!Succeeded(administration_.DeleteDepartment(SelectedDepartment.DEPTID)))
        return;
    SelectedDepartment.InitDeptment();
    SelectedEmployee.InitEmployee();
    FillTree(SelectedDepartment.DEPTID, SelectedEmployee.EMPID);
}

// ---- employees ----

void TfrmEmpAdmin::btNewEClick(QObject* sender)
{
    const bool editing = sender == btnUpdateE;
    if (!Allowed(editing ? EmpAdminCommand::EditEmployee : EmpAdminCommand::NewEmployee))
        return;
    if (SelectedDepartment.DEPTID <= 0)
        return;
    const EmployeeTexts texts = EmployeeRows();
    if (texts.ShortName.isEmpty()) {
        Refuse(Tr("Enter Employee name."), ledEmp);
        return;
    }
    int employeeId = -1;
    if (editing) {
        if (SelectedEmployee.EMPID < 0) {
            Refuse(Tr("Error while editing of employee data."));
            return;
        }
        employeeId =
            administration_.UpdateEmployee(SelectedEmployee, texts, SelectedDepartment.DEPTID);
    } else {
        const auto created = administration_.NewEmployee(SelectedDepartment.DEPTID, texts);
        // Membership errors are shown one by one, but the employee id is still used, so a created
        // employee gets selected.
        for (const int error : created.MembershipErrors)
            cache_.Dbpack().ShowError(error);
        employeeId = created.EmployeeId;
    }
    if (!Succeeded(employeeId))
        return;
    SelectEmployee(employeeId);
    FillTree(SelectedDepartment.DEPTID, SelectedEmployee.EMPID);
}

void TfrmEmpAdmin::btnDelEmpClick()
{
    if (!Allowed(EmpAdminCommand::DeleteEmployee))
        return;
    const TEMPLOYEE& e = SelectedEmployee;
    const QString quoted = Tr("Employee \"") + e.EMPSHRTNAME.str();
    // The checks run in this order: an employee with a login is refused first, then a missing
    // selection, then an id below kFirstDeletableEmployee.
    if (!e.EMPUSERNAME.str().trimmed().isEmpty()) {
        Refuse(quoted + Tr("\" is registered DB user  ") + Tr("and may not be removed."));
        return;
    }
    if (e.EMPID < 0) {
        Refuse(Tr("Error while deleting employee."));
        return;
    }
    if (e.EMPID < kFirstDeletableEmployee) {
        Refuse(quoted + Tr("\" is predifined  ") + Tr("and may not be removed."));
        return;
    }
    if (!Succeeded(administration_.DeleteEmployee(e.EMPID)))
        return;
    SelectedEmployee.InitEmployee();
    FillTree(SelectedDepartment.DEPTID, SelectedEmployee.EMPID);
}

// ---- logins ----

void TfrmEmpAdmin::btnSetUserClick()
{
    if (!Allowed(EmpAdminCommand::SetupUser))
        return;
    if (SelectedEmployee.EMPID < 0) {
        Refuse(Tr("Error while editing of employee."));
        return;
    }
    const QString categoryText = ledUser->Value(kCategoryRow).left(kCategoryCellWidth);
    const auto entry =
        std::find_if(categories_.begin(), categories_.end(),
                     [&](const DisplayItem& item) { return item.Text == categoryText; });
    if (categoryText.isEmpty() || entry == categories_.end()) {
        Refuse(Tr("Enter category."), ledUser);
        return;
    }
    // The login is trimmed and upper-cased, so " jsmith " is sent as "JSMITH".
    const int category = entry->Record.Id > 0 ? entry->Record.Id : kFallbackCategory;
    // Not cut to the column: a login longer than it is refused by the archive.
    const QString login = ledUser->Value(kLoginNameRow).trimmed().toUpper();
    if (login.isEmpty()) {
        Refuse(Tr("Enter user name."), ledUser);
        return;
    }
    const int result = administration_.GiveLogin(SelectedEmployee.EMPID, login, category);
    if (!Succeeded(result))
        return;
    // Reading the employee back brings in its new EMPMGR, so ShowLogin locks the login rows after
    // the refill.
    SelectEmployee(SelectedEmployee.EMPID);
    FillTree(SelectedDepartment.DEPTID, SelectedEmployee.EMPID);
}

void TfrmEmpAdmin::btnDropUserClick()
{
    if (!Allowed(EmpAdminCommand::DismissUser))
        return;
    // Users cannot dismiss their own login; this check comes before the check for a missing
    // selection.
    if (SelectedEmployee.EMPID >= 0 && SelectedEmployee.EMPID == cache_.CurrentEmployee.EMPID) {
        Refuse(Tr("You may not edit your own profile."));
        return;
    }
    if (SelectedEmployee.EMPID < 0) {
        Refuse(Tr("Error while editing of employee."));
        return;
    }
    if (!Succeeded(administration_.DismissLogin(SelectedEmployee)))
        return;
    SelectEmployee(SelectedEmployee.EMPID);
    FillTree(SelectedDepartment.DEPTID, SelectedEmployee.EMPID);
}

// ---- the clipboard ----

void TfrmEmpAdmin::btnStrtRelocDepClick()
{
    if (!Allowed(EmpAdminCommand::CutDepartment) ||
        SelectedDepartment.DEPTID < kFirstEditableDepartment)
        return;
    // A cut replaces whatever was on the clipboard, so at most one record is held.
    CutDepartment.CopyDeptment(SelectedDepartment);
    CutEmployee.InitEmployee();
    ShowClipboard();
}

void TfrmEmpAdmin::btnStrtRelocEMPClick()
{
    if (!Allowed(EmpAdminCommand::CutEmployee) || SelectedEmployee.EMPID < kFirstMovableEmployee)
        return;
    CutEmployee.CopyEmployee(SelectedEmployee);
    CutDepartment.InitDeptment();
    ShowClipboard();
}

void TfrmEmpAdmin::btnEndRelocClick()
{
    if (!Allowed(EmpAdminCommand::Paste) || SelectedDepartment.DEPTID < 0)
        return;
    // A cut department takes precedence; with neither record above 0, the paste does nothing.
    const bool department = CutDepartment.DEPTID > 0;
    if (!department && CutEmployee.EMPID <= 0)
        return;
    const int target = SelectedDepartment.DEPTID;
    const int result = department ? administration_.MoveDepartment(CutDepartment.DEPTID, target)
                                  : administration_.MoveEmployee(CutEmployee.EMPID, target);
    if (!Succeeded(result))
        return;
    // The moved record is selected, so the refill marks it in its new place.
    if (department) {
        SelectDepartment(CutDepartment.DEPTID);
    } else {
        SelectEmployee(CutEmployee.EMPID);
    }
    CutDepartment.InitDeptment();
    CutEmployee.InitEmployee();
    ShowClipboard();
    FillTree(SelectedDepartment.DEPTID, SelectedEmployee.EMPID);
}

void TfrmEmpAdmin::pnlClipButtonClick()
{
    // Rolling the panel up empties the clipboard; opening it only shows the panel, even when there
    // is nothing to paste.
    const bool rolledUp = !pnlClip->isChecked();
    if (rolledUp) {
        CutDepartment.InitDeptment();
        CutEmployee.InitEmployee();
        ShowClipboard();
    } else {
        SetClipboardRolledUp(false);
    }
}

// ---- status bar ----

void TfrmEmpAdmin::btnRefrashClick()
{
    // Both caches are reloaded before the tree is refilled around the current ids.
    administration_.ReloadDepartments();
    administration_.ReloadEmployees();
    RefreshDepartmentTree();
}

void TfrmEmpAdmin::btnCancelClick()
{
    // close() goes through closeEvent, which sets Filling.
    close();
}

// ---- the Users command ----

std::function<void(QWidget& owner)> EmpAdminOpener()
{
    return [](QWidget& owner) {
        const vardomel::ProgramObjects& program = vardomel::Program();
        TfrmArchParameters* cache = program.frmArchParameters;
        // Without the program objects, a connection, or while something else is running, the
        // command returns silently.
        if (!cache || !program.lpkgArch || !program.LvwSubs || !cache->Connected() || cache->Busy)
            return;
        // The window lives on the stack with owner as its parent; it is filled before running
        // modally and freed when the lambda returns.
        TfrmEmpAdmin window(*cache, *program.lpkgArch, *program.LvwSubs,
                            program.frmPics ? &program.frmPics->imlUsers : nullptr, &owner);
        window.RefreshDepartmentTree();
        vardomel::ModalSeam::Run(window);
    };
}
