// Who may change what in the access window, and how the two level lists hold each other in
// bounds.

#include "data/uAccessManagement.h"

#include <gtest/gtest.h>

namespace {

constexpr int kFolder = AccessManagement::kFolderSelected;
constexpr int kDocument = AccessManagement::kDocumentSelected;
constexpr int kManager = 101;
constexpr int kOther = 201;

TOWNERS Group(int id, int folderId, int managerId)
{
    TOWNERS group;
    group.WRID = id;
    group.WRMASTER = folderId;
    group.WREMPID = managerId;
    return group;
}

TFOLDER Folder(int id)
{
    TFOLDER folder;
    folder.FOLDID = id;
    return folder;
}

struct RuleCase
{
    const char* what;
    int kind;
    int folderId;
    TOWNERS governing;
    TOWNERS upper;
    int user;
    AccessPermissions expected;
};

TEST(AccessRulesTest, WhoMayChangeWhat)
{
    const TOWNERS drawer = Group(300, 500, kManager);
    const TOWNERS above = Group(200, 400, kManager);
    const TOWNERS otherAbove = Group(200, 400, kOther);
    const TOWNERS drawerOfOther = Group(300, 500, kOther);
    const RuleCase cases[] = {
        {"drawer managed here and above",
         kFolder,
         500,
         drawer,
         above,
         kManager,
         {true, true, true, false, true}},
        {"drawer whose upper manager is another",
         kFolder,
         500,
         drawer,
         otherAbove,
         kManager,
         {false, false, true, false, true}},
        {"drawer of another, managed above",
         kFolder,
         500,
         drawerOfOther,
         above,
         kManager,
         {true, true, false, false, false}},
        {"top drawer: no group above takes over",
         kFolder,
         500,
         drawer,
         drawer,
         kManager,
         {true, false, true, false, true}},
        {"root folder is never downgraded",
         kFolder,
         1,
         Group(300, 1, kManager),
         above,
         kManager,
         {true, false, true, false, true}},
        {"folder inside the drawer",
         kFolder,
         600,
         drawer,
         drawer,
         kManager,
         {false, false, false, true, true}},
        {"folder inside another's drawer",
         kFolder,
         600,
         drawerOfOther,
         drawerOfOther,
         kManager,
         {}},
        {"document in the drawer",
         kDocument,
         -1,
         drawer,
         drawer,
         kManager,
         {false, false, false, false, true}},
        {"nothing selected", AccessManagement::kNothingSelected, -1, drawer, drawer, kManager, {}},
        {"no governing group", kFolder, 500, TOWNERS(), TOWNERS(), kManager, {}},
        {"nobody logged on", kFolder, 500, Group(300, 500, -1), Group(300, 500, -1), -1, {}},
    };
    for (const RuleCase& c : cases) {
        const AccessPermissions may =
            AccessPermissionsFor(c.kind, Folder(c.folderId), c.governing, c.upper, c.user);
        EXPECT_EQ(may, c.expected) << c.what;
    }
}

TEST(AccessRulesTest, PublicNeverAboveWorkGroupAndWorkGroupNeverBelowPublic)
{
    struct LevelCase
    {
        bool publicBox;
        int chosen;
        int kept;
    };
    // PUBLIC stored at position 1, WORK GROUP at position 3.
    const LevelCase cases[] = {
        {true, 4, 3},  {true, 3, 3},  {true, 0, 0},  {true, 2, 2},
        {false, 0, 1}, {false, 1, 1}, {false, 4, 4}, {false, 2, 2},
    };
    for (const LevelCase& c : cases)
        EXPECT_EQ(KeptLevelPosition(c.publicBox, c.chosen, 1, 3), c.kept)
            << (c.publicBox ? "PUBLIC " : "WORK GROUP ") << c.chosen;
}

TEST(AccessRulesTest, AnIconNumberShowsItsRemainderOfFourAndANegativeOneNoPicture)
{
    const std::pair<int, int> cases[] = {{0, 0}, {3, 3}, {4, 0}, {7, 3}, {-1, -1}, {-4, 0}};
    for (const auto& [number, position] : cases)
        EXPECT_EQ(DrawerIconPosition(number), position) << number;
}

} // namespace
