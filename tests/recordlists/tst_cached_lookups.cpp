#include "data/uCachedLookups.h"
#include "recordfactory.h"

#include <gtest/gtest.h>

using namespace recordfactory;

namespace {

// 1 (root)
// +- 12 (library) - 1001 - 1002
// +- 2 - 2001
// plus an orphan (3001, its parent absent) and a cycle (5001 <-> 5002).
class FolderChains : public ::testing::Test
{
protected:
    FolderChains()
    {
        folders.push_back(Folder(1, 0));
        folders.push_back(Folder(12, 1));
        folders.push_back(Folder(1001, 12));
        folders.push_back(Folder(1002, 1001));
        folders.push_back(Folder(2, 1));
        folders.push_back(Folder(2001, 2));
        folders.push_back(Folder(3001, 3000));
        folders.push_back(Folder(5001, 5002));
        folders.push_back(Folder(5002, 5001));
    }

    // A chain of `length` folders below `top`, ids first, first + 1, ...; returns the deepest.
    int AddChain(int first, int top, int length)
    {
        int parent = top;
        for (int i = 0; i < length; ++i) {
            folders.push_back(Folder(first + i, parent));
            parent = first + i;
        }
        return parent;
    }

    const TFOLDER& F(int id) const { return *FindFolderById(folders, id); }

    TFolderList folders;
    TOwnerList owners;
};

TEST_F(FolderChains, LibraryOfFolder)
{
    const int ninetyNineUp = AddChain(10000, 12, 99); // 99 folders, then the library
    const int hundredUp = AddChain(20000, 12, 100);   // the library is the 101st
    struct Case
    {
        int folderId;
        int parentId;
        int expected;
    };
    const Case cases[] = {
        {1, 0, 11},
        {10, 1, 11},
        {11, 1, 11},
        {12, 1, 12},
        {99, 1, 99},
        {100, 1, 11},
        {1002, 1001, 12},
        {2001, 2, 11},
        {3001, 3000, 11},
        {5001, 5002, 11},
        {ninetyNineUp + 1, ninetyNineUp, 12},
        {hundredUp + 1, hundredUp, 11},
    };
    for (const Case& c : cases) {
        const auto folder = Folder(c.folderId, c.parentId);
        EXPECT_EQ(LibraryOfFolder(*folder, &folders), c.expected) << c.folderId;
    }
    EXPECT_EQ(LibraryOfFolder(F(1002), nullptr), 11);
}

TEST_F(FolderChains, FindGoverningOwner)
{
    owners.push_back(Owner(7, 1001, 901));
    struct Case
    {
        int start;
        int ownerId;
        int flag;
    };
    const Case withoutRootGroup[] = {
        {1001, 7, 1},   // on the folder itself
        {1002, 7, -1},  // on an ancestor
        {2001, 1, -1},  // leaves the list without a group: the root's group
        {4444, 1, -1},  // not listed at all
        {5001, -1, -1}, // a cycle never meets a group
    };
    for (const Case& c : withoutRootGroup) {
        const GoverningOwnerResult result = FindGoverningOwner(folders, owners, c.start);
        EXPECT_EQ(result.OwnerId, c.ownerId) << c.start;
        EXPECT_EQ(result.Flag, c.flag) << c.start;
    }

    owners.push_back(Owner(3, 1, 900));
    EXPECT_EQ(FindGoverningOwner(folders, owners, 2001).OwnerId, 3);
    EXPECT_EQ(FindGoverningOwner(folders, owners, 1).Flag, 1);

    const TFolderList noFolders;
    EXPECT_EQ(FindGoverningOwner(noFolders, owners, 1001).OwnerId, 7);
}

TEST_F(FolderChains, FindGoverningOwnerLooksAtMostAHundredFolders)
{
    owners.push_back(Owner(3, 1, 900));
    const int levels99 = AddChain(10000, 1, 99);
    const int levels100 = AddChain(20000, 1, 100);
    EXPECT_EQ(FindGoverningOwner(folders, owners, levels99).OwnerId, 3);
    EXPECT_EQ(FindGoverningOwner(folders, owners, levels100).OwnerId, -1);
}

TEST_F(FolderChains, IsFolderOwnedByTheNearestGroupsOwnerOnly)
{
    owners.push_back(Owner(3, 1, 900));
    owners.push_back(Owner(7, 1001, 901));
    EXPECT_TRUE(IsFolderOwnedBy(F(1002), folders, owners, 901));
    EXPECT_TRUE(IsFolderOwnedBy(F(1001), folders, owners, 901));
    EXPECT_FALSE(IsFolderOwnedBy(F(1002), folders, owners, 900)); // owns only further up
    EXPECT_TRUE(IsFolderOwnedBy(F(2001), folders, owners, 900));
    EXPECT_FALSE(IsFolderOwnedBy(F(3001), folders, owners, 900));
    EXPECT_FALSE(IsFolderOwnedBy(F(5001), folders, owners, 900));
}

TEST_F(FolderChains, FolderOwnerEmployeeIsTheOwnerOfTheParentsGroup)
{
    owners.push_back(Owner(3, 1, 900));
    owners.push_back(Owner(7, 1001, 901));
    owners.push_back(Owner(8, 2, 555)); // an employee who is not listed
    TEmployeeList employees;
    employees.push_back(Employee(900, "Root owner"));
    employees.push_back(Employee(901, "Drawer owner"));

    EXPECT_EQ(FolderOwnerEmployee(F(1002), folders, owners, employees), employees[1].get());
    EXPECT_EQ(FolderOwnerEmployee(F(1001), folders, owners, employees), employees[0].get());
    EXPECT_EQ(FolderOwnerEmployee(F(1), folders, owners, employees), employees[0].get());
    EXPECT_EQ(FolderOwnerEmployee(F(2001), folders, owners, employees), nullptr);
    EXPECT_EQ(FolderOwnerEmployee(F(5001), folders, owners, employees), nullptr);
}

TEST_F(FolderChains, FirstTopFolder)
{
    EXPECT_EQ(FirstTopFolder(TFolderList{}), nullptr);

    TFolderList withoutRoot;
    withoutRoot.push_back(Folder(1002, 1001));
    withoutRoot.push_back(Folder(12, 1, 5));
    withoutRoot.push_back(Folder(1001, 12));
    withoutRoot.push_back(Folder(13, 1, 2));
    EXPECT_EQ(FirstTopFolder(withoutRoot), withoutRoot[3].get());

    EXPECT_EQ(FirstTopFolder(folders), folders[0].get());

    TFolderList cycle;
    cycle.push_back(Folder(5001, 5002));
    cycle.push_back(Folder(5002, 5001));
    EXPECT_NE(FirstTopFolder(cycle), nullptr);
}

// ---- departments ----

TEST(ScopeDeptment, ByCategory)
{
    TDeptmentList departments;
    departments.push_back(Deptment(1, 0));
    departments.push_back(Deptment(11, 1));
    departments.push_back(Deptment(150, 11));
    departments.push_back(Deptment(300, 150));
    departments.push_back(Deptment(301, 300));
    departments.push_back(Deptment(400, 999));
    departments.push_back(Deptment(500, 501));
    departments.push_back(Deptment(501, 500));

    struct Case
    {
        const char* name;
        int employeeId;
        int category;
        int department;
        int expected; // -1: none
    };
    const Case cases[] = {
        {"domain manager", 150, 1301, 11, 150},
        {"domain manager without domain", 160, 1301, 150, -1},
        {"administrator", 5, 1307, 301, 1},
        {"chief administrator", 5, 1308, 301, 1},
        {"staff two levels below the domain", 5, 1302, 301, 150},
        {"staff in a scope department", 5, 1305, 11, 11},
        {"chain leaves the list", 5, 1303, 400, 1},
        {"own department unknown", 5, 1304, 999, -1},
        {"department cycle", 5, 1302, 500, -1},
        {"category 1300", 5, 1300, 301, -1},
        {"category 1306", 5, 1306, 301, -1},
    };
    for (const Case& c : cases) {
        const auto employee = Employee(c.employeeId, "", c.department, c.category);
        const TDEPTMENT* scope = ScopeDeptment(*employee, departments);
        EXPECT_EQ(scope ? scope->DEPTID : -1, c.expected) << c.name;
    }

    TDeptmentList withoutRoot;
    withoutRoot.push_back(Deptment(400, 999));
    EXPECT_EQ(ScopeDeptment(*Employee(5, "", 400, 1302), withoutRoot), nullptr);
    EXPECT_EQ(ScopeDeptment(*Employee(5, "", 400, 1307), withoutRoot), nullptr);
}

// ---- rights ----

class CachedRights : public FolderChains
{
protected:
    CachedRights()
    {
        employees.push_back(Employee(900, "Root owner"));
        employees.push_back(Employee(901, "Drawer owner"));
        employees.push_back(Employee(902, "Member"));
        employees.push_back(Employee(903, "Outsider"));
        employees.push_back(Employee(904, "Limited", -1, 1305));
        owners.push_back(Owner(3, 1, 900, {210, 230, 211, 231}));
        // members get less on folders than non-members: the higher level stays
        owners.push_back(Owner(7, 1001, 901, {225, 215, 224, 228}));
        ownerships.push_back(Membership(1, 7, 902));
        teams.push_back(Team(1, 1002, 1, 903, 229, 205));
        teams.push_back(Team(2, 50, 2, 903, 250, 250));
        teams.push_back(Team(3, 1002, 2, 902, 255, 255)); // a document's row: not the folder's
        documents.push_back(Document(50, 1002));
        documents.push_back(Document(51, 7777));
    }

    RightsLevels Levels(int folderId, int employeeId) const
    {
        return CachedRightsLevels(employees, folders, owners, ownerships, teams, folderId,
                                  employeeId);
    }
    int DocumentLevel(int documentId, int employeeId) const
    {
        return CachedDocumentRightsLevel(employees, folders, owners, ownerships, teams, documents,
                                         documentId, employeeId);
    }

    TEmployeeList employees;
    TOwnershipList ownerships;
    TTeamList teams;
    TDocumentList documents;
};

TEST_F(CachedRights, FolderLevels)
{
    const int deep = AddChain(10000, 1001, 101); // the group is 101 folders up
    struct Case
    {
        const char* name;
        int folderId;
        int employeeId;
        int folderLevel;
        int documentLevel;
    };
    const Case cases[] = {
        {"owner of the parent's group", 1002, 901, 260, 260},
        {"a group on the folder itself does not count", 1001, 901, 210, 211},
        {"member keeps the higher non-member level", 1002, 902, 225, 228},
        {"team row raises the folder level only where higher", 1002, 903, 229, 224},
        {"category 1305", 1002, 904, 220, 220},
        {"root folder", 1, 903, 260, 260},
        {"folder not listed", 4444, 903, 200, 200},
        {"employee not listed", 1002, 777, 200, 200},
        {"chain leaves the list", 3001, 903, 200, 200},
        {"cycle", 5001, 903, 200, 200},
        {"chain too long", deep, 901, 200, 200},
    };
    for (const Case& c : cases) {
        const RightsLevels levels = Levels(c.folderId, c.employeeId);
        EXPECT_EQ(levels.Folder, c.folderLevel) << c.name;
        EXPECT_EQ(levels.Document, c.documentLevel) << c.name;
    }
}

TEST_F(CachedRights, DocumentLevel)
{
    EXPECT_EQ(DocumentLevel(50, 902), 225);
    EXPECT_EQ(DocumentLevel(50, 903), 250); // its own team row on the document
    EXPECT_EQ(DocumentLevel(50, 904), 220);
    EXPECT_EQ(DocumentLevel(50, 901), 260);
    EXPECT_EQ(DocumentLevel(51, 902), 200); // its folder is not listed
    EXPECT_EQ(DocumentLevel(99, 902), 200);
    EXPECT_EQ(DocumentLevel(50, 777), 200);
}

// ---- viewer registrations ----

class ShowTypes : public ::testing::Test
{
protected:
    ShowTypes()
    {
        list.push_back(ShowType(1, "", ".pdf", -1, "General reader"));
        list.push_back(ShowType(2, " ", ".doc", -1));
        list.push_back(ShowType(3, "HOST1", ".Pdf", 0));
        list.push_back(ShowType(4, "host1 ", ".txt", 1)); // additional viewer
        list.push_back(ShowType(5, "", ".pdf", -1));
        list.push_back(ShowType(6, "Host1", " .PDF", -1));
        list.push_back(ShowType(7, "host1", ".xls", -1));
        list.push_back(ShowType(8, "HOST1", ".pdf", 1, "zeta viewer"));
        list.push_back(ShowType(9, "host1", ".pdf", 1, " alpha\t"));
        list.push_back(ShowType(10, "HOST2", ".pdf", 1, "elsewhere"));
    }

    std::vector<std::pair<QString, int>> Items() const
    {
        std::vector<std::pair<QString, int>> items;
        for (const auto& item : strings)
            items.emplace_back(item.Text, item.Record.Id);
        return items;
    }

    TShowTypeList list;
    TDisplayStrings strings;
};

TEST_F(ShowTypes, FindForExtensionComparesTrimmedWithoutCase)
{
    const auto find = [&](const char* machine, const char* extension) {
        const TSHOWTYPE* found = FindShowTypeForExtension(list, machine, extension);
        return found ? found->SHID : -1;
    };
    EXPECT_EQ(find(" host1", "pdf"), 6); // entry 3 is not the lookup's (SHCLIENTID 0)
    EXPECT_EQ(find("", ".PDF"), 1);
    EXPECT_EQ(find("", "doc"), 2);
    EXPECT_EQ(find("HOST3", "pdf"), -1);
    EXPECT_EQ(FindShowTypeForExtension(TShowTypeList{}, "", "pdf"), nullptr);
}

TEST_F(ShowTypes, ExtensionsViewLetsTheMachineReplaceTheGeneralEntry)
{
    using ItemList = std::vector<std::pair<QString, int>>;
    ShowTypeExtensionsView(list, strings, "");
    EXPECT_EQ(Items(), (ItemList{{".DOC", 2}, {".PDF", 1}, {".PDF", 5}}));

    ShowTypeExtensionsView(list, strings, "hOsT1");
    EXPECT_EQ(Items(), (ItemList{{".DOC", 2}, {".PDF", 6}, {".PDF", 5}, {".XLS", 7}}));
}

TEST_F(ShowTypes, RegistrationsOfOneExtensionByName)
{
    using ItemList = std::vector<std::pair<QString, int>>;
    ShowTypesForExtensionView(list, strings, "pdf", "HOST1", 1);
    EXPECT_EQ(Items(), (ItemList{{"ALPHA", 9}, {"ZETA VIEWER", 8}}));

    strings = {{"kept", {}}};
    ShowTypesForExtensionView(list, strings, " ", "", 1);
    EXPECT_EQ(Items(), (ItemList{{"kept", -1}}));

    ShowTypesForExtensionView(list, strings, "", "", 0);
    EXPECT_TRUE(strings.empty());
}

} // namespace
