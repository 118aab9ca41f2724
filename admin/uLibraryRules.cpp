#include "admin/uLibraryRules.h"

#include <set>

namespace vardomel::admin::libraries {

namespace {

const QString kNewAttributeWord = QStringLiteral("New attribute");

bool IsListed(const TARCHPARAMETERS& parameter)
{
    return parameter.PARAVALUE != 0;
}

bool SameName(const TARCHPARAMETERS& parameter, const QString& name)
{
    return parameter.PARANAME.str().trimmed().compare(name, Qt::CaseInsensitive) == 0;
}

// Whether a listed parameter of a group the predicate accepts carries the name.
template <typename GroupTest>
bool NameInGroups(const TArchParameterList& parameters, const QString& name, GroupTest inGroup)
{
    for (const auto& parameter : parameters) {
        if (parameter && IsListed(*parameter) && inGroup(parameter->PARAGROUP) &&
            SameName(*parameter, name))
            return true;
    }
    return false;
}

} // namespace

bool IsAttributeNameFree(const TArchParameterList& parameters, int folderId, const QString& name)
{
    const QString wanted = name.trimmed();
    if (NameInGroups(parameters, wanted, [](int g) { return g == kRootAttributeGroup; }))
        return false;
    if (folderId == kRootFolder) {
        return !NameInGroups(parameters, wanted, [](int g) {
            return g >= AttributeGroupOf(kFirstLibrary) && g <= AttributeGroupOf(kLastLibrary);
        });
    }
    const int group = AttributeGroupOf(folderId);
    return group < 0 || !NameInGroups(parameters, wanted, [group](int g) { return g == group; });
}

QString DefaultAttributeName(const TArchParameterList& parameters, int folderId)
{
    for (int n = 1;; ++n) {
        const QString name = kNewAttributeWord + QString::number(n);
        if (IsAttributeNameFree(parameters, folderId, name))
            return name;
    }
}

int FreeAttributeId(const TArchParameterList& parameters, int group)
{
    std::set<int> taken;
    for (const auto& parameter : parameters) {
        if (parameter && parameter->PARAGROUP == group)
            taken.insert(parameter->PARAID);
    }
    for (int k = 1; k <= kMaxAttributes; ++k) {
        if (!taken.contains(group * 100 + k))
            return group * 100 + k;
    }
    return -1;
}

std::vector<int> LibraryParameterIds(const TArchParameterList& parameters, int libraryId)
{
    std::set<int> groups{AttributeGroupOf(libraryId)};
    for (const auto& parameter : parameters) {
        if (parameter && parameter->PARAGROUP == kLibraryFieldsGroup &&
            parameter->PARAVALUE == libraryId)
            groups.insert(parameter->PARAID); // the group of its field names
    }
    std::vector<int> ids;
    for (const auto& parameter : parameters) {
        if (!parameter)
            continue;
        const bool registers = (parameter->PARAGROUP == kLibraryGroup ||
                                parameter->PARAGROUP == kLibraryFieldsGroup) &&
                               parameter->PARAVALUE == libraryId;
        if (registers || groups.contains(parameter->PARAGROUP))
            ids.push_back(parameter->PARAID);
    }
    return ids;
}

} // namespace vardomel::admin::libraries
