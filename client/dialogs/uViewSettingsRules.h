#pragma once

// The rules of the viewer and editor settings window, free of widgets: what its two grids
// show, which registration stands behind a row, and what saving or deleting a row writes.

#include "data/uClasses.h"
#include "data/uRecordLists.h"

#include <QString>

#include <vector>

// One row of the Viewers or Editors grid.
struct SettingsGridRow
{
    QString Key;
    QString Value;
    bool Ellipsis = false;
    int ShowTypeId = -1; // the row's registration; -1 none
    friend bool operator==(const SettingsGridRow&, const SettingsGridRow&) = default;
};

enum SettingsGrid
{
    ViewersGrid = 1,
    EditorsGrid = 2,
};

// The registration for every computer (empty machine, SHCLIENTID -1) and this computer's
// default registration for an extension; none when it does not exist.
TSHOWTYPE* EveryComputerRegistration(const TShowTypeList& list, const QString& extension);
TSHOWTYPE* OwnDefaultRegistration(const TShowTypeList& list, const QString& hostName,
                                  const QString& extension);

// Row 0 by the rules of the window, then the computer's additional viewers (grid 1) or
// editors (grid 2) of the extension sorted by name. An empty extension gives only row 0.
std::vector<SettingsGridRow> SettingsGridRows(const TShowTypeList& list, const QString& hostName,
                                              const QString& extension, int grid);

// The registration behind a row of a grid; none for a row without one.
TSHOWTYPE* RegistrationOfRow(const TShowTypeList& list, const QString& hostName,
                             const QString& extension, int grid, int row);

// SaveRegistration's modes: the program of a row of the Viewers (1) or Editors (2) grid,
// and a new additional viewer (11) or editor (12).
enum SaveRegistrationMode
{
    SaveViewerRow = 1,
    SaveEditorRow = 2,
    SaveNewViewer = 11,
    SaveNewEditor = 12,
};

// What SaveRegistration writes.
struct SavePlan
{
    enum Action
    {
        Nothing,
        Insert,
        Update,
    };
    Action Do = Nothing;
    TSHOWTYPE Record;
    QString Error; // shown instead of writing
};

SavePlan PlanSaveRegistration(const TShowTypeList& list, const QString& hostName,
                              const QString& extension, int mode, const QString& name,
                              const TSHOWTYPE* registration, const QString& program);

// What "Delete viewer" / "Delete editor" does with the current row of a grid.
struct DeletePlan
{
    enum Action
    {
        Nothing,
        Delete,
        Update,
    };
    Action Do = Nothing;
    TSHOWTYPE Record; // Delete: the row to delete; Update: the record to write
};

DeletePlan PlanDeleteRow(const TShowTypeList& list, const QString& hostName,
                         const QString& extension, int grid, int row);

// Whether "Remove document type" may remove the registration: one of this computer's own,
// with an SHID of at least 100.
bool MayRemoveDocumentType(const TSHOWTYPE& registration, const QString& hostName);
// The computer's additional viewers and editors of the registration's extension, then the
// registration itself: the order in which "Remove document type" deletes them.
std::vector<int> DocumentTypeRemovalOrder(const TShowTypeList& list, const QString& hostName,
                                          const TSHOWTYPE& registration);

// The registration "New document type" inserts for an extension, or none (Nothing) when the
// extension is registered already or there is no host name. program is the desktop's open
// program for the type, empty when the desktop has none.
SavePlan PlanNewDocumentType(const TShowTypeList& list, const QString& hostName,
                             const QString& extension, const QString& program);

// Registrations with an SHID below this are the archive's own and never deleted here.
inline constexpr int kFirstDeletableShowType = 100;
