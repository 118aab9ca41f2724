/*
 * Holds the session's caches of folders, documents, owners, teams, parameters and templates, and
 * fills them from the archive through TDbpack and the optional package. The constructor points
 * TDbpack's cache pointers at these lists, and the destructor detaches those that still point
 * here. Reads run under the Busy flag through BusyScope. The folder loaders do nothing while that
 * flag is set, so code that reads records and then loads folders first closes its busy scope. A
 * folder or document missing from the cache is brought in by walking up to a cached ancestor and
 * then loading each level's children downward. Moves of the current folder or document are written
 * through TDbpack, and the folder is read back when nothing was written.
 */
#include "data/uArchParameters.h"

#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/uLangConsts.h"
#include "data/ulpkgArch.h"
#include "platform/core/messageseam.h"
#include "platform/core/programfolder.h"

#include <QSet>

#include <algorithm>
#include <exception>

namespace {

constexpr int kBusy = TDbpack::kBusy;
constexpr int kMissingRecord = TDbpack::kMissingRecord;
// Folder ids LoadRootFolders starts from: it loads the children of kMainLibrary, then the children
// of each child of kDatabank once kDatabank is cached.
constexpr int kMainLibrary = 11;
constexpr int kDatabank = 1;

// Ids of the cached children of a folder, in FOLDLOCORDER order.
std::vector<int> CachedChildrenInOrder(const TFolderList& folders, int parentId)
{
    std::vector<const TFOLDER*> children;
    for (const auto& folder : folders) {
        // Null entries are skipped, and a folder that is its own master is not counted as its own
        // child.
        if (folder && folder->FOLDMASTERID == parentId && folder->FOLDID != parentId)
            children.push_back(folder.get());
    }
    // stable_sort keeps cache order among folders with equal FOLDLOCORDER.
    std::stable_sort(children.begin(), children.end(), [](const TFOLDER* a, const TFOLDER* b) {
        return a->FOLDLOCORDER < b->FOLDLOCORDER;
    });
    std::vector<int> ids;
    for (const TFOLDER* child : children)
        ids.push_back(child->FOLDID);
    return ids;
}

} // namespace

TfrmArchParameters::TfrmArchParameters(TDbpack& dbpack) : dbpack_(dbpack)
{
    HostName = vardomel::HostNameSeam::HostName();
    TLangConsts::BuildLanguageList(LanguageList, ReverseDictionary);
    // These pointers let TDbpack reach this object's lists and employee directly.
    dbpack_.OwnerCache = &OwnerCache;
    dbpack_.TeamCache = &TeamCache;
    dbpack_.ShowTypeCache = &ShowTypeCache;
    dbpack_.SessionEmployee = &CurrentEmployee;
    dbpack_.SessionFolders = &FolderCache;
    dbpack_.SessionDocuments = &DocumentCache;
}

TfrmArchParameters::~TfrmArchParameters()
{
    // Each pointer is cleared only if it still points here, so a pointer another holder has set
    // since then is kept.
    if (dbpack_.OwnerCache == &OwnerCache)
        dbpack_.OwnerCache = nullptr;
    if (dbpack_.TeamCache == &TeamCache)
        dbpack_.TeamCache = nullptr;
    if (dbpack_.ShowTypeCache == &ShowTypeCache)
        dbpack_.ShowTypeCache = nullptr;
    if (dbpack_.SessionEmployee == &CurrentEmployee)
        dbpack_.SessionEmployee = nullptr;
    if (dbpack_.SessionFolders == &FolderCache)
        dbpack_.SessionFolders = nullptr;
    if (dbpack_.SessionDocuments == &DocumentCache)
        dbpack_.SessionDocuments = nullptr;
}

int TfrmArchParameters::msgWarning(const QString& text, int dialogType, int buttons,
                                   int /*helpContext*/) const
{
    return vardomel::MessageBoxSeam::Show(text, dialogType, buttons);
}

bool TfrmArchParameters::ConfirmRemoval(const QString& question, int keepButton,
                                        int dialogType) const
{
    namespace Box = vardomel::MessageBoxSeam;
    // keepButton is offered and also made the default. The result is true only for the Yes answer.
    const int buttons =
        Box::Yes | keepButton | Box::DefaultButton(static_cast<Box::Button>(keepButton));
    return msgWarning(question, dialogType, buttons) == Box::AnswerYes;
}

bool TfrmArchParameters::Connected() const
{
    return !dbpack_.Disconnected;
}

FolderLists TfrmArchParameters::SessionFolderLists()
{
    return {FolderCache, DocumentCache, StampCache,    AttributeCache,
            OwnerCache,  TeamCache,     OwnershipCache};
}

// ---- folder loaders ----

void TfrmArchParameters::LoadFolderChildren(int folderId)
{
    // Does nothing when busy or when there is no package. Callers check the cache afterwards,
    // since there is no result.
    if (Busy || !package_)
        return;
    package_->LoadFolder(folderId, SessionFolderLists());
}

void TfrmArchParameters::LoadSubtree(int folderId)
{
    if (Busy || !package_)
        return;
    package_->LoadSubtree(folderId, SessionFolderLists());
}

void TfrmArchParameters::LoadRootFolders()
{
    // CurrentFolder is reset before and after, so loading the roots leaves no folder current.
    CurrentFolder.InitFolder();
    LoadFolderChildren(kMainLibrary);
    if (FolderCache.ContainsId(kDatabank)) {
        // The child list is taken once, before the loop, from the cache as it stands after the
        // first load.
        for (const int child : CachedChildrenInOrder(FolderCache, kDatabank))
            LoadFolderChildren(child);
    }
    CurrentFolder.InitFolder();
}

// Walks up through FOLDMASTERID, reading each uncached folder into chain from child to parent,
// until a cached folder is met. Example: 40 under 30 under cached 20 gives chain [40, 30] and 0.
// An already cached folderId gives an empty chain and 0.
int TfrmArchParameters::ReadMissingChain(int folderId, TFolderList& chain)
{
    int id = folderId;
    // kMaxChainLength caps the walk. Stopping there without a cached id fails in the final check.
    for (int step = 0; step < kMaxChainLength && !FolderCache.ContainsId(id); ++step) {
        if (chain.ContainsId(id))
            return kMissingRecord; // the chain loops without reaching the cache
        const std::size_t before = chain.size();
        // Exactly one new record must arrive; otherwise chain.back() would not be this folder.
        if (dbpack_.GetFolder(chain, id) != 1 || chain.size() != before + 1)
            return kMissingRecord;
        id = chain.back()->FOLDMASTERID;
    }
    return FolderCache.ContainsId(id) ? 0 : kMissingRecord;
}

int TfrmArchParameters::LoadFolderIfMissing(int folderId)
{
    if (Busy)
        return kBusy;
    if (FolderCache.ContainsId(folderId))
        return 0;
    TFolderList chain;
    int result = 0;
    {
        // The busy scope closes before any loading, because LoadFolderChildren does nothing while
        // Busy is set.
        BusyScope busy(Busy);
        result = ReadMissingChain(folderId, chain);
    }
    if (result < 0)
        return result;
    // From the folder nearest to the cached ancestor down to the one asked for.
    for (auto entry = chain.end(); entry != chain.begin();) {
        --entry;
        LoadFolderChildren((*entry)->FOLDMASTERID);
        if (!FolderCache.ContainsId((*entry)->FOLDID))
            return kMissingRecord; // the logged-on user may not see it
    }
    return FolderCache.ContainsId(folderId) ? 0 : kMissingRecord;
}

int TfrmArchParameters::LoadDocumentIfMissing(int documentId)
{
    if (Busy)
        return kBusy;
    if (DocumentCache.ContainsId(documentId))
        return 0;
    TDocumentList read;
    int found = 0;
    {
        BusyScope busy(Busy);
        found = dbpack_.GetDocument(read, documentId);
    }
    if (found != 1 || read.size() != 1)
        return kMissingRecord;
    // The document record read here serves only to find its folder. The document enters
    // DocumentCache by loading that folder's children.
    const int folderId = read.front()->DOCFOLDID;
    if (LoadFolderIfMissing(folderId) < 0 || !FolderCache.ContainsId(folderId))
        return kMissingRecord;
    LoadFolderChildren(folderId);
    // It is still missing if loading its folder's children did not bring it in.
    return DocumentCache.ContainsId(documentId) ? 0 : kMissingRecord;
}

// ---- session lists ----

void TfrmArchParameters::LoadSessionData()
{
    // Only negative results are shown. ReloadParameters and ReloadShowTypes report none.
    auto showFailure = [this](int result) {
        if (result < 0)
            dbpack_.ShowError(result);
    };
    ReloadParameters();
    if (package_)
        showFailure(package_->GetDepartments(&DepartmentCache));
    ReloadShowTypes();
    showFailure(ReloadTemplateFolders());
    showFailure(ReloadTemplateDocs());
    showFailure(ReloadAttributeTemplates());
    if (package_)
        package_->LoadSystemDocuments(SystemDocumentCache, SystemAttributeCache);
}

void TfrmArchParameters::ReloadParameters()
{
    // The list is emptied first, so when disconnected or busy it stays empty instead of stale.
    FreeArchParameterList(ParameterCache);
    if (!Connected() || Busy)
        return;
    BusyScope busy(Busy);
    dbpack_.GetArchParameters(ParameterCache);
}

void TfrmArchParameters::ReloadShowTypes()
{
    FreeShowTypeList(ShowTypeCache);
    if (!Connected() || Busy)
        return;
    BusyScope busy(Busy);
    dbpack_.GetShowTypes(ShowTypeCache);
}

int TfrmArchParameters::ReloadTemplateFolders()
{
    FreeFolderList(TemplateFolderCache);
    // Nothing tried gives 0, so LoadSessionData shows no error.
    if (!Connected() || Busy)
        return 0;
    BusyScope busy(Busy);
    return dbpack_.GetTemplates(TemplateFolderCache);
}

int TfrmArchParameters::ReloadTemplateDocs()
{
    FreeDocumentList(TemplateDocumentCache);
    if (!Connected() || Busy)
        return 0;
    BusyScope busy(Busy);
    return dbpack_.GetTemplateDocuments(TemplateDocumentCache);
}

int TfrmArchParameters::ReloadAttributeTemplates()
{
    // Unlike the other reloads, this empties no cache: what is read is merged into AttributeCache
    // and StampCache.
    if (Busy)
        return 0;
    TAttributeList attributes;
    int result = 0;
    {
        BusyScope busy(Busy);
        result = dbpack_.GetTemplateAttributes(attributes, CurrentEmployee.EMPID);
    }
    // Whatever the read left in attributes is merged in, even when the read failed.
    MergeAttributeList(attributes, AttributeCache);
    // A failed attribute read is returned without reading stamps.
    if (result < 0 || Busy)
        return result;
    TStampList stamps;
    result = dbpack_.GetTemplateStamps(stamps, CurrentEmployee.EMPID);
    MergeStampList(stamps, StampCache);
    return result;
}

void TfrmArchParameters::FreeCaches()
{
    FreeArchParameterList(ParameterCache);
    FreeDeptmentList(DepartmentCache);
    FreeEmployeeList(EmployeeCache);
    FreeShowTypeList(ShowTypeCache);
    FreeFolderList(TemplateFolderCache);
    FreeDocumentList(TemplateDocumentCache);
    FreeDocumentList(SystemDocumentCache);
    FreeAttributeList(SystemAttributeCache);
    FreeFolderList(FolderCache);
    FreeDocumentList(DocumentCache);
    FreeStampList(StampCache);
    FreeAttributeList(AttributeCache);
    FreeOwnerList(OwnerCache);
    FreeTeamList(TeamCache);
    FreeOwnershipList(OwnershipCache);
}

void TfrmArchParameters::ClearSessionCaches()
{
    // Besides freeing the caches, this clears the opened documents, bookmarks, clipboard, focus
    // and pane, and the current folder, document and employee.
    FreeCaches();
    OpenedDocuments.clear();
    Bookmarks.clear();
    ClipboardList.clear();
    FocusContext = FocusNone;
    ActivePane = PaneNone;
    CurrentFolder.InitFolder();
    CurrentDocument.InitDocument();
    CurrentEmployee.InitEmployee();
}

// ---- small questions and commands ----

QString TfrmArchParameters::BuildFolderPath(int folderId) const
{
    const TFOLDER* folder = FolderCache.FindById(folderId);
    // An uncached folder gives "/".
    if (!folder)
        return QStringLiteral("/");
    // Built upwards: each cached ancestor's code is prepended, so folder B under A gives "A/B/".
    // The path ends with a separator and starts at the first ancestor whose parent is not cached.
    QString path = folder->FOLDCODE.str() + u'/';
    QSet<int> visited{folder->FOLDID};
    int parentId = folder->FOLDMASTERID;
    // visited ends a loop of masters, such as a top folder that is its own master, and
    // kMaxChainLength caps the length.
    for (int step = 0; step < kMaxChainLength && !visited.contains(parentId); ++step) {
        const TFOLDER* parent = FolderCache.FindById(parentId);
        if (!parent)
            break;
        path.prepend(parent->FOLDCODE.str() + u'/');
        visited.insert(parentId);
        parentId = parent->FOLDMASTERID;
    }
    return path;
}

TfrmArchParameters::ClipboardInfo TfrmArchParameters::ClipboardKind() const
{
    // Count is always the clipboard size. The other values come only from the first entry, and
    // only when its record is cached.
    ClipboardInfo info;
    info.Count = int(ClipboardList.size());
    if (ClipboardList.empty())
        return info;
    const RecordRef& first = ClipboardList.front();
    int ownerId = -1;
    // The second value is the entry's kind (1 folder, 2 document, 3 attribute, 4 stamp) and the
    // third is the kind of its owner. A folder or document is owned by a folder, while attributes
    // and stamps take their owner kind from the record.
    switch (first.Kind) {
    case RecordKind::Folder:
        if (const TFOLDER* folder = FolderCache.FindById(first.Id)) {
            info = {info.Count, 1, 1};
            ownerId = folder->FOLDMASTERID;
        }
        break;
    case RecordKind::Document:
        if (const TDOCUMENT* document = DocumentCache.FindById(first.Id)) {
            info = {info.Count, 2, 1};
            ownerId = document->DOCFOLDID;
        }
        break;
    case RecordKind::Attribute:
        if (const TATTRIBUTES* attribute = AttributeCache.FindById(first.Id)) {
            info = {info.Count, 3, attribute->ATRMASTESSNS};
            ownerId = attribute->ATRMASTERID;
        }
        break;
    case RecordKind::Stamp:
        if (const TSTAMPATTRS* stamp = StampCache.FindById(first.Id)) {
            info = {info.Count, 4, stamp->STMASTESSNS};
            ownerId = stamp->STMASTERID;
        }
        break;
    default:
        break;
    }
    // Only owner kinds 1 and 2 are resolved to cached records. Any other kind leaves both owner
    // pointers unset.
    if (info.OwnerKind == 1)
        info.OwnerFolder = FolderCache.FindById(ownerId);
    else if (info.OwnerKind == 2)
        info.OwnerDocument = DocumentCache.FindById(ownerId);
    return info;
}

// ---- moving the current object ----

int TfrmArchParameters::MoveCurrentObject(int direction)
{
    const bool folder = FocusContext == FocusFolderTree;
    const int id = folder ? CurrentFolder.FOLDID : CurrentDocument.DOCID;
    BusyScope busy(Busy);
    try {
        // Any direction becomes one step: a negative direction gives -1, zero or positive gives
        // +1.
        const int step = direction < 0 ? -1 : 1;
        return folder ? dbpack_.MoveFolder(CurrentEmployee.EMPID, id, step)
                      : dbpack_.MoveDocument(CurrentEmployee.EMPID, id, step);
    } catch (const std::exception&) {
        // An exception becomes a fixed negative result, different for a folder and a document,
        // which MoveSelected passes to ShowError.
        return folder ? -27110 : -27120;
    }
}

void TfrmArchParameters::RefreshCurrentObject()
{
    if (FocusContext == FocusFolderTree) {
        // The current record is copied again from the cache so it carries the order the move
        // renumbered.
        CurrentFolder.CopyFolder(FolderCache.FindById(CurrentFolder.FOLDID));
    } else if (const TDOCUMENT* cached = DocumentCache.FindById(CurrentDocument.DOCID)) {
        CurrentDocument.CopyDocument(*cached);
    } else {
        // A current document that has left the cache is cleared.
        CurrentDocument.InitDocument();
    }
}

void TfrmArchParameters::MoveSelected(int direction)
{
    // Only the folder tree or the document list can move an object. An id below 0 means none is
    // current.
    if (Busy || (FocusContext != FocusFolderTree && FocusContext != FocusDocumentList))
        return;
    const int id = FocusContext == FocusFolderTree ? CurrentFolder.FOLDID : CurrentDocument.DOCID;
    if (id < 0)
        return;
    const vardomel::Table& rows = dbpack_.Files().TableOf(
        FocusContext == FocusFolderTree ? TdmFiles::FOLDERS_FILE : TdmFiles::DOCUMENTS_FILE);
    // The change count of the affected table, taken before the move, shows afterwards whether the
    // move wrote any rows.
    const quint64 rowsBefore = rows.ChangeCount();
    // MoveCurrentObject's busy scope has ended when it returns, so the reload below is not
    // skipped.
    const int result = MoveCurrentObject(direction);
    if (result < 0)
        dbpack_.ShowError(result);
    // A move writes its rows from the cached records it renumbered: the cache then holds the
    // new order, and the folder is not read again. A move that failed, or that wrote nothing
    // at the end of the list, renumbered the cached records alone: they are read back.
    if (result < 0 || rows.ChangeCount() == rowsBefore)
        LoadFolderChildren(CurrentFolder.FOLDID);
    // Runs after any reload, so the current record matches the cache whether or not the folder was
    // read back.
    RefreshCurrentObject();
}
