// The domains window's commands and what they leave in the archive.

#include "domainwindowfixture.h"

#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/uRecordLists.h"
#include "platform/core/messageseam.h"
#include "tests/data/diskstate.h"
#include "tests/data/rowfaults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QTest>

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// Answers the box seam returns. kAnswerClosed is the fixture's default Answer and has the same
// value as kAnswerAbort.
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;
constexpr int kAnswerClosed = 3; // what the fixture answers when nobody presses a button
namespace Box = vardomel::MessageBoxSeam;
constexpr int kAnswerAbort = 3;
// Button masks compared with a box's Buttons: removal offers Yes and No with No as the default,
// and folder deletion offers Yes and Abort with Abort as the default.
constexpr int kRemovalButtons = Box::Yes | Box::No | Box::DefaultButton(Box::No);
constexpr int kFolderDeletionButtons = Box::Yes | Box::Abort | Box::DefaultButton(Box::Abort);

// The folder of the table files, the body folder inside it.
QString TableFolderOf(TDbpack& pack)
{
    // ReadDiskState snapshots this folder, so a comparison covers both the table rows and the body
    // files.
    return QFileInfo(pack.Files().FilePath(TdmFiles::FOLDERS_FILE)).absolutePath();
}
// The owner group the new manager gets an ownership of.
constexpr int kDatabankGroup = 101;

TEST_F(DomainWindowTest, CreateWritesTheDomainItsFoldersAndGroupsAndSelectsIt)
{
    Click("btnClear");
    TypeNewDomain();

    Click("newDept");

    EXPECT_THAT(Texts(Boxes), IsEmpty());
    // The demo archive holds only domain 101, so the first new domain is 102.
    const int domain = 102;
    EXPECT_EQ(Domains->SelectedDomain().DEPTID, domain);
    EXPECT_EQ(DiskRow("DEPTMENTS", "DEPTID", domain)["DEPTSHRT"], "ACME");
    const auto manager = DiskRow("EMPLOYEES", "EMPID", domain);
    EXPECT_EQ(manager.at("EMPUSERNAME"), "ACMEBOSS");
    EXPECT_EQ(manager.at("EMPPASSWORD"), "ACMEBOSS");
    EXPECT_EQ(manager.at("EMPPHONE"), "555-0100");

    // Each folder is named after its master's name and the short name. There is one for each of
    // masters 2 and 3 and one for the checked library 11.
    EXPECT_THAT(DiskValues("FOLDERS", "FOLDNAME", "FOLDSUCSORID", domain),
                UnorderedElementsAre("Shared>ACME", "Personal>ACME", "Main library>ACME"));
    EXPECT_THAT(DiskValues("FOLDERS", "FOLDMASTERID", "FOLDSUCSORID", domain),
                UnorderedElementsAre("2", "3", "11"));
    EXPECT_THAT(DiskValues("FOLDERS", "FOLDLIFESTTUS", "FOLDSUCSORID", domain),
                ElementsAre("1502", "1502", "1502"));
    // Each new folder gets exactly one owner row, for the manager, named after the domain.
    for (const QString& folder : DiskValues("FOLDERS", "FOLDID", "FOLDSUCSORID", domain)) {
        const int id = folder.toInt();
        EXPECT_THAT(DiskValues("OWNERS", "WREMPID", "WRMASTER", id),
                    ElementsAre(QString::number(domain)))
            << folder.toStdString();
        EXPECT_THAT(DiskValues("OWNERS", "WRGFA", "WRMASTER", id), ElementsAre("200"));
        EXPECT_THAT(DiskValues("OWNERS", "WRLFA", "WRMASTER", id), ElementsAre("210"));
        EXPECT_THAT(DiskValues("OWNERS", "WRNAME", "WRMASTER", id), ElementsAre("ACME"));
    }
    EXPECT_THAT(DiskValues("OWNERSHIPS", "WSWRID", "WSMASTESSNS", domain),
                ElementsAre(QString::number(kDatabankGroup)))
        << "the manager may see the databank folder his domain's folders hang below";
    // The library stays checked after the window reloads the new domain.
    EXPECT_TRUE(LibraryChecked("Main library")) << "the folder cache was rebuilt";
    // The editor shows the login as stored, trimmed and upper-cased.
    EXPECT_EQ(Value("ledUser", 0), "ACMEBOSS");
}

TEST_F(DomainWindowTest, ANewDomainsProfileIsACopyOfPlan100)
{
    // The administrator changes plan 100 first, as the plans window does.
    ASSERT_EQ(Dbpack->UpdateDocument(11, 100, 100, 301, 70, "Gold", "55", 1, 1500, 9), 100);
    Click("btnClear");
    TypeNewDomain();

    Click("newDept");

    const int domain = Domains->SelectedDomain().DEPTID;
    ASSERT_GT(domain, kNorda);
    const auto profile = DiskValues("DOCUMENTS", "DOCID", "DOCFOLDID", domain);
    ASSERT_EQ(profile.size(), 1u);
    const auto row = DiskRow("DOCUMENTS", "DOCID", profile[0].toInt());
    EXPECT_EQ(row.at("DOCCODELOCAL"), "Gold");
    EXPECT_EQ(row.at("DOCEXTNID"), "70");
    EXPECT_EQ(row.at("DOCNAMELOCAL"), "55");
    EXPECT_EQ(row.at("DOCSUCSORID"), "9");
    EXPECT_EQ(row.at("DOCKINDID"), "301");
    EXPECT_EQ(row.at("DOCLIFESTUS"), "1500");
}

// A domain whose folders cannot all be written is not created at all: a domain folder
// without its group would be open to everyone the group of its parent lets in.
TEST_F(DomainWindowTest, ADomainWithAFolderThatCannotBeWrittenIsNotCreated)
{
    Click("btnClear");
    TypeNewDomain();
    const int domain = 102;
    {
        // The group of the second domain folder cannot be appended.
        RowFaults faults(RowFaults::Only(Dbpack->Files().TableOf(TdmFiles::OWNERS_FILE)), 2);
        // Creating writes the department, the manager and the folders as one change; a fault on
        // any of them must leave none.
        Click("newDept");
        // Without this check, a fault that never fired would let the test pass on an ordinary
        // create.
        ASSERT_TRUE(faults.Fired());
    }
    // The only box is the failure report, and no row of the domain is left.
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(DiskRow("DEPTMENTS", "DEPTID", domain).empty());
    EXPECT_TRUE(DiskRow("EMPLOYEES", "EMPID", domain).empty());
    EXPECT_THAT(DiskValues("FOLDERS", "FOLDID", "FOLDSUCSORID", domain), IsEmpty());
    // After the failure no table still holds unsaved changes.
    EXPECT_FALSE(Dbpack->HasDirtyTables());
    EXPECT_EQ(Domains->SelectedDomain().DEPTID, -1);
}

struct Refusal
{
    const char* name;
    // Each case takes one value away again after TypeNewDomain has filled everything. The window
    // then fails exactly that one check.
    std::function<void(DomainWindowTest&)> undo; // takes one typed value away again
    QString message;
};

class CreateRefusals : public DomainWindowTest, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(CreateRefusals, NameWhatIsMissingAndWriteNothing)
{
    // Employees of department 11 are read before the attempt, so the test can show that no manager
    // was added.
    const auto employeesBefore = DiskValues("EMPLOYEES", "EMPID", "EMPDEPTID", 11);
    Click("btnClear");
    TypeNewDomain();
    GetParam().undo(*this);

    Click("newDept");

    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, GetParam().message);
    EXPECT_EQ(Boxes[0].Type, 1);
    EXPECT_EQ(DiskValues("EMPLOYEES", "EMPID", "EMPDEPTID", 11), employeesBefore);
    EXPECT_EQ(Domains->SelectedDomain().DEPTID, -1);
}

INSTANTIATE_TEST_SUITE_P(
    , CreateRefusals,
    ::testing::Values(
        Refusal{"noShortName", [](auto& t) { t.Type("ledDpt", 0, "   "); }, "Enter Domain Name"},
        Refusal{"noManagerName", [](auto& t) { t.Type("ledEmp", 0, ""); }, "Enter Name"},
        Refusal{"noLibrary", [](auto& t) { t.SetLibrary("Main library", false); },
                "Select Library"},
        Refusal{"noLogin", [](auto& t) { t.Type("ledUser", 0, " "); }, "Enter USERNAME"},
        Refusal{"duplicateLogin", [](auto& t) { t.Type("ledUser", 0, "manager"); },
                "Duplicated USERNAME: function NEW_DOMAIN"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DomainWindowTest, CreateWithNothingTypedSaysNoChanges)
{
    Click("btnClear");
    Click("newDept");

    // With nothing typed, the window sends a plain notice instead of a box.
    EXPECT_EQ(Notices, QStringList({"No changes"}));
    EXPECT_THAT(Texts(Boxes), IsEmpty());
}

TEST_F(DomainWindowTest, ModifyingThePhoneKeepsTheLoginAndPassword)
{
    ASSERT_TRUE(Select(kNorda));
    const auto before = DiskRow("EMPLOYEES", "EMPID", kNorda);
    const auto departmentBefore = DiskRow("DEPTMENTS", "DEPTID", kNorda);

    // Row 4 of ledEmp is the phone.
    Type("ledEmp", 4, "+371 999");
    Click("btnUpdDept");

    const auto after = DiskRow("EMPLOYEES", "EMPID", kNorda);
    EXPECT_EQ(after.at("EMPPHONE"), "+371 999");
    EXPECT_EQ(after.at("EMPUSERNAME"), before.at("EMPUSERNAME"));
    EXPECT_EQ(after.at("EMPPASSWORD"), before.at("EMPPASSWORD"));
    EXPECT_EQ(after.at("EMPMGR"), "1301");
    // Modify rewrites only the manager's row. The login, the password and EMPMGR stay as they
    // were.
    EXPECT_EQ(DiskRow("DEPTMENTS", "DEPTID", kNorda), departmentBefore) << "only the manager";
    EXPECT_EQ(Domains->SelectedDomain().DEPTID, kNorda);
    EXPECT_EQ(Value("ledEmp", 4), "+371 999");
}

TEST_F(DomainWindowTest, ModifyWithoutChangesSaysSo)
{
    ASSERT_TRUE(Select(kNorda));
    Click("btnUpdDept");
    EXPECT_EQ(Notices, QStringList({"No changes"}));
}

// Taking a library from a domain deletes the domain folder with all it holds. Asked first with
// the client's folder question: Abort, the default, writes nothing of the change; Yes deletes
// as before. A folder made again by checking the library is empty and goes without a question.
TEST_F(DomainWindowTest, TakingALibraryAsksBeforeItDeletesWhatTheDomainFolderHolds)
{
    ASSERT_TRUE(Select(kNorda));
    // A lambda, so each call rereads the file after the click before it.
    const auto libraryFolders = [this] {
        return DiskValues("FOLDERS", "FOLDMASTERID", "FOLDSUCSORID", kNorda);
    };
    // NORDA's domain folder below library 11, which unchecking the library would delete.
    const QString oldFolder = DiskValues("FOLDERS", "FOLDID", "FOLDMASTERID", kMainLibrary)[0];
    ASSERT_FALSE(DiskValues("FOLDERS", "FOLDID", "FOLDMASTERID", oldFolder.toInt()).empty())
        << "the demo domain folder has folders inside";
    // Snapshot taken before any click, to compare with after the Abort.
    const DiskState before = ReadDiskState(TableFolderOf(*Dbpack));

    Type("ledDpt", 0, "NORDX");
    SetLibrary("Main library", false);
    // Abort leaves even the typed name unwritten, not only the folder.
    Answer = kAnswerAbort;
    Click("btnUpdDept");

    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "You are about to delete Drawer/Folder \"NORDA\"");
    EXPECT_EQ(Boxes[0].Type, Box::Warning);
    EXPECT_EQ(Boxes[0].Buttons, kFolderDeletionButtons);
    EXPECT_EQ(ReadDiskState(TableFolderOf(*Dbpack)), before) << "rows and body files as they were";
    EXPECT_FALSE(Dbpack->HasDirtyTables());

    // Pressing Modify again asks again, and Yes then deletes the folder and its contents.
    Answer = kAnswerYes;
    Click("btnUpdDept");

    EXPECT_EQ(Boxes.size(), 2u);
    EXPECT_THAT(libraryFolders(), UnorderedElementsAre("2", "3"));
    EXPECT_THAT(DiskValues("FOLDERS", "FOLDID", "FOLDMASTERID", oldFolder.toInt()), IsEmpty());
    EXPECT_EQ(DiskRow("DEPTMENTS", "DEPTID", kNorda)["DEPTSHRT"], "NORDX");
    EXPECT_FALSE(LibraryChecked("Main library"));

    Boxes.clear();
    // Checking the library again creates a new, empty domain folder below library 11.
    SetLibrary("Main library", true);
    Click("btnUpdDept");

    EXPECT_THAT(libraryFolders(), UnorderedElementsAre("2", "3", "11"));
    EXPECT_TRUE(LibraryChecked("Main library"));
    const auto created = DiskValues("FOLDERS", "FOLDID", "FOLDMASTERID", kMainLibrary);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_THAT(DiskValues("FOLDERS", "FOLDID", "FOLDMASTERID", created[0].toInt()), IsEmpty());

    SetLibrary("Main library", false);
    Click("btnUpdDept");
    // Removing the empty folder raises no question.
    EXPECT_TRUE(Boxes.empty());
    EXPECT_THAT(libraryFolders(), UnorderedElementsAre("2", "3"));
}

// Modify pressed by keys and the folder question aborted: the keys stay on the button, not
// on whatever control the window falls back to.
TEST_F(DomainWindowTest, AModifyPressedByKeysKeepsTheFocusOnItsButton)
{
    ASSERT_TRUE(Select(kNorda));
    SetLibrary("Main library", false);
    auto* modify = Domains->findChild<QAbstractButton*>(QStringLiteral("btnUpdDept"));
    ASSERT_NE(modify, nullptr);
    // The window must be active, or setFocus would not give the button keyboard focus.
    Domains->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Domains.get()));
    modify->setFocus();
    ASSERT_TRUE(modify->hasFocus());

    Answer = kAnswerAbort;
    // Space presses the focused button as a keyboard user would.
    QTest::keyClick(modify, Qt::Key_Space);

    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), modify);
}

// A domain folder that cannot be deleted fails the whole change, and the box says so.
TEST_F(DomainWindowTest, ADomainFolderThatCannotBeDeletedChangesNothingAndIsShown)
{
    ASSERT_TRUE(Select(kNorda));
    const DiskState before = ReadDiskState(TableFolderOf(*Dbpack));
    Type("ledDpt", 0, "NORDX");
    SetLibrary("Main library", false);
    Answer = kAnswerYes;
    {
        // Only the FOLDERS table is faulted, so the folder deletion is what fails.
        RowFaults faults(RowFaults::Only(Dbpack->Files().TableOf(TdmFiles::FOLDERS_FILE)), 1);
        Click("btnUpdDept");
        ASSERT_TRUE(faults.Fired());
    }
    // The first box is the folder question answered Yes, and the second reports the failure.
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[1].Type, Box::Error);
    EXPECT_EQ(ReadDiskState(TableFolderOf(*Dbpack)), before);
    EXPECT_FALSE(Dbpack->HasDirtyTables());
}

// A library added to a domain whose folder group cannot be written fails the whole change:
// the new name stays unwritten too.
TEST_F(DomainWindowTest, AChangeWithALibraryFolderThatCannotBeWrittenChangesNothing)
{
    ASSERT_TRUE(Select(kNorda));
    SetLibrary("Main library", false);
    Answer = kAnswerYes;
    // First the library is taken away with Yes, so the next step adds it back.
    Click("btnUpdDept");
    ASSERT_THAT(DiskValues("FOLDERS", "FOLDMASTERID", "FOLDSUCSORID", kNorda),
                UnorderedElementsAre("2", "3"));
    ASSERT_EQ(Boxes.size(), 1u) << "the folder question";
    Boxes.clear();

    Type("ledDpt", 0, "NORDX");
    SetLibrary("Main library", true);
    {
        // The group of the re-created library folder cannot be appended. The typed name NORDX must
        // then stay unwritten as well.
        RowFaults faults(RowFaults::Only(Dbpack->Files().TableOf(TdmFiles::OWNERS_FILE)), 1);
        Click("btnUpdDept");
        ASSERT_TRUE(faults.Fired());
    }
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_THAT(DiskValues("FOLDERS", "FOLDMASTERID", "FOLDSUCSORID", kNorda),
                UnorderedElementsAre("2", "3"));
    EXPECT_EQ(DiskRow("DEPTMENTS", "DEPTID", kNorda)["DEPTSHRT"], "NORDA");
    EXPECT_FALSE(Dbpack->HasDirtyTables());
}

TEST_F(DomainWindowTest, RemoveAsksFirstAndTakesTheWholeDomain)
{
    ASSERT_TRUE(Select(kNorda));
    // Both No and a closed box keep the domain and its employee 201.
    for (int answer : {kAnswerNo, kAnswerClosed}) {
        Answer = answer;
        Click("btnDelete");
        EXPECT_FALSE(DiskRow("DEPTMENTS", "DEPTID", kNorda).empty()) << answer;
        EXPECT_FALSE(DiskRow("EMPLOYEES", "EMPID", 201).empty()) << answer;
    }
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[0].Text, "You are about to delete domain \"NORDA\"");
    EXPECT_EQ(Boxes[0].Type, Box::Warning);
    EXPECT_EQ(Boxes[0].Buttons, kRemovalButtons);

    Answer = kAnswerYes;
    Click("btnDelete");

    EXPECT_TRUE(DiskRow("DEPTMENTS", "DEPTID", kNorda).empty());
    // All four employees of NORDA go with the domain, together with its folders and profile.
    for (int employee : {101, 201, 301, 401})
        EXPECT_TRUE(DiskRow("EMPLOYEES", "EMPID", employee).empty()) << employee;
    EXPECT_THAT(DiskValues("FOLDERS", "FOLDID", "FOLDSUCSORID", kNorda), IsEmpty());
    EXPECT_THAT(DiskValues("DOCUMENTS", "DOCID", "DOCFOLDID", kNorda), IsEmpty());
    // Only the root and the empty Domains node remain.
    EXPECT_EQ(TreeTexts(), QStringList({"Archive", "  Domains"}));
    EXPECT_EQ(Domains->SelectedDomain().DEPTID, -1);
    EXPECT_EQ(Value("ledDpt", 0), "");
    EXPECT_FALSE(LibraryChecked("Main library"));
}

TEST_F(DomainWindowTest, UnregisterLeavesAnEmployeeWithoutLoginWhomRegisterGivesOneAgain)
{
    ASSERT_TRUE(Select(kNorda));

    // Unregistering sets EMPMGR to "0" and blanks the login. Set then becomes enabled and Drop
    // disabled.
    Click("btnDropUser"); // asks nothing

    EXPECT_THAT(Texts(Boxes), IsEmpty());
    auto manager = DiskRow("EMPLOYEES", "EMPID", kNorda);
    EXPECT_EQ(manager.at("EMPMGR"), "0");
    EXPECT_EQ(manager.at("EMPUSERNAME"), "");
    EXPECT_EQ(Value("ledUser", 0), "");
    EXPECT_TRUE(IsEnabled("btnSetUser"));
    EXPECT_FALSE(IsEnabled("btnDropUser"));

    // The login is trimmed and upper-cased. The password is set to it, and EMPMGR returns to 1301.
    Type("ledUser", 0, " keller ");
    Click("btnSetUser");

    manager = DiskRow("EMPLOYEES", "EMPID", kNorda);
    EXPECT_EQ(manager.at("EMPMGR"), "1301");
    EXPECT_EQ(manager.at("EMPUSERNAME"), "KELLER");
    EXPECT_EQ(manager.at("EMPPASSWORD"), "KELLER");
    EXPECT_TRUE(IsEnabled("btnDropUser"));
}

TEST_F(DomainWindowTest, ModifyingAManagerWithoutLoginMakesHimAManagerAgainWithoutLogin)
{
    ASSERT_TRUE(Select(kNorda));
    Answer = kAnswerYes;
    Click("btnDropUser");

    Type("ledEmp", 4, "+371 999");
    // Modifying a manager without a login restores EMPMGR 1301 but gives no login, so Set stays
    // disabled.
    Click("btnUpdDept");

    const auto manager = DiskRow("EMPLOYEES", "EMPID", kNorda);
    EXPECT_EQ(manager.at("EMPMGR"), "1301");
    EXPECT_EQ(manager.at("EMPUSERNAME"), "");
    EXPECT_EQ(Value("ledUser", 0), "");
    EXPECT_FALSE(IsEnabled("btnSetUser"));
    EXPECT_TRUE(IsEnabled("btnDropUser"));
}

TEST_F(DomainWindowTest, ARemovalRefusedForOnePartShowsWhyAndChangesNothing)
{
    // The manager also owns a group outside his domain, which the removal would orphan.
    ASSERT_GT(Dbpack->NewOwner(11, kMainLibrary, kNorda, "Outside", 200, 210, 200, 210), 0);
    ASSERT_TRUE(Select(kNorda));
    const auto folders = DiskValues("FOLDERS", "FOLDID", "FOLDSUCSORID", kNorda);
    Answer = kAnswerYes;

    Click("btnDelete");

    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[1].Text, "Group(cabinet/drawer) Manager can not be dismissed.");
    EXPECT_FALSE(DiskRow("DEPTMENTS", "DEPTID", kNorda).empty());
    EXPECT_FALSE(DiskRow("EMPLOYEES", "EMPID", 201).empty());
    EXPECT_EQ(DiskValues("FOLDERS", "FOLDID", "FOLDSUCSORID", kNorda), folders);
    EXPECT_EQ(Domains->SelectedDomain().DEPTID, kNorda);
}

TEST_F(DomainWindowTest, RegisterNeedsAName)
{
    ASSERT_TRUE(Select(kNorda));
    Answer = kAnswerYes;
    Click("btnDropUser");
    Boxes.clear();
    Click("btnSetUser");
    EXPECT_THAT(Texts(Boxes), ElementsAre("Enter user name."));
    EXPECT_EQ(DiskRow("EMPLOYEES", "EMPID", kNorda).at("EMPMGR"), "0");
}

TEST_F(DomainWindowTest, TheLoggedOnAdministratorCannotUnregisterHimself)
{
    ASSERT_TRUE(Select(kNorda));
    // Pretends the logged-on employee is the selected domain's manager.
    Cache->CurrentEmployee.EMPID = kNorda;

    Click("btnDropUser");

    EXPECT_THAT(Texts(Boxes), ElementsAre("You may not delete your own username."));
    EXPECT_EQ(DiskRow("EMPLOYEES", "EMPID", kNorda).at("EMPUSERNAME"), "MANAGER");
}

TEST_F(DomainWindowTest, StorageCountsTheDomainFoldersBelowLibraries)
{
    ASSERT_TRUE(Select(kNorda));
    const QString folder = DiskValues("FOLDERS", "FOLDID", "FOLDMASTERID", kMainLibrary)[0];
    // Size of the bodies in NORDA's library folder. The expected text uses it twice because this
    // is the domain's only library folder.
    const qint64 size = Dbpack->FolderBlobSize(folder.toInt());
    ASSERT_GT(size, 0);

    Click("btnUsage");
    // The sizes are read off the window's thread; until they come back, commands are refused.
    EXPECT_TRUE(Cache->Busy);
    Click("btnDelete");
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Boxes.empty(); }));

    EXPECT_FALSE(Cache->Busy);
    EXPECT_FALSE(DiskRow("DEPTMENTS", "DEPTID", kNorda).empty());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("Domain \"NORDA\" consumes %1\r\n bytes in Database, "
                                            "including\r\nMain library: %1\r\n")
                                 .arg(size));
    EXPECT_EQ(Boxes[0].Type, 2);
}

TEST_F(DomainWindowTest, NothingChangesWhileTheSessionIsBusy)
{
    ASSERT_TRUE(Select(kNorda));
    Type("ledEmp", 4, "+371 999");
    Answer = kAnswerYes;
    // With Busy set, every command and the create are ignored: no box and no row changes.
    Cache->Busy = true;
    for (const char* command : {"btnUpdDept", "btnDelete", "btnDropUser", "btnUsage"})
        Click(command);
    Click("btnClear");
    TypeNewDomain();
    Click("newDept");
    Cache->Busy = false;

    EXPECT_THAT(Texts(Boxes), IsEmpty());
    EXPECT_FALSE(DiskRow("DEPTMENTS", "DEPTID", kNorda).empty());
    EXPECT_TRUE(DiskRow("DEPTMENTS", "DEPTID", 102).empty());
    EXPECT_EQ(DiskRow("EMPLOYEES", "EMPID", kNorda).at("EMPUSERNAME"), "MANAGER");
}

} // namespace
