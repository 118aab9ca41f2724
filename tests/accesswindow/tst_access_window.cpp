// The access window opened by the main window's Access management command on a demo archive:
// a folder made a drawer with a member who then sees it, the two level lists holding each
// other in bounds, and personal access to a document chosen in the employee picker.

#include "commandsfixture.h"

#include "client/dialogs/uFrmAssingments.h"
#include "client/dialogs/uFrmSelectEmpl.h"
#include "platform/core/messageseam.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"
#include "tests/properties/disktables.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Folder paths from the library root down, as SelectFolder and OpenFolderPath take them.
const QStringList kNorda{"Main library", "NORDA"};
const QStringList kProjects{"Main library", "NORDA", "Projects"};
const QStringList kCorrespondence{"Main library", "NORDA", "Correspondence"};
const QStringList kYear{"Main library", "NORDA", "Contracts", "2024"};
// Department and employee ids handed to PickFromDepartment. The two share a value but are looked
// up in different trees under different record kinds.
constexpr int kSales = 201;
constexpr int kAnna = 201;

// Finds a child by object name and records a non-fatal failure naming it when it is missing. The
// caller still gets null, which WidgetEnabled and Title turn into false and an empty title.
template <typename T> T* In(QWidget& window, const char* name)
{
    T* child = window.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

bool WidgetEnabled(QWidget& window, const char* name)
{
    const QWidget* child = In<QWidget>(window, name);
    return child && child->isEnabled();
}

QString Title(QWidget& window, const char* name)
{
    const QGroupBox* box = In<QGroupBox>(window, name);
    return box ? box->title() : QString();
}

// Runs the main window with the access-management opener installed and the demo manager logged on.
// Each access window it opens is driven by InWindow and then closed with OK; each employee picker
// is driven by InPicker.
class AccessWindowTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        WindowFactories factories;
        factories.AccessManagement = AccessManagementFactory();
        Window->SetWindowFactories(std::move(factories));
        // Dispatches on the dialog's type. The access window is shown, counted, handed to InWindow
        // and closed through its OK handler, and that result is returned. The picker's title is
        // recorded, and without an InPicker hook the picker is rejected untouched. Any other
        // dialog is rejected.
        AnswerWindow = [this](QDialog& dialog) {
            if (auto* window = qobject_cast<TfrmAssingments*>(&dialog)) {
                window->show();
                ++WindowRuns;
                if (InWindow)
                    InWindow(*window);
                window->btnOKClick();
                return window->result();
            }
            if (auto* picker = qobject_cast<TfrmSelectEmpl*>(&dialog)) {
                picker->show();
                PickerTitles << picker->windowTitle();
                if (!InPicker)
                    return int(QDialog::Rejected);
                InPicker(*picker);
                return picker->result();
            }
            return int(QDialog::Rejected);
        };
        LogOn("manager", "keller1");
    }

    void LogOn(const char* login, const char* password)
    {
        // Disconnecting first means every call starts a new session, so the cache Sees reads
        // afterwards is the one loaded for this logon.
        if (Cache->Connected())
            Click("btnDisconnect");
        // Set before the Connect click so the credentials are in place when the logon runs.
        Login = QString::fromLatin1(login);
        Password = QString::fromLatin1(password);
        Click("btnConnect");
        ASSERT_TRUE(Cache->Connected()) << login;
    }

    // Opens the access window on the folder through the command, with the focus in the tree.
    void OpenOn(const QStringList& path)
    {
        SelectFolder(path);
        // Comparing the count before and after proves the command opened exactly one access
        // window.
        const int before = WindowRuns;
        Click("btnAssingments");
        ASSERT_EQ(WindowRuns, before + 1);
    }

    // Answers the picker: chooses the department, clicks the employee and applies.
    void PickFromDepartment(int departmentId, int employeeId)
    {
        // Only stores the hook. It runs each time the access window opens the picker, so two add
        // clicks in one opening both choose the same employee.
        InPicker = [=](TfrmSelectEmpl& picker) {
            auto* departments = In<vardomel::TwoPictureTree>(picker, "tvwDEPART");
            auto* employees = In<vardomel::TwoPictureTree>(picker, "lvwEMPLOYEES");
            // The department tree is expanded and the department selected first; the employee list
            // is searched only afterwards, once the department has been chosen.
            departments->expandAll();
            QTreeWidgetItem* node =
                departments->FindItem({static_cast<int>(RecordKind::Deptment), departmentId});
            ASSERT_NE(node, nullptr);
            departments->SelectItem(node);
            QTreeWidgetItem* row =
                employees->FindItem({static_cast<int>(RecordKind::Employee), employeeId});
            ASSERT_NE(row, nullptr);
            employees->setCurrentItem(row); // as a click on the row
            // Applies the choice; the dispatcher in SetUp then returns the picker's result to the
            // access window.
            In<QPushButton>(picker, "btUpdGroup")->click();
        };
    }

    // Whether the logged-on user can reach the folder below NORDA.
    bool Sees(const QString& code)
    {
        // Returns false when NORDA cannot be opened. Otherwise it scans the cached folders for a
        // direct child of NORDA with this code. For example, once the manager adds A. Berg to the
        // Projects drawer, anna's cache holds Projects under NORDA.
        const TFOLDER* norda = OpenFolderPath(kNorda);
        if (!norda)
            return false;
        for (const auto& folder : Cache->FolderCache) {
            if (folder->FOLDMASTERID == norda->FOLDID && folder->FOLDCODE.str() == code)
                return true;
        }
        return false;
    }

    // Raw bytes of the owners table. Two reads that compare equal show that nothing at all was
    // written in between. An unreadable file gives an empty array.
    QByteArray OwnersFile() const
    {
        QFile file(Dir.filePath(QStringLiteral("DBfiles/OWNERS.xml")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Hooks that a test may replace between openings. PickerTitles lists each picker opening in
    // order, and WindowRuns counts the access windows opened.
    std::function<void(TfrmAssingments&)> InWindow;
    std::function<void(TfrmSelectEmpl&)> InPicker;
    QStringList PickerTitles;
    int WindowRuns = 0;
};

TEST_F(AccessWindowTest, AFolderMadeADrawerIsSeenByTheMemberAddedThereAfterLogon)
{
    // First opening as the manager: Projects lies in the domain NORDA and is not yet a drawer, so
    // creating one is the only group command offered.
    InWindow = [](TfrmAssingments& window) {
        EXPECT_EQ(Title(window, "pnlInfo"), "Content of Domain \"NORDA\"");
        EXPECT_EQ(Title(window, "pnlPersAcc"), "Immediate access to Folder \"Projects\"");
        EXPECT_EQ(In<QLabel>(window, "edPrjctManger")->text(),
                  "Access administrator \"M. Keller\"");
        EXPECT_TRUE(WidgetEnabled(window, "btnCreateGrp"));
        for (const char* name : {"btnRemoveGrp", "btnChngeManager", "cbxPublAccess", "btnAddToGrp"})
            EXPECT_FALSE(WidgetEnabled(window, name)) << name;

        // Creating the drawer retitles the info panel, leaves the member list empty and swaps
        // which controls are enabled.
        In<QToolButton>(window, "btnCreateGrp")->click();

        EXPECT_EQ(Title(window, "pnlInfo"), "Content of Drawer \"Projects\"");
        EXPECT_EQ(In<QTreeWidget>(window, "lvwGroup")->topLevelItemCount(), 0);
        for (const char* name : {"btnRemoveGrp", "btnChngeManager", "cbxPublAccess", "btnAddToGrp"})
            EXPECT_TRUE(WidgetEnabled(window, name)) << name;
        EXPECT_FALSE(WidgetEnabled(window, "btnCreateGrp"));
    };
    OpenOn(kProjects);

    // A drawer without members: its PUBLIC level lets nobody else in.
    LogOn("anna", "berg2");
    EXPECT_FALSE(Sees("Projects"));

    LogOn("manager", "keller1");
    // The picker hook is set before the second opening. Each btnAddToGrp click opens a picker, so
    // the two add clicks below give two picker titles.
    PickFromDepartment(kSales, kAnna);
    InWindow = [](TfrmAssingments& window) {
        In<QToolButton>(window, "btnAddToGrp")->click();
        QTreeWidget* members = In<QTreeWidget>(window, "lvwGroup");
        ASSERT_EQ(members->topLevelItemCount(), 1);
        EXPECT_EQ(members->topLevelItem(0)->text(0), "A. Berg");
        // Removing needs a member chosen first.
        EXPECT_FALSE(WidgetEnabled(window, "btnDelFrmGrp"));
        members->setCurrentItem(members->topLevelItem(0)); // as a click on the row
        EXPECT_TRUE(WidgetEnabled(window, "btnDelFrmGrp"));
        In<QToolButton>(window, "btnDelFrmGrp")->click();
        EXPECT_EQ(members->topLevelItemCount(), 0);
        In<QToolButton>(window, "btnAddToGrp")->click(); // she stays a member after all
    };
    OpenOn(kProjects);
    // One title per add click, both naming the drawer.
    EXPECT_EQ(PickerTitles, QStringList(2, "New group member. Set \"Projects\""));

    LogOn("anna", "berg2");
    EXPECT_TRUE(Sees("Projects"));
}

TEST_F(AccessWindowTest, TheLevelListsHoldEachOtherInBoundsAndAStoredLevelIsNotWrittenAgain)
{
    // Correspondence: PUBLIC "Read" (210), WORK GROUP "Write" (230).
    QByteArray afterClamp;
    // afterClamp is captured by reference so the owners file can be compared after the later
    // changes.
    InWindow = [&](TfrmAssingments& window) {
        auto* publicLevel = In<QComboBox>(window, "cbxPublAccess");
        auto* groupLevel = In<QComboBox>(window, "cbxGrpAccess");
        // The stored levels are read from the governing group's row of the owners table, keyed by
        // this WRID.
        const int groupId = window.Access().GoverningGroup.WRID;
        ASSERT_EQ(publicLevel->currentText(), "Read");
        ASSERT_EQ(groupLevel->currentText(), "Write");

        // Full control lies above the work group's Write, so the public box is pulled back to
        // Write and the row's WRGFA holds 230.
        publicLevel->setCurrentIndex(publicLevel->findText("Full control"));
        // The same handler serves both boxes; the box passed in tells it which one changed.
        window.cbxPublAccessChange(publicLevel);
        EXPECT_EQ(publicLevel->currentText(), "Write");
        EXPECT_EQ(DiskTables(Dir.path()).Integer(TdmFiles::OWNERS_FILE, "WRID", groupId, "WRGFA"),
                  230);
        afterClamp = OwnersFile();

        // The group level may not drop below the public Write, so No access is refused and the box
        // shows Write again.
        groupLevel->setCurrentIndex(groupLevel->findText("No access"));
        window.cbxPublAccessChange(groupLevel);
        EXPECT_EQ(groupLevel->currentText(), "Write");
        // Choosing the level that is already stored must leave the file identical, byte for byte,
        // to its state after the clamp.
        publicLevel->setCurrentIndex(publicLevel->findText("Write"));
        window.cbxPublAccessChange(publicLevel);
        EXPECT_EQ(OwnersFile(), afterClamp);
    };
    OpenOn(kCorrespondence);
}

// By keys a level box writes once, when a level is chosen in its open list: the arrow keys on
// the closed box open the list, stepping through it and Escape write nothing, Return or F4
// write the level shown.
TEST_F(AccessWindowTest, ALevelBoxWritesOnlyTheLevelChosenInItsOpenList)
{
    InWindow = [&](TfrmAssingments& window) {
        auto* publicLevel = In<QComboBox>(window, "cbxPublAccess");
        const int groupId = window.Access().GoverningGroup.WRID;
        // Re-reads the table on each call, so it always reflects the latest write.
        const auto storedLevel = [&] {
            return DiskTables(Dir.path()).Integer(TdmFiles::OWNERS_FILE, "WRID", groupId, "WRGFA");
        };
        ASSERT_EQ(publicLevel->currentText(), "Read");
        // Two levels above "Read" stay within the work group's "Write".
        ASSERT_EQ(publicLevel->itemText(publicLevel->currentIndex() + 2), "Write");
        const QByteArray before = OwnersFile();
        publicLevel->setFocus();
        QAbstractItemView* list = publicLevel->view();

        QTest::keyClick(publicLevel, Qt::Key_Up);
        EXPECT_TRUE(list->isVisible()) << "the arrow key opens the list";
        QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Up);
        EXPECT_EQ(OwnersFile(), before) << "stepping through the list writes nothing";
        QTest::keyClick(list, Qt::Key_Escape);
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(publicLevel->currentText(), "Read");
        EXPECT_EQ(OwnersFile(), before);

        for (const Qt::Key closing : {Qt::Key_Return, Qt::Key_F4}) {
            SCOPED_TRACE(closing);
            // Trace from Read at index i: the Return pass writes index i+1, then the F4 pass
            // starts from i+1 and writes i+2. That index was checked above to be Write, so both
            // writes stay within the group's level.
            const int shown = publicLevel->currentIndex();
            QTest::keyClick(publicLevel, Qt::Key_Down);
            ASSERT_TRUE(list->isVisible());
            QTest::keyClick(list, Qt::Key_Down);
            // With the list open and the highlight moved one row down, the store still holds the
            // level of the shown index.
            EXPECT_EQ(storedLevel(), publicLevel->itemData(shown).toInt());
            QTest::keyClick(list, closing);
            EXPECT_FALSE(list->isVisible());
            EXPECT_EQ(publicLevel->currentIndex(), shown + 1);
            EXPECT_EQ(storedLevel(), publicLevel->itemData(shown + 1).toInt());
        }
    };
    OpenOn(kCorrespondence);
}

TEST_F(AccessWindowTest, ADocumentGetsPersonalAccessThroughTheDocumentModeOnly)
{
    // The contract is looked up in the cached documents of the 2024 folder and selected in the
    // main window before the command runs. The window then opens in document mode.
    SelectFolder(kYear);
    const TDOCUMENT* contract = CachedDocument("Supply contract", Cache->CurrentFolder.FOLDID);
    ASSERT_NE(contract, nullptr);
    const int contractId = contract->DOCID;
    SelectDocuments({contractId});
    PickFromDepartment(kSales, kAnna);
    int teamId = -1;
    // teamId is captured by reference and stays -1 if the window never reaches the new row.
    InWindow = [&](TfrmAssingments& window) {
        EXPECT_TRUE(window.ShowDocuments());
        EXPECT_EQ(window.Access().SelectedKind, AccessManagement::kDocumentSelected);
        EXPECT_EQ(Title(window, "pnlInfo"), "Content of Folder \"Contracts\"");
        EXPECT_EQ(Title(window, "pnlPersAcc"), "Immediate access to Document \"Supply contract\"");
        // In document mode every group and icon control is off; only personal access is offered.
        for (const char* name : {"btnCreateGrp", "btnRemoveGrp", "btnChngeManager", "cbxPublAccess",
                                 "cbxIcons", "btnAddToGrp"})
            EXPECT_FALSE(WidgetEnabled(window, name)) << name;
        ASSERT_TRUE(WidgetEnabled(window, "btnAddToTeam"));

        In<QToolButton>(window, "btnAddToTeam")->click();

        auto* persons = In<vardomel::ValueListEditor>(window, "ledPesons");
        ASSERT_EQ(persons->RowCount(), 1);
        EXPECT_EQ(persons->Key(0), "A. Berg(Sales)");
        EXPECT_EQ(persons->Value(0), "No access"); // the drawer's PUBLIC level
        // The row's data is the team record id, which is used below to read the teams table.
        teamId = persons->RowData(0).toInt();

        // Validating the cell writes the level: Read and copy is stored in TMPFA as 220.
        window.ledPesonsValidate(0, "Read and copy");
        EXPECT_EQ(DiskTables(Dir.path()).Integer(TdmFiles::TEAMS_FILE, "TMID", teamId, "TMPFA"),
                  220);
        persons = In<vardomel::ValueListEditor>(window, "ledPesons");
        // Everything is refused for this person: the cell goes back to Read and copy and the
        // stored 220 stays.
        persons->SetValue(0, "Everything");
        window.ledPesonsValidate(0, "Everything");
        EXPECT_EQ(persons->Value(0), "Read and copy");
        EXPECT_EQ(DiskTables(Dir.path()).Integer(TdmFiles::TEAMS_FILE, "TMID", teamId, "TMPFA"),
                  220);
    };
    // Opened with the document selected rather than through OpenOn. Exactly one window run and one
    // picker opening are expected.
    Click("btnAssingments");
    ASSERT_EQ(WindowRuns, 1);
    EXPECT_EQ(PickerTitles, QStringList{"New Personal access. Document \"Supply contract\""});
    EXPECT_EQ(DiskTables(Dir.path()).Integer(TdmFiles::TEAMS_FILE, "TMID", teamId, "TMMASTESSNS"),
              2);
    // Closed with Exit: the main window keeps the document the window showed.
    EXPECT_EQ(Cache->CurrentDocument.DOCID, contractId);
}

TEST_F(AccessWindowTest, ClosingWithNothingSelectedLeavesTheMainWindowOnItsFolder)
{
    InWindow = [](TfrmAssingments& window) {
        // Clearing the selection in the window's tree leaves nothing chosen, so every command is
        // off and the title names an empty document.
        ASSERT_TRUE(In<vardomel::TwoPictureTree>(window, "trvFolders")->SelectItem(nullptr));
        EXPECT_EQ(window.Access().SelectedKind, AccessManagement::kNothingSelected);
        EXPECT_EQ(Title(window, "pnlPersAcc"), "Immediate access to Document \"\"");
        for (const char* name : {"btnCreateGrp", "btnRemoveGrp", "btnChngeManager", "cbxPublAccess",
                                 "btnAddToGrp", "btnAddToTeam"})
            EXPECT_FALSE(WidgetEnabled(window, name)) << name;
    };
    OpenOn(kProjects);
    // After the window closes, the main window must still be on Projects, checked both by id and
    // by code.
    const TFOLDER* projects = OpenFolderPath(kProjects);
    ASSERT_NE(projects, nullptr);
    EXPECT_EQ(Cache->CurrentFolder.FOLDID, projects->FOLDID);
    EXPECT_EQ(Cache->CurrentFolder.FOLDCODE.str(), "Projects");
}

TEST_F(AccessWindowTest, DowngradeRunsWithoutAQuestion)
{
    // The owners file contains the Correspondence text while its group exists; removing the group
    // must take that text out.
    const auto groupOnDisk = [this] { return OwnersFile().contains("Correspondence"); };
    ASSERT_TRUE(groupOnDisk());
    InWindow = [&](TfrmAssingments& window) {
        ASSERT_TRUE(WidgetEnabled(window, "btnRemoveGrp"));
        In<QToolButton>(window, "btnRemoveGrp")->click();
        EXPECT_FALSE(WidgetEnabled(window, "btnRemoveGrp"));
        EXPECT_TRUE(WidgetEnabled(window, "btnCreateGrp"));
    };
    // Boxes recorded during the logon in SetUp are dropped, so only boxes shown while the window
    // is open count.
    Boxes.clear();
    OpenOn(kCorrespondence);

    // The message is streamed only when the check fails, so front() is reached only when the list
    // is not empty.
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text.toStdString();
    EXPECT_FALSE(groupOnDisk());
}

} // namespace
