// The domains window's commands: create, modify and remove a domain, give and take its
// manager's login, refresh, storage, and the main window's opener.

#include "admin/ufrmDomainAdm.h"

#include "admin/ufrmDomainAdmRules.h"
#include "client/common/program.h"
#include "client/common/uDeletionQuestion.h"
#include "client/common/uListViews.h"
#include "client/common/uStorageMeasure.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uRecordLists.h"
#include "platform/core/messageseam.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/valuelisteditor.h"

#include <QToolButton>

#include <algorithm>
#include <utility>
#include <vector>

namespace vardomel::admin {

namespace Box = MessageBoxSeam;
using namespace domains;

// ---- commands ----

bool TfrmDomainAdm::IsAdministrator() const
{
    // Only kAdministrator counts here; creating a domain needs this, while MayChange also accepts
    // kSupervisor.
    return cache_.CurrentEmployee.EMPMGR == kAdministrator;
}

bool TfrmDomainAdm::MayChange() const
{
    const int category = cache_.CurrentEmployee.EMPMGR;
    // Changes are refused while another operation holds the busy flag.
    return !cache_.Busy && (category == kAdministrator || category == kSupervisor);
}

int TfrmDomainAdm::ActingUser() const
{
    // The current employee's id is passed as the acting user to every write.
    return cache_.CurrentEmployee.EMPID;
}

void TfrmDomainAdm::ShowFailure(int result) const
{
    // Non-negative results are successes and show nothing.
    if (result < 0)
        dbpack_.ShowError(result);
}

void TfrmDomainAdm::btnClearClick()
{
    // This clears only the selection, not the tree, so the editors empty and New becomes enabled;
    // it is the way to start a new domain.
    selectedDomain_.InitDeptment();
    selectedDomain_.DEPTID = -1;
    selectedManager_.InitEmployee();
    selectedManager_.EMPID = -1;
    ShowDomain();
}

void TfrmDomainAdm::btNewClick()
{
    if (!IsAdministrator() || cache_.Busy)
        return;
    std::vector<int> librariesToAdd;
    std::vector<int> foldersToRemove;
    // Only kNewDomain proceeds, i.e. no domain is selected; change bits and kNothingToDo return
    // here.
    if (GatherDomain(librariesToAdd, foldersToRemove) != kNewDomain)
        return;
    int domainId = 0;
    {
        // All writes for the new domain run inside one operation scope, and the value scope.Finish
        // returns replaces the result.
        TDbpack::OperationScope scope(dbpack_);
        {
            // The busy flag is held only around NEW_DOMAIN. CreateDomainFolders and
            // JoinDatabankGroup run after the inner block closes, because NewDomainFolder refuses
            // with kBusy while the flag is set.
            BusyScope busy(cache_.Busy);
            domainId =
                dbpack_.NEW_DOMAIN(ActingUser(), editedDomain_.DEPTSHRT, editedDomain_.DEPTNAME,
                                   editedManager_.EMPSHRTNAME, editedManager_.EMPUSERNAME,
                                   QString(), editedManager_.EMPNAME, editedManager_.EMPADDRESS,
                                   editedManager_.EMPPHONE, editedManager_.EMPOSITION);
        }
        // A domain is created whole or not at all: a folder without its group would be open
        // to everyone its parent's group lets in.
        if (domainId >= 0) {
            // The first negative code from the folders or the group join replaces the new id.
            if (const int folders = CreateDomainFolders(domainId, librariesToAdd); folders < 0)
                domainId = folders;
            else if (const int joined = JoinDatabankGroup(domainId); joined < 0)
                domainId = joined;
        }
        domainId = scope.Finish(domainId);
    }
    // On failure nothing is reloaded, so the editors keep what was typed.
    if (domainId < 0) {
        ShowFailure(domainId);
        return;
    }
    // On success the id is the new domain's, which Reload selects and shows.
    Reload(domainId);
}

// Below folders 2 and 3 and below each library to add: how many, or the first failure.
int TfrmDomainAdm::CreateDomainFolders(int domainId, const std::vector<int>& librariesToAdd)
{
    // The edited domain is copied with its new id, and the parents are the shared and personal
    // folders followed by the libraries. For example, libraries {40, 41} give [kSharedFolder,
    // kPersonalFolder, 40, 41].
    TDEPTMENT domain;
    domain.CopyDeptment(editedDomain_);
    domain.DEPTID = domainId;
    std::vector<int> parents{kSharedFolder, kPersonalFolder};
    parents.insert(parents.end(), librariesToAdd.begin(), librariesToAdd.end());
    return NewDomainFolders(parents, domain);
}

// A domain folder below each of the parents that are cached: how many, or the first failure.
int TfrmDomainAdm::NewDomainFolders(const std::vector<int>& parents, const TDEPTMENT& domain)
{
    int created = 0;
    for (int parent : parents) {
        // Parents missing from the folder cache are skipped and not counted.
        const TFOLDER* folder = FindFolderById(cache_.FolderCache, parent);
        if (!folder)
            continue;
        // The loop stops at the first failure; folders already written below earlier parents are
        // not undone here.
        if (const int result = NewDomainFolder(folder, &domain); result < 0)
            return result;
        ++created;
    }
    return created;
}

// The client's folder tree starts at the databank folder: a manager who may not see it sees
// nothing of his domain. He joins the group that governs it, as every user of the archive.
int TfrmDomainAdm::JoinDatabankGroup(int managerId)
{
    int groupHere = -1;
    int governingGroup = -1;
    BusyScope busy(cache_.Busy);
    // Only a lookup that succeeds and finds a positive governing group leads to a new ownership. A
    // failed lookup, or no group, returns 0 and does not fail the caller.
    if (dbpack_.FindOwners(kMainFolder, TDbpack::kFolderObject, groupHere, governingGroup) >= 0 &&
        governingGroup > 0)
        return dbpack_.NewOwnership(ActingUser(), managerId, governingGroup);
    return 0;
}

int TfrmDomainAdm::NewDomainFolder(const TFOLDER* parent, const TDEPTMENT* domain)
{
    // Busy is checked before the null checks, so a busy cache reports kBusy even for a null
    // parent.
    if (cache_.Busy)
        return TDbpack::kBusy;
    if (!parent || !domain)
        return TDbpack::kOtherDbError;
    BusyScope busy(cache_.Busy);
    // The folder is named after the parent's code and the domain's short name, e.g. "LIB" and
    // "ACME" give "LIB>ACME".
    const QString name = parent->FOLDCODE.str() + QLatin1Char('>') + domain->DEPTSHRT.str();
    const int folderId = dbpack_.NewFolder(
        ActingUser(), parent->FOLDID, domain->DEPTID, kDomainFolderState, domain->DEPTSHRT, name,
        QStringLiteral(" "), QStringLiteral(" "), kLastPlace, -1);
    if (folderId < 0)
        return folderId;
    // The manager owns the group; others see nothing, its members may look.
    const int owner =
        dbpack_.NewOwner(ActingUser(), folderId, domain->DEPTID, domain->DEPTSHRT,
                         TDbpack::kNoRights, kMembersView, TDbpack::kNoRights, kMembersView);
    // When the owner group fails the folder stays written and its failure code is returned;
    // otherwise the new folder id is returned.
    return owner < 0 ? owner : folderId;
}

int TfrmDomainAdm::DeleteDomainFolder(const TFOLDER* folder)
{
    if (cache_.Busy)
        return TDbpack::kBusy;
    if (!folder)
        return TDbpack::kOtherDbError;
    BusyScope busy(cache_.Busy);
    return dbpack_.DeleteFolder(ActingUser(), folder->FOLDID, TDbpack::kFolderObject);
}

void TfrmDomainAdm::btnUpdDeptClick(QObject* sender)
{
    // Only clicks from newDept or btnUpdDept are handled.
    if (!MayChange() || (sender != newDept && sender != btnUpdDept))
        return;
    std::vector<int> librariesToAdd;
    std::vector<int> foldersToRemove;
    const int changes = GatherDomain(librariesToAdd, foldersToRemove);
    // kNothingToDo (-1) and kNewDomain (8) both stop here, so this handler never creates a domain.
    if (changes < 1 || changes > 7)
        return;
    // Asked before anything is written: an answer but Yes leaves the whole change unwritten.
    if ((changes & 4) && !ConfirmDomainFolderRemovals(foldersToRemove))
        return;
    const int domainId = selectedDomain_.DEPTID;
    // The result starts as the domain id, so a change that touches only libraries still reaches
    // them.
    int result = domainId;
    {
        TDbpack::OperationScope scope(dbpack_);
        {
            BusyScope busy(cache_.Busy);
            // Bit 1 rewrites the department; bit 2 rewrites the manager with the stored password,
            // so the login is kept. The department's failure takes precedence over the manager's.
            if (changes & 1)
                result =
                    dbpack_.UpdateDepartment(ActingUser(), domainId, kDomainsDepartment, domainId,
                                             editedDomain_.DEPTSHRT, editedDomain_.DEPTNAME);
            if (changes & 2) {
                const int updated = dbpack_.UpdateEmployee(
                    ActingUser(), domainId, editedManager_.EMPSHRTNAME, editedManager_.EMPUSERNAME,
                    selectedManager_.EMPPASSWORD, editedManager_.EMPNAME, editedManager_.EMPADDRESS,
                    editedManager_.EMPPHONE, editedManager_.EMPOSITION, kManagerCategory,
                    kDomainsDepartment);
                if (updated < 0 && result >= 0)
                    result = updated;
            }
        }
        // Library changes run only after the earlier writes succeeded, and outside the busy block,
        // because the folder helpers refuse while busy.
        if ((changes & 4) && result >= 0) {
            if (const int applied = ApplyLibraryChanges(librariesToAdd, foldersToRemove);
                applied < 0)
                result = applied;
        }
        result = scope.Finish(result);
    }
    if (result >= 0 && (changes & 4)) {
        // After success the removed folders are also dropped from the folder cache.
        for (int folderId : foldersToRemove) {
            if (const TFOLDER* folder = FindFolderById(cache_.FolderCache, folderId))
                RemoveFolder(cache_.FolderCache, *folder);
        }
    }
    ShowFailure(result);
    Reload(result);
}

bool TfrmDomainAdm::ConfirmDomainFolderRemovals(const std::vector<int>& foldersToRemove)
{
    // Only folders that are cached and hold something are asked about; an uncached folder id is
    // passed over silently.
    for (int folderId : foldersToRemove) {
        const TFOLDER* folder = FindFolderById(cache_.FolderCache, folderId);
        if (!folder || !FolderHoldsAnything(folderId))
            continue;
        if (!cache_.ConfirmRemoval(DeletionQuestion(TDbpack::kFolderObject, folder->FOLDCODE.str()),
                                   Box::Abort))
            return false;
    }
    return true;
}

bool TfrmDomainAdm::FolderHoldsAnything(int folderId)
{
    BusyScope busy(cache_.Busy);
    // Per the header's contract, rows are counted whoever may see them, so hidden contents still
    // prompt a question.
    TDbpack::RightsSkipped everyRow(dbpack_);
    TFolderList folders;
    TDocumentList documents;
    // If either read fails the folder counts as non-empty, so the user is asked.
    if (dbpack_.SelectByFilter(TDbpack::FOLDERS_CODE,
                               QStringLiteral("FOLDMASTERID = %1").arg(folderId), folders) < 0 ||
        dbpack_.SelectByFilter(TDbpack::DOCUMENTS_CODE,
                               QStringLiteral("DOCFOLDID = %1").arg(folderId), documents) < 0)
        return true;
    return !folders.empty() || !documents.empty();
}

int TfrmDomainAdm::ApplyLibraryChanges(const std::vector<int>& librariesToAdd,
                                       const std::vector<int>& foldersToRemove)
{
    TDEPTMENT domain;
    domain.CopyDeptment(selectedDomain_);
    // The new folders carry the edited short name when one was given, so they match a renamed
    // domain.
    if (!editedDomain_.DEPTSHRT.isEmpty())
        domain.DEPTSHRT = editedDomain_.DEPTSHRT;
    // A new domain folder is written with its group, and a folder to remove goes whole, or
    // the change fails.
    if (const int created = NewDomainFolders(librariesToAdd, domain); created < 0)
        return created;
    for (int folderId : foldersToRemove) {
        const TFOLDER* folder = FindFolderById(cache_.FolderCache, folderId);
        if (!folder)
            continue;
        if (const int deleted = DeleteDomainFolder(folder); deleted < 0)
            return deleted;
    }
    return 0;
}

void TfrmDomainAdm::btnDeleteClick()
{
    // Only ids from kFirstSelectable upward can be deleted; the confirmation's default answer is
    // No.
    if (!MayChange() || selectedDomain_.DEPTID < kFirstSelectable)
        return;
    const QString question =
        Tr("You are about to delete domain \"") + selectedDomain_.DEPTSHRT.str() + u'"';
    if (!cache_.ConfirmRemoval(question, Box::No))
        return;
    // The single delete goes through OneUnitOfWork with the busy flag, as the other one-write
    // commands do.
    const int result = OneUnitOfWork(dbpack_, cache_.Busy, [this] {
        return dbpack_.DeleteDepartment(ActingUser(), selectedDomain_.DEPTID);
    });
    if (result < 0) {
        ShowFailure(result);
        return;
    }
    Reload(result);
}

void TfrmDomainAdm::btnSetUserClick()
{
    if (!MayChange())
        return;
    if (selectedManager_.EMPID < 0) {
        cache_.msgWarning(Tr("Select domain"), Box::Error, Box::Abort);
        return;
    }
    FinishTyping();
    // The typed name is upper-cased, trimmed and cut to the login column's capacity, so " jdoe"
    // becomes "JDOE".
    const QString name =
        ledUser->Value(0).toUpper().trimmed().left(selectedManager_.EMPUSERNAME.capacity);
    if (name.isEmpty()) {
        cache_.msgWarning(Tr("Enter user name."), Box::Error, Box::Abort);
        ledUser->setFocus();
        return;
    }
    const int result = OneUnitOfWork(dbpack_, cache_.Busy, [&] {
        return dbpack_.CreateUser(ActingUser(), selectedManager_.EMPID, name, kManagerCategory);
    });
    if (result < 0) {
        ShowFailure(result);
        return;
    }
    // The manager's id equals the domain's, so Reload reselects the same domain.
    Reload(selectedManager_.EMPID);
}

void TfrmDomainAdm::btnDropUserClick()
{
    if (!MayChange())
        return;
    // Dropping one's own login is refused before the selection is even checked.
    if (selectedManager_.EMPID == ActingUser()) {
        cache_.msgWarning(Tr("You may not delete your own username."), Box::Error, Box::Abort);
        return;
    }
    if (selectedManager_.EMPID < 0) {
        cache_.msgWarning(Tr("Select domain."), Box::Error, Box::Abort);
        return;
    }
    TEMPLOYEE m;
    m.CopyEmployee(selectedManager_);
    // The write goes to a copy, so the selected manager is not changed if the update fails.
    m.EMPPASSWORD = TDbpack::PendingDropMarker(dbpack_.BuildNumber);
    m.EMPMGR = kNoLoginCategory;
    const int result = OneUnitOfWork(dbpack_, cache_.Busy, [&] {
        return dbpack_.UpdateEmployee(ActingUser(), m.EMPID, m.EMPSHRTNAME, m.EMPUSERNAME,
                                      m.EMPPASSWORD, m.EMPNAME, m.EMPADDRESS, m.EMPPHONE,
                                      m.EMPOSITION, m.EMPMGR, m.EMPDEPTID);
    });
    if (result < 0) {
        ShowFailure(result);
        return;
    }
    Reload(m.EMPID);
}

void TfrmDomainAdm::btnRefrashClick()
{
    Reload(selectedDomain_.DEPTID);
}

void TfrmDomainAdm::btnUsageClick()
{
    if (cache_.Busy || selectedDomain_.DEPTID < 0)
        return;
    // Each library's part of the domain: the library's name and the body files of the
    // domain's folder below it (none when they cannot be listed, which counts as 0).
    QStringList libraries;
    std::vector<QStringList> bodies;
    // Only domain folders of the selected domain that sit directly below a library are measured.
    // libraries and bodies are filled in step, so index i in the callback names the library for
    // sizes[i].
    for (const auto& folder : cache_.FolderCache) {
        if (!folder || !IsDomainFolderOf(*folder, selectedDomain_.DEPTID) ||
            !IsLibraryId(folder->FOLDMASTERID))
            continue;
        const TFOLDER* library = FindFolderById(cache_.FolderCache, folder->FOLDMASTERID);
        libraries << (library ? library->FOLDCODE.str() : QString());
        bool failed = false;
        bodies.push_back(dbpack_.FolderBodyFiles(folder->FOLDID, &failed));
    }
    // The files' sizes are read off the window's thread; other commands wait meanwhile.
    const QString domain = selectedDomain_.DEPTSHRT.str();
    MeasureBodyFilesInBackground(
        *this, cache_.Busy, std::move(bodies),
        [this, domain, libraries](const std::vector<TDbpack::BodySizes>& sizes) {
            qint64 total = 0;
            QString lines;
            for (size_t i = 0; i < sizes.size(); ++i) {
                // A library with a refused body file counts as 0.
                const qint64 size = sizes[i].refusedFile.isEmpty() ? sizes[i].total : 0;
                total += size;
                lines += libraries[qsizetype(i)] + QStringLiteral(": ") + QString::number(size) +
                         QStringLiteral("\r\n");
            }
            const QString text = Tr("Domain \"") + domain + Tr("\" consumes ") +
                                 QString::number(total) + QStringLiteral("\r\n") +
                                 Tr(" bytes in Database, including") + QStringLiteral("\r\n") +
                                 lines;
            cache_.msgWarning(text, Box::Information, Box::Ok);
        });
}

// ---- the main window's command ----

AdminWindowFactories::Opener DomainsWindowOpener()
{
    return [](QWidget& owner) {
        const ProgramObjects& program = Program();
        // If any program object is missing, no window opens.
        if (!program.frmArchParameters || !program.lpkgArch || !program.frmPics || !program.LvwSubs)
            return;
        TfrmDomainAdm window(*program.frmArchParameters, *program.lpkgArch, *program.frmPics,
                             *program.LvwSubs, &owner);
        // Prepare fills the tree before the modal run begins.
        window.Prepare();
        ModalSeam::Run(window);
    };
}

} // namespace vardomel::admin
