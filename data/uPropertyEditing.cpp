/*
 * Decides what the property editor may do with a folder or document and writes its changes to the
 * archive. Reload derives PropertyRights from the session cache: folder managers, who wrote the
 * row last, life state and rights code. PermissionsFor maps those rights to permissions by life
 * state. Each save checks the busy flag and runs one archive call through RunOperation. After a
 * successful call it reloads the folder's children from the archive and recopies Folder, Document
 * and, for signatures, Stamp from the cache. CanChangeStatus and FolderMayClose gate status moves
 * using the states of the parent folder and of the objects below.
 */
#include "data/uPropertyEditing.h"

#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uCachedLookups.h"
#include "data/uDBpack.h"
#include "data/uRecordLists.h"
#include "data/ulpkgArch.h"

#include <QFileInfo>

#include <algorithm>

using vardomel::TDateTime;

namespace {

constexpr int kStateBase = 1500;
constexpr int kOpen = 1503;
constexpr int kInEditing = 1504;
constexpr int kForSignature = 1505;
constexpr int kLastClosed = 1507;
constexpr int kWritingRights = 215;
constexpr int kBusy = TDbpack::kBusy;

// Life states are compared as absolute codes here, while PropertyRights.StatusIndex holds them
// minus kStateBase.
bool IsOpenOrInEditing(int lifeState)
{
    return lifeState == kOpen || lifeState == kInEditing;
}

bool IsClosed(int lifeState)
{
    // An inclusive range of three states, 1505, 1506 and 1507.
    return lifeState >= kForSignature && lifeState <= kLastClosed;
}

// The limit is the Capacity of the column's FixedText type, so it follows the record's definition.
// QString::size counts UTF-16 units.
template <int Capacity> bool Fits(const QString& text, const FixedText<Capacity>&)
{
    return text.size() <= Capacity;
}

int WriteAttribute(TDbpack& dbpack, int who, const TATTRIBUTES& a)
{
    // Every column is written as the record holds it, so unchanged columns are sent back too.
    return dbpack.UpdateAttribute(who, a.ATRID, a.ATRMASTERID, a.ATRMASTESSNS, a.ATRGRPPAGE,
                                  a.ATRPAGEORDR, a.ATRKIND, a.ATRPREFKS, a.ATRINTG, a.ATRFLOAT,
                                  a.ATRSTRING, a.ATRDATE, a.ATRSUFKS);
}

// Runs one archive call as one operation under the busy flag.
template <typename Call> int RunOperation(TfrmArchParameters& cache, TDbpack& dbpack, Call call)
{
    // Locals are destroyed in reverse order, so the busy flag is raised before the operation opens
    // and drops only after Finish and the scope end.
    BusyScope busy(cache.Busy);
    TDbpack::OperationScope operation(dbpack);
    return operation.Finish(call());
}

} // namespace

PropertyPermissions PermissionsFor(int objectKind, const PropertyRights& rights)
{
    PropertyPermissions permissions;
    // MaySign depends only on the state being for-signature, not on managing or writing rights.
    permissions.MaySign = rights.StatusIndex == kForSignature - kStateBase;
    const bool managing = rights.Manager || rights.UpperManager;
    // A folder is never a writer. For other objects, RightsCode must reach kWritingRights, so the
    // default 200 is not enough.
    const bool writer =
        objectKind != PropertyEditing::kFolderObject && rights.RightsCode >= kWritingRights;
    // kStateBase is added back so the cases match absolute codes. A state outside 1503 to 1507
    // leaves MayEdit and MayChangeStatus false.
    switch (rights.StatusIndex + kStateBase) {
    case kOpen:
        permissions.MayEdit = permissions.MayChangeStatus = managing || writer;
        break;
    case kInEditing:
        // For an object in editing, a writer also needs OwnLock, meaning they wrote its row last.
        permissions.MayEdit = permissions.MayChangeStatus = managing || (writer && rights.OwnLock);
        break;
    case kForSignature:
    case kForSignature + 1:
    case kLastClosed:
        permissions.MayChangeStatus = managing;
        break;
    default:
        break;
    }
    return permissions;
}

PropertyEditing::PropertyEditing(TfrmArchParameters& cache, TlpkgArch& package, TAboutBox& aboutBox)
    : cache_(cache), package_(package), aboutBox_(aboutBox), dbpack_(cache.Dbpack())
{
}

int PropertyEditing::ActingUser() const
{
    return cache_.CurrentEmployee.EMPID;
}

bool PropertyEditing::Busy() const
{
    return cache_.Busy;
}

int PropertyEditing::LifeState() const
{
    return IsFolder() ? Folder.FOLDLIFESTTUS : Document.DOCLIFESTUS;
}

void PropertyEditing::Reload()
{
    // Reset first, so an object that is neither kind ends with every right and permission false.
    rights_ = {};
    permissions_ = {};
    if (!IsFolder() && !IsDocument())
        return;
    const TFolderList& folders = cache_.FolderCache;
    const TOwnerList& owners = cache_.OwnerCache;
    const TEmployeeList& employees = cache_.EmployeeCache;
    // Folder is used for both kinds because, for a document, it holds the document's folder. When
    // the governing owner carries flag 1, the upper manager is the owner of the parent folder, or
    // nobody if the parent is not cached. Otherwise the manager is also the upper manager.
    const GoverningOwnerResult governing = FindGoverningOwner(folders, owners, Folder.FOLDID);
    const TEMPLOYEE* manager = FolderOwnerEmployee(Folder, folders, owners, employees);
    const TEMPLOYEE* upperManager = manager;
    if (governing.OwnerId >= 0 && governing.Flag == 1) {
        const TFOLDER* parent = FindFolderById(folders, Folder.FOLDMASTERID);
        upperManager = parent ? FolderOwnerEmployee(*parent, folders, owners, employees) : nullptr;
    }
    // A negative user id never matches, so no rights are granted without a logged-on employee.
    const int user = ActingUser();
    rights_.Manager = user >= 0 && manager && manager->EMPID == user;
    rights_.UpperManager = user >= 0 && upperManager && upperManager->EMPID == user;
    if (IsFolder()) {
        rights_.RightsCode = Folder.RightsCode;
        rights_.OwnLock = user >= 0 && Folder.FOLDTWHOID == user;
    } else {
        rights_.RightsCode = Document.RightsCode;
        rights_.OwnLock = user >= 0 && Document.DOCWHOID == user;
    }
    rights_.StatusIndex = LifeState() - kStateBase;
    permissions_ = PermissionsFor(ObjectKind, rights_);
}

// ---- status ----

bool PropertyEditing::CanChangeStatus(const TARCHPARAMETERS& status)
{
    // From open or in editing, a move between those two is always allowed. Any other target needs
    // Manager or UpperManager and, for a folder, FolderMayClose. A closed object may move to any
    // status only while its parent is open or in editing. Every other state refuses.
    const int current = LifeState();
    if (IsOpenOrInEditing(current)) {
        if (IsOpenOrInEditing(status.PARAVALUE + kStateBase))
            return true;
        if (!rights_.Manager && !rights_.UpperManager)
            return false;
        return IsDocument() || FolderMayClose();
    }
    if (IsClosed(current)) {
        const int parentId = IsFolder() ? Folder.FOLDMASTERID : Document.DOCFOLDID;
        const TFOLDER* parent = FindFolderById(cache_.FolderCache, parentId);
        return parent && IsOpenOrInEditing(parent->FOLDLIFESTTUS);
    }
    return false;
}

// Nothing below the folder may still be open: it is read again first, so that the answer
// sees what others changed.
bool PropertyEditing::FolderMayClose()
{
    const int folderId = Folder.FOLDID;
    // The folder's children are reloaded from the archive before the scan. Any document or child
    // folder below kForSignature blocks closing, including states under 1503.
    cache_.LoadFolderChildren(folderId);
    for (const auto& document : cache_.DocumentCache) {
        if (document && document->DOCFOLDID == folderId && document->DOCLIFESTUS < kForSignature)
            return false;
    }
    for (const auto& child : cache_.FolderCache) {
        // The FOLDID check keeps a folder listed as its own master from blocking itself.
        if (child && child->FOLDMASTERID == folderId && child->FOLDID != folderId &&
            child->FOLDLIFESTTUS < kForSignature)
            return false;
    }
    return true;
}

// ---- codes, icon and status ----

int PropertyEditing::SaveProperties(const QStringList& texts, int icon, int newState)
{
    if (Busy())
        return kBusy;
    const int current = LifeState();
    // newState is used only when it is non-negative and the current state lies in 1503 to 1507.
    // For example, current 1500 with newState 1504 stays 1500. The move is not checked against
    // CanChangeStatus here.
    const int state = newState < 0 || current < kOpen || current > kLastClosed ? current : newState;
    QStringList trimmed;
    // Texts are trimmed before the length check, so surrounding spaces never count against a
    // column's capacity.
    for (const QString& text : texts)
        trimmed << text.trimmed();
    // A record with a negative id is not written, and the call returns kBusy.
    if (IsFolder() && Folder.FOLDID >= 0)
        return SaveFolder(trimmed, icon < 0 ? Folder.FOLDSUCSORID : icon, state);
    if (IsDocument() && Document.DOCID >= 0)
        return SaveDocument(trimmed, icon < 0 ? Document.DOCSUCSORID : icon, state);
    return kBusy;
}

int PropertyEditing::SaveFolder(const QStringList& texts, int icon, int state)
{
    // QStringList::value returns an empty string for a missing entry, so a short list writes empty
    // codes.
    const QString code = texts.value(0);
    const QString name = texts.value(1);
    const QString par3 = texts.value(2);
    const QString par4 = texts.value(3);
    if (!Fits(code, Folder.FOLDCODE) || !Fits(name, Folder.FOLDNAME) ||
        !Fits(par3, Folder.FOLDPAR3) || !Fits(par4, Folder.FOLDPAR4))
        return TDbpack::kWrongParameters;
    // Changed is raised before the call, whatever the call returns.
    Changed = true;
    const TFOLDER& f = Folder;
    const int result = RunOperation(cache_, dbpack_, [&] {
        return dbpack_.UpdateFolder(ActingUser(), f.FOLDID, f.FOLDMASTERID, icon, state, code, name,
                                    par3, par4, f.FOLDLOCORDER, f.FOLDCATEGORY);
    });
    if (result >= 0)
        ReloadFolderPart();
    return result;
}

int PropertyEditing::SaveDocument(const QStringList& texts, int icon, int state)
{
    const QString code = texts.value(0);
    // Only the code is checked. The name, external id and order are sent back from the record
    // unchanged.
    if (!Fits(code, Document.DOCCODELOCAL))
        return TDbpack::kWrongParameters;
    Changed = true;
    const TDOCUMENT& d = Document;
    const int result = RunOperation(cache_, dbpack_, [&] {
        return dbpack_.UpdateDocument(ActingUser(), d.DOCID, d.DOCFOLDID, d.DOCKINDID, d.DOCEXTNID,
                                      code, d.DOCNAMELOCAL, d.DOCLOCORDER, state, icon);
    });
    if (result >= 0)
        ReloadFolderPart();
    return result;
}

void PropertyEditing::ReloadFolderPart()
{
    cache_.LoadFolderChildren(Folder.FOLDID);
    RefreshRecords();
}

void PropertyEditing::RefreshRecords()
{
    const int folderId = Folder.FOLDID;
    // The folder is always recopied. A document that is no longer cached is reset with
    // InitDocument.
    Folder.CopyFolder(FindFolderById(cache_.FolderCache, folderId));
    if (!IsDocument())
        return;
    if (const TDOCUMENT* cached = FindDocumentById(cache_.DocumentCache, Document.DOCID))
        Document.CopyDocument(*cached);
    else
        Document.InitDocument();
}

// ---- attributes ----

int PropertyEditing::SaveAttribute(const TATTRIBUTES& attribute)
{
    if (Busy())
        return kBusy;
    const int result = RunOperation(
        cache_, dbpack_, [&] { return WriteAttribute(dbpack_, ActingUser(), attribute); });
    // Here Changed is raised only after a successful write.
    if (result < 0)
        return result;
    Changed = true;
    ReloadFolderPart();
    return result;
}

int PropertyEditing::VersionsKept() const
{
    const TATTRIBUTES* keep = FindAttributeByKind(cache_.AttributeCache, TDbpack::kKeepVersionsKind,
                                                  Document.DOCID, TDbpack::kDocumentObject);
    // A stored negative count reads as 0.
    return keep ? std::max(keep->ATRINTG, 0) : 0;
}

int PropertyEditing::SaveVersionCount(int count)
{
    if (!IsDocument() || Busy())
        return kBusy;
    // A negative count is treated as 0. For example, -3 with no attribute gives 0, equal to
    // VersionsKept, so nothing is written.
    const int wanted = std::max(count, 0);
    if (wanted == VersionsKept())
        return 0;
    const TATTRIBUTES* keep = FindAttributeByKind(cache_.AttributeCache, TDbpack::kKeepVersionsKind,
                                                  Document.DOCID, TDbpack::kDocumentObject);
    const int result = RunOperation(cache_, dbpack_, [&] {
        // An existing attribute is rewritten with only ATRINTG changed. Otherwise a new one is
        // created, its other columns taken from a default TATTRIBUTES.
        if (keep) {
            TATTRIBUTES copy;
            copy.CopyAttribute(*keep);
            copy.ATRINTG = wanted;
            return WriteAttribute(dbpack_, ActingUser(), copy);
        }
        const TATTRIBUTES empty;
        return dbpack_.NewAttribute(ActingUser(), Document.DOCID, TDbpack::kDocumentObject, 1, 1,
                                    TDbpack::kKeepVersionsKind, empty.ATRPREFKS, wanted,
                                    empty.ATRFLOAT, empty.ATRSTRING, empty.ATRDATE, empty.ATRSUFKS);
    });
    if (result < 0)
        return result;
    Changed = true;
    ReloadFolderPart();
    return result;
}

// ---- body and thumbnail ----

// The body is stored before the name changes, so that the old version it keeps carries the
// name of the file it came from. The name is the body's file: a thumbnail leaves it.
PropertyEditing::UploadOutcome PropertyEditing::UploadFile(const QString& path, int type)
{
    // Returns before staging anything when the object is not a stored document or the flag is
    // busy.
    if (!IsDocument() || Busy() || Document.DOCID < 0)
        return {kBusy, true};
    // The extension is the path's suffix in upper case, e.g. "scan.pdf" gives "PDF".
    const QString extension = QFileInfo(path).suffix().toUpper();
    TlpkgArch::StagedBody staged;
    const int copied = package_.FileToBody(path, type, Document.DOCID, staged);
    // Staging failures, kEmptyFile included, return before any operation is opened.
    if (copied <= 0)
        return {copied, false};

    TDbpack::OperationScope operation(dbpack_);
    const int stored = package_.UploadBody(Document.DOCID, extension, type, staged);
    if (stored < 0) {
        operation.Finish(stored);
        return {stored, true}; // the upload road has shown it
    }
    Changed = true;
    const TDOCUMENT& d = Document;
    // For a thumbnail, renamed stays 0, so the result is the stored byte count.
    int renamed = 0;
    if (type == TlpkgArch::DocumentBody) {
        BusyScope busy(cache_.Busy);
        renamed = dbpack_.UpdateDocument(ActingUser(), d.DOCID, d.DOCFOLDID, d.DOCKINDID,
                                         d.DOCEXTNID, d.DOCCODELOCAL, path, d.DOCLOCORDER,
                                         d.DOCLIFESTUS, d.DOCSUCSORID);
    }
    // A failed rename replaces the byte count with its error code in what Finish receives.
    const int result = operation.Finish(renamed < 0 ? renamed : stored);
    if (result < 0)
        return {result, false};

    // The document is dropped from the opened-documents list after a successful upload.
    RemoveDocumentFromStrings(cache_.OpenedDocuments, Document);
    // Old versions may have been pruned: the folder's documents are read afresh.
    RemoveFolderDocuments(cache_.DocumentCache, Document.DOCFOLDID);
    ReloadFolderPart();
    return {result, false};
}

// ---- signatures ----

void PropertyEditing::SelectStamp(int stampId)
{
    if (const TSTAMPATTRS* cached = FindStampById(cache_.StampCache, stampId))
        Stamp.CopyStamp(*cached);
    else
        Stamp.InitStamp();
}

bool PropertyEditing::IsSignee() const
{
    // A negative signee id never matches.
    return Stamp.STACTORID >= 0 && Stamp.STACTORID == ActingUser();
}

int PropertyEditing::UpdateStamp(int action, int actorId, TDateTime dueDate)
{
    if (Busy() || Stamp.STATTRID < 0)
        return kBusy;
    // The result value and action date are written back as the stamp holds them.
    return WriteStamp(action, Stamp.STATRVALUEID, actorId, dueDate, Stamp.STACTDATE);
}

int PropertyEditing::SignStamp(int action, const QString& password)
{
    if (Busy() || Stamp.STATTRID < 0 || !IsSignee())
        return kBusy;
    // Both sides are trimmed, but letter case must match exactly, and nothing is written on a
    // mismatch.
    if (password.trimmed() != aboutBox_.LoginPassword.trimmed())
        return kWrongPassword;
    // The result is the action plus kResultOffset, e.g. action 2201 gives result 2301. The signee
    // and due date stay as stored.
    return WriteStamp(action, action + kResultOffset, Stamp.STACTORID, Stamp.STDUEDATE,
                      vardomel::Clock::Now());
}

int PropertyEditing::WriteStamp(int action, int result, int actorId, TDateTime dueDate,
                                TDateTime actionDate)
{
    Changed = true;
    const TSTAMPATTRS& s = Stamp;
    const int written = RunOperation(cache_, dbpack_, [&] {
        return dbpack_.UpdateStamp(ActingUser(), s.STATTRID, s.STMASTERID, s.STMASTESSNS,
                                   s.STGRPPAGE, s.STPAGEORDR, action, result, s.STPOSITIONID,
                                   s.STFUNCTID, actorId, dueDate, actionDate);
    });
    if (written >= 0) {
        // After success, the same stamp id is selected again so Stamp shows the cached row. If it
        // is gone, Stamp is emptied.
        ReloadFolderPart();
        SelectStamp(Stamp.STATTRID);
    }
    return written;
}
