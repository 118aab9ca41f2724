/*
 * Decides which commands and categories a logged-on category may use, recognises the password
 * markers of pending login changes, and carries out the users window's department, employee and
 * login writes. Every write goes through Run. Run refuses while the session cache is busy, holds
 * the busy flag and one archive operation around a lambda that calls TDbpack with ActingUser as
 * the acting employee, and on a non-negative result reloads the session's departments or employees
 * through the package. The moves read the current rows inside that same operation before writing.
 * A new employee is linked to the domain's owner groups within the write that creates it.
 */
#include "data/uEmployeeAdministration.h"

#include "data/uArchParameters.h"
#include "data/uCachedLookups.h"
#include "data/uDBpack.h"
#include "data/ulpkgArch.h"

#include <algorithm>

namespace {

// Category ids, compared with a logged-on user's category, with EMPMGR and with the Record.Id of
// the category parameters; kDomainFolderState is matched against FOLDLIFESTTUS when the domain
// folders are selected.
constexpr int kDomainManager = 1301;
constexpr int kSeniorUser = 1302;
constexpr int kUser = 1303;
constexpr int kAdministrator = 1307;
constexpr int kOperator = 1308;
constexpr int kDomainFolderState = 1502;

// The fixed start of a new employee's password: three capital letters.
constexpr char kPlaceholderPrefix[] = "NEW";

// The two categories that may give every command; CategoryMay adds kOperator for SetupUser alone.
bool KeepsPeople(int category)
{
    return category == kDomainManager || category == kAdministrator;
}

// The categories a user of the acting category may give; empty: every one.
std::vector<int> CategoriesLimitedTo(int actingCategory)
{
    // Example: an acting kAdministrator gets {kOperator}, so GrantableCategories keeps only the
    // item with that id; an acting kOperator or kUser gets the empty list, which
    // GrantableCategories reads as no limit.
    switch (actingCategory) {
    case kDomainManager:
        return {kSeniorUser, kUser};
    case kAdministrator:
        return {kOperator};
    default:
        return {};
    }
}

bool StartsWithWord(const TEMPLOYEE& employee, const QString& word)
{
    // A case-sensitive prefix test on the stored password text, so a marker word counts only at
    // the very start.
    return employee.EMPPASSWORD.str().startsWith(word);
}

// Walks up from the new parent: meeting the department means a move below itself. A chain
// that cannot be walked to its top counts as one.
bool WouldLieBelowItself(const TDeptmentList& departments, int departmentId, int newParentId)
{
    // Counts the ancestors visited, so a chain that never reaches a self-parented top or a missing
    // id still ends, and is then reported as a move below itself.
    int step = 0;
    for (const TDEPTMENT* above = departments.FindById(newParentId); above;
         above = departments.FindById(above->DEPTPARNTID)) {
        // Example: moving department 5 below 8 whose parent is 5: the walk meets 8, then 5, and
        // returns true; reaching a self-parented top or an id FindById cannot find allows the
        // move.
        if (above->DEPTID == departmentId || ++step > kMaxChainLength)
            return true;
        if (above->DEPTPARNTID == above->DEPTID)
            break;
    }
    return false;
}

} // namespace

bool CategoryMay(int category, EmpAdminCommand command)
{
    // Only SetupUser is open to operators; every other command, DismissUser included, needs a
    // domain manager or an administrator.
    if (command == EmpAdminCommand::SetupUser)
        return KeepsPeople(category) || category == kOperator;
    return KeepsPeople(category);
}

TDisplayStrings GrantableCategories(const TArchParameterList& parameters, int actingCategory)
{
    TDisplayStrings categories;
    // The whole UserCategory group is read first and then narrowed in place, so the order
    // ArchParameterGroupByName gives survives the filter.
    ArchParameterGroupByName(parameters, categories, kUserCategoryGroup);
    const std::vector<int> allowed = CategoriesLimitedTo(actingCategory);
    if (!allowed.empty())
        std::erase_if(categories, [&](const DisplayItem& item) {
            return std::find(allowed.begin(), allowed.end(), item.Record.Id) == allowed.end();
        });
    return categories;
}

bool HoldsPendingGrant(const TEMPLOYEE& employee)
{
    // The marker words are taken from TDbpack rather than kept in this file.
    return StartsWithWord(employee, TDbpack::PendingGrantWord());
}

bool HoldsPendingDrop(const TEMPLOYEE& employee)
{
    return StartsWithWord(employee, TDbpack::PendingDropWord());
}

QString NewEmployeePlaceholder(int buildNumber)
{
    // Built through the EMPPASSWORD column type and read back with str(), so the result is what
    // that column type makes of the text; for build 512 the text put in is NEW512.
    const decltype(TEMPLOYEE::EMPPASSWORD) placeholder(QLatin1String(kPlaceholderPrefix) +
                                                       QString::number(buildNumber));
    return placeholder.str();
}

// ---- the writes ----

EmployeeAdministration::EmployeeAdministration(TfrmArchParameters& cache, TlpkgArch& package)
    : cache_(cache), package_(package)
{
}

int EmployeeAdministration::ActingUser() const
{
    // The logged-on employee's id from the session cache is passed as the acting user to every
    // TDbpack write.
    return cache_.CurrentEmployee.EMPID;
}

template <typename Write>
int EmployeeAdministration::Run(Write write, void (EmployeeAdministration::*reload)())
{
    // A second write while one is running is refused before anything starts, returning kBusy
    // without a reload.
    if (cache_.Busy)
        return TDbpack::kBusy;
    int result = 0;
    {
        // The busy flag and the archive operation last only for this inner block; the write's
        // result passes through operation.Finish, and Finish's return is what the caller gets.
        BusyScope busy(cache_.Busy);
        TDbpack& dbpack = cache_.Dbpack();
        TDbpack::OperationScope operation(dbpack);
        result = operation.Finish(write(dbpack));
    }
    // The reload runs after both scopes have ended and only on success, so a refused or failed
    // write leaves the cached departments or employees as they were.
    if (result >= 0)
        (this->*reload)();
    return result;
}

void EmployeeAdministration::ReloadDepartments()
{
    // Replaces the session's department cache with the package's current list; Run calls this
    // after department writes.
    package_.GetDepartments(&cache_.DepartmentCache);
}

void EmployeeAdministration::ReloadEmployees()
{
    package_.GetEmployees(&cache_.EmployeeCache);
}

int EmployeeAdministration::NewDepartment(const TDEPTMENT& parent, const QString& shortName,
                                          const QString& name)
{
    return Run(
        [&](TDbpack& dbpack) {
            // The new department takes the parent's manager; the returned id or error code becomes
            // Run's result.
            return dbpack.NewDepartment(ActingUser(), parent.DEPTID, parent.DEPTMANGRID, shortName,
                                        name);
        },
        &EmployeeAdministration::ReloadDepartments);
}

int EmployeeAdministration::UpdateDepartment(const TDEPTMENT& department, const QString& shortName,
                                             const QString& name)
{
    return Run(
        [&](TDbpack& dbpack) {
            // Parent and manager are written from the caller's copy of the department; only the
            // two names change.
            return dbpack.UpdateDepartment(ActingUser(), department.DEPTID, department.DEPTPARNTID,
                                           department.DEPTMANGRID, shortName, name);
        },
        &EmployeeAdministration::ReloadDepartments);
}

int EmployeeAdministration::MoveDepartment(int departmentId, int newParentId)
{
    return Run(
        [&](TDbpack& dbpack) {
            // The departments are read fresh inside the operation, so the existence check, the
            // cycle check and the columns written back all use the archive's present rows.
            TDeptmentList current;
            if (const int read = dbpack.GetDepartments(current); read < 0)
                return read;
            const TDEPTMENT* moved = current.FindById(departmentId);
            if (!moved || !current.FindById(newParentId))
                return TDbpack::kMissingRecord;
            if (WouldLieBelowItself(current, departmentId, newParentId))
                return TDbpack::kDestinationInSource;
            // Only the parent changes; manager, short name and name come from the freshly read
            // row.
            return dbpack.UpdateDepartment(ActingUser(), departmentId, newParentId,
                                           moved->DEPTMANGRID, moved->DEPTSHRT.str(),
                                           moved->DEPTNAME.str());
        },
        &EmployeeAdministration::ReloadDepartments);
}

int EmployeeAdministration::DeleteDepartment(int departmentId)
{
    return Run(
        [&](TDbpack& dbpack) { return dbpack.DeleteEmptyDepartment(ActingUser(), departmentId); },
        &EmployeeAdministration::ReloadDepartments);
}

std::vector<int> EmployeeAdministration::DomainOwnerGroups()
{
    // Without a scope department for the logged-on employee there are no groups, and a new
    // employee then gets no memberships.
    const TDEPTMENT* scope = ScopeDeptment(cache_.CurrentEmployee, cache_.DepartmentCache);
    if (!scope)
        return {};
    TDbpack& dbpack = cache_.Dbpack();
    TDbpack::RightsSkipped noRights(dbpack);
    TFolderList domainFolders;
    // Domain folders are those whose FOLDSUCSORID is the scope department's id and whose
    // FOLDLIFESTTUS is kDomainFolderState; the WRID of every owner row on each of them is
    // collected.
    dbpack.SelectByFilter(TDbpack::FOLDERS_CODE,
                          QStringLiteral("FOLDSUCSORID = %1 AND FOLDLIFESTTUS = %2")
                              .arg(scope->DEPTID)
                              .arg(kDomainFolderState),
                          domainFolders);
    std::vector<int> groups;
    for (const auto& folder : domainFolders) {
        TOwnerList owners;
        dbpack.SelectByFilter(TDbpack::OWNERS_CODE,
                              QStringLiteral("WRMASTER = %1").arg(folder->FOLDID), owners);
        for (const auto& owner : owners)
            groups.push_back(owner->WRID);
    }
    return groups;
}

EmployeeAdministration::NewEmployeeResult
EmployeeAdministration::NewEmployee(int departmentId, const EmployeeTexts& texts)
{
    NewEmployeeResult outcome;
    outcome.EmployeeId = Run(
        [&](TDbpack& dbpack) {
            // No user name, the placeholder password from the archive's build number, and 0 in the
            // category position.
            const int employeeId =
                dbpack.NewEmployee(ActingUser(), texts.ShortName, QString(),
                                   NewEmployeePlaceholder(dbpack.BuildNumber), texts.Name,
                                   texts.Address, texts.Phone, texts.Position, 0, departmentId);
            // Zero or a negative code means no employee was created: it is returned at once, so no
            // memberships are tried and Run skips the reload.
            if (employeeId <= 0)
                return employeeId;
            // DomainOwnerGroups runs within this same operation; a failed membership is only
            // recorded, the loop goes on, and the employee's id is still the result.
            for (const int group : DomainOwnerGroups()) {
                const int linked = dbpack.NewOwnership(ActingUser(), employeeId, group);
                if (linked < 0)
                    outcome.MembershipErrors.push_back(linked);
            }
            return employeeId;
        },
        &EmployeeAdministration::ReloadEmployees);
    return outcome;
}

int EmployeeAdministration::UpdateEmployee(const TEMPLOYEE& employee, const EmployeeTexts& texts,
                                           int departmentId)
{
    return Run(
        [&](TDbpack& dbpack) {
            // Login, password and EMPMGR come from the caller's copy, so only the texts and the
            // department change.
            return dbpack.UpdateEmployee(ActingUser(), employee.EMPID, texts.ShortName,
                                         employee.EMPUSERNAME.str(), employee.EMPPASSWORD.str(),
                                         texts.Name, texts.Address, texts.Phone, texts.Position,
                                         employee.EMPMGR, departmentId);
        },
        &EmployeeAdministration::ReloadEmployees);
}

int EmployeeAdministration::MoveEmployee(int employeeId, int departmentId)
{
    return Run(
        [&](TDbpack& dbpack) {
            // Both rows are read by id within the operation; a read error is returned as it is,
            // and an empty result becomes kMissingRecord.
            TEmployeeList current;
            if (const int read = dbpack.SelectByFilter(
                    TDbpack::EMPLOYEES_CODE, QStringLiteral("EMPID = %1").arg(employeeId), current);
                read < 0)
                return read;
            TDeptmentList target;
            if (const int read =
                    dbpack.SelectByFilter(TDbpack::DEPTMENTS_CODE,
                                          QStringLiteral("DEPTID = %1").arg(departmentId), target);
                read < 0)
                return read;
            if (current.empty() || target.empty())
                return TDbpack::kMissingRecord;
            const TEMPLOYEE& e = *current.front();
            // Every column except the department is written back from the freshly read row.
            return dbpack.UpdateEmployee(ActingUser(), employeeId, e.EMPSHRTNAME.str(),
                                         e.EMPUSERNAME.str(), e.EMPPASSWORD.str(), e.EMPNAME.str(),
                                         e.EMPADDRESS.str(), e.EMPPHONE.str(), e.EMPOSITION.str(),
                                         e.EMPMGR, departmentId);
        },
        &EmployeeAdministration::ReloadEmployees);
}

int EmployeeAdministration::DeleteEmployee(int employeeId)
{
    return Run([&](TDbpack& dbpack) { return dbpack.DeleteEmployee(ActingUser(), employeeId); },
               &EmployeeAdministration::ReloadEmployees);
}

int EmployeeAdministration::GiveLogin(int employeeId, const QString& login, int category)
{
    return Run(
        [&](TDbpack& dbpack) {
            // Upper-casing, trimming and the length check are left to CreateUser.
            return dbpack.CreateUser(ActingUser(), employeeId, login, category);
        },
        &EmployeeAdministration::ReloadEmployees);
}

int EmployeeAdministration::DismissLogin(const TEMPLOYEE& employee)
{
    return Run(
        [&](TDbpack& dbpack) {
            // Empty login and password and 0 for the category; the other texts and the department
            // come from the caller's copy.
            return dbpack.UpdateEmployee(ActingUser(), employee.EMPID, employee.EMPSHRTNAME.str(),
                                         QString(), QString(), employee.EMPNAME.str(),
                                         employee.EMPADDRESS.str(), employee.EMPPHONE.str(),
                                         employee.EMPOSITION.str(), 0, employee.EMPDEPTID);
        },
        &EmployeeAdministration::ReloadEmployees);
}
