/*
 * Tests the status helpers of the administration program without a window: which manager
 * categories IsAuthorisedCategory admits, and the three panel texts built for a logon and for a
 * return. Details varies only the short name; the login, database, category text and logon time
 * stay fixed.
 */
#include "admin/uAdminStatus.h"
#include "client/common/uListViewsFill.h"

#include <gtest/gtest.h>

using namespace vardomel::admin;

namespace {

LogonDetails Details(const QString& shortName)
{
    return {shortName, QStringLiteral("ADMIN"), QStringLiteral("DesktopFiles"),
            QStringLiteral("Administrator"), vardomel::EncodeDateTime(2024, 3, 5, 14, 30, 15, 0)};
}

} // namespace

TEST(AdminStatusTest, OnlyTheTwoAdministratorCategoriesAreAuthorised)
{
    for (int category : {0, 1300, 1301, 1302, 1303, 1304, 1305, 1306, 1307, 1308, 1309})
        EXPECT_EQ(IsAuthorisedCategory(category), category == 1307 || category == 1308) << category;
}

TEST(AdminStatusTest, LoggedOnCutsTheUserTextButAReturnShowsTheWholeName)
{
    // "User: " plus these 36 characters makes 42, which the logged-on text cuts to 38. The return
    // text keeps all 42.
    const QString longName = QStringLiteral("A name longer than the column allows"); // 36
    const LogonDetails details = Details(longName);
    const vardomel::TDateTime now = vardomel::EncodeDateTime(2024, 3, 6, 8, 0, 0, 0);

    const StatusTexts loggedOn = LoggedOnStatus(details);
    EXPECT_EQ(loggedOn.Panel0, QString("User: " + longName).left(38));
    EXPECT_EQ(loggedOn.Panel1,
              "Connected as: ADMIN/..@DesktopFiles from " + DateTimeText(details.LogonTime));
    EXPECT_EQ(loggedOn.Panel2, "Category: Administrator");

    const StatusTexts returned = ReturnedStatus(details, now);
    EXPECT_EQ(returned.Panel0, "User: " + longName);
    EXPECT_EQ(returned.Panel1, "Connected as: ADMIN/..@DesktopFiles from " + DateTimeText(now));
    EXPECT_EQ(returned.Panel2, loggedOn.Panel2);
}
