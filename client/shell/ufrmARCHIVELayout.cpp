// The main window's controls: menus, tool bar, work area, status bar and pop-up menu.

#include "client/common/program.h"
#include "client/common/uListViews.h"
#include "client/common/uPics.h"
#include "client/shell/ufrmARCHIVE.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/mnemonics.h"
#include "platform/ui/twopicturetree.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <QFileInfo>

namespace {

// Pixel margin between a pane's coloured edge and the view inside it.
constexpr int kPaneBorder = 5;
// Tool buttons are square. Their icons are 4 pixels smaller, which gives 20 by 20.
constexpr int kToolButtonSize = 24;

// One tool bar entry. Table order sets the order on the tool bar and also the index of the
// fallback picture in imlTools. Dividers take no index, so btnUsage, the first entry after a
// divider, gets picture 19.
struct ToolButtonLook
{
    const char* Name; // nullptr: a divider
    const char* Hint;
    const char* Icon; // the picture's standard name in the desktop's icon theme
};

// clang-format off
constexpr ToolButtonLook kToolButtons[] = {
    {"btnConnect", "Connect", "network-wired"},
    {"btnDisconnect", "Disconnect", "system-log-out"},
    {"btnMoveUp", "Move Up", "go-up"},
    {"btnMoveDown", "MoveDown", "go-down"},
    {"btnNewFolder", "New", "folder-new"},
    {"btnDeleteFLD", "Delete", "edit-delete"},
    {"btnUpdElem", "Property", "document-properties"},
    {"btnCopyToclplist", "Copy", "edit-copy"},
    {"btnCutToclplist", "Cut", "edit-cut"},
    {"btnPasteFrmClplist", "Paste", "edit-paste"},
    {"btnShowClplist", "Clipboard", "edit-select-all"},
    {"btnSetViewer", "Viewer/editors", "preferences-system"},
    {"btnAssingments", "Access management", "dialog-password"},
    {"btnEmpAdmin", "User management", "system-users"},
    {"btnTemplates", "Templates", "folder-templates"},
    {"btnExit", "Exit", "application-exit"},
    {"btnSaveBody", "Download document", "document-save-as"},
    {"btnEditBody", "Edit document", "accessories-text-editor"},
    {"btnQwickView", "View document", "document-print-preview"},
    {nullptr, nullptr, nullptr},
    {"btnUsage", "DB storage", "drive-harddisk"},
    {"btnPayments", "Payment log", "x-office-spreadsheet"},
    {nullptr, nullptr, nullptr},
    {"btnFind", "Search and presentation", "edit-find"},
    {"btnHelp", "Help", "help-contents"},
    {"btnRestoreData", "Load snapshot", "document-revert"},
    {"btnExport", "Export drawer/folder", "document-send"},
};
// clang-format on

QFrame* NewPanel(QWidget* parent, const char* name)
{
    // Auto fill makes the panel paint its palette's Window colour. Without it, ColourPanel would
    // have no visible effect.
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setAutoFillBackground(true);
    return panel;
}

void ColourPanel(QWidget& panel, const QColor& colour)
{
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, colour);
    panel.setPalette(palette);
}

// A panel holding one widget inside a border of the given width.
QVBoxLayout* BorderLayout(QWidget& panel, int border)
{
    // For example, a border of kPaneBorder (5) leaves a 5-pixel frame of the panel's colour around
    // the single widget it holds.
    auto* layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(border, border, border, border);
    layout->setSpacing(0);
    return layout;
}

// A flat list of whole rows with Ctrl/Shift multi-selection and no editing in place.
vardomel::TwoPictureTree* NewReportList(QWidget* parent, const char* name)
{
    auto* list = new vardomel::TwoPictureTree(parent);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

// Captions and widths are matched by position, so the header gets exactly as many columns as pairs
// given.
void SetColumns(QTreeWidget& list, const std::vector<std::pair<const char*, int>>& columns)
{
    QStringList captions;
    for (const auto& column : columns)
        captions << QLatin1String(column.first);
    list.setHeaderLabels(captions);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i)
        list.setColumnWidth(i, columns[static_cast<size_t>(i)].second);
}

} // namespace

// The order matters. The tool bar must exist before its panel is added to the layout.
// ShareCommandPictures needs both buttons and menu items. ConnectHandlers needs the views and
// mnuBook built above.
void TfrmARCHIVE::BuildLayout()
{
    BuildMenus();
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlClient"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildToolBar(*central);
    layout->addWidget(pnlToolBar);
    // Stretch factor 1 gives the work area all the spare height.
    layout->addWidget(BuildWorkArea(), 1);
    layout->addStretch(0); // keeps the tool bar at the top while the work area is hidden
    setCentralWidget(central);
    BuildStatusBar();
    BuildPopupMenu();
    ShareCommandPictures();
    ConnectHandlers();
    HighlightActivePane();
}

// A key of UnknownKey means no shortcut is set.
QAction* TfrmARCHIVE::AddMenuItem(QMenu& menu, const char* name, const QString& caption,
                                  QKeySequence::StandardKey key)
{
    QAction* item = menu.addAction(caption);
    item->setObjectName(QLatin1String(name));
    if (key != QKeySequence::UnknownKey)
        item->setShortcut(key);
    return item;
}

// The submenu carries the bare name and its menu-bar action carries the name plus "Item", for
// example "mniNLSs" and "mniNLSsItem". This keeps the two apart for findChild.
QMenu* TfrmARCHIVE::AddSubmenu(QMenu& menu, const char* name, const QString& caption)
{
    QMenu* submenu = menu.addMenu(caption);
    submenu->setObjectName(QLatin1String(name));
    submenu->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Item"));
    return submenu;
}

// Callers find these menus and items by object name, so renaming one here unhooks its command.
void TfrmARCHIVE::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("SeSkinMenuBar2"));
    const auto topMenu = [&](const char* name, const char* caption) {
        QMenu* menu = bar->addMenu(QLatin1String(caption));
        menu->setObjectName(QLatin1String(name));
        return menu;
    };

    QMenu* db = topMenu("mnuDb", "Database");
    AddSubmenu(*db, "mniNLSs", QStringLiteral("Language"));
    AddMenuItem(*db, "mniConnect", QStringLiteral("Log on"));
    AddMenuItem(*db, "mniDisconnect", QStringLiteral("Log off"));
    AddMenuItem(*db, "mniChngPas", QStringLiteral("Change password"));
    AddMenuItem(*db, "mniRestoreData", QStringLiteral("Load snapshot"));
    AddMenuItem(*db, "mniExport", QStringLiteral("Export"));
    db->addSeparator();
    vardomel::Mnemonics::PreferLetter(*AddMenuItem(*db, "mniExit", QStringLiteral("Exit")),
                                      QLatin1Char('x'));

    QMenu* edit = topMenu("mnuEdit", "Edit");
    AddMenuItem(*edit, "mniMoveUp", QStringLiteral("Move Up"));
    AddMenuItem(*edit, "mniMoveDown", QStringLiteral("MoveDown"));
    AddMenuItem(*edit, "mniNewFolder", QStringLiteral("New"));
    AddMenuItem(*edit, "mnuCopyToclplist", QStringLiteral("Copy"), QKeySequence::Copy);
    AddMenuItem(*edit, "mnuCutToclplist", QStringLiteral("Cut"), QKeySequence::Cut);
    AddMenuItem(*edit, "mnuPasteFrmClplist", QStringLiteral("Paste"), QKeySequence::Paste);
    AddMenuItem(*edit, "mniSaveBody", QStringLiteral("Download document"));
    AddMenuItem(*edit, "mniDeleteFLD", QStringLiteral("Delete"), QKeySequence::Delete);
    AddMenuItem(*edit, "mniUpdElem", QStringLiteral("Property"));
    AddMenuItem(*edit, "mniEditBody", QStringLiteral("Edit document"));
    AddSubmenu(*edit, "mniEditBodyAs", QStringLiteral("Edit document with..."));
    AddMenuItem(*edit, "mniUsage", QStringLiteral("Storage"));

    QMenu* view = topMenu("mnuView", "View");
    AddMenuItem(*view, "mniShowClplist", QStringLiteral("Show clipboard"));
    AddMenuItem(*view, "mniFind", QStringLiteral("Search"), QKeySequence::Find);
    AddMenuItem(*view, "mniQwickView", QStringLiteral("View document"));
    AddSubmenu(*view, "mniQwickViewAs", QStringLiteral("View with..."));

    QMenu* admin = topMenu("mnuAdminist", "Administration");
    // Starts checked because the tool bar starts visible.
    mniShowToolbtns = AddMenuItem(*admin, "mniShowToolbtns", QStringLiteral("Show tool buttons"));
    mniShowToolbtns->setCheckable(true);
    mniShowToolbtns->setChecked(true);
    AddMenuItem(*admin, "mniSetViewer", QStringLiteral("Viewers and editors"));
    AddMenuItem(*admin, "mniAssingments", QStringLiteral("Access management"));
    AddMenuItem(*admin, "mniEmpAdmin", QStringLiteral("Users"));
    AddMenuItem(*admin, "mniTemplates", QStringLiteral("Templates"));

    // Kept as members: mnuBook gets an aboutToShow handler in ConnectHandlers.
    mnuBook = topMenu("mnuBook", "Bookmarks");
    AddMenuItem(*mnuBook, "mniAddBook", QStringLiteral("Add bookmark"));
    AddMenuItem(*mnuBook, "mniClrBooks", QStringLiteral("Clear allbookmarks"));
    mnuGoto = AddSubmenu(*mnuBook, "mnuGoto", QStringLiteral("Go to..."));

    QMenu* help = topMenu("mnsHelp", "Help");
    AddMenuItem(*help, "mnuHelp", QStringLiteral("Help on the WEB"), QKeySequence::HelpContents);
    help->addSeparator();
    AddMenuItem(*help, "mniHelp", QStringLiteral("About..."));

    // Kept off the menu bar: only its payment log item serves a command.
    auto* batchMove = new QMenu(QStringLiteral("Batch move"), this);
    // The window is its parent, so the menu lives as long as the window even though nothing shows
    // it.
    batchMove->setObjectName(QStringLiteral("mnuExportbtns"));
    AddMenuItem(*batchMove, "mniSignFldAttrs", QStringLiteral("Payment log"));
}

void TfrmARCHIVE::BuildToolBar(QWidget& parent)
{
    pnlToolBar = new QWidget(&parent);
    pnlToolBar->setObjectName(QStringLiteral("pnlToolBar"));
    auto* layout = new QHBoxLayout(pnlToolBar);
    layout->setContentsMargins(0, 0, 0, 0);
    SeSkinToolBar1 = new QToolBar(pnlToolBar);
    SeSkinToolBar1->setObjectName(QStringLiteral("SeSkinToolBar1"));
    SeSkinToolBar1->setIconSize(QSize(kToolButtonSize - 4, kToolButtonSize - 4));
    layout->addWidget(SeSkinToolBar1);

    // frmPics may be null. Buttons then use only the theme picture and stay blank where the theme
    // has none.
    const TfrmPics* pics = vardomel::Program().frmPics;
    int picture = 0;
    for (const ToolButtonLook& look : kToolButtons) {
        if (!look.Name) {
            SeSkinToolBar1->addSeparator();
            continue;
        }
        auto* button = new QToolButton(SeSkinToolBar1);
        button->setObjectName(QLatin1String(look.Name));
        button->setToolTip(QLatin1String(look.Hint));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setFixedSize(kToolButtonSize, kToolButtonSize);
        button->setAutoRaise(true);
        // The program's own picture where the theme has none.
        button->setIcon(QIcon::fromTheme(QLatin1String(look.Icon),
                                         pics ? pics->imlTools.Icon(picture) : QIcon()));
        // Advanced only for real buttons, which keeps the picture index in step with the button
        // count.
        ++picture;
        SeSkinToolBar1->addWidget(button);
    }
}

QWidget* TfrmARCHIVE::BuildWorkArea()
{
    // During BuildLayout the central widget is not yet set, so this parents to the window. The
    // layout's addWidget then re-parents it into pnlClient.
    pnlAll = new QWidget(centralWidget() ? centralWidget() : this);
    pnlAll->setObjectName(QStringLiteral("pnlAll"));
    pnlAll->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(pnlAll);
    layout->setContentsMargins(0, 0, 0, 0);

    // Folders sit on the left. On the right, a vertical splitter holds the documents above the
    // detail tabs.
    Splitter1 = new QSplitter(Qt::Horizontal, pnlAll);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(4);
    Splitter1->addWidget(BuildFolderPane());

    SeSkinSplitter1 = new QSplitter(Qt::Vertical, Splitter1);
    SeSkinSplitter1->setObjectName(QStringLiteral("SeSkinSplitter1"));
    SeSkinSplitter1->setHandleWidth(4);
    SeSkinSplitter1->addWidget(BuildDocumentPane());
    SeSkinSplitter1->addWidget(BuildDetailPane());
    Splitter1->addWidget(SeSkinSplitter1);
    // Both splitters get teal handles. Collapsing is off so no pane can be dragged to zero width
    // or height.
    for (QSplitter* splitter : {Splitter1, SeSkinSplitter1}) {
        QPalette palette = splitter->palette();
        palette.setColor(QPalette::Button, kTeal);
        palette.setColor(QPalette::Window, kTeal);
        splitter->setPalette(palette);
        splitter->setChildrenCollapsible(false);
    }
    layout->addWidget(Splitter1);
    pnlAll->setVisible(false); // until somebody logs on
    return pnlAll;
}

QFrame* TfrmARCHIVE::BuildFolderPane()
{
    // Made without a parent: Splitter1's addWidget adopts it.
    pnlFolde = NewPanel(nullptr, "pnlFolde");
    ColourPanel(*pnlFolde, kSkyBlue);
    // Two panels are nested. The outer coloured one has no border, and the inner one frames the
    // tree with kPaneBorder.
    BorderLayout(*pnlFolde, 0)->addWidget(pnlFold = NewPanel(pnlFolde, "pnlFold"));
    trvFolders = new vardomel::TwoPictureTree(pnlFold);
    trvFolders->setObjectName(QStringLiteral("trvFolders"));
    vardomel::NameForScreenReaders(*trvFolders, "Folders");
    trvFolders->setHeaderHidden(true);
    trvFolders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    trvFolders->setSelectionMode(QAbstractItemView::SingleSelection);
    BorderLayout(*pnlFold, kPaneBorder)->addWidget(trvFolders);
    // The drop target's QObject parent is the tree, so it is deleted along with the tree.
    DropFoldtree = new TExplorerDrop(*trvFolders);
    return pnlFolde;
}

QFrame* TfrmARCHIVE::BuildDocumentPane()
{
    pnlDocs1 = NewPanel(nullptr, "pnlDocs1");
    ColourPanel(*pnlDocs1, kSkyBlue);
    QVBoxLayout* outer = BorderLayout(*pnlDocs1, 0);
    pnlDocs1Caption = new QLabel(pnlDocs1);
    pnlDocs1Caption->setObjectName(QStringLiteral("pnlDocs1Caption"));
    pnlDocs1Caption->setAlignment(Qt::AlignCenter);
    outer->addWidget(pnlDocs1Caption);
    // Stretch 1 lets the list take all the height below the caption.
    outer->addWidget(pnlDocs = NewPanel(pnlDocs1, "pnlDocs"), 1);
    lvwDocs = NewReportList(pnlDocs, "lvwDocs");
    vardomel::NameForScreenReaders(*lvwDocs, "Documents");
    BorderLayout(*pnlDocs, kPaneBorder)->addWidget(lvwDocs);
    return pnlDocs1;
}

QFrame* TfrmARCHIVE::BuildDetailPane()
{
    pnlAttrs1 = NewPanel(nullptr, "pnlAttrs1");
    ColourPanel(*pnlAttrs1, kSkyBlue);
    QVBoxLayout* outer = BorderLayout(*pnlAttrs1, 0);
    pnlAttrs1Caption = new QLabel(pnlAttrs1);
    pnlAttrs1Caption->setObjectName(QStringLiteral("pnlAttrs1Caption"));
    pnlAttrs1Caption->setAlignment(Qt::AlignCenter);
    outer->addWidget(pnlAttrs1Caption);
    outer->addWidget(pnlAttrs = NewPanel(pnlAttrs1, "pnlAttrs"), 1);

    pgsAttrs = new QTabWidget(pnlAttrs);
    pgsAttrs->setObjectName(QStringLiteral("pgsAttrs"));
    BorderLayout(*pnlAttrs, kPaneBorder)->addWidget(pgsAttrs);
    // The new list is written through the reference into the member passed in, and the page is
    // returned.
    const auto addPage = [this](const char* name, const char* caption,
                                vardomel::TwoPictureTree*& list, const char* listName) {
        auto* page = new QWidget(pgsAttrs);
        page->setObjectName(QLatin1String(name));
        list = NewReportList(page, listName);
        BorderLayout(*page, 0)->addWidget(list);
        pgsAttrs->addTab(page, QLatin1String(caption));
        return page;
    };
    pgAttr = addPage("pgAttr", "Attributes", lvwAttrs, "lvwAttrs");
    pgVisa = addPage("pgVisa", "Signatures", lvwVisas, "lvwVisas");
    pgVersions = addPage("pgVersions", "Versions", lvwVersions, "lvwVersions");
    // Only these two lists get columns here; lvwVersions keeps its default header.
    SetColumns(*lvwAttrs, {{"Name", 100}, {"Value", 100}});
    SetColumns(*lvwVisas, {{"Position", 100}, {"Full name", 100}, {"Signature", 60}, {"Date", 60}});

    // Picture lists are attached only when frmPics exists.
    if (const TfrmPics* pics = vardomel::Program().frmPics) {
        trvFolders->SetImages(&pics->Imlitems);
        trvFolders->SetStateImages(&pics->ImlStte);
        lvwDocs->SetImages(&pics->Imlitems);
        lvwDocs->SetStateImages(&pics->imlUsers);
        lvwVersions->SetImages(&pics->Imlitems);
        lvwVersions->SetStateImages(&pics->imlUsers);
    }
    return pnlAttrs1;
}

// Every menu entry of a command shows its tool button's picture.
void TfrmARCHIVE::ShareCommandPictures()
{
    // Copies the button's icon only when both the button and the item exist, so an entry with no
    // item name is skipped.
    const auto share = [this](const char* button, const char* item) {
        auto* from = findChild<QToolButton*>(QLatin1String(button));
        auto* to = item ? findChild<QAction*>(QLatin1String(item)) : nullptr;
        if (from && to)
            to->setIcon(from->icon());
    };
    // btnHelp is skipped here so its picture does not land on About..., whose name pairs with it.
    // It is shared with mnuHelp below instead.
    for (const CommandSlotNames& names : CommandSlotObjectNames()) {
        if (QLatin1String(names.Button) == QLatin1String("btnHelp"))
            continue; // its menu item is About...
        share(names.Button, names.MenuItem);
        share(names.Button, names.FurtherMenuItem);
    }
    share("btnHelp", "mnuHelp");
}

// One label is made for each existing entry of statusPanels_. kStatusPanelWidths is read at the
// same index, so it needs at least as many entries.
void TfrmARCHIVE::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatBar"));
    bar->setSizeGripEnabled(false);
    for (size_t i = 0; i < statusPanels_.size(); ++i) {
        auto* panel = new QLabel(bar);
        // The labels are named StatBarPanel0, StatBarPanel1 and so on.
        panel->setObjectName(QStringLiteral("StatBarPanel%1").arg(i));
        // At least its given width, wider when its text needs it (a long logon line).
        panel->setMinimumWidth(kStatusPanelWidths[i]);
        panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        panel->setFrameShape(QFrame::StyledPanel);
        TLvwSubs::MarkPlain(*panel); // shows texts already translated, or stored ones
        bar->addWidget(panel);
        statusPanels_[i] = panel;
    }
}

// One pop-up menu serves both the folder tree and the document list, shown at the click point
// mapped to screen coordinates.
void TfrmARCHIVE::BuildPopupMenu()
{
    mnuMain = new QMenu(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    // These submenus start empty; mnuMainPopup fills them when the pop-up opens.
    AddSubmenu(*mnuMain, "mnpEditBodyAs", QStringLiteral("Edit ..."));
    AddSubmenu(*mnuMain, "mnpQwickViewAs", QStringLiteral("View..."));
    mnuMain->addSeparator();
    AddMenuItem(*mnuMain, "mniCopyToclplist", QStringLiteral("Copy"));
    AddMenuItem(*mnuMain, "mniCutToclplist", QStringLiteral("Cut"));
    AddMenuItem(*mnuMain, "mniPasteFrmClplist", QStringLiteral("Paste"));
    for (QWidget* view : {static_cast<QWidget*>(trvFolders), static_cast<QWidget*>(lvwDocs)}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& at) { mnuMain->popup(view->mapToGlobal(at)); });
    }
}

void TfrmARCHIVE::ConnectHandlers()
{
    // The tree gets a callback rather than a signal, and trvFoldersChanging's result is handed
    // back to the tree.
    trvFolders->SetChangingHandler(
        [this](QTreeWidgetItem* next) { return trvFoldersChanging(next); });
    connect(trvFolders, &vardomel::TwoPictureTree::Changed, this,
            [this](QTreeWidgetItem* node) { trvFoldersChange(node); });
    connect(trvFolders, &QTreeWidget::itemDoubleClicked, this, [this] { trvFoldersDblClick(); });
    connect(trvFolders, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* node) { trvFoldersExpanded(node); });
    connect(lvwDocs, &QTreeWidget::itemSelectionChanged, this, [this] { lvwDocsChange(); });
    // All five views send their events through this window's event filter.
    for (QWidget* view : {static_cast<QWidget*>(trvFolders), static_cast<QWidget*>(lvwDocs),
                          static_cast<QWidget*>(lvwAttrs), static_cast<QWidget*>(lvwVisas),
                          static_cast<QWidget*>(lvwVersions)})
        view->installEventFilter(this);

    // Like bind in ConnectCommands, but the handlers take no sender.
    const auto onClick = [this](const char* name, auto handler) {
        if (auto* button = findChild<QToolButton*>(QLatin1String(name)))
            connect(button, &QToolButton::clicked, this, handler);
        if (auto* item = findChild<QAction*>(QLatin1String(name)))
            connect(item, &QAction::triggered, this, handler);
    };
    onClick("btnConnect", [this] { btnConnectClick(); });
    onClick("mniConnect", [this] { btnConnectClick(); });
    onClick("btnDisconnect", [this] { btnDisconnectClick(); });
    onClick("mniDisconnect", [this] { btnDisconnectClick(); });
    onClick("mniShowToolbtns", [this] { mniShowToolbtnsClick(); });
    onClick("mniAddBook", [this] { btnAddToCtackClick(); });
    onClick("mniClrBooks", [this] { btnRemFrmStackClick(); });
    connect(mnuBook, &QMenu::aboutToShow, this, [this] { mnuBookBeforeDropDown(); });
}

void TfrmARCHIVE::mniShowToolbtnsClick()
{
    // isVisibleTo(this) is used rather than isVisible, so the toggle works even while the window
    // itself is hidden. The check mark then follows the state that results.
    pnlToolBar->setVisible(!pnlToolBar->isVisibleTo(this));
    mniShowToolbtns->setChecked(pnlToolBar->isVisibleTo(this));
}

// ---- the shell drop target ----

TExplorerDrop::TExplorerDrop(QWidget& target) : QObject(&target), target_(target)
{
    setObjectName(QStringLiteral("DropFoldtree"));
    // Scroll areas deliver drag events to their viewport, so the filter is installed on both the
    // widget and its viewport.
    target_.installEventFilter(this);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(&target_))
        area->viewport()->installEventFilter(this);
}

bool TExplorerDrop::IsEnabled() const
{
    // The drop target is enabled exactly when its widget accepts drops.
    return target_.acceptDrops();
}

namespace {

// The dropped files and folders that exist on this machine.
QStringList DroppedPaths(const QMimeData* data)
{
    QStringList paths;
    // No MIME data gives an empty list, and the drag is then refused.
    if (!data)
        return paths;
    for (const QUrl& url : data->urls()) {
        // Non-file URLs and paths that do not exist are skipped. For example, a dropped web link
        // alone gives an empty list.
        if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile()))
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

bool TExplorerDrop::eventFilter(QObject* watched, QEvent* event)
{
    Q_UNUSED(watched);
    // Drag and drop events are all consumed here, so the tree's own drag handling never sees them.
    // Other events pass through.
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // A drag-enter event is a kind of drag-move event, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (IsEnabled() && !DroppedPaths(drag->mimeData()).isEmpty())
            drag->acceptProposedAction();
        else
            drag->ignore();
        // Returns true even when the drag is refused, so the event stops here either way.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = DroppedPaths(drop->mimeData());
        // Dropped is emitted only with at least one existing local path, and only while drops are
        // enabled.
        if (IsEnabled() && !paths.isEmpty()) {
            drop->acceptProposedAction();
            Q_EMIT Dropped(paths);
        }
        return true;
    }
    default:
        return false;
    }
}
