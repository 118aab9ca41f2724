/*
 * Tests the access-rights codes that TDbpack works out for the logged-on employee. RightsArchive
 * adds rows of folders, documents, owner groups, memberships, teams and employees to a
 * TestArchive, and then Load creates the data module and a TDbpack for one employee. FindOwners
 * walks up from an object to the group that governs it, and AccessRights turns that group, the
 * object's lock and the employee's category, memberships and team rows into a code. The
 * table-driven test builds a fresh archive for each case. The other tests cover missing rows, the
 * limit on the upward walk, and the codes carried by the row readers and the folder tree.
 */
#include "tests/data/archivefixture.h"

#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/uSubtreeRead.h"

#include <gtest/gtest.h>

namespace {

// kMe is the employee that Load logs on by default. kLocked is the life state a locked row gets,
// while every unlocked row keeps 1503.
constexpr int kMe = 501;
constexpr int kSomeoneElse = 900;
constexpr int kLocked = 1504;

// Folder 1 (root, group 1 of someone else) > 20 (a library) > 150 (group 50, the case's
// group) > 160 (no group) with document 7001; and 150 > 300 (group 60) > document 7300.
class RightsArchive
{
public:
    // The locker only matters when lifeState is set to kLocked; otherwise the row is unlocked and
    // kSomeoneElse is never looked at.
    void AddFolder(int id, int parent, int lifeState = 1503, int lockedBy = kSomeoneElse)
    {
        archive.AddRow("FOLDERS", {{"FOLDID", id},
                                   {"FOLDMASTERID", parent},
                                   {"FOLDLIFESTTUS", lifeState},
                                   {"FOLDTWHOID", lockedBy},
                                   {"FOLDNAME", QStringLiteral("F%1").arg(id)}});
    }
    void AddDocument(int id, int folder, int lifeState = 1503, int lockedBy = kSomeoneElse)
    {
        archive.AddRow("DOCUMENTS", {{"DOCID", id},
                                     {"DOCFOLDID", folder},
                                     {"DOCLIFESTUS", lifeState},
                                     {"DOCWHOID", lockedBy}});
    }
    // Adds a group attached to a folder, with its owner and the folder levels that apply to
    // non-members (othersLevel) and to members (membersLevel).
    void AddGroup(int id, int folder, int owner, int othersLevel, int membersLevel)
    {
        archive.AddRow("OWNERS", {{"WRID", id},
                                  {"WRMASTER", folder},
                                  {"WREMPID", owner},
                                  {"WRGFA", othersLevel},
                                  {"WRLFA", membersLevel},
                                  {"WRGDA", 250}, // document levels are not read
                                  {"WRLDA", 250}});
    }
    // Membership ids come from a per-fixture counter starting at 1, so each row gets a distinct
    // WSMASTERID.
    void AddMember(int employee, int group)
    {
        archive.AddRow(
            "OWNERSHIPS",
            {{"WSMASTERID", ++lastMembership_}, {"WSMASTESSNS", employee}, {"WSWRID", group}});
    }
    // Team ids come from their own counter; kind says whether the row hangs on a folder (1) or a
    // document (2).
    void AddTeam(int object, int kind, int employee, int folderLevel)
    {
        archive.AddRow("TEAMS", {{"TMID", ++lastTeam_},
                                 {"TMMASTERID", object},
                                 {"TMMASTESSNS", kind},
                                 {"TMEMPID", employee},
                                 {"TMPFA", folderLevel},
                                 {"TMPDA", 250}});
    }
    void AddEmployee(int id, int category)
    {
        archive.AddRow("EMPLOYEES", {{"EMPID", id}, {"EMPMGR", category}});
    }

    // All rows must be added before this call, because it creates the data module from the archive
    // and then the pack that every later read uses.
    void Load(int employee = kMe)
    {
        QString error;
        ASSERT_TRUE(files.DataModuleCreate(&error)) << error.toStdString();
        pack = std::make_unique<TDbpack>(files);
        pack->CurrentEmployee = employee;
    }

    // Runs FindOwners first so that AccessRights gets the governing group the real lookup finds;
    // the group on the object itself is not used here.
    int Rights(int id, int kind)
    {
        int here = -1;
        int governing = -1;
        EXPECT_EQ(pack->FindOwners(id, kind, here, governing), 0);
        return pack->AccessRights(id, kind, governing);
    }

    TestArchive archive;
    // files is declared after archive, so archive is already constructed when its program folder
    // is passed here.
    TdmFiles files{archive.ProgramFolder()};
    std::unique_ptr<TDbpack> pack;

private:
    int lastMembership_ = 0;
    int lastTeam_ = 0;
};

// Joins gtest's Test with RightsArchive so that TEST_F bodies can call the Add methods and Load
// directly.
class AccessRights : public ::testing::Test, public RightsArchive
{
};

// How the target row is locked: None keeps life state 1503, while Mine and Other set kLocked with
// kMe or kSomeoneElse as the locker.
enum class Lock
{
    None,
    Mine,
    Other
};

struct RightsCase
{
    const char* name;
    // Written to kMe's EMPMGR column, which is the category the rights depend on.
    int category;
    int target; // 150 carries group 50, 160 and document 7001 are governed by it
    // 1 for a folder target (150, 160) and 2 for a document target (7001, 7300).
    int kind;
    bool owner;      // kMe owns group 50
    bool member;     // kMe is a member of group 50
    int othersLevel; // WRGFA of group 50
    int membersLevel;
    int teamLevel; // TMPFA of kMe's team row on the target; 0: no row
    Lock lock;
    bool parentOwner; // kMe owns group 1, which governs 150's parent
    // The code that Rights must return for target.
    int expected;
};

// clang-format off
const RightsCase kRightsCases[] = {
    {"non-member below threshold",      1302, 7001, 2, false, false, 209, 250, 0,   Lock::None,  false, 200},
    {"non-member at 210",               1302, 7001, 2, false, false, 210, 250, 0,   Lock::None,  false, 201},
    {"non-member at 220",               1302, 160,  1, false, false, 220, 200, 0,   Lock::None,  false, 203},
    {"non-member at 250",               1302, 160,  1, false, false, 250, 200, 0,   Lock::None,  false, 231},
    {"member uses members level only",  1302, 7001, 2, false, true,  250, 200, 0,   Lock::None,  false, 200},
    {"member at 250 unlocked",          1302, 7001, 2, false, true,  200, 250, 0,   Lock::None,  false, 231},
    {"member at 250 locked by other",   1302, 7001, 2, false, true,  200, 250, 0,   Lock::Other, false, 207},
    {"member at 250 locked by me",      1302, 7001, 2, false, true,  200, 250, 0,   Lock::Mine,  false, 231},
    {"member at 230 folder locked",     1302, 160,  1, false, true,  200, 230, 0,   Lock::Other, false, 207},
    {"lock of mine opens b0 and b1",    1302, 7001, 2, false, false, 200, 200, 0,   Lock::Mine,  false, 203},
    {"team row at 230",                 1302, 7001, 2, false, false, 200, 200, 230, Lock::None,  false, 215},
    {"team row at 150 counts as 200",   1302, 7001, 2, false, false, 200, 200, 150, Lock::None,  false, 200},
    {"team row beside membership",      1302, 160,  1, false, true,  200, 210, 250, Lock::None,  false, 231},
    {"owner unlocked folder",           1302, 160,  1, true,  false, 200, 200, 0,   Lock::None,  false, 231},
    {"owner locked folder",             1302, 160,  1, true,  false, 200, 200, 0,   Lock::Other, false, 231},
    {"owner locked document",           1302, 7001, 2, true,  false, 200, 200, 0,   Lock::Other, false, 231},
    {"owner of own group folder",       1302, 150,  1, true,  false, 200, 200, 0,   Lock::None,  false, 215},
    {"owner of both groups",            1302, 150,  1, true,  false, 200, 200, 0,   Lock::None,  true,  231},
    {"parent owner only",               1302, 150,  1, false, false, 200, 200, 0,   Lock::None,  true,  219},
    {"own group folder at 250 no b4",   1302, 150,  1, false, false, 250, 200, 0,   Lock::None,  false, 215},
    {"category 1306 read only",         1306, 7001, 2, true,  true,  250, 250, 0,   Lock::None,  false, 203},
    {"category 1306 on a folder",       1306, 160,  1, false, false, 200, 200, 0,   Lock::None,  false, 203},
    {"category 1305 no access",         1305, 160,  1, true,  true,  250, 250, 0,   Lock::None,  false, 200},
    {"category 1307 below a library",   1307, 7001, 2, false, false, 200, 200, 0,   Lock::Other, false, 231},
    {"category 1308 below a library",   1308, 160,  1, false, false, 200, 200, 0,   Lock::None,  false, 231},
    {"category 1307 deeper group",      1307, 7300, 2, true,  false, 200, 200, 0,   Lock::None,  false, 200},
};
// clang-format on

TEST_F(AccessRights, CodeFromGroupsMembershipsTeamsCategoriesAndLocks)
{
    for (const RightsCase& c : kRightsCases) {
        SCOPED_TRACE(c.name);
        // A local fixture is used so that no rows from earlier cases carry over; the test's own
        // archive stays empty.
        RightsArchive fixture; // every case gets its own archive
        fixture.AddEmployee(kMe, c.category);
        fixture.AddFolder(1, 0);
        fixture.AddFolder(20, 1);
        const int lockState = c.lock == Lock::None ? 1503 : kLocked;
        const int lockedBy = c.lock == Lock::Mine ? kMe : kSomeoneElse;
        // Only the target row gets the case's lock state, so a lock never comes from a
        // neighbouring folder.
        const auto targetLock = [&](int id) { return id == c.target ? lockState : 1503; };
        fixture.AddFolder(150, 20, targetLock(150), lockedBy);
        fixture.AddFolder(160, 150, targetLock(160), lockedBy);
        // Folder 300 and its group 60 exist only for the 7300 case, where the governing group lies
        // one level deeper than 50.
        fixture.AddFolder(300, 150);
        fixture.AddDocument(7001, 160, targetLock(7001), lockedBy);
        fixture.AddDocument(7300, 300, targetLock(7300), lockedBy);
        fixture.AddGroup(1, 1, c.parentOwner ? kMe : kSomeoneElse, 200, 200);
        fixture.AddGroup(50, 150, c.owner ? kMe : kSomeoneElse, c.othersLevel, c.membersLevel);
        // Group 60 copies group 50's owner and levels, so the 7300 case differs from the 7001
        // cases only in which group governs.
        fixture.AddGroup(60, 300, c.owner ? kMe : kSomeoneElse, c.othersLevel, c.membersLevel);
        // Someone else is always a member of 50, so "member" cases differ only by kMe's own row.
        fixture.AddMember(kSomeoneElse, 50);
        if (c.member)
            fixture.AddMember(kMe, 50);
        fixture.AddMember(kMe, 1); // membership of another group does not count
        // Each team case adds a row of the other kind at 250 before the real one. For example,
        // "team row at 150 counts as 200" gets 200, which shows that the kind 1 row at 250 on 7001
        // was ignored.
        if (c.teamLevel > 0) {
            fixture.AddTeam(c.target, c.kind == 1 ? 2 : 1, kMe, 250); // other kind: ignored
            fixture.AddTeam(c.target, c.kind, kMe, c.teamLevel);
        }
        fixture.Load();
        EXPECT_EQ(fixture.Rights(c.target, c.kind), c.expected);
    }
}

// Calls AccessRights with explicit group ids and leaves FindOwners out. From the 231 baseline,
// each single missing row or unknown input drops the code to 200.
TEST_F(AccessRights, MissingRowsGiveNoRights)
{
    AddEmployee(kMe, 1302);
    AddEmployee(502, 1302);
    AddFolder(1, 0);
    AddFolder(160, 1);
    AddDocument(7001, 160);
    AddGroup(1, 1, kMe, 250, 250);
    Load();
    EXPECT_EQ(pack->AccessRights(160, 1, 1), 231);
    EXPECT_EQ(pack->AccessRights(160, 3, 1), 200) << "unknown kind";
    EXPECT_EQ(pack->AccessRights(160, 1, 77), 200) << "missing group";
    EXPECT_EQ(pack->AccessRights(161, 1, 1), 200) << "missing folder";
    EXPECT_EQ(pack->AccessRights(7002, 2, 1), 200) << "missing document";
    // The acting employee can be changed after Load; 999 has no EMPLOYEES row.
    pack->CurrentEmployee = 999;
    EXPECT_EQ(pack->AccessRights(160, 1, 1), 200) << "missing employee";
    pack->CurrentEmployee = -1;
    EXPECT_EQ(pack->AccessRights(160, 1, 1), 200) << "nobody logged on";
}

// This matches the "own group folder" cases in the table: the owner of the group on the folder
// itself gets 215 rather than 231 when no group owned by them lies above.
TEST_F(AccessRights, OwnGroupFolderWithoutGroupAboveLacksOnlyTheParentOwnersBit)
{
    AddEmployee(kMe, 1302);
    AddFolder(1, 0);
    AddFolder(150, 1);
    AddGroup(50, 150, kMe, 250, 250);
    Load();
    EXPECT_EQ(Rights(150, 1), 215) << "no group above: P is false";
}

TEST_F(AccessRights, FindOwnersNamesTheGroupOnTheObjectAndTheGoverningGroup)
{
    AddFolder(1, 0);
    AddFolder(150, 1);
    AddFolder(160, 150);
    AddDocument(7001, 160);
    AddDocument(7002, 150);
    AddDocument(7003, 4242); // its folder is missing
    AddGroup(5, 1, kMe, 200, 200);
    AddGroup(50, 150, kMe, 200, 200);
    AddGroup(51, 150, kMe, 200, 200); // a second group on one folder: the first one governs
    Load();
    // result is FindOwners' return value: 0 on success, -27004 when the object is missing, and
    // -27005 when the folder chain breaks.
    const struct
    {
        int id;
        int kind;
        int result;
        int here;
        int governing;
    } cases[] = {
        {150, 1, 0, 50, 50},      {160, 1, 0, -1, 50},      {1, 1, 0, 5, 5},
        {7001, 2, 0, -1, 50},     {7002, 2, 0, 50, 50},     {7002, 7, 0, 50, 50}, // any other kind
        {999, 1, -27004, -1, -1}, {999, 2, -27004, -1, -1}, {7003, 2, -27005, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " kind " << c.kind);
        // here and governing start at values FindOwners never gives, so each case shows that both
        // outputs are written, and set to -1 on failure.
        int here = 123;
        int governing = 456;
        EXPECT_EQ(pack->FindOwners(c.id, c.kind, here, governing), c.result);
        EXPECT_EQ(here, c.here);
        EXPECT_EQ(governing, c.governing);
    }
}

// Folder 1000 + n lies n levels below root 1. From 1099 the walk reaches root as the hundredth
// folder and succeeds, but from 1100 the root would be the hundred and first, so the walk fails.
TEST_F(AccessRights, WalkUpStopsAfterAHundredFolders)
{
    // 1 is the root with the only group; 1001 is one level below it, 1000 + n n levels below.
    AddFolder(1, 0);
    AddGroup(5, 1, kMe, 200, 200);
    for (int level = 1; level <= 100; ++level)
        AddFolder(1000 + level, level == 1 ? 1 : 1000 + level - 1);
    // Two folders that are each other's parent, and a chain that ends in a missing folder.
    AddFolder(801, 802);
    AddFolder(802, 801);
    AddFolder(803, 4242);
    AddFolder(804, 0); // top folder without a group
    Load();
    int here = -1;
    int governing = -1;
    EXPECT_EQ(pack->FindOwners(1099, 1, here, governing), 0);
    EXPECT_EQ(governing, 5);
    // 1099 carries no group of its own, so only the governing output is set.
    EXPECT_EQ(here, -1);
    EXPECT_EQ(pack->FindOwners(1100, 1, here, governing), -27005);
    EXPECT_EQ(governing, -1);
    // A cycle, a missing parent and a top folder without a group all end the walk with -27005.
    for (const int broken : {801, 803, 804}) {
        SCOPED_TRACE(broken);
        EXPECT_EQ(pack->FindOwners(broken, 1, here, governing), -27005);
        EXPECT_EQ(here, -1);
        EXPECT_EQ(governing, -1);
    }
}

TEST_F(AccessRights, RowReadersCarryOwnersAndRightsOfTheLoggedOnEmployee)
{
    AddEmployee(kMe, 1302);
    AddEmployee(502, 1306);
    AddFolder(1, 0);
    AddFolder(150, 1);
    AddFolder(160, 150);
    AddFolder(804, 0); // no group on its chain
    AddDocument(7001, 160);
    AddGroup(5, 1, kSomeoneElse, 200, 200);
    AddGroup(50, 150, kSomeoneElse, 200, 230);
    AddMember(kMe, 50);
    Load();

    TFolderList folders;
    TDocumentList documents;
    // Each read returns 1 and appends one record, so the indices used below follow the order of
    // the calls.
    ASSERT_EQ(pack->GetFolder(folders, 150), 1);
    ASSERT_EQ(pack->GetFolder(folders, 160), 1);
    ASSERT_EQ(pack->GetFolder(folders, 804), 1);
    ASSERT_EQ(pack->GetDocument(documents, 7001), 1);
    EXPECT_EQ(folders[0]->OwnerHere, 50);
    EXPECT_EQ(folders[0]->GoverningOwner, 50);
    EXPECT_EQ(folders[0]->RightsCode, 215); // carries its group: b4 needs the parent's owner
    EXPECT_EQ(folders[1]->OwnerHere, -1);
    EXPECT_EQ(folders[1]->GoverningOwner, 50);
    EXPECT_EQ(folders[1]->RightsCode, 215);
    EXPECT_EQ(folders[2]->OwnerHere, -1);
    EXPECT_EQ(folders[2]->GoverningOwner, -1);
    EXPECT_EQ(folders[2]->RightsCode, 200);
    EXPECT_EQ(documents[0]->GoverningOwner, 50);
    EXPECT_EQ(documents[0]->RightsCode, 215);

    // Employee 502 has category 1306, which gives the same 203 as the read-only category cases in
    // the table.
    pack->CurrentEmployee = 502; // the codes follow the acting employee
    ASSERT_EQ(pack->GetDocument(documents, 7001), 1);
    EXPECT_EQ(documents[1]->RightsCode, 203);
    EXPECT_EQ(pack->CurrentEmployeeCategory(), 1306);

    {
        // While idsOnly is alive, reads skip the rights work, leaving GoverningOwner at -1 and the
        // code at 200. Leaving the scope brings the computed codes back, as the next read shows.
        TDbpack::RightsSkipped idsOnly(*pack);
        ASSERT_EQ(pack->GetDocument(documents, 7001), 1);
        EXPECT_EQ(documents[2]->DOCID, 7001);
        EXPECT_EQ(documents[2]->GoverningOwner, -1);
        EXPECT_EQ(documents[2]->RightsCode, 200);
    }
    ASSERT_EQ(pack->GetDocument(documents, 7001), 1);
    EXPECT_EQ(documents[3]->RightsCode, 203);
}

// The folder tree works a document's rights out from its folder's groups; they must be those
// the single-row reader gives the document.
TEST_F(AccessRights, FolderTreeDocumentsCarryTheRightsOfTheRowReader)
{
    AddEmployee(kMe, 1302);
    AddFolder(1, 0);
    AddFolder(150, 1);
    AddFolder(160, 150);
    AddFolder(170, 150);
    AddGroup(5, 1, kSomeoneElse, 200, 200);
    AddGroup(50, 150, kSomeoneElse, 210, 230);
    AddGroup(70, 170, kMe, 200, 200);
    AddMember(kMe, 50);
    // The documents cover an unlocked document, one locked by kMe, one locked by someone else, one
    // with a team row, one under folder 170 whose own group kMe owns, and one in the group's
    // folder 150.
    AddDocument(7001, 160);
    AddDocument(7002, 160, kLocked, kMe);
    AddDocument(7003, 160, kLocked, kSomeoneElse);
    AddDocument(7004, 160);
    AddTeam(7004, 2, kMe, 230);
    AddDocument(7005, 170, kLocked, kSomeoneElse);
    AddDocument(7150, 150);
    Load();

    SubtreeLists read;
    int library = 0;
    ASSERT_GE(pack->GetFolderTree(read.Folders, read.Documents, read.Stamps, read.Attributes,
                                  read.Owners, read.Teams, read.Ownerships, 160, library),
              0);
    // Reading folder 160 lists the documents of 160, of its sibling 170 and of its parent 150:
    // 7001 to 7005 and 7150.
    ASSERT_EQ(read.Documents.size(), 6u);
    // Each listed document is read again on its own, and the owners and code that the tree worked
    // out must equal those of the single-row reader.
    for (const auto& listed : read.Documents) {
        TDocumentList single;
        ASSERT_EQ(pack->GetDocument(single, listed->DOCID), 1);
        EXPECT_EQ(listed->OwnerHere, single[0]->OwnerHere) << listed->DOCID;
        EXPECT_EQ(listed->GoverningOwner, single[0]->GoverningOwner) << listed->DOCID;
        EXPECT_EQ(listed->RightsCode, single[0]->RightsCode) << listed->DOCID;
    }
}

} // namespace
