/*
 * Computes what the viewer and editor settings grids show and what saving or deleting a row would
 * write, without writing anything: each Plan function returns a SavePlan or DeletePlan for the
 * caller to carry out. Row 0 stands for a default registration, chosen by RowZero and
 * RowZeroRegistration with the same precedence. Rows 1 onward are the computer's additional
 * entries in the order AdditionalEntries yields them, so SettingsGridRows and RegistrationOfRow
 * agree on indices. Registrations differ by SHMACHINE (empty for every computer) and SHCLIENTID
 * (-1 default, 1 additional viewer, 2 additional editor).
 */
#include "client/dialogs/uViewSettingsRules.h"

#include "data/uCachedLookups.h"

namespace {

bool IsBlank(const QString& text)
{
    return ShowTypeText(text).isEmpty();
}

std::vector<TSHOWTYPE*> AdditionalEntries(const TShowTypeList& list, const QString& hostName,
                                          const QString& extension, int grid)
{
    std::vector<TSHOWTYPE*> entries;
    if (IsBlank(extension))
        return entries;
    TDisplayStrings view;
    ShowTypesForExtensionView(list, view, extension, hostName, grid == ViewersGrid ? 1 : 2);
    for (const DisplayItem& item : view) {
        // Items without a record in the list are dropped, so row numbers count only registrations
        // that exist.
        if (TSHOWTYPE* entry = RecordOfItem(item, list))
            entries.push_back(entry);
    }
    return entries;
}

TSHOWTYPE* RowZeroRegistration(const TShowTypeList& list, const QString& hostName,
                               const QString& extension, int grid)
{
    if (IsBlank(extension))
        return nullptr;
    // As in RowZero, the Viewers grid prefers the every-computer registration, while the Editors
    // grid uses only this computer's default.
    if (grid == ViewersGrid) {
        if (TSHOWTYPE* every = EveryComputerRegistration(list, extension))
            return every;
    }
    return OwnDefaultRegistration(list, hostName, extension);
}

SettingsGridRow RowZero(const TShowTypeList& list, const QString& hostName,
                        const QString& extension, int grid)
{
    const QString unavailable = QStringLiteral("Unavailable");
    const TSHOWTYPE* own =
        IsBlank(extension) ? nullptr : OwnDefaultRegistration(list, hostName, extension);
    if (grid == ViewersGrid) {
        if (const TSHOWTYPE* every =
                IsBlank(extension) ? nullptr : EveryComputerRegistration(list, extension))
            return {QStringLiteral("System Default"), QStringLiteral("Internal"), false,
                    every->SHID};
        if (own)
            return {QStringLiteral("Client Default"),
                    IsBlank(own->SHCOMMAND) ? unavailable : own->SHCOMMAND.str(), true, own->SHID};
        return {QStringLiteral("Default "), unavailable, false, -1};
    }
    if (own)
        return {QStringLiteral("Client Default"),
                IsBlank(own->SHEDEDITOR) ? unavailable : own->SHEDEDITOR.str(), true, own->SHID};
    return {QStringLiteral("Default"), unavailable, true, -1};
}

// A copy of the registration, made this computer's.
TSHOWTYPE OwnCopy(const TSHOWTYPE& source, const QString& hostName)
{
    TSHOWTYPE copy;
    copy.CopyShowType(source);
    // Replacing SHMACHINE turns a copy of the every-computer registration into this computer's.
    copy.SHMACHINE = ShowTypeText(hostName);
    return copy;
}

SavePlan Update(TSHOWTYPE record)
{
    SavePlan plan;
    plan.Do = SavePlan::Update;
    plan.Record.CopyShowType(record);
    return plan;
}

SavePlan Insert(TSHOWTYPE record)
{
    SavePlan plan;
    plan.Do = SavePlan::Insert;
    plan.Record.CopyShowType(record);
    return plan;
}

bool IsOwn(const TSHOWTYPE& registration, const QString& hostName)
{
    // A blank host name never counts as own, even against a registration whose machine is empty.
    return !IsBlank(hostName) && ShowTypeText(registration.SHMACHINE) == ShowTypeText(hostName);
}

SavePlan PlanNewEntry(const TShowTypeList& list, const QString& hostName, const QString& extension,
                      int mode, const QString& name, const QString& program)
{
    const TSHOWTYPE* own = OwnDefaultRegistration(list, hostName, extension);
    const TSHOWTYPE* source = nullptr;
    if (mode == SaveNewViewer) {
        const TSHOWTYPE* every = EveryComputerRegistration(list, extension);
        // A new viewer is modeled on the every-computer registration when it exists, else on this
        // computer's default.
        source = every ? every : own;
    } else {
        // Only an existing own default with a blank editor is refused with a message; with no own
        // default, source stays null and the plan is Nothing.
        if (own && IsBlank(own->SHEDEDITOR)) {
            SavePlan refused;
            refused.Error = QStringLiteral("Register DEFAULT editor first.");
            return refused;
        }
        source = own;
    }
    if (!source)
        return {};
    TSHOWTYPE record = OwnCopy(*source, hostName);
    // The new entry keeps the source's extension and other fields; it takes the name in
    // SHEDEDITOR, the program in SHCOMMAND, kind 704, and client id 1 for a viewer or 2 for an
    // editor.
    record.SHCOMMAND = program;
    record.SHEDEDITOR = name;
    record.SHKIND = 704;
    record.SHCLIENTID = mode == SaveNewViewer ? 1 : 2;
    return Insert(record);
}

} // namespace

TSHOWTYPE* EveryComputerRegistration(const TShowTypeList& list, const QString& extension)
{
    return FindShowTypeForExtension(list, QString(), extension);
}

TSHOWTYPE* OwnDefaultRegistration(const TShowTypeList& list, const QString& hostName,
                                  const QString& extension)
{
    // Without a host name the lookup is skipped, so the empty-machine registration is never
    // returned as this computer's default.
    if (IsBlank(hostName))
        return nullptr;
    return FindShowTypeForExtension(list, hostName, extension);
}

std::vector<SettingsGridRow> SettingsGridRows(const TShowTypeList& list, const QString& hostName,
                                              const QString& extension, int grid)
{
    std::vector<SettingsGridRow> rows{RowZero(list, hostName, extension, grid)};
    for (const TSHOWTYPE* entry : AdditionalEntries(list, hostName, extension, grid))
        rows.push_back({entry->SHEDEDITOR.str(), entry->SHCOMMAND.str(), true, entry->SHID});
    return rows;
}

TSHOWTYPE* RegistrationOfRow(const TShowTypeList& list, const QString& hostName,
                             const QString& extension, int grid, int row)
{
    if (row == 0)
        return RowZeroRegistration(list, hostName, extension, grid);
    const std::vector<TSHOWTYPE*> entries = AdditionalEntries(list, hostName, extension, grid);
    // Rows 1..n map to entries[row - 1]; with two entries, row 2 gives entries[1], and row 3 or a
    // negative row gives none.
    if (row < 0 || row > int(entries.size()))
        return nullptr;
    return entries[size_t(row - 1)];
}

SavePlan PlanSaveRegistration(const TShowTypeList& list, const QString& hostName,
                              const QString& extension, int mode, const QString& name,
                              const TSHOWTYPE* registration, const QString& program)
{
    if (mode == SaveNewViewer || mode == SaveNewEditor)
        return PlanNewEntry(list, hostName, extension, mode, name, program);
    if (mode == SaveViewerRow) {
        // The registration for every computer is never made this computer's by an update.
        if (!registration || !(registration->SHCLIENTID == 1 ||
                               (registration->SHCLIENTID == -1 && IsOwn(*registration, hostName))))
            return {};
        TSHOWTYPE record = OwnCopy(*registration, hostName);
        record.SHCOMMAND = program;
        // In the default registration SHEDEDITOR holds the default editor, so only an additional
        // viewer takes the new name.
        if (registration->SHCLIENTID == 1)
            record.SHEDEDITOR = name;
        return Update(record);
    }
    if (mode != SaveEditorRow)
        return {};
    if (registration && registration->SHCLIENTID == 2) {
        TSHOWTYPE record = OwnCopy(*registration, hostName);
        record.SHKIND = 704;
        record.SHCOMMAND = program;
        record.SHEDEDITOR = name;
        return Update(record);
    }
    if (registration && registration->SHCLIENTID == -1 && IsOwn(*registration, hostName)) {
        // Setting the default editor changes the editor only: the viewer stays as it was.
        TSHOWTYPE record = OwnCopy(*registration, hostName);
        record.SHEDEDITOR = program;
        return Update(record);
    }
    // Any other registration, such as the every-computer one, is left unchanged from the Editors
    // grid.
    if (registration)
        return {};
    const TSHOWTYPE* every = EveryComputerRegistration(list, extension);
    if (!every || IsBlank(hostName))
        return {};
    // With no registration behind the row, this computer's default is created from the
    // every-computer one; it keeps that record's command, takes kind 701 and gets the program as
    // its editor.
    TSHOWTYPE record = OwnCopy(*every, hostName);
    record.SHKIND = 701;
    record.SHCLIENTID = -1;
    record.SHEDEDITOR = program;
    return Insert(record);
}

DeletePlan PlanDeleteRow(const TShowTypeList& list, const QString& hostName,
                         const QString& extension, int grid, int row)
{
    DeletePlan plan;
    const TSHOWTYPE* registration = RegistrationOfRow(list, hostName, extension, grid, row);
    if (!registration)
        return plan;
    plan.Record.CopyShowType(*registration);
    // Counted first because row 0 of either grid may be cleared only when its grid has no
    // additional entries.
    const size_t additional = AdditionalEntries(list, hostName, extension, grid).size();
    if (row > 0) {
        plan.Do = DeletePlan::Delete;
        return plan;
    }
    const bool bothSet = !IsBlank(registration->SHCOMMAND) && !IsBlank(registration->SHEDEDITOR);
    if (grid == ViewersGrid) {
        // Row 0 of the Viewers grid is never deleted: an own default with command and editor both
        // set and no additional viewers only loses its command, and the every-computer row is left
        // as it is.
        if (additional == 0 && bothSet && IsOwn(*registration, hostName)) {
            plan.Do = DeletePlan::Update;
            plan.Record.SHCOMMAND = QString();
        }
        return plan;
    }
    if (additional > 0)
        return plan;
    // Row 0 here is this computer's default. When an every-computer registration remains to fall
    // back on, the default is deleted whole. Otherwise, with both fields set, only its editor is
    // cleared; for example, command "x" and editor "y" give Update with SHEDEDITOR empty.
    if (EveryComputerRegistration(list, extension)) {
        plan.Do = DeletePlan::Delete;
    } else if (bothSet) {
        plan.Do = DeletePlan::Update;
        plan.Record.SHEDEDITOR = QString();
    }
    return plan;
}

bool MayRemoveDocumentType(const TSHOWTYPE& registration, const QString& hostName)
{
    return registration.SHID >= kFirstDeletableShowType && IsOwn(registration, hostName);
}

std::vector<int> DocumentTypeRemovalOrder(const TShowTypeList& list, const QString& hostName,
                                          const TSHOWTYPE& registration)
{
    std::vector<int> order;
    for (int grid : {ViewersGrid, EditorsGrid}) {
        for (const TSHOWTYPE* entry :
             AdditionalEntries(list, hostName, registration.SHEXTENT, grid))
            order.push_back(entry->SHID);
    }
    // The registration itself is deleted last, after its extension's additional viewers and then
    // editors.
    order.push_back(registration.SHID);
    return order;
}

SavePlan PlanNewDocumentType(const TShowTypeList& list, const QString& hostName,
                             const QString& extension, const QString& program)
{
    // Nothing is planned when either default for the extension already exists.
    if (IsBlank(extension) || IsBlank(hostName) ||
        OwnDefaultRegistration(list, hostName, extension) ||
        EveryComputerRegistration(list, extension))
        return {};
    TSHOWTYPE record;
    record.SHID = -1;
    record.SHMACHINE = ShowTypeText(hostName);
    record.SHCLIENTID = -1;
    record.SHEXTENT = extension;
    // Blank fields are stored as one space, and kind 704 is set only when a non-blank program is
    // given; otherwise the kind is -1.
    record.SHEDEDITOR = QStringLiteral(" ");
    const bool known = !program.trimmed().isEmpty();
    record.SHCOMMAND = known ? program : QStringLiteral(" ");
    record.SHKIND = known ? 704 : -1;
    return Insert(record);
}
