// The libraries window's controls and what each of them runs.

#include "admin/ufrmLibrAdm.h"

#include "client/common/uPics.h"
#include "platform/ui/namedwidgets.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vardomel::admin {

namespace {

// Fixed width of the library tree panel, in pixels.
constexpr int kTreeWidth = 190;
// Rows the identity editor shows at once, one for each of the four names RenameLibrary handles.
constexpr int kIdentityRows = 4;

} // namespace

// Lays the window out as a body row over the status bar. The body row holds the fixed-width tree
// panel on the left and the stretching editors panel on the right. The tree takes its item and
// state pictures from pics_. The stretch keeps the usage, new and remove buttons at the left, in
// that order.
void TfrmLibrAdm::BuildComponents()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);

    auto* treePanel = new QGroupBox(QStringLiteral("Data Bank Libraries"), this);
    treePanel->setObjectName(QStringLiteral("pnlLibraries"));
    treePanel->setFixedWidth(kTreeWidth);
    auto* treeLayout = new QVBoxLayout(treePanel);
    treeLayout->setContentsMargins(2, 2, 2, 2);
    tvwDEPART = new TwoPictureTree(treePanel);
    tvwDEPART->setObjectName(QStringLiteral("tvwDEPART"));
    tvwDEPART->setHeaderHidden(true);
    tvwDEPART->SetImages(&pics_.Imlitems);
    tvwDEPART->SetStateImages(&pics_.ImlStte);
    treeLayout->addWidget(tvwDEPART);
    auto* treeButtons = new QHBoxLayout;
    btnUsage = NamedSpeedButton("btnUsage", "DB storage", "drive-harddisk", QStyle::SP_DriveHDIcon,
                                treePanel);
    btnNew = NamedSpeedButton("btnNew", "New library", "folder-new", QStyle::SP_FileDialogNewFolder,
                              treePanel);
    btnRemove = NamedSpeedButton("btnRemove", "Remove library", "edit-delete", QStyle::SP_TrashIcon,
                                 treePanel);
    for (QToolButton* button : {btnUsage, btnNew, btnRemove})
        treeButtons->addWidget(button);
    treeButtons->addStretch(1);
    treeLayout->addLayout(treeButtons);
    body->addWidget(treePanel);
    body->addWidget(BuildEditorsPanel(), 1);
    layout->addWidget(BuildStatusBar());
}

QWidget* TfrmLibrAdm::BuildEditorsPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlLibrary"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    lbLibrName = NamedLabel("lbLibrName", "Library: ", panel);
    layout->addWidget(lbLibrName);
    layout->addWidget(NamedLabel("lblLibident", "Library identity", panel));
    ledLibident = new ValueListEditor(panel);
    ledLibident->setObjectName(QStringLiteral("ledLibident"));
    ledLibident->SetTitleRowVisible(false);
    // The four names show without a scroll bar.
    const QTableWidget* grid = ledLibident->Grid();
    // Row height times four, plus the frame above and below, plus 2 pixels. With 30-pixel rows and
    // a 1-pixel frame this is 124. The hidden title row adds nothing.
    ledLibident->setFixedHeight(grid->verticalHeader()->defaultSectionSize() * kIdentityRows +
                                2 * grid->frameWidth() + 2);
    layout->addWidget(ledLibident);

    auto* attributesPanel = new QGroupBox(QStringLiteral("Serchable attributes"), panel);
    attributesPanel->setObjectName(QStringLiteral("pnlIndex"));
    auto* attributesLayout = new QVBoxLayout(attributesPanel);
    attributesLayout->setContentsMargins(2, 2, 2, 2);
    ledIndex = new ValueListEditor(attributesPanel);
    ledIndex->setObjectName(QStringLiteral("ledIndex"));
    ledIndex->SetKeyCaption(QStringLiteral("Name"));
    ledIndex->SetValueCaption(QStringLiteral("Data type"));
    // Editable keys let attribute names be renamed in place; the value column holds the data type.
    ledIndex->SetKeysEditable(true);
    attributesLayout->addWidget(ledIndex, 1);
    auto* attributeButtons = new QHBoxLayout;
    btnNewAttr = NamedSpeedButton("btnNewAttr", "New attribute", "list-add", QStyle::SP_FileIcon,
                                  attributesPanel);
    btnDeletAttr = NamedSpeedButton("btnDeletAttr", "remove attribute", "list-remove",
                                    QStyle::SP_TrashIcon, attributesPanel);
    attributeButtons->addWidget(btnNewAttr);
    attributeButtons->addWidget(btnDeletAttr);
    attributeButtons->addStretch(1);
    attributesLayout->addLayout(attributeButtons);
    // The identity editor has a fixed height, so the attributes panel takes the rest of the
    // height.
    layout->addWidget(attributesPanel, 5);
    return panel;
}

QWidget* TfrmLibrAdm::BuildStatusBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    btnRefrash = NamedButton("btnRefrash", "Refresh ", bar);
    btnCancel = NamedButton("btnCancel", "Exit", bar);
    btnCancel->setToolTip(QStringLiteral("Close window"));
    layout->addWidget(btnRefrash);
    layout->addStretch(1);
    layout->addWidget(btnCancel);
    return bar;
}

// Focus entering the attributes grid runs ledEntCapsEnter. The event is always passed on to
// QDialog, so it is never consumed.
bool TfrmLibrAdm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ledIndex->Grid() && event->type() == QEvent::FocusIn)
        ledEntCapsEnter();
    return QDialog::eventFilter(watched, event);
}

// Must run after BuildComponents, since it uses the widgets made there. Both value editors share
// one select-cell handler and one validate handler, each told which editor called. The tree's
// changing handler returns its answer to the tree.
void TfrmLibrAdm::ConnectHandlers()
{
    tvwDEPART->SetChangingHandler(
        [this](QTreeWidgetItem* next) { return tvwDEPARTChanging(next); });
    connect(tvwDEPART, &TwoPictureTree::Changed, this, &TfrmLibrAdm::tvwDEPARTChange);
    connect(tvwDEPART, &QTreeWidget::itemDoubleClicked, this, &TfrmLibrAdm::tvwDEPARTDblClick);
    for (ValueListEditor* editor : {ledLibident, ledIndex}) {
        editor->SetSelectCellHandler(
            [this, editor](int row, int) { return ledLibidentSelectCell(*editor, row); });
        connect(editor, &ValueListEditor::Validate, this,
                [this, editor](int row, int column, const QString& text) {
                    ledLibidentValidate(*editor, row, column, text);
                });
    }
    // Without this, eventFilter never sees the attributes grid's focus events.
    ledIndex->Grid()->installEventFilter(this);
    connect(btnUsage, &QToolButton::clicked, this, &TfrmLibrAdm::btnUsageClick);
    connect(btnNew, &QToolButton::clicked, this, &TfrmLibrAdm::btnNewClick);
    connect(btnRemove, &QToolButton::clicked, this, &TfrmLibrAdm::btnRemoveClick);
    connect(btnNewAttr, &QToolButton::clicked, this, &TfrmLibrAdm::btnNewAttrClick);
    connect(btnDeletAttr, &QToolButton::clicked, this, &TfrmLibrAdm::btnDeletAttrClick);
    connect(btnRefrash, &QPushButton::clicked, this, &TfrmLibrAdm::btnRefrashClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmLibrAdm::btnCancelClick);
}

} // namespace vardomel::admin
