// The main window's commands: binding them to buttons, menu items and pop-up items, the
// menus built when they open, and the commands whose windows are missing.

#include "client/common/program.h"
#include "client/common/uListViews.h"
#include "client/shell/ufrmARCHIVE.h"
#include "client/shell/ufrmARCHIVECommands.h"
#include "data/uArchParameters.h"
#include "platform/ui/twopicturetree.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

namespace {

// Name of the dynamic property in which the pop-up items keep an integer: the show type id on
// "with..." items and the list position on language items. mnpEditBodyAsClick reads it back with
// toInt.
constexpr const char* kTagProperty = "tag";

// The "with..." submenus that a menu rebuilds when it opens.
struct ShowTypeMenu
{
    // The submenu's object name, which findChild uses to locate it.
    const char* Name;
    // The prefix of each generated item's object name. The entry's position is appended, so the
    // fourth entry becomes "mnpViw3".
    const char* ItemPrefix;
    // Handed to ListShowTypes. In the tables below, 1 goes with the view submenus and 2 with the
    // edit submenus.
    int Mode;
};

// The items are children of the menu: clearing it deletes them.
void FreeItems(QMenu& menu)
{
    menu.clear();
}

} // namespace

// Each name is looked up as both a tool button and a menu action, so one name can wire both. A
// name that matches neither is skipped without notice. findChild only finds widgets that already
// exist, so the layout has to be built before this runs.
void TfrmARCHIVE::ConnectCommands()
{
    using Handler = std::function<void(QObject*)>;
    // The handler receives the button or action that fired, so one handler can serve several
    // commands and tell them apart by the sender.
    const auto bind = [this](std::initializer_list<const char*> names, const Handler& handler) {
        for (const char* name : names) {
            if (auto* button = findChild<QToolButton*>(QLatin1String(name)))
                connect(button, &QToolButton::clicked, this,
                        [handler, button] { handler(button); });
            if (auto* item = findChild<QAction*>(QLatin1String(name)))
                connect(item, &QAction::triggered, this, [handler, item] { handler(item); });
        }
    };
    // Turns a member function with no arguments into a Handler that ignores the sender.
    const auto plain = [](auto member, TfrmARCHIVE* window) {
        return Handler([window, member](QObject*) { (window->*member)(); });
    };

    bind({"btnExit", "mniExit"}, plain(&TfrmARCHIVE::btnExitClick, this));
    // Up and down share one handler, which tells the direction from the sender.
    bind({"btnMoveUp", "mniMoveUp", "btnMoveDown", "mniMoveDown"},
         [this](QObject* sender) { btnMoveUpClick(sender); });
    bind({"btnNewFolder", "mniNewFolder"}, plain(&TfrmARCHIVE::btnNewFolderClick, this));
    bind({"btnDeleteFLD", "mniDeleteFLD"}, plain(&TfrmARCHIVE::btnDeleteFLDClick, this));
    bind({"btnUpdElem", "mniUpdElem"}, plain(&TfrmARCHIVE::btnUpdDocClick, this));
    bind({"btnSaveBody", "mniSaveBody"}, plain(&TfrmARCHIVE::btnSaveBodyClick, this));
    bind({"btnQwickView", "mniQwickView", "btnEditBody", "mniEditBody"},
         [this](QObject* sender) { btnQwickViewClick(sender); });
    // A double-click passes the document list itself as the sender, so the handler treats it as a
    // view request.
    connect(lvwDocs, &QTreeWidget::itemDoubleClicked, this, [this] { btnQwickViewClick(lvwDocs); });
    bind({"btnCopyToclplist", "mniCopyToclplist", "mnuCopyToclplist", "btnCutToclplist",
          "mniCutToclplist", "mnuCutToclplist"},
         [this](QObject* sender) { btnCopyToclplistClick(sender); });
    bind({"btnPasteFrmClplist", "mniPasteFrmClplist", "mnuPasteFrmClplist"},
         plain(&TfrmARCHIVE::btnPasteFrmClplistClick, this));
    bind({"btnShowClplist", "mniShowClplist"},
         [this](QObject* sender) { btnShowClplistClick(sender); });
    bind({"btnSetViewer", "mniSetViewer"}, plain(&TfrmARCHIVE::btnViewAdminClick, this));
    bind({"btnAssingments", "mniAssingments"}, plain(&TfrmARCHIVE::btnAssingmentsClick, this));
    bind({"btnEmpAdmin", "mniEmpAdmin"}, plain(&TfrmARCHIVE::btnEmpAdminClick, this));
    bind({"btnTemplates", "mniTemplates"}, plain(&TfrmARCHIVE::btnTemplatesClick, this));
    bind({"btnFind", "mniFind"}, plain(&TfrmARCHIVE::btnFindClick, this));
    bind({"btnRestoreData", "mniRestoreData"}, plain(&TfrmARCHIVE::btnRestoreDataClick, this));
    bind({"btnUsage", "mniUsage"}, plain(&TfrmARCHIVE::btnUsageClick, this));
    bind({"btnPayments"}, plain(&TfrmARCHIVE::btnPaymentsClick, this));
    bind({"btnExport", "mniExport"}, plain(&TfrmARCHIVE::btnExportClick, this));
    bind({"mnuHelp", "btnHelp"}, plain(&TfrmARCHIVE::mnuHelpClick, this));
    bind({"mniHelp"}, plain(&TfrmARCHIVE::mniHelpClick, this));
    bind({"mniChngPas"}, plain(&TfrmARCHIVE::btnChngPasClick, this));

    // The Database menu refills its language submenu each time it opens.
    if (auto* database = findChild<QMenu*>(QStringLiteral("mnuDb")))
        connect(database, &QMenu::aboutToShow, this,
                [this, database] { mnuDbBeforeDropDown(database); });
    // Each of these menus rebuilds its "with..." submenus just before it is shown.
    for (const char* name : {"mnuMain", "mnuEdit", "mnuView"}) {
        if (auto* menu = findChild<QMenu*>(QLatin1String(name)))
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { mnuMainPopup(menu); });
    }
    connect(DropFoldtree, &TExplorerDrop::Dropped, this,
            [this](const QStringList& paths) { DropFoldtreeDropped(paths); });

    // The clipboard command is a toggle, so both its button and its menu item keep a checked
    // state.
    if (auto* button = findChild<QToolButton*>(QStringLiteral("btnShowClplist")))
        button->setCheckable(true);
    if (auto* item = findChild<QAction*>(QStringLiteral("mniShowClplist")))
        item->setCheckable(true);
    // This runs last, so the command slots are computed once all the controls exist.
    DisableMissingWindows();
}

// Withdrawing slots before the refresh matters. A refresh on the old slot set would enable
// commands whose window has no factory.
void TfrmARCHIVE::SetWindowFactories(WindowFactories factories)
{
    factories_ = std::move(factories);
    DisableMissingWindows();
    RefreshCommands();
}

// The slots of missing windows leave the command slots, so the command refresh never
// enables them; the slots come back when their factory is set.
void TfrmARCHIVE::DisableMissingWindows()
{
    // The slot set is rebuilt from scratch each time, so a slot withdrawn earlier comes back once
    // its factory is present.
    CommandSlots_ = FindCommandSlots(*this);
    for (const int slot : MissingWindowSlots(factories_))
        WithdrawSlot(CommandSlots_, slot);
}

// Also false when there is no parameter cache yet.
bool TfrmARCHIVE::ConnectedAndIdle() const
{
    const TfrmArchParameters* cache = Cache();
    return cache && cache->Connected() && !cache->Busy;
}

// Computes the state of every command from the cache and the selected documents, then returns the
// entry at slot.
bool TfrmARCHIVE::CommandAllowed(int slot) const
{
    if (!ConnectedAndIdle())
        return false;
    return ComputeCommandStates(
        CommandStateInputsFrom(*Cache(), SelectedDocumentIds()))[static_cast<size_t>(slot)];
}

std::vector<int> TfrmARCHIVE::SelectedDocumentIds() const
{
    std::vector<int> ids;
    // Folders and other row kinds in the selection are skipped, so the result can be empty even
    // when rows are selected.
    for (const RecordRef& row : SelectedRows(*lvwDocs)) {
        if (row.Kind == RecordKind::Document)
            ids.push_back(row.Id);
    }
    return ids;
}

std::vector<RecordRef> TfrmARCHIVE::SelectedRows(const QTreeWidget& list) const
{
    std::vector<RecordRef> rows;
    // The Selected flag makes the iterator visit only selected items, in tree order. The
    // const_cast is there because the iterator takes a non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&list),
                                    QTreeWidgetItemIterator::Selected);
         *it; ++it) {
        const vardomel::TreeItemKey key = vardomel::TwoPictureTree::KeyOf(*it);
        rows.push_back({static_cast<RecordKind>(key.Kind), key.Id});
    }
    return rows;
}

// Returns null unless exactly one version row is selected and it is a document. For example, two
// selected rows give nullptr.
const TDOCUMENT* TfrmARCHIVE::SingleSelectedVersion() const
{
    const std::vector<RecordRef> rows = SelectedRows(*lvwVersions);
    if (rows.size() != 1 || rows.front().Kind != RecordKind::Document)
        return nullptr;
    return Cache()->DocumentCache.FindById(rows.front().Id);
}

// ---- menus built when they open ----

void TfrmARCHIVE::mnuMainPopup(QMenu* opened)
{
    // Chooses the submenus to rebuild from the menu that opened. Any other menu leaves the list
    // empty, and nothing is touched.
    std::vector<ShowTypeMenu> menus;
    if (opened == mnuMain)
        menus = {{"mnpQwickViewAs", "mnpViw", 1}, {"mnpEditBodyAs", "mnpEdt", 2}};
    else if (opened && opened->objectName() == QLatin1String("mnuEdit"))
        menus = {{"mniEditBodyAs", "mniEdt", 2}};
    else if (opened && opened->objectName() == QLatin1String("mnuView"))
        menus = {{"mniQwickViewAs", "mniViw", 1}};
    const TfrmArchParameters* cache = Cache();
    // The viewer is null when no viewer factory is set, and then every submenu ends up hidden.
    ViewerWindow* viewer = factories_.Viewer ? factories_.Viewer() : nullptr;
    for (const ShowTypeMenu& menu : menus) {
        auto* submenu = findChild<QMenu*>(QLatin1String(menu.Name));
        if (!submenu)
            continue;
        // The submenu is cleared even when no entries follow, so items from an earlier focus do
        // not linger.
        FreeItems(*submenu);
        std::vector<ShowTypeEntry> entries;
        if (cache && viewer && cache->FocusContext == TfrmArchParameters::FocusDocumentList)
            entries = viewer->ListShowTypes(cache->CurrentDocument, menu.Mode);
        for (size_t n = 0; n < entries.size(); ++n) {
            // A skipped entry still uses up its index n. If entry 0 has a negative id, the next
            // item is named with 1, so names follow list positions.
            if (entries[n].ShowTypeId < 0)
                continue;
            auto* item = new QAction(entries[n].Text, submenu);
            item->setObjectName(QLatin1String(menu.ItemPrefix) + QString::number(n));
            item->setProperty(kTagProperty, entries[n].ShowTypeId);
            connect(item, &QAction::triggered, this, [this, item] { mnpEditBodyAsClick(item); });
            submenu->addAction(item);
        }
        // The submenu is hidden only when the viewer returned nothing at all.
        submenu->menuAction()->setVisible(!entries.empty());
    }
}

void TfrmARCHIVE::mnpEditBodyAsClick(QObject* sender)
{
    TfrmArchParameters* cache = Cache();
    auto* item = qobject_cast<QAction*>(sender);
    ViewerWindow* viewer = factories_.Viewer ? factories_.Viewer() : nullptr;
    // Acts only while connected and idle, with the document list in focus and a current document
    // whose DOCID is not negative.
    if (!item || !viewer || !ConnectedAndIdle() ||
        cache->FocusContext != TfrmArchParameters::FocusDocumentList ||
        cache->CurrentDocument.DOCID < 0)
        return;
    // The mode comes from the item's object name. A result of 0 means the name is not one of the
    // generated show-type items.
    const int mode = ShowTypeMenuMode(item->objectName());
    if (mode == 0)
        return;
    viewer->OpenAsShowType(cache->CurrentDocument.DOCID, 1, item->property(kTagProperty).toInt(),
                           mode);
}

void TfrmARCHIVE::mnuDbBeforeDropDown(QObject* sender)
{
    auto* languages = findChild<QMenu*>(QStringLiteral("mniNLSs"));
    // Acts only when the sender is the Database menu itself.
    if (!languages || !sender || sender->objectName() != QLatin1String("mnuDb"))
        return;
    FreeItems(*languages);
    const TfrmArchParameters* cache = Cache();
    // Without a cache the window's own language list is used, so languages can be listed before
    // anyone logs on.
    const TLangList& list = cache ? cache->LanguageList : ownLanguageList_;
    // With no languages, the submenu is disabled rather than shown empty.
    languages->menuAction()->setEnabled(!list.empty());
    for (size_t i = 0; i < list.size(); ++i) {
        auto* item = new QAction(list[i]->Name, languages);
        item->setObjectName(LanguageItemName(static_cast<int>(i)));
        item->setProperty(kTagProperty, static_cast<int>(i));
        connect(item, &QAction::triggered, this, [this, item] { mnuNLSClick(item); });
        languages->addAction(item);
    }
}
