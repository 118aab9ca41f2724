/*
 * Applies the access rules of folders and documents to the session cache and turns the access
 * window's changes into archive calls. A selection (folder, document or nothing) is copied from
 * the cache along with the group that governs it, the folder that carries that group and, for a
 * drawer, the group above it. AccessPermissionsFor derives the allowed actions from these copies
 * alone. Each change first checks Busy, then calls Refresh so the rule is judged on the groups as
 * now cached, and then runs its call through RunOperation. On success it updates or prunes the
 * cached rows a delete removed, reloads the selection's folder and selects the same record again.
 */
#include "data/uAccessManagement.h"

#include "data/uArchParameters.h"
#include "data/uCachedLookups.h"
#include "data/uDBpack.h"
#include "data/uRecordLists.h"

#include <algorithm>

namespace {

// The parameter group whose values are the rights levels that RightsLevelChoices offers.
constexpr int kRightsLevelGroup = 2;
constexpr int kBusy = TDbpack::kBusy;
constexpr int kForbidden = TDbpack::kNotEnoughAuthority;

// Runs one archive call as one operation under the busy flag.
template <typename Call> int RunOperation(TfrmArchParameters& cache, TDbpack& dbpack, Call call)
{
    // The busy flag holds for the whole call. ReloadSelection's LoadFolderChildren does nothing
    // while it is set, so callers reload only after this returns.
    BusyScope busy(cache.Busy);
    TDbpack::OperationScope operation(dbpack);
    return operation.Finish(call());
}

// The cached group governing the folder; none when it is not cached.
const TOWNERS* GoverningGroupOf(const TfrmArchParameters& cache, int folderId)
{
    // This takes two steps: first the id of the owner governing the folder, then that owner's
    // cached record. The result is null when the owner is not in OwnerCache.
    return FindOwnerById(cache.OwnerCache,
                         FindGoverningOwner(cache.FolderCache, cache.OwnerCache, folderId).OwnerId);
}

void CopyOrEmpty(TOWNERS& target, const TOWNERS* source)
{
    // An absent group is reset with InitOwner instead of keeping the values of the previous
    // selection.
    if (source)
        target.CopyOwner(*source);
    else
        target.InitOwner();
}

} // namespace

AccessPermissions AccessPermissionsFor(int selectedKind, const TFOLDER& selectedFolder,
                                       const TOWNERS& governingGroup, const TOWNERS& upperGroup,
                                       int employeeId)
{
    AccessPermissions may;
    // With no employee or no governing group, every permission stays false.
    if (employeeId < 0 || governingGroup.WRID < 0)
        return may;
    const bool folder = selectedKind == AccessManagement::kFolderSelected;
    const bool document = selectedKind == AccessManagement::kDocumentSelected;
    // The selected folder is a drawer when the governing group is carried by it. A document, or a
    // folder inside someone else's drawer, never carries.
    const bool carries = folder && governingGroup.WRMASTER == selectedFolder.FOLDID;
    const bool drawerManager = governingGroup.WREMPID == employeeId;
    // With no distinct group above, UpperGroup equals GoverningGroup. The drawer's own manager may
    // then change the manager, but Downgrade stays false. Example: governing WRID 3 and upper WRID
    // 3 give groupAbove false.
    const bool groupAbove = upperGroup.WRID >= 0 && upperGroup.WRID != governingGroup.WRID;

    may.ChangeManager = carries && upperGroup.WREMPID == employeeId;
    may.Downgrade =
        may.ChangeManager && groupAbove && selectedFolder.FOLDID != AccessManagement::kRootFolder;
    // Example: employee 7, governing group with WRMASTER 20 and WREMPID 7, folder 20 selected.
    // This gives EditGroup and PersonalAccess true and Upgrade false. Selecting its subfolder 21
    // instead gives Upgrade true and EditGroup false.
    may.EditGroup = carries && drawerManager;
    may.Upgrade = folder && !carries && drawerManager;
    may.PersonalAccess = (folder || document) && drawerManager;
    return may;
}

int KeptLevelPosition(bool publicBox, int newPosition, int publicPosition, int groupPosition)
{
    // Example: choosing position 5 in the PUBLIC box while WORK GROUP is at 3 keeps 3. Choosing 1
    // in the WORK GROUP box while PUBLIC is at 2 keeps 2.
    return publicBox ? std::min(newPosition, groupPosition) : std::max(newPosition, publicPosition);
}

int DrawerIconPosition(int iconNumber)
{
    // The C++ % operator keeps the dividend's sign, so 6 gives 2 but -3 gives -3, which the next
    // line turns into -1.
    const int position = iconNumber % AccessManagement::kIconCount;
    return position < 0 ? -1 : position;
}

std::vector<RightsLevelChoice> RightsLevelChoices(const TArchParameterList& parameters)
{
    TDisplayStrings levels;
    // Items whose record RecordOfItem cannot find are left out, so the result can be shorter than
    // levels.
    ArchParameterGroupByValue(parameters, levels, kRightsLevelGroup);
    std::vector<RightsLevelChoice> choices;
    for (const DisplayItem& item : levels) {
        if (const TARCHPARAMETERS* level = RecordOfItem(item, parameters))
            choices.push_back({level->PARAID, level->PARANAME.str()});
    }
    return choices;
}

AccessManagement::AccessManagement(TfrmArchParameters& cache)
    : cache_(cache), dbpack_(cache.Dbpack())
{
}

int AccessManagement::ActingUser() const
{
    return cache_.CurrentEmployee.EMPID;
}

bool AccessManagement::Busy() const
{
    // Not being connected counts as busy, so every change returns kBusy without calling the
    // archive.
    return cache_.Busy || !cache_.Connected();
}

// ---- selection ----

void AccessManagement::SelectFolder(int folderId)
{
    const TFOLDER* folder = FindFolderById(cache_.FolderCache, folderId);
    // A folder that is not cached clears the whole selection instead of keeping a stale one.
    if (!folder) {
        SelectNothing();
        return;
    }
    SelectedDocument.InitDocument();
    SelectedKind = kFolderSelected;
    // SelectedFolder must be set before FindGroups, which reads its FOLDMASTERID to find the group
    // above.
    SelectedFolder.CopyFolder(*folder);
    FindGroups(folderId, false);
}

void AccessManagement::SelectDocument(int documentId)
{
    const TDOCUMENT* document = FindDocumentById(cache_.DocumentCache, documentId);
    if (!document) {
        SelectNothing();
        return;
    }
    SelectedFolder.InitFolder();
    SelectedKind = kDocumentSelected;
    SelectedDocument.CopyDocument(*document);
    // A document's groups are those of its folder. FindGroups returns before reading
    // SelectedFolder for a document, so the cleared folder is never consulted.
    FindGroups(document->DOCFOLDID, true);
}

void AccessManagement::SelectNothing()
{
    SelectedKind = kNothingSelected;
    SelectedFolder.InitFolder();
    SelectedDocument.InitDocument();
    DrawerFolder.InitFolder();
    GoverningGroup.InitOwner();
    UpperGroup.InitOwner();
}

void AccessManagement::Refresh()
{
    // Selects again by the stored id, so a record that has left the cache turns into no selection.
    if (SelectedKind == kFolderSelected)
        SelectFolder(SelectedFolder.FOLDID);
    else if (SelectedKind == kDocumentSelected)
        SelectDocument(SelectedDocument.DOCID);
    else
        SelectNothing();
}

void AccessManagement::FindGroups(int folderId, bool documentSelected)
{
    const TOWNERS* governing = GoverningGroupOf(cache_, folderId);
    CopyOrEmpty(GoverningGroup, governing);
    // UpperGroup starts as the governing group and is replaced only for a drawer that has a
    // distinct group above it.
    CopyOrEmpty(UpperGroup, governing);
    DrawerFolder.InitFolder();
    if (!governing)
        return;
    DrawerFolder.CopyFolder(FindFolderById(cache_.FolderCache, governing->WRMASTER));
    // Only a selected folder that carries the governing group looks further up.
    if (documentSelected || governing->WRMASTER != folderId)
        return;
    // The group governing the parent folder replaces UpperGroup only when it is a different group
    // and the drawer is not the root folder.
    if (const TOWNERS* upper = GoverningGroupOf(cache_, SelectedFolder.FOLDMASTERID);
        upper && upper->WRID != governing->WRID && folderId != kRootFolder)
        UpperGroup.CopyOwner(*upper);
}

bool AccessManagement::CarriesGroup() const
{
    // Same test as carries in AccessPermissionsFor, with the added requirement that a governing
    // group is present.
    return SelectedKind == kFolderSelected && GoverningGroup.WRID >= 0 &&
           GoverningGroup.WRMASTER == SelectedFolder.FOLDID;
}

AccessPermissions AccessManagement::Permissions() const
{
    return AccessPermissionsFor(SelectedKind, SelectedFolder, GoverningGroup, UpperGroup,
                                ActingUser());
}

int AccessManagement::PersonalObjectKind() const
{
    // With nothing selected, this yields the folder kind, paired with id -1 from PersonalObjectId.
    return SelectedKind == kDocumentSelected ? TDbpack::kDocumentObject : TDbpack::kFolderObject;
}

int AccessManagement::PersonalObjectId() const
{
    switch (SelectedKind) {
    case kFolderSelected:
        return SelectedFolder.FOLDID;
    case kDocumentSelected:
        return SelectedDocument.DOCID;
    default:
        return -1;
    }
}

int AccessManagement::SelectionFolderId() const
{
    return SelectedKind == kDocumentSelected ? SelectedDocument.DOCFOLDID : SelectedFolder.FOLDID;
}

// ---- changes ----

void AccessManagement::ReloadSelection()
{
    // Loads the children of the selection's folder before Refresh reads the cache again.
    cache_.LoadFolderChildren(SelectionFolderId());
    Refresh();
}

int AccessManagement::SaveGroupLevels(int publicLevel, int groupLevel, int icon)
{
    if (Busy())
        return kBusy;
    Refresh(); // the rules as now cached, not as the window last showed them
    if (!Permissions().EditGroup)
        return kForbidden;
    const TOWNERS& g = GoverningGroup;
    // Nothing changed, so 0 is returned and no archive call is made.
    if (publicLevel == g.WRGFA && groupLevel == g.WRLFA && icon == g.WRGDA)
        return 0;
    const int result = RunOperation(cache_, dbpack_, [&] {
        // The group keeps its id, manager, name and WRLDA; only both levels and the icon are
        // written.
        return dbpack_.UpdateOwner(ActingUser(), g.WRID, g.WREMPID, g.WRNAME, publicLevel,
                                   groupLevel, icon, g.WRLDA);
    });
    if (result >= 0)
        ReloadSelection();
    return result;
}

int AccessManagement::UpgradeToDrawer()
{
    if (Busy())
        return kBusy;
    Refresh(); // the rules as now cached, not as the window last showed them
    if (!Permissions().Upgrade)
        return kForbidden;
    const TOWNERS& g = GoverningGroup;
    const int result = RunOperation(cache_, dbpack_, [&] {
        // The new group is named by the folder's FOLDCODE and copies the governing group's
        // manager, levels and icons. After the reload, the folder governs itself.
        return dbpack_.NewOwner(ActingUser(), SelectedFolder.FOLDID, g.WREMPID,
                                SelectedFolder.FOLDCODE, g.WRGFA, g.WRLFA, g.WRGDA, g.WRLDA);
    });
    if (result >= 0)
        ReloadSelection();
    return result;
}

int AccessManagement::DowngradeToFolder()
{
    if (Busy())
        return kBusy;
    Refresh(); // the rules as now cached, not as the window last showed them
    if (!Permissions().Downgrade)
        return kForbidden;
    // The id is kept because ReloadSelection replaces GoverningGroup with whatever governs the
    // folder afterwards.
    const int groupId = GoverningGroup.WRID;
    const int result = RunOperation(cache_, dbpack_, [&] {
        return dbpack_.DeleteOwner(ActingUser(), groupId, cache_.OwnerCache);
    });
    // On failure the cache is left as it was and nothing is reloaded.
    if (result < 0)
        return result;
    // Dropping the cached group keeps FindGroups from finding the deleted group again.
    RemoveOwnerById(cache_.OwnerCache, groupId);
    // The memberships went with the group; the cache must not keep them either.
    for (auto it = cache_.OwnershipCache.begin(); it != cache_.OwnershipCache.end();) {
        if (*it && (*it)->WSWRID == groupId)
            it = cache_.OwnershipCache.erase(it);
        else
            ++it;
    }
    ReloadSelection();
    return result;
}

int AccessManagement::RemoveMembers(const std::vector<int>& ownershipIds)
{
    if (Busy())
        return kBusy;
    Refresh(); // the rules as now cached, not as the window last showed them
    if (!Permissions().EditGroup)
        return kForbidden;
    // Each member is removed by an operation of its own (DeleteOwnership is one): one that
    // fails leaves its row, the others stay removed.
    std::vector<int> removed;
    {
        BusyScope busy(cache_.Busy);
        // One busy scope covers the whole loop instead of one per member.
        for (const int id : ownershipIds) {
            const TOWNERSHIPS* member = FindOwnershipById(cache_.OwnershipCache, id);
            // Ids that are not cached, or that belong to another group, are skipped and not
            // counted. Example: for ids {5, 8, 9}, where 8 belongs to another group and 9 fails in
            // the archive, the result is 1.
            if (!member || member->WSWRID != GoverningGroup.WRID)
                continue;
            if (dbpack_.DeleteOwnership(ActingUser(), id, cache_.OwnershipCache) >= 0)
                removed.push_back(id);
        }
    }
    // Cached rows are removed only after the busy scope ends, and only for deletes that succeeded.
    for (const int id : removed)
        RemoveOwnershipById(cache_.OwnershipCache, id);
    ReloadSelection();
    // Once the checks pass, the result is a count and never a negative code; it is 0 when nothing
    // was removed.
    return int(removed.size());
}

bool AccessManagement::IsTeamOfSelection(int teamId) const
{
    // A team belongs to the selection only when both its master id and its object kind match. With
    // nothing selected the id is -1.
    const TTEAMS* team = FindTeamById(cache_.TeamCache, teamId);
    return team && team->TMMASTERID == PersonalObjectId() &&
           team->TMMASTESSNS == PersonalObjectKind();
}

int AccessManagement::RemoveTeam(int teamId)
{
    if (Busy())
        return kBusy;
    Refresh(); // the rules as now cached, not as the window last showed them
    if (!Permissions().PersonalAccess || !IsTeamOfSelection(teamId))
        return kForbidden;
    const int result = RunOperation(cache_, dbpack_, [&] {
        return dbpack_.DeleteTeam(ActingUser(), teamId, cache_.TeamCache);
    });
    if (result >= 0)
        RemoveTeamById(cache_.TeamCache, teamId);
    // Unlike the other changes, this reloads the selection even when the delete failed.
    ReloadSelection();
    return result;
}

int AccessManagement::SaveTeamLevel(int teamId, int level)
{
    if (Busy())
        return kBusy;
    Refresh(); // the rules as now cached, not as the window last showed them
    if (!Permissions().PersonalAccess || !IsTeamOfSelection(teamId))
        return kForbidden;
    // Not null here: IsTeamOfSelection has just found this team in the same cache.
    const TTEAMS* team = FindTeamById(cache_.TeamCache, teamId);
    if (team->TMPFA == level)
        return 0;
    // The document level is read before the call and written back unchanged.
    const int documentLevel = team->TMPDA;
    const int result = RunOperation(cache_, dbpack_, [&] {
        return dbpack_.UpdateTeam(ActingUser(), teamId, level, documentLevel);
    });
    if (result >= 0)
        ReloadSelection();
    return result;
}
