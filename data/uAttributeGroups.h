#pragma once

// Searchable attributes are archive parameters grouped by where they apply: one group for
// the whole archive (folder 1) and one for each library. Creating, listing and searching
// attributes all use this one rule.

inline constexpr int kRootAttributeGroup = 500;
inline constexpr int kLibraryAttributeBase = 490;

// The attribute group of folder 1 (500) or of library L, 11 to 99 (490 + L); -1 for any
// other folder.
int AttributeGroupOf(int folderId);
