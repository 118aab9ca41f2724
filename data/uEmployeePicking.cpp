/*
 * Backs the employee picker: PrepareMode checks the copied folder, group and document and fixes
 * the mode; the Choose and Click methods move the current department and employee along the
 * session cache; Candidates lists who may be picked; and Apply writes the picks. Qualifies is the
 * one test shared by listing and writing, and it reads rights, memberships and personal-access
 * teams from the cached lists. Before writing, Apply checks the acting user's permissions again
 * through AccessManagement and takes the manager from the cached group, so a group changed since
 * the picker opened is caught. When any write succeeded, the folder's children are reloaded.
 */
#include "data/uEmployeePicking.h"

#include "data/uAccessManagement.h"
#include "data/uArchParameters.h"
#include "data/uCachedLookups.h"
#include "data/uDBpack.h"
#include "data/uRecordLists.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Qualifies requires a rights level strictly above this value.
constexpr int kNoAccess = 200;

bool CategoryIn(int category, std::initializer_list<int> categories)
{
    return std::find(categories.begin(), categories.end(), category) != categories.end();
}

} // namespace

EmployeePicking::EmployeePicking(TfrmArchParameters& cache) : cache_(cache), dbpack_(cache.Dbpack())
{
}

int EmployeePicking::PrepareMode(int mode)
{
    // Example: mode 2 with Group.WRMASTER 40 and Folder.FOLDID 41 is refused, since a drawer's
    // group must sit on that folder; modes 3 and 4 skip that test. A refusal returns before any
    // member is touched.
    const bool known = Folder.FOLDID > 0 && Group.WRID > 0;
    const bool drawerMode = mode == kNewManager || mode == kNewMembers;
    if (!known || mode < kNewManager || mode > kDocumentAccess ||
        (drawerMode && Group.WRMASTER != Folder.FOLDID))
        return kRefused;
    Mode = mode;
    // Recorded before any click can change Group.WREMPID; Candidates always leaves this employee
    // out.
    groupManager_ = Group.WREMPID;
    Employee.InitEmployee();
    Department.InitDeptment();
    // Mode 1 starts on the current manager and that manager's department when they are cached;
    // otherwise both stay cleared.
    if (mode == kNewManager) {
        if (const TEMPLOYEE* manager = FindEmployeeById(cache_.EmployeeCache, Group.WREMPID)) {
            Employee.CopyEmployee(*manager);
            if (const TDEPTMENT* department =
                    FindDeptmentById(cache_.DepartmentCache, manager->EMPDEPTID))
                Department.CopyDeptment(*department);
        }
    }
    return mode;
}

void EmployeePicking::ChooseDepartment(int departmentId)
{
    if (const TDEPTMENT* department = FindDeptmentById(cache_.DepartmentCache, departmentId))
        Department.CopyDeptment(*department);
    else
        Department.InitDeptment();
    Employee.InitEmployee();
}

bool EmployeePicking::ChooseEmployeeNode(int employeeId)
{
    const TEMPLOYEE* employee = FindEmployeeById(cache_.EmployeeCache, employeeId);
    const TDEPTMENT* department =
        employee ? FindDeptmentById(cache_.DepartmentCache, employee->EMPDEPTID) : nullptr;
    // A missing employee, or one whose department is not cached, returns false and leaves both
    // copies as they were.
    if (!department)
        return false;
    Department.CopyDeptment(*department);
    Employee.CopyEmployee(*employee);
    return true;
}

void EmployeePicking::ClickEmployee(int employeeId)
{
    const TEMPLOYEE* employee = FindEmployeeById(cache_.EmployeeCache, employeeId);
    if (!employee) {
        Employee.InitEmployee();
        return;
    }
    Employee.CopyEmployee(*employee);
    // Group.WREMPID now names the clicked employee, and Candidates passes it to Qualifies as the
    // manager, so the clicked employee drops out of a later refill.
    Group.WREMPID = employee->EMPID;
}

bool EmployeePicking::Qualifies(const TEMPLOYEE& employee, int managerId) const
{
    const TfrmArchParameters& c = cache_;
    const int id = employee.EMPID;
    if (id == managerId)
        return false;
    // The folder level is read from the cached lists for the picker's folder; the document mode
    // tests its own document level below.
    const int folderLevel = CachedRightsLevels(c.EmployeeCache, c.FolderCache, c.OwnerCache,
                                               c.OwnershipCache, c.TeamCache, Folder.FOLDID, id)
                                .Folder;
    const bool staff = CategoryIn(employee.EMPMGR, {1301, 1302, 1303});
    switch (Mode) {
    case kNewManager:
        // A new manager needs one of these three categories and folder access, with no membership
        // or team test.
        return CategoryIn(employee.EMPMGR, {1301, 1303, 1304}) && folderLevel > kNoAccess;
    case kNewMembers:
        // Members and both personal-access modes need one of the staff categories, a level above
        // kNoAccess, and no existing membership or team entry on the object (FindTeamId at most
        // 0).
        return staff && folderLevel > kNoAccess && !IsGroupMember(c.OwnershipCache, Group.WRID, id);
    case kFolderAccess:
        return staff && folderLevel > kNoAccess &&
               FindTeamId(c.TeamCache, Folder.FOLDID, TDbpack::kFolderObject, id) <= 0;
    case kDocumentAccess:
        return staff &&
               CachedDocumentRightsLevel(c.EmployeeCache, c.FolderCache, c.OwnerCache,
                                         c.OwnershipCache, c.TeamCache, c.DocumentCache,
                                         Document.DOCID, id) > kNoAccess &&
               FindTeamId(c.TeamCache, Document.DOCID, TDbpack::kDocumentObject, id) <= 0;
    default:
        return false;
    }
}

std::vector<int> EmployeePicking::Candidates() const
{
    std::vector<int> listed;
    if (const TDEPTMENT* scope = ScopeDeptment(cache_.CurrentEmployee, cache_.DepartmentCache)) {
        if (FindEmployeeById(cache_.EmployeeCache, scope->DEPTID))
            listed.push_back(scope->DEPTID);
    }
    TDisplayStrings staff;
    DeptEmployeesView(cache_.EmployeeCache, staff, Department.DEPTID);
    for (const DisplayItem& item : staff) {
        const TEMPLOYEE* employee = RecordOfItem(item, cache_.EmployeeCache);
        // Ids already listed are skipped, so the first entry is not repeated when it also appears
        // in the department.
        if (employee && std::find(listed.begin(), listed.end(), employee->EMPID) == listed.end())
            listed.push_back(employee->EMPID);
    }
    // Runs last, against both the manager recorded by PrepareMode and the current Group.WREMPID;
    // every listed id was found in the employee cache, so the lookup here finds it again.
    std::erase_if(listed, [this](int id) {
        return id == groupManager_ ||
               !Qualifies(*FindEmployeeById(cache_.EmployeeCache, id), Group.WREMPID);
    });
    return listed;
}

// The access window's rule for the mode, on the groups as now cached.
bool EmployeePicking::ActingUserMayChoose() const
{
    AccessManagement rules(cache_);
    if (Mode == kDocumentAccess)
        rules.SelectDocument(Document.DOCID);
    else
        rules.SelectFolder(Folder.FOLDID);
    // If the group now governing the object differs from the picker's copy, the user may not
    // choose at all.
    if (rules.GoverningGroup.WRID != Group.WRID)
        return false;
    const AccessPermissions may = rules.Permissions();
    switch (Mode) {
    case kNewManager:
        return may.ChangeManager;
    case kNewMembers:
        return may.EditGroup;
    default:
        return may.PersonalAccess;
    }
}

int EmployeePicking::WriteChoice(int employeeId)
{
    const int who = cache_.CurrentEmployee.EMPID;
    const TOWNERS& g = Group;
    switch (Mode) {
    case kNewManager:
        // Mode 1 rewrites the group with the employee as manager and every other group field taken
        // from the copy; modes 3 and 4 add a team entry with the group's WRGFA and WRGDA.
        return dbpack_.UpdateOwner(who, g.WRID, employeeId, g.WRNAME, g.WRGFA, g.WRLFA, g.WRGDA,
                                   g.WRLDA);
    case kNewMembers:
        return dbpack_.NewOwnership(who, employeeId, g.WRID);
    case kFolderAccess:
        return dbpack_.NewTeam(who, Folder.FOLDID, TDbpack::kFolderObject, employeeId, g.WRGFA,
                               g.WRGDA);
    case kDocumentAccess:
        return dbpack_.NewTeam(who, Document.DOCID, TDbpack::kDocumentObject, employeeId, g.WRGFA,
                               g.WRGDA);
    default:
        return 0;
    }
}

int EmployeePicking::Apply(const std::vector<int>& selectedEmployeeIds,
                           const std::function<void(int result)>& reportFailure)
{
    // Each of these refusals returns 0, with nothing written and no failure reported.
    if (cache_.Busy || !cache_.Connected() || selectedEmployeeIds.empty() ||
        (Mode == kNewManager && selectedEmployeeIds.size() != 1) || !ActingUserMayChoose())
        return 0;
    // The manager comes from the cached group rather than the copy, whose WREMPID ClickEmployee
    // may have changed.
    const TOWNERS* cachedGroup = FindOwnerById(cache_.OwnerCache, Group.WRID);
    if (!cachedGroup)
        return 0;
    const int manager = cachedGroup->WREMPID;
    int written = 0;
    {
        BusyScope busy(cache_.Busy);
        // Each choice is written by an operation of its own: one that fails leaves nothing,
        // the others stay written.
        for (const int id : selectedEmployeeIds) {
            const TEMPLOYEE* employee = FindEmployeeById(cache_.EmployeeCache, id);
            if (!employee || !Qualifies(*employee, manager))
                continue;
            const int result = WriteChoice(id);
            if (result < 0)
                reportFailure(result);
            else
                ++written;
        }
    }
    // The reload happens after the busy flag is released, and only when at least one row was
    // written.
    if (written > 0)
        cache_.LoadFolderChildren(Folder.FOLDID);
    return written;
}
