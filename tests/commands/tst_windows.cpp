/*
 * Tests the main archive window's commands that open other windows. A test installs
 * WindowFactories lambdas with SetWindowFactories, clicks buttons or menu items by object name,
 * and then checks enabled states, the recorded ModalWindows and message Boxes, and the Cache. The
 * file dialog and dialog answering run through seams, so no real window waits for input. Tests in
 * WindowCommandsTest start logged on through LogOnManager, and each selects a folder before
 * reading command states.
 */
#include "commandsfixture.h"

#include "client/common/ShellExt.h"
#include "client/dialogs/uDlgChngPass.h"
#include "client/dialogs/uFrmSaveDoc.h"
#include "client/shell/ufrmARCHIVECommands.h"
#include "data/uCommandStates.h"
#include "platform/core/messageseam.h"
#include "platform/ui/filedialogseam.h"
#include "platform/ui/twopicturetree.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

#include <optional>

namespace {

// Folder paths from the root that SelectFolder walks; both branches sit under the same two upper
// levels.
const QStringList kProjects{"Main library", "NORDA", "Projects"};
const QStringList kContracts{"Main library", "NORDA", "Contracts"};

} // namespace

TEST(WindowFactoriesTest, EveryCommandOfAMissingWindowIsListed)
{
    WindowFactories none;
    std::vector<int> missing = MissingWindowSlots(none);
    // Sorted first, so the comparison does not depend on the order MissingWindowSlots lists the
    // slots in.
    std::sort(missing.begin(), missing.end());
    const std::vector<int> expected{
        SlotNew,          SlotProperty,       SlotEditDocument,     SlotPaste, SlotClipboard,
        SlotViewDocument, SlotViewersEditors, SlotAccessManagement, SlotUsers, SlotTemplates,
        SlotSearch,       SlotPaymentLog,     SlotLoadSnapshot,     SlotExport};
    EXPECT_EQ(missing, expected);

    // Only two factories are set: Users alone clears SlotUsers, while export still waits for its
    // second window.
    WindowFactories some;
    some.ChooseTargetFolder = [](QWidget&, const QString&, const QStringList&) {
        return QString();
    };
    some.Users = [](QWidget&) {};
    missing = MissingWindowSlots(some);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), SlotUsers), 0);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), SlotExport), 1); // needs both windows
}

TEST(WebHelpTest, OpensTheGuideWithTheRegisteredProgramOnly)
{
    TShellExt association;
    // A default association yields an empty command. Once the association opens with another
    // program, the command is that program followed by the address as its only argument.
    EXPECT_TRUE(WebHelpCommand(association, UserGuideAddress()).isEmpty());
    association.SetOpenWithMe(false);
    association.SetOpenWith(QStringLiteral("/usr/bin/browser"));
    EXPECT_EQ(WebHelpCommand(association, QStringLiteral("https://x/y.htm")),
              QStringList({"/usr/bin/browser", "https://x/y.htm"}));
}

TEST(MenuNameTest, ShowTypeModesAndLanguageItems)
{
    // Going by these cases, names with "Viw" give mode 1 and names with "Edt" give mode 2,
    // whatever the prefix or trailing digit; other names give 0.
    EXPECT_EQ(ShowTypeMenuMode("mniViw0"), 1);
    EXPECT_EQ(ShowTypeMenuMode("mnpViw3"), 1);
    EXPECT_EQ(ShowTypeMenuMode("mniEdt1"), 2);
    EXPECT_EQ(ShowTypeMenuMode("mnpEdt0"), 2);
    EXPECT_EQ(ShowTypeMenuMode("mniNLS1"), 0);
    // An item switches only when it names a language other than the current one. Item 2 with 1
    // current switches, item 1 with 1 current does not, and a non-language name never does.
    EXPECT_TRUE(LanguageItemSwitches(LanguageItemName(2), 2, 1));
    EXPECT_FALSE(LanguageItemSwitches(LanguageItemName(1), 1, 1));
    EXPECT_FALSE(LanguageItemSwitches("mniBook1", 1, 0));
}

class WindowCommandsTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        LogOnManager();
    }
};

TEST_F(WindowCommandsTest, CommandsOfMissingWindowsStayDisabledUntilTheirFactoryIsSet)
{
    SelectFolder(kContracts);
    // The computed state allows Property, so any disabled control below is held off only by its
    // missing factory.
    ASSERT_TRUE(ComputeCommandStates(CommandStateInputsFrom(*Cache))[SlotProperty]);
    for (const char* name :
         {"btnUpdElem", "btnNewFolder", "btnShowClplist", "btnSetViewer", "btnAssingments",
          "btnEmpAdmin", "btnTemplates", "btnFind", "btnRestoreData", "btnPayments", "btnExport",
          "btnQwickView", "btnEditBody", "btnPasteFrmClplist"})
        EXPECT_FALSE(Child<QWidget>(name)->isEnabled()) << name;
    for (const char* name : {"mniUpdElem", "mniNewFolder", "mniFind", "mnuPasteFrmClplist"})
        EXPECT_FALSE(Child<QAction>(name)->isEnabled()) << name;
    EXPECT_FALSE(Child<TExplorerDrop>("DropFoldtree")->IsEnabled());
    // Delete needs no extra window, so it stays enabled while the factory-bound commands are off.
    EXPECT_TRUE(Child<QWidget>("btnDeleteFLD")->isEnabled());

    int editorRuns = 0;
    WindowFactories factories;
    // The test pins the context the button passes for a folder's properties at 4, and counts the
    // calls.
    factories.PropertyEditor = [&](QWidget&, int context, const TFOLDER& folder, const TDOCUMENT&) {
        ++editorRuns;
        EXPECT_EQ(context, 4);
        ObjectWindowOutcome outcome;
        outcome.Changed = true;
        outcome.Folder = folder;
        outcome.Folder.FOLDNAME = QStringLiteral("Renamed in the editor");
        // The editor writes the change and reloads the folder, as the real one does.
        Cache->FolderCache.FindById(folder.FOLDID)->FOLDNAME = outcome.Folder.FOLDNAME;
        return outcome;
    };
    // Installing the factories re-evaluates states at once: the property button turns on, while
    // Find stays off because no Search factory exists.
    Window->SetWindowFactories(std::move(factories));
    EXPECT_TRUE(Child<QWidget>("btnUpdElem")->isEnabled());
    EXPECT_FALSE(Child<QWidget>("btnFind")->isEnabled());

    Click("btnUpdElem");
    EXPECT_EQ(editorRuns, 1);
    // After the editor reports Changed, the current folder shows the new name.
    EXPECT_EQ(Cache->CurrentFolder.FOLDNAME.str(), "Renamed in the editor");
}

TEST_F(WindowCommandsTest, TheTreeTakesDropsOnceTheImportWindowExistsEvenWithoutNew)
{
    SelectFolder(kContracts);
    // Here New is allowed by the states, yet the tree takes no drops until an import window
    // exists.
    ASSERT_TRUE(ComputeCommandStates(CommandStateInputsFrom(*Cache))[SlotNew]);
    EXPECT_FALSE(Child<TExplorerDrop>("DropFoldtree")->IsEnabled());

    WindowFactories factories;
    factories.BatchImport = [](QWidget&, const TFOLDER&, const QStringList&) { return false; };
    Window->SetWindowFactories(std::move(factories));

    // The New button still lacks its own factory, while BatchImport alone enables the drop target.
    EXPECT_FALSE(Child<QWidget>("btnNewFolder")->isEnabled());
    EXPECT_TRUE(Child<TExplorerDrop>("DropFoldtree")->IsEnabled());
}

// Plain files dragged from the desktop onto the tree ("text/uri-list") go to the import
// window, with the current folder as the target; what is not a file here is left out.
TEST_F(WindowCommandsTest, PlainFilesDroppedOnTheTreeStartTheirImport)
{
    SelectFolder(kContracts);
    const int contracts = Cache->CurrentFolder.FOLDID;
    int imports = 0;
    int importTarget = -1;
    QStringList importedPaths;
    WindowFactories factories;
    factories.BatchImport = [&](QWidget&, const TFOLDER& target, const QStringList& paths) {
        ++imports;
        importTarget = target.FOLDID;
        importedPaths = paths;
        return false;
    };
    Window->SetWindowFactories(std::move(factories));
    // Only these two files are written to disk. "gone.txt" is never created and the https URL is
    // not local, so the import should receive only these two paths.
    const QStringList files{Dir.filePath(QStringLiteral("letter.txt")),
                            Dir.filePath(QStringLiteral("scan.pdf"))};
    for (const QString& path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("dropped");
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(files[0]), QUrl::fromLocalFile(files[1]),
                  QUrl::fromLocalFile(Dir.filePath(QStringLiteral("gone.txt"))),
                  QUrl(QStringLiteral("https://example.org/page.html"))});
    ASSERT_TRUE(data.hasFormat(QStringLiteral("text/uri-list")));

    auto* tree = Child<vardomel::TwoPictureTree>("trvFolders");
    // As in a real drag, the enter comes before the drop; its acceptance shows the tree takes a
    // uri-list.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &drop);

    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(importTarget, contracts);
    // The paths arrive in the order they were dropped.
    EXPECT_EQ(importedPaths, files);
}

TEST_F(WindowCommandsTest, DownloadSavesTheBodyThroughTheSeams)
{
    SelectFolder(kProjects);
    const TDOCUMENT* readMe = CachedDocument("Read me", Cache->CurrentFolder.FOLDID);
    ASSERT_NE(readMe, nullptr);
    const int readMeId = readMe->DOCID;
    SelectDocuments({readMeId});
    // The target lies in a subfolder of the test directory, so the save must reach it through the
    // dialog's answer.
    const QString target = Dir.filePath(QStringLiteral("AWork/copy of read me.txt"));
    // The file dialog seam returns the target instead of showing a dialog.
    vardomel::FileDialogSeam::Install(
        [&](const vardomel::FileDialogSeam::Request&) { return QStringList{target}; });
    // Drives each modal window. The save window presses open-file (answered by the seam) and then
    // create; any other dialog runs as it would.
    AnswerWindow = [](QDialog& dialog) {
        if (auto* save = qobject_cast<TfrmSaveDoc*>(&dialog)) {
            save->btnOpenfileClick();
            save->btnCreateClick();
            return save->result();
        }
        return dialog.exec(); // the transfer progress dialog runs its copy and closes
    };

    Click("btnSaveBody");

    ASSERT_TRUE(ModalWindows.contains("TfrmSaveDoc"));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // A document body is stored as DBfiles/BLOBs/DNT<id>.blb, for example DNT7.blb for document 7;
    // the saved copy must match it byte for byte.
    QFile body(Dir.filePath(QStringLiteral("DBfiles/BLOBs/DNT%1.blb").arg(readMeId)));
    ASSERT_TRUE(body.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), body.readAll());
    // The cache must not be left busy after the transfer.
    EXPECT_FALSE(Cache->Busy);
}

TEST_F(WindowCommandsTest, AboutAndChangePasswordOpenTheirWindows)
{
    Click("mniHelp");
    Click("mniChngPas");
    // The first recorded window does not come from these two clicks, so it is skipped.
    EXPECT_EQ(ModalWindows.mid(1), QStringList({"TAboutBoxForm", "TdlgChngPass"}));
}

TEST_F(WindowCommandsTest, LanguageSwitchTranslatesTheWindowAndKeepsTheChoice)
{
    ASSERT_GE(Cache->LanguageList.size(), 3u);
    // Each language gets a translation for the Delete tooltip, so a switch shows up on the button.
    Cache->LanguageList[1]->Dictionary.prepend(QStringLiteral("<Delete>=<Entfernen>"));
    Cache->LanguageList[2]->Dictionary.prepend(QStringLiteral("<Delete>=<Udalit>"));
    auto* database = Child<QMenu>("mnuDb");
    auto* button = Child<QToolButton>("btnDeleteFLD");
    const auto choose = [&](int language) {
        // The menu's aboutToShow is emitted first so its language items exist before they are
        // looked up by name.
        Q_EMIT database->aboutToShow();
        QAction* item = Child<QAction>(LanguageItemName(language).toLatin1().constData());
        ASSERT_NE(item, nullptr) << language;
        item->trigger();
    };
    // Read from the file itself: a settings cache could answer from an older copy.
    const auto savedLanguage = [&] {
        QFile file(AboutBox().SettingsFile);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QString text = QString::fromLatin1(file.readAll());
        const int at = text.indexOf(QLatin1String("NlsID="));
        // Reads the single digit after "NlsID=", so "NlsID=2" gives 2; a missing file or key gives
        // -1.
        return at < 0 ? -1 : text.mid(at + 6, 1).toInt();
    };

    choose(1);
    EXPECT_EQ(button->toolTip(), "Entfernen");
    EXPECT_EQ(AboutBox().LanguageIndex, 1);
    EXPECT_EQ(savedLanguage(), 1);

    choose(2); // back to English first, then Russian
    EXPECT_EQ(button->toolTip(), "Udalit");
    EXPECT_EQ(savedLanguage(), 2);

    // With the settings file removed, a switch would write it again; its absence shows nothing was
    // done.
    QFile::remove(AboutBox().SettingsFile);
    choose(2); // the language already shown: nothing happens
    EXPECT_FALSE(QFile::exists(AboutBox().SettingsFile));
    EXPECT_EQ(button->toolTip(), "Udalit");
}

// Help on the WEB starts the program registered for web pages; when there is none, or it
// cannot be started, the user is told which.
TEST_F(CommandsTest, HelpOnTheWebSaysWhichProgramCouldNotStart)
{
    // Private XDG folders make the lookup of the program for web pages see only what this test
    // sets up.
    QTemporaryDir desktop;
    ASSERT_TRUE(desktop.isValid());
    const QDir root(desktop.path());
    for (const char* folder : {"config", "data/applications"})
        ASSERT_TRUE(root.mkpath(folder));
    // Links the system MIME database so the ".htm" type still resolves inside the private folders.
    QFile::link("/usr/share/mime", root.filePath("data/mime"));
    const QByteArray names[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
                                "XDG_DATA_DIRS"};
    std::vector<std::optional<QByteArray>> saved;
    for (const QByteArray& name : names) {
        saved.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                        : std::nullopt);
        // Config variables point at <tmp>/config and data variables at <tmp>/data, for example
        // XDG_DATA_DIRS becomes <tmp>/data.
        qputenv(name, root.filePath(name.contains("CONFIG") ? "config" : "data").toUtf8());
    }

    // No default application exists yet for text/html, so one error box names the missing
    // registration.
    Click("mnuHelp");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Help on the WEB: no program is registered to open \".htm\" files.");
    EXPECT_EQ(Boxes[0].Type, vardomel::MessageBoxSeam::Error);

    // Registers a default for text/html whose Exec path does not exist, so the lookup finds a
    // program that cannot start.
    QFile app(root.filePath("data/applications/gone.desktop"));
    ASSERT_TRUE(app.open(QIODevice::WriteOnly));
    app.write("[Desktop Entry]\nType=Application\nName=Gone\nExec=/nonexistent/browser %u\n");
    app.close();
    QFile defaults(root.filePath("config/mimeapps.list"));
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write("[Default Applications]\ntext/html=gone.desktop\n");
    defaults.close();

    // The toolbar button runs the same command as the menu item, now reaching the start failure.
    Click("btnHelp");
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_TRUE(Boxes[1].Text.startsWith(
        "Help on the WEB: the program \"/nonexistent/browser\" could not be started ("))
        << Boxes[1].Text.toStdString();

    // Restores each variable as it was, unsetting those that were not set before.
    for (size_t i = 0; i < std::size(names); ++i) {
        if (saved[i])
            qputenv(names[i], *saved[i]);
        else
            qunsetenv(names[i]);
    }
}
