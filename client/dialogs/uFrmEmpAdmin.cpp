/*
 * Builds and fills the users window: a department tree on the left with a collapsible clipboard
 * panel under it, and on the right three value lists (department, employee, login), each with its
 * tool buttons, above a refresh and exit bar. The constructor builds the widgets, connects them
 * and runs FormCreate, which translates the form, sets the row keys, loads the grantable
 * categories and clears everything; the tree stays empty until RefreshDepartmentTree is called. A
 * tree change flows through tvwDEPARTChange into SelectDepartment or SelectEmployee, which copy
 * records from the caches, and then into ShowSelection and ShowLogin. Filling makes
 * tvwDEPARTChange ignore the tree while it is cleared or refilled and after closing, and
 * CutDepartment and CutEmployee hold the clipboard that ShowClipboard shows.
 */
#include "client/dialogs/uFrmEmpAdmin.h"

#include "client/common/uListViews.h"
#include "data/uArchParameters.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/formtranslation.h"
#include "platform/ui/namedwidgets.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Rows of the three value lists.
enum DepartmentRow
{
    // Row indexes of ledDpt, 0 and 1, in the order FormCreate gives its keys.
    DeptShortRow,
    DeptLongRow
};
// Row indexes of ledUser: row 0 gets the category pick list and row 1 a plain editor for the login
// name.
enum LoginRow
{
    CategoryRow,
    LoginNameRow
};

// The caption is passed untranslated; FormCreate translates the whole form afterwards.
QGroupBox* Panel(const char* name, const char* caption, QWidget* parent)
{
    auto* panel = new QGroupBox(QString::fromLatin1(caption), parent);
    panel->setObjectName(QLatin1String(name));
    return panel;
}

// One height serves as both the minimum and the default row height, so every row is exactly this
// tall and ValueList can compute the list height from the row count.
constexpr int kRowHeight = 21;
constexpr int kKeyColumnWidth = 112;
// Room kept for a value however long the translated keys are.
constexpr int kMinimumValueWidth = 120;
constexpr int kTreeMinimumWidth = 222; // its width in English

// A list tall enough for its rows, so that none hides behind a scroll bar.
vardomel::ValueListEditor* ValueList(const char* name, int rows, QWidget* parent)
{
    auto* list = new vardomel::ValueListEditor(parent);
    list->setObjectName(QLatin1String(name));
    list->SetTitleRowVisible(false);
    list->SetUniqueKeys(true);
    QTableWidget& grid = *list->Grid();
    grid.verticalHeader()->setMinimumSectionSize(kRowHeight);
    grid.verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid.setColumnWidth(vardomel::ValueListEditor::KeyColumn, kKeyColumnWidth);
    list->SetMinimumValueWidth(kMinimumValueWidth);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the scroll bars off, the height must hold every row: for 5 rows and a frame width of 1
    // this is 5 * 21 + 2 = 107 pixels.
    list->setFixedHeight(rows * kRowHeight + 2 * grid.frameWidth());
    return list;
}

// A list with its buttons in a row below it.
void PlaceInPanel(QGroupBox& panel, vardomel::ValueListEditor& list,
                  std::initializer_list<QToolButton*> buttons)
{
    // The buttons go in a row under the list, and the trailing stretch keeps them packed to the
    // left.
    auto* layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(&list);
    auto* row = new QHBoxLayout;
    for (QToolButton* button : buttons)
        row->addWidget(button);
    row->addStretch(1);
    layout->addLayout(row);
}

// SetLines replaces every row, so each list ends up with exactly one row per label, each with an
// empty value; the row indexes used elsewhere rely on this order.
void ReplaceRows(vardomel::ValueListEditor& list, const QStringList& labels)
{
    QList<vardomel::ValueListLine> lines;
    for (const QString& label : labels)
        lines.append({label, QString(), {}});
    list.SetLines(lines);
}

} // namespace

// The order matters: the widgets must exist before ConnectHandlers wires them up and before
// FormCreate fills them. The tree is not filled here, so the caller must call
// RefreshDepartmentTree, as EmpAdminOpener does.
TfrmEmpAdmin::TfrmEmpAdmin(TfrmArchParameters& cache, TlpkgArch& package, const TLvwSubs& lvwSubs,
                           const vardomel::ImageList* userImages, QWidget* parent)
    : QDialog(parent), cache_(cache), lvwSubs_(lvwSubs), administration_(cache, package),
      userImages_(userImages)
{
    setObjectName(QStringLiteral("frmEmpAdmin"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // This size can still grow later, when GrowFixedSizesToNeeds in FormCreate makes room for the
    // translated texts.
    setFixedSize(kWidth, kHeight);
    BuildComponents();
    ConnectHandlers();
    FormCreate();
}

TfrmEmpAdmin::~TfrmEmpAdmin() = default;

// The window is centred on its screen's available area each time it is shown, after the base class
// has run. For example, at 529 by 454 pixels on an area centred at (960, 520), it moves to (960 -
// 264, 520 - 226), which is (696, 294).
void TfrmEmpAdmin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());
}

// Setting Filling here makes tvwDEPARTChange ignore any tree change signalled once the window is
// closing.
void TfrmEmpAdmin::closeEvent(QCloseEvent* event)
{
    Filling = true;
    QDialog::closeEvent(event);
}

// Every text shown is passed through lvwSubs_ as Latin-1 English.
QString TfrmEmpAdmin::Tr(const char* text) const
{
    return lvwSubs_.Translate(QString::fromLatin1(text));
}

// ---- components ----

void TfrmEmpAdmin::BuildComponents()
{
    // The sides row takes all the spare height, so the bar that BuildStatusBar adds stays at the
    // bottom; the tree side and the department side share the width 4 to 5.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* sides = new QHBoxLayout;
    layout->addLayout(sides, 1);

    auto* left = new QVBoxLayout;
    // BuildTreeSide creates tvwDEPART and pnlClip, so it must run before they are added.
    BuildTreeSide();
    left->addWidget(tvwDEPART, 1);
    left->addWidget(pnlClip);
    sides->addLayout(left, 4);

    // Besides the department list and its buttons, this also builds the employee and login panels
    // nested inside pnlshowAll.
    BuildDepartmentPanel();
    sides->addWidget(pnlshowAll, 5);

    BuildStatusBar();
}

void TfrmEmpAdmin::BuildTreeSide()
{
    tvwDEPART = new vardomel::TwoPictureTree(this);
    tvwDEPART->setObjectName(QStringLiteral("tvwDEPART"));
    vardomel::NameForScreenReaders(*tvwDEPART, "Departments");
    tvwDEPART->setHeaderHidden(true);
    tvwDEPART->SetImages(userImages_);
    // The tree keeps this much however much room the translated keys on its right ask for,
    // and names longer than that scroll into view rather than being cut short.
    tvwDEPART->setMinimumWidth(kTreeMinimumWidth);
    tvwDEPART->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    pnlClip = Panel("pnlClip", "Clipboard", this);
    // A checked box means the clipboard is open; a user toggle emits clicked, which goes to
    // pnlClipButtonClick.
    pnlClip->setCheckable(true);
    memClip = new QPlainTextEdit(pnlClip);
    memClip->setObjectName(QStringLiteral("memClip"));
    memClip->setReadOnly(true);
    // The height fits the two-line text that ShowClipboard writes: a caption, then the quoted
    // name.
    memClip->setFixedHeight(44);
    btnEndReloc = vardomel::NamedSpeedButton("btnEndReloc", "Paste ", "edit-paste",
                                             QStyle::SP_ArrowDown, pnlClip);
    auto* layout = new QHBoxLayout(pnlClip);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(memClip, 1);
    layout->addWidget(btnEndReloc);
}

void TfrmEmpAdmin::BuildDepartmentPanel()
{
    // ShowSelection later sets this title to the translated caption followed by the selected
    // department's short name.
    pnlshowAll = Panel("pnlshowAll", "Department :", this);
    ledDpt = ValueList("ledDpt", 2, pnlshowAll);
    btnnewDept = vardomel::NamedSpeedButton("btnnewDept", "New department", "folder-new",
                                            QStyle::SP_FileDialogNewFolder, pnlshowAll);
    btnUpdDept = vardomel::NamedSpeedButton("btnUpdDept", "Edit department", "document-save",
                                            QStyle::SP_DialogApplyButton, pnlshowAll);
    btnStrtRelocDep = vardomel::NamedSpeedButton("btnStrtRelocDep", "Cut department", "edit-cut",
                                                 QStyle::SP_ArrowUp, pnlshowAll);
    btnDelete = vardomel::NamedSpeedButton("btnDelete", "Delete department", "edit-delete",
                                           QStyle::SP_TrashIcon, pnlshowAll);
    BuildEmployeePanel();
    BuildLoginPanel();

    auto* layout = new QVBoxLayout(pnlshowAll);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ledDpt);
    auto* buttons = new QHBoxLayout;
    for (QToolButton* button : {btnnewDept, btnUpdDept, btnStrtRelocDep, btnDelete})
        buttons->addWidget(button);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(pnlEmpl);
    layout->addWidget(pnlPass);
    layout->addStretch(1);
}

void TfrmEmpAdmin::BuildEmployeePanel()
{
    pnlEmpl = Panel("pnlEmpl", "User Data", pnlshowAll);
    ledEmp = ValueList("ledEmp", 5, pnlEmpl);
    btNewE = vardomel::NamedSpeedButton("btNewE", "New Employee", "contact-new",
                                        QStyle::SP_FileIcon, pnlEmpl);
    btnUpdateE = vardomel::NamedSpeedButton("btnUpdateE", "Edit Employee", "document-save",
                                            QStyle::SP_DialogApplyButton, pnlEmpl);
    btnStrtRelocEMP = vardomel::NamedSpeedButton("btnStrtRelocEMP", "Cut Employee", "edit-cut",
                                                 QStyle::SP_ArrowUp, pnlEmpl);
    btnDelEmp = vardomel::NamedSpeedButton("btnDelEmp", "Delete Employee", "edit-delete",
                                           QStyle::SP_TrashIcon, pnlEmpl);
    PlaceInPanel(*pnlEmpl, *ledEmp, {btNewE, btnUpdateE, btnStrtRelocEMP, btnDelEmp});
}

void TfrmEmpAdmin::BuildLoginPanel()
{
    pnlPass = Panel("pnlPass", "Log in name / status", pnlshowAll);
    ledUser = ValueList("ledUser", 2, pnlPass);
    btnSetUser = vardomel::NamedSpeedButton("btnSetUser", "Setup user", "system-users",
                                            QStyle::SP_DialogYesButton, pnlPass);
    btnDropUser = vardomel::NamedSpeedButton("btnDropUser", "Dismiss user", "list-remove",
                                             QStyle::SP_DialogNoButton, pnlPass);
    PlaceInPanel(*pnlPass, *ledUser, {btnSetUser, btnDropUser});
}

void TfrmEmpAdmin::BuildStatusBar()
{
    auto* bar = new QHBoxLayout;
    btnRefrash = vardomel::NamedSpeedButton("btnRefrash", "Refresh ", "view-refresh",
                                            QStyle::SP_BrowserReload, this);
    btnCancel = vardomel::NamedButton("btnCancel", "Exit", this);
    btnCancel->setToolTip(QStringLiteral("Close window"));
    bar->addWidget(btnRefrash);
    bar->addStretch(1);
    bar->addWidget(btnCancel);
    // The cast relies on BuildComponents having set a QVBoxLayout on the window before calling
    // this.
    static_cast<QVBoxLayout*>(layout())->addLayout(bar);
}

void TfrmEmpAdmin::ConnectHandlers()
{
    // Each tree change goes through tvwDEPARTChange, which does nothing while Filling is set.
    connect(tvwDEPART, &vardomel::TwoPictureTree::Changed, this, [this] { tvwDEPARTChange(); });
    // Delete in the tree deletes the selected employee, or else the selected department.
    auto* deleteKey = new QAction(tvwDEPART);
    deleteKey->setShortcut(QKeySequence::Delete);
    // The shortcut works only while the tree has focus, so Delete in the value lists still edits
    // the text there.
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    tvwDEPART->addAction(deleteKey);
    connect(deleteKey, &QAction::triggered, this, [this] {
        // An EMPID of 0 or above means an employee node is selected; a department selection leaves
        // it at -1.
        if (SelectedEmployee.EMPID >= 0)
            btnDelEmpClick();
        else
            btnDeleteClick();
    });
    // Both buttons share one handler, which tells New from Edit by comparing the sender.
    connect(btnnewDept, &QToolButton::clicked, this, [this] { btNewClick(btnnewDept); });
    connect(btnUpdDept, &QToolButton::clicked, this, [this] { btNewClick(btnUpdDept); });
    connect(btnDelete, &QToolButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btNewE, &QToolButton::clicked, this, [this] { btNewEClick(btNewE); });
    connect(btnUpdateE, &QToolButton::clicked, this, [this] { btNewEClick(btnUpdateE); });
    connect(btnDelEmp, &QToolButton::clicked, this, [this] { btnDelEmpClick(); });
    connect(btnSetUser, &QToolButton::clicked, this, [this] { btnSetUserClick(); });
    connect(btnDropUser, &QToolButton::clicked, this, [this] { btnDropUserClick(); });
    connect(btnStrtRelocDep, &QToolButton::clicked, this, [this] { btnStrtRelocDepClick(); });
    connect(btnStrtRelocEMP, &QToolButton::clicked, this, [this] { btnStrtRelocEMPClick(); });
    connect(btnEndReloc, &QToolButton::clicked, this, [this] { btnEndRelocClick(); });
    connect(pnlClip, &QGroupBox::clicked, this, [this] { pnlClipButtonClick(); });
    connect(btnRefrash, &QToolButton::clicked, this, [this] { btnRefrashClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

void TfrmEmpAdmin::FormCreate()
{
    // The selection and the clipboard start out empty, before anything is shown.
    SelectedDepartment.InitDeptment();
    SelectedEmployee.InitEmployee();
    CutDepartment.InitDeptment();
    CutEmployee.InitEmployee();
    setWindowTitle(Tr("Department, employee and user administration"));
    // The translated row keys widen the key columns too: the window grows for them as for its
    // translated captions, so that the values keep their room.
    const vardomel::FixedSizeNeeds neededInEnglish = vardomel::NeedsOf(*this);
    lvwSubs_.TranslateForm(*this);

    ReplaceRows(*ledUser, {Tr("Category"), Tr("Log in name/password")});
    ReplaceRows(*ledEmp,
                {Tr("Short name"), Tr("Long name"), Tr("Position"), Tr("Address"), Tr("Phone")});
    ReplaceRows(*ledDpt, {Tr("Short name"), Tr("Long name")});
    vardomel::GrowFixedSizesToNeeds(*this, neededInEnglish);

    // Only the categories that the current user's own category (CurrentEmployee.EMPMGR) may grant
    // are offered; their texts become the category row's pick list.
    categories_ = GrantableCategories(cache_.ParameterCache, Category());
    QStringList names;
    for (const DisplayItem& category : categories_)
        names.append(category.Text);
    ledUser->SetPickList(CategoryRow, names, true);
    ledUser->SetEditStyle(LoginNameRow, vardomel::ValueEditStyle::Simple);

    // Filling is cleared only once everything is built; ClearDisplay then empties the lists and
    // locks login editing until a selection is shown.
    Filling = false;
    ClearDisplay();
    ShowClipboard();
}

// ---- filling and showing ----

void TfrmEmpAdmin::RefreshDepartmentTree()
{
    // The tree is refilled around the ids already selected, so the same node comes back when it
    // still exists.
    FillTree(SelectedDepartment.DEPTID, SelectedEmployee.EMPID);
}

// Filling is set on both the form and the tree while clearing and refilling, so no change handler
// runs for a half-built tree. The node to mark is the first found among: the node
// FillDepartmentTree marks, the employee node when employeeId is above 0, the department node, and
// then the first top-level node.
void TfrmEmpAdmin::FillTree(int departmentId, int employeeId)
{
    QTreeWidgetItem* marked = nullptr;
    Filling = true;
    tvwDEPART->SetFilling(true);
    tvwDEPART->clear();
    lvwSubs_.FillDepartmentTree(*tvwDEPART, FillSourcesOf(cache_), nullptr, marked, employeeId,
                                departmentId, 1, nullptr);
    if (!marked && employeeId > 0)
        marked = tvwDEPART->FindItem({int(RecordKind::Employee), employeeId});
    if (!marked)
        marked = tvwDEPART->FindItem({int(RecordKind::Deptment), departmentId});
    if (!marked) // nothing selected yet: the root of the tree
        marked = tvwDEPART->topLevelItem(0);
    tvwDEPART->SetFilling(false);
    Filling = false;
    // An empty tree has no node to mark: the selection and the lists are left as they were.
    if (!marked)
        return;
    tvwDEPART->SelectItem(marked);
    marked->setExpanded(true);
    // The selection is read back from the marked node and shown, even if the tree reported no
    // change.
    tvwDEPARTChange();
}

// Both selections are reset first, so any other kind of key leaves them empty; an employee key
// fills both the employee and its department.
void TfrmEmpAdmin::tvwDEPARTChange()
{
    if (Filling)
        return;
    const vardomel::TreeItemKey key = tvwDEPART->CurrentKey();
    SelectedDepartment.InitDeptment();
    SelectedEmployee.InitEmployee();
    if (key.Kind == int(RecordKind::Deptment))
        SelectDepartment(key.Id);
    else if (key.Kind == int(RecordKind::Employee))
        SelectEmployee(key.Id);
    ShowSelection();
}

void TfrmEmpAdmin::SelectDepartment(int departmentId)
{
    SelectedDepartment.InitDeptment();
    // An id that is not in the cache leaves the department empty.
    if (const TDEPTMENT* department = cache_.DepartmentCache.FindById(departmentId))
        SelectedDepartment.CopyDeptment(*department);
}

// Both records stay empty unless the employee and its department are both found in the caches.
void TfrmEmpAdmin::SelectEmployee(int employeeId)
{
    SelectedEmployee.InitEmployee();
    SelectedDepartment.InitDeptment();
    const TEMPLOYEE* employee = cache_.EmployeeCache.FindById(employeeId);
    const TDEPTMENT* department =
        employee ? cache_.DepartmentCache.FindById(employee->EMPDEPTID) : nullptr;
    if (!department)
        return;
    SelectedEmployee.CopyEmployee(*employee);
    SelectedDepartment.CopyDeptment(*department);
}

void TfrmEmpAdmin::ShowSelection()
{
    ledDpt->SetValue(DeptShortRow, SelectedDepartment.DEPTSHRT.str());
    ledDpt->SetValue(DeptLongRow, SelectedDepartment.DEPTNAME.str());
    // For example, the short name SALES gives the title "Department :SALES" in English.
    pnlshowAll->setTitle(Tr("Department :") + SelectedDepartment.DEPTSHRT.str());

    const TEMPLOYEE& e = SelectedEmployee;
    const QString texts[] = {e.EMPSHRTNAME.str(), e.EMPNAME.str(), e.EMPOSITION.str(),
                             e.EMPADDRESS.str(), e.EMPPHONE.str()};
    // The rows are 0 to 4 in the order FormCreate gives them: short name, long name, position,
    // address, phone.
    for (int row = 0; row < int(std::size(texts)); ++row)
        ledEmp->SetValue(row, texts[row]);
    ShowLogin();
}

void TfrmEmpAdmin::ShowLogin()
{
    const TEMPLOYEE& e = SelectedEmployee;
    // An EMPMGR of 0 or below means no login: the login rows are blank and editable, and only
    // Setup user is enabled.
    if (e.EMPMGR <= 0) {
        ledUser->SetValue(CategoryRow, QString());
        ledUser->SetValue(LoginNameRow, QString());
        ledUser->setEnabled(true);
        btnSetUser->setEnabled(true);
        btnDropUser->setEnabled(false);
        return;
    }
    // The category is looked up by its parameter row id among the categories this user may grant.
    const auto entry =
        std::find_if(categories_.begin(), categories_.end(),
                     [&](const DisplayItem& item) { return item.Record.Id == e.EMPMGR; });
    bool mayDrop = false;
    if (entry != categories_.end()) {
        ledUser->SetValue(CategoryRow, entry->Text);
        if (HoldsPendingGrant(e)) {
            ledUser->SetValue(LoginNameRow, Tr("<Granting>"));
        } else {
            ledUser->SetValue(LoginNameRow, e.EMPUSERNAME.str());
            // A login can be dismissed only when it is shown complete (no pending grant) and the
            // employee id is at least kFirstMovableEmployee.
            mayDrop = e.EMPID >= kFirstMovableEmployee;
        }
    } else {
        // A category this user may not give: its login is not shown.
        ledUser->SetValue(CategoryRow, QString());
        ledUser->SetValue(LoginNameRow, HoldsPendingDrop(e) ? Tr("<Dropping>") : QString());
    }
    btnDropUser->setEnabled(mayDrop);
    // Once a login exists, its rows are locked and Setup user is disabled, whatever the category.
    ledUser->setEnabled(false);
    btnSetUser->setEnabled(false);
}

void TfrmEmpAdmin::ClearDisplay()
{
    // The tree is cleared under the same Filling guard that FillTree uses.
    Filling = true;
    tvwDEPART->SetFilling(true);
    tvwDEPART->clear();
    tvwDEPART->SetFilling(false);
    Filling = false;
    for (vardomel::ValueListEditor* list : {ledUser, ledEmp, ledDpt})
        for (int row = 0; row < list->RowCount(); ++row)
            list->SetValue(row, QString());
    ledUser->setEnabled(false);
    btnSetUser->setEnabled(false);
    btnDropUser->setEnabled(false);
}

void TfrmEmpAdmin::ShowClipboard()
{
    memClip->clear();
    // The background defaults to the window colour; a cut department takes precedence and shows
    // yellow, otherwise a cut employee shows aqua.
    QString colour = palette().color(QPalette::Window).name();
    if (CutDepartment.DEPTID > 0) {
        colour = QStringLiteral("yellow");
        memClip->setPlainText(Tr("Department to move ") + QStringLiteral("\n\"") +
                              CutDepartment.DEPTSHRT.str() + QLatin1Char('"'));
    } else if (CutEmployee.EMPID > 0) {
        colour = QStringLiteral("aqua");
        memClip->setPlainText(Tr("Employee to move ") + QStringLiteral("\n\"") +
                              CutEmployee.EMPSHRTNAME.str() + QLatin1Char('"'));
    }
    memClip->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; }").arg(colour));
    // The panel is rolled up exactly when there is nothing to paste.
    SetClipboardRolledUp(memClip->toPlainText().isEmpty());
}

void TfrmEmpAdmin::SetClipboardRolledUp(bool rolledUp)
{
    // Setting the check from code does not emit QGroupBox::clicked, so this does not call
    // pnlClipButtonClick again.
    pnlClip->setChecked(!rolledUp);
    memClip->setVisible(!rolledUp);
    btnEndReloc->setVisible(!rolledUp);
}
