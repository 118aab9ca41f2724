/*
 * Builds and drives the employee picker: a department tree, a checkable employee panel holding the
 * candidate list and a data grid, and Apply and Cancel buttons. PrepareMode asks EmployeePicking
 * whether the mode can be served, titles the window and fills the tree. Choosing a department or
 * employee node refills the candidate list from picking_.Candidates(), and selecting rows updates
 * picking_ and the data grid. The guards filling_ and listFilling_ keep the change handlers idle
 * while the code refills the tree or the list, and closing sets both. The title reads the folder
 * and document that SetCopies stored, so SetCopies comes before PrepareMode.
 */
#include "client/dialogs/uFrmSelectEmpl.h"

#include "client/common/uListViews.h"
#include "client/common/uPics.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uRecordLists.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/namedwidgets.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

using vardomel::TwoPictureTree;

// The list mode handed to FillOwnerList for the candidate list.
constexpr int kEmployeeList = 14;
// EMPMGR packs a parameter group and a value: 205 splits into group 2 and value 5, and
// ArchParameterNameByValue turns that pair into the category's name.
constexpr int kCategoryGroupDivisor = 100;
// The labels of the data pane; the first five are shown from the start.
constexpr const char* kDataLabels[] = {
    "Category", "Log in name/password", "Short name", "Long name", "Position", "Address", "Phone"};
// FormCreate creates rows only for these five labels. ShowEmployee appends the Address and Phone
// rows the first time it runs, so the grid grows from five rows to seven.
constexpr int kFirstShownLabels = 5;

// Wraps text in double quotes; PrepareMode uses it for the folder code in titles.
QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// Widgets are built before the handlers are connected, and FormCreate comes last because it fills
// ledEmp. picking_ shares the same cache as the window.
TfrmSelectEmpl::TfrmSelectEmpl(TfrmArchParameters& cache, const TfrmPics& pics,
                               const TLvwSubs& lvwSubs, QWidget* parent)
    : QDialog(parent), cache_(cache), pics_(pics), lvwSubs_(lvwSubs), picking_(cache)
{
    setObjectName(QStringLiteral("frmSelectEmpl"));
    setWindowTitle(Tr("Workgroup and superviser"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kWidth, kHeight);
    BuildComponents();
    ConnectHandlers();
    FormCreate();
}

TfrmSelectEmpl::~TfrmSelectEmpl() = default;

void TfrmSelectEmpl::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred after the base show, on whichever screen the window opened on.
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());
}

// Setting both guards makes the tree and list handlers ignore any signals raised while the window
// closes.
void TfrmSelectEmpl::closeEvent(QCloseEvent* event)
{
    filling_ = 1;
    listFilling_ = true;
    QDialog::closeEvent(event);
}

// Each caption is read as Latin-1 and translated through lvwSubs_.
QString TfrmSelectEmpl::Tr(const char* text) const
{
    return lvwSubs_.Translate(QString::fromLatin1(text));
}

// ---- components ----

void TfrmSelectEmpl::BuildComponents()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* split = new QSplitter(Qt::Horizontal, this);

    tvwDEPART = new TwoPictureTree(split);
    tvwDEPART->setObjectName(QStringLiteral("tvwDEPART"));
    vardomel::NameForScreenReaders(*tvwDEPART, "Departments");
    tvwDEPART->setHeaderHidden(true);

    pnlEmplList = new QGroupBox(split);
    pnlEmplList->setObjectName(QStringLiteral("pnlEmplList"));
    pnlEmplList->setCheckable(true); // unticked: rolled up, employees shown in the tree
    pnlEmplList->setChecked(true);
    vardomel::NameForScreenReaders(*pnlEmplList, "Employees");
    auto* listLayout = new QVBoxLayout(pnlEmplList);
    listLayout->setContentsMargins(2, 2, 2, 2);
    lvwEMPLOYEES = new TwoPictureTree(pnlEmplList);
    lvwEMPLOYEES->setObjectName(QStringLiteral("lvwEMPLOYEES"));
    vardomel::NameForScreenReaders(*lvwEMPLOYEES, "Employees");
    lvwEMPLOYEES->setRootIsDecorated(false);
    lvwEMPLOYEES->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwEMPLOYEES->SetImages(&pics_.imlUsers);
    pnlEmpl = new QGroupBox(QStringLiteral("User Data"), pnlEmplList);
    pnlEmpl->setObjectName(QStringLiteral("pnlEmpl"));
    auto* dataLayout = new QVBoxLayout(pnlEmpl);
    dataLayout->setContentsMargins(2, 2, 2, 2);
    ledEmp = new vardomel::ValueListEditor(pnlEmpl);
    ledEmp->setObjectName(QStringLiteral("ledEmp"));
    ledEmp->SetTitleRowVisible(false);
    dataLayout->addWidget(ledEmp);
    // The candidate list and the data pane share the panel's height in a 3 to 2 ratio.
    listLayout->addWidget(lvwEMPLOYEES, 3);
    listLayout->addWidget(pnlEmpl, 2);
    // The employee panel gets twice the stretch of the department tree.
    split->setStretchFactor(1, 2);

    auto* status = new QHBoxLayout;
    btUpdGroup = vardomel::NamedButton("btUpdGroup", "Apply", this);
    btUpdGroup->setDefault(true);
    btnCancel = vardomel::NamedButton("btnCancel", "Cancel", this);
    status->addStretch(1);
    status->addWidget(btUpdGroup);
    status->addWidget(btnCancel);
    layout->addWidget(split, 1);
    layout->addLayout(status);
}

void TfrmSelectEmpl::ConnectHandlers()
{
    connect(tvwDEPART, &TwoPictureTree::Changed, this, &TfrmSelectEmpl::tvwDEPARTChange);
    connect(lvwEMPLOYEES, &QTreeWidget::itemSelectionChanged, this,
            &TfrmSelectEmpl::lvwEMPLOYEESChange);
    connect(pnlEmplList, &QGroupBox::toggled, this, &TfrmSelectEmpl::pnlEmplListRollup);
    connect(btUpdGroup, &QPushButton::clicked, this, &TfrmSelectEmpl::btUpdGroupClick);
    // Cancel rejects at once and leaves picking_ untouched.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSelectEmpl::FormCreate()
{
    // The labels are translated once and kept, because ShowEmployee finds its rows by these same
    // translated strings.
    for (const char* label : kDataLabels)
        dataLabels_ << Tr(label);
    ledEmp->Clear();
    for (int k = 0; k < kFirstShownLabels; ++k)
        ledEmp->AppendRow(dataLabels_[k], QString());
    lvwSubs_.TranslateForm(*this);
}

// ---- preparing ----

void TfrmSelectEmpl::SetCopies(const TFOLDER& folder, const TOWNERS& group,
                               const TDOCUMENT& document)
{
    // The picker works on its own copies, so the access window's records are not changed by
    // picking.
    picking_.Folder.CopyFolder(folder);
    picking_.Group.CopyOwner(group);
    picking_.Document.CopyDocument(document);
}

int TfrmSelectEmpl::PrepareMode(int mode)
{
    // On refusal the window is neither retitled nor filled, and -1 goes back to the caller.
    if (picking_.PrepareMode(mode) == EmployeePicking::kRefused)
        return EmployeePicking::kRefused;
    const QString set = QStringLiteral("Set ") + Quoted(picking_.Folder.FOLDCODE);
    switch (mode) {
    case EmployeePicking::kNewManager:
        setWindowTitle(Tr("Drawer manager. ") + set);
        break;
    case EmployeePicking::kNewMembers:
        setWindowTitle(Tr("New group member. ") + set);
        break;
    case EmployeePicking::kFolderAccess:
        setWindowTitle(Tr("New personal access. ") + set);
        break;
    default:
        // Every other mode is titled with the document's local code.
        setWindowTitle(Tr("New Personal access. Document \"") + picking_.Document.DOCCODELOCAL +
                       QLatin1Char('"'));
        break;
    }
    // A new manager is a single person, so only that mode limits the list to one row; the other
    // modes allow several rows.
    lvwEMPLOYEES->setSelectionMode(mode == EmployeePicking::kNewManager
                                       ? QAbstractItemView::SingleSelection
                                       : QAbstractItemView::ExtendedSelection);
    // The tree is filled only once the mode is accepted.
    FillDepartments();
    return mode;
}

// ---- department tree and candidates ----

void TfrmSelectEmpl::pnlEmplListRollup()
{
    // A ticked box means open. When it is unticked the list and data pane are hidden and the
    // refilled tree shows employees itself.
    const bool open = pnlEmplList->isChecked();
    lvwEMPLOYEES->setVisible(open);
    pnlEmpl->setVisible(open);
    FillDepartments();
}

void TfrmSelectEmpl::FillDepartments()
{
    const bool rolledUp = !pnlEmplList->isChecked();
    QTreeWidgetItem* node = nullptr;
    filling_ = 1;
    tvwDEPART->clear();
    // When rolled up, the current employee's id and flag 1 go to FillDepartmentTree; otherwise -1
    // and 0 are passed. node receives the item to select, or stays null.
    lvwSubs_.FillDepartmentTree(*tvwDEPART, FillSourcesOf(cache_), nullptr, node,
                                rolledUp ? picking_.Employee.EMPID : -1, picking_.Department.DEPTID,
                                rolledUp ? 1 : 0, nullptr);
    // filling_ is cleared before SelectItem, so a change signal raised by that selection is
    // handled as a user choice.
    filling_ = 0;
    if (QTreeWidgetItem* root = tvwDEPART->topLevelItem(0))
        root->setExpanded(true); // the departments to choose from are in sight
    if (!node)
        return;
    node->setExpanded(true);
    tvwDEPART->SelectItem(node);
}

void TfrmSelectEmpl::tvwDEPARTChange(QTreeWidgetItem* node)
{
    // Signals are ignored during a fill, for a null node, and for a node that is not the current
    // item.
    if (filling_ != 0 || !node || node != tvwDEPART->currentItem())
        return;
    const vardomel::TreeItemKey key = TwoPictureTree::KeyOf(node);
    // A department node chooses the department. An employee node goes through ChooseEmployeeNode,
    // and a false result stops here. Any other kind of node does nothing.
    if (key.Kind == static_cast<int>(RecordKind::Deptment))
        picking_.ChooseDepartment(key.Id);
    else if (key.Kind != static_cast<int>(RecordKind::Employee) ||
             !picking_.ChooseEmployeeNode(key.Id))
        return;
    FillCandidates();
}

void TfrmSelectEmpl::FillCandidates()
{
    pnlEmplList->setTitle(picking_.Department.DEPTSHRT);
    TDisplayStrings entries;
    // Each candidate id becomes an entry showing the employee's short name, keyed by its record
    // kind and id.
    for (const int id : picking_.Candidates()) {
        const TEMPLOYEE* employee = FindEmployeeById(cache_.EmployeeCache, id);
        entries.push_back({employee->EMPSHRTNAME.str(), {RecordKind::Employee, id}});
    }
    // listFilling_ stops selection changes made during the fill from reaching ClickEmployee.
    listFilling_ = true;
    QTreeWidgetItem* selected = lvwSubs_.FillOwnerList(lvwEMPLOYEES, FillSourcesOf(cache_), entries,
                                                       kEmployeeList, picking_.Employee.EMPID);
    // Only the item FillOwnerList returned for picking_.Employee.EMPID stays selected.
    lvwEMPLOYEES->clearSelection();
    if (selected) {
        lvwEMPLOYEES->setCurrentItem(selected);
        selected->setSelected(true);
    }
    listFilling_ = false;
    // Runs after the guard is cleared, so the data pane matches the refilled list.
    ShowEmployee();
}

void TfrmSelectEmpl::lvwEMPLOYEESChange()
{
    // Changes made during FillCandidates are skipped.
    if (listFilling_)
        return;
    QTreeWidgetItem* current = lvwEMPLOYEES->currentItem();
    // A selected current row clicks its id, and a list with no selection clicks -1. When the
    // current row was deselected but others remain selected, picking_ is left as it is, though the
    // data pane is still refreshed.
    if (current && current->isSelected())
        picking_.ClickEmployee(TwoPictureTree::KeyOf(current).Id);
    else if (lvwEMPLOYEES->selectedItems().isEmpty())
        picking_.ClickEmployee(-1);
    ShowEmployee();
}

void TfrmSelectEmpl::ShowEmployee()
{
    const TEMPLOYEE& e = picking_.Employee;
    pnlEmpl->setTitle(e.EMPSHRTNAME);
    const QString category = ArchParameterNameByValue(
        cache_.ParameterCache, e.EMPMGR / kCategoryGroupDivisor, e.EMPMGR % kCategoryGroupDivisor);
    const QString values[] = {category,     e.EMPUSERNAME, e.EMPSHRTNAME, e.EMPNAME,
                              e.EMPOSITION, e.EMPADDRESS,  e.EMPPHONE};
    // values and dataLabels_ both hold seven entries in the same order. SetValueOf updates a row
    // that exists, and a missing row is appended.
    for (int k = 0; k < dataLabels_.size(); ++k) {
        if (!ledEmp->SetValueOf(dataLabels_[k], values[k]))
            ledEmp->AppendRow(dataLabels_[k], values[k]);
    }
}

// ---- apply ----

std::vector<int> TfrmSelectEmpl::SelectedEmployees() const
{
    std::vector<int> ids;
    // Ids are collected in list order, one for each selected top-level row.
    for (int row = 0; row < lvwEMPLOYEES->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = lvwEMPLOYEES->topLevelItem(row);
        if (item->isSelected())
            ids.push_back(TwoPictureTree::KeyOf(item).Id);
    }
    return ids;
}

void TfrmSelectEmpl::btUpdGroupClick()
{
    // Any failure result from Apply is shown through the database package. The dialog is accepted
    // either way.
    picking_.Apply(SelectedEmployees(), [this](int result) { cache_.Dbpack().ShowError(result); });
    accept();
}
