#include "fillersfixture.h"

namespace {

// Department 10 (the archive's staff) holds 101 (a domain) with its units; employees 9
// and 12 work in unit 250.
class DepartmentTreeTest : public ViewFixture
{
protected:
    DepartmentTreeTest()
    {
        AddDepartment(10, 1, "Staff");
        AddDepartment(101, 10, "Domain");
        AddDepartment(250, 101, "Sales");
        AddDepartment(251, 101, "Accounts");
        AddEmployee(101, "boss", "manager", 101, 1301);
        AddEmployee(12, "zoe", "zoe.k", 250, 1302);
        AddEmployee(9, "adam", "adam.b", 250, 1399);
        AddParameter(1302, 13, 0, "Employee", 4);
    }

    QTreeWidgetItem* Fill(const TDEPTMENT* root, int wantedEmployee, int wantedDepartment,
                          int employeesFlag)
    {
        QTreeWidgetItem* node = nullptr;
        lvwSubs.FillDepartmentTree(tree, Sources(), root, node, wantedEmployee, wantedDepartment,
                                   employeesFlag, nullptr);
        return node;
    }
};

TEST_F(DepartmentTreeTest, RootByTheUsersCategory)
{
    struct Case
    {
        int employeeId, category, department;
        int root; // -1: none
    } cases[] = {{101, 1301, 0, 101}, {5, 1307, 0, 10},    {5, 1308, 0, 10},
                 {5, 1302, 250, 101}, {5, 1303, 251, 101}, {5, 1304, 250, -1},
                 {5, 1305, 250, -1},  {5, 1306, 250, -1},  {7, 1301, 0, -1}};
    for (const Case& c : cases) {
        TEMPLOYEE user;
        user.EMPID = c.employeeId;
        user.EMPMGR = c.category;
        user.EMPDEPTID = c.department;
        const TDEPTMENT* root = DepartmentTreeRoot(user, departments);
        EXPECT_EQ(root ? root->DEPTID : -1, c.root) << c.category;
    }
}

TEST_F(DepartmentTreeTest, EmployeesFollowTheChildDepartmentsWithLoginsInBraces)
{
    QTreeWidgetItem* selected = Fill(departments.FindById(10), -1, 250, 1);

    EXPECT_EQ(Outline(),
              (QStringList{"Staff", "  Domain", "    Accounts", "    Sales", "      adam {adam.b}",
                           "      zoe {zoe.k}", "    boss {manager}"}));
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(RecordOf(selected), (RecordRef{RecordKind::Deptment, 250}));

    const QTreeWidgetItem* sales = selected;
    EXPECT_EQ(vardomel::TwoPictureTree::ImageIndex(sales), kDepartmentImage);
    EXPECT_EQ(vardomel::TwoPictureTree::ImageIndex(sales->child(0)), 6); // category not cached
    EXPECT_EQ(vardomel::TwoPictureTree::ImageIndex(sales->child(1)), 4);
}

TEST_F(DepartmentTreeTest, AWantedEmployeeWinsOverAWantedDepartment)
{
    QTreeWidgetItem* selected = Fill(departments.FindById(10), 12, 250, 1);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(RecordOf(selected), (RecordRef{RecordKind::Employee, 12}));
    // Without the employees the department is chosen.
    tree.clear();
    EXPECT_EQ(RecordOf(Fill(departments.FindById(10), 12, 250, 0)),
              (RecordRef{RecordKind::Deptment, 250}));
}

TEST_F(DepartmentTreeTest, WithoutARootTheUsersCategoryDecides)
{
    currentEmployee.EMPID = 101;
    currentEmployee.EMPMGR = 1301;
    Fill(nullptr, -1, -1, 0);
    EXPECT_EQ(Outline(), (QStringList{"Domain", "  Accounts", "  Sales"}));

    tree.clear();
    currentEmployee.EMPMGR = 1304;
    Fill(nullptr, -1, -1, 1);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST_F(DepartmentTreeTest, TheRootBecomesTheFirstTopLevelNode)
{
    tree.AddItem(nullptr, "earlier", {});
    Fill(departments.FindById(251), -1, -1, 0);
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "Accounts");
}

TEST_F(DepartmentTreeTest, ADepartmentCycleEndsTheFill)
{
    departments.FindById(10)->DEPTPARNTID = 250; // 10 -> 101 -> 250 -> 10
    AddDepartment(160, 160, "Self");             // its own parent

    Fill(departments.FindById(10), -1, -1, 0);
    EXPECT_EQ(Outline(), (QStringList{"Staff", "  Domain", "    Accounts", "    Sales"}));

    tree.clear();
    Fill(departments.FindById(160), -1, -1, 0);
    EXPECT_EQ(Outline(), (QStringList{"Self"}));
}

} // namespace
