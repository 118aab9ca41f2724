#include "client/templates/uTemplateRules.h"

#include "data/uArchParameters.h"
#include "data/uCachedLookups.h"
#include "data/uTranslate.h"

#include <algorithm>
#include <set>

namespace templates {

namespace {

using vardomel::TreeItemKey;
using vardomel::ValueEditStyle;

constexpr int kRootFolderId = 1;
constexpr int kSystemState = 1500;
constexpr int kLastSystemFolderId = 10;
constexpr int kFirstDomainId = 100;
constexpr int kLastAdministeredFolderId = 199;
constexpr int kFirstLibraryId = 11;
constexpr int kLastLibraryId = 99;
constexpr int kDomainManager = 1301;
constexpr int kMostParentSteps = 100;
constexpr int kShortcutNameLength = 33;
constexpr int kSharedDefinitionsGroup = 500;
constexpr int kLibraryDefinitionsBase = 490;

QString Tr(const char* text)
{
    return Translate(QString::fromLatin1(text));
}

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool IsLibraryId(int id)
{
    return id >= kFirstLibraryId && id <= kLastLibraryId;
}

bool IsArchiveState(int lifeState)
{
    return lifeState >= 1500 && lifeState <= 1507;
}

const TFOLDER* ArchiveFolder(const TfrmArchParameters& cache, int id)
{
    return cache.FolderCache.FindById(id);
}

DetailRow Row(const QString& key, const QString& value, bool readOnly = false)
{
    DetailRow row{key, value, {}};
    row.Props.ReadOnly = readOnly;
    return row;
}

DetailRow IndexPickRow(const TFolderList& templates, int holderId, int indexId)
{
    QStringList codes;
    for (const TFOLDER* index : IndexesOfHolder(templates, holderId))
        codes << index->FOLDCODE.str();
    const QString code = IndexCode(templates, holderId, indexId);
    DetailRow row = Row(Tr("Index"), code.isEmpty() ? Tr("Select...") : code);
    row.Props.EditStyle = ValueEditStyle::PickList;
    row.Props.PickList = codes;
    row.Props.PickListOnly = true;
    return row;
}

const char* HolderCaption(int lifeState)
{
    switch (lifeState) {
    case 1500:
        return "System ";
    case 1501:
        return "Library ";
    case 1502:
        return "Domain ";
    default:
        return nullptr;
    }
}

void AddFolderDetails(const TfrmArchParameters& cache, const TemplateSelection& selection,
                      const QStringList& fieldNames, TemplateDetails& details)
{
    const TFOLDER& row = selection.Level == 2 ? selection.TemplateFolder : selection.SubFolder;
    details.Caption = Tr(selection.Level == 2 ? "Folder template" : "Folder");
    details.Rows = {
        Row(fieldNames[0], row.FOLDCODE), Row(fieldNames[1], row.FOLDNAME),
        Row(fieldNames[2], row.FOLDPAR3), Row(fieldNames[3], row.FOLDPAR4),
        IndexPickRow(cache.TemplateFolderCache, selection.HolderFolder.FOLDID, row.FOLDCATEGORY)};
}

void AddFolderShortcutDetails(const TfrmArchParameters& cache, const TemplateSelection& selection,
                              const QStringList& fieldNames, TemplateDetails& details)
{
    details.Caption = Tr("Shortcut to Folder template");
    const TFOLDER* target = cache.TemplateFolderCache.FindById(selection.SubFolder.FOLDSUCSORID);
    const TFOLDER none;
    const TFOLDER& shown = target ? *target : none;
    const QString index = target ? IndexCode(cache.TemplateFolderCache,
                                             selection.HolderFolder.FOLDID, target->FOLDCATEGORY)
                                 : QString();
    details.Rows = {Row(fieldNames[0], shown.FOLDCODE, true),
                    Row(fieldNames[1], shown.FOLDNAME, true),
                    Row(fieldNames[2], shown.FOLDPAR3, true),
                    Row(fieldNames[3], shown.FOLDPAR4, true), Row(Tr("Index"), index, true)};
}

void AddDocumentDetails(const TfrmArchParameters& cache, const TemplateSelection& selection,
                        const QStringList& fieldNames, TemplateDetails& details)
{
    const TDOCUMENT& row = selection.TemplateDocument;
    details.Caption = Tr(selection.Level == 4 ? "Document Template" : "Document");
    DetailRow body =
        Row(Tr("Upload Document"), TemplateBodyText(row.BodySize, row.BodyExtension), true);
    body.Props.EditStyle = ValueEditStyle::Ellipsis;
    details.Rows = {
        Row(fieldNames[0], row.DOCCODELOCAL), body,
        IndexPickRow(cache.TemplateFolderCache, selection.HolderFolder.FOLDID, row.DOCKINDID)};
}

void AddDocumentShortcutDetails(const TfrmArchParameters& cache, const TemplateSelection& selection,
                                const QStringList& fieldNames, TemplateDetails& details)
{
    details.Caption = Tr("Shortcut to Document Template");
    const TDOCUMENT* target =
        cache.TemplateDocumentCache.FindById(selection.TemplateDocument.DOCSUCSORID);
    const TDOCUMENT none;
    const TDOCUMENT& shown = target ? *target : none;
    const QString blank = QStringLiteral("<blank>");
    const QString body =
        shown.BodySize > 0 ? TemplateBodyText(shown.BodySize, shown.BodyExtension) : blank;
    const QString index =
        IndexCode(cache.TemplateFolderCache, selection.HolderFolder.FOLDID, shown.DOCKINDID);
    details.Rows = {Row(fieldNames[0], shown.DOCCODELOCAL, true),
                    Row(Tr("Document file"), body, true),
                    Row(Tr("Index"), index.isEmpty() ? blank : index, true)};
}

// The definitions of one parameter group, by name.
std::vector<const TARCHPARAMETERS*> Definitions(const TfrmArchParameters& cache, int group)
{
    TDisplayStrings strings;
    ArchParameterGroupByName(cache.ParameterCache, strings, group);
    std::vector<const TARCHPARAMETERS*> definitions;
    for (const DisplayItem& item : strings) {
        if (const TARCHPARAMETERS* definition = RecordOfItem(item, cache.ParameterCache))
            definitions.push_back(definition);
    }
    return definitions;
}

// Drops the first definition named like the attribute (case ignored).
void DropFirstNamed(std::vector<const TARCHPARAMETERS*>& definitions, const QString& name)
{
    const auto named = std::find_if(
        definitions.begin(), definitions.end(), [&name](const TARCHPARAMETERS* definition) {
            return definition->PARANAME.str().compare(name, Qt::CaseInsensitive) == 0;
        });
    if (named != definitions.end())
        definitions.erase(named);
}

QString WithTypeName(const TfrmArchParameters& cache, const QString& name, int typeId)
{
    const TARCHPARAMETERS* type = cache.ParameterCache.FindById(typeId);
    if (!type)
        return QString();
    return name + QStringLiteral(" (") + type->PARANAME.str() + QLatin1Char(')');
}

} // namespace

bool IsAdministrator(const TEMPLOYEE& employee)
{
    return employee.EMPMGR == 1307 || employee.EMPMGR == 1308;
}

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
            selection.Level = row->FOLDLIFESTTUS == kFolderTemplate ? 2 : row->FOLDLIFESTTUS - 1500;
            selection.TemplateFolder.CopyFolder(*row);
            return selection;
        case kTemplateSubFolder:
        case kFolderShortcut: {
            const TFOLDER* top = TopTemplateOf(templates, *row);
            if (!top || !holdFrom(top->FOLDMASTERID))
                return std::nullopt;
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

QString TemplateBodyText(qint64 size, const QString& extension)
{
    if (size <= 0)
        return QStringLiteral("Select>");
    return extension + QLatin1Char('[') + QString::number(size) + QLatin1Char(']');
}

ShortcutTexts ShortcutTextsFor(const QString& prefix, const QString& targetCode)
{
    const QString name = (prefix + targetCode).left(kShortcutNameLength);
    return {name.left(decltype(TFOLDER::FOLDCODE)::capacity), name};
}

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

int IndexUseCount(const TfrmArchParameters& cache, int indexId)
{
    const auto folders = std::count_if(cache.TemplateFolderCache.begin(),
                                       cache.TemplateFolderCache.end(), [indexId](auto& row) {
                                           return row && row->FOLDCATEGORY == indexId &&
                                                  (row->FOLDLIFESTTUS == kFolderTemplate ||
                                                   row->FOLDLIFESTTUS == kTemplateSubFolder);
                                       });
    const auto documents = std::count_if(cache.TemplateDocumentCache.begin(),
                                         cache.TemplateDocumentCache.end(), [indexId](auto& row) {
                                             return row && row->DOCKINDID == indexId &&
                                                    (row->DOCLIFESTUS == kDocumentTemplate ||
                                                     row->DOCLIFESTUS == kTemplateContentDocument);
                                         });
    return int(folders + documents);
}

void DropRowsOfDeletedTemplates(TfrmArchParameters& cache)
{
    auto gone = [&cache](int owner, int ownerKind) {
        if (ownerKind == kTemplateOwner)
            return !cache.TemplateFolderCache.ContainsId(owner);
        if (ownerKind == kTemplateDocumentOwner)
            return !cache.TemplateDocumentCache.ContainsId(owner);
        return false;
    };
    cache.AttributeCache.EraseIf(
        [&gone](const auto& row) { return gone(row->ATRMASTERID, row->ATRMASTESSNS); });
    cache.StampCache.EraseIf(
        [&gone](const auto& row) { return gone(row->STMASTERID, row->STMASTESSNS); });
}

std::vector<const TFOLDER*> IndexesOfHolder(const TFolderList& templates, int holderId)
{
    std::vector<const TFOLDER*> indexes;
    for (const auto& row : templates) {
        if (row && row->FOLDMASTERID == holderId && row->FOLDLIFESTTUS == kIndex)
            indexes.push_back(row.get());
    }
    std::stable_sort(indexes.begin(), indexes.end(), [](const TFOLDER* a, const TFOLDER* b) {
        return a->FOLDLOCORDER < b->FOLDLOCORDER;
    });
    return indexes;
}

QString IndexCode(const TFolderList& templates, int holderId, int indexId)
{
    for (const TFOLDER* index : IndexesOfHolder(templates, holderId)) {
        if (index->FOLDID == indexId)
            return index->FOLDCODE;
    }
    return QString();
}

TemplateDetails DetailsFor(const TfrmArchParameters& cache, const TemplateSelection& selection,
                           const QStringList& fieldNames)
{
    TemplateDetails details;
    const int level = selection.Level;
    details.NewEnabled = level >= 1 && level <= 3;
    details.RemoveEnabled = (level >= 2 && level <= 6) || level == 13 || level == 15 ||
                            level == 16 || level == 31 || level == 32;
    details.IconsVisible = level == 2 || level == 4 || level == 31 || level == 32;
    details.Icon =
        level == 4 ? selection.TemplateDocument.DOCSUCSORID : selection.TemplateFolder.FOLDSUCSORID;
    switch (level) {
    case 1:
        if (const char* caption = HolderCaption(selection.HolderFolder.FOLDLIFESTTUS))
            details.Caption = Tr(caption) + selection.HolderFolder.FOLDCODE.str();
        break;
    case 2:
    case 3:
        AddFolderDetails(cache, selection, fieldNames, details);
        break;
    case 13:
        AddFolderShortcutDetails(cache, selection, fieldNames, details);
        break;
    case 4:
    case 5:
    case 6:
        AddDocumentDetails(cache, selection, fieldNames, details);
        break;
    case 15:
    case 16:
        AddDocumentShortcutDetails(cache, selection, fieldNames, details);
        break;
    case 31:
    case 32:
        details.Caption = Tr(level == 31 ? "Index" : "Document Index");
        details.Rows = {Row(fieldNames[0], selection.TemplateFolder.FOLDCODE),
                        Row(fieldNames[1], selection.TemplateFolder.FOLDNAME)};
        details.PagesVisible = true;
        break;
    default:
        break;
    }
    return details;
}

bool StoresRow(int level, int row)
{
    switch (level) {
    case 2:
        return row >= 0 && row <= 4;
    case 3:
        return row >= 0 && row <= 3;
    case 4:
    case 5:
    case 6:
        return row == 0 || row == 2;
    case 31:
    case 32:
        return row == 0 || row == 1;
    default:
        return true;
    }
}

QString DeleteConfirmation(const TfrmArchParameters& cache, const TemplateSelection& selection)
{
    const TFOLDER& folder = selection.TemplateFolder;
    const TFOLDER& subFolder = selection.SubFolder;
    const TDOCUMENT& document = selection.TemplateDocument;
    QString piece;
    switch (selection.Level) {
    case 2:
    case 31:
    case 32: {
        if (folder.FOLDID < 0)
            return QString();
        const char* what = selection.Level == 2    ? "template folder \""
                           : selection.Level == 31 ? "index \""
                                                   : "document Index \"";
        piece = Tr(what) + folder.FOLDCODE.str() + QLatin1Char('"');
        if (selection.Level != 2) {
            if (const int users = IndexUseCount(cache, folder.FOLDID); users > 0)
                piece += Tr(". It is used by ") + QString::number(users) +
                         Tr(" templates, which are deleted with it");
        }
        break;
    }
    case 3:
        if (subFolder.FOLDID < 0)
            return QString();
        piece = Tr("Folder \"") + subFolder.FOLDCODE.str() + QLatin1Char('"');
        break;
    case 13: {
        if (subFolder.FOLDID < 0)
            return QString();
        const TFOLDER* target = cache.TemplateFolderCache.FindById(subFolder.FOLDSUCSORID);
        piece = Tr("Shortcut to Folder ") + QLatin1Char(' ') +
                (target ? Quoted(target->FOLDCODE)
                        : Tr(" with id \"") + QString::number(subFolder.FOLDSUCSORID) +
                              QLatin1Char('"'));
        break;
    }
    case 4:
    case 5:
    case 6:
        if (document.DOCID < 0)
            return QString();
        piece = Tr(selection.Level == 4 ? "Template Document \"" : "Document \"") +
                document.DOCCODELOCAL.str() + QLatin1Char('"');
        break;
    case 15:
    case 16: {
        if (document.DOCID < 0)
            return QString();
        const TDOCUMENT* target = cache.TemplateDocumentCache.FindById(document.DOCSUCSORID);
        piece = target
                    ? Tr("Shortcut to Document \"") + target->DOCCODELOCAL.str() + QLatin1Char('"')
                    : Tr("Shortcut to Document with id \"") +
                          QString::number(document.DOCSUCSORID) + QLatin1Char('"');
        break;
    }
    default:
        return QString();
    }
    return Tr("You are about to delete ") + QLatin1Char(' ') + piece;
}

int LevelAfterDelete(int level)
{
    switch (level) {
    case 2:
    case 31:
    case 32:
    case 4:
        return 1;
    case 3:
    case 13:
    case 5:
    case 15:
        return 2;
    case 6:
    case 16:
        return 3;
    default:
        return level;
    }
}

int LibraryOfIndex(const TfrmArchParameters& cache, const TFOLDER& index)
{
    const int holder = index.FOLDMASTERID;
    if (holder == kRootFolderId || IsLibraryId(holder))
        return holder;
    const TFOLDER* domain = ArchiveFolder(cache, holder);
    if (!domain)
        return -1;
    const int library = domain->FOLDMASTERID;
    return library == kRootFolderId || IsLibraryId(library) ? library : -1;
}

IndexAttributeLists IndexAttributeListsOf(const TfrmArchParameters& cache, const TFOLDER& index)
{
    IndexAttributeLists lists;
    const int library = LibraryOfIndex(cache, index);
    if (library < 0)
        return lists;
    lists.Known = true;

    TDisplayStrings strings;
    AttributesView(cache.AttributeCache, strings, index.FOLDID, kTemplateOwner,
                   kIndexAttributePage);
    std::vector<const TATTRIBUTES*> included;
    for (const DisplayItem& item : strings) {
        const TATTRIBUTES* attribute = RecordOfItem(item, cache.AttributeCache);
        if (!attribute)
            continue;
        included.push_back(attribute);
        const QString text = WithTypeName(cache, attribute->ATRPREFKS, attribute->ATRKIND);
        lists.Included.push_back({text.isEmpty() ? item.Text : text, attribute->ATRID});
    }

    std::vector<int> groups{kSharedDefinitionsGroup};
    if (IsLibraryId(library))
        groups.push_back(kLibraryDefinitionsBase + library);
    std::vector<const TARCHPARAMETERS*> available;
    for (int group : groups) {
        std::vector<const TARCHPARAMETERS*> definitions = Definitions(cache, group);
        for (const TATTRIBUTES* attribute : included)
            DropFirstNamed(definitions, attribute->ATRPREFKS);
        available.insert(available.end(), definitions.begin(), definitions.end());
    }
    std::stable_sort(
        available.begin(), available.end(), [](const TARCHPARAMETERS* a, const TARCHPARAMETERS* b) {
            return a->PARANAME.str().compare(b->PARANAME.str(), Qt::CaseInsensitive) < 0;
        });
    for (const TARCHPARAMETERS* definition : available) {
        const QString text = WithTypeName(cache, definition->PARANAME, definition->PARAVALUE);
        lists.Available.push_back(
            {text.isEmpty() ? definition->PARANAME.str() : text, definition->PARAID});
    }
    return lists;
}

} // namespace templates
