/*
 * The domain administration dialog: a department tree, editors for the selected domain and its
 * manager, a checklist of libraries, and the state the commands use. Selecting a tree node passes
 * through tvwDEPARTChanging, which can veto it, and then tvwDEPARTChange. That copies the domain
 * and its manager, who has the same id, from the caches into the selected records, and ShowDomain
 * fills the editors, login buttons, command states and library checks. GatherDomain compares the
 * editors and checklist with the selection and fills the edited records plus change bits for the
 * commands. filling_ mutes tree events while the tree is rebuilt or the window closes, and Reload
 * rereads the caches and rebuilds the tree.
 */
#include "admin/ufrmDomainAdm.h"

#include "admin/ufrmDomainAdmRules.h"

#include "client/common/program.h"
#include "client/common/uListViews.h"
#include "client/common/uPics.h"
#include "data/uArchParameters.h"
#include "data/uCachedLookups.h"
#include "data/uDBpack.h"
#include "data/ulpkgArch.h"
#include "platform/core/messageseam.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace vardomel::admin {

namespace Box = MessageBoxSeam;

namespace {

using namespace domains;

// The word at the start of a password whose login is being granted.

const int kDepartmentKind = static_cast<int>(RecordKind::Deptment);

// Rows of the editors.
enum DomainRow
{
    // Row indexes of ledDpt, used by ShowDomain and FillEditedRows.
    DomainShortName,
    DomainLongName
};
enum ManagerRow
{
    // Row indexes of ledEmp; ledUser has a single row, 0, holding the login name.
    ManagerShortName,
    ManagerLongName,
    ManagerPosition,
    ManagerAddress,
    ManagerPhone
};

// Leading and trailing blanks off; the record member it goes to cuts it to the column.
QString Trimmed(const QString& text)
{
    return text.trimmed();
}

// The cached folder of the domain below the parent, if any.
const TFOLDER* DomainFolderBelow(const TFolderList& folders, int parentId, int domainId)
{
    // Null cache entries are skipped, and the first matching folder wins.
    for (const auto& folder : folders) {
        if (folder && folder->FOLDMASTERID == parentId && IsDomainFolderOf(*folder, domainId))
            return folder.get();
    }
    return nullptr;
}

} // namespace

// dbpack_ is taken from the cache once and used for every write the window makes.
TfrmDomainAdm::TfrmDomainAdm(TfrmArchParameters& cache, TlpkgArch& package, const TfrmPics& pics,
                             const TLvwSubs& lvwSubs, QWidget* parent)
    : QDialog(parent), cache_(cache), package_(package), dbpack_(cache.Dbpack()), pics_(pics),
      lvwSubs_(lvwSubs)
{
    setObjectName(QStringLiteral("frmDomainAdm"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(FixedSize);
    // The widgets must exist before the handlers are connected and before FormCreate writes to
    // them.
    BuildComponents();
    ConnectHandlers();
    FormCreate();
}

TfrmDomainAdm::~TfrmDomainAdm() = default;

QString TfrmDomainAdm::Tr(const char* text) const
{
    return lvwSubs_.Translate(QString::fromLatin1(text));
}

void TfrmDomainAdm::FormCreate()
{
    // An id of -1 means nothing is selected; SetCommandStates then enables New only.
    selectedDomain_.InitDeptment();
    selectedDomain_.DEPTID = -1;
    selectedManager_.InitEmployee();
    selectedManager_.EMPID = -1;
    editedDomain_.InitDeptment();
    editedManager_.InitEmployee();
    filling_ = false;
    setWindowTitle(Tr("Domain administration"));
    // The editors' rows are rebuilt before ShowDomain writes them by their DomainRow and
    // ManagerRow indexes.
    RebuildEditorRows();
    ShowDomain();
    lvwSubs_.TranslateForm(*this);
}

// Tree events while the window closes are ignored.
void TfrmDomainAdm::closeEvent(QCloseEvent* event)
{
    // The flag is never reset, because the window is going away.
    filling_ = true;
    tvwDEPART->SetFilling(true);
    QDialog::closeEvent(event);
}

void TfrmDomainAdm::btnCancelClick()
{
    // close() goes through closeEvent, so tree events during teardown are ignored.
    close();
}

// ---- the tree and the selection ----

void TfrmDomainAdm::Prepare()
{
    // After FormCreate the id is -1, so no node matches and the editors stay empty.
    RefillTree(selectedDomain_.DEPTID);
    // Not the tree: a tree that takes the focus without a current item selects one.
    ledDpt->setFocus();
}

void TfrmDomainAdm::Reload(int domainId)
{
    // Employees and departments are read first, so that CopySelection and RefillTree below see the
    // fresh records.
    package_.GetEmployees(&cache_.EmployeeCache);
    package_.GetDepartments(&cache_.DepartmentCache);
    // Rebuilt, not merged into: a removed domain's folders must go too.
    const FolderLists lists = cache_.SessionFolderLists();
    FreeFolderList(lists.Folders);
    FreeDocumentList(lists.Documents);
    FreeStampList(lists.Stamps);
    FreeAttributeList(lists.Attributes);
    FreeOwnerList(lists.Owners);
    FreeTeamList(lists.Teams);
    FreeOwnershipList(lists.Ownerships);
    cache_.LoadRootFolders();
    // The system documents are reread too; the customer dialog looks up profile documents in this
    // cache.
    package_.LoadSystemDocuments(cache_.SystemDocumentCache, cache_.SystemAttributeCache);
    // An id that no longer exists, e.g. a deleted domain, leaves the selection at -1.
    CopySelection(domainId);
    RefillTree(domainId);
}

void TfrmDomainAdm::CopySelection(int domainId)
{
    // The manager is looked up by the domain's id, because GatherDomain gives a domain's manager
    // the same id as the domain. When no domain is found, the lookup runs with -1.
    if (const TDEPTMENT* domain = FindDeptmentById(cache_.DepartmentCache, domainId)) {
        selectedDomain_.CopyDeptment(*domain);
    } else {
        selectedDomain_.InitDeptment();
        selectedDomain_.DEPTID = -1;
    }
    if (const TEMPLOYEE* manager = FindEmployeeById(cache_.EmployeeCache, selectedDomain_.DEPTID)) {
        selectedManager_.CopyEmployee(*manager);
    } else {
        selectedManager_.InitEmployee();
        selectedManager_.EMPID = -1;
    }
}

void TfrmDomainAdm::RefillTree(int key)
{
    TDeptmentList shown;
    // The tree is built from a filtered copy: parents above kLargestTreeParent and
    // kHiddenDepartment are left out.
    for (const auto& department : cache_.DepartmentCache) {
        if (department && department->DEPTPARNTID <= kLargestTreeParent &&
            department->DEPTID != kHiddenDepartment) {
            shown.push_back(std::make_unique<TDEPTMENT>());
            shown.back()->CopyDeptment(*department);
        }
    }
    QTreeWidgetItem* keyNode = nullptr;
    // Both flags stay set while the tree is cleared and filled, so the current-item changes this
    // causes are neither vetoed as user actions nor copied into the selection.
    filling_ = true;
    tvwDEPART->SetFilling(true);
    // Painting is paused so the tree is not redrawn after each added item.
    tvwDEPART->setUpdatesEnabled(false);
    tvwDEPART->clear();
    FillTreeLevel(shown, nullptr, nullptr, key, keyNode, 0);
    tvwDEPART->setUpdatesEnabled(true);
    tvwDEPART->SetFilling(false);
    filling_ = false;
    tvwDEPART->expandToDepth(1);
    // The key node is expanded only when the tree accepts it as the current item; otherwise the
    // selection is cleared below.
    if (keyNode && tvwDEPART->SelectItem(keyNode)) {
        keyNode->setExpanded(true);
        return;
    }
    tvwDEPARTChange(nullptr); // nothing selected: the editors must not show a stale domain
}

// The tree's levels: the logged-on administrator's scope department at the top, then the
// child departments sorted by short name. Only departments 1, 11 and the domains are shown;
// the shown departments below one that is not hang below its nearest shown ancestor, so the
// domains appear below 11 wherever 11 itself hangs.
void TfrmDomainAdm::FillTreeLevel(const TDeptmentList& departments,
                                  const TDEPTMENT* parentDepartment, QTreeWidgetItem* parentNode,
                                  int key, QTreeWidgetItem*& keyNode, int depth)
{
    // The depth limit stops the recursion when a department chain loops back on itself.
    if (depth >= kMaxChainLength)
        return; // a department that is its own ancestor
    std::vector<const TDEPTMENT*> level;
    // Below a department come its children as ChildDeptmentsView lists them. At the top comes only
    // the current employee's scope department, and without one the tree stays empty.
    if (parentDepartment) {
        TDisplayStrings children;
        ChildDeptmentsView(*parentDepartment, departments, children);
        for (const DisplayItem& item : children)
            level.push_back(RecordOfItem(item, departments));
    } else if (const TDEPTMENT* scope = ScopeDeptment(cache_.CurrentEmployee, departments)) {
        level.push_back(scope);
    }
    for (const TDEPTMENT* department : level) {
        // RecordOfItem may give no record for an item; such items are skipped.
        if (!department)
            continue;
        const int id = department->DEPTID;
        QTreeWidgetItem* node = parentNode;
        // Only the root, the domains department and domain ids get a node. Any other department
        // passes its parent's node down, so its shown descendants attach to the nearest shown
        // ancestor.
        if (id == kRootDepartment || id == kDomainsDepartment || IsDomainId(id)) {
            node = tvwDEPART->AddItem(parentNode, department->DEPTSHRT, {kDepartmentKind, id},
                                      IsDomainId(id) ? kDomainStateImage : -1);
            if (id == key)
                keyNode = node;
        }
        // The recursion also continues below departments that were not shown.
        FillTreeLevel(departments, department, node, key, keyNode, depth + 1);
    }
}

bool TfrmDomainAdm::tvwDEPARTChanging(QTreeWidgetItem* next) const
{
    // A null target, as when the tree is cleared, is always allowed. During a fill every other
    // change is refused, and outside a fill only ids from kFirstSelectable to kLastSelectable may
    // become current.
    if (!next)
        return true;
    if (filling_)
        return false;
    const int id = TwoPictureTree::KeyOf(next).Id;
    return id >= kFirstSelectable && id <= kLastSelectable;
}

void TfrmDomainAdm::tvwDEPARTChange(QTreeWidgetItem* node)
{
    // Notifications during a fill, or for a node that is no longer current, are dropped.
    if (filling_ || node != tvwDEPART->currentItem())
        return;
    // A null node selects nothing, which clears both selected records to -1.
    CopySelection(node ? TwoPictureTree::KeyOf(node).Id : -1);
    ShowDomain();
}

// ---- showing a domain ----

void TfrmDomainAdm::ShowDomain()
{
    ledDpt->SetValue(DomainShortName, selectedDomain_.DEPTSHRT);
    ledDpt->SetValue(DomainLongName, selectedDomain_.DEPTNAME);
    ledEmp->SetValue(ManagerShortName, selectedManager_.EMPSHRTNAME);
    ledEmp->SetValue(ManagerLongName, selectedManager_.EMPNAME);
    ledEmp->SetValue(ManagerPosition, selectedManager_.EMPOSITION);
    ledEmp->SetValue(ManagerAddress, selectedManager_.EMPADDRESS);
    ledEmp->SetValue(ManagerPhone, selectedManager_.EMPPHONE);
    // ShowLogin may overwrite this with a blank field or a pending-state text.
    ledUser->SetValue(0, selectedManager_.EMPUSERNAME);
    // Both flags start false on each shown domain, so GatherDomain sees no edits until something
    // sets them again.
    domainEdited_ = false;
    managerEdited_ = false;
    ShowLogin();
    SetCommandStates();
    FillLibraryList();
}

void TfrmDomainAdm::ShowLogin()
{
    // Both login buttons start disabled; without a manager (EMPID 0 or less) they stay that way.
    btnSetUser->setEnabled(false);
    btnDropUser->setEnabled(false);
    if (selectedManager_.EMPID <= 0)
        return;
    const QString& password = selectedManager_.EMPPASSWORD;
    // A category below kNoLoginCategory offers Set user, with the name field blank for typing.
    if (selectedManager_.EMPMGR < kNoLoginCategory) {
        btnSetUser->setEnabled(true);
        ledUser->SetValue(0, QString());
    } else if (password.startsWith(TDbpack::PendingGrantWord())) {
        ledUser->SetValue(0, Tr("<Granting>"));
    } else if (password.startsWith(TDbpack::PendingDropWord())) {
        ledUser->SetValue(0, Tr("<Dropping>"));
    } else {
        ledUser->SetValue(0, selectedManager_.EMPUSERNAME);
        // Drop is offered only from kFirstOrdinaryEmployee upward.
        btnDropUser->setEnabled(selectedManager_.EMPID >= TDbpack::kFirstOrdinaryEmployee);
    }
}

void TfrmDomainAdm::SetCommandStates()
{
    // A selected domain enables Update and Delete but not New, so a new domain needs the selection
    // cleared first.
    const bool none = selectedDomain_.DEPTID <= 0;
    newDept->setEnabled(none);
    btnUpdDept->setEnabled(!none);
    btnDelete->setEnabled(!none);
}

void TfrmDomainAdm::FillLibraryList()
{
    lbxLibs->clear();
    const int domainId = selectedDomain_.DEPTID >= 0 ? selectedDomain_.DEPTID : -1;
    TFolderList libraries;
    for (const auto& folder : cache_.FolderCache) {
        // Candidates are the children of kMainFolder; only those that IsLibraryId accepts become
        // items.
        if (folder && folder->FOLDMASTERID == kMainFolder) {
            libraries.push_back(std::make_unique<TFOLDER>());
            libraries.back()->CopyFolder(*folder);
        }
    }
    for (const auto& copy : libraries) {
        const TFOLDER* library = FindFolderById(cache_.FolderCache, copy->FOLDID);
        if (!IsLibraryId(copy->FOLDID) || !library)
            continue;
        auto* item = new QListWidgetItem(library->FOLDCODE, lbxLibs);
        // The library id stored here is what LibraryChanges reads back.
        item->setData(Qt::UserRole, library->FOLDID);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        const bool active = DomainFolderBelow(cache_.FolderCache, library->FOLDID, domainId);
        // A library is checked when the selected domain already has a folder below it.
        item->setCheckState(active ? Qt::Checked : Qt::Unchecked);
    }
}

// ---- gathering the edited values ----

int TfrmDomainAdm::LibraryChanges(std::vector<int>& librariesToAdd,
                                  std::vector<int>& foldersToRemove) const
{
    librariesToAdd.clear();
    foldersToRemove.clear();
    const int domainId = selectedDomain_.DEPTID >= 0 ? selectedDomain_.DEPTID : -1;
    // Each item's check is compared with whether a domain folder exists below it. For example,
    // library 40 checked without a folder adds 40, and library 41 unchecked with domain folder 900
    // removes 900, which returns 2. The add list holds library ids and the remove list holds
    // folder ids.
    for (int row = 0; row < lbxLibs->count(); ++row) {
        const QListWidgetItem* item = lbxLibs->item(row);
        const int library = item->data(Qt::UserRole).toInt();
        const TFOLDER* domainFolder = DomainFolderBelow(cache_.FolderCache, library, domainId);
        const bool checked = item->checkState() == Qt::Checked;
        if (checked && !domainFolder)
            librariesToAdd.push_back(library);
        else if (!checked && domainFolder)
            foldersToRemove.push_back(domainFolder->FOLDID);
    }
    return int(librariesToAdd.size() + foldersToRemove.size());
}

int TfrmDomainAdm::GatherDomain(std::vector<int>& librariesToAdd, std::vector<int>& foldersToRemove)
{
    // Open cell editors are closed first so their text counts.
    FinishTyping();
    editedDomain_.InitDeptment();
    editedManager_.InitEmployee();
    // The user's flags are captured before a new domain forces both on, so a new domain with
    // nothing typed and no library checked still gets "No changes".
    const bool domainNoted = domainEdited_;
    const bool managerNoted = managerEdited_;
    const int libraryChanges = LibraryChanges(librariesToAdd, foldersToRemove);
    const bool newDomain = selectedDomain_.DEPTID < 0;
    if (newDomain) {
        // Forcing both flags makes FillEditedRows read the editors rather than the empty selected
        // records.
        domainEdited_ = true;
        managerEdited_ = true;
    }
    if (!domainNoted && !managerNoted && libraryChanges == 0) {
        Box::ShowNotice(Tr("No changes"));
        ledDpt->setFocus();
        return kNothingToDo;
    }
    FillEditedRows(newDomain);
    // The checks run in order and stop at the first failure: domain name, manager name, then for a
    // new domain a library and a login name. RefuseEdited returns true, so each condition both
    // reports and aborts.
    if (editedDomain_.DEPTSHRT.isEmpty() && RefuseEdited(Tr("Enter Domain Name"), ledDpt))
        return kNothingToDo;
    if (editedManager_.EMPSHRTNAME.isEmpty() && RefuseEdited(Tr("Enter Name"), ledEmp))
        return kNothingToDo;
    if (newDomain && libraryChanges == 0 && RefuseEdited(Tr("Select Library"), lbxLibs))
        return kNothingToDo;
    if (newDomain && editedManager_.EMPUSERNAME.isEmpty() &&
        RefuseEdited(Tr("Enter USERNAME"), ledUser))
        return kNothingToDo;

    // These values are fixed whatever was typed: a domain hangs below kDomainsDepartment, its
    // manager gets the domain's id, and the manager's category is kManagerCategory.
    const int id = selectedDomain_.DEPTID;
    editedDomain_.DEPTID = id;
    editedDomain_.DEPTPARNTID = kDomainsDepartment;
    editedDomain_.DEPTMANGRID = id;
    editedManager_.EMPID = id;
    editedManager_.EMPDEPTID = kDomainsDepartment;
    editedManager_.EMPMGR = kManagerCategory;
    // Ids of 0 or less give kNewDomain. Otherwise the bits add up; for example, manager and
    // library edits give 2 + 4 = 6.
    if (id <= 0)
        return kNewDomain;
    return (domainNoted ? 1 : 0) + (managerNoted ? 2 : 0) + (libraryChanges > 0 ? 4 : 0);
}

void TfrmDomainAdm::FillEditedRows(bool newDomain)
{
    // For both the domain and the manager, the editors are used when flagged and the selected
    // record otherwise; either way the values are trimmed.
    if (domainEdited_) {
        editedDomain_.DEPTSHRT = Trimmed(ledDpt->Value(DomainShortName));
        editedDomain_.DEPTNAME = Trimmed(ledDpt->Value(DomainLongName));
    } else {
        editedDomain_.DEPTSHRT = Trimmed(selectedDomain_.DEPTSHRT);
        editedDomain_.DEPTNAME = Trimmed(selectedDomain_.DEPTNAME);
    }
    if (managerEdited_) {
        editedManager_.EMPSHRTNAME = Trimmed(ledEmp->Value(ManagerShortName));
        editedManager_.EMPNAME = Trimmed(ledEmp->Value(ManagerLongName));
        editedManager_.EMPOSITION = Trimmed(ledEmp->Value(ManagerPosition));
        editedManager_.EMPADDRESS = Trimmed(ledEmp->Value(ManagerAddress));
        editedManager_.EMPPHONE = Trimmed(ledEmp->Value(ManagerPhone));
    } else {
        editedManager_.EMPSHRTNAME = Trimmed(selectedManager_.EMPSHRTNAME);
        editedManager_.EMPNAME = Trimmed(selectedManager_.EMPNAME);
        editedManager_.EMPOSITION = Trimmed(selectedManager_.EMPOSITION);
        editedManager_.EMPADDRESS = Trimmed(selectedManager_.EMPADDRESS);
        editedManager_.EMPPHONE = Trimmed(selectedManager_.EMPPHONE);
    }
    // Only a new domain takes the login from ledUser; an existing manager keeps the stored name.
    // It is upper-cased, then trimmed, so " jdoe " becomes "JDOE".
    const QString login = newDomain ? ledUser->Value(0) : selectedManager_.EMPUSERNAME.str();
    editedManager_.EMPUSERNAME = Trimmed(login.toUpper());
}

// Shows the message as an error, puts the focus on the control and forgets the edited rows.
bool TfrmDomainAdm::RefuseEdited(const QString& message, QWidget* focus)
{
    // The warning uses the Error icon and the Abort button; the result is always true, so callers
    // can chain it with &&.
    cache_.msgWarning(message, Box::Error, Box::Abort);
    focus->setFocus();
    editedDomain_.InitDeptment();
    editedManager_.InitEmployee();
    return true;
}

// Ends a cell edit so its text is in the grid. A button pressed by keys holds no typing and
// keeps the focus, so the keys are still on it after a question or a message.
void TfrmDomainAdm::FinishTyping()
{
    QWidget* focused = QApplication::focusWidget();
    // A focused widget outside this window is left alone.
    if (focused && isAncestorOf(focused) && !qobject_cast<QAbstractButton*>(focused))
        focused->clearFocus();
}

} // namespace vardomel::admin
