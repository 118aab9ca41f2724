/*
 * Fixture for the main-window tests. SetUp writes a demo archive into a temporary directory and
 * makes the screen size, host name, message boxes and notices give fixed answers. It then runs the
 * program's own start-up and keeps the objects that start-up publishes before building
 * TfrmARCHIVE. TearDown undoes this in reverse: the window goes first, then the start-up, then the
 * seams are emptied. The helpers log on without the dialog and drive the folder tree and the
 * document list as clicks would.
 */
#include "mainwindowfixture.h"

#include "client/common/program.h"
#include "platform/core/messageseam.h"
#include "platform/core/programfolder.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/screenseam.h"
#include "platform/ui/twopicturetree.h"
#include "tests/cache/cachefixture.h"
#include "tools/mkarchive/mkarchive.h"

#include <QCoreApplication>
#include <QFocusEvent>

namespace Box = vardomel::MessageBoxSeam;
using vardomel::Program;

void MainWindowTest::SetUp()
{
    ASSERT_TRUE(Dir.isValid());
    vardomel::mkarchive::ArchiveOptions options;
    options.demo = true;
    QString error;
    ASSERT_TRUE(vardomel::mkarchive::WriteArchive(Dir.path(), options, &error))
        << error.toStdString();
    vardomel::ScreenSeam::Install([] { return QSize(1024, 768); });
    vardomel::HostNameSeam::Install([] { return QStringLiteral("WS-042"); });
    // Every message box is counted and answered with Abort, and every notice is counted.
    Box::Install([this](const QString&, int, int) {
        ++BoxesShown;
        return int(Box::AnswerAbort);
    });
    Box::InstallNotice([this](const QString&) { ++NoticesShown; });

    // The program's own start-up makes and publishes the objects, in its order.
    AboutBox() = TAboutBox();
    Startup = std::make_unique<vardomel::ProgramStartup>(Dir.path(), ProductIdentity::Client());
    // CreateProgramObjects must succeed before the session holder and the database package are
    // made.
    ASSERT_EQ(Startup->CreateProgramObjects(), vardomel::StartupOk);
    Startup->CreateSessionHolderAndDbpack();
    // The fixture keeps these pointers without owning them; they are valid until Startup is reset.
    const vardomel::ProgramObjects& program = Program();
    Pics = program.frmPics;
    Files = program.dmFiles;
    LocData = program.frmLocData;
    Dbpack = program.Dbpack;
    Cache = program.frmArchParameters;
    Package = program.lpkgArch;

    // The window is built last, after every program object exists.
    Window = std::make_unique<TfrmARCHIVE>();
}

void MainWindowTest::TearDown()
{
    Window.reset();
    Startup.reset(); // withdraws the program objects
    // Installing empty functions removes the fixed answers, so the next test starts without them.
    Box::Install({});
    Box::InstallNotice({});
    vardomel::ModalSeam::Install({});
    vardomel::ScreenSeam::Install({});
    vardomel::HostNameSeam::Install({});
}

// Returns false, and loads nothing, when the logon is refused. On success it loads the session
// data and then the root folders.
bool MainWindowTest::LogOnDirectly(const char* login, const char* password)
{
    if (!LogOnLikeTheDialog(*Dbpack, *Cache, *Package, QLatin1String(login),
                            QLatin1String(password)))
        return false;
    Cache->LoadSessionData();
    Cache->LoadRootFolders();
    return true;
}

void MainWindowTest::LogOnAnnaAndShowTree()
{
    ASSERT_TRUE(LogOnDirectly("ANNA", "berg2"));
    Child<QWidget>("pnlAll")->setVisible(true);
    Window->ShowFolderTree();
    Window->RefreshCommands();
}

TFOLDER* MainWindowTest::OpenFolderPath(const QStringList& codes)
{
    return ::OpenFolderPath(*Cache, codes);
}

const TDOCUMENT* MainWindowTest::CachedDocument(const QString& code, int folderId) const
{
    return ::CachedDocument(*Cache, code, folderId);
}

bool MainWindowTest::ClickFolder(int folderId)
{
    auto* tree = Child<vardomel::TwoPictureTree>("trvFolders");
    QTreeWidgetItem* node = tree->FindItem({static_cast<int>(RecordKind::Folder), folderId});
    // Returns true only when the folder's node exists, SelectItem succeeds and that node becomes
    // current.
    return node && tree->SelectItem(node) && tree->currentItem() == node;
}

void MainWindowTest::Enter(QWidget* view)
{
    // The focus moves as a click moves it; the event reaches the view also while the window
    // is not active.
    view->setFocus(Qt::MouseFocusReason);
    QFocusEvent event(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(view, &event);
}

void MainWindowTest::SelectDocuments(const QList<int>& documentIds)
{
    auto* list = Child<vardomel::TwoPictureTree>("lvwDocs");
    // As clicks do: the first row alone, then each further one added as with Ctrl.
    QItemSelectionModel::SelectionFlags flags =
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    for (const int id : documentIds) {
        QTreeWidgetItem* row = list->FindItem({static_cast<int>(RecordKind::Document), id});
        // The fatal assertion ends only this helper.
        ASSERT_NE(row, nullptr) << id;
        list->setCurrentItem(row, 0, flags);
        flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    }
    // The count also catches a repeated id: a row selected twice counts once, so the selection
    // comes out smaller than the list of ids.
    ASSERT_EQ(list->selectedItems().size(), documentIds.size());
}
