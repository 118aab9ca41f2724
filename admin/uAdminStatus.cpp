#include "admin/uAdminStatus.h"

#include "client/common/uListViewsFill.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uRecordLists.h"
#include "data/uTranslate.h"

namespace vardomel::admin {

namespace {

constexpr int kSupervisorCategory = 1307;
constexpr int kAdministratorCategory = 1308;
constexpr int kCategoryGroup = 13;
constexpr int kFirstCategory = 1300;
constexpr int kLoggedOnUserTextLength = 38;

QString Tr(const char* text)
{
    return Translate(QString::fromLatin1(text));
}

QString LogonText(const LogonDetails& details, TDateTime when)
{
    return Tr("Connected as: ") + details.UserName + QStringLiteral("/..@") + details.DatabaseName +
           Tr(" from ") + DateTimeText(when);
}

QString CategoryText(const LogonDetails& details)
{
    return Tr("Category: ") + details.CategoryName;
}

} // namespace

bool IsAuthorisedCategory(int category)
{
    return category == kSupervisorCategory || category == kAdministratorCategory;
}

QString NotAuthorisedMessage()
{
    return Tr("Not authorized as Domain supervisor/administrator.");
}

LogonDetails LogonDetailsOf(const TfrmArchParameters& cache)
{
    const TDbpack& dbpack = cache.Dbpack();
    return {cache.CurrentEmployee.EMPSHRTNAME.str(), dbpack.UserName, dbpack.DatabaseName,
            ArchParameterNameByValue(cache.ParameterCache, kCategoryGroup,
                                     cache.CurrentEmployee.EMPMGR - kFirstCategory),
            cache.LogonTime};
}

StatusTexts NotConnectedStatus()
{
    return {Tr("Not connected"), QString(), QString()};
}

StatusTexts LoggedOffStatus()
{
    return {Tr("No DB"), Tr("Idle"), QString()};
}

StatusTexts LoggedOnStatus(const LogonDetails& details)
{
    const QString user = QStringLiteral("User: ") + details.ShortName;
    return {user.left(kLoggedOnUserTextLength), LogonText(details, details.LogonTime),
            CategoryText(details)};
}

StatusTexts ReturnedStatus(const LogonDetails& details, TDateTime now)
{
    return {Tr("User: ") + details.ShortName, LogonText(details, now), CategoryText(details)};
}

} // namespace vardomel::admin
