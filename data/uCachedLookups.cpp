#include "data/uCachedLookups.h"

#include <QHash>

#include <algorithm>

namespace {

constexpr int kRootFolder = 1;
constexpr int kDefaultLibrary = 11;
constexpr int kLastLibrary = 99;
constexpr int kRootDepartment = 1;
constexpr int kFirstNonScopeDepartment = 200;
constexpr int kTeamOnFolder = 1;
constexpr int kTeamOnDocument = 2;

enum UserCategory
{
    kDomainManager = 1301,
    kFirstStaffCategory = 1302,
    kLimitedCategory = 1305,
    kAdministrator = 1307,
    kChiefAdministrator = 1308,
};
constexpr int kLimitedCategoryLevel = 220;

bool IsLibraryId(int id)
{
    return id >= kDefaultLibrary && id <= kLastLibrary;
}

// The owner group on the nearest folder from the given parent upwards that carries one;
// none when the chain leaves the list or runs too long.
const TOWNERS* NearestGroupFrom(const TFolderList& folders, const TOwnerList& owners, int parentId)
{
    int current = parentId;
    for (int step = 0; step < kMaxChainLength; ++step) {
        const int ownerIndex = OwnerIndexByFolder(owners, current);
        if (ownerIndex >= 0)
            return owners[std::size_t(ownerIndex)].get();
        const TFOLDER* folder = FindFolderById(folders, current);
        if (!folder)
            return nullptr;
        current = folder->FOLDMASTERID;
    }
    return nullptr;
}

// The employee's own team row on an object, when there is one.
const TTEAMS* TeamRowOf(const TTeamList& teams, int objectId, int objectKind, int employeeId)
{
    const int teamId = FindTeamId(teams, objectId, objectKind, employeeId);
    return teamId > 0 ? FindTeamById(teams, teamId) : nullptr;
}

bool IsBlankText(const QString& text)
{
    return ShowTypeText(text).isEmpty();
}

} // namespace

int LibraryOfFolder(const TFOLDER& folder, const TFolderList* folders)
{
    if (folder.FOLDID <= 10)
        return kDefaultLibrary;
    if (folder.FOLDID < 100)
        return folder.FOLDID;
    if (!folders)
        return kDefaultLibrary;
    int current = folder.FOLDMASTERID;
    for (int step = 0; step < kMaxChainLength; ++step) {
        const TFOLDER* ancestor = FindFolderById(*folders, current);
        if (!ancestor)
            return kDefaultLibrary;
        if (IsLibraryId(ancestor->FOLDID))
            return ancestor->FOLDID;
        current = ancestor->FOLDMASTERID;
    }
    return kDefaultLibrary;
}

TFOLDER* FirstTopFolder(const TFolderList& folders)
{
    const auto first = std::find_if(folders.begin(), folders.end(),
                                    [](const auto& folder) { return folder != nullptr; });
    if (first == folders.end())
        return nullptr;
    TFOLDER* reached = first->get();
    for (int step = 1; step < kMaxChainLength; ++step) {
        TFOLDER* parent = FindFolderById(folders, reached->FOLDMASTERID);
        if (!parent || parent == reached)
            break;
        reached = parent;
    }
    TDisplayStrings siblings;
    SiblingFoldersView(*reached, folders, siblings);
    SortDisplayStrings(siblings);
    if (siblings.empty())
        return reached;
    TFOLDER* lowest = RecordOfItem(siblings.front(), folders);
    return lowest ? lowest : reached;
}

GoverningOwnerResult FindGoverningOwner(const TFolderList& folders, const TOwnerList& owners,
                                        int folderId)
{
    GoverningOwnerResult result;
    result.Flag = 1;
    int current = folderId;
    for (int step = 0; step < kMaxChainLength; ++step) {
        const int ownerIndex = OwnerIndexByFolder(owners, current);
        if (ownerIndex >= 0) {
            result.OwnerId = owners[std::size_t(ownerIndex)]->WRID;
            return result;
        }
        result.Flag = -1;
        const TFOLDER* folder = FindFolderById(folders, current);
        if (!folder) {
            result.OwnerId = 1;
            return result;
        }
        current = folder->FOLDMASTERID;
    }
    return {-1, -1};
}

TEMPLOYEE* FolderOwnerEmployee(const TFOLDER& folder, const TFolderList& folders,
                               const TOwnerList& owners, const TEmployeeList& employees)
{
    const int start = folder.FOLDID == kRootFolder ? kRootFolder : folder.FOLDMASTERID;
    const TOWNERS* group =
        FindOwnerById(owners, FindGoverningOwner(folders, owners, start).OwnerId);
    return group ? FindEmployeeById(employees, group->WREMPID) : nullptr;
}

bool IsFolderOwnedBy(const TFOLDER& folder, const TFolderList& folders, const TOwnerList& owners,
                     int employeeId)
{
    int current = folder.FOLDID;
    int parent = folder.FOLDMASTERID;
    for (int step = 0; step < kMaxChainLength; ++step) {
        const int ownerIndex = OwnerIndexByFolder(owners, current);
        if (ownerIndex >= 0)
            return owners[std::size_t(ownerIndex)]->WREMPID == employeeId;
        const TFOLDER* next = FindFolderById(folders, parent);
        if (!next)
            return false;
        current = next->FOLDID;
        parent = next->FOLDMASTERID;
    }
    return false;
}

TDEPTMENT* ScopeDeptment(const TEMPLOYEE& employee, const TDeptmentList& departments)
{
    switch (employee.EMPMGR) {
    case kDomainManager:
        return FindDeptmentById(departments, employee.EMPID);
    case kAdministrator:
    case kChiefAdministrator:
        return FindDeptmentById(departments, kRootDepartment);
    default:
        break;
    }
    if (employee.EMPMGR < kFirstStaffCategory || employee.EMPMGR > kLimitedCategory)
        return nullptr;
    TDEPTMENT* current = FindDeptmentById(departments, employee.EMPDEPTID);
    for (int step = 0; current && step < kMaxChainLength; ++step) {
        if (current->DEPTID < kFirstNonScopeDepartment)
            return current;
        TDEPTMENT* parent = FindDeptmentById(departments, current->DEPTPARNTID);
        if (!parent)
            return FindDeptmentById(departments, kRootDepartment);
        current = parent;
    }
    return nullptr;
}

RightsLevels CachedRightsLevels(const TEmployeeList& employees, const TFolderList& folders,
                                const TOwnerList& owners, const TOwnershipList& ownerships,
                                const TTeamList& teams, int folderId, int employeeId)
{
    const TEMPLOYEE* employee = FindEmployeeById(employees, employeeId);
    if (!employee)
        return {};
    if (employee->EMPMGR == kLimitedCategory)
        return {kLimitedCategoryLevel, kLimitedCategoryLevel};
    if (folderId == kRootFolder)
        return {kRightsOwner, kRightsOwner};
    const TFOLDER* folder = FindFolderById(folders, folderId);
    if (!folder)
        return {};

    const TOWNERS* group = NearestGroupFrom(folders, owners, folder->FOLDMASTERID);
    if (!group)
        return {};
    if (group->WREMPID == employeeId)
        return {kRightsOwner, kRightsOwner};

    RightsLevels levels{group->WRGFA, group->WRGDA};
    if (IsGroupMember(ownerships, group->WRID, employeeId)) {
        levels.Folder = std::max(levels.Folder, group->WRLFA);
        levels.Document = std::max(levels.Document, group->WRLDA);
    }
    if (const TTEAMS* team = TeamRowOf(teams, folderId, kTeamOnFolder, employeeId)) {
        levels.Folder = std::max(levels.Folder, team->TMPFA);
        levels.Document = std::max(levels.Document, team->TMPDA);
    }
    return levels;
}

int CachedDocumentRightsLevel(const TEmployeeList& employees, const TFolderList& folders,
                              const TOwnerList& owners, const TOwnershipList& ownerships,
                              const TTeamList& teams, const TDocumentList& documents,
                              int documentId, int employeeId)
{
    const TEMPLOYEE* employee = FindEmployeeById(employees, employeeId);
    const TDOCUMENT* document = FindDocumentById(documents, documentId);
    if (!employee || !document || !FindFolderById(folders, document->DOCFOLDID))
        return kRightsNone;
    if (employee->EMPMGR == kLimitedCategory)
        return kLimitedCategoryLevel;
    int level = CachedRightsLevels(employees, folders, owners, ownerships, teams,
                                   document->DOCFOLDID, employeeId)
                    .Folder;
    if (const TTEAMS* team = TeamRowOf(teams, documentId, kTeamOnDocument, employeeId))
        level = std::max(level, team->TMPFA);
    return level;
}

// ---- viewer registrations ----

QString ShowTypeText(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin).toUpper();
}

QString ShowTypeExtension(const QString& extension)
{
    const QString text = ShowTypeText(extension);
    return text.startsWith(u'.') ? text : QLatin1Char('.') + text;
}

TSHOWTYPE* FindShowTypeForExtension(const TShowTypeList& list, const QString& machine,
                                    const QString& extension)
{
    const QString wantedMachine = ShowTypeText(machine);
    const QString wantedExtension = ShowTypeExtension(extension);
    for (const auto& showType : list) {
        if (showType && showType->SHCLIENTID == -1 &&
            ShowTypeText(showType->SHMACHINE) == wantedMachine &&
            ShowTypeText(showType->SHEXTENT) == wantedExtension)
            return showType.get();
    }
    return nullptr;
}

void ShowTypeExtensionsView(const TShowTypeList& list, TDisplayStrings& strings,
                            const QString& machine)
{
    strings.clear();
    QHash<QString, std::size_t> firstItemByKey; // keys are upper-cased: case is ignored
    for (const auto& showType : list) {
        if (showType && IsBlankText(showType->SHMACHINE)) {
            const QString key = ShowTypeText(showType->SHEXTENT);
            if (!firstItemByKey.contains(key))
                firstItemByKey.insert(key, strings.size());
            strings.push_back({key, {RecordKind::ShowType, showType->SHID}});
        }
    }
    const QString wantedMachine = ShowTypeText(machine);
    if (!wantedMachine.isEmpty()) {
        for (const auto& showType : list) {
            if (!showType || ShowTypeText(showType->SHMACHINE) != wantedMachine ||
                showType->SHCLIENTID == 1 || showType->SHCLIENTID == 2)
                continue;
            const QString key = ShowTypeText(showType->SHEXTENT);
            const auto existing = firstItemByKey.constFind(key);
            if (existing != firstItemByKey.cend())
                strings[*existing].Record = {RecordKind::ShowType, showType->SHID};
            else {
                firstItemByKey.insert(key, strings.size());
                strings.push_back({key, {RecordKind::ShowType, showType->SHID}});
            }
        }
    }
    SortDisplayStrings(strings);
}

void ShowTypesForExtensionView(const TShowTypeList& list, TDisplayStrings& strings,
                               const QString& extension, const QString& machine, int clientSelector)
{
    if (clientSelector > 0 && IsBlankText(machine) && IsBlankText(extension))
        return;
    strings.clear();
    const QString wantedMachine = ShowTypeText(machine);
    const QString wantedExtension = ShowTypeExtension(extension);
    for (const auto& showType : list) {
        if (showType && showType->SHCLIENTID == clientSelector &&
            ShowTypeText(showType->SHMACHINE) == wantedMachine &&
            ShowTypeText(showType->SHEXTENT) == wantedExtension)
            strings.push_back(
                {ShowTypeText(showType->SHEDEDITOR), {RecordKind::ShowType, showType->SHID}});
    }
    SortDisplayStrings(strings);
}
