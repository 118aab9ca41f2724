#pragma once

// The libraries window's rules over the cached archive parameters: which group holds the
// searchable attributes of the root or of a library, whether an attribute name is free, the
// default name of a new attribute, and the parameter rows that belong to a library.

#include "data/uAttributeGroups.h"
#include "data/uClasses.h"

#include <QString>

#include <vector>

namespace vardomel::admin::libraries {

inline constexpr int kRootFolder = 1;
inline constexpr int kFirstLibrary = 11;
inline constexpr int kLastLibrary = 99;
inline constexpr int kFirstRemovableLibrary = 12;
inline constexpr int kLibraryState = 1501;
inline constexpr int kLibraryCategory = 2;
inline constexpr int kMaxAttributes = 99;
inline constexpr int kDataTypeGroup = 9;
inline constexpr int kNewAttributeType = 905;
inline constexpr int kLibraryGroup = 5;
inline constexpr int kLibraryFieldsGroup = 6;

inline bool IsLibraryId(int id)
{
    return id >= kFirstLibrary && id <= kLastLibrary;
}

// Whether the name (blanks and letter case aside) is free for an attribute of the folder:
// a root attribute's name must differ from every attribute's; a library attribute's from
// the root's and from the other attributes of its library. Rows whose value is 0 do not
// count.
bool IsAttributeNameFree(const TArchParameterList& parameters, int folderId, const QString& name);

// "New attribute" followed by the smallest n from 1 up whose name is free.
QString DefaultAttributeName(const TArchParameterList& parameters, int folderId);

// The first free attribute id of the group (group x 100 + 1 to 99), -1 when it is full.
int FreeAttributeId(const TArchParameterList& parameters, int group);

// The ids of every parameter row that belongs to library L: its group-5 and group-6 rows,
// its field names and its searchable attributes.
std::vector<int> LibraryParameterIds(const TArchParameterList& parameters, int libraryId);

} // namespace vardomel::admin::libraries
