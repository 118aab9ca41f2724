// The access window's handlers that change the archive: levels and icon, drawers, members
// and personal access, and the main window's command that opens the window.

#include "client/dialogs/uFrmAssingments.h"

#include "client/dialogs/uFrmSelectEmpl.h"
#include "client/common/program.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uRecordLists.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"

#include <QComboBox>
#include <QToolButton>

namespace {

using vardomel::TwoPictureTree;

// ledPesonsValidate looks up the stored team level in this parameter group after subtracting
// kRightsLevelBase: a TMPFA of 203 is looked up as value 3.
constexpr int kRightsLevelGroup = 2;
constexpr int kRightsLevelBase = 200;

} // namespace

// ---- levels and icon ----

void TfrmAssingments::cbxPublAccessChange(QObject* sender)
{
    // Nothing is written while a box is set by the code, while access_ is busy, when the selection
    // carries no group, or when the group is not in the owner cache.
    if (filling_ || access_.Busy() || !access_.CarriesGroup() ||
        !FindOwnerById(cache_.OwnerCache, access_.GoverningGroup.WRID))
        return;
    const TOWNERS& group = access_.GoverningGroup;
    if (sender == cbxIcons) {
        // The icon is saved only when the chosen position differs from the stored icon.
        if (cbxIcons->currentIndex() != DrawerIconPosition(group.WRGDA))
            SaveGroupLevels();
        return;
    }
    // Any sender other than the two level boxes is ignored.
    const bool publicBox = sender == cbxPublAccess;
    if (!publicBox && sender != cbxGrpAccess)
        return;
    QComboBox* box = publicBox ? cbxPublAccess : cbxGrpAccess;
    const int publicPosition = LevelPosition(group.WRGFA);
    const int groupPosition = LevelPosition(group.WRLFA);
    const int chosen = box->currentIndex();
    // KeptLevelPosition gives the position the box may keep, given the other box's stored level;
    // when it differs from the choice, the box is set back under filling_.
    const int kept = KeptLevelPosition(publicBox, chosen, publicPosition, groupPosition);
    if (kept != chosen) {
        filling_ = true;
        box->setCurrentIndex(kept);
        filling_ = false;
    }
    // Saves only a real change: with the public level stored at position 1, choosing position 1
    // again writes nothing.
    if (kept != (publicBox ? publicPosition : groupPosition))
        SaveGroupLevels();
}

void TfrmAssingments::SaveGroupLevels()
{
    const TOWNERS& group = access_.GoverningGroup;
    // A blank box (-1) keeps the stored value; otherwise the item's data, the level value rather
    // than its position, is written.
    const auto chosen = [](const QComboBox* box, int stored) {
        return box->currentIndex() < 0 ? stored : box->currentData().toInt();
    };
    const int icon = cbxIcons->currentIndex() < 0 ? group.WRGDA : cbxIcons->currentIndex();
    // All three values are written together, so the unchanged ones are sent as stored.
    const int result = access_.SaveGroupLevels(chosen(cbxPublAccess, group.WRGFA),
                                               chosen(cbxGrpAccess, group.WRLFA), icon);
    ShowFailure(result);
    // On success the tree is refilled, since the drawer icon may have changed; on failure
    // ShowAccess puts the stored values back in the boxes.
    if (result >= 0)
        RefreshTree(); // the drawer's picture may have changed
    else
        ShowAccess(); // the boxes show what is stored
}

// ---- drawers ----

void TfrmAssingments::btnRemoveGrpClick(QObject* sender)
{
    // Drawers are changed only for a selected folder whose governing group is in the owner cache.
    if (access_.Busy() || access_.SelectedKind != AccessManagement::kFolderSelected ||
        !FindOwnerById(cache_.OwnerCache, access_.GoverningGroup.WRID))
        return;
    int result = 0;
    if (sender == btnCreateGrp)
        result = access_.UpgradeToDrawer();
    else if (sender == btnRemoveGrp)
        result = access_.DowngradeToFolder();
    else
        return;
    ShowFailure(result);
    // The tree is refilled whatever the result, so it shows the drawer state as stored.
    RefreshTree();
}

// ---- employees ----

void TfrmAssingments::btnChngeManagerClick(QObject* sender)
{
    const int kind = access_.SelectedKind;
    if (access_.Busy() ||
        (kind != AccessManagement::kFolderSelected && kind != AccessManagement::kDocumentSelected))
        return;
    // Each of the three buttons opens the employee picker in its own mode; any other sender does
    // nothing.
    if (sender == btnChngeManager)
        ChooseEmployees(EmployeePicking::kNewManager);
    else if (sender == btnAddToGrp)
        ChooseEmployees(EmployeePicking::kNewMembers);
    else if (sender == btnAddToTeam)
        ChooseEmployees(EmployeePicking::kFolderAccess);
}

void TfrmAssingments::ChooseEmployees(int mode)
{
    if (!FindOwnerById(cache_.OwnerCache, access_.GoverningGroup.WRID))
        return;
    TFOLDER folder;
    TDOCUMENT document;
    // For a folder, new managers and members need the selection to carry a group; personal access
    // needs no group.
    if (access_.SelectedKind == AccessManagement::kFolderSelected) {
        if (mode != EmployeePicking::kFolderAccess && !access_.CarriesGroup())
            return;
        folder.CopyFolder(access_.SelectedFolder);
    } else {
        // For a document only personal access can be given; the mode becomes document access and
        // the picker gets the document's folder and the document.
        if (mode != EmployeePicking::kFolderAccess)
            return;
        mode = EmployeePicking::kDocumentAccess;
        const TFOLDER* documentFolder =
            FindFolderById(cache_.FolderCache, access_.SelectedDocument.DOCFOLDID);
        // A document whose folder is not in the folder cache opens no picker.
        if (!documentFolder)
            return;
        folder.CopyFolder(*documentFolder);
        document.CopyDocument(access_.SelectedDocument);
    }
    TfrmSelectEmpl picker(cache_, pics_, lvwSubs_, this);
    picker.SetCopies(folder, access_.GoverningGroup, document);
    // The picker's PrepareMode must report something to choose from (above 0), and the picker must
    // be accepted, before anything is reloaded.
    if (picker.PrepareMode(mode) <= 0 || vardomel::ModalSeam::Run(picker) != QDialog::Accepted)
        return;
    // After the picker has written, the folder's children and access_ are read again so the panes
    // show the new state.
    cache_.LoadFolderChildren(folder.FOLDID);
    access_.Refresh();
    ShowAccess();
}

std::vector<int> TfrmAssingments::SelectedMemberships() const
{
    std::vector<int> ids;
    for (int row = 0; row < lvwGroup->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = lvwGroup->topLevelItem(row);
        const vardomel::TreeItemKey key = TwoPictureTree::KeyOf(item);
        // Only selected rows whose key is an ownership record give an id; other rows are skipped.
        if (item->isSelected() && key.Kind == static_cast<int>(RecordKind::Ownership))
            ids.push_back(key.Id);
    }
    return ids;
}

void TfrmAssingments::btnDelFrmGrpClick(QObject* sender)
{
    if (access_.Busy())
        return;
    if (sender == btnDelFrmGrp) {
        const std::vector<int> members = SelectedMemberships();
        if (members.empty())
            return;
        access_.RemoveMembers(members); // failures leave their rows, without a message
    } else if (sender == btnDelFrmTeam) {
        // The current row's data holds the team id; a row with no data removes nothing.
        const QVariant team = ledPesons->RowData(ledPesons->CurrentRow());
        if (!team.isValid())
            return;
        access_.RemoveTeam(team.toInt());
    } else {
        return;
    }
    // Each removal ends by redrawing the panes from what access_ now holds.
    ShowAccess();
}

// ---- personal levels ----

void TfrmAssingments::ledPesonsValidate(int row, const QString& text)
{
    const QVariant data = ledPesons->RowData(row);
    // A row whose team is no longer in the cache shows an empty value.
    const TTEAMS* team = data.isValid() ? FindTeamById(cache_.TeamCache, data.toInt()) : nullptr;
    if (!team) {
        ledPesons->SetValue(row, QString());
        return;
    }
    const QString stored = ArchParameterNameByValue(cache_.ParameterCache, kRightsLevelGroup,
                                                    team->TMPFA - kRightsLevelBase);
    // The trimmed text is matched against the level names; since the pick list follows levels_,
    // its position also indexes levels_.
    const int position = int(ledPesonsGetPickList().indexOf(text.trimmed(), 0));
    if (access_.Busy() || position < 0) {
        // A name that is no level changes nothing: the row keeps showing what is stored.
        ledPesons->SetValue(row, stored);
        return;
    }
    // The level value, not the position, is written for the row's team.
    SaveTeamLevel(team->TMID, levels_[std::size_t(position)].Level);
}

void TfrmAssingments::SaveTeamLevel(int teamId, int level)
{
    ShowFailure(access_.SaveTeamLevel(teamId, level));
    // The panes are redrawn after every try, so a failed write shows the stored level again.
    ShowAccess();
}

// ---- the command ----

WindowFactories::ObjectWindow AccessManagementFactory()
{
    // The outcome starts as copies of the incoming folder and document, and is returned unchanged
    // when a program object is missing.
    return [](QWidget& owner, int focusContext, const TFOLDER& folder, const TDOCUMENT& document) {
        const vardomel::ProgramObjects& program = vardomel::Program();
        ObjectWindowOutcome outcome;
        outcome.Folder.CopyFolder(folder);
        outcome.Document.CopyDocument(document);
        if (!program.frmArchParameters || !program.frmPics || !program.LvwSubs)
            return outcome;
        TfrmArchParameters& cache = *program.frmArchParameters;
        TfrmAssingments window(cache, *program.frmPics, *program.LvwSubs, &owner);
        // SetSelection must come before Prepare, which reads the kind to decide whether the tree
        // lists documents.
        window.SetSelection(focusContext, folder, document);
        window.Prepare();
        outcome.ModalResult = vardomel::ModalSeam::Run(window);
        const AccessManagement& access = window.Access();
        // With a folder selected last, the outcome names it, and the incoming document is cleared
        // unless it lies in that folder.
        if (access.SelectedKind == AccessManagement::kFolderSelected) {
            outcome.Folder.CopyFolder(access.SelectedFolder);
            if (document.DOCFOLDID != access.SelectedFolder.FOLDID)
                outcome.Document.InitDocument();
        } else if (const TFOLDER* documentFolder =
                       FindFolderById(cache.FolderCache, access.SelectedDocument.DOCFOLDID);
                   access.SelectedKind == AccessManagement::kDocumentSelected && documentFolder) {
            // With a document selected last whose folder is in the cache, the outcome names both;
            // in any other case the incoming copies stay.
            outcome.Folder.CopyFolder(*documentFolder);
            outcome.Document.CopyDocument(access.SelectedDocument);
        }
        return outcome;
    };
}
