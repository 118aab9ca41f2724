// What the access window writes: drawers made and unmade, levels and icon, members and
// personal access, each checked in the table files and against the rules as now cached.

#include "accessfixture.h"

#include "data/uDBpack.h"

namespace {

constexpr int kOwners = TdmFiles::OWNERS_FILE;
constexpr int kOwnerships = TdmFiles::OWNERSHIPS_FILE;
constexpr int kTeams = TdmFiles::TEAMS_FILE;

class AccessChangesTest : public AccessTest
{
protected:
    AccessManagement& Select(const QString& code)
    {
        const int folderId = DomainFolder(code);
        EXPECT_GE(folderId, 0) << code.toStdString();
        Access.SelectFolder(folderId);
        return Access;
    }

    AccessManagement Access{Cache()};
};

TEST_F(AccessChangesTest,
       UpgradingMakesADrawerWithTheGoverningGroupsManagerLevelsAndIconButNoMembers)
{
    const int projects = DomainFolder("Projects");
    const int norda = Cache().FolderCache.FindById(projects)->FOLDMASTERID;
    const TOWNERS domainGroup = *GroupOn(norda);
    Access.SelectFolder(projects);
    ASSERT_EQ(Access.GoverningGroup.WRID, domainGroup.WRID);
    EXPECT_TRUE(Access.Permissions().Upgrade);

    const int newGroup = Access.UpgradeToDrawer();
    ASSERT_GT(newGroup, 0);

    DiskTables disk = Disk();
    EXPECT_EQ(disk.Integer(kOwners, "WRID", newGroup, "WRMASTER"), projects);
    EXPECT_EQ(disk.Text(kOwners, "WRID", newGroup, "WRNAME"), "Projects");
    EXPECT_EQ(disk.Integer(kOwners, "WRID", newGroup, "WREMPID"), domainGroup.WREMPID);
    for (const char* column : {"WRGFA", "WRLFA", "WRGDA", "WRLDA"})
        EXPECT_EQ(disk.Integer(kOwners, "WRID", newGroup, column),
                  disk.Integer(kOwners, "WRID", domainGroup.WRID, column))
            << column;
    EXPECT_EQ(disk.CountWhere(kOwnerships, "WSWRID", newGroup), 0);

    // The window now shows the drawer itself, and upgrading it again is not possible.
    EXPECT_TRUE(Access.CarriesGroup());
    EXPECT_EQ(Access.DrawerFolder.FOLDID, projects);
    EXPECT_EQ(Access.UpperGroup.WRID, domainGroup.WRID);
    EXPECT_EQ(Access.UpgradeToDrawer(), TDbpack::kNotEnoughAuthority);
}

TEST_F(AccessChangesTest, DowngradingRemovesTheGroupWithItsMembershipsOnDiskAndInTheCache)
{
    const int contracts = DomainFolder("Contracts");
    const int groupId = GroupOn(contracts)->WRID;
    ASSERT_GT(Disk().CountWhere(kOwnerships, "WSWRID", groupId), 0);
    Access.SelectFolder(contracts);
    ASSERT_TRUE(Access.Permissions().Downgrade);

    ASSERT_EQ(Access.DowngradeToFolder(), 0);

    DiskTables disk = Disk();
    EXPECT_EQ(disk.Slot(kOwners, "WRID", groupId), -1);
    EXPECT_EQ(disk.CountWhere(kOwnerships, "WSWRID", groupId), 0);
    EXPECT_EQ(FindOwnerById(Cache().OwnerCache, groupId), nullptr);
    for (const auto& membership : Cache().OwnershipCache)
        EXPECT_NE(membership->WSWRID, groupId);
    // The domain's group governs the folder now.
    EXPECT_FALSE(Access.CarriesGroup());
    EXPECT_EQ(Access.GoverningGroup.WRMASTER,
              Cache().FolderCache.FindById(contracts)->FOLDMASTERID);
}

TEST_F(AccessChangesTest, LevelsAndIconAreWrittenOnlyWhenTheyChange)
{
    AccessManagement& access = Select("Contracts");
    const TOWNERS stored = access.GoverningGroup;
    const QByteArray before = FileBytes("OWNERS");

    EXPECT_EQ(access.SaveGroupLevels(stored.WRGFA, stored.WRLFA, stored.WRGDA), 0);
    EXPECT_EQ(FileBytes("OWNERS"), before);

    ASSERT_GE(access.SaveGroupLevels(210, 250, 3), 0);
    DiskTables disk = Disk();
    EXPECT_EQ(disk.Integer(kOwners, "WRID", stored.WRID, "WRGFA"), 210);
    EXPECT_EQ(disk.Integer(kOwners, "WRID", stored.WRID, "WRLFA"), 250);
    EXPECT_EQ(disk.Integer(kOwners, "WRID", stored.WRID, "WRGDA"), 3);
    EXPECT_EQ(disk.Integer(kOwners, "WRID", stored.WRID, "WRLDA"), stored.WRLDA);
    EXPECT_EQ(disk.Integer(kOwners, "WRID", stored.WRID, "WREMPID"), stored.WREMPID);
    EXPECT_EQ(disk.Text(kOwners, "WRID", stored.WRID, "WRNAME"), stored.WRNAME.str());
    EXPECT_EQ(access.GoverningGroup.WRLFA, 250); // the window reads the group again
}

TEST_F(AccessChangesTest, AWindowShowingAnOldStateWritesNothingTheRulesNowForbid)
{
    AccessManagement& access = Select("Contracts");
    ASSERT_TRUE(access.Permissions().EditGroup);
    // Meanwhile the drawer gets another manager.
    const TOWNERS& g = access.GoverningGroup;
    {
        TDbpack::OperationScope operation(*Session.Dbpack);
        ASSERT_GE(Session.Dbpack->UpdateOwner(kManager, g.WRID, kAnna, g.WRNAME, g.WRGFA, g.WRLFA,
                                              g.WRGDA, g.WRLDA),
                  0);
        operation.Finish();
    }
    Cache().LoadFolderChildren(access.SelectedFolder.FOLDID);
    const QByteArray owners = FileBytes("OWNERS");
    const QByteArray ownerships = FileBytes("OWNERSHIPS");

    EXPECT_EQ(access.SaveGroupLevels(250, 250, 1), TDbpack::kNotEnoughAuthority);
    EXPECT_EQ(access.RemoveMembers({}), TDbpack::kNotEnoughAuthority);
    EXPECT_EQ(FileBytes("OWNERS"), owners);
    EXPECT_EQ(FileBytes("OWNERSHIPS"), ownerships);
}

TEST_F(AccessChangesTest, NothingIsTriedWhileBusy)
{
    AccessManagement& access = Select("Projects");
    Cache().Busy = true;
    EXPECT_EQ(access.UpgradeToDrawer(), TDbpack::kBusy);
    Cache().Busy = false;
    EXPECT_EQ(GroupOn(access.SelectedFolder.FOLDID), nullptr);
}

TEST_F(AccessChangesTest, RemovingMembersTouchesOnlyTheDrawersOwnMemberships)
{
    AccessManagement& access = Select("Correspondence");
    const int groupId = access.GoverningGroup.WRID;
    std::vector<int> ownMembers;
    int foreignMembership = -1;
    for (const auto& membership : Cache().OwnershipCache) {
        if (membership->WSWRID == groupId)
            ownMembers.push_back(membership->WSMASTERID);
        else
            foreignMembership = membership->WSMASTERID;
    }
    ASSERT_EQ(ownMembers.size(), 2u);
    ASSERT_GE(foreignMembership, 0);

    EXPECT_EQ(access.RemoveMembers({ownMembers[0], foreignMembership}), 1);

    DiskTables disk = Disk();
    EXPECT_EQ(disk.Slot(kOwnerships, "WSMASTERID", ownMembers[0]), -1);
    EXPECT_GE(disk.Slot(kOwnerships, "WSMASTERID", ownMembers[1]), 0);
    EXPECT_GE(disk.Slot(kOwnerships, "WSMASTERID", foreignMembership), 0);
    EXPECT_EQ(FindOwnershipById(Cache().OwnershipCache, ownMembers[0]), nullptr);
}

TEST_F(AccessChangesTest, PersonalLevelsChangeKeepingTheDocumentLevelAndRowsCanBeRemoved)
{
    AccessManagement& access = Select("Contracts");
    const int teamId =
        FindTeamId(Cache().TeamCache, access.SelectedFolder.FOLDID, TDbpack::kFolderObject, kPeter);
    ASSERT_GT(teamId, 0);
    const int documentLevel = Disk().Integer(kTeams, "TMID", teamId, "TMPDA");

    ASSERT_GE(access.SaveTeamLevel(teamId, 230), 0);
    EXPECT_EQ(Disk().Integer(kTeams, "TMID", teamId, "TMPFA"), 230);
    EXPECT_EQ(Disk().Integer(kTeams, "TMID", teamId, "TMPDA"), documentLevel);

    // A row of another object is not this selection's to change or remove.
    Select("Correspondence");
    EXPECT_EQ(access.RemoveTeam(teamId), TDbpack::kNotEnoughAuthority);
    EXPECT_GE(Disk().Slot(kTeams, "TMID", teamId), 0);

    Select("Contracts");
    ASSERT_EQ(access.RemoveTeam(teamId), 0);
    EXPECT_EQ(Disk().Slot(kTeams, "TMID", teamId), -1);
    EXPECT_EQ(FindTeamById(Cache().TeamCache, teamId), nullptr);
}

TEST_F(AccessChangesTest, AMemberWithoutManagingSeesTheDrawerReadOnly)
{
    LogOn("ANNA", "berg2");
    AccessManagement& access = Select("Contracts");
    EXPECT_TRUE(access.CarriesGroup());
    EXPECT_EQ(access.Permissions(), AccessPermissions{});
    EXPECT_EQ(access.SaveGroupLevels(250, 250, 0), TDbpack::kNotEnoughAuthority);
}

} // namespace
