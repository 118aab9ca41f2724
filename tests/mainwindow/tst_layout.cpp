#include "mainwindowfixture.h"

#include "client/common/program.h"
#include "platform/ui/twopicturetree.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

struct NamedText
{
    const char* Name;
    const char* Text;
};

// clang-format off
const NamedText kMenuItems[] = {
    {"mniConnect", "Log on"}, {"mniDisconnect", "Log off"}, {"mniChngPas", "Change password"},
    {"mniRestoreData", "Load snapshot"}, {"mniExport", "Export"}, {"mniExit", "Exit"},
    {"mniMoveUp", "Move Up"}, {"mniMoveDown", "MoveDown"}, {"mniNewFolder", "New"},
    {"mnuCopyToclplist", "Copy"}, {"mnuCutToclplist", "Cut"}, {"mnuPasteFrmClplist", "Paste"},
    {"mniSaveBody", "Download document"}, {"mniDeleteFLD", "Delete"}, {"mniUpdElem", "Property"},
    {"mniEditBody", "Edit document"}, {"mniUsage", "Storage"},
    {"mniShowClplist", "Show clipboard"}, {"mniFind", "Search"}, {"mniQwickView", "View document"},
    {"mniShowToolbtns", "Show tool buttons"}, {"mniSetViewer", "Viewers and editors"},
    {"mniAssingments", "Access management"}, {"mniEmpAdmin", "Users"}, {"mniTemplates", "Templates"},
    {"mniAddBook", "Add bookmark"}, {"mniClrBooks", "Clear allbookmarks"},
    {"mnuHelp", "Help on the WEB"}, {"mniHelp", "About..."},
    {"mniCopyToclplist", "Copy"}, {"mniCutToclplist", "Cut"}, {"mniPasteFrmClplist", "Paste"},
    {"mniSignFldAttrs", "Payment log"},
};
const NamedText kMenus[] = {
    {"mnuDb", "Database"}, {"mnuEdit", "Edit"}, {"mnuView", "View"},
    {"mnuAdminist", "Administration"}, {"mnuBook", "Bookmarks"}, {"mnsHelp", "Help"},
    {"mniNLSs", "Language"}, {"mniEditBodyAs", "Edit document with..."},
    {"mniQwickViewAs", "View with..."}, {"mnuGoto", "Go to..."}, {"mnpEditBodyAs", "Edit ..."},
    {"mnpQwickViewAs", "View..."}, {"mnuExportbtns", "Batch move"},
};
const NamedText kToolButtons[] = {
    {"btnConnect", "Connect"}, {"btnDisconnect", "Disconnect"}, {"btnMoveUp", "Move Up"},
    {"btnMoveDown", "MoveDown"}, {"btnNewFolder", "New"}, {"btnDeleteFLD", "Delete"},
    {"btnUpdElem", "Property"}, {"btnCopyToclplist", "Copy"}, {"btnCutToclplist", "Cut"},
    {"btnPasteFrmClplist", "Paste"}, {"btnShowClplist", "Clipboard"},
    {"btnSetViewer", "Viewer/editors"}, {"btnAssingments", "Access management"},
    {"btnEmpAdmin", "User management"}, {"btnTemplates", "Templates"}, {"btnExit", "Exit"},
    {"btnSaveBody", "Download document"}, {"btnEditBody", "Edit document"},
    {"btnQwickView", "View document"}, {"btnUsage", "DB storage"}, {"btnPayments", "Payment log"},
    {"btnFind", "Search and presentation"}, {"btnHelp", "Help"},
    {"btnRestoreData", "Load snapshot"}, {"btnExport", "Export drawer/folder"},
};
const char* const kPanels[] = {
    "SeSkinMenuBar2", "pnlToolBar", "SeSkinToolBar1", "pnlAll", "pnlFolde", "pnlFold",
    "trvFolders", "Splitter1", "pnlDocs1", "pnlDocs", "lvwDocs", "SeSkinSplitter1", "pnlAttrs1",
    "pnlAttrs", "pgsAttrs", "pgAttr", "lvwAttrs", "pgVisa", "lvwVisas", "pgVersions",
    "lvwVersions", "StatBar", "mnuMain", "DropFoldtree",
};
// clang-format on

QStringList HeaderTexts(const QTreeWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.columnCount(); ++i)
        texts << list.headerItem()->text(i);
    return texts;
}

} // namespace

TEST_F(MainWindowTest, EveryMenuItemHasItsNameAndCaption)
{
    for (const NamedText& item : kMenuItems) {
        const auto* action = Window->findChild<QAction*>(QLatin1String(item.Name));
        ASSERT_NE(action, nullptr) << item.Name;
        EXPECT_EQ(action->text(), QLatin1String(item.Text)) << item.Name;
    }
    for (const NamedText& menu : kMenus) {
        const auto* found = Window->findChild<QMenu*>(QLatin1String(menu.Name));
        ASSERT_NE(found, nullptr) << menu.Name;
        EXPECT_EQ(found->title(), QLatin1String(menu.Text)) << menu.Name;
    }
    EXPECT_TRUE(Child<QAction>("mniShowToolbtns")->isChecked());
}

TEST_F(MainWindowTest, ToolButtonsComeInOrderWithHintsAndNoCaptions)
{
    const QList<QToolButton*> buttons =
        Child<QWidget>("SeSkinToolBar1")->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
    QStringList names;
    for (const QToolButton* button : buttons) {
        if (!button->objectName().startsWith(QLatin1String("qt_")))
            names << button->objectName();
    }
    QStringList expected;
    for (const NamedText& button : kToolButtons)
        expected << QLatin1String(button.Name);
    EXPECT_EQ(names, expected);
    for (const NamedText& look : kToolButtons) {
        const auto* button = Child<QToolButton>(look.Name);
        ASSERT_NE(button, nullptr) << look.Name;
        EXPECT_EQ(button->toolTip(), QLatin1String(look.Text)) << look.Name;
        EXPECT_TRUE(button->text().isEmpty()) << look.Name;
        EXPECT_EQ(button->size(), QSize(24, 24)) << look.Name;
    }
}

TEST_F(MainWindowTest, WorkAreaPanelsListsAndStatusBarArePresent)
{
    for (const char* name : kPanels)
        EXPECT_NE(Window->findChild<QObject*>(QLatin1String(name)), nullptr) << name;

    auto* pages = Child<QTabWidget>("pgsAttrs");
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), "Attributes");
    EXPECT_EQ(pages->tabText(1), "Signatures");
    EXPECT_EQ(pages->tabText(2), "Versions");
    EXPECT_EQ(HeaderTexts(*Tree("lvwAttrs")), QStringList({"Name", "Value"}));
    EXPECT_EQ(HeaderTexts(*Tree("lvwVisas")),
              QStringList({"Position", "Full name", "Signature", "Date"}));
    EXPECT_EQ(Tree("lvwVisas")->columnWidth(2), 60);
    for (const char* list : {"lvwDocs", "lvwAttrs", "lvwVisas", "lvwVersions"})
        EXPECT_EQ(Tree(list)->selectionMode(), QAbstractItemView::ExtendedSelection) << list;
    EXPECT_EQ(Child<vardomel::TwoPictureTree>("trvFolders")->Images(), &Pics->Imlitems);
    EXPECT_EQ(Child<vardomel::TwoPictureTree>("lvwDocs")->StateImages(), &Pics->imlUsers);

    const QList<QLabel*> panels = Child<QStatusBar>("StatBar")->findChildren<QLabel*>();
    ASSERT_EQ(panels.size(), 3);
    EXPECT_EQ(panels[0]->width(), 150);
    EXPECT_EQ(panels[1]->width(), 300);
    EXPECT_EQ(panels[2]->width(), 200);

    // A text longer than its panel widens the panel rather than being cut off.
    const QString logonLine = "... as: ANNA/..@DesktopFiles on 12 Dec 2026 16:17:14 and more";
    Window->show();
    Window->ShowStatus({"User: A. Berg", logonLine, "Category: Senior user"});
    QCoreApplication::processEvents();
    EXPECT_GE(panels[1]->contentsRect().width(),
              panels[1]->fontMetrics().horizontalAdvance(logonLine));
    EXPECT_EQ(panels[0]->width(), 150);
}

TEST_F(MainWindowTest, StartsUnconnectedAtItsScreenBoundsWithCommandsOff)
{
    EXPECT_EQ(Window->minimumWidth(), 713);
    EXPECT_EQ(Window->geometry().topLeft(), QPoint(10, 10));
    EXPECT_EQ(Window->size(), QSize(870, 653));
    EXPECT_EQ(vardomel::Program().LvwSubs, Window->LvwSubs());
    EXPECT_NE(vardomel::Program().LangConsts, nullptr);

    Window->show();
    EXPECT_FALSE(Child<QWidget>("pnlAll")->isVisible());
    EXPECT_EQ(Window->windowTitle(), "Vardomel @ Orvelle / PC: WS-042");
    EXPECT_EQ(Window->StatusPanelText(0), "Not connected");
    EXPECT_EQ(Window->StatusPanelText(1), "");
    EXPECT_EQ(Window->StatusPanelText(2), "");
    // Commands that need a logon stay off; Log on itself does not.
    for (const char* name : {"btnDisconnect", "btnNewFolder", "btnDeleteFLD", "btnCopyToclplist"})
        EXPECT_FALSE(Child<QWidget>(name)->isEnabled()) << name;
    EXPECT_FALSE(Child<QAction>("mniNewFolder")->isEnabled());
    EXPECT_TRUE(Child<QWidget>("btnConnect")->isEnabled());
    EXPECT_TRUE(Child<QAction>("mniConnect")->isEnabled());
    EXPECT_FALSE(Child<QWidget>("trvFolders")->acceptDrops());
}

TEST_F(MainWindowTest, FormShowRunsOnlyAtTheFirstShowing)
{
    Window->show();
    Window->setWindowTitle("changed");
    Window->hide();
    Window->show();
    EXPECT_EQ(Window->TimesShown(), 1);
    EXPECT_EQ(Window->windowTitle(), "changed");
}

TEST_F(MainWindowTest, ShowToolButtonsTogglesTheToolBarAndItsCheckMark)
{
    Window->show();
    auto* item = Child<QAction>("mniShowToolbtns");
    auto* toolBar = Child<QWidget>("pnlToolBar");
    item->trigger();
    EXPECT_FALSE(toolBar->isVisible());
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(toolBar->isVisible());
    EXPECT_TRUE(item->isChecked());
}

TEST_F(MainWindowTest, ResizingSplitsThePanesByTheWindowSize)
{
    EXPECT_EQ(MainWindowPaneSizes({900, 600}, 30), (PaneSizes{285, 300}));
    EXPECT_EQ(MainWindowPaneSizes({713, 401}, 0), (PaneSizes{200, 237}));

    LogOnAnnaAndShowTree();
    Window->show();
    Window->resize(960, 700);
    QCoreApplication::processEvents();
    const PaneSizes wanted =
        MainWindowPaneSizes(Window->size(), Child<QWidget>("pnlToolBar")->height());
    // Within a few pixels: the splitters round when the frames settle.
    EXPECT_NEAR(Child<QWidget>("pnlFolde")->width(), wanted.FolderPaneWidth, 3);
    EXPECT_NEAR(Child<QWidget>("pnlDocs1")->height(), wanted.DocumentPaneHeight, 3);
}

// The sum of the picture's opacity: how much of it shows.
int Coverage(const QPixmap& picture)
{
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    int sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

TEST_F(MainWindowTest, DisabledCommandPicturesAreFaintAndGrey)
{
    for (const char* name : {"btnCopyToclplist", "btnExit", "btnSaveBody"}) {
        const QIcon icon = Child<QToolButton>(name)->icon();
        const QPixmap normal = icon.pixmap(20, QIcon::Normal);
        const QPixmap disabled = icon.pixmap(20, QIcon::Disabled);
        EXPECT_LT(Coverage(disabled) * 2, Coverage(normal)) << name;
        const QImage grey = disabled.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < grey.height(); ++y)
            for (int x = 0; x < grey.width(); ++x) {
                const QRgb pixel = grey.pixel(x, y);
                ASSERT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel))
                    << name << " at " << x << "," << y;
            }
    }
}

TEST_F(MainWindowTest, CommandsThatDifferShowDifferentPicturesAndMenusShareThem)
{
    const auto picture = [this](const char* button) {
        return Child<QToolButton>(button)->icon().pixmap(20).toImage();
    };
    const std::pair<const char*, const char*> different[] = {
        {"btnCopyToclplist", "btnCutToclplist"},
        {"btnCutToclplist", "btnPasteFrmClplist"},
        {"btnCopyToclplist", "btnPasteFrmClplist"},
        {"btnExit", "btnDeleteFLD"},
        {"btnUsage", "btnRestoreData"},
        {"btnHelp", "btnConnect"}};
    for (const auto& [one, other] : different) {
        EXPECT_FALSE(Child<QToolButton>(one)->icon().name().isEmpty())
            << one << ": not from the desktop's icon theme";
        EXPECT_NE(picture(one), picture(other)) << one << " / " << other;
    }
    for (const auto& [button, item] :
         {std::pair{"btnCutToclplist", "mnuCutToclplist"},
          std::pair{"btnCutToclplist", "mniCutToclplist"},
          std::pair{"btnDeleteFLD", "mniDeleteFLD"}, std::pair{"btnHelp", "mnuHelp"}})
        EXPECT_EQ(Child<QAction>(item)->icon().pixmap(20).toImage(), picture(button)) << item;
}
