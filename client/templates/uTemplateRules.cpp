/*
 * These functions make the templates window's tree decisions from the session cache alone.
 * Template rows reach their archive folder through links. Sub-folders and folder shortcuts climb
 * FOLDMASTERID to a folder template, whose master is the archive folder. Indexes name the archive
 * folder directly, and documents go through DOCFOLDID. GoverningFolder follows these links for
 * MaySelectNode's check by employee category. SelectionOfNode turns a node into the Level and
 * records that DetailsFor and DeleteConfirmation read, and NodeToReselect maps them back. The rest
 * decides tree visibility and images and checks that a new shortcut does not loop.
 */
#include "client/templates/uTemplateRules.h"

#include "data/uArchParameters.h"

#include <set>

namespace templates {

namespace {

using vardomel::TreeItemKey;

// Folder ids 2 to 10 are system folders. Administrators govern ids up to 199 and domain managers
// ids from 100, so 100 to 199 belong to both. kMostParentSteps bounds the parent walk so a
// FOLDMASTERID cycle ends.
constexpr int kSystemState = 1500;
constexpr int kLastSystemFolderId = 10;
constexpr int kFirstDomainId = 100;
constexpr int kLastAdministeredFolderId = 199;
constexpr int kDomainManager = 1301;
constexpr int kMostParentSteps = 100;
constexpr int kShortcutNameLength = 33;

// Covers 1500 to 1507 inclusive, below the template states that start at 1510.
bool IsArchiveState(int lifeState)
{
    return lifeState >= 1500 && lifeState <= 1507;
}

const TFOLDER* ArchiveFolder(const TfrmArchParameters& cache, int id)
{
    return cache.FolderCache.FindById(id);
}
} // namespace

bool IsAdministrator(const TEMPLOYEE& employee)
{
    return employee.EMPMGR == 1307 || employee.EMPMGR == 1308;
}

// Each step returns a folder template (1511), climbs from a sub-folder or folder shortcut to its
// master, and stops with nullptr on any other state. For example, a sub-folder inside a sub-folder
// inside a template is found in three steps. A master missing from the cache, or more than 100
// steps, also gives nullptr.
const TFOLDER* TopTemplateOf(const TFolderList& templates, const TFOLDER& row)
{
    const TFOLDER* current = &row;
    for (int step = 0; current && step < kMostParentSteps; ++step) {
        if (current->FOLDLIFESTTUS == kFolderTemplate)
            return current;
        if (current->FOLDLIFESTTUS != kTemplateSubFolder &&
            current->FOLDLIFESTTUS != kFolderShortcut)
            return nullptr;
        current = templates.FindById(current->FOLDMASTERID);
    }
    return nullptr;
}

// An archive folder governs itself only while its state is 1500 to 1507. Indexes point at their
// archive folder directly. Other template rows use their top folder template's master. Document
// templates (1512) sit straight in an archive folder, while other documents go through their
// parent folder's top template.
const TFOLDER* GoverningFolder(const TfrmArchParameters& cache, TreeItemKey node)
{
    if (node.Kind == kArchiveFolderNode) {
        const TFOLDER* folder = ArchiveFolder(cache, node.Id);
        return folder && IsArchiveState(folder->FOLDLIFESTTUS) ? folder : nullptr;
    }
    if (node.Kind == kTemplateNode) {
        const TFOLDER* row = cache.TemplateFolderCache.FindById(node.Id);
        if (!row)
            return nullptr;
        if (row->FOLDLIFESTTUS == kIndex || row->FOLDLIFESTTUS == kDocumentIndex)
            return ArchiveFolder(cache, row->FOLDMASTERID);
        const TFOLDER* top = TopTemplateOf(cache.TemplateFolderCache, *row);
        return top ? ArchiveFolder(cache, top->FOLDMASTERID) : nullptr;
    }
    if (node.Kind == kTemplateDocumentNode) {
        const TDOCUMENT* document = cache.TemplateDocumentCache.FindById(node.Id);
        if (!document)
            return nullptr;
        if (document->DOCLIFESTUS == kDocumentTemplate)
            return ArchiveFolder(cache, document->DOCFOLDID);
        const TFOLDER* parent = cache.TemplateFolderCache.FindById(document->DOCFOLDID);
        const TFOLDER* top = parent ? TopTemplateOf(cache.TemplateFolderCache, *parent) : nullptr;
        return top ? ArchiveFolder(cache, top->FOLDMASTERID) : nullptr;
    }
    return nullptr;
}

// For example, a node governed by folder 150 is selectable by administrators and domain managers,
// one governed by 50 only by administrators, and one governed by 250 only by domain managers. An
// unresolvable node is refused for everyone.
bool MaySelectNode(const TfrmArchParameters& cache, TreeItemKey node)
{
    const TFOLDER* governing = GoverningFolder(cache, node);
    if (!governing)
        return false;
    if (IsAdministrator(cache.CurrentEmployee))
        return governing->FOLDID <= kLastAdministeredFolderId;
    if (cache.CurrentEmployee.EMPMGR == kDomainManager)
        return governing->FOLDID >= kFirstDomainId;
    return false;
}

// A failed lookup on the way gives nullopt. A node of a kind or state not handled below gives a
// selection with Level still 0, which DetailsFor shows empty. holdFrom copies the archive folder
// into HolderFolder and reports whether it was found.
std::optional<TemplateSelection> SelectionOfNode(const TfrmArchParameters& cache, TreeItemKey node)
{
    TemplateSelection selection;
    const TFolderList& templates = cache.TemplateFolderCache;
    auto holdFrom = [&](int folderId) {
        const TFOLDER* holder = ArchiveFolder(cache, folderId);
        if (holder)
            selection.HolderFolder.CopyFolder(*holder);
        return holder != nullptr;
    };
    if (node.Kind == kArchiveFolderNode) {
        const TFOLDER* folder = ArchiveFolder(cache, node.Id);
        if (!folder)
            return std::nullopt;
        // An archive folder in a template state keeps Level 0 and no holder.
        if (folder->FOLDLIFESTTUS < kFirstTemplateState) {
            selection.Level = 1;
            selection.HolderFolder.CopyFolder(*folder);
        }
        return selection;
    }
    if (node.Kind == kTemplateNode) {
        const TFOLDER* row = templates.FindById(node.Id);
        if (!row)
            return std::nullopt;
        switch (row->FOLDLIFESTTUS) {
        case kFolderTemplate:
        case kIndex:
        case kDocumentIndex:
            if (!holdFrom(row->FOLDMASTERID))
                return std::nullopt;
            selection.Level =
                row->FOLDLIFESTTUS == kFolderTemplate ? 2 : row->FOLDLIFESTTUS - kTemplateStateBase;
            selection.TemplateFolder.CopyFolder(*row);
            return selection;
        case kTemplateSubFolder:
        case kFolderShortcut: {
            const TFOLDER* top = TopTemplateOf(templates, *row);
            if (!top || !holdFrom(top->FOLDMASTERID))
                return std::nullopt;
            // TemplateFolder always holds the top folder template, and SubFolder holds the
            // selected row, even when it is a shortcut (level 13).
            selection.Level = row->FOLDLIFESTTUS == kTemplateSubFolder ? 3 : 13;
            selection.TemplateFolder.CopyFolder(*top);
            selection.SubFolder.CopyFolder(*row);
            return selection;
        }
        default:
            return selection;
        }
    }
    if (node.Kind == kTemplateDocumentNode) {
        const TDOCUMENT* document = cache.TemplateDocumentCache.FindById(node.Id);
        if (!document)
            return std::nullopt;
        const int state = document->DOCLIFESTUS;
        if (state == kDocumentTemplate) {
            if (!holdFrom(document->DOCFOLDID))
                return std::nullopt;
            selection.Level = 4;
        } else if (state == kTemplateContentDocument || state == kDocumentShortcut) {
            const TFOLDER* parent = templates.FindById(document->DOCFOLDID);
            if (!parent)
                return std::nullopt;
            // Only documents directly in a folder template or in a sub-folder are classified. Any
            // other parent returns Level 0 without the document. Levels are 5 and 15 for content
            // and shortcut in the template, and 6 and 16 in a sub-folder.
            const bool inSubFolder = parent->FOLDLIFESTTUS == kTemplateSubFolder;
            if (!inSubFolder && parent->FOLDLIFESTTUS != kFolderTemplate)
                return selection;
            const TFOLDER* top = TopTemplateOf(templates, *parent);
            if (!top || !holdFrom(top->FOLDMASTERID))
                return std::nullopt;
            selection.TemplateFolder.CopyFolder(*top);
            if (inSubFolder)
                selection.SubFolder.CopyFolder(*parent);
            const bool shortcut = state == kDocumentShortcut;
            selection.Level = inSubFolder ? (shortcut ? 16 : 6) : (shortcut ? 15 : 5);
        } else {
            return selection;
        }
        selection.TemplateDocument.CopyDocument(*document);
        return selection;
    }
    return selection;
}

// Only levels 1 to 6, 31 and 32 name a node. Shortcut levels and Level 0 give a default key.
TreeItemKey NodeToReselect(const TemplateSelection& selection)
{
    switch (selection.Level) {
    case 1:
        return {kArchiveFolderNode, selection.HolderFolder.FOLDID};
    case 2:
    case 31:
    case 32:
        return {kTemplateNode, selection.TemplateFolder.FOLDID};
    case 3:
        return {kTemplateNode, selection.SubFolder.FOLDID};
    case 4:
    case 5:
    case 6:
        return {kTemplateDocumentNode, selection.TemplateDocument.DOCID};
    default:
        return {};
    }
}

// The first test hides folders 2 to 10 and every system-state folder except the root. Folders
// whose master is 100 or above are hidden too. Folders whose master lies between 11 and 99 are
// hidden from administrators. Domain managers see them only when FOLDSUCSORID equals the scope
// department's DEPTID, and a null department hides them. Other employees see every folder past the
// first two tests.
bool ShowsArchiveFolder(const TFOLDER& folder, const TEMPLOYEE& employee,
                        const TDEPTMENT* scopeDepartment)
{
    // Other system folders (the service plans' among them) hold no templates.
    if ((folder.FOLDID >= 2 && folder.FOLDID <= kLastSystemFolderId) ||
        (folder.FOLDLIFESTTUS == kSystemState && folder.FOLDID != kRootFolderId))
        return false;
    if (folder.FOLDMASTERID >= kFirstDomainId)
        return false;
    const bool inLibrary = folder.FOLDMASTERID > kLastSystemFolderId;
    if (IsAdministrator(employee))
        return !inLibrary;
    if (employee.EMPMGR == kDomainManager && inLibrary)
        return scopeDepartment && folder.FOLDSUCSORID == scopeDepartment->DEPTID;
    return true;
}

// A parent below 1510 is an archive folder and shows only folder templates and indexes. A template
// parent shows every other state. For example, 1513 appears under 1511 but not under 1501.
bool ShowsTemplateBelow(int parentLifeState, int childLifeState)
{
    const bool heldByArchive = childLifeState == kFolderTemplate || childLifeState == kIndex ||
                               childLifeState == kDocumentIndex;
    return parentLifeState < kFirstTemplateState ? heldByArchive : !heldByArchive;
}

bool ShowsTemplateDocumentBelow(int parentLifeState, int childLifeState)
{
    const bool heldByArchive = childLifeState == kDocumentTemplate;
    return parentLifeState < kFirstTemplateState ? heldByArchive : !heldByArchive;
}

// first is true under a system parent, or under a library parent for non-administrators. It picks
// the lower image of each pair: a folder template under 1501 gets 4 for a non-administrator and 5
// for an administrator. Only the root among system-state rows gets an image (16). States 1521 and
// 1522 share the shortcut images.
int TemplateStateImage(int childLifeState, int childId, int parentLifeState, bool administrator)
{
    const bool first = parentLifeState == 1500 || (!administrator && parentLifeState == 1501);
    switch (childLifeState) {
    case 1500:
        return childId == kRootFolderId ? 16 : -1;
    case 1501:
        return 1;
    case 1502:
        return 3;
    case kFolderTemplate:
        return first ? 4 : 5;
    case kDocumentTemplate:
        return first ? 6 : 7;
    case kTemplateSubFolder:
        return 10;
    case kTemplateContentDocument:
        return 11;
    case 1521:
    case kFolderShortcut:
        return 12;
    case 1522:
    case kDocumentShortcut:
        return 13;
    case kIndex:
    case kDocumentIndex:
        return first ? 8 : 9;
    default:
        return -1;
    }
}

// Prefix and target code are joined and cut to 33 characters for the name. The code is the name
// cut further to FOLDCODE's capacity, so it is always a prefix of the name.
ShortcutTexts ShortcutTextsFor(const QString& prefix, const QString& targetCode)
{
    const QString name = (prefix + targetCode).left(kShortcutNameLength);
    return {name.left(decltype(TFOLDER::FOLDCODE)::capacity), name};
}

// Depth-first search with an explicit stack, starting at the target. It descends into sub-folders
// and jumps through folder shortcuts to their targets. Reaching editedTopId is tested before the
// visited check, so a target equal to it returns true at once. The visited set stops cycles among
// existing shortcuts. Each visit scans the whole list, skipping null entries.
bool ShortcutLeadsBack(const TFolderList& templates, int targetId, int editedTopId)
{
    std::vector<int> toVisit{targetId};
    std::set<int> visited;
    while (!toVisit.empty()) {
        const int current = toVisit.back();
        toVisit.pop_back();
        if (current == editedTopId)
            return true;
        if (!visited.insert(current).second)
            continue;
        for (const auto& row : templates) {
            if (!row || row->FOLDMASTERID != current)
                continue;
            if (row->FOLDLIFESTTUS == kTemplateSubFolder)
                toVisit.push_back(row->FOLDID);
            else if (row->FOLDLIFESTTUS == kFolderShortcut)
                toVisit.push_back(row->FOLDSUCSORID);
        }
    }
    return false;
}
} // namespace templates
