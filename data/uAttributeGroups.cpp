#include "data/uAttributeGroups.h"

int AttributeGroupOf(int folderId)
{
    constexpr int kRootFolder = 1;
    constexpr int kFirstLibrary = 11;
    constexpr int kLastLibrary = 99;
    if (folderId == kRootFolder)
        return kRootAttributeGroup;
    if (folderId >= kFirstLibrary && folderId <= kLastLibrary)
        return kLibraryAttributeBase + folderId;
    return -1;
}
