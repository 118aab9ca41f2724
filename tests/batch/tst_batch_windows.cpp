/*
 * Drives the export and import batch windows as a user would, under the QApplication made in main.
 * Each test builds folders through the fixture, shows the window or clicks its buttons, and waits
 * for the BatchEnded signal. It then checks the files on disk, the log memo, button states and
 * texts. File and message dialogs go through seams that tests replace with lambdas. TearDown
 * clears the file dialog seam so that a replacement does not reach the next test.
 */
#include "batchfixture.h"

#include "client/dialogs/uFrmDB2explor.h"
#include "client/dialogs/uFrmExplor2DB.h"
#include "data/uTranslate.h"
#include "platform/core/messageseam.h"
#include "platform/ui/filedialogseam.h"
#include "platform/ui/formtranslation.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

class BatchWindows : public BatchFixture
{
protected:
    void TearDown() override { vardomel::FileDialogSeam::Install({}); }

    static bool WaitForEnd(TBatchWindow& window)
    {
        // The spy exists before Running is read, so an end arriving between the two is still
        // caught. If the batch is not running, nothing is waited for.
        QSignalSpy ended(&window, &TBatchWindow::BatchEnded);
        return window.Running() ? ended.wait(20000) : true;
    }
};

TEST_F(BatchWindows, TheExportWindowRunsWhenShownAndSavesItsReport)
{
    const int folder = AddFolder(projectId, "Shown");
    AddDocument(folder, {"Doc", "body", "txt", {}, {}}, 1);
    // The set name with its embedded quote appears unchanged in the title, between the fixed
    // words.
    TfrmDB2explor window(cache(), pack(), CachedFolder(folder), target.path(), "Set \"");
    EXPECT_EQ(window.windowTitle(), "Downloading Set \" \"Shown\" from DB");
    auto* save = window.findChild<QPushButton*>("btnSaveLog");
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());

    // The spy must exist before show, because showing the window starts the batch, and an early
    // end would otherwise be missed.
    QSignalSpy ended(&window, &TBatchWindow::BatchEnded);
    window.show();
    ASSERT_TRUE(ended.wait(20000));

    EXPECT_EQ(ReadAll(target.filePath("Shown/Doc.txt")), "body");
    const QString memo = window.findChild<QPlainTextEdit*>("memLog")->toPlainText();
    // The memo's text split at newlines equals LogLines, so the memo shows the log one line per
    // entry.
    EXPECT_EQ(memo.split(u'\n'), window.LogLines());
    EXPECT_TRUE(memo.contains("Created file")) << memo.toStdString();
    EXPECT_TRUE(save->isEnabled());

    QString proposed;
    const QString report = target.filePath("report.txt");
    // The seam records the path the window proposes and answers with the report path as the chosen
    // file. The proposed file name starts with ExportLogE, the form ReportBaseName builds.
    vardomel::FileDialogSeam::Install([&](const vardomel::FileDialogSeam::Request& request) {
        proposed = request.folder;
        return QStringList{report};
    });
    save->click();
    EXPECT_TRUE(QFileInfo(proposed).fileName().startsWith("ExportLogE")) << proposed.toStdString();
    // The saved report is the log lines joined by newlines, with one trailing newline.
    EXPECT_EQ(QString::fromUtf8(ReadAll(report)), window.LogLines().join(u'\n') + u'\n');
}

TEST_F(BatchWindows, TheImportWindowListsTheDropAndUploadsOnce)
{
    QTemporaryDir source;
    const QString dir = source.filePath("Dropped");
    QDir().mkpath(dir);
    QFile file(source.filePath("loose.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("loose");
    file.close();
    const int home = AddFolder(projectId, "Home");

    TfrmExplor2DB window(cache(), pack(), CachedFolder(home));
    // Directories are listed before files, so Dropped comes first even though loose.txt is passed
    // first.
    window.ShowDroppedItems({source.filePath("loose.txt"), dir});
    auto* list = window.findChild<QTreeWidget*>("lvwDirFiles");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Dropped");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "loose.txt");
    EXPECT_FALSE(window.Imported());

    auto* upload = window.findChild<QPushButton*>("btnStartUpl");
    QSignalSpy ended(&window, &TBatchWindow::BatchEnded);
    upload->click();
    ASSERT_TRUE(ended.wait(20000));

    EXPECT_TRUE(window.Imported());
    // After one upload the button stays disabled, so the same drop cannot be uploaded twice.
    EXPECT_FALSE(upload->isEnabled());
    EXPECT_EQ(FoldersBelow(home).count("Dropped"), 1u);
    ASSERT_EQ(DocumentsIn(home).size(), 1u);
    EXPECT_EQ(BodyOf(DocumentsIn(home).begin()->second.DOCID), "loose");
    // Busy is cleared once the batch has ended.
    EXPECT_FALSE(cache().Busy);
}

// The log grows with every file while the dropped list holds a few names: at the window's own
// size the log shows a screenful of lines, and more than the list does.
TEST_F(BatchWindows, TheImportLogGetsTheWindowsHeight)
{
    QTemporaryDir source;
    QStringList dropped;
    for (int i = 0; i < 12; ++i) {
        dropped << source.filePath(QStringLiteral("dir%1").arg(i));
        QDir().mkpath(dropped.back());
    }
    TfrmExplor2DB window(cache(), pack(), CachedFolder(AddFolder(projectId, "Home")));
    window.ShowDroppedItems(dropped);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const auto* memo = window.findChild<QPlainTextEdit*>("memLog");
    const auto* list = window.findChild<QTreeWidget*>("lvwDirFiles");
    // The number of visible lines is the viewport height divided by the line spacing. With 12
    // dropped names the log must still show at least 12 lines and be taller than the list.
    EXPECT_GE(memo->viewport()->height() / memo->fontMetrics().lineSpacing(), 12)
        << "log " << memo->height() << " of window " << window.height();
    EXPECT_GT(memo->height(), list->height());
    // The list keeps room for at least three rows of text.
    EXPECT_GE(list->viewport()->height(), 3 * list->fontMetrics().height());
}

// The windows' texts, those set when they are made and those set while the batch runs, go
// through the program's translation.
TEST_F(BatchWindows, TheWindowsTextsAreTranslated)
{
    // Every translated text is wrapped in angle brackets, so an untranslated text shows up by
    // lacking them.
    InstallTranslator([](const QString& text) { return u'<' + text + u'>'; });
    // as the program's form translation, the buttons' captions but not the window's title
    vardomel::InstallFormTranslator([](QWidget& window) {
        for (QPushButton* button : window.findChildren<QPushButton*>())
            button->setText(Translate(button->text()));
    });
    const int folder = AddFolder(projectId, "Shown");
    {
        // The import window lives only in this block, so it is gone before the export window is
        // built.
        TfrmExplor2DB import(cache(), pack(), CachedFolder(folder));
        EXPECT_EQ(import.windowTitle(), "<Uploading>");
        EXPECT_EQ(import.findChild<QPushButton*>("btnStartUpl")->text(), "<Upload>");
        EXPECT_EQ(import.findChild<QPushButton*>("btnSaveLog")->text(), "<Save Report>");
    }
    TfrmDB2explor window(cache(), pack(), CachedFolder(folder), target.path(), "Set \"");
    // Only the fixed parts of the title go through translation. The set name and the folder code
    // are inserted between them untranslated.
    EXPECT_EQ(window.windowTitle(), "<Downloading >Set \" \"Shown<\" from DB>");
    auto* exit = window.findChild<QPushButton*>("btnCancel");
    EXPECT_EQ(exit->text(), "<Exit>");
    QSignalSpy ended(&window, &TBatchWindow::BatchEnded);
    window.show();
    ASSERT_TRUE(ended.wait(20000));
    // A caption set at the end without Translate would read Exit here, with no brackets.
    EXPECT_EQ(exit->text(), "<Exit>") << "set again when the batch ends";
    // Both translators are cleared so the later tests see plain texts.
    InstallTranslator({});
    vardomel::InstallFormTranslator({});
}

// A report that cannot be saved is not lost in silence: the user is told the file and why.
TEST_F(BatchWindows, AFailedSaveOfTheReportIsShownWithTheReason)
{
    const int folder = AddFolder(projectId, "Shown");
    TfrmDB2explor window(cache(), pack(), CachedFolder(folder), target.path(), "Set \"");
    QSignalSpy ended(&window, &TBatchWindow::BatchEnded);
    window.show();
    ASSERT_TRUE(ended.wait(20000));

    // The folder in this path does not exist, so the report cannot be opened for writing.
    const QString report = target.filePath("no such folder/report.txt");
    vardomel::FileDialogSeam::Install(
        [&](const vardomel::FileDialogSeam::Request&) { return QStringList{report}; });
    QStringList shown;
    // Each shown message is recorded and must be an error. Answering Ok lets the window carry on.
    vardomel::MessageBoxSeam::Install([&](const QString& text, int type, int) {
        EXPECT_EQ(type, vardomel::MessageBoxSeam::Error);
        shown << text;
        return int(vardomel::MessageBoxSeam::AnswerOk);
    });
    window.findChild<QPushButton*>("btnSaveLog")->click();
    // The message hook is removed before the checks so it cannot reach other tests.
    vardomel::MessageBoxSeam::Install(nullptr);

    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(report) && shown[0].contains("No such file or directory"))
        << shown[0].toStdString();
    // A failed save leaves no partial report behind.
    EXPECT_FALSE(QFileInfo::exists(report));
}

} // namespace

int main(int argc, char** argv)
{
    // The QApplication must exist before any test, because the windows are widgets.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
