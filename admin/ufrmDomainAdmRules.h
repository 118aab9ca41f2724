#pragma once

// What the domains window's units share: the numbers and rules of domains, departments and
// their folders as the window sees them.

#include "data/uArchParameters.h"
#include "data/uClasses.h"
#include "data/uDBpack.h"

namespace vardomel::admin::domains {

inline constexpr int kRootDepartment = 1;
inline constexpr int kDomainsDepartment = 11;
inline constexpr int kHiddenDepartment = 12;
inline constexpr int kLargestTreeParent = 200;
inline constexpr int kDomainStateImage = 2;
inline constexpr int kMainFolder = 1;
inline constexpr int kSharedFolder = 2;
inline constexpr int kPersonalFolder = 3;
inline constexpr int kFirstLibrary = 11;
inline constexpr int kLastLibrary = 99;
inline constexpr int kDomainFolderState = 1502;
inline constexpr int kLastPlace = 999;   // a folder order that sorts after the others
inline constexpr int kMembersView = 210; // the rights level that lets a group's members look
inline constexpr int kFirstSelectable = 100;
inline constexpr int kLastSelectable = 200;
inline constexpr int kManagerCategory = 1301;
inline constexpr int kNoLoginCategory = 1300;
inline constexpr int kAdministrator = 1307;
inline constexpr int kSupervisor = 1308;

inline bool IsDomainId(int id)
{
    return id >= TDbpack::kFirstDomain && id <= TDbpack::kLastDomain;
}

inline bool IsLibraryId(int id)
{
    return id >= kFirstLibrary && id <= kLastLibrary;
}

// A domain folder is known by its life state and its domain's number together.
inline bool IsDomainFolderOf(const TFOLDER& folder, int domainId)
{
    return folder.FOLDLIFESTTUS == kDomainFolderState && folder.FOLDSUCSORID == domainId;
}

// One unit of work under the busy flag: the call's result, or the failed commit's code.
template <typename Call> int OneUnitOfWork(TDbpack& dbpack, bool& busyFlag, Call call)
{
    TDbpack::OperationScope scope(dbpack);
    int result = 0;
    {
        BusyScope busy(busyFlag);
        result = call();
    }
    return scope.Finish(result);
}

} // namespace vardomel::admin::domains
