// Links put into the archive's working folders while a program runs: its clean-up of the
// temporary folder at close, its settings and layout writes, working copies and bodies go
// nowhere outside the archive. Both programs are made by their own start-up, in this process.

#include "testarchive.h"

#include "admin/adminidentity.h"
#include "admin/ufrmARCHIVE.h"
#include "client/common/program.h"
#include "client/common/startup.h"
#include "client/dialogs/uDlgsave.h"
#include "client/dialogs/uGridLayouts.h"
#include "client/dialogs/uGridTools.h"
#include "client/shell/ufrmARCHIVE.h"
#include "data/About.h"
#include "data/uDBpack.h"
#include "platform/core/messageseam.h"
#include "platform/core/programfolder.h"
#include "platform/dataset/table.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/screenseam.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

namespace Box = vardomel::MessageBoxSeam;

// One parameter of the suite: name labels the printed parameter and the generated test name,
// identity is handed to ProgramStartup, and mainWindow builds the program's main window once the
// program objects exist.
struct ProgramKind
{
    const char* name;
    std::function<ProductIdentity()> identity;
    std::function<std::unique_ptr<QMainWindow>()> mainWindow;
};

// googletest finds this through argument-dependent lookup, so a failing test shows "Client" or
// "Admin" instead of the struct's raw bytes.
void PrintTo(const ProgramKind& kind, std::ostream* out)
{
    *out << kind.name;
}

// Every test gets a fresh temporary root with "archive" (an empty archive) and "outside" (a folder
// whose listing must not change), plus seams that fix the screen size, host name and message boxes
// so the program runs without a user.
class LinksWhileRunning : public ::testing::TestWithParam<ProgramKind>
{
protected:
    void SetUp() override
    {
        // Everything below is written under root, so an invalid temporary folder stops the test
        // here.
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(testarchive::WriteEmptyArchive(Home()));
        ASSERT_TRUE(testarchive::WriteOutsideFolder(Outside()));
        // A fixed screen size and host name make the layouts and settings the program writes
        // independent of the machine running the test.
        vardomel::ScreenSeam::Install([] { return QSize(1024, 768); });
        vardomel::HostNameSeam::Install([] { return QStringLiteral("WS-042"); });
        // By default any box the program shows is a failure; a write that expects a box installs
        // its own handler for the length of one call.
        Box::Install(UnexpectedBox);
    }

    // The two int arguments of the seam's callback are not needed here; answering Abort keeps the
    // program from going on past a question no test expected.
    static int UnexpectedBox(const QString& text, int, int)
    {
        ADD_FAILURE() << "unexpected box: " << text.toStdString();
        return int(Box::AnswerAbort);
    }

    // The window goes before the startup whose program objects it uses, then every seam is set
    // back to empty so the next test starts from the defaults.
    void TearDown() override
    {
        window.reset();
        startup.reset();
        Box::Install({});
        vardomel::ModalSeam::Install({});
        vardomel::ScreenSeam::Install({});
        vardomel::HostNameSeam::Install({});
    }

    // Builds the program as its own start-up does: program objects for Home with the parameter's
    // identity, which must report StartupOk, then the session holder and Dbpack, and only then the
    // window, which depends on them.
    void Start()
    {
        // Resets the shared about box so settings changed by an earlier test do not carry into
        // this one.
        AboutBox() = TAboutBox();
        startup = std::make_unique<vardomel::ProgramStartup>(Home(), GetParam().identity());
        ASSERT_EQ(startup->CreateProgramObjects(), vardomel::StartupOk);
        startup->CreateSessionHolderAndDbpack();
        window = GetParam().mainWindow();
        window->show();
    }

    // Puts a link to the outside folder where the working folder name was.
    void ReplaceByLinkOut(const char* name)
    {
        const QString folder = QDir(Home()).filePath(name);
        // removeRecursively also succeeds when the folder is already gone, so a working folder the
        // start did not make is still replaced.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QFile::link(Outside(), folder));
    }

    // Moves the folder aside and puts a link to the outside folder in its place, as anyone
    // could while the program runs.
    void SwapForLinkOut(const QString& folder)
    {
        // cleanPath drops a trailing separator, so the check and the rename apply to the folder
        // entry itself. Several writes share a folder (AdminFolder twice, BlobFolder three times),
        // and a folder that is already a link is left alone.
        const QString trimmed = QDir::cleanPath(folder);
        if (QFileInfo(trimmed).isSymLink())
            return;
        if (QFileInfo::exists(trimmed)) {
            // Moved aside rather than deleted, so its contents stay under root; a folder that does
            // not exist simply gets the link.
            ASSERT_TRUE(QDir().rename(trimmed, trimmed + ".aside"));
        }
        ASSERT_TRUE(QFile::link(Outside(), trimmed));
    }

    // Home and Outside are siblings under root, so a link from one to the other leads out of the
    // archive, and both vanish with root.
    QString Home() const { return root.filePath("archive"); }
    QString Outside() const { return root.filePath("outside"); }
    QString TemporaryFolder() const { return QDir(Home()).filePath("Atmp"); }

    // Declared first, so it is destroyed last, after window and startup have finished with the
    // files below it.
    QTemporaryDir root;
    std::unique_ptr<vardomel::ProgramStartup> startup;
    std::unique_ptr<QMainWindow> window;
};

TEST_P(LinksWhileRunning, CloseEmptiesTheTemporaryFolderButNoFolderALinkInItLeadsTo)
{
    Start();
    // The temporary folder gets nested folders, a link to the outside folder at the top and a link
    // to an outside file two levels down.
    ASSERT_TRUE(QDir(TemporaryFolder()).mkpath("deeper/deepest"));
    ASSERT_TRUE(QFile::link(Outside(), QDir(TemporaryFolder()).filePath("to the outside")));
    ASSERT_TRUE(QFile::link(QDir(Outside()).filePath("notes.txt"),
                            QDir(TemporaryFolder()).filePath("deeper/deepest/to a file")));
    const QMap<QString, QString> before = testarchive::TreeListing(Outside());

    window->close();

    // exists() follows links and is false for a dangling one, so the isSymLink check makes sure no
    // link is left behind at the folder's name either.
    EXPECT_FALSE(QFileInfo(TemporaryFolder()).exists());
    EXPECT_FALSE(QFileInfo(TemporaryFolder()).isSymLink());
    // TreeListing records permissions, content hashes and link targets, so a removal or change
    // made by following either link would show here.
    EXPECT_EQ(testarchive::TreeListing(Outside()), before);
}

TEST_P(LinksWhileRunning, CloseLeavesATemporaryFolderSwappedForALinkAndWhatItLeadsTo)
{
    Start();
    ReplaceByLinkOut("Atmp");
    const QMap<QString, QString> before = testarchive::TreeListing(Outside());

    window->close();

    // The link itself stays, and neither it nor the folder it leads to is emptied by the close.
    EXPECT_TRUE(QFileInfo(TemporaryFolder()).isSymLink());
    EXPECT_EQ(testarchive::TreeListing(Outside()), before);
}

TEST_P(LinksWhileRunning, SettingsAreNotWrittenThroughALinkInPlaceOfTheAdminFolder)
{
    Start();
    AboutBox().LanguageIndex = 2;
    // The first save goes to the real folder and must succeed, so the failures below come only
    // from the link.
    ASSERT_TRUE(AboutBox().SaveLanguage()); // into the archive's own folder
    ReplaceByLinkOut("Admin");
    const QMap<QString, QString> before = testarchive::TreeListing(Outside());

    // Both settings writes must report failure rather than write through the link.
    EXPECT_FALSE(AboutBox().SaveLanguage());
    AboutBox().LoginAlias = QStringLiteral("XML");
    AboutBox().LoginName = QStringLiteral("ADMIN");
    EXPECT_FALSE(AboutBox().SaveLastConnection());
    window->close();
    window.reset(); // the texts that found no translation are written as the window goes

    EXPECT_EQ(testarchive::TreeListing(Outside()), before);
}

// A file the program writes into one of the archive's folders, and whether that write
// succeeded; text is the error it reported, when it has one to ask for.
struct FolderWrite
{
    // what labels the write in traces and messages; folder is read when the folders are swapped,
    // after the start has set the paths; write gets the source file and a place for error text and
    // returns whether it succeeded.
    const char* what;
    std::function<QString()> folder;
    std::function<bool(const QString& source, QString* text)> write;
};

TEST_P(LinksWhileRunning, WritesIntoAFolderSwappedForALinkAfterTheStartAreRefused)
{
    Start();
    // A small file to copy or stage, kept in root outside both folders.
    const QString source = root.filePath("source.txt");
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the new body\n");
    }
    TDbpack& dbpack = *vardomel::Program().Dbpack;
    // Makes a write that copies the source under the given name with CopyBlobFile; a non-negative
    // result counts as success and LastFileError supplies the text. The folder is captured by
    // value when the list is built, so the second pass aims at the same path, which is by then a
    // link.
    const auto copyInto = [&](const QString& folder, const char* name) {
        return [&dbpack, folder, name](const QString& from, QString* text) {
            const bool done = dbpack.CopyBlobFile(from, QDir(folder).filePath(name)) >= 0;
            *text = dbpack.LastFileError();
            return done;
        };
    };
    // A one-column table shown in a grid inside a bare widget is just enough for TGridTools and
    // for saving a grid layout.
    vardomel::FieldDef id;
    id.name = QStringLiteral("ID");
    const vardomel::Table table(QVector<vardomel::FieldDef>{id});
    QWidget gridWindow;
    vardomel::DataGrid grid(&gridWindow);
    grid.SetTable(&table);
    // Both program objects are dereferenced when TGridTools is built.
    ASSERT_NE(vardomel::Program().frmArchParameters, nullptr);
    ASSERT_NE(vardomel::Program().LvwSubs, nullptr);
    const GridWindowSettings gridSettings = GridWindowSettings::Search(AboutBox());
    TGridTools tools(gridWindow, grid, *vardomel::Program().frmArchParameters, AboutBox(),
                     *vardomel::Program().LvwSubs, gridSettings);
    // Only the save dialog is accepted, taking the name it proposes; any other dialog is rejected.
    vardomel::ModalSeam::Install([](QDialog& dialog) {
        return int(qobject_cast<Tdlgsave*>(&dialog) ? QDialog::Accepted : QDialog::Rejected);
    });
    // The report or data set the button asks for, saved where the window proposes it.
    const auto saveAsProposed = [&tools](const char* button, const QString& proposed) {
        // For one call, boxes are answered OK and their text kept as the error. Success means no
        // box appeared and the proposed file exists. The sender carries the button's object name,
        // as a click on that button would.
        return [&tools, button, proposed](const QString&, QString* text) {
            Box::Install([text](const QString& shown, int, int) {
                *text = shown;
                return int(Box::AnswerOk);
            });
            QObject sender;
            sender.setObjectName(QLatin1String(button));
            tools.btnSaveasHTMClick(&sender);
            Box::Install(UnexpectedBox);
            return text->isEmpty() && QFileInfo(proposed).isFile();
        };
    };
    // A file the program removes from one of its folders is gone, or the removal was refused.
    const auto removed = [](const QString& path) { return !QFileInfo::exists(path); };
    // The buffer file and a staged body are made beforehand so the two removal writes in the first
    // pass have files to remove.
    const QString buffer = dbpack.BufferFilePath();
    const QString unusedStaged = QDir(dbpack.BlobFolder).filePath("DNT1.blb.a1B2c3");
    for (const QString& file : {buffer, unusedStaged}) {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly)) << file.toStdString();
    }
    // The list runs twice in this order: once into the real folders, then after every folder has
    // been swapped for a link.
    const std::vector<FolderWrite> writes = {
        {"settings file", [] { return AboutBox().AdminFolder; },
         [](const QString&, QString*) {
             AboutBox().LanguageIndex = 3;
             return AboutBox().SaveLanguage();
         }},
        {"grid layout", [] { return AboutBox().AdminFolder; },
         [&grid](const QString&, QString*) {
             const TGridLayouts layouts(AboutBox(), GridWindowSettings::Search(AboutBox()));
             // Only the Saved outcome counts as success.
             return layouts.Save(QStringLiteral("Wide"), grid) == TGridLayouts::SaveOutcome::Saved;
         }},
        {"working copy", [] { return AboutBox().WorkFolder; },
         copyInto(AboutBox().WorkFolder, "DOC-7.txt")},
        {"viewer's temporary file", [] { return AboutBox().TempFolder; },
         copyInto(AboutBox().TempFolder, "ASHtmp.txt")},
        {"staged body", [&dbpack] { return dbpack.BlobFolder; },
         [&dbpack](const QString& from, QString* text) {
             QString staged;
             const bool done =
                 dbpack.StageBodyFile(from, dbpack.TransferBodyFile(1, 7), nullptr, &staged) >= 0;
             *text = dbpack.LastFileError();
             // The staged file is removed at once, so the blob folder holds no stray staged body
             // before the swap.
             if (!staged.isEmpty())
                 QFile::remove(staged);
             return done;
         }},
        {"report", [] { return AboutBox().ReportsFolder; },
         saveAsProposed("btnSaveTxt", gridSettings.ReportFileBase + ".txt")},
        {"saved result set", [] { return AboutBox().SnapshotsFolder; },
         saveAsProposed("btnSaveData", gridSettings.DatasetFile)},
        {"buffer file removed", [&dbpack] { return dbpack.BlobFolder; },
         [&dbpack, buffer, removed](const QString&, QString*) {
             dbpack.RemoveBufferFile();
             return removed(buffer);
         }},
        {"unused staged body removed", [&dbpack] { return dbpack.BlobFolder; },
         [&dbpack, unusedStaged, removed](const QString&, QString*) {
             // Success is judged only by the staged file no longer existing.
             dbpack.StoreStagedBody(0, 1, QString(), unusedStaged, 0);
             return removed(unusedStaged);
         }},
    };
    // Every write must succeed while the folders are real, or the refusals below would prove
    // nothing; ASSERT stops the test at the first failure.
    for (const FolderWrite& write : writes) {
        QString text;
        ASSERT_TRUE(write.write(source, &text)) << write.what << ": " << text.toStdString();
    }
    for (const FolderWrite& write : writes)
        SwapForLinkOut(write.folder());
    // Files of the names the program removes, which must stay where the links lead.
    for (const QString& file : {buffer, unusedStaged}) {
        // ReadWrite creates the file, giving the outside folder a file with each name the program
        // removes, so a removal that followed a link would delete it and change the listing.
        QFile made(QDir(Outside()).filePath(QFileInfo(file).fileName()));
        ASSERT_TRUE(made.open(QIODevice::ReadWrite)) << file.toStdString();
    }
    // Taken after those files exist, so their disappearance would show.
    const QMap<QString, QString> before = testarchive::TreeListing(Outside());

    for (const FolderWrite& write : writes) {
        SCOPED_TRACE(write.what);
        QString text;
        // Each write must now fail, and the listing is compared after every write, so SCOPED_TRACE
        // names the write that changed the outside folder.
        EXPECT_FALSE(write.write(source, &text));

        EXPECT_EQ(testarchive::TreeListing(Outside()), before);
        // Some writes report no text; where text is reported, it must name the symbolic link.
        if (!text.isEmpty()) {
            EXPECT_TRUE(text.contains(QStringLiteral("symbolic link"))) << text.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, LinksWhileRunning,
    ::testing::Values(
        ProgramKind{"Client", &ProductIdentity::Client,
                    [] { return std::unique_ptr<QMainWindow>(std::make_unique<TfrmARCHIVE>()); }},
        ProgramKind{"Admin", &vardomel::admin::AdminProductIdentity,
                    [] {
                        // Each factory returns a pointer to the common base type, since both
                        // lambdas must give the same std::function result.
                        return std::unique_ptr<QMainWindow>(
                            std::make_unique<vardomel::admin::TfrmARCHIVE>());
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char** argv)
{
    // The QApplication exists before any test builds widgets; InitGoogleTest removes the flags
    // googletest reads.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
