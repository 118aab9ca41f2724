#include "client/dialogs/uFrmEmpAdmin.h"

#include "platform/core/messageseam.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"
#include "tests/logondlg/demosession.h"
#include "tools/mkarchive/demousers.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

namespace Box = vardomel::MessageBoxSeam;
using vardomel::mkarchive::kDemoAccountsDepartmentId;
using vardomel::mkarchive::kDemoDomainId;
using vardomel::mkarchive::kDemoEmployeeWithoutLoginId;
using vardomel::mkarchive::kDemoSalesDepartmentId;

constexpr int kAnna = 201;
constexpr int kManager = 101;
constexpr int kAdministrator = 11;

// The users window over a demo archive, opened by a logged-on user as the Users command
// opens it. Boxes are recorded and answered Abort.
class UsersWindowTest : public DemoSessionTest
{
protected:
    void SetUp() override
    {
        DemoSessionTest::SetUp();
        Box::Install([this](const QString& text, int type, int buttons) {
            Boxes.push_back({text, type, buttons});
            return int(Box::AnswerAbort);
        });
    }

    void Open(const char* login, const char* password)
    {
        Window.reset();
        ASSERT_TRUE(LogOnDirectly(QString::fromLatin1(login), QString::fromLatin1(password)));
        Window = std::make_unique<TfrmEmpAdmin>(*Cache, *Package, *LvwSubs, nullptr);
        Window->RefreshDepartmentTree();
    }

    vardomel::TwoPictureTree& Tree() const
    {
        return *Window->findChild<vardomel::TwoPictureTree*>(QStringLiteral("tvwDEPART"));
    }
    vardomel::ValueListEditor& List(const char* name) const
    {
        return *Window->findChild<vardomel::ValueListEditor*>(QLatin1String(name));
    }
    QToolButton& Button(const char* name) const
    {
        return *Window->findChild<QToolButton*>(QLatin1String(name));
    }
    void Press(const char* name) const { Button(name).click(); }

    void Select(RecordKind kind, int id) const
    {
        QTreeWidgetItem* item = Tree().FindItem({int(kind), id});
        ASSERT_NE(item, nullptr) << "no node for id " << id;
        Tree().SelectItem(item);
    }
    void Fill(const char* list, const QStringList& values) const
    {
        for (int row = 0; row < values.size(); ++row)
            List(list).SetValue(row, values[row]);
    }

    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const ShownBox& box : Boxes)
            texts.append(box.Text);
        return texts;
    }

    // The archive's row of an employee or department, as the columns a move must keep
    // (everything but the department or parent and the change stamp); empty when it is gone.
    QStringList KeptColumns(RecordKind kind, int id) const
    {
        if (kind == RecordKind::Employee) {
            TEmployeeList rows;
            Dbpack->SelectByFilter(TDbpack::EMPLOYEES_CODE, QStringLiteral("EMPID = %1").arg(id),
                                   rows);
            if (rows.empty())
                return {};
            const TEMPLOYEE& e = *rows.front();
            return {e.EMPSHRTNAME.str(), e.EMPNAME.str(),          e.EMPOSITION.str(),
                    e.EMPADDRESS.str(),  e.EMPPHONE.str(),         e.EMPUSERNAME.str(),
                    e.EMPPASSWORD.str(), QString::number(e.EMPMGR)};
        }
        TDeptmentList rows;
        Dbpack->SelectByFilter(TDbpack::DEPTMENTS_CODE, QStringLiteral("DEPTID = %1").arg(id),
                               rows);
        if (rows.empty())
            return {};
        const TDEPTMENT& d = *rows.front();
        return {d.DEPTSHRT.str(), d.DEPTNAME.str(), QString::number(d.DEPTMANGRID)};
    }
    // The department of an employee or the parent of a department, as the archive holds it.
    int PlaceOf(RecordKind kind, int id) const
    {
        return kind == RecordKind::Employee ? Cache->EmployeeCache.FindById(id)->EMPDEPTID
                                            : Cache->DepartmentCache.FindById(id)->DEPTPARNTID;
    }
    int CutId(RecordKind kind) const
    {
        return kind == RecordKind::Employee ? Window->CutEmployee.EMPID
                                            : Window->CutDepartment.DEPTID;
    }

    std::unique_ptr<TfrmEmpAdmin> Window;
};

TEST_F(UsersWindowTest, ADomainManagerCreatesAnEmployeeWithALoginWhoCanLogOn)
{
    Open("MANAGER", "keller1");
    // The window opens on the root of the manager's part of the organisation.
    EXPECT_EQ(Window->SelectedDepartment.DEPTID, kDemoDomainId);
    EXPECT_TRUE(Tree().topLevelItem(0)->isExpanded());
    Select(RecordKind::Deptment, kDemoSalesDepartmentId);
    EXPECT_EQ(Window->findChild<QGroupBox*>(QStringLiteral("pnlshowAll"))->title(),
              QStringLiteral("Department :Sales"));

    Fill("ledEmp", {" K. Lind ", "Karin Lind", "Clerk", "Harbour 1", "555-01"});
    Press("btNewE");
    const int created = Window->SelectedEmployee.EMPID;
    ASSERT_GT(created, 0);
    EXPECT_EQ(Window->SelectedEmployee.EMPSHRTNAME.str(), QStringLiteral("K. Lind"));
    EXPECT_EQ(Window->SelectedDepartment.DEPTID, kDemoSalesDepartmentId);
    EXPECT_EQ(Tree().CurrentKey(), (vardomel::TreeItemKey{int(RecordKind::Employee), created}));
    // Without a login yet: the login rows may be filled.
    EXPECT_TRUE(List("ledUser").isEnabled());
    EXPECT_TRUE(Button("btnSetUser").isEnabled());
    EXPECT_FALSE(Button("btnDropUser").isEnabled());

    Fill("ledUser", {"User", " lind "});
    Press("btnSetUser");
    EXPECT_TRUE(Boxes.empty()) << BoxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Window->SelectedEmployee.EMPID, created);
    EXPECT_EQ(Window->SelectedEmployee.EMPUSERNAME.str(), QStringLiteral("LIND"));
    EXPECT_EQ(Window->SelectedEmployee.EMPMGR, 1303);
    EXPECT_EQ(List("ledUser").Value(1), QStringLiteral("LIND"));
    EXPECT_FALSE(Button("btnSetUser").isEnabled());
    EXPECT_TRUE(Button("btnDropUser").isEnabled());

    // The first password is the login itself.
    Window.reset();
    ASSERT_TRUE(LogOnDirectly(QStringLiteral("LIND"), QStringLiteral("lind")));
    EXPECT_EQ(Cache->CurrentEmployee.EMPID, created);
    EXPECT_EQ(Cache->CurrentEmployee.EMPMGR, 1303);
}

TEST_F(UsersWindowTest, TheCategoriesOfferedFollowTheUsersOwnCategory)
{
    const struct
    {
        const char* login;
        const char* password;
        QStringList offered;
    } cases[] = {
        {"MANAGER", "keller1", {"Senior user", "User"}},
        {"ADMIN", "admin", {"Operator"}},
    };
    for (const auto& c : cases) {
        Open(c.login, c.password);
        EXPECT_EQ(List("ledUser").ItemProps(0).PickList, c.offered) << c.login;
        EXPECT_TRUE(List("ledUser").ItemProps(0).PickListOnly);
    }
}

TEST_F(UsersWindowTest, ACategoryOutsideThePickListIsRefused)
{
    Open("MANAGER", "keller1");
    Select(RecordKind::Employee, kDemoEmployeeWithoutLoginId);
    for (const char* category : {"", "Administrator"}) {
        Boxes.clear();
        Fill("ledUser", {category, "ortiz"});
        Press("btnSetUser");
        EXPECT_EQ(BoxTexts(), QStringList({"Enter category."})) << category;
    }
    Boxes.clear();
    Fill("ledUser", {"User", "  "});
    Press("btnSetUser");
    EXPECT_EQ(BoxTexts(), QStringList({"Enter user name."}));
    EXPECT_EQ(Cache->EmployeeCache.FindById(kDemoEmployeeWithoutLoginId)->EMPMGR, 0);
}

TEST_F(UsersWindowTest, DepartmentsAreCreatedAndEditedButTheArchivesOwnAreKept)
{
    Open("MANAGER", "keller1");
    Select(RecordKind::Deptment, kDemoDomainId);
    Fill("ledDpt", {"  ", "Nameless"});
    Press("btnnewDept");
    EXPECT_EQ(BoxTexts(), QStringList({"Enter department name."}));

    Fill("ledDpt", {"Export", "Export desk"});
    Press("btnnewDept");
    const int created = Window->SelectedDepartment.DEPTID;
    ASSERT_GT(created, kAnna);
    EXPECT_EQ(Window->SelectedDepartment.DEPTPARNTID, kDemoDomainId);
    EXPECT_EQ(Tree().CurrentKey(), (vardomel::TreeItemKey{int(RecordKind::Deptment), created}));

    Fill("ledDpt", {"Exports", "Export office"});
    Press("btnUpdDept");
    const TDEPTMENT* edited = Cache->DepartmentCache.FindById(created);
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->DEPTSHRT.str(), QStringLiteral("Exports"));
    EXPECT_EQ(edited->DEPTNAME.str(), QStringLiteral("Export office"));
    EXPECT_EQ(edited->DEPTPARNTID, kDemoDomainId);

    // The domain's own department is neither edited, cut nor deleted, and nothing is said.
    Boxes.clear();
    Select(RecordKind::Deptment, kDemoDomainId);
    Fill("ledDpt", {"Renamed", ""});
    Press("btnUpdDept");
    Press("btnStrtRelocDep");
    Press("btnDelete");
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Cache->DepartmentCache.FindById(kDemoDomainId)->DEPTSHRT.str(),
              QStringLiteral("NORDA"));
    EXPECT_EQ(Window->CutDepartment.DEPTID, -1);

    // An empty department is deleted at once; one with employees is refused.
    Select(RecordKind::Deptment, created);
    Press("btnDelete");
    EXPECT_EQ(Cache->DepartmentCache.FindById(created), nullptr);
    EXPECT_EQ(Tree().FindItem({int(RecordKind::Deptment), created}), nullptr);
    Select(RecordKind::Deptment, kDemoSalesDepartmentId);
    Press("btnDelete");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Cache->DepartmentCache.FindById(kDemoSalesDepartmentId), nullptr);
}

TEST_F(UsersWindowTest, EmployeesWithALoginOrOfTheArchiveAreNotDeleted)
{
    Open("ADMIN", "admin");
    Select(RecordKind::Employee, kManager);
    Press("btnDelEmp");
    EXPECT_EQ(
        BoxTexts(),
        QStringList({"Employee \"M. Keller\" is registered DB user  and may not be removed."}));

    // Dismissed, the manager shows Setup user, and is still the archive's own.
    Boxes.clear();
    Window->btnDropUserClick();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Window->SelectedEmployee.EMPID, kManager);
    EXPECT_TRUE(Window->SelectedEmployee.EMPUSERNAME.str().isEmpty());
    EXPECT_EQ(Window->SelectedEmployee.EMPMGR, 0);
    EXPECT_TRUE(Button("btnSetUser").isEnabled());
    Boxes.clear();
    Press("btnDelEmp");
    EXPECT_EQ(BoxTexts(),
              QStringList({"Employee \"M. Keller\" is predifined  and may not be removed."}));
    EXPECT_NE(Cache->EmployeeCache.FindById(kManager), nullptr);
}

// Dismissing a user and deleting an employee or an empty department run at once: no box
// asks first, and each is done.
TEST_F(UsersWindowTest, DismissAndDeletesRunWithoutAQuestion)
{
    Open("ADMIN", "admin");
    Select(RecordKind::Deptment, kDemoSalesDepartmentId);
    Fill("ledDpt", {"Export"});
    Press("btnnewDept");
    const int exportDesk = Window->SelectedDepartment.DEPTID;
    ASSERT_GT(exportDesk, 0);
    Boxes.clear();

    Select(RecordKind::Employee, kAnna);
    Window->btnDropUserClick();
    EXPECT_TRUE(Cache->EmployeeCache.FindById(kAnna)->EMPUSERNAME.str().isEmpty());
    EXPECT_EQ(Cache->EmployeeCache.FindById(kAnna)->EMPMGR, 0);

    Select(RecordKind::Employee, kDemoEmployeeWithoutLoginId);
    Press("btnDelEmp");
    EXPECT_EQ(Cache->EmployeeCache.FindById(kDemoEmployeeWithoutLoginId), nullptr);
    EXPECT_EQ(Window->SelectedEmployee.EMPID, -1);
    EXPECT_EQ(Tree().FindItem({int(RecordKind::Employee), kDemoEmployeeWithoutLoginId}), nullptr);

    Select(RecordKind::Deptment, exportDesk);
    Press("btnDelete");
    EXPECT_EQ(Cache->DepartmentCache.FindById(exportDesk), nullptr);

    EXPECT_EQ(BoxTexts(), QStringList());
}

TEST_F(UsersWindowTest, TheDeleteKeyDeletesAnEmployeeAndGroupManagersStay)
{
    Open("ADMIN", "admin");
    Select(RecordKind::Employee, kDemoEmployeeWithoutLoginId);
    OpenLikeUser(*Window);
    Tree().setFocus();
    QTest::keyClick(&Tree(), Qt::Key_Delete);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Cache->EmployeeCache.FindById(kDemoEmployeeWithoutLoginId), nullptr);
    EXPECT_EQ(Window->SelectedEmployee.EMPID, -1);

    // Without her login, ANNA could go; as the owner of a group she stays.
    ASSERT_GT(
        Dbpack->NewOwner(kAdministrator, 1, kAnna, QStringLiteral("Anna's"), 200, 210, 200, 210),
        0);
    Select(RecordKind::Employee, kAnna);
    Window->btnDropUserClick();
    Press("btnDelEmp");
    EXPECT_EQ(BoxTexts(), QStringList({"Group(cabinet/drawer) Manager can not be dismissed."}));
    EXPECT_NE(Cache->EmployeeCache.FindById(kAnna), nullptr);
}

TEST_F(UsersWindowTest, ADepartmentPastedBelowItselfIsRefusedAndTheClipboardKept)
{
    Open("MANAGER", "keller1");
    Select(RecordKind::Deptment, kDemoSalesDepartmentId);
    Press("btnStrtRelocDep");
    auto* memo = Window->findChild<QPlainTextEdit*>(QStringLiteral("memClip"));
    auto* panel = Window->findChild<QGroupBox*>(QStringLiteral("pnlClip"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Department to move \n\"Sales\""));
    EXPECT_TRUE(panel->isChecked());

    Press("btnEndReloc"); // Sales is still selected
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text,
              QStringLiteral("The destination folder is a subfolder of the source."));
    EXPECT_EQ(Window->CutDepartment.DEPTID, kDemoSalesDepartmentId);
    EXPECT_TRUE(panel->isChecked());
    EXPECT_EQ(Cache->DepartmentCache.FindById(kDemoSalesDepartmentId)->DEPTPARNTID, kDemoDomainId);

    Select(RecordKind::Deptment, kDemoAccountsDepartmentId);
    Press("btnEndReloc");
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Cache->DepartmentCache.FindById(kDemoSalesDepartmentId)->DEPTPARNTID,
              kDemoAccountsDepartmentId);
    EXPECT_EQ(Window->SelectedDepartment.DEPTID, kDemoSalesDepartmentId);
    EXPECT_EQ(Window->CutDepartment.DEPTID, -1);
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_FALSE(panel->isChecked());
    QTreeWidgetItem* moved = Tree().FindItem({int(RecordKind::Deptment), kDemoSalesDepartmentId});
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(vardomel::TwoPictureTree::KeyOf(moved->parent()).Id, kDemoAccountsDepartmentId);
}

TEST_F(UsersWindowTest, PasteMovesTheRecordAsItIsNowAndAGoneOneIsMissing)
{
    Open("MANAGER", "keller1");
    constexpr int kPeter = 301;
    Select(RecordKind::Deptment, kDemoAccountsDepartmentId);
    Fill("ledEmp", {"Newcomer"});
    Press("btNewE");
    const int newcomer = Window->SelectedEmployee.EMPID;
    Select(RecordKind::Deptment, kDemoAccountsDepartmentId);
    Fill("ledDpt", {"Export"});
    Press("btnnewDept");
    const int exportDesk = Window->SelectedDepartment.DEPTID;
    ASSERT_GT(newcomer, kAnna);
    ASSERT_GT(exportDesk, kDemoAccountsDepartmentId);

    // Run in order on one archive: each is cut, then changed in the window, then pasted.
    const struct
    {
        const char* change;
        RecordKind kind;
        int id;
        int target;
        std::function<void()> makeChange;
        bool gone;
    } cases[] = {
        {"login dismissed", RecordKind::Employee, kAnna, kDemoAccountsDepartmentId,
         [&] { Window->btnDropUserClick(); }, false},
        {"login given", RecordKind::Employee, kDemoEmployeeWithoutLoginId,
         kDemoAccountsDepartmentId,
         [&] {
             Fill("ledUser", {"User", "ortiz"});
             Press("btnSetUser");
         },
         false},
        {"texts edited", RecordKind::Employee, kPeter, kDemoSalesDepartmentId,
         [&] {
             Fill("ledEmp", {"P. Novak", "Peter Novak", "Auditor", "Dock 4", "555-99"});
             Press("btnUpdateE");
         },
         false},
        {"names edited", RecordKind::Deptment, kDemoSalesDepartmentId, kDemoAccountsDepartmentId,
         [&] {
             Fill("ledDpt", {"Sales EU", "European sales"});
             Press("btnUpdDept");
         },
         false},
        {"employee deleted", RecordKind::Employee, newcomer, kDemoSalesDepartmentId,
         [&] { Press("btnDelEmp"); }, true},
        {"department deleted", RecordKind::Deptment, exportDesk, kDemoSalesDepartmentId,
         [&] { Press("btnDelete"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const QStringList atCut = KeptColumns(c.kind, c.id);
        Select(c.kind, c.id);
        Press(c.kind == RecordKind::Employee ? "btnStrtRelocEMP" : "btnStrtRelocDep");
        ASSERT_EQ(CutId(c.kind), c.id);
        Select(c.kind, c.id);
        c.makeChange();
        const QStringList changed = KeptColumns(c.kind, c.id);
        ASSERT_NE(changed, atCut) << "the change was not made";
        const size_t employees = Cache->EmployeeCache.size();
        const size_t departments = Cache->DepartmentCache.size();
        Boxes.clear();

        Select(RecordKind::Deptment, c.target);
        Press("btnEndReloc");
        EXPECT_EQ(KeptColumns(c.kind, c.id), changed);
        if (c.gone) {
            EXPECT_EQ(BoxTexts(), QStringList({"Missing record"}));
            EXPECT_EQ(CutId(c.kind), c.id) << "a failed paste keeps the clipboard";
            EXPECT_EQ(Cache->EmployeeCache.size(), employees);
            EXPECT_EQ(Cache->DepartmentCache.size(), departments);
            continue;
        }
        EXPECT_TRUE(Boxes.empty()) << BoxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(PlaceOf(c.kind, c.id), c.target);
        EXPECT_EQ(CutId(c.kind), -1);
    }
    // The dismissed login stays dismissed.
    EXPECT_FALSE(LogOnDirectly(QStringLiteral("ANNA"), QStringLiteral("berg2")));
}

TEST_F(UsersWindowTest, RollingTheClipboardUpDiscardsTheCutEmployee)
{
    Open("MANAGER", "keller1");
    Select(RecordKind::Employee, kDemoEmployeeWithoutLoginId);
    Press("btnStrtRelocEMP");
    auto* memo = Window->findChild<QPlainTextEdit*>(QStringLiteral("memClip"));
    auto* panel = Window->findChild<QGroupBox*>(QStringLiteral("pnlClip"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Employee to move \n\"L. Ortiz\""));
    EXPECT_EQ(Window->CutEmployee.EMPID, kDemoEmployeeWithoutLoginId);

    panel->setChecked(false);
    Window->pnlClipButtonClick();
    EXPECT_EQ(Window->CutEmployee.EMPID, -1);
    EXPECT_TRUE(memo->toPlainText().isEmpty());

    Select(RecordKind::Deptment, kDemoAccountsDepartmentId);
    Press("btnEndReloc");
    EXPECT_EQ(Cache->EmployeeCache.FindById(kDemoEmployeeWithoutLoginId)->EMPDEPTID,
              kDemoSalesDepartmentId);

    // Cut again and pasted, the employee moves with its login rows as they were.
    Select(RecordKind::Employee, kAnna);
    Press("btnStrtRelocEMP");
    Select(RecordKind::Deptment, kDemoAccountsDepartmentId);
    Press("btnEndReloc");
    const TEMPLOYEE* anna = Cache->EmployeeCache.FindById(kAnna);
    EXPECT_EQ(anna->EMPDEPTID, kDemoAccountsDepartmentId);
    EXPECT_EQ(anna->EMPUSERNAME.str(), QStringLiteral("ANNA"));
    EXPECT_EQ(Window->SelectedEmployee.EMPID, kAnna);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(UsersWindowTest, AnOperatorOnlyGivesLoginsAndNobodyDismissesTheirOwn)
{
    Open("ADMIN", "admin");
    Select(RecordKind::Employee, kAdministrator);
    Window->btnDropUserClick();
    EXPECT_EQ(BoxTexts(), QStringList({"You may not edit your own profile."}));

    Boxes.clear();
    Select(RecordKind::Employee, kDemoEmployeeWithoutLoginId);
    Fill("ledUser", {"Operator", "oper"});
    Press("btnSetUser");
    ASSERT_TRUE(Boxes.empty());

    Open("OPER", "oper");
    const size_t employees = Cache->EmployeeCache.size();
    const size_t departments = Cache->DepartmentCache.size();
    Select(RecordKind::Deptment, kDemoSalesDepartmentId);
    Fill("ledEmp", {"Newcomer"});
    Press("btNewE");
    Fill("ledDpt", {"Export"});
    Press("btnnewDept");
    Select(RecordKind::Employee, kAnna);
    Press("btnStrtRelocEMP");
    Window->btnDropUserClick();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Cache->EmployeeCache.size(), employees);
    EXPECT_EQ(Cache->DepartmentCache.size(), departments);
    EXPECT_EQ(Window->CutEmployee.EMPID, -1);
    EXPECT_EQ(Cache->EmployeeCache.FindById(kAnna)->EMPUSERNAME.str(), QStringLiteral("ANNA"));
}

} // namespace
