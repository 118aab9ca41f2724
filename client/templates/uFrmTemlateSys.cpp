/*
 * A fixed-size dialog that shows archive folders, template folders and template documents in one
 * tree, with a detail pane for the selected node: a property editor, an icon chooser and, for some
 * nodes, attribute and stamp pages. The constructor builds the widgets, connects handlers and then
 * runs FormCreate; the tree is first filled on the first show. Selecting a node passes the veto in
 * trvTemplatesChanging, then trvTemplatesChange resolves the node to a TemplateSelection, stores
 * it as a level plus four records, and fills the details. The flags TreeLocked and Filling are
 * shared by the handlers and make tree and list events do nothing during fills, close and
 * tear-down. TemplatesWindowOpener returns a callable that runs the dialog only when the program
 * objects exist and the cache is connected and not busy.
 */
#include "client/templates/uFrmTemlateSys.h"

#include "client/common/program.h"
#include "client/common/uListViews.h"
#include "client/common/uListViewsFill.h"
#include "client/common/uPics.h"
#include "data/uArchParameters.h"
#include "data/uCachedLookups.h"
#include "data/uRecordLists.h"
#include "data/uTranslate.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/namedwidgets.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using namespace templates;
using vardomel::TreeItemKey;
using vardomel::TwoPictureTree;

// FillActionList passes this group number to ArchParameterGroupByName to choose the parameters
// listed in cbLabel.
constexpr int kActionsGroup = 22;

QString Tr(const char* text)
{
    return Translate(QString::fromLatin1(text));
}

// Extended selection lets the user pick several rows with Shift and Ctrl.
QListWidget* NamedList(const char* name, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

} // namespace

// FormCreate runs last because it fills, disables and hides widgets that BuildComponents creates
// and ConnectHandlers wires up.
TfrmTemlateSys::TfrmTemlateSys(TfrmArchParameters& cache, TlpkgArch& package, const TfrmPics& pics,
                               const TLvwSubs& lvwSubs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      cache_(cache), package_(package), pics_(pics), lvwSubs_(lvwSubs)
{
    setObjectName(QStringLiteral("frmTemlateSys"));
    setWindowTitle(QStringLiteral("Templates"));
    setFixedSize(kWidth, kHeight);
    BuildComponents();
    ConnectHandlers();
    FormCreate();
}

// Child widgets can still emit signals while they are destroyed. The flags and the removed
// changing handler make the tree and list handlers return early then.
TfrmTemlateSys::~TfrmTemlateSys()
{
    // FormDestroy: tree and list events during tear-down do nothing.
    TreeLocked = true;
    Filling = true;
    trvTemplates->SetChangingHandler(nullptr);
    trvTemplates->SetFilling(true);
}

// ---- components ----

void TfrmTemlateSys::BuildComponents()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* body = new QHBoxLayout;

    auto* left = new QVBoxLayout;
    trvTemplates = new TwoPictureTree(this);
    trvTemplates->setObjectName(QStringLiteral("trvTemplates"));
    vardomel::NameForScreenReaders(*trvTemplates, "Templates");
    trvTemplates->SetImages(&pics_.Imlitems);
    trvTemplates->SetStateImages(&pics_.imlTmpl);
    auto* treeButtons = new QHBoxLayout;
    btnNew = vardomel::NamedSpeedButton("btnNew", "New template/index", "document-new",
                                        QStyle::SP_FileIcon, this);
    btnRemove = vardomel::NamedSpeedButton("btnRemove", "Delete template/index", "edit-delete",
                                           QStyle::SP_TrashIcon, this);
    treeButtons->addWidget(btnNew);
    treeButtons->addWidget(btnRemove);
    treeButtons->addStretch(1);
    left->addWidget(trvTemplates, 1);
    left->addLayout(treeButtons);

    // The right side takes the larger share: its two attribute lists stand side by side and
    // show names with their type.
    body->addLayout(left, 2);
    body->addWidget(BuildRightSide(), 3);
    layout->addLayout(body, 1);
    layout->addWidget(BuildStatusBar());
}

// With stretches of 1 and 2, the tab pages get twice the extra height that the property editor
// gets.
QWidget* TfrmTemlateSys::BuildRightSide()
{
    auto* right = new QWidget(this);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    pnlMand = new QLabel(right);
    pnlMand->setObjectName(QStringLiteral("pnlMand"));
    pnlMand->setFrameShape(QFrame::StyledPanel);
    cbxIcons = new QComboBox(right);
    cbxIcons->setObjectName(QStringLiteral("cbxIcons"));
    cbxIcons->setToolTip(QStringLiteral("Select icon"));
    ledMndatory = new vardomel::ValueListEditor(right);
    ledMndatory->setObjectName(QStringLiteral("ledMndatory"));
    vardomel::NameForScreenReaders(*ledMndatory, "Mandatory");
    ledMndatory->SetTitleRowVisible(false);

    pgsAttrs = new QTabWidget(right);
    pgsAttrs->setObjectName(QStringLiteral("pgsAttrs"));
    pgsAttrs->addTab(BuildAttributesPage(), QStringLiteral("Attributes"));
    pgsAttrs->addTab(BuildStampsPage(), QStringLiteral("Stamps"));

    column->addWidget(pnlMand);
    column->addWidget(cbxIcons);
    column->addWidget(ledMndatory, 1);
    column->addWidget(pgsAttrs, 2);
    return right;
}

// The add arrow points left into Included and the remove arrow points right into Available. Both
// buttons use btnAddFldClick, which tells the direction apart by its flag.
QWidget* TfrmTemlateSys::BuildAttributesPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tabAttributes"));
    auto* grid = new QHBoxLayout(page);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    auto* included = new QVBoxLayout;
    included->addWidget(vardomel::NamedLabel("lbIncluded", "Included", page));
    lbxAttrs = NamedList("lbxAttrs", page);
    included->addWidget(lbxAttrs);
    auto* buttons = new QVBoxLayout;
    btnAddFld = vardomel::NamedSpeedButton("btnAddFld", "Add attribute to index set", "go-previous",
                                           QStyle::SP_ArrowLeft, page);
    btnDelFld = vardomel::NamedSpeedButton("btnDelFld", "remove attribute from index set",
                                           "go-next", QStyle::SP_ArrowRight, page);
    buttons->addStretch(1);
    buttons->addWidget(btnAddFld);
    buttons->addWidget(btnDelFld);
    buttons->addStretch(1);
    auto* available = new QVBoxLayout;
    available->addWidget(vardomel::NamedLabel("lbAvailable", "Available", page));
    lbxPars = NamedList("lbxPars", page);
    available->addWidget(lbxPars);
    grid->addLayout(included, 1);
    grid->addLayout(buttons);
    grid->addLayout(available, 1);
    return page;
}

QWidget* TfrmTemlateSys::BuildStampsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tabStamps"));
    auto* column = new QVBoxLayout(page);
    // The stamp list is read-only and allows one selected row. cbLabel below is filled by
    // FillActionList.
    lvwFldVisas = new QTreeWidget(page);
    lvwFldVisas->setObjectName(QStringLiteral("lvwFldVisas"));
    lvwFldVisas->setRootIsDecorated(false);
    lvwFldVisas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwFldVisas->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* row = new QHBoxLayout;
    cbLabel = new QComboBox(page);
    cbLabel->setObjectName(QStringLiteral("cbLabel"));
    cbLabel->setToolTip(QStringLiteral("Select due action"));
    btnNewStamp = vardomel::NamedSpeedButton("btnNewStamp", "New signature", "list-add",
                                             QStyle::SP_FileDialogNewFolder, page);
    btnDelValue = vardomel::NamedSpeedButton("btnDelValue", "Remove signature", "list-remove",
                                             QStyle::SP_DialogDiscardButton, page);
    btnUpdStamp = vardomel::NamedSpeedButton("btnUpdStamp", "Apply", "dialog-ok-apply",
                                             QStyle::SP_DialogApplyButton, page);
    row->addWidget(cbLabel, 1);
    row->addWidget(btnNewStamp);
    row->addWidget(btnDelValue);
    row->addWidget(btnUpdStamp);
    column->addWidget(lvwFldVisas, 1);
    column->addLayout(row);
    return page;
}

QWidget* TfrmTemlateSys::BuildStatusBar()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("stbTemplates"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    btnRefrash = vardomel::NamedSpeedButton("btnRefrash", "Refresh ", "view-refresh",
                                            QStyle::SP_BrowserReload, bar);
    btnCancel = vardomel::NamedButton("btnCancel", "Exit", bar);
    btnCancel->setToolTip(QStringLiteral("Close window"));
    row->addWidget(btnRefrash);
    row->addStretch(1);
    row->addWidget(btnCancel);
    return bar;
}

void TfrmTemlateSys::ConnectHandlers()
{
    // The changing handler returns a bool that vetoes the selection; Changed fires after a
    // selection is accepted.
    trvTemplates->SetChangingHandler(
        [this](QTreeWidgetItem* node) { return trvTemplatesChanging(node); });
    connect(trvTemplates, &TwoPictureTree::Changed, this,
            [this](QTreeWidgetItem* node) { trvTemplatesChange(node); });
    connect(btnNew, &QToolButton::clicked, this, [this] { btnNewTemplateClick(); });
    connect(btnRemove, &QToolButton::clicked, this, [this] { btnDelTemplateClick(); });
    // The Delete shortcut is local to the tree, so it fires only while the tree has focus. It runs
    // only when btnRemove is enabled, so the key follows the same rule as the button.
    auto* deleteKey = new QAction(trvTemplates);
    deleteKey->setShortcut(QKeySequence::Delete);
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    trvTemplates->addAction(deleteKey);
    connect(deleteKey, &QAction::triggered, this, [this] {
        if (btnRemove->isEnabled())
            btnDelTemplateClick();
    });
    // Validate carries a row, a column and the text; the column is not used here.
    connect(ledMndatory, &vardomel::ValueListEditor::Validate, this,
            [this](int row, int, const QString& text) { ledMndatoryValidate(row, text); });
    connect(ledMndatory, &vardomel::ValueListEditor::EditButtonClicked, this,
            [this](int row) { ledMndatoryEditButtonClick(row); });
    // QComboBox::activated is emitted only on user choice, not on setCurrentIndex, so filling the
    // details does not call cbxIconsChange.
    connect(cbxIcons, &QComboBox::activated, this, [this] { cbxIconsChange(); });
    connect(btnAddFld, &QToolButton::clicked, this, [this] { btnAddFldClick(true); });
    connect(btnDelFld, &QToolButton::clicked, this, [this] { btnAddFldClick(false); });
    connect(lvwFldVisas, &QTreeWidget::itemSelectionChanged, this, [this] { lvwFldVisasChange(); });
    connect(btnNewStamp, &QToolButton::clicked, this, [this] { btnNewAttrClick(); });
    connect(btnDelValue, &QToolButton::clicked, this, [this] { btnDelAttrClick(); });
    connect(btnUpdStamp, &QToolButton::clicked, this, [this] { btnUpdAttrClick(); });
    connect(btnRefrash, &QToolButton::clicked, this, [this] { btnRefrashClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

void TfrmTemlateSys::FormCreate()
{
    // Level 0 and disabled tree buttons hold until a node is selected and ShowTemplateDetails sets
    // them from the details.
    SelectionLevel = 0;
    btnNew->setEnabled(false);
    btnRemove->setEnabled(false);
    TreeLocked = false;
    Filling = false;
    for (const char* key : {"Code1", "Code2", "Code3", "Code4"})
        FieldNames << Tr(key);
    setWindowTitle(Tr("Templates"));
    const QString selectIcon = Tr("Select Icon");
    // Entry i shows image i, so a combo index equals an image index. ShowTemplateDetails uses
    // details.Icon directly as the combo index.
    for (int i = 0; i < pics_.Imlitems.Count(); ++i)
        cbxIcons->addItem(pics_.Imlitems.Icon(i), selectIcon);
    cbxIcons->hide();
    pgsAttrs->hide();
    FillActionList();
    lvwSubs_.TranslateForm(*this);
}

void TfrmTemlateSys::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog is centred on its screen's available area on every show.
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());
    if (!shownOnce_) {
        shownOnce_ = true;
        // Only the first show fills the tree; later shows keep the tree as it is.
        RefreshTree(); // FormShow: level 0, nothing selected
    }
}

void TfrmTemlateSys::closeEvent(QCloseEvent* event)
{
    // Locking the tree first makes selection events during the close do nothing.
    TreeLocked = true; // FormClose
    QDialog::closeEvent(event);
}

void TfrmTemlateSys::btnCancelClick()
{
    // TreeLocked is set before accept(), so no tree handler runs while the dialog closes. The
    // dialog ends as Accepted.
    TreeLocked = true;
    accept();
}

// ---- selection ----

templates::TemplateSelection TfrmTemlateSys::Selection() const
{
    TemplateSelection selection;
    selection.Level = SelectionLevel;
    selection.HolderFolder.CopyFolder(HolderFolder);
    selection.TemplateFolder.CopyFolder(TemplateFolder);
    selection.SubFolder.CopyFolder(SubFolder);
    selection.TemplateDocument.CopyDocument(TemplateDocument);
    return selection;
}

void TfrmTemlateSys::SetSelection(const TemplateSelection& selection)
{
    SelectionLevel = selection.Level;
    HolderFolder.CopyFolder(selection.HolderFolder);
    TemplateFolder.CopyFolder(selection.TemplateFolder);
    SubFolder.CopyFolder(selection.SubFolder);
    TemplateDocument.CopyDocument(selection.TemplateDocument);
}

bool TfrmTemlateSys::trvTemplatesChanging(QTreeWidgetItem* node)
{
    // While the tree is locked, or for no node, every selection is refused.
    if (TreeLocked || !node)
        return false;
    return MaySelectNode(cache_, TwoPictureTree::KeyOf(node));
}

void TfrmTemlateSys::trvTemplatesChange(QTreeWidgetItem* node)
{
    if (TreeLocked || !node || node != trvTemplates->currentItem())
        return;
    // The stored selection is reset first, so after a failed lookup Selection() returns the empty
    // selection.
    SetSelection(TemplateSelection{});
    // Filling is set while the stamp list and action combo are cleared, for the handlers that test
    // it.
    Filling = true;
    lvwFldVisas->clear();
    cbLabel->setCurrentIndex(-1);
    Filling = false;
    const std::optional<TemplateSelection> selection =
        SelectionOfNode(cache_, TwoPictureTree::KeyOf(node));
    if (!selection)
        return; // a link is missing: the right side keeps what it showed
    SetSelection(*selection);
    ShowTemplateDetails(SelectionLevel);
}

// ---- tree ----

void TfrmTemlateSys::RefreshTree()
{
    // TreeLocked and SetFilling keep the veto and the change handler quiet during the clear and
    // the rebuild. Updates are disabled, so the tree is not repainted for each added item.
    TreeLocked = true;
    trvTemplates->SetFilling(true);
    trvTemplates->setUpdatesEnabled(false);
    trvTemplates->clear();
    // The node to reselect comes from the stored selection, which the locked clear leaves
    // unchanged.
    const TreeItemKey wanted = NodeToReselect(Selection());
    QTreeWidgetItem* toSelect = nullptr;
    AddTemplateNodes(nullptr, nullptr, toSelect, wanted);
    trvTemplates->setUpdatesEnabled(true);
    trvTemplates->SetFilling(false);
    TreeLocked = false;
    // Reselection happens after unlocking, so SelectItem goes through the normal veto and change
    // path and refills the details.
    if (toSelect) {
        toSelect->setExpanded(true);
        trvTemplates->SelectItem(toSelect); // runs the veto and the change like a click
    }
}

void TfrmTemlateSys::AddTemplateNodes(const TFOLDER* start, QTreeWidgetItem* parent,
                                      QTreeWidgetItem*& toSelect, TreeItemKey wanted)
{
    // With no start folder, the search begins at the folder with id 1. If that folder is missing,
    // the tree stays empty.
    if (!start)
        start = cache_.FolderCache.FindById(1);
    if (!start)
        return;
    QTreeWidgetItem* node = parent;
    // Only the top call creates a node for its start folder, with a parent state of 0. Recursive
    // calls receive the item already made for start and add only its children.
    if (!node) {
        const TreeItemKey key{kArchiveFolderNode, start->FOLDID};
        node = trvTemplates->AddItem(nullptr, start->FOLDCODE, key,
                                     TemplateStateImage(start->FOLDLIFESTTUS, start->FOLDID, 0,
                                                        IsAdministrator(cache_.CurrentEmployee)),
                                     -1);
        if (key == wanted)
            toSelect = node;
    }
    AddTemplateChildren(*start, node, toSelect, wanted);
}

void TfrmTemlateSys::AddTemplateChildren(const TFOLDER& start, QTreeWidgetItem* node,
                                         QTreeWidgetItem*& toSelect, TreeItemKey wanted)
{
    // administrator and scope are looked up again for each folder level, since AddTemplateNodes
    // and AddTemplateChildren call each other through addChild.
    const bool administrator = IsAdministrator(cache_.CurrentEmployee);
    const TDEPTMENT* scope = ScopeDeptment(cache_.CurrentEmployee, cache_.DepartmentCache);
    const int parentState = start.FOLDLIFESTTUS;
    auto addChild = [&](const TFOLDER& child, int kind, int image) {
        const TreeItemKey key{kind, child.FOLDID};
        QTreeWidgetItem* item = trvTemplates->AddItem(
            node, child.FOLDCODE, key,
            TemplateStateImage(child.FOLDLIFESTTUS, child.FOLDID, parentState, administrator),
            image);
        // When several nodes match wanted, the last one added is selected.
        if (key == wanted)
            toSelect = item;
        AddTemplateNodes(&child, item, toSelect, wanted);
    };

    // Archive subfolders are listed only below nodes whose state is under kFirstTemplateState. The
    // start folder itself is skipped, so it does not recurse into itself.
    if (parentState < kFirstTemplateState) {
        TDisplayStrings subfolders;
        SubfoldersView(start, cache_.FolderCache, subfolders);
        for (const DisplayItem& entry : subfolders) {
            const TFOLDER* folder = RecordOfItem(entry, cache_.FolderCache);
            if (folder && folder->FOLDID != start.FOLDID &&
                ShowsArchiveFolder(*folder, cache_.CurrentEmployee, scope))
                addChild(*folder, kArchiveFolderNode, -1);
        }
    }

    std::vector<const TFOLDER*> rows;
    for (const auto& row : cache_.TemplateFolderCache) {
        if (row && row->FOLDMASTERID == start.FOLDID &&
            ShowsTemplateBelow(parentState, row->FOLDLIFESTTUS))
            rows.push_back(row.get());
    }
    // stable_sort orders the rows by FOLDLOCORDER and keeps cache order for ties. Example: orders
    // 2, 1, 2 become 1, 2, 2, with the two 2s in their cache order.
    std::stable_sort(rows.begin(), rows.end(), [](const TFOLDER* a, const TFOLDER* b) {
        return a->FOLDLOCORDER < b->FOLDLOCORDER;
    });
    for (const TFOLDER* row : rows) {
        const int state = row->FOLDLIFESTTUS;
        // Only these three states take an icon, read from FOLDSUCSORID; other states pass -1.
        const bool hasIcon = state == kFolderTemplate || state == kIndex || state == kDocumentIndex;
        addChild(*row, kTemplateNode, hasIcon ? row->FOLDSUCSORID : -1);
    }

    TDisplayStrings documents;
    FolderDocumentsView(start, cache_.TemplateDocumentCache, documents);
    // Template documents are leaves: they are added without recursion, and their icon comes from
    // DOCSUCSORID only for kDocumentTemplate.
    for (const DisplayItem& entry : documents) {
        const TDOCUMENT* document = RecordOfItem(entry, cache_.TemplateDocumentCache);
        if (!document || !ShowsTemplateDocumentBelow(parentState, document->DOCLIFESTUS))
            continue;
        const TreeItemKey key{kTemplateDocumentNode, document->DOCID};
        const int image = document->DOCLIFESTUS == kDocumentTemplate ? document->DOCSUCSORID : -1;
        QTreeWidgetItem* item = trvTemplates->AddItem(
            node, document->DOCCODELOCAL, key,
            TemplateStateImage(document->DOCLIFESTUS, document->DOCID, parentState, administrator),
            image);
        if (key == wanted)
            toSelect = item;
    }
}

// ---- details ----

void TfrmTemlateSys::ShowTemplateDetails(int level)
{
    SelectionLevel = level;
    lvwFldVisas->clear();
    const TemplateDetails details = DetailsFor(cache_, Selection(), FieldNames);
    btnNew->setEnabled(details.NewEnabled);
    btnRemove->setEnabled(details.RemoveEnabled);
    cbxIcons->setVisible(details.IconsVisible);
    // The pages are hidden first and shown again only when the details ask for them, so the pages
    // never keep showing the previous node's lists.
    pgsAttrs->setVisible(false);
    Filling = true;
    if (details.IconsVisible)
        cbxIcons->setCurrentIndex(details.Icon < cbxIcons->count() ? details.Icon : -1);
    ledMndatory->Clear();
    for (const DetailRow& row : details.Rows) {
        const int added = ledMndatory->AppendRow(row.Key, row.Value);
        ledMndatory->SetItemProps(added, row.Props);
    }
    pnlMand->setText(details.Caption);
    if (details.PagesVisible) {
        pgsAttrs->setVisible(true);
        FillIndexAttributeLists();
        FillStampList();
        // CurrentStamp is reset after the stamp list is refilled, so no stamp is carried over from
        // the previous node.
        CurrentStamp.InitStamp();
    }
    Filling = false;
}

void TfrmTemlateSys::FillIndexAttributeLists()
{
    const IndexAttributeLists lists = IndexAttributeListsOf(cache_, TemplateFolder);
    // If the lists are not Known, both list widgets keep what they showed.
    if (!lists.Known)
        return;
    // std::exchange saves the old Filling value and the last line restores it. Inside
    // ShowTemplateDetails, where Filling is already true, the flag therefore stays true.
    const bool wasFilling = std::exchange(Filling, true);
    auto fill = [](QListWidget* list, const std::vector<AttributeListItem>& items) {
        list->clear();
        for (const AttributeListItem& entry : items) {
            auto* item = new QListWidgetItem(entry.Text, list);
            // Each row stores its record id under Qt::UserRole, while its text is only for
            // display.
            item->setData(Qt::UserRole, entry.Id);
        }
    };
    fill(lbxAttrs, lists.Included);
    fill(lbxPars, lists.Available);
    Filling = wasFilling;
}

void TfrmTemlateSys::FillActionList()
{
    TDisplayStrings actions;
    ArchParameterGroupByName(cache_.ParameterCache, actions, kActionsGroup);
    cbLabel->clear();
    for (const DisplayItem& entry : actions) {
        // Entries without a matching record are skipped. Each combo item shows PARANAME and stores
        // PARAID as its data.
        if (const TARCHPARAMETERS* action = RecordOfItem(entry, cache_.ParameterCache))
            cbLabel->addItem(action->PARANAME, action->PARAID);
    }
    // No action is preselected.
    cbLabel->setCurrentIndex(-1);
}

std::function<void(QWidget& owner)> TemplatesWindowOpener()
{
    return [](QWidget& owner) {
        const vardomel::ProgramObjects& program = vardomel::Program();
        TfrmArchParameters* cache = program.frmArchParameters;
        // The window opens only when every program object exists and the cache is connected and
        // not busy; otherwise the call does nothing.
        if (!cache || !program.lpkgArch || !program.frmPics || !program.LvwSubs ||
            !cache->Connected() || cache->Busy)
            return;
        // The dialog lives on the stack with owner as its parent, and is destroyed when
        // ModalSeam::Run returns.
        TfrmTemlateSys window(*cache, *program.lpkgArch, *program.frmPics, *program.LvwSubs,
                              &owner);
        vardomel::ModalSeam::Run(window);
    };
}
