#pragma once

#include "data/uClasses.h"

#include <functional>
#include <vector>

class TDbpack;
class TfrmArchParameters;

// What the employee picker chooses and writes: a new manager for a drawer's group (mode 1),
// new members of the group (2), or employees who get personal access to the folder (3) or
// the document (4). It works on copies of the access window's folder, group and document and
// on the session cache. Candidates are the employees of the chosen department, with the
// manager of the user's domain in front, who qualify for the mode; each is listed once.
class EmployeePicking
{
public:
    static constexpr int kNewManager = 1;
    static constexpr int kNewMembers = 2;
    static constexpr int kFolderAccess = 3;
    static constexpr int kDocumentAccess = 4;
    static constexpr int kRefused = -1;

    explicit EmployeePicking(TfrmArchParameters& cache);

    int Mode = kNewManager;
    TFOLDER Folder; // for mode 4 the document's folder
    TOWNERS Group;  // the governing group; its manager follows the clicked employee
    TDOCUMENT Document;
    TDEPTMENT Department; // whose candidates are listed
    TEMPLOYEE Employee;   // the employee last clicked

    // The mode when the copies allow it (folder and group known; for modes 1 and 2 the group
    // sits on the folder), else kRefused and nothing changes. Sets the start department and
    // employee: the group's manager for mode 1, none otherwise.
    int PrepareMode(int mode);
    // The employees listed for the department, in order (the domain's manager first).
    std::vector<int> Candidates() const;
    // Whether the employee qualifies for the mode when managerId manages the group.
    bool Qualifies(const TEMPLOYEE& employee, int managerId) const;
    // The group's manager when the picker was prepared: never a candidate, also after
    // another employee was clicked.
    int GroupManager() const { return groupManager_; }

    // A department node or an employee node of the department tree was chosen; false when
    // the employee's department is not cached (nothing changes then).
    void ChooseDepartment(int departmentId);
    bool ChooseEmployeeNode(int employeeId);
    // An employee was clicked in the list (-1: none selected): a later refill treats the
    // employee as the group's manager and leaves it out.
    void ClickEmployee(int employeeId);

    // Writes the choice of selected employees (list order). Mode 1 needs exactly one; the
    // others at least one. Each failure is reported, and the next employee follows. Employees
    // who no longer qualify against the group as now cached, or a user who may no longer
    // choose, write nothing. Returns how many rows were written.
    int Apply(const std::vector<int>& selectedEmployeeIds,
              const std::function<void(int result)>& reportFailure);

private:
    int WriteChoice(int employeeId);
    bool ActingUserMayChoose() const;

    TfrmArchParameters& cache_;
    TDbpack& dbpack_;
    int groupManager_ = -1;
};
