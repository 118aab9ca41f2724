// The search window opened by the main window's Search and Load snapshot commands on a demo
// archive: the result set of a drawer, the jump back to a document, saved result sets and
// their refusals, layouts in the settings file and reports.

#include "commandsfixture.h"

#include "client/common/program.h"
#include "client/dialogs/uDlgSearchProgress.h"
#include "client/dialogs/uDlgsave.h"
#include "client/dialogs/uFrmEQsearch.h"
#include "data/About.h"
#include "platform/core/messageseam.h"
#include "platform/ini/inifile.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/filedialogseam.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

namespace {

namespace Box = vardomel::MessageBoxSeam;

// Path to the NORDA folder; searching from it covers the whole drawer with several document types.
const QStringList kNorda{"Main library", "NORDA"};
// The Contracts folder, whose search result holds only the Supply contract.
const QStringList kContracts = kNorda + QStringList{"Contracts"};

// Reads the file as UTF-8, or returns an empty string when it cannot be opened, so startsWith
// checks simply fail.
QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class SearchWindowTest : public CommandsTest
{
protected:
    // Installs only the search window factory. AnswerWindow then handles three kinds of dialog:
    // the save dialog, the search progress dialog and the search window itself.
    void SetUp() override
    {
        CommandsTest::SetUp();
        LogOnManager();
        WindowFactories factories;
        factories.Search = SearchWindowFactory();
        Window->SetWindowFactories(std::move(factories));
        AnswerWindow = [this](QDialog& dialog) {
            // Records the lines the save dialog proposes. When SaveTarget is set, the second line
            // is replaced while the first is kept, and the dialog answers with SaveDialogAnswer.
            if (auto* save = qobject_cast<Tdlgsave*>(&dialog)) {
                SaveDialogLines = save->MemoLines();
                if (!SaveTarget.isEmpty())
                    save->SetMemoLines({SaveDialogLines.value(0), SaveTarget});
                return SaveDialogAnswer;
            }
            // Each search opens one progress dialog; InProgress decides how it ends.
            if (auto* progress = qobject_cast<TdlgSearchProgress*>(&dialog)) {
                ++ProgressRuns;
                return InProgress(*progress);
            }
            auto* search = qobject_cast<TfrmEQsearch*>(&dialog);
            if (!search)
                return int(QDialog::Rejected);
            // The search window is shown so that it can be exposed and active for mouse and key
            // input. InSearch runs inside it, and its result is returned.
            search->show();
            ++SearchRuns;
            InSearch(*search);
            return search->result();
        };
        // Each file dialog request adds its proposed folder to OpenProposals. An empty OpenAnswer
        // acts as a cancelled dialog.
        vardomel::FileDialogSeam::Install([this](const vardomel::FileDialogSeam::Request& request) {
            OpenProposals << request.folder;
            return OpenAnswer.isEmpty() ? QStringList() : QStringList{OpenAnswer};
        });
    }
    // The installed seam captures this fixture, so it is removed before the fixture goes away,
    // where a later test could otherwise call it.
    void TearDown() override
    {
        vardomel::FileDialogSeam::Install({});
        CommandsTest::TearDown();
    }

    // Selects the folder and clicks Find. Exactly one search window must have run since SearchRuns
    // was last zero, so a test that searches twice resets the counter first.
    void SearchIn(const QStringList& folder)
    {
        SelectFolder(folder);
        Click("btnFind");
        ASSERT_EQ(SearchRuns, 1);
    }
    void SearchContracts() { SearchIn(kContracts); }
    const TAboutBox& About() const { return *vardomel::Program().AboutBox; }
    vardomel::IniFile Settings() const { return vardomel::IniFile(About().SettingsFile); }

    // The row indexes the shown slots, so it follows the current sort, filter and grouping; the
    // field is looked up by name, such as "$0Name".
    static QString Cell(TfrmEQsearch& search, int row, const char* field)
    {
        const vardomel::DataGridModel& model = search.Grid().Model();
        const vardomel::Table& table = *model.GetTable();
        return model.CellText(model.ShownSlots().at(std::size_t(row)),
                              table.RequireField(QString::fromLatin1(field)));
    }
    static QStringList Captions(TfrmEQsearch& search)
    {
        QStringList captions;
        for (int column = 0; column < search.Grid().Model().columnCount(); ++column)
            captions << search.Grid().Model().Caption(column);
        return captions;
    }
    // Selects the first entry and then types the name into the editable box, the way a user names
    // a new layout.
    void TypeLayoutName(TfrmEQsearch& search, const QString& name)
    {
        auto* box = search.findChild<QComboBox*>("cbxLayouts");
        box->setCurrentIndex(0);
        box->setEditText(name);
    }
    // Triggers the window's action with that object name. A missing action fails the test through
    // ASSERT, which leaves only this helper.
    void ClickIn(TfrmEQsearch& search, const char* name)
    {
        QAction* action = search.findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }

    // By default the search window is left untouched and closes with its own result.
    std::function<void(TfrmEQsearch&)> InSearch = [](TfrmEQsearch&) {};
    // While the search runs: by default the progress dialog waits for its end.
    std::function<int(TdlgSearchProgress&)> InProgress = [](TdlgSearchProgress& progress) {
        return progress.exec();
    };
    // ProgressRuns and SearchRuns count the progress dialogs and search windows that were opened.
    // SaveDialogAnswer, SaveTarget and OpenAnswer script the answers; SaveDialogLines and
    // OpenProposals record what was proposed.
    int ProgressRuns = 0;
    int SearchRuns = 0;
    int SaveDialogAnswer = QDialog::Accepted;
    QString SaveTarget;
    QStringList SaveDialogLines;
    QString OpenAnswer;
    QStringList OpenProposals;
};

TEST_F(SearchWindowTest, SearchShowsTheDrawersDocumentsWithAttributesAndSignatures)
{
    InSearch = [&](TfrmEQsearch& search) {
        EXPECT_EQ(search.windowTitle(), "Folder \"Contracts\"");
        const vardomel::DataGridModel& model = search.Grid().Model();
        // Only the contract itself is listed, although the demo holds stored versions of it.
        ASSERT_EQ(model.ShownRowCount(), 1) << "stored versions never appear";
        EXPECT_EQ(Cell(search, 0, "$0Path"), "./2024/");
        EXPECT_EQ(Cell(search, 0, "$0Name"), "Supply contract");
        EXPECT_EQ(Cell(search, 0, "$0Type"), "RTF");
        EXPECT_EQ(Cell(search, 0, "$1Contract no."), "C-2024-017");
        EXPECT_FALSE(Cell(search, 0, "$2Due1").isEmpty());
        // Signature fields are numbered per signature, for example Due1 or Actual2, and the second
        // signature has no result yet.
        EXPECT_TRUE(Cell(search, 0, "$2Actual2").isEmpty()) << "the second signature has no result";
        EXPECT_EQ(Captions(search).mid(0, 6),
                  (QStringList{"Path", "ID", "Name", "Size", "Type", "Contract no."}));
        // Column 5 is "Contract no.", an attribute column in band 1; the signature columns such as
        // Signee1 sit in band 2.
        EXPECT_EQ(search.Grid().ColumnBand(5), 1);
        EXPECT_EQ(search.Grid().ColumnBand(int(Captions(search).indexOf("Signee1"))), 2);
    };
    SearchContracts();
}

TEST_F(SearchWindowTest, AClickOnAColumnHeaderSortsByItAndTheNextClickTurnsTheOrder)
{
    QStringList ascending;
    QStringList descending;
    InSearch = [&](TfrmEQsearch& search) {
        vardomel::DataGrid& grid = search.Grid();
        const int nameColumn = int(Captions(search).indexOf("Name"));
        ASSERT_GE(grid.Model().ShownRowCount(), 3);
        QHeaderView& header = grid.Header();
        // Header coordinates are only valid once the window is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&search));
        // Aims 4 pixels inside the left edge of the Name caption, at half the header's height,
        // away from the filter button near the right edge.
        const QPoint inCaption(header.sectionViewportPosition(nameColumn) + 4, header.height() / 2);
        const auto names = [&] {
            QStringList shown;
            for (int row = 0; row < grid.Model().ShownRowCount(); ++row)
                shown << Cell(search, row, "$0Name");
            return shown;
        };
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, inCaption);
        ascending = names();
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, inCaption);
        descending = names();
    };
    SearchIn(kNorda);
    // Expected order: the shown names sorted ignoring case for the first click, then reversed for
    // the second.
    QStringList sorted = ascending;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(ascending, sorted);
    std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(descending, sorted);
}

TEST_F(SearchWindowTest, EscapeInTheFilterPopUpClosesOnlyThePopUp)
{
    bool popUpOpened = false;
    InSearch = [&](TfrmEQsearch& search) {
        vardomel::DataGrid& grid = search.Grid();
        vardomel::DataGridModel& model = grid.Model();
        const int pathColumn = int(Captions(search).indexOf("Path"));
        const int typeColumn = int(Captions(search).indexOf("Type"));
        // Groups by Path and filters Type to TXT, so the checks after Escape can show that neither
        // setting changed.
        model.AddGroupColumn(pathColumn);
        model.SetColumnFilter(typeColumn, QStringLiteral("TXT"));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&search));
        QHeaderView& header = grid.Header();
        // Aims 5 pixels inside the right edge of the Type caption, where the filter button sits.
        const QPoint filterButton(header.sectionViewportPosition(typeColumn) +
                                      header.sectionSize(typeColumn) - 5,
                                  header.height() / 2);
        // The key goes to the search window, as the window system hands it on.
        QTimer::singleShot(0, &search, [&] {
            popUpOpened = QApplication::activePopupWidget() != nullptr;
            QTest::keyClick(search.windowHandle(), Qt::Key_Escape);
        });
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, filterButton);

        // Escape closed only the pop-up: the window stays visible and its grouping and filter are
        // unchanged.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(search.isVisible());
        EXPECT_EQ(model.GroupColumns(), std::vector<int>{pathColumn});
        EXPECT_EQ(model.ColumnFilter(typeColumn), std::optional<QString>(QStringLiteral("TXT")));
    };
    SearchIn(kNorda);
    EXPECT_TRUE(popUpOpened);
}

// Acts in the next pop-up menu once it is open (menus run their own loop).
void InNextMenu(QWidget& owner, std::function<void(QMenu&)> act)
{
    // The menu's exec blocks in its own loop, so the action is queued on a zero-time timer. act is
    // copied into the timer because this function returns before the menu opens. A failed ASSERT
    // leaves only that lambda.
    QTimer::singleShot(0, &owner, [act] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no menu opened";
        act(*menu);
    });
}

// Chooses the entry with the keys a user presses: Down to it, then Return.
void ChooseByKeys(QMenu& menu, const char* entry)
{
    // Presses Down at most once per menu action until the named entry is active. The bound stops
    // the loop when the entry is missing or cannot be reached, and the assertions then report it.
    for (int downs = 0; downs < menu.actions().size() &&
                        (!menu.activeAction() || menu.activeAction()->objectName() != entry);
         ++downs)
        QTest::keyClick(&menu, Qt::Key_Down);
    ASSERT_NE(menu.activeAction(), nullptr) << entry;
    ASSERT_EQ(menu.activeAction()->objectName(), entry);
    QTest::keyClick(&menu, Qt::Key_Return);
}

TEST_F(SearchWindowTest, TheHeaderMenuOpensByKeysOnTheCurrentCellsColumn)
{
    InSearch = [&](TfrmEQsearch& search) {
        vardomel::DataGrid& grid = search.Grid();
        vardomel::DataGridModel& model = grid.Model();
        QTreeView& view = grid.View();
        const int nameColumn = int(Captions(search).indexOf("Name"));
        const int typeColumn = int(Captions(search).indexOf("Type"));
        ASSERT_GE(model.ShownRowCount(), 3);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&search));
        view.setFocus();
        // Down gives the grid a current cell; Right then moves across until the Name column. The
        // loop ends early if there is no current column, and the assertion inside stops it if
        // Right gets stuck.
        QTest::keyClick(&view, Qt::Key_Down);
        while (grid.CurrentColumn() != nameColumn && grid.CurrentColumn() >= 0) {
            const int before = grid.CurrentColumn();
            QTest::keyClick(&view, Qt::Key_Right);
            ASSERT_NE(grid.CurrentColumn(), before) << "Right does not reach the Name column";
        }
        const auto names = [&] {
            QStringList shown;
            for (int row = 0; row < model.ShownRowCount(); ++row)
                shown << Cell(search, row, "$0Name");
            return shown;
        };

        // The Menu key: sort descending.
        InNextMenu(search, [](QMenu& menu) {
            EXPECT_EQ(menu.objectName(), "GridHeaderMenu");
            ChooseByKeys(menu, "GridSortDescending");
        });
        // The Menu key opens the header menu for the current cell's column; GridSortDescending
        // must leave the names in case-insensitive descending order.
        QTest::keyClick(&view, Qt::Key_Menu);
        QStringList descending = names();
        std::sort(descending.begin(), descending.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) > 0;
        });
        EXPECT_EQ(names(), descending);
        EXPECT_EQ(grid.CurrentColumn(), nameColumn) << "the current cell stays in its column";

        // Shift+F10 on the Type column: group by it, then filter it through the filter list.
        QTest::keyClick(&view, Qt::Key_Right);
        QTest::keyClick(&view, Qt::Key_Right);
        ASSERT_EQ(grid.CurrentColumn(), typeColumn);
        InNextMenu(search, [](QMenu& menu) { ChooseByKeys(menu, "GridGroup"); });
        QTest::keyClick(&view, Qt::Key_F10, Qt::ShiftModifier);
        EXPECT_EQ(model.GroupColumns(), std::vector<int>{typeColumn});

        QString chosen;
        // The inner timer is queued before GridFilter is chosen, so it fires inside the value menu
        // that this choice opens.
        InNextMenu(search, [&](QMenu& menu) {
            InNextMenu(search, [&](QMenu& values) {
                EXPECT_EQ(values.objectName(), "GridFilterMenu");
                // The first Down reaches the "(All)" entry and the second the first real value,
                // whose item data is the filter text.
                QTest::keyClick(&values, Qt::Key_Down); // "(All)"
                QTest::keyClick(&values, Qt::Key_Down); // the first value
                chosen = values.activeAction() ? values.activeAction()->data().toString() : "";
                QTest::keyClick(&values, Qt::Key_Return);
            });
            ChooseByKeys(menu, "GridFilter");
        });
        QTest::keyClick(&view, Qt::Key_Menu);
        ASSERT_FALSE(chosen.isEmpty());
        EXPECT_EQ(model.ColumnFilter(typeColumn), std::optional<QString>(chosen));
        // Every shown row now carries the chosen type, and no pop-up is left open.
        for (int row = 0; row < model.ShownRowCount(); ++row)
            EXPECT_EQ(Cell(search, row, "$0Type"), chosen);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    };
    SearchIn(kNorda);
}

TEST_F(SearchWindowTest, TheSettingsMenuSortsGroupsAndFiltersTheCurrentCellsColumn)
{
    InSearch = [&](TfrmEQsearch& search) {
        vardomel::DataGrid& grid = search.Grid();
        vardomel::DataGridModel& model = grid.Model();
        auto* settings = search.findChild<QMenu*>("mniSettings");
        ASSERT_NE(settings, nullptr);
        QStringList entries;
        for (const QAction* entry : settings->actions())
            entries << entry->objectName();
        for (const char* command : {"GridSortAscending", "GridSortDescending", "GridGroup",
                                    "GridFilter", "mniShowFields"})
            EXPECT_TRUE(entries.contains(QLatin1String(command))) << command;

        const QList<QAction*> actions = settings->actions();
        // Relies on each name having been found in the list above, since the end iterator is
        // dereferenced without a check.
        const auto entry = [&](const char* name) {
            return *std::find_if(actions.begin(), actions.end(),
                                 [&](QAction* a) { return a->objectName() == name; });
        };
        // Emitting aboutToShow by hand lets the menu update its entries' enabled state and texts
        // without being opened.
        Q_EMIT settings->aboutToShow();
        EXPECT_FALSE(entry("GridSortAscending")->isEnabled()) << "no current cell, no column";

        const int sizeColumn = int(Captions(search).indexOf("Size"));
        // With the current cell in the Size column, the column entries act on Size.
        grid.View().setCurrentIndex(model.index(0, sizeColumn));
        Q_EMIT settings->aboutToShow();
        EXPECT_TRUE(entry("GridSortAscending")->isEnabled());
        entry("GridSortAscending")->trigger();
        EXPECT_EQ(model.SortColumns(), (std::vector<vardomel::DataGridModel::SortColumn>{
                                           {sizeColumn, Qt::AscendingOrder}}));
        EXPECT_EQ(entry("GridGroup")->text(), "Group by this column");
        entry("GridGroup")->trigger();
        EXPECT_EQ(model.GroupColumns(), std::vector<int>{sizeColumn});
        Q_EMIT settings->aboutToShow();
        // Once the column is grouped, the same entry reads "Ungroup" and removes the grouping.
        EXPECT_EQ(entry("GridGroup")->text(), "Ungroup");
        entry("GridGroup")->trigger();
        EXPECT_TRUE(model.GroupColumns().empty());

        // GridFilter opens the value menu, so the keys that pick the first value after "(All)" are
        // queued before the trigger.
        InNextMenu(search, [](QMenu& values) {
            QTest::keyClick(&values, Qt::Key_Down);
            QTest::keyClick(&values, Qt::Key_Down);
            QTest::keyClick(&values, Qt::Key_Return);
        });
        entry("GridFilter")->trigger();
        EXPECT_TRUE(model.ColumnFilter(sizeColumn).has_value());
    };
    SearchIn(kNorda);
}

TEST_F(SearchWindowTest, SelectMakesTheRowsDocumentCurrentInTheMainWindow)
{
    int contractId = -1;
    InSearch = [&](TfrmEQsearch& search) {
        contractId = Cell(search, 0, "$0ID").toInt();
        // Moves the grid to the row whose key column holds the contract's ID. The button then
        // hands that row back to the main window, which selects the document and its folder.
        search.Grid().LocateKey(search.Grid().KeyColumn(), contractId);
        search.findChild<QPushButton*>("SeSkinButton2")->click();
    };
    SearchContracts();
    EXPECT_EQ(Cache->CurrentDocument.DOCID, contractId);
    EXPECT_EQ(Cache->CurrentFolder.FOLDCODE.str(), "2024");
}

TEST_F(SearchWindowTest, ASavedResultSetLoadsBackThroughLoadSnapshot)
{
    InSearch = [&](TfrmEQsearch& search) { ClickIn(search, "btnSaveData"); };
    SearchContracts();
    const QString dataset = About().SnapshotsFolder + "Dataset.dxm";
    // Saving a result set proposes Dataset.dxm in the snapshots folder, shown under the dialog's
    // heading line.
    EXPECT_EQ(SaveDialogLines, (QStringList{"Dataset wil be saved as", dataset}));
    ASSERT_TRUE(QFile::exists(dataset));

    OpenAnswer = dataset;
    int rows = 0;
    QStringList captions;
    InSearch = [&](TfrmEQsearch& search) {
        rows = search.Grid().Model().ShownRowCount();
        captions = Captions(search);
    };
    // Load snapshot from the main window proposes the saved file and opens a second search window,
    // holding the same single row and the attribute columns.
    Click("btnRestoreData");
    EXPECT_EQ(SearchRuns, 2);
    EXPECT_EQ(OpenProposals.last(), dataset);
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(captions.contains("Contract no."));
}

TEST_F(SearchWindowTest, AFileThatIsNoResultSetIsRefusedByNameAndTheGridKeepsItsRows)
{
    QFile truncated(Dir.filePath("Truncated.dxm"));
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    truncated.write("<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    truncated.close();
    // Two files are refused: a table file that is no result set, and a result set cut off inside
    // its field list.
    const QStringList refused{Dir.filePath("DBfiles/FOLDERS.xml"), truncated.fileName()};
    InSearch = [&](TfrmEQsearch& search) {
        for (const QString& path : refused) {
            OpenAnswer = path;
            Boxes.clear();
            ClickIn(search, "btnRestoreData");
            // Each refusal shows exactly one box naming the file, and the grid keeps the contract
            // row it had.
            ASSERT_EQ(Boxes.size(), 1u) << path.toStdString();
            EXPECT_TRUE(Boxes[0].Text.contains(QFileInfo(path).fileName()))
                << Boxes[0].Text.toStdString();
            EXPECT_EQ(search.Grid().Model().ShownRowCount(), 1);
            EXPECT_EQ(Cell(search, 0, "$0Name"), "Supply contract");
        }
        OpenAnswer.clear();
        // An empty answer acts as a cancelled file dialog: no box and no change to the rows.
        ClickIn(search, "btnRestoreData"); // cancelled: nothing happens
        EXPECT_EQ(search.Grid().Model().ShownRowCount(), 1);
    };
    SearchContracts();

    // From the main window a refused file shows no window.
    OpenAnswer = refused[0];
    Click("btnRestoreData");
    EXPECT_EQ(SearchRuns, 1);
}

TEST_F(SearchWindowTest, ACancelledSearchShowsNothingAndKeepsThePreviousResultSet)
{
    SearchContracts();
    // Remembers the local table of the first search, so the cancelled second search can be shown
    // to keep the very same object and row count.
    const vardomel::Table& previous = vardomel::Program().dmXdb->LocalTable();
    const int previousRows = previous.RowCount();
    ASSERT_GT(previousRows, 0);

    InProgress = [](TdlgSearchProgress& progress) {
        progress.findChild<QPushButton*>("btnCancel")->click();
        return progress.result();
    };
    Click("btnFind");
    // Both searches opened a progress dialog, but only the first opened a window.
    EXPECT_EQ(ProgressRuns, 2);
    EXPECT_EQ(SearchRuns, 1) << "no window after a cancel";
    EXPECT_EQ(&vardomel::Program().dmXdb->LocalTable(), &previous);
    EXPECT_EQ(previous.RowCount(), previousRows);
    EXPECT_FALSE(Cache->Busy);
}

TEST_F(SearchWindowTest, WhileTheSearchRunsTheSessionIsBusyAndCommandsAreRefused)
{
    // While the progress dialog is up the session is busy. A second Find and Load snapshot are
    // both refused: no new progress dialog and no file dialog.
    InProgress = [&](TdlgSearchProgress& progress) {
        EXPECT_TRUE(Cache->Busy);
        Click("btnFind"); // refused: no second search starts
        Click("btnRestoreData");
        EXPECT_EQ(ProgressRuns, 1);
        EXPECT_TRUE(OpenProposals.isEmpty()) << "Load snapshot refused too";
        return progress.exec();
    };
    SearchContracts();
    EXPECT_FALSE(Cache->Busy);
}

TEST_F(SearchWindowTest, LayoutsAreSavedListedAndDeletedWithoutTouchingOtherSettings)
{
    // A value in another section, which saving and deleting layouts must leave alone.
    Settings().WriteString("NLS", "NlsID", "0");
    InSearch = [&](TfrmEQsearch& search) {
        // Column 4 is Type; the second save below groups by column 2, Name, so the stored "$0Name"
        // proves that saving again overwrote the layout.
        search.Grid().Model().SetGroupColumns({4});
        TypeLayoutName(search, "  By type ");
        ClickIn(search, "btnSaveLAyas");
        auto* box = search.findChild<QComboBox*>("cbxLayouts");
        // The name is trimmed, so "  By type " is saved as "By type"; the box now holds the
        // default entry and the new layout.
        EXPECT_EQ(box->currentText(), "By type");
        EXPECT_EQ(box->count(), 2);

        // Saving again overwrites and keeps the list.
        search.Grid().Model().SetGroupColumns({2});
        ClickIn(search, "btnSaveLAyas");
        EXPECT_EQ(box->count(), 2);

        const int boxesBefore = int(Boxes.size());
        TypeLayoutName(search, "<Default>");
        ClickIn(search, "btnSaveLAyas");
        EXPECT_EQ(int(Boxes.size()), boxesBefore) << "the default name is ignored silently";
        // Six names are refused, each with one box: names of existing settings sections, and names
        // holding "=", "]" or a backslash.
        for (const char* clash : {"clientMRU", "NLS", "GridQuotSettings", "a=b", "x]", "a\\b"}) {
            TypeLayoutName(search, clash);
            ClickIn(search, "btnSaveLAyas");
        }
        EXPECT_EQ(int(Boxes.size()), boxesBefore + 6);

        vardomel::IniFile file = Settings();
        // GridSettings lists the layout names, and each layout keeps its settings in a section of
        // its own name.
        EXPECT_EQ(file.ReadSection("GridSettings"), QStringList{"By type"});
        EXPECT_EQ(file.ReadString("By type", "Grouping"), "$0Name");
        EXPECT_EQ(file.ReadString("NLS", "NlsID"), "0");
        EXPECT_FALSE(file.SectionExists("<Default>"));

        // Delete asks first; Abort keeps it, Yes removes it all.
        box->setCurrentIndex(1);
        // Answers holds the reply to the confirmation. Abort keeps the layout; Yes removes every
        // section beginning with its name and its GridSettings entry, and the box returns to the
        // default.
        Answers = {int(Box::AnswerAbort)};
        ClickIn(search, "btnDelLayout");
        EXPECT_TRUE(Settings().SectionExists("By type"));
        Answers = {int(Box::AnswerYes)};
        ClickIn(search, "btnDelLayout");
        EXPECT_EQ(box->currentIndex(), 0);
        for (const QString& section : Settings().ReadSections())
            EXPECT_FALSE(section.startsWith("By type")) << section.toStdString();
        EXPECT_TRUE(Settings().ReadSection("GridSettings").isEmpty());
        EXPECT_EQ(Settings().ReadString("NLS", "NlsID"), "0");
    };
    SearchContracts();
}

TEST_F(SearchWindowTest, TheRememberedLayoutIsSelectedAndAppliedWhenTheWindowOpens)
{
    // Sets up one layout, "Grouped", that groups by $0Type.
    vardomel::IniFile file = Settings();
    file.WriteString("GridSettings", "Grouped", "");
    file.WriteString("Grouped", "Grouping", "$0Type");
    // " grouped", with a leading blank and lower case, still selects "Grouped" and applies its
    // grouping. "Gone" names no layout and falls back to "<Default>" with no grouping.
    for (const auto& [mru, expected] :
         {std::pair{" grouped", "Grouped"}, std::pair{"Gone", "<Default>"}}) {
        file.WriteString("clientMRU", "MRUlayout", mru);
        QString selected;
        std::vector<int> grouping;
        InSearch = [&](TfrmEQsearch& search) {
            selected = search.findChild<QComboBox*>("cbxLayouts")->currentText();
            grouping = search.Grid().Model().GroupColumns();
        };
        // SearchIn expects exactly one run, so the counter is reset for each pass.
        SearchRuns = 0;
        SearchContracts();
        EXPECT_EQ(selected, expected);
        EXPECT_EQ(grouping.empty(), QString(expected) == "<Default>");
    }
}

TEST_F(SearchWindowTest, ReportsGoWhereTheSaveDialogSaysAndNowhereWhenCancelled)
{
    InSearch = [&](TfrmEQsearch& search) {
        // Cancelling the save dialog writes nothing; the dialog had proposed Report.txt in the
        // reports folder.
        SaveDialogAnswer = QDialog::Rejected;
        ClickIn(search, "btnSaveTxt");
        EXPECT_EQ(SaveDialogLines,
                  (QStringList{"Report wil be saved as", About().ReportsFolder + "Report.txt"}));
        EXPECT_FALSE(QFile::exists(About().ReportsFolder + "Report.txt"));

        SaveDialogAnswer = QDialog::Accepted;
        // Both targets lie in folders that do not exist yet, and the reports must be written there
        // anyway.
        SaveTarget = Dir.filePath("new/folder/report.txt");
        ClickIn(search, "mniSaveTxt");
        SaveTarget = Dir.filePath("new/report.xlsx");
        ClickIn(search, "btnSaveXls");
        EXPECT_TRUE(SaveDialogLines[1].endsWith("Report.xlsx"));
    };
    SearchContracts();
    // An .xlsx file is a ZIP package, so it starts with "PK".
    EXPECT_TRUE(ReadText(Dir.filePath("new/report.xlsx")).startsWith("PK"));
    const QString text = ReadText(Dir.filePath("new/folder/report.txt"));
    // The text report wraps each cell in bars and separates cells with tabs, starting with the
    // captions.
    EXPECT_TRUE(text.startsWith("|Path|\t|ID|\t|Name|")) << text.toStdString();
    EXPECT_TRUE(text.contains("|./2024/|\t|")) << text.toStdString();
}

} // namespace

namespace {

TEST_F(SearchWindowTest, ColumnChooserToolBarAndAutomaticWidthFollowTheirToggles)
{
    InSearch = [&](TfrmEQsearch& search) {
        auto* chooser = search.findChild<QTreeWidget*>("TLCustomize");
        auto* panel = search.findChild<QWidget*>("pnlFields");
        QAction* menuItem = search.findChild<QAction*>("mniShowFields");
        // The chooser lists one row per grid column.
        ASSERT_EQ(chooser->topLevelItemCount(), search.Grid().Model().columnCount());
        EXPECT_FALSE(panel->isVisible());

        // The toolbar button and the menu item toggle the same panel, and the item's text follows
        // the panel.
        ClickIn(search, "btnShowFields");
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(menuItem->text(), "Hide column set");
        ClickIn(search, "mniShowFields");
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(menuItem->text(), "Show column set");

        QTreeWidgetItem* name = chooser->topLevelItem(2);
        ASSERT_EQ(name->text(0), "Name");
        // Unchecking the Name row hides grid column 2, and the row's text reads "False"; checking
        // it shows the column again.
        name->setCheckState(1, Qt::Unchecked);
        EXPECT_FALSE(search.Grid().ColumnVisible(2));
        EXPECT_EQ(chooser->topLevelItem(2)->text(1), "False");
        chooser->topLevelItem(2)->setCheckState(1, Qt::Checked);
        EXPECT_TRUE(search.Grid().ColumnVisible(2));

        auto* bar = search.findChild<QWidget*>("barButtons");
        ClickIn(search, "mniShowToolbar");
        EXPECT_FALSE(bar->isVisible());
        EXPECT_EQ(search.findChild<QAction*>("mniShowToolbar")->text(), "Show toolbar");

        const bool autoWidth = search.Grid().AutoWidth();
        // The autosize button flips the grid's automatic width, whichever state it started in.
        ClickIn(search, "btnAutosize");
        EXPECT_NE(search.Grid().AutoWidth(), autoWidth);
    };
    SearchContracts();
}

TEST_F(SearchWindowTest, ACrpArchiveShowsOnlyTheGeneralColumnsAndNarrowBands)
{
    // With this database kind only the five general columns are built, and bands 1 and 2 shrink to
    // the hidden band width.
    vardomel::Program().AboutBox->DatabaseKind = "CRP";
    InSearch = [&](TfrmEQsearch& search) {
        EXPECT_EQ(Captions(search), (QStringList{"Path", "ID", "Name", "Size", "Type"}));
        EXPECT_EQ(search.Grid().BandWidth(1), TfrmEQsearch::kHiddenBandWidth);
        EXPECT_EQ(search.Grid().BandWidth(2), TfrmEQsearch::kHiddenBandWidth);
        EXPECT_EQ(search.Grid().Model().ShownRowCount(), 1);
    };
    SearchContracts();
}

TEST_F(SearchWindowTest, TheSaveDialogChoosesAFileOrADirectory)
{
    const TLvwSubs& lvwSubs = *vardomel::Program().LvwSubs;
    Tdlgsave files(lvwSubs, About().WorkFolder);
    EXPECT_EQ(files.Mode(), 0);
    files.SetMemoLines({"Report wil be saved as", "/somewhere/Report.htm"});
    OpenAnswer = Dir.filePath("chosen.htm");
    files.btnSelectFileClick();
    EXPECT_EQ(files.MemoLine(1), Dir.filePath("chosen.htm"));
    EXPECT_EQ(OpenProposals.last(), "/somewhere/Report.htm");
    OpenAnswer.clear();
    files.btnSelectFileClick(); // cancelled
    EXPECT_EQ(files.MemoLine(1), Dir.filePath("chosen.htm"));

    Tdlgsave folders(lvwSubs, About().WorkFolder);
    folders.SetMemoLines({"Folder", "2024", "wil be saved in the directory"});
    folders.SetDirectory(Dir.filePath("no such folder"));
    folders.SetMode(Tdlgsave::kDirectoryMode);
    EXPECT_EQ(folders.Directory(), About().WorkFolder);
    EXPECT_EQ(folders.MemoLine(3), About().WorkFolder);
    EXPECT_EQ(folders.findChild<QPushButton*>("OKBtn")->text(), "Export");
    EXPECT_EQ(folders.findChild<QPushButton*>("btnSelectFile")->text(), "Select directory");

    OpenAnswer = Dir.path();
    folders.btnSelectFileClick();
    EXPECT_EQ(folders.Directory(), Dir.path() + "/");
    EXPECT_EQ(folders.MemoLine(3), Dir.path() + "/");
    EXPECT_EQ(folders.MemoLine(1), "2024");
    OpenAnswer = Dir.filePath("missing");
    folders.btnSelectFileClick();
    EXPECT_EQ(folders.Directory(), Dir.path() + "/");
}

} // namespace
