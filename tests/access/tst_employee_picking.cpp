// The employee picker's candidates for each purpose and what Apply writes.

#include "accessfixture.h"

#include "data/uDBpack.h"
#include "data/uEmployeePicking.h"

#include <algorithm>

namespace {

constexpr int kSales = 201;
constexpr int kAccounts = 301;
constexpr int kNorda = 101;

class EmployeePickingTest : public AccessTest
{
protected:
    // A picker over the folder below NORDA with that code, as the access window hands it over.
    EmployeePicking& PickFor(const QString& code, int mode, int documentId = -1)
    {
        Access.SelectFolder(DomainFolder(code));
        Picking.Folder.CopyFolder(Access.SelectedFolder);
        Picking.Group.CopyOwner(Access.GoverningGroup);
        if (const TDOCUMENT* document = FindDocumentById(Cache().DocumentCache, documentId))
            Picking.Document.CopyDocument(*document);
        EXPECT_EQ(Picking.PrepareMode(mode), mode);
        return Picking;
    }

    std::vector<int> CandidatesOf(int departmentId)
    {
        Picking.ChooseDepartment(departmentId);
        return Picking.Candidates();
    }

    int ContractId()
    {
        const TFOLDER* year =
            OpenFolderPath(Cache(), {"Main library", "NORDA", "Contracts", "2024"});
        const TDOCUMENT* contract =
            year ? CachedDocument(Cache(), "Supply contract", year->FOLDID) : nullptr;
        return contract ? contract->DOCID : -1;
    }

    std::vector<int> failures;
    std::function<void(int)> Report = [this](int result) { failures.push_back(result); };
    AccessManagement Access{Cache()};
    EmployeePicking Picking{Cache()};
};

using Ids = std::vector<int>;

TEST_F(EmployeePickingTest, CandidatesFollowTheModesCategoriesAndExistingRows)
{
    // Contracts: ANNA is a member, PETER has a personal row, both are members of the domain's
    // group above; L. Ortiz has no category; the manager manages the drawer.
    PickFor("Contracts", EmployeePicking::kNewManager);
    EXPECT_EQ(CandidatesOf(kSales), Ids{});          // ANNA's category never manages
    EXPECT_EQ(CandidatesOf(kAccounts), Ids{kPeter}); // 1303 may
    PickFor("Contracts", EmployeePicking::kNewMembers);
    EXPECT_EQ(CandidatesOf(kSales), Ids{}); // ANNA is a member already
    EXPECT_EQ(CandidatesOf(kAccounts), Ids{kPeter});
    PickFor("Contracts", EmployeePicking::kFolderAccess);
    EXPECT_EQ(CandidatesOf(kSales), Ids{kAnna});
    EXPECT_EQ(CandidatesOf(kAccounts), Ids{}); // PETER has his row already
    EXPECT_EQ(CandidatesOf(kNorda), Ids{});    // the manager in front is the group's manager
}

TEST_F(EmployeePickingTest, DocumentAccessNeedsAccessToTheDocument)
{
    const int contract = ContractId();
    ASSERT_GT(contract, 0);
    PickFor("Contracts", EmployeePicking::kDocumentAccess, contract);
    EXPECT_EQ(CandidatesOf(kSales), Ids{kAnna}); // a member of the drawer
    EXPECT_EQ(CandidatesOf(kAccounts), Ids{});   // no access below the drawer's folder
}

TEST_F(EmployeePickingTest, ModesTheCopiesCannotServeAreRefused)
{
    Access.SelectFolder(DomainFolder("Projects")); // governed by the domain's group above
    Picking.Folder.CopyFolder(Access.SelectedFolder);
    Picking.Group.CopyOwner(Access.GoverningGroup);
    EXPECT_EQ(Picking.PrepareMode(EmployeePicking::kNewManager), EmployeePicking::kRefused);
    EXPECT_EQ(Picking.PrepareMode(EmployeePicking::kNewMembers), EmployeePicking::kRefused);
    EXPECT_EQ(Picking.PrepareMode(EmployeePicking::kFolderAccess), EmployeePicking::kFolderAccess);
    Picking.Group.InitOwner();
    EXPECT_EQ(Picking.PrepareMode(EmployeePicking::kFolderAccess), EmployeePicking::kRefused);
}

TEST_F(EmployeePickingTest, AClickedCandidateLeavesTheListAtTheNextRefillAndTheManagerStaysOut)
{
    for (const int mode : {EmployeePicking::kNewManager, EmployeePicking::kNewMembers}) {
        PickFor("Contracts", mode);
        ASSERT_EQ(CandidatesOf(kAccounts), Ids{kPeter}) << mode;
        Picking.ClickEmployee(kPeter);
        EXPECT_EQ(Picking.Candidates(), Ids{}) << mode;
        // The drawer's manager is put in front of every department, and still not listed.
        EXPECT_EQ(CandidatesOf(kNorda), Ids{}) << mode;
    }
}

TEST_F(EmployeePickingTest, TheDomainManagerInFrontIsListedOnceWhenHisDepartmentIsChosen)
{
    PickFor("Contracts", EmployeePicking::kNewManager);
    ASSERT_EQ(Picking.Apply({kPeter}, Report), 1);
    PickFor("Contracts", EmployeePicking::kFolderAccess); // managed by PETER now
    EXPECT_EQ(CandidatesOf(kNorda), Ids{kManager});
    const int ownDepartment = FindEmployeeById(Cache().EmployeeCache, kManager)->EMPDEPTID;
    EXPECT_EQ(CandidatesOf(ownDepartment), Ids{kManager});
}

TEST_F(EmployeePickingTest, ApplyWritesMembersAndPersonalRowsWithTheGroupsPublicLevel)
{
    PickFor("Contracts", EmployeePicking::kNewMembers);
    const int groupId = Picking.Group.WRID;
    EXPECT_EQ(Picking.Apply({kPeter}, Report), 1);
    EXPECT_TRUE(IsGroupMember(Cache().OwnershipCache, groupId, kPeter));
    EXPECT_EQ(Disk().CountWhere(TdmFiles::OWNERSHIPS_FILE, "WSWRID", groupId), 2);

    PickFor("Contracts", EmployeePicking::kFolderAccess);
    ASSERT_EQ(Picking.Apply({kAnna}, Report), 1);
    const int teamId =
        FindTeamId(Cache().TeamCache, Picking.Folder.FOLDID, TDbpack::kFolderObject, kAnna);
    ASSERT_GT(teamId, 0);
    DiskTables disk = Disk();
    EXPECT_EQ(disk.Integer(TdmFiles::TEAMS_FILE, "TMID", teamId, "TMPFA"), Picking.Group.WRGFA);
    EXPECT_EQ(disk.Integer(TdmFiles::TEAMS_FILE, "TMID", teamId, "TMPDA"), Picking.Group.WRGDA);
    EXPECT_TRUE(failures.empty());
}

TEST_F(EmployeePickingTest, ANewManagerNeedsExactlyOneQualifiedEmployee)
{
    PickFor("Contracts", EmployeePicking::kNewManager);
    const int groupId = Picking.Group.WRID;
    const QByteArray before = FileBytes("OWNERS");
    EXPECT_EQ(Picking.Apply({kPeter, kManager}, Report), 0);
    EXPECT_EQ(Picking.Apply({kAnna}, Report), 0); // her category never manages
    EXPECT_EQ(FileBytes("OWNERS"), before);

    EXPECT_EQ(Picking.Apply({kPeter}, Report), 1);
    EXPECT_EQ(Disk().Integer(TdmFiles::OWNERS_FILE, "WRID", groupId, "WREMPID"), kPeter);
}

TEST_F(EmployeePickingTest, AUserWhoMayNoLongerChooseWritesNothing)
{
    PickFor("Contracts", EmployeePicking::kNewMembers);
    LogOn("PETER", "novak3"); // the picker's copies stay, the rules are read afresh
    OpenFolderPath(Cache(), {"Main library", "NORDA", "Contracts"});
    const QByteArray before = FileBytes("OWNERSHIPS");
    EXPECT_EQ(Picking.Apply({kPeter}, Report), 0);
    EXPECT_EQ(FileBytes("OWNERSHIPS"), before);
}

} // namespace
