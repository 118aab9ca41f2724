/*
 * Builds the access window and shows, for the folder or document chosen in its tree, the governing
 * drawer's icon, levels, manager and members, and the personal access rows of that selection. The
 * constructor builds the widgets, connects the handlers and fills the level boxes, in that order;
 * SetSelection and then Prepare choose the starting object and fill the tree. Each change of the
 * current tree node goes through trvFoldersChange into access_, and ShowAccess copies access_ into
 * the captions, boxes, member list and value editor, ending with UpdateButtons. The flags
 * treeLocked_, filling_ and membersFilling_ are shared with the handlers so that refills done by
 * the code are not taken for user input.
 */
#include "client/dialogs/uFrmAssingments.h"

#include "client/common/uListViews.h"
#include "client/common/uPics.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uRecordLists.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/choicebox.h"
#include "platform/ui/formtranslation.h"
#include "platform/ui/namedwidgets.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using vardomel::TwoPictureTree;
using vardomel::ValueListEditor;

// Only the starting width: the height is fixed at kHeight, and the width may later grow to fit the
// captions.
constexpr int kStartWidth = 640;
// The folder tree keeps this much of the width however much the translated captions on its
// right ask for: the window grows instead.
constexpr int kTreeMinWidth = 280;
// Passed to FillOwnerList as the list kind for the member rows.
constexpr int kMemberList = 11;
// The drawer icons start at this index in the state image list, so icon k uses picture 4 + k.
constexpr int kFirstDrawerPicture = 4;
// FolderWord compares FOLDLIFESTTUS with this value and the next two to pick a caption word; any
// other status falls through to the drawer/folder test.
constexpr int kSystemState = 1500;
constexpr int kLibraryState = 1501;
constexpr int kDomainState = 1502;
// Most characters of a code shown in a caption; longer codes are cut.
constexpr int kCodeShown = 30;

// Wraps at most kCodeShown characters of text in double quotes; a 40-character code shows only its
// first 30.
QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text.left(kCodeShown) + QLatin1Char('"');
}

// Creates an empty combo box whose object name is the one given, so the form can find it by name.
QComboBox* DropDownList(const char* name, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    return combo;
}

} // namespace

// access_ is built over the same cache the window reads, so a change it writes shows in the next
// refill.
TfrmAssingments::TfrmAssingments(TfrmArchParameters& cache, const TfrmPics& pics,
                                 const TLvwSubs& lvwSubs, QWidget* parent)
    : QDialog(parent), cache_(cache), pics_(pics), lvwSubs_(lvwSubs), access_(cache)
{
    setObjectName(QStringLiteral("frmAssingments"));
    setWindowTitle(Tr("Access management"));
    // Title bar only, with no system buttons beyond those the hint allows; the window is closed
    // through Exit.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedHeight(kHeight);
    setMinimumWidth(kMinWidth);
    resize(kStartWidth, kHeight);
    // The widgets must exist before connections are made, and the connections before FormCreate
    // fills the level boxes.
    BuildComponents();
    ConnectHandlers();
    FormCreate();
}

TfrmAssingments::~TfrmAssingments() = default;

void TfrmAssingments::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres the window on the screen it appears on; rect().center() is in local coordinates, so
    // subtracting it gives the top-left corner.
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());
    // Focus goes to the tree, so keyboard users start at the folder list.
    trvFolders->setFocus();
}

void TfrmAssingments::closeEvent(QCloseEvent* event)
{
    // After close, tree changes and member selection changes no longer reach trvFoldersChange and
    // UpdateButtons.
    treeLocked_ = 1;
    membersFilling_ = true;
    QDialog::closeEvent(event);
}

QString TfrmAssingments::Tr(const char* text) const
{
    // Source strings are Latin-1 and pass through the translation table of lvwSubs_.
    return lvwSubs_.Translate(QString::fromLatin1(text));
}

// ---- components ----

void TfrmAssingments::BuildComponents()
{
    // Small margins around a column holding the two panes above the status bar.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* panes = new QHBoxLayout;
    // Made in the order Tab goes: the tree at the left, then the panels at the right.
    panes->addWidget(BuildTreePane(), 1);
    auto* right = new QVBoxLayout;
    // The info panel takes three parts of the right column's height, the personal access panel
    // two.
    right->addWidget(BuildInfoPanel(), 3);
    right->addWidget(BuildPersonalPanel(), 2);
    // The tree pane and the right column share the width equally, above the tree's minimum.
    panes->addLayout(right, 1);
    layout->addLayout(panes, 1);
    layout->addWidget(BuildStatusBar());
}

QWidget* TfrmAssingments::BuildTreePane()
{
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    trvFolders = new TwoPictureTree(pane);
    trvFolders->setObjectName(QStringLiteral("trvFolders"));
    vardomel::NameForScreenReaders(*trvFolders, "Folders");
    trvFolders->setHeaderHidden(true);
    trvFolders->setMinimumWidth(kTreeMinWidth);
    // Deep nodes scroll into view rather than being cut short when a translation leaves the
    // tree less room.
    trvFolders->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    trvFolders->header()->setStretchLastSection(false);
    // Item pictures come from Imlitems; state pictures, which include the drawer icons, from
    // ImlStte.
    trvFolders->SetImages(&pics_.Imlitems);
    trvFolders->SetStateImages(&pics_.ImlStte);
    btnCreateGrp = vardomel::NamedSpeedButton("btnCreateGrp", "Upgrade to Drawer",
                                              QStyle::SP_FileDialogNewFolder, pane);
    btnRemoveGrp = vardomel::NamedSpeedButton("btnRemoveGrp", "Downgrade to Folder",
                                              QStyle::SP_DirClosedIcon, pane);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCreateGrp);
    buttons->addWidget(btnRemoveGrp);
    buttons->addStretch(1);
    layout->addWidget(trvFolders, 1);
    layout->addLayout(buttons);
    return pane;
}

QWidget* TfrmAssingments::BuildInfoPanel()
{
    pnlInfo = new QGroupBox(this);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    auto* layout = new QVBoxLayout(pnlInfo);
    layout->setContentsMargins(2, 2, 2, 2);

    auto* drawer = new QGroupBox(pnlInfo);
    drawer->setObjectName(QStringLiteral("gbxDrawer"));
    auto* drawerRow = new QHBoxLayout(drawer);
    drawerRow->setContentsMargins(2, 2, 2, 2);
    cbxIcons = DropDownList("cbxIcons", drawer);
    // Item text is the icon number, so the current index equals the stored icon value WRGDA as
    // DrawerIconPosition maps it.
    for (int k = 0; k < AccessManagement::kIconCount; ++k)
        cbxIcons->addItem(pics_.ImlStte.Icon(kFirstDrawerPicture + k), QString::number(k));
    edPrjctManger = new QLabel(drawer);
    edPrjctManger->setObjectName(QStringLiteral("edPrjctManger"));
    btnChngeManager = vardomel::NamedSpeedButton("btnChngeManager", "Select new  manager",
                                                 QStyle::SP_FileDialogContentsView, drawer);
    drawerRow->addWidget(cbxIcons);
    drawerRow->addWidget(edPrjctManger, 1);
    drawerRow->addWidget(btnChngeManager);

    auto* rights = new QGroupBox(QStringLiteral("Group priveleges"), pnlInfo);
    rights->setObjectName(QStringLiteral("pnlAccsPubRights"));
    auto* grid = new QGridLayout(rights);
    grid->setContentsMargins(2, 2, 2, 2);
    cbxPublAccess = DropDownList("cbxPublAccess", rights);
    cbxGrpAccess = DropDownList("cbxGrpAccess", rights);
    grid->addWidget(vardomel::NamedLabel("lblPublAccess", "Priveleges of PUBLIC users:", rights), 0,
                    0);
    grid->addWidget(cbxPublAccess, 0, 1);
    grid->addWidget(vardomel::NamedLabel("lblGrpAccess", "Priveleges of WORK GROUP users:", rights),
                    1, 0);
    grid->addWidget(cbxGrpAccess, 1, 1);
    grid->setColumnStretch(1, 1);

    auto* members = new QGroupBox(QStringLiteral("Member(s) of the WORK GROUP"), pnlInfo);
    members->setObjectName(QStringLiteral("gbxMembers"));
    auto* memberLayout = new QHBoxLayout(members);
    memberLayout->setContentsMargins(2, 2, 2, 2);
    lvwGroup = new TwoPictureTree(members);
    lvwGroup->setObjectName(QStringLiteral("lvwGroup"));
    lvwGroup->setRootIsDecorated(false);
    // Several member rows may be selected at once; SelectedMemberships collects all of them for
    // removal.
    lvwGroup->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwGroup->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwGroup->SetImages(&pics_.imlUsers);
    btnAddToGrp = vardomel::NamedSpeedButton("btnAddToGrp", "Add members",
                                             QStyle::SP_FileDialogNewFolder, members);
    btnDelFrmGrp = vardomel::NamedSpeedButton("btnDelFrmGrp", "Remove selected members",
                                              QStyle::SP_TrashIcon, members);
    auto* memberButtons = new QVBoxLayout;
    memberButtons->addWidget(btnAddToGrp);
    memberButtons->addWidget(btnDelFrmGrp);
    memberButtons->addStretch(1);
    memberLayout->addWidget(lvwGroup, 1);
    memberLayout->addLayout(memberButtons);

    layout->addWidget(drawer);
    layout->addWidget(rights);
    layout->addWidget(members, 1);
    return pnlInfo;
}

QWidget* TfrmAssingments::BuildPersonalPanel()
{
    pnlPersAcc = new QGroupBox(this);
    pnlPersAcc->setObjectName(QStringLiteral("pnlPersAcc"));
    auto* layout = new QHBoxLayout(pnlPersAcc);
    layout->setContentsMargins(2, 2, 2, 2);
    ledPesons = new ValueListEditor(pnlPersAcc);
    ledPesons->setObjectName(QStringLiteral("ledPesons"));
    // Only rows are shown: each row key names an employee and its value names that person's level.
    ledPesons->SetTitleRowVisible(false);
    btnAddToTeam = vardomel::NamedSpeedButton("btnAddToTeam", "Add personal access",
                                              QStyle::SP_FileDialogNewFolder, pnlPersAcc);
    btnDelFrmTeam = vardomel::NamedSpeedButton("btnDelFrmTeam", "Remove personal access",
                                               QStyle::SP_TrashIcon, pnlPersAcc);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnAddToTeam);
    buttons->addWidget(btnDelFrmTeam);
    buttons->addStretch(1);
    layout->addWidget(ledPesons, 1);
    layout->addLayout(buttons);
    return pnlPersAcc;
}

QWidget* TfrmAssingments::BuildStatusBar()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("pnlStat"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 2, 2, 2);
    btnRefrash = vardomel::NamedButton("btnRefrash", "Refresh ", bar);
    cbxShowDoc = new QCheckBox(QStringLiteral("... including Documents"), bar);
    cbxShowDoc->setObjectName(QStringLiteral("cbxShowDoc"));
    btnOk = vardomel::NamedButton("btnOk", "Exit", bar);
    btnOk->setToolTip(QStringLiteral("Close"));
    layout->addWidget(btnRefrash);
    layout->addWidget(cbxShowDoc);
    layout->addStretch(1);
    layout->addWidget(btnOk);
    return bar;
}

void TfrmAssingments::ConnectHandlers()
{
    connect(trvFolders, &TwoPictureTree::Changed, this, &TfrmAssingments::trvFoldersChange);
    connect(trvFolders, &QTreeWidget::itemDoubleClicked, this,
            &TfrmAssingments::trvFoldersDblClick);
    connect(btnRefrash, &QPushButton::clicked, this, &TfrmAssingments::btnRefrashClick);
    connect(cbxShowDoc, &QCheckBox::clicked, this, &TfrmAssingments::cbxShowDocCheckBoxClick);
    // The three pick-employee buttons share one handler, which tells them apart by the button
    // passed as sender.
    for (QToolButton* button : {btnChngeManager, btnAddToGrp, btnAddToTeam})
        connect(button, &QToolButton::clicked, this,
                [this, button] { btnChngeManagerClick(button); });
    // Upgrade and downgrade share btnRemoveGrpClick, told apart by sender.
    for (QToolButton* button : {btnCreateGrp, btnRemoveGrp})
        connect(button, &QToolButton::clicked, this, [this, button] { btnRemoveGrpClick(button); });
    for (QToolButton* button : {btnDelFrmGrp, btnDelFrmTeam})
        connect(button, &QToolButton::clicked, this, [this, button] { btnDelFrmGrpClick(button); });
    // Only a user's choice writes: a box set from the data raises no activated signal.
    for (QComboBox* box : {cbxPublAccess, cbxGrpAccess, cbxIcons}) {
        connect(box, &QComboBox::activated, this, [this, box] { cbxPublAccessChange(box); });
        vardomel::ChooseInOpenListOnly(*box); // stepping through the levels writes nothing
    }
    connect(lvwGroup, &QTreeWidget::itemSelectionChanged, this, &TfrmAssingments::lvwGroupChange);
    // The column argument is dropped: the editor has one value column.
    connect(ledPesons, &ValueListEditor::Validate, this,
            [this](int row, int, const QString& text) { ledPesonsValidate(row, text); });
    connect(ledPesons, &ValueListEditor::CurrentRowChanged, this, &TfrmAssingments::UpdateButtons);
    connect(btnOk, &QPushButton::clicked, this, &TfrmAssingments::btnOKClick);
}

void TfrmAssingments::FormCreate()
{
    access_.SelectedKind = AccessManagement::kFolderSelected;
    showDocuments_ = false;
    cbxShowDoc->setChecked(false);
    // The level list is read once per window; positions in levels_ equal item positions in both
    // boxes and in the pick list.
    levels_ = RightsLevelChoices(cache_.ParameterCache);
    filling_ = true;
    for (const RightsLevelChoice& level : levels_) {
        // Each box item shows the level name and carries the level value as its data, which
        // SaveGroupLevels writes.
        cbxPublAccess->addItem(level.Name, level.Level);
        cbxGrpAccess->addItem(level.Name, level.Level);
    }
    // Nothing is chosen until a selection is shown; a box left at -1 keeps the stored value when
    // saved.
    cbxPublAccess->setCurrentIndex(-1);
    cbxGrpAccess->setCurrentIndex(-1);
    filling_ = false;
    // Translation runs last, when every captioned widget exists.
    lvwSubs_.TranslateForm(*this);
}

// ---- selection and tree ----

void TfrmAssingments::SetSelection(int selectedKind, const TFOLDER& folder,
                                   const TDOCUMENT& document)
{
    access_.SelectedKind = selectedKind;
    access_.SelectedFolder.CopyFolder(folder);
    access_.SelectedDocument.CopyDocument(document);
}

void TfrmAssingments::Prepare()
{
    // Starting on a document turns on the document view, so the document can be selected in the
    // tree.
    if (access_.SelectedKind == AccessManagement::kDocumentSelected) {
        cbxShowDoc->setChecked(true);
        showDocuments_ = true;
    }
    RefreshTree();
}

void TfrmAssingments::RefreshTree()
{
    // By default only folders are listed and the folder of the selection is selected, even when a
    // document is selected; select type 1 picks a folder node and 2 a document node.
    int treeKind = TreeKinds::AccessFolders;
    int selectType = 1;
    int wantedId = access_.SelectionFolderId();
    if (showDocuments_) {
        treeKind = TreeKinds::FoldersAndDocuments;
        if (access_.SelectedKind == AccessManagement::kDocumentSelected) {
            selectType = 2;
            wantedId = access_.SelectedDocument.DOCID;
        }
    }
    // Passes treeLocked_ so the fill can hold back change handling while it rebuilds the tree.
    if (!lvwSubs_.FillFolderTree(*trvFolders, FillSourcesOf(cache_), selectType, treeLocked_,
                                 wantedId, treeKind))
        trvFoldersChange(nullptr); // nothing to select: the panes must not show the old one
}

void TfrmAssingments::trvFoldersChange(QTreeWidgetItem* node)
{
    // Signals for a node other than the current one, or any while the tree is locked, are ignored.
    if (treeLocked_ != 0 || node != trvFolders->currentItem())
        return;
    const vardomel::TreeItemKey key = TwoPictureTree::KeyOf(node);
    // The node's key kind decides what access_ selects; a null node or any other kind selects
    // nothing.
    if (node && key.Kind == static_cast<int>(RecordKind::Folder))
        access_.SelectFolder(key.Id);
    else if (node && key.Kind == static_cast<int>(RecordKind::Document))
        access_.SelectDocument(key.Id);
    else
        access_.SelectNothing();
    // Every path ends in ShowAccess, so the panes always follow the current node.
    ShowAccess();
}

void TfrmAssingments::trvFoldersDblClick()
{
    // Only a folder node reloads: its children are read again into the cache and the whole tree is
    // refilled.
    const vardomel::TreeItemKey key = trvFolders->CurrentKey();
    if (key.Kind != static_cast<int>(RecordKind::Folder))
        return;
    cache_.LoadFolderChildren(key.Id);
    RefreshTree();
}

void TfrmAssingments::btnRefrashClick()
{
    // Refresh reloads the current folder in the same way as a double click, and does nothing while
    // a document is current.
    trvFoldersDblClick();
}

void TfrmAssingments::cbxShowDocCheckBoxClick()
{
    // Only the flag changes here; the tree lists documents from the next RefreshTree on.
    showDocuments_ = cbxShowDoc->isChecked();
}

void TfrmAssingments::btnOKClick()
{
    accept();
}

// ---- showing the access ----

void TfrmAssingments::ShowAccess()
{
    ShowCaptions();
    // The manager is the employee whose id is the governing group's WREMPID; with no such employee
    // the label is empty.
    const TEMPLOYEE* manager =
        FindEmployeeById(cache_.EmployeeCache, access_.GoverningGroup.WREMPID);
    edPrjctManger->setText(manager ? Tr("Access administrator \"") + manager->EMPSHRTNAME +
                                         QLatin1Char('"')
                                   : QString());
    // Fixed order: the levels, members and team rows are filled before UpdateButtons, which reads
    // the member selection and the editor's row keys.
    ShowGroupLevels();
    ShowMembers();
    FillTeamEditor();
    UpdateButtons();
    vardomel::GrowToLayoutWidth(*this); // the captions name the object, in its length
}

QString TfrmAssingments::FolderWord(const TFOLDER& folder) const
{
    // The three special statuses get their own word; the root folder with the first one is called
    // DataBank. Trailing spaces let the quoted code follow.
    switch (folder.FOLDLIFESTTUS) {
    case kSystemState:
        return Tr(folder.FOLDID == AccessManagement::kRootFolder ? "DataBank " : "System ");
    case kLibraryState:
        return Tr("Library ");
    case kDomainState:
        return Tr("Domain ");
    default:
        break;
    }
    // For other statuses the word depends on whether the current selection is itself the drawer,
    // not on the folder passed: drawer 7 with selection 7 gives "Drawer ", and a drawer id below 0
    // always gives "Folder ".
    const int drawerId = access_.DrawerFolder.FOLDID;
    return Tr(drawerId >= 0 && access_.SelectionFolderId() == drawerId ? "Drawer " : "Folder ");
}

void TfrmAssingments::ShowCaptions()
{
    // The info panel names the drawer whose group governs the selection.
    pnlInfo->setTitle(Tr("Content of ") + FolderWord(access_.DrawerFolder) +
                      Quoted(access_.DrawerFolder.FOLDCODE));
    // The personal panel names the selected folder, or the local code of the selected document.
    const QString object =
        access_.SelectedKind == AccessManagement::kFolderSelected
            ? FolderWord(access_.SelectedFolder) + Quoted(access_.SelectedFolder.FOLDCODE)
            : Tr("Document ") + Quoted(access_.SelectedDocument.DOCCODELOCAL);
    pnlPersAcc->setTitle(Tr("Immediate access to ") + object);
}

// Linear search for the box position of a stored level value; -1 for an unknown value leaves the
// box blank.
int TfrmAssingments::LevelPosition(int level) const
{
    for (std::size_t k = 0; k < levels_.size(); ++k) {
        if (levels_[k].Level == level)
            return int(k);
    }
    return -1;
}

void TfrmAssingments::ShowGroupLevels()
{
    const TOWNERS& group = access_.GoverningGroup;
    // filling_ makes cbxPublAccessChange ignore whatever the boxes raise while they are set from
    // the group.
    filling_ = true;
    cbxIcons->setCurrentIndex(DrawerIconPosition(group.WRGDA));
    cbxPublAccess->setCurrentIndex(LevelPosition(group.WRGFA));
    cbxGrpAccess->setCurrentIndex(LevelPosition(group.WRLFA));
    filling_ = false;
}

void TfrmAssingments::ShowMembers()
{
    TDisplayStrings members;
    // Lists the memberships of the governing group, with employee names taken from the employee
    // cache.
    GroupMembersView(cache_.OwnershipCache, &cache_.EmployeeCache, members,
                     access_.GoverningGroup.WRID);
    // membersFilling_ keeps the selection changes of the refill from running UpdateButtons, and
    // the cleared selection starts with nothing chosen for removal.
    membersFilling_ = true;
    lvwSubs_.FillOwnerList(lvwGroup, FillSourcesOf(cache_), members, kMemberList, -1);
    lvwGroup->clearSelection();
    membersFilling_ = false;
}

void TfrmAssingments::FillTeamEditor()
{
    TDisplayStrings rows;
    // Rows are the team records of the selected object, a folder or a document according to
    // access_.
    TeamMembersView(cache_.TeamCache, &cache_.EmployeeCache, rows, access_.PersonalObjectId(),
                    access_.PersonalObjectKind());
    QList<vardomel::ValueListLine> lines;
    for (const DisplayItem& item : rows) {
        const TTEAMS* team = RecordOfItem(item, cache_.TeamCache);
        // A row whose team record is not in the cache is left out.
        if (!team)
            continue;
        QString key;
        if (const TEMPLOYEE* employee = FindEmployeeById(cache_.EmployeeCache, team->TMEMPID)) {
            const TDEPTMENT* department =
                FindDeptmentById(cache_.DepartmentCache, employee->EMPDEPTID);
            // The key reads "ShortName(Dept)"; with no department it is "ShortName()", and with no
            // employee it stays empty.
            key = employee->EMPSHRTNAME.str() + QLatin1Char('(') +
                  (department ? department->DEPTSHRT.str() : QString()) + QLatin1Char(')');
        }
        // Each line carries the team id as its row data, which ledPesonsValidate and
        // btnDelFrmTeamClick read back.
        lines.push_back({key, ParameterName(cache_.ParameterCache, team->TMPFA), team->TMID});
    }
    ledPesons->SetLines(lines);
    const QStringList names = ledPesonsGetPickList();
    // Each row offers the same list of level names, in levels_ order, so a pick list position maps
    // straight to levels_.
    for (int row = 0; row < ledPesons->RowCount(); ++row) {
        ledPesons->SetEditStyle(row, vardomel::ValueEditStyle::PickList);
        ledPesons->SetPickList(row, names);
    }
}

QStringList TfrmAssingments::ledPesonsGetPickList() const
{
    QStringList names;
    for (const RightsLevelChoice& level : levels_)
        names << level.Name;
    return names;
}

void TfrmAssingments::UpdateButtons()
{
    // The permissions come from access_ for the current selection and logged-on user; every
    // control below follows them.
    const AccessPermissions may = access_.Permissions();
    btnChngeManager->setEnabled(may.ChangeManager);
    btnRemoveGrp->setEnabled(may.Downgrade);
    for (QWidget* control :
         std::initializer_list<QWidget*>{cbxIcons, cbxPublAccess, cbxGrpAccess, btnAddToGrp})
        control->setEnabled(may.EditGroup);
    // Removing members also needs at least one selected member row.
    btnDelFrmGrp->setEnabled(may.EditGroup && !lvwGroup->selectedItems().isEmpty());
    btnCreateGrp->setEnabled(may.Upgrade);
    btnAddToTeam->setEnabled(may.PersonalAccess);
    // The editor is usable only when personal access is allowed and the first row names an
    // employee, and the remove button only when the current row does.
    ledPesons->setEnabled(may.PersonalAccess && !ledPesons->Key(0).trimmed().isEmpty());
    btnDelFrmTeam->setEnabled(may.PersonalAccess &&
                              !ledPesons->Key(ledPesons->CurrentRow()).trimmed().isEmpty());
}

void TfrmAssingments::lvwGroupChange()
{
    // Selection changes made while the member list is refilled are skipped; ShowAccess calls
    // UpdateButtons afterwards.
    if (!membersFilling_)
        UpdateButtons();
}

void TfrmAssingments::ShowFailure(int result) const
{
    if (result < 0 && result != TDbpack::kBusy)
        cache_.Dbpack().ShowError(result);
}
