// The domains window's controls and what each of them runs.

#include "admin/ufrmDomainAdm.h"

#include "client/common/uPics.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/namedwidgets.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vardomel::admin {

namespace {

// Width of the domain tree's box. Its width is fixed, so the editors panel (stretch 1 in the body)
// takes all the width the window gives beyond it.
constexpr int kTreeWidth = 170;
// Height of the library list. With top-to-bottom flow and wrapping, names fill a column of this
// height and then continue in further columns to the right.
constexpr int kLibraryListHeight = 96;

// Rows are not added here. RebuildEditorRows fills them later, so an editor made here is empty
// until that runs.
ValueListEditor* Editor(const char* name, QWidget* parent)
{
    auto* editor = new ValueListEditor(parent);
    editor->setObjectName(QLatin1String(name));
    editor->SetTitleRowVisible(false);
    return editor;
}

// A button of the status row: the row holds six captions in a window of fixed width, so each
// button may give up the style's spare width, never its caption. Its least width is read when
// the layout asks, so a translated caption counts.
class StatusButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

    // The least width is the caption's drawn width plus the button margin and frame width on both
    // sides, and the height is QPushButton's own. For example, a caption 24 px wide with margin 6
    // and frame 2 gives 24 + 2*(6+2) = 40 px. The '&' marks are removed because a mnemonic mark is
    // not drawn.
    QSize minimumSizeHint() const override
    {
        const int margins = 2 * (style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this) +
                                 style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this));
        QString caption = text();
        caption.remove(QLatin1Char('&'));
        return {fontMetrics().horizontalAdvance(caption) + margins,
                QPushButton::minimumSizeHint().height()};
    }
};

// Auto-default is off, so in a dialog this button never becomes the default one that Enter
// presses. The height is fixed at its hint, and the horizontal Preferred policy lets the layout
// shrink the button down to StatusButton's caption width.
QPushButton* StatusBarButton(const char* name, const char* caption, QWidget* parent)
{
    auto* button = new StatusButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return button;
}

} // namespace

// Lays out a body row (tree box on the left, editors on the right) above the status bar, with 2 px
// outer margins.
void TfrmDomainAdm::BuildComponents()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* body = new QHBoxLayout;
    // Stretch 1 gives the body all spare height, so the status bar keeps its own height.
    layout->addLayout(body, 1);

    auto* treePanel = new QGroupBox(QStringLiteral("Domain List"), this);
    treePanel->setObjectName(QStringLiteral("pnlDomains"));
    treePanel->setFixedWidth(kTreeWidth);
    auto* treeLayout = new QVBoxLayout(treePanel);
    treeLayout->setContentsMargins(2, 2, 2, 2);
    tvwDEPART = new TwoPictureTree(treePanel);
    tvwDEPART->setObjectName(QStringLiteral("tvwDEPART"));
    tvwDEPART->setHeaderHidden(true);
    tvwDEPART->SetStateImages(&pics_.ImlStte);
    treeLayout->addWidget(tvwDEPART);
    body->addWidget(treePanel);
    body->addWidget(BuildEditorsPanel(), 1);
    layout->addWidget(BuildStatusBar());
}

// Stacks, from the top: the identity editor, the manager editor, the library list, the command
// buttons and the login box.
QWidget* TfrmDomainAdm::BuildEditorsPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlDomain"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    layout->addWidget(NamedLabel("lblDpt", "Domain identity", panel));
    ledDpt = Editor("ledDpt", panel);
    // Spare height is split 2:5 between the identity and manager editors, the same ratio as the 2
    // and 5 rows RebuildEditorRows gives them.
    layout->addWidget(ledDpt, 2);
    layout->addWidget(NamedLabel("lblEmp", "Domain manager", panel));
    ledEmp = Editor("ledEmp", panel);
    layout->addWidget(ledEmp, 5);
    layout->addWidget(NamedLabel("lblLibs", "Active libraries", panel));
    lbxLibs = new QListWidget(panel);
    lbxLibs->setObjectName(QStringLiteral("lbxLibs"));
    vardomel::NameForScreenReaders(*lbxLibs, "Libraries");
    lbxLibs->setFlow(QListView::TopToBottom);
    lbxLibs->setWrapping(true);
    lbxLibs->setResizeMode(QListView::Adjust);
    lbxLibs->setFixedHeight(kLibraryListHeight);
    layout->addWidget(lbxLibs);

    auto* buttons = new QHBoxLayout;
    btnClear =
        NamedSpeedButton("btnClear", "Clear", "edit-clear", QStyle::SP_DialogResetButton, panel);
    newDept = NamedSpeedButton("newDept", "Create domain", "folder-new",
                               QStyle::SP_FileDialogNewFolder, panel);
    btnUpdDept = NamedSpeedButton("btnUpdDept", "Modify domain", "document-save",
                                  QStyle::SP_DialogSaveButton, panel);
    btnDelete =
        NamedSpeedButton("btnDelete", "Remove domain", "edit-delete", QStyle::SP_TrashIcon, panel);
    for (QToolButton* button : {btnClear, newDept, btnUpdDept, btnDelete})
        buttons->addWidget(button);
    // The trailing stretch keeps the four buttons packed at the left.
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto* userPanel = new QGroupBox(QStringLiteral("Domain manager log in name "), panel);
    userPanel->setObjectName(QStringLiteral("pnlUser"));
    auto* userLayout = new QHBoxLayout(userPanel);
    userLayout->setContentsMargins(2, 2, 2, 2);
    ledUser = Editor("ledUser", userPanel);
    // The editor is tall enough for two text lines plus 4 px; a font 16 px high gives 36 px. It
    // holds the single login row added in RebuildEditorRows.
    ledUser->setFixedHeight(ledUser->fontMetrics().height() * 2 + 4);
    btnSetUser = NamedSpeedButton("btnSetUser", "Register domain manager", "contact-new",
                                  QStyle::SP_DialogYesButton, userPanel);
    btnDropUser = NamedSpeedButton("btnDropUser", "Unregister domain manager", "list-remove",
                                   QStyle::SP_DialogNoButton, userPanel);
    userLayout->addWidget(ledUser, 1);
    userLayout->addWidget(btnSetUser);
    userLayout->addWidget(btnDropUser);
    layout->addWidget(userPanel);
    return panel;
}

// Six buttons sit side by side with 2 px spacing and no margins, so each can shrink only to its
// caption width.
QWidget* TfrmDomainAdm::BuildStatusBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    btnRefrash = StatusBarButton("btnRefrash", "Refresh ", bar);
    btnUsage = StatusBarButton("btnUsage", "Storage", bar);
    btnPayments = StatusBarButton("btnPayments", "Payment log", bar);
    btnPlanEdit = StatusBarButton("btnPlanEdit", "Payment plans", bar);
    btnCustomer = StatusBarButton("btnCustomer", "Customer info", bar);
    btnCancel = StatusBarButton("btnCancel", "Exit", bar);
    btnCancel->setToolTip(QStringLiteral("Close window"));
    for (QPushButton* button :
         {btnRefrash, btnUsage, btnPayments, btnPlanEdit, btnCustomer, btnCancel})
        layout->addWidget(button);
    return bar;
}

// Each editor is emptied and refilled with blank values under translated keys: 2 rows for
// identity, 5 for manager and 1 for login. The editors must already exist, so this runs after
// BuildComponents.
void TfrmDomainAdm::RebuildEditorRows()
{
    ledDpt->Clear();
    for (const char* key : {"Short name", "Long name"})
        ledDpt->AppendRow(Tr(key), QString());
    ledEmp->Clear();
    for (const char* key : {"Short name", "Long name", "Position", "Address", "Phone"})
        ledEmp->AppendRow(Tr(key), QString());
    ledUser->Clear();
    ledUser->AppendRow(Tr("Log in name/password"), QString());
}

void TfrmDomainAdm::ConnectHandlers()
{
    // The changing handler is a callback rather than a signal because the tree uses its bool
    // result.
    tvwDEPART->SetChangingHandler(
        [this](QTreeWidgetItem* next) { return tvwDEPARTChanging(next); });
    connect(tvwDEPART, &TwoPictureTree::Changed, this, &TfrmDomainAdm::tvwDEPARTChange);
    // Edits in the identity and manager editors only raise domainEdited_ or managerEdited_;
    // nothing is written here.
    connect(ledDpt, &ValueListEditor::Validate, this, [this] { domainEdited_ = true; });
    connect(ledEmp, &ValueListEditor::Validate, this, [this] { managerEdited_ = true; });
    connect(btnClear, &QToolButton::clicked, this, &TfrmDomainAdm::btnClearClick);
    connect(newDept, &QToolButton::clicked, this, &TfrmDomainAdm::btNewClick);
    // A lambda is needed because btnUpdDeptClick takes the button as its argument, which the
    // clicked signal cannot supply.
    connect(btnUpdDept, &QToolButton::clicked, this, [this] { btnUpdDeptClick(btnUpdDept); });
    connect(btnDelete, &QToolButton::clicked, this, &TfrmDomainAdm::btnDeleteClick);
    connect(btnSetUser, &QToolButton::clicked, this, &TfrmDomainAdm::btnSetUserClick);
    connect(btnDropUser, &QToolButton::clicked, this, &TfrmDomainAdm::btnDropUserClick);
    connect(btnRefrash, &QPushButton::clicked, this, &TfrmDomainAdm::btnRefrashClick);
    connect(btnUsage, &QPushButton::clicked, this, &TfrmDomainAdm::btnUsageClick);
    connect(btnPlanEdit, &QPushButton::clicked, this, &TfrmDomainAdm::btnPlanEditClick);
    connect(btnCustomer, &QPushButton::clicked, this, &TfrmDomainAdm::btnCustomerClick);
    connect(btnPayments, &QPushButton::clicked, this, &TfrmDomainAdm::btnPaymentsClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmDomainAdm::btnCancelClick);
}

} // namespace vardomel::admin
