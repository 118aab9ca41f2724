#include "commandsfixture.h"

#include "client/common/program.h"
#include "client/common/uTransferSeams.h"
#include "client/dialogs/uDlgLogon.h"
#include "client/dialogs/uFrmDocsOpend.h"
#include "platform/core/messageseam.h"
#include "platform/core/programfolder.h"
#include "platform/core/writerefusal.h"
#include "platform/dataset/table.h"
#include "platform/ui/filedialogseam.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/screenseam.h"
#include "platform/ui/twopicturetree.h"
#include "tests/cache/cachefixture.h"
#include "tools/mkarchive/mkarchive.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>

namespace Box = vardomel::MessageBoxSeam;
using vardomel::Program;

namespace {

void TypeInto(QDialog& dialog, const char* name, const QString& text)
{
    auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(name));
    ASSERT_NE(edit, nullptr) << name;
    edit->clear();
    QTest::keyClicks(edit, text);
}

void ClickIn(QDialog& dialog, const char* name)
{
    auto* button = dialog.findChild<QAbstractButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

} // namespace

void CommandsTest::SetUp()
{
    vardomel::WriteRefusal::ResetForTests(); // each test is a program of its own
    ASSERT_TRUE(Dir.isValid());
    vardomel::mkarchive::ArchiveOptions options;
    options.demo = true;
    QString error;
    ASSERT_TRUE(vardomel::mkarchive::WriteArchive(Dir.path(), options, &error))
        << error.toStdString();
    vardomel::ScreenSeam::Install([] { return QSize(1024, 768); });
    vardomel::HostNameSeam::Install([] { return QStringLiteral("WS-042"); });
    Box::Install([this](const QString& text, int type, int buttons) {
        Boxes.push_back({text, type, buttons});
        if (Answers.empty())
            return int(Box::AnswerAbort);
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    });
    Box::InstallNotice([](const QString&) {});
    vardomel::ModalSeam::Install([this](QDialog& dialog) {
        ModalWindows << QLatin1String(dialog.metaObject()->className());
        if (qobject_cast<TdlgLogon*>(&dialog)) {
            dialog.show();
            TypeInto(dialog, "UsernameEdit", Login);
            TypeInto(dialog, "PasswordEdit", Password);
            ClickIn(dialog, "btnOK");
            return dialog.result();
        }
        if (qobject_cast<TfrmDocsOpend*>(&dialog)) {
            dialog.show();
            auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("lvwDocs"));
            if (ReturnToOpenedDocument && list && list->topLevelItemCount() > 0)
                list->setCurrentItem(list->topLevelItem(0));
            ClickIn(dialog, ReturnToOpenedDocument ? "btnOK" : "SeSkinButton1");
            return dialog.result();
        }
        return AnswerWindow ? AnswerWindow(dialog) : int(QDialog::Rejected);
    });

    // The program's own start-up makes and publishes the objects, in its order.
    AboutBox() = TAboutBox();
    Startup = std::make_unique<vardomel::ProgramStartup>(Dir.path(), ProductIdentity::Client());
    ASSERT_EQ(Startup->CreateProgramObjects(), vardomel::StartupOk);
    Startup->CreateSessionHolderAndDbpack();
    const vardomel::ProgramObjects& program = Program();
    Pics = program.frmPics;
    Files = program.dmFiles;
    LocData = program.frmLocData;
    Dbpack = program.Dbpack;
    Cache = program.frmArchParameters;
    Package = program.lpkgArch;

    Window = std::make_unique<TfrmARCHIVE>();
    Window->show();
}

void CommandsTest::TearDown()
{
    Window.reset();
    Startup.reset(); // withdraws the program objects
    Box::Install({});
    Box::InstallNotice({});
    vardomel::ModalSeam::Install({});
    vardomel::FileDialogSeam::Install({});
    vardomel::ScreenSeam::Install({});
    vardomel::HostNameSeam::Install({});
}

void CommandsTest::LogOnManager()
{
    Click("btnConnect");
    ASSERT_TRUE(Cache->Connected());
    ASSERT_EQ(Cache->CurrentEmployee.EMPID, 101);
}

TFOLDER* CommandsTest::OpenFolderPath(const QStringList& codes)
{
    return ::OpenFolderPath(*Cache, codes);
}

const TDOCUMENT* CommandsTest::CachedDocument(const QString& code, int folderId) const
{
    return ::CachedDocument(*Cache, code, folderId);
}

void CommandsTest::SelectFolder(const QStringList& path)
{
    TFOLDER* folder = OpenFolderPath(path);
    ASSERT_NE(folder, nullptr) << path.join('/').toStdString();
    const int folderId = folder->FOLDID;
    Window->ShowFolderTree();
    auto* tree = Child<vardomel::TwoPictureTree>("trvFolders");
    QTreeWidgetItem* node = tree->FindItem({static_cast<int>(RecordKind::Folder), folderId});
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(tree->SelectItem(node));
    Enter(tree);
    ASSERT_EQ(Cache->CurrentFolder.FOLDID, folderId);
}

void CommandsTest::SelectDocuments(const QList<int>& documentIds)
{
    auto* list = Child<vardomel::TwoPictureTree>("lvwDocs");
    Enter(list);
    list->clearSelection();
    bool first = true;
    for (const int id : documentIds) {
        QTreeWidgetItem* row = list->FindItem({static_cast<int>(RecordKind::Document), id});
        ASSERT_NE(row, nullptr) << id;
        if (first)
            list->setCurrentItem(row); // as a click on the row
        else
            list->setCurrentItem(row, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        first = false;
    }
}

void CommandsTest::Enter(QWidget* view)
{
    // The focus moves as a click moves it; the event reaches the view also while the window
    // is not active.
    view->setFocus(Qt::MouseFocusReason);
    QFocusEvent event(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(view, &event);
}

bool CommandsTest::Enabled(const char* name) const
{
    if (auto* button = Child<QAbstractButton>(name))
        return button->isEnabled();
    auto* item = Child<QAction>(name);
    EXPECT_NE(item, nullptr) << name;
    return item && item->isEnabled();
}

void CommandsTest::Click(const char* name)
{
    if (auto* button = Child<QAbstractButton>(name)) {
        button->click();
        return;
    }
    auto* item = Child<QAction>(name);
    ASSERT_NE(item, nullptr) << name;
    item->trigger();
}

bool CommandsTest::RowOnDisk(int tablePosition, const char* idColumn, int id)
{
    TdmFiles fresh(Dir.path());
    QString error;
    EXPECT_TRUE(fresh.DataModuleCreate(&error)) << error.toStdString();
    const vardomel::Table& table = fresh.TableOf(tablePosition);
    const int idField = table.RequireField(QString::fromLatin1(idColumn));
    for (int slot = table.NextLiveSlot(0); slot < table.SlotCount();
         slot = table.NextLiveSlot(slot + 1)) {
        if (table.AsInteger(slot, idField) == id)
            return true;
    }
    return false;
}

int CommandsTest::IntegerOnDisk(int tablePosition, const char* idColumn, int id, const char* column)
{
    TdmFiles fresh(Dir.path());
    QString error;
    EXPECT_TRUE(fresh.DataModuleCreate(&error)) << error.toStdString();
    const vardomel::Table& table = fresh.TableOf(tablePosition);
    const int idField = table.RequireField(QString::fromLatin1(idColumn));
    const int field = table.RequireField(QString::fromLatin1(column));
    for (int slot = table.NextLiveSlot(0); slot < table.SlotCount();
         slot = table.NextLiveSlot(slot + 1)) {
        if (table.AsInteger(slot, idField) == id)
            return table.AsInteger(slot, field);
    }
    return -1;
}
