#pragma once

#include "data/uClasses.h"

#include <QString>

#include <vector>

class TDbpack;
class TfrmArchParameters;

// What the access window lets the logged-on employee do for the selected folder or document.
struct AccessPermissions
{
    bool ChangeManager = false;  // give the drawer another manager
    bool Downgrade = false;      // turn the drawer back into a folder
    bool EditGroup = false;      // levels, icon, adding and removing members
    bool Upgrade = false;        // turn the folder into a drawer
    bool PersonalAccess = false; // add, change and remove personal access rows
    friend bool operator==(const AccessPermissions&, const AccessPermissions&) = default;
};

// The rules of the access window. A drawer is a folder that carries its own owner group. Its
// manager edits the group; the manager of the drawer above (at the top: the drawer's own)
// changes its manager and turns it back into a folder, which needs another group above it to
// take over (never the root folder). A folder inside a drawer is turned into a drawer, and
// personal access is given, by the governing drawer's manager.
AccessPermissions AccessPermissionsFor(int selectedKind, const TFOLDER& selectedFolder,
                                       const TOWNERS& governingGroup, const TOWNERS& upperGroup,
                                       int employeeId);

// The position a level list keeps after the user chose newPosition in the PUBLIC box
// (publicBox) or the WORK GROUP box: PUBLIC never rises above WORK GROUP, WORK GROUP never
// falls below PUBLIC. Positions are those of the levels in the list.
int KeptLevelPosition(bool publicBox, int newPosition, int publicPosition, int groupPosition);

// The drawer picture a group's icon number (WRGDA) selects: the number mod 4; -1 (none) for a
// negative number.
int DrawerIconPosition(int iconNumber);

// The rights levels offered: the group-2 parameters ordered by value.
struct RightsLevelChoice
{
    int Level = 0; // PARAID
    QString Name;  // PARANAME
};
std::vector<RightsLevelChoice> RightsLevelChoices(const TArchParameterList& parameters);

// What the access window changes in the archive: the selected folder (kind 4) or document (5),
// the drawer that governs it and the groups it reads the rules from, all taken from the
// session cache. Every change checks the rule again on the groups as now cached, runs as one
// operation under the busy flag, and is followed by a reload of the selection's folder.
// Results are 0 or more on success, else minus an archive error code; kBusy means nothing was
// tried (busy or not connected), kNotEnoughAuthority that the rule forbids it now.
class AccessManagement
{
public:
    static constexpr int kFolderSelected = 4;
    static constexpr int kDocumentSelected = 5;
    static constexpr int kNothingSelected = -1;
    static constexpr int kRootFolder = 1;
    static constexpr int kIconCount = 4;

    explicit AccessManagement(TfrmArchParameters& cache);

    int SelectedKind = kFolderSelected;
    TFOLDER SelectedFolder;
    TDOCUMENT SelectedDocument;
    TFOLDER DrawerFolder;   // the folder that carries GoverningGroup (empty when not cached)
    TOWNERS GoverningGroup; // the group governing the selection
    TOWNERS UpperGroup;     // for a drawer, the group governing its parent; else GoverningGroup

    // Make the cached folder or document the selection, and find its groups; one that is not
    // cached selects nothing.
    void SelectFolder(int folderId);
    void SelectDocument(int documentId);
    void SelectNothing();
    // Reads the selection and its groups again from the cache.
    void Refresh();

    bool CarriesGroup() const;
    AccessPermissions Permissions() const;
    // The object of the personal access rows: (1, folder id) for a folder, (2, document id)
    // for a document, (1, -1) for nothing.
    int PersonalObjectKind() const;
    int PersonalObjectId() const;
    // The folder the selection lies in: the selected folder, or the selected document's.
    int SelectionFolderId() const;
    bool Busy() const;

    // Levels and icon of the drawer; 0 and nothing written when all three are as cached.
    int SaveGroupLevels(int publicLevel, int groupLevel, int icon);
    // A new group on the selected folder with the governing group's manager, levels and icon.
    int UpgradeToDrawer();
    // Deletes the drawer's group with its memberships.
    int DowngradeToFolder();
    // Deletes the memberships of the drawer's group; returns how many were deleted.
    int RemoveMembers(const std::vector<int>& ownershipIds);
    // Deletes a personal access row of the selection.
    int RemoveTeam(int teamId);
    // The level of a personal access row of the selection (its document level unchanged).
    int SaveTeamLevel(int teamId, int level);

private:
    int ActingUser() const;
    void FindGroups(int folderId, bool documentSelected);
    void ReloadSelection();
    bool IsTeamOfSelection(int teamId) const;

    TfrmArchParameters& cache_;
    TDbpack& dbpack_;
};
