// The payments window's grid tools on the demo archive (one domain, NORDA): layouts kept in
// the window's own sections of the settings file, the column chooser and view toggles,
// reports and the grid saved as a dataset, and Load dataset. None of them writes to the
// archive.

#include "tests/billingwindows/billingfixture.h"

#include "client/common/program.h"
#include "client/dialogs/uDlgsave.h"
#include "client/dialogs/uFrmPayments.h"
#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uDmFiles.h"
#include "data/uPaymentLog.h"
#include "data/uPaymentLogs.h"
#include "data/ulpkgArch.h"
#include "platform/core/messageseam.h"
#include "platform/ini/inifile.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/filedialogseam.h"
#include "platform/ui/listconventions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

using namespace vardomel;

namespace {

namespace Box = vardomel::MessageBoxSeam;

// The department id of the domain NORDA in the demo archive.
constexpr int kNorda = 101;

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    // An empty array stands for a file that cannot be opened, so a missing report fails the
    // content checks instead of aborting.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PaymentsGridToolsTest : public BillingWindowTest
{
protected:
    void SetUp() override
    {
        AdminWindowTest::SetUp();
        LogOnAsAdmin();
        // Replaces the fixture's message box handler. Every box is answered with the first entry
        // of Answers, or OK when Answers is empty. Entries are never removed, so one answer serves
        // each later box too.
        Box::Install([this](const QString& text, int type, int buttons) {
            Boxes.push_back({text, type, buttons});
            return Answers.empty() ? int(Box::AnswerOk) : Answers.front();
        });
        // Save dialogs are never shown. Their two memo lines are recorded, and the second line
        // (the path) is swapped for SaveTarget when one is set. SaveDialogAnswer is returned as
        // the user's choice, while any other dialog really runs.
        vardomel::ModalSeam::Install([this](QDialog& dialog) {
            auto* save = qobject_cast<Tdlgsave*>(&dialog);
            if (!save)
                return dialog.exec();
            SaveDialogLines = save->MemoLines();
            if (!SaveTarget.isEmpty())
                save->SetMemoLines({SaveDialogLines.value(0), SaveTarget});
            return SaveDialogAnswer;
        });
        FileDialogSeam::Install([this](const FileDialogSeam::Request& request) {
            // Every folder the file dialog proposes is recorded. An empty OpenAnswer returns no
            // selection, which the window treats as a cancel.
            OpenProposals << request.folder;
            return OpenAnswer.isEmpty() ? QStringList() : QStringList{OpenAnswer};
        });
    }

    void TearDown() override
    {
        // The window goes first, then the file dialog handler is cleared, before the base
        // teardown.
        Payments.reset();
        FileDialogSeam::Install({});
        AdminWindowTest::TearDown();
    }

    void Open()
    {
        // Any earlier window is discarded, so each Open reads the settings and the archive afresh.
        // Showing the window makes the isVisible checks meaningful.
        Payments.reset();
        const ProgramObjects& program = Program();
        Payments =
            std::make_unique<TfrmPayments>(*program.frmArchParameters, *program.lpkgArch,
                                           *program.dmXdb, *program.AboutBox, *program.LvwSubs);
        Payments->LoadPayments(kNorda);
        Payments->show();
    }

    void Trigger(const char* name)
    {
        QAction* action = Payments->findChild<QAction*>(QLatin1String(name));
        // A failed assertion here ends only this helper, not the calling test.
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }

    QComboBox& LayoutBox() { return *Payments->findChild<QComboBox*>("cbxLayouts"); }

    void SaveLayoutAs(const QString& name)
    {
        // Index 0 is the default entry. Selecting it first makes the typed name a new layout
        // rather than a rename.
        LayoutBox().setCurrentIndex(0);
        LayoutBox().setEditText(name);
        Trigger("btnSaveLAyas");
    }

    const TAboutBox& About() const { return *Program().AboutBox; }
    // Builds a new IniFile on the settings path at each call.
    IniFile Settings() const { return IniFile(About().SettingsFile); }

    // Each row: RecordNo, payment method, amount paid.
    static QStringList Rows(const Table& table)
    {
        QStringList rows;
        // Visits only live slots, from NextLiveSlot(0) up to SlotCount. One log row gives the
        // entry "101001 Visa 12.5".
        for (int slot = table.NextLiveSlot(0); slot < table.SlotCount();
             slot = table.NextLiveSlot(slot + 1)) {
            QStringList cells;
            for (const char* field : {"RecordNo", "PaymentMethod", "AmountPaid"})
                cells << table.AsText(slot, table.RequireField(QString::fromLatin1(field)));
            rows << cells.join(' ');
        }
        return rows;
    }
    // GridRows reads the local table behind the grid, while LogRows reads the first log the window
    // loaded for the domain. The two can differ after Load dataset.
    QStringList GridRows() const { return Rows(Program().dmXdb->LocalTable()); }
    QStringList LogRows() const { return Rows(*Payments->DomainLogs().at(0).log); }

    // Stores a log of one period paid by this method in NORDA's accounting document, as
    // another session would, and lets the session read it.
    void StoreLog(const QString& method, double paid)
    {
        // The packet is written for NORDA and read back, its first row is edited, and the result
        // is streamed into the buffer. It is then uploaded as the accounting document's body, and
        // the session data is reloaded so the cache sees it.
        std::unique_ptr<Table> log = ReadPaymentLog(WritePaymentPacket(kNorda, "NORDA").toUtf8());
        ASSERT_NE(log, nullptr);
        const int slot = log->NextLiveSlot(0);
        log->SetText(slot, log->RequireField(u"PaymentMethod"), method);
        log->SetFloat(slot, log->RequireField(u"AmountPaid"), paid);
        const QByteArray packet = log->SaveToBytes();
        ASSERT_GT(Program().lpkgArch->StreamToBuffer(&packet), 0);
        ASSERT_GT(Program().lpkgArch->UploadBody(AccountId(), "XML", TlpkgArch::DocumentBody), 0);
        Cache->LoadSessionData();
    }

    int AccountId() const
    {
        // Looks for a system document of kind 301 filed under NORDA's folder. It returns -1 when
        // there is none, and an upload to that id would then fail the ASSERT above.
        for (const auto& document : Cache->SystemDocumentCache)
            if (document->DOCKINDID == 301 && document->DOCFOLDID == kNorda)
                return document->DOCID;
        return -1;
    }

    // Every file of the archive (tables and bodies) with a digest of its bytes; the
    // program's settings, reports and work folders are left out.
    std::map<QString, QByteArray> ArchiveFiles() const
    {
        std::map<QString, QByteArray> files;
        // Walks every file, hidden ones included, in all subfolders. Each is keyed by its path
        // relative to the archive and mapped to an MD5 digest. Comparing two of these maps shows
        // that no archive file was added, removed or changed.
        QDirIterator it(Dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(Dir.path()).relativeFilePath(path);
            if (relative.startsWith("Admin/") || relative.startsWith("Reports/") ||
                relative.startsWith("out/") || relative.startsWith("Atmp/") ||
                relative.startsWith("AWork/") || relative.startsWith("SnapShots/"))
                continue;
            files[relative] = QCryptographicHash::hash(ReadBytes(path), QCryptographicHash::Md5);
        }
        return files;
    }

    std::unique_ptr<TfrmPayments> Payments;
    // The reply to every message box; it is OK while this is empty.
    std::vector<int> Answers;
    int SaveDialogAnswer = QDialog::Accepted;
    // When empty, the save dialog's proposed path is kept.
    QString SaveTarget;
    QStringList SaveDialogLines;
    // Empty means the open dialog is cancelled.
    QString OpenAnswer;
    QStringList OpenProposals;
};

TEST_F(PaymentsGridToolsTest, LayoutsAreKeptInThePaymentsOwnSections)
{
    IniFile file = Settings();
    // A layout of the search window, in the GridSettings section, is written before opening. This
    // shows that the payments window lists only its own GridQuotSettings section.
    file.WriteString("GridSettings", "By type", "");
    file.WriteString("By type", "Grouping", "$0Type");
    Open();
    EXPECT_EQ(LayoutBox().currentText(), "<DefaultQuot>");
    EXPECT_EQ(LayoutBox().count(), 1) << "the search window's layouts are not listed";

    const DataGridModel& model = Payments->Grid().Model();
    Payments->Grid().Model().SetGroupColumns({model.FieldColumn("PaymentMethod")});
    // The name's surrounding spaces are trimmed. The grouping is stored as the field name,
    // PaymentMethod.
    SaveLayoutAs("  By method ");
    EXPECT_EQ(LayoutBox().currentText(), "By method");
    EXPECT_EQ(LayoutBox().count(), 2);
    EXPECT_EQ(Settings().ReadSection("GridQuotSettings"), QStringList{"By method"});
    EXPECT_EQ(Settings().ReadString("By method", "Grouping"), "PaymentMethod");
    // The search window's section is left as it was.
    EXPECT_EQ(Settings().ReadSection("GridSettings"), QStringList{"By type"});

    // The default names are ignored silently; a search layout's name is refused.
    for (const char* ignored : {"<DefaultQuot>", "<Default>"})
        SaveLayoutAs(ignored);
    EXPECT_TRUE(Boxes.empty());
    SaveLayoutAs("By type");
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Settings().ReadSection("GridQuotSettings"), QStringList{"By method"});
    EXPECT_EQ(Settings().ReadString("By type", "Grouping"), "$0Type");

    // The remembered layout is selected and applied when the window opens.
    for (const auto& [mru, expected] :
         {std::pair{" by METHOD", "By method"}, std::pair{"By type", "<DefaultQuot>"}}) {
        Settings().WriteString("clientMRU", "MRUlayout", mru);
        Open();
        EXPECT_EQ(LayoutBox().currentText(), expected);
        EXPECT_EQ(Payments->Grid().Model().GroupColumns().empty(),
                  QString(expected) == "<DefaultQuot>");
    }

    // Delete asks first, Abort the default; only Yes removes the layout and selects the
    // default entry.
    LayoutBox().setCurrentIndex(1);
    Answers = {int(Box::AnswerAbort)};
    Boxes.clear();
    Trigger("btnDelLayout");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "You are about to delete layout \"By method\"");
    // Yes and Abort are offered, with Abort as the default button.
    EXPECT_EQ(Boxes[0].Buttons, Box::Yes | Box::Abort | Box::DefaultButton(Box::Abort));
    EXPECT_TRUE(Settings().SectionExists("By method"));
    Answers = {int(Box::AnswerYes)};
    Trigger("btnDelLayout");
    EXPECT_EQ(LayoutBox().currentIndex(), 0);
    EXPECT_FALSE(Settings().SectionExists("By method"));
    EXPECT_TRUE(Settings().ReadSection("GridQuotSettings").isEmpty());
    EXPECT_EQ(Settings().ReadString("By type", "Grouping"), "$0Type");
}

// The layout commands are in the Settings menu too, where the keys reach them.
TEST_F(PaymentsGridToolsTest, TheSettingsMenuSavesRefreshesAndDeletesLayouts)
{
    Open();
    auto* settings = Payments->findChild<QMenu*>("mniSettings");
    ASSERT_NE(settings, nullptr);
    QStringList entries;
    for (const QAction* action : settings->actions())
        entries << action->objectName();
    // Only the first three entries are checked, in this order.
    EXPECT_EQ(entries.mid(0, 3), (QStringList{"mniSavalayas", "mniDelLayout", "mniRefresh"}));

    DataGridModel& model = Payments->Grid().Model();
    const std::vector<int> byMethod = {model.FieldColumn("PaymentMethod")};
    model.SetGroupColumns(byMethod);
    LayoutBox().setCurrentIndex(0);
    LayoutBox().setEditText("By method");
    Trigger("mniSavalayas");
    EXPECT_EQ(Settings().ReadSection("GridQuotSettings"), QStringList{"By method"});

    // Clearing the grouping and then refreshing re-applies the stored layout that is selected in
    // the box.
    model.SetGroupColumns({});
    Trigger("mniRefresh");
    EXPECT_EQ(model.GroupColumns(), byMethod);

    Answers = {int(Box::AnswerYes)};
    Trigger("mniDelLayout");
    EXPECT_TRUE(Settings().ReadSection("GridQuotSettings").isEmpty());
}

TEST_F(PaymentsGridToolsTest, ChooserToolBarAndAutomaticWidthFollowTheirCommands)
{
    Open();
    auto* panel = Payments->findChild<QWidget*>("pnlFields");
    auto* chooser = Payments->findChild<QTreeWidget*>("TLCustomize");
    // The chooser has one row per grid column.
    ASSERT_EQ(chooser->topLevelItemCount(), Payments->Grid().Model().columnCount());
    EXPECT_FALSE(Payments->findChild<QAction*>("btnShowFields")->isVisible());

    Trigger("mniShowFields");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(Payments->findChild<QAction*>("mniShowFields")->text(), "Hide column set");

    // The log's administrative columns start hidden; the chooser shows them.
    QTreeWidgetItem* recordNo = chooser->topLevelItem(0);
    ASSERT_EQ(recordNo->text(0), "RecordNo");
    // The second column shows whether the grid column is visible, as the text "True" or "False".
    EXPECT_EQ(recordNo->text(1), "False");
    recordNo->setCheckState(1, Qt::Checked);
    EXPECT_TRUE(Payments->Grid().ColumnVisible(0));

    // Each of the two commands flips automatic width on its own.
    for (const char* command : {"btnAutosize", "btnAutSize"}) {
        const bool autoWidth = Payments->Grid().AutoWidth();
        Trigger(command);
        EXPECT_NE(Payments->Grid().AutoWidth(), autoWidth) << command;
    }
    // Hiding the toolbar also changes the menu entry's text to offer showing it again.
    Trigger("mniShowToolbar");
    EXPECT_FALSE(Payments->findChild<QToolBar*>("barButtons")->isVisible());
    EXPECT_EQ(Payments->findChild<QAction*>("mniShowToolbar")->text(), "Show toolbar");
}

// By keys: Space on a row of the column set shows a hidden column and hides it again, with
// the current row staying where it is.
TEST_F(PaymentsGridToolsTest, SpaceInTheColumnSetTogglesTheCurrentRowsColumn)
{
    // The application's list conventions are installed before the window opens.
    vardomel::InstallListConventions(*qApp);
    Open();
    Trigger("mniShowFields");
    auto* chooser = Payments->findChild<QTreeWidget*>("TLCustomize");
    QTreeWidgetItem* recordNo = chooser->topLevelItem(0);
    ASSERT_EQ(recordNo->text(0), "RecordNo");
    ASSERT_FALSE(Payments->Grid().ColumnVisible(0));
    chooser->setFocus();
    chooser->setCurrentItem(recordNo, 0);

    // The chooser is filled afresh after each change: its rows are read anew.
    for (const bool shown : {true, false}) {
        QTest::keyClick(chooser, Qt::Key_Space);
        EXPECT_EQ(Payments->Grid().ColumnVisible(0), shown);
        QTreeWidgetItem* current = chooser->currentItem();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->text(0), "RecordNo");
        EXPECT_EQ(current->text(1), shown ? "True" : "False");
    }
}

// By keys: the Settings menu sorts, groups and filters the current cell's column, and the
// header menu the Menu key opens ends with the column set.
TEST_F(PaymentsGridToolsTest, TheSettingsMenuAndTheMenuKeyReachTheColumnCommands)
{
    using Command = vardomel::DataGrid::ColumnCommand;
    Open();
    vardomel::DataGrid& grid = Payments->Grid();
    auto* settings = Payments->findChild<QMenu*>("mniSettings");
    ASSERT_NE(settings, nullptr);
    for (Command command :
         {Command::SortAscending, Command::SortDescending, Command::Group, Command::Filter})
        EXPECT_TRUE(settings->actions().contains(grid.ColumnAction(command)));

    const int amount = grid.Model().FieldColumn(QStringLiteral("AmountPaid"));
    ASSERT_GE(amount, 0);
    ASSERT_GT(grid.Model().rowCount(), 0);
    // Making a cell in AmountPaid current is what the column commands act on, so sorting sorts
    // that column.
    grid.View().setCurrentIndex(grid.Model().index(0, amount));
    grid.ColumnAction(Command::SortDescending)->trigger();
    EXPECT_EQ(grid.Model().SortColumns(),
              (std::vector<vardomel::DataGridModel::SortColumn>{{amount, Qt::DescendingOrder}}));

    auto* panel = Payments->findChild<QWidget*>("pnlFields");
    ASSERT_FALSE(panel->isVisible());
    QString lastEntry;
    // The Menu key opens the header menu in a loop of its own, so the check is queued first and
    // runs inside that popup. Up from the top wraps round to the last entry, and Return triggers
    // it, which shows the column set.
    QTimer::singleShot(0, Payments.get(), [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, Qt::Key_Up); // from the top round to the last entry
        lastEntry = menu->activeAction() ? menu->activeAction()->objectName() : QString();
        QTest::keyClick(menu, Qt::Key_Return);
    });
    grid.View().setFocus();
    QTest::keyClick(&grid.View(), Qt::Key_Menu);
    EXPECT_EQ(lastEntry, "mniShowFields");
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(PaymentsGridToolsTest, ReportsAndTheDatasetGoWhereTheSaveDialogSays)
{
    Open();
    const auto archive = ArchiveFiles();

    // A rejected dialog still records its proposed path, but no report is written.
    SaveDialogAnswer = QDialog::Rejected;
    Trigger("btnSaveTxt");
    EXPECT_EQ(SaveDialogLines,
              (QStringList{"Report wil be saved as", About().ReportsFolder + "AdmReport.txt"}));
    EXPECT_FALSE(QFile::exists(About().ReportsFolder + "AdmReport.txt"));

    SaveDialogAnswer = QDialog::Accepted;
    SaveTarget = Dir.filePath("out/text/report.txt");
    Trigger("mniSaveTxt");
    const QString text = QString::fromUtf8(ReadBytes(SaveTarget));
    // The text report separates cells with tabs and puts bars around each one. Its first row names
    // the columns, and NORDA's row starts with its number and id, both 101.
    EXPECT_TRUE(text.startsWith("|CustNo|\t|DomainID|\t|DomainName|")) << text.toStdString();
    EXPECT_TRUE(text.contains("|101|\t|101|\t|NORDA|\t")) << text.toStdString();

    SaveTarget = Dir.filePath("out/report.xlsx");
    Trigger("btnSaveXls");
    EXPECT_EQ(SaveDialogLines.value(1), About().ReportsFolder + "AdmReport.xlsx");
    // An xlsx file is a zip archive, so it begins with "PK".
    EXPECT_TRUE(ReadBytes(SaveTarget).startsWith("PK"));

    // With no target, the dataset goes to the proposed Reports path. Removing it before each
    // command proves that this command wrote it.
    SaveTarget.clear();
    for (const char* command : {"btnSaveData", "mniSaveData"}) {
        QFile::remove(About().ReportsFolder + "AdmDataset.dxm");
        Trigger(command);
        EXPECT_EQ(SaveDialogLines, (QStringList{"Dataset wil be saved as",
                                                About().ReportsFolder + "AdmDataset.dxm"}));
        EXPECT_TRUE(QFile::exists(About().ReportsFolder + "AdmDataset.dxm")) << command;
    }
    EXPECT_TRUE(Boxes.empty());
    // Reports and datasets are written outside the archive, so no archive file changes.
    EXPECT_EQ(ArchiveFiles(), archive);
}

TEST_F(PaymentsGridToolsTest, LoadDatasetShowsTheFileAndReloadsTheLogsFromTheArchive)
{
    Open();
    // The dataset is saved before any log is stored, so it holds the default row, "101001 COD 0".
    Trigger("btnSaveData");
    const QString dataset = About().ReportsFolder + "AdmDataset.dxm";
    ASSERT_TRUE(QFile::exists(dataset));

    StoreLog("Visa", 12.5);
    Open();
    EXPECT_EQ(GridRows(), QStringList{"101001 Visa 12.5"});
    // This second log is stored without reopening the window, so only a fresh read from the
    // archive can show it.
    StoreLog("Check", 7);
    const auto archive = ArchiveFiles();

    OpenAnswer = dataset;
    // The dialog is proposed the dataset's path, and the dataset is then loaded.
    Trigger("CustomItem7");
    EXPECT_EQ(OpenProposals, QStringList{dataset});
    EXPECT_TRUE(Boxes.empty());
    // The grid shows the file's rows, while the window's logs are read again from the archive.
    EXPECT_EQ(GridRows(), QStringList{"101001 COD 0"}) << "the grid shows the file";
    EXPECT_EQ(LogRows(), QStringList{"101001 Check 7"}) << "the logs are read again";
    EXPECT_EQ(Payments->Grid().Model().ShownRowCount(), 1);
    EXPECT_EQ(ArchiveFiles(), archive);
}

TEST_F(PaymentsGridToolsTest, AFileThatHoldsNoPaymentsIsRefusedAndTheGridKeepsItsRows)
{
    // A packet cut off inside its metadata. A table of folders is refused the same way, since it
    // holds no payments.
    QFile truncated(Dir.filePath("out/Truncated.dxm"));
    ASSERT_TRUE(QDir().mkpath(Dir.filePath("out")));
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    truncated.write("<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    truncated.close();
    Open();
    const auto archive = ArchiveFiles();
    for (const QString& path : {Dir.filePath("DBfiles/FOLDERS.xml"), truncated.fileName()}) {
        OpenAnswer = path;
        Boxes.clear();
        Trigger("CustomItem7");
        // Each refusal shows exactly one box naming the file, and the grid keeps the row it had.
        ASSERT_EQ(Boxes.size(), 1u) << path.toStdString();
        EXPECT_TRUE(Boxes[0].Text.contains(QFileInfo(path).fileName()))
            << Boxes[0].Text.toStdString();
        EXPECT_EQ(GridRows(), QStringList{"101001 COD 0"});
        EXPECT_EQ(Payments->Grid().Model().ShownRowCount(), 1);
    }
    OpenAnswer.clear();
    Boxes.clear();
    // An empty OpenAnswer makes the dialog return no file.
    Trigger("CustomItem7"); // cancelled: nothing happens
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(GridRows(), QStringList{"101001 COD 0"});
    EXPECT_EQ(ArchiveFiles(), archive);
}

} // namespace
