// The operations only the administration program uses: creating and deleting domains (and
// departments), and maintaining the archive parameters of the libraries.

#include "data/uDBpack.h"

#include "data/uDmFiles.h"
#include "data/uRecordLists.h"

#include <limits>
#include <set>
#include <vector>

using vardomel::Clock;
using vardomel::DataSetError;
using vardomel::Table;
using vardomel::TDateTime;

namespace {

// Used both as the parent department of each new domain's department row and as the department of
// its manager's employee row.
constexpr int kDomainsParent = 11;
constexpr int kManagerCategory = 1301;
// Folders in this state whose FOLDSUCSORID holds a domain id are that domain's top folders.
constexpr int kDomainFolderState = 1502;
// Folder and document rows in this state count as edit locks in StayingDuties.
constexpr int kLockedState = 1504;
// Together with kAccountingState, this picks out the accounting documents a domain deletion
// removes; both are also the profile defaults.
constexpr int kAccountingKind = 301;
constexpr int kAccountingState = 1500;
// The document read as a template for a new domain's profile values.
constexpr int kPlanTemplateDocument = 100;
// AddParameter tries ids group*100+1 through group*100+99; for group 7 those are 701 to 799.
constexpr int kParametersPerGroup = 99;

// What a new domain's profile document carries.
struct ProfileValues
{
    // These defaults hold when the template document cannot be read; the field comments name the
    // TDOCUMENT columns that replace them in NEW_DOMAIN.
    int Kind = kAccountingKind;
    int Quota = 100;                                 // DOCEXTNID
    QString Name = QStringLiteral("Domain profile"); // DOCCODELOCAL
    QString MonthlyRate = QStringLiteral("40");      // DOCNAMELOCAL
    int Order = 1;
    int LifeState = kAccountingState;
    int Users = 3; // DOCSUCSORID
};

// The range is inclusive at both ends.
bool IsDomainId(int id)
{
    return id >= TDbpack::kFirstDomain && id <= TDbpack::kLastDomain;
}

// Used for columns the caller cannot work without, unlike NewRow::FieldOf, whose negative index
// just skips the column.
int Field(const Table& table, const char* column)
{
    return table.RequireField(QString::fromLatin1(column));
}

// FindFirst gives a negative slot when no row matches.
bool HasRow(const Table& table, const char* column, int value)
{
    return table.FindFirst(Field(table, column), value) >= 0;
}

// The values of one column over the rows whose other column holds value.
std::vector<int> ColumnWhere(const Table& table, const char* column, const char* whereColumn,
                             int value)
{
    const int field = Field(table, column);
    std::vector<int> values;
    for (int slot : table.Find(Field(table, whereColumn), value))
        values.push_back(table.AsInteger(slot, field));
    return values;
}

// Walks only live slots and compares exactly, so the caller must normalise the login first;
// NEW_DOMAIN uppercases and trims it.
bool LoginInUse(const Table& employees, const QString& login)
{
    const int field = Field(employees, "EMPUSERNAME");
    for (int slot = employees.NextLiveSlot(0); slot < employees.SlotCount();
         slot = employees.NextLiveSlot(slot + 1)) {
        if (employees.AsText(slot, field) == login)
            return true;
    }
    return false;
}

// A domain's department row and its manager's employee row share one id, so an id is free only
// when neither table uses it; -1 means the range is full.
int FirstFreeDomainId(const Table& departments, const Table& employees)
{
    for (int id = TDbpack::kFirstDomain; id <= TDbpack::kLastDomain; ++id) {
        if (!HasRow(departments, "DEPTID", id) && !HasRow(employees, "EMPID", id))
            return id;
    }
    return -1;
}

// Sets columns of one new row by name; columns the table file lacks are left alone.
class NewRow
{
public:
    // The row is appended as soon as the object is built, even if no column is set afterwards;
    // each setter returns *this for chaining.
    explicit NewRow(Table& table) : table_(table), slot_(table.AppendRow()) {}
    NewRow& Set(const char* column, int value)
    {
        if (const int field = FieldOf(column); field >= 0)
            table_.SetInteger(slot_, field, value);
        return *this;
    }
    NewRow& SetText(const char* column, const QString& value)
    {
        if (const int field = FieldOf(column); field >= 0)
            table_.SetText(slot_, field, value);
        return *this;
    }
    NewRow& SetTime(const char* column, TDateTime value)
    {
        if (const int field = FieldOf(column); field >= 0)
            table_.SetDateTime(slot_, field, value);
        return *this;
    }

private:
    // FieldIndex is negative for a missing column, and the setters then do nothing.
    int FieldOf(const char* column) const { return table_.FieldIndex(QString::fromLatin1(column)); }

    Table& table_;
    int slot_;
};

// Everything a department's deletion takes, collected before anything is deleted.
struct DepartmentDeletion
{
    std::vector<int> Departments;   // the department and every department below it
    std::vector<int> Employees;     // theirs, in that order; a domain's manager last
    std::vector<int> DomainFolders; // a domain's folders
    std::set<int> FoldersGoing;     // the domain folders and everything below them
    // Accounting-kind documents in the accounting state whose DOCFOLDID is the domain id.
    std::vector<int> AccountingDocuments;
};

// Breadth-first walk by index, because push_back may invalidate iterators while pending grows;
// seen stops cycles and duplicates. For example, department 20 with children 21 and 22, where 21
// has child 23, yields 20, 21, 22, 23.
void CollectDepartments(const Table& departments, int departmentId, DepartmentDeletion& plan)
{
    std::set<int> seen{departmentId};
    std::vector<int> pending{departmentId};
    for (size_t next = 0; next < pending.size(); ++next) {
        plan.Departments.push_back(pending[next]);
        for (int child : ColumnWhere(departments, "DEPTID", "DEPTPARNTID", pending[next])) {
            if (seen.insert(child).second)
                pending.push_back(child);
        }
    }
}

// Scans the departments in plan order. A domain's manager is filed under kDomainsParent, not under
// the domain, so the scan misses the manager, who is appended at the end unless already listed.
void CollectEmployees(const Table& employees, int departmentId, DepartmentDeletion& plan)
{
    std::set<int> seen;
    for (int department : plan.Departments) {
        for (int employee : ColumnWhere(employees, "EMPID", "EMPDEPTID", department)) {
            if (seen.insert(employee).second)
                plan.Employees.push_back(employee);
        }
    }
    if (IsDomainId(departmentId) && HasRow(employees, "EMPID", departmentId) &&
        seen.insert(departmentId).second)
        plan.Employees.push_back(departmentId);
}

// Takes the domain's top folders, then walks FOLDMASTERID children depth-first; the insert check
// skips folders already seen, so a cycle still ends.
void CollectDomainFolders(const Table& folders, int domainId, DepartmentDeletion& plan)
{
    const int stateField = Field(folders, "FOLDLIFESTTUS");
    const int idField = Field(folders, "FOLDID");
    for (int slot : folders.Find(Field(folders, "FOLDSUCSORID"), domainId)) {
        if (folders.AsInteger(slot, stateField) == kDomainFolderState)
            plan.DomainFolders.push_back(folders.AsInteger(slot, idField));
    }
    std::vector<int> pending(plan.DomainFolders.begin(), plan.DomainFolders.end());
    while (!pending.empty()) {
        const int folder = pending.back();
        pending.pop_back();
        if (!plan.FoldersGoing.insert(folder).second)
            continue;
        for (int child : ColumnWhere(folders, "FOLDID", "FOLDMASTERID", folder))
            pending.push_back(child);
    }
}

// Only documents filed directly under the domain id are collected.
void CollectAccountingDocuments(const Table& documents, int domainId, DepartmentDeletion& plan)
{
    const int idField = Field(documents, "DOCID");
    const int kindField = Field(documents, "DOCKINDID");
    const int stateField = Field(documents, "DOCLIFESTUS");
    for (int slot : documents.Find(Field(documents, "DOCFOLDID"), domainId)) {
        if (documents.AsInteger(slot, kindField) == kAccountingKind &&
            documents.AsInteger(slot, stateField) == kAccountingState)
            plan.AccountingDocuments.push_back(documents.AsInteger(slot, idField));
    }
}

// Employees who hold an owner group or an edit lock that the deletion does not take away.
class StayingDuties
{
public:
    // Keeps a reference to plan, which must outlive this object. Every owner-group row counts, but
    // folder and document rows count only when locked.
    StayingDuties(TdmFiles& files, const DepartmentDeletion& plan) : plan_(plan)
    {
        NoteRows(files.TableOf(TdmFiles::OWNERS_FILE), "WREMPID", "WRMASTER", nullptr);
        NoteRows(files.TableOf(TdmFiles::FOLDERS_FILE), "FOLDTWHOID", "FOLDID", "FOLDLIFESTTUS");
        NoteRows(files.TableOf(TdmFiles::DOCUMENTS_FILE), "DOCWHOID", "DOCFOLDID", "DOCLIFESTUS");
    }

    bool Holds(int employeeId) const { return holders_.count(employeeId) > 0; }

private:
    // Notes whoColumn of every row (only the locked rows when a state column is named) whose
    // folder, folderColumn, stays.
    void NoteRows(const Table& table, const char* whoColumn, const char* folderColumn,
                  const char* lockStateColumn)
    {
        const int whoField = Field(table, whoColumn);
        const int folderField = Field(table, folderColumn);
        // -1 means there is no state filter, so every live row counts.
        const int stateField = lockStateColumn ? Field(table, lockStateColumn) : -1;
        for (int slot = table.NextLiveSlot(0); slot < table.SlotCount();
             slot = table.NextLiveSlot(slot + 1)) {
            if (stateField >= 0 && table.AsInteger(slot, stateField) != kLockedState)
                continue;
            // Rows whose folder is in FoldersGoing are ignored because deleting that folder takes
            // them away.
            if (!plan_.FoldersGoing.count(table.AsInteger(slot, folderField)))
                holders_.insert(table.AsInteger(slot, whoField));
        }
    }

    const DepartmentDeletion& plan_;
    std::set<int> holders_;
};

// The refusal of the first employee who cannot go, or 0.
int EmployeeRefusal(TdmFiles& files, const DepartmentDeletion& plan)
{
    // Stops at the first employee in plan order who cannot go. For each employee the system-user
    // check comes before the duty check.
    const Table& employees = files.TableOf(TdmFiles::EMPLOYEES_FILE);
    const int categoryField = Field(employees, "EMPMGR");
    const StayingDuties duties(files, plan);
    for (int employee : plan.Employees) {
        // An id without a row skips the category check, but its duties are still checked.
        const int slot = employees.FindFirst(Field(employees, "EMPID"), employee);
        if (slot >= 0 && employees.AsInteger(slot, categoryField) == TDbpack::kSystemUserCategory)
            return TDbpack::kSystemUserUnchangeable;
        if (duties.Holds(employee))
            return TDbpack::kGroupManagerNotDismissed;
    }
    return 0;
}

std::unique_ptr<TARCHPARAMETERS> ParameterRecord(int id, int group, int value, const QString& name,
                                                 const QString& comment, int icon)
{
    auto record = std::make_unique<TARCHPARAMETERS>();
    record->PARAID = id;
    record->PARAGROUP = group;
    record->PARAVALUE = value;
    record->PARANAME = name;
    record->PARACOMMENT = comment;
    record->PARAICON = icon;
    return record;
}

} // namespace

// ---- domains ----

int TDbpack::NEW_DOMAIN(int who, const QString& domainShortName, const QString& domainName,
                        const QString& managerShortName, const QString& login,
                        const QString& /*unusedPassword*/, const QString& managerName,
                        const QString& address, const QString& phone, const QString& position)
{
    // Normalised before any table is touched. The length limit comes from the EMPUSERNAME capacity
    // of a default TEMPLOYEE.
    const QString managerLogin = login.toUpper().trimmed();
    if (managerLogin.isEmpty() || managerLogin.size() > TEMPLOYEE().EMPUSERNAME.capacity)
        return kWrongParameters;
    // After this point, every exit passes its result through scope.Finish, the catch included.
    OperationScope scope(*this);
    try {
        Table& departments = files_.TableOf(TdmFiles::DEPTMENTS_FILE);
        Table& employees = files_.TableOf(TdmFiles::EMPLOYEES_FILE);
        if (LoginInUse(employees, managerLogin))
            return scope.Finish(kDuplicatedDomainLogin);
        // The department row and the manager row below both take this id.
        const int domainId = FirstFreeDomainId(departments, employees);
        if (domainId < 0)
            return scope.Finish(kTooManyDomains);
        // One timestamp stamps both new rows.
        const TDateTime now = Clock::Now();

        // The domain's department names itself as its manager, since DEPTMANGRID equals the id of
        // the manager row added below.
        NewRow(departments)
            .Set("DEPTID", domainId)
            .Set("DEPTPARNTID", kDomainsParent)
            .Set("DEPTMANGRID", domainId)
            .SetText("DEPTSHRT", domainShortName)
            .SetText("DEPTNAME", domainName)
            .Set("DEPTWHOID", who)
            .SetTime("DEPTWHEN", now);
        SaveTable(DEPTMENTS_CODE);

        NewRow(employees)
            .Set("EMPID", domainId)
            .SetText("EMPSHRTNAME", managerShortName)
            .SetText("EMPUSERNAME", managerLogin)
            .SetText("EMPPASSWORD", managerLogin)
            .SetText("EMPNAME", managerName)
            .SetText("EMPADDRESS", address)
            .SetText("EMPPHONE", phone)
            .SetText("EMPOSITION", position)
            .Set("EMPMGR", kManagerCategory)
            .Set("EMPDEPTID", kDomainsParent)
            .SetTime("EMPCHANGEDATE", now)
            .Set("EMPCHANGEWHO", who);
        SaveTable(EMPLOYEES_CODE);

        // Keeps its defaults unless the template document is read successfully.
        ProfileValues profile;
        TDocumentList plan;
        {
            // noRights lives only inside this block, so it covers only the template read.
            RightsSkipped noRights(*this);
            GetDocument(plan, kPlanTemplateDocument);
        }
        // An empty list or a null first entry leaves the defaults in place.
        if (!plan.empty() && plan.front()) {
            const TDOCUMENT& d = *plan.front();
            // The brace list fills members in declaration order, so it must follow the order of
            // ProfileValues.
            profile = {d.DOCKINDID,   d.DOCEXTNID,   d.DOCCODELOCAL, d.DOCNAMELOCAL,
                       d.DOCLOCORDER, d.DOCLIFESTUS, d.DOCSUCSORID};
        }
        const int planned =
            NewDocument(who, domainId, profile.Kind, profile.Quota, profile.Name,
                        profile.MonthlyRate, profile.Order, profile.LifeState, profile.Users);
        // A negative result from NewDocument is returned instead of the domain id.
        return scope.Finish(planned < 0 ? planned : domainId);
    } catch (const std::exception&) {
        return scope.Finish(kOtherDbError);
    }
}

int TDbpack::DeleteDepartment(int who, int departmentId)
{
    // Ids below kFirstOrdinaryDepartment are refused before any scope is opened.
    if (departmentId < kFirstOrdinaryDepartment)
        return kSystemObject;
    OperationScope scope(*this);
    try {
        // Everything is collected and checked before any deletion starts, so a refusal leaves all
        // rows untouched.
        DepartmentDeletion plan;
        CollectDepartments(files_.TableOf(TdmFiles::DEPTMENTS_FILE), departmentId, plan);
        CollectEmployees(files_.TableOf(TdmFiles::EMPLOYEES_FILE), departmentId, plan);
        // Folders and accounting documents are collected only for a domain.
        if (IsDomainId(departmentId)) {
            CollectDomainFolders(files_.TableOf(TdmFiles::FOLDERS_FILE), departmentId, plan);
            CollectAccountingDocuments(files_.TableOf(TdmFiles::DOCUMENTS_FILE), departmentId,
                                       plan);
        }
        if (const int refusal = EmployeeRefusal(files_, plan); refusal < 0)
            return scope.Finish(refusal);

        // The folders go first: with them the owner groups and locks their employees hold.
        int result = 0;
        for (auto folder = plan.DomainFolders.begin();
             result >= 0 && folder != plan.DomainFolders.end(); ++folder)
            result = DeleteFolder(who, *folder, kFolderObject);
        for (auto employee = plan.Employees.begin();
             result >= 0 && employee != plan.Employees.end(); ++employee)
            result = DeleteEmployee(who, *employee);
        for (auto document = plan.AccountingDocuments.begin();
             result >= 0 && document != plan.AccountingDocuments.end(); ++document)
            result = DeleteDocument(who, *document, kDocumentObject);
        if (result >= 0) {
            // Each row carries only DEPTID. The departments go last, in collection order.
            TDeptmentList rows;
            for (int department : plan.Departments) {
                rows.push_back(std::make_unique<TDEPTMENT>());
                rows.back()->DEPTID = department;
            }
            result = DeleteRecords(0, rows);
        }
        // Any non-negative result is reported as 0.
        return scope.Finish(result < 0 ? result : 0);
    } catch (const std::exception&) {
        return scope.Finish(kOtherDbError);
    }
}

// ---- archive parameters ----

int TDbpack::AddParameter(int group, int value, const QString& name, const QString& comment,
                          int icon)
{
    // -1 means no free id has been found yet.
    int id = -1;
    try {
        const Table& parameters = files_.TableOf(TdmFiles::ARCHPARAMETERS_FILE);
        for (int k = 1; k <= kParametersPerGroup && id < 0; ++k) {
            // The product is computed in 64 bits; a group of 30000000 gives 3000000000, which
            // exceeds int, so kWrongParameters is returned before any id is tried.
            const qint64 candidate = qint64(group) * 100 + k;
            if (candidate > std::numeric_limits<int>::max() ||
                candidate < std::numeric_limits<int>::min())
                return kWrongParameters;
            // The first unused candidate wins; if 701 and 702 exist in group 7, the new id is 703.
            if (!HasRow(parameters, "PARAID", int(candidate)))
                id = int(candidate);
        }
    } catch (const std::exception&) {
        return kOtherDbError;
    }
    // All kParametersPerGroup ids of the group are taken.
    if (id < 0)
        return kTooManyParameters;
    TArchParameterList rows;
    rows.push_back(ParameterRecord(id, group, value, name, comment, icon));
    // A negative write result is returned; otherwise the new id is.
    const int written = WriteArchParameters(kModeInsert, rows);
    return written < 0 ? written : id;
}

int TDbpack::UpdateParameter(int parameterId, int group, int value, const QString& name,
                             const QString& comment, int icon)
{
    // No existence check is made here; the record passed in carries all of its fields into the
    // update.
    TArchParameterList rows;
    rows.push_back(ParameterRecord(parameterId, group, value, name, comment, icon));
    const int written = WriteArchParameters(kModeUpdate, rows);
    return written < 0 ? written : parameterId;
}

int TDbpack::DeleteParameter(int parameterId, const TArchParameterList& cache)
{
    // The lookup uses the caller's cache, not the table; an id the cache lacks returns 0 without
    // touching storage.
    const TARCHPARAMETERS* cached = cache.FindById(parameterId);
    if (cached == nullptr)
        return 0;
    TArchParameterList rows;
    rows.push_back(std::make_unique<TARCHPARAMETERS>());
    // The row to delete is a copy of the cached record.
    rows.back()->CopyArchParameter(*cached);
    return DeleteRecords(0, rows);
}
