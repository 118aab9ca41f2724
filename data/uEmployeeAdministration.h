#pragma once

#include "data/uClasses.h"
#include "data/uRecordLists.h"

#include <QString>

#include <vector>

class TfrmArchParameters;
class TlpkgArch;

// What the users window (departments, employees and their logins) asks of the archive and
// of the categories, apart from its controls.

// The commands of the users window.
enum class EmpAdminCommand
{
    NewDepartment,
    EditDepartment,
    DeleteDepartment,
    CutDepartment,
    NewEmployee,
    EditEmployee,
    DeleteEmployee,
    CutEmployee,
    Paste,
    SetupUser,
    DismissUser,
};

// Whether a logged-on user of the category may give the command at all: domain managers
// (1301) and administrators (1307) keep departments and employees; operators (1308) only
// give logins.
bool CategoryMay(int category, EmpAdminCommand command);

// The UserCategory parameters (group 13) that a user of the acting category may give, sorted
// by name: a domain manager 1302 and 1303, an administrator 1308, everyone else every
// category whose PARAVALUE is not 0.
inline constexpr int kUserCategoryGroup = 13;
TDisplayStrings GrantableCategories(const TArchParameterList& parameters, int actingCategory);

// The markers a stored password may start with while a login is being granted or dropped,
// and the password of a new employee who has no login yet.
bool HoldsPendingGrant(const TEMPLOYEE& employee);
bool HoldsPendingDrop(const TEMPLOYEE& employee);
QString NewEmployeePlaceholder(int buildNumber);

// Department and employee ids below these are the archive's own: kept, never cut or deleted.
inline constexpr int kFirstEditableDepartment = 200;
inline constexpr int kFirstDeletableEmployee = 200;
inline constexpr int kFirstMovableEmployee = 100;

// The five texts of an employee that the window edits.
struct EmployeeTexts
{
    QString ShortName;
    QString Name;
    QString Position;
    QString Address;
    QString Phone;
};

// The writes of the users window. Each is one archive operation under the busy flag, with
// the logged-on employee as the acting user; a successful write reloads the departments or
// employees of the session cache from the archive, a failed one leaves them as they were.
// Results are 0 or more (an id) on success, else minus an archive error code; kBusy (from
// TDbpack) means nothing was tried.
class EmployeeAdministration
{
public:
    EmployeeAdministration(TfrmArchParameters& cache, TlpkgArch& package);

    // The new department's id below the parent, with the parent's manager.
    int NewDepartment(const TDEPTMENT& parent, const QString& shortName, const QString& name);
    int UpdateDepartment(const TDEPTMENT& department, const QString& shortName,
                         const QString& name);
    // The moves change the parent or the department and nothing else: every other column is
    // written as the archive holds it now, so a copy taken earlier can never be written back.
    // kMissingRecord when the department or the new parent is gone; kDestinationInSource
    // when the new parent is the department itself or one of its sub-departments (or the
    // parent chain cannot be walked to its top).
    int MoveDepartment(int departmentId, int newParentId);
    // Only an empty department: kDependentObjects while employees or sub-departments are in it.
    int DeleteDepartment(int departmentId);

    struct NewEmployeeResult
    {
        int EmployeeId = 0; // the new EMPID, or the error code
        // The codes of the memberships that could not be written; the employee stays.
        std::vector<int> MembershipErrors;
    };
    // A new employee without login in the department, made a member of the owner groups on
    // the domain folders of the logged-on user's scope department.
    NewEmployeeResult NewEmployee(int departmentId, const EmployeeTexts& texts);
    // The employee's texts and department; login, password and category unchanged.
    int UpdateEmployee(const TEMPLOYEE& employee, const EmployeeTexts& texts, int departmentId);
    // kMissingRecord when the employee or the department is gone.
    int MoveEmployee(int employeeId, int departmentId);
    // Refused with kGroupManagerNotDismissed for a manager of an owner group or the holder of
    // an edit lock.
    int DeleteEmployee(int employeeId);

    // Gives the employee the login (upper-cased and trimmed; also the first password) and
    // the category. A login longer than its column is refused before anything is written.
    int GiveLogin(int employeeId, const QString& login, int category);
    // Empties the employee's login and password and sets the category to 0.
    int DismissLogin(const TEMPLOYEE& employee);

    void ReloadDepartments();
    void ReloadEmployees();

private:
    int ActingUser() const;
    // Runs write as one operation under the busy flag; then reload when it succeeded.
    template <typename Write> int Run(Write write, void (EmployeeAdministration::*reload)());
    // The owner groups on the domain folders of the logged-on user's scope department.
    std::vector<int> DomainOwnerGroups();

    TfrmArchParameters& cache_;
    TlpkgArch& package_;
};
