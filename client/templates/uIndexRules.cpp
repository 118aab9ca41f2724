// Indexes: who uses them, what their holder offers, and their attribute lists.

#include "client/templates/uTemplateRules.h"

#include "data/uArchParameters.h"

#include <algorithm>

namespace templates {

namespace {

// Holder ids in this range are libraries; a holder outside it is the root or a domain.
constexpr int kFirstLibraryId = 11;
constexpr int kLastLibraryId = 99;
// Shared definitions live in group 500; a library's own group is 490 plus its id, so library 12
// uses group 502.
constexpr int kSharedDefinitionsGroup = 500;
constexpr int kLibraryDefinitionsBase = 490;

bool IsLibraryId(int id)
{
    return id >= kFirstLibraryId && id <= kLastLibraryId;
}

// Parameter records of a group in the order ArchParameterGroupByName lists them; items without a
// record are skipped.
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
    // Only the first match goes, so two included attributes named alike hide two definitions, not
    // every one of that name.
    const auto named = std::find_if(
        definitions.begin(), definitions.end(), [&name](const TARCHPARAMETERS* definition) {
            return definition->PARANAME.str().compare(name, Qt::CaseInsensitive) == 0;
        });
    if (named != definitions.end())
        definitions.erase(named);
}

// Gives "name (type)", such as "Amount (Number)"; an unknown type id gives an empty string, and
// callers then fall back to the plain text.
QString WithTypeName(const TfrmArchParameters& cache, const QString& name, int typeId)
{
    const TARCHPARAMETERS* type = cache.ParameterCache.FindById(typeId);
    if (!type)
        return QString();
    return name + QStringLiteral(" (") + type->PARANAME.str() + QLatin1Char(')');
}
} // namespace

int IndexUseCount(const TfrmArchParameters& cache, int indexId)
{
    // A template folder or sub-folder uses an index through its category; a template or content
    // document uses it through its kind. Shortcuts and index rows are not counted, and null rows
    // are skipped.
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
    // Only template-owned and template-document-owned rows can be gone; rows of any other owner
    // kind are always kept.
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
    // The sort is stable, so indexes with the same FOLDLOCORDER keep their cache order.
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
    // An empty code means the id is not among this holder's indexes.
    return QString();
}

// An index hangs either on the root or a library, or on a domain whose parent is one of them. For
// example, holder 15 gives 15, and a domain under library 12 gives 12; anything else gives -1.
int LibraryOfIndex(const TfrmArchParameters& cache, const TFOLDER& index)
{
    const int holder = index.FOLDMASTERID;
    if (holder == kRootFolderId || IsLibraryId(holder))
        return holder;
    const TFOLDER* domain = cache.FolderCache.FindById(holder);
    if (!domain)
        return -1;
    const int library = domain->FOLDMASTERID;
    return library == kRootFolderId || IsLibraryId(library) ? library : -1;
}

IndexAttributeLists IndexAttributeListsOf(const TfrmArchParameters& cache, const TFOLDER& index)
{
    IndexAttributeLists lists;
    const int library = LibraryOfIndex(cache, index);
    // With no library found, Known stays false and both lists stay empty.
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
        // An included attribute shows as its name with its type, or as the view's own text when
        // the type is unknown.
        lists.Included.push_back({text.isEmpty() ? item.Text : text, attribute->ATRID});
    }

    // An index on the root offers only the shared group; one on a library or its domain also
    // offers that library's group.
    std::vector<int> groups{kSharedDefinitionsGroup};
    if (IsLibraryId(library))
        groups.push_back(kLibraryDefinitionsBase + library);
    std::vector<const TARCHPARAMETERS*> available;
    for (int group : groups) {
        std::vector<const TARCHPARAMETERS*> definitions = Definitions(cache, group);
        // Each included attribute hides one definition of the same name in each group, so a name
        // present in both groups is hidden from both.
        for (const TATTRIBUTES* attribute : included)
            DropFirstNamed(definitions, attribute->ATRPREFKS);
        available.insert(available.end(), definitions.begin(), definitions.end());
    }
    // Available definitions are sorted by name with case ignored; the stable sort keeps the group
    // order for equal names.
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
