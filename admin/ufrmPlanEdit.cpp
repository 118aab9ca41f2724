/*
 * Lists the service plans kept as documents of folder PlansFolder and shows the selected one in
 * four editors; New, Update and Delete write it back through the cache's database pack.
 * selectedPlan_ is shared by all steps, with DOCID -1 when none is chosen. The list selection
 * fills it, StorePlan reads its id, and RefreshPlans selects the row with that id again. After
 * each successful write, the session data are reloaded and the list is filled again. filling_
 * keeps the selection handler out while the list is rebuilt.
 */
#include "admin/ufrmPlanEdit.h"

#include "client/common/uListViews.h"
#include "client/common/uListViewsFill.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "platform/core/messageseam.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/namedwidgets.h"
#include "platform/ui/twopicturetree.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vardomel::admin {

namespace {

// Kind and life state given to every plan document created or updated here.
constexpr int kKindAccounting = 301;
constexpr int kLifeHidden = 1500;

QSpinBox* SpinEdit(const char* name, int minimum, int maximum, int step, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    return spin;
}

} // namespace

TfrmPlanEdit::TfrmPlanEdit(TfrmArchParameters& cache, const TLvwSubs& lvwSubs, QWidget* parent)
    : QDialog(parent), cache_(cache), lvwSubs_(lvwSubs)
{
    setObjectName(QStringLiteral("frmPlanEdit"));
    // A tool window with only a title and a close button.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(FixedSize);
    BuildComponents();
    FormCreate();
}

TfrmPlanEdit::~TfrmPlanEdit() = default;

QString TfrmPlanEdit::Tr(const char* text) const
{
    return lvwSubs_.Translate(QString::fromLatin1(text));
}

void TfrmPlanEdit::BuildComponents()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);
    lvwPlans = new QTreeWidget(this);
    lvwPlans->setObjectName(QStringLiteral("lvwPlans"));
    vardomel::NameForScreenReaders(*lvwPlans, "Domain plans");
    lvwPlans->setRootIsDecorated(false);
    lvwPlans->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwPlans->setEditTriggers(QAbstractItemView::NoEditTriggers);
    body->addWidget(lvwPlans, 1);

    auto* editors = new QFormLayout;
    edName = NamedEdit("edName", false, this);
    edName->setMaxLength(30);
    edQuota = SpinEdit("edQuota", 0, 100, 10, this);
    edRate = SpinEdit("edRate", 0, 999999, 10, this);
    // At least one user, matching ShowPlan's default of 1 when no plan is shown.
    edUsedsCnt = SpinEdit("edUsedsCnt", 1, 100, 1, this);
    editors->addRow(NamedLabel("lbName", "Plan name", this), edName);
    editors->addRow(NamedLabel("lbQuota", "Quota (M)", this), edQuota);
    editors->addRow(NamedLabel("lbRate", "Monthly rate ($)", this), edRate);
    editors->addRow(NamedLabel("lbUsers", "Users", this), edUsedsCnt);
    body->addLayout(editors);

    auto* bar = new QHBoxLayout;
    btnNewFolder = NamedButton("btnNewFolder", "New", this);
    btnNewFolder->setToolTip(QStringLiteral("New"));
    btnEdit = NamedButton("btnEdit", "Update", this);
    btnEdit->setToolTip(QStringLiteral("Update"));
    btnDeleteFLD = NamedButton("btnDeleteFLD", "Delete", this);
    btnDeleteFLD->setToolTip(QStringLiteral("Delete"));
    btnCancel = NamedButton("btnCancel", "Exit", this);
    btnCancel->setToolTip(QStringLiteral("Close"));
    for (QPushButton* button : {btnNewFolder, btnEdit, btnDeleteFLD, btnCancel})
        bar->addWidget(button);
    layout->addLayout(bar);

    connect(lvwPlans, &QTreeWidget::itemSelectionChanged, this, &TfrmPlanEdit::lvwPlansChange);
    for (QPushButton* button : {btnNewFolder, btnEdit, btnDeleteFLD})
        connect(button, &QPushButton::clicked, this, [this, button] { btnNewFolderClick(button); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPlanEdit::FormCreate()
{
    selectedPlan_.InitDocument();
    selectedPlan_.DOCID = -1;
    setWindowTitle(Tr("Service plans"));
    // Before the list is filled: its column captions come translated and are not looked up
    // a second time.
    lvwSubs_.TranslateForm(*this);
    RefreshPlans();
}

void TfrmPlanEdit::RefreshPlans()
{
    filling_ = true;
    // Returns the row whose id matches selectedPlan_.DOCID, or null when there is none.
    QTreeWidgetItem* item =
        lvwSubs_.FillDocumentList(lvwPlans, nullptr, FillSourcesOf(cache_),
                                  DocumentListKinds::Plans, PlansFolder, selectedPlan_.DOCID);
    filling_ = false;
    if (item) {
        lvwPlans->setCurrentItem(item); // shows it through lvwPlansChange
        lvwPlansChange();
    } else {
        // No matching row: the selection is cleared and the editors are reset to a blank plan.
        lvwPlans->clearSelection();
        ShowPlan(nullptr);
    }
}

// The name comes from DOCCODELOCAL, the users from DOCSUCSORID, the quota from DOCEXTNID and the
// rate from the text in DOCNAMELOCAL. A rate that is not a whole number, such as "12.5" or empty,
// shows as 0.
void TfrmPlanEdit::ShowPlan(const TDOCUMENT* plan)
{
    if (plan) {
        selectedPlan_ = *plan;
    } else {
        selectedPlan_.InitDocument();
        selectedPlan_.DOCID = -1;
    }
    edName->setText(plan ? plan->DOCCODELOCAL.str() : QString());
    edUsedsCnt->setValue(plan ? plan->DOCSUCSORID : 1);
    edQuota->setValue(plan ? plan->DOCEXTNID : 0);
    bool whole = false;
    const int rate = plan ? plan->DOCNAMELOCAL.str().trimmed().toInt(&whole) : 0;
    edRate->setValue(whole ? rate : 0);
}

void TfrmPlanEdit::lvwPlansChange()
{
    if (filling_)
        return;
    const QList<QTreeWidgetItem*> selected = lvwPlans->selectedItems();
    // An empty selection leaves the editors as they are.
    if (selected.isEmpty())
        return;
    const TreeItemKey key = TwoPictureTree::KeyOf(selected.first());
    // An id not in the cache gives null, which resets the editors.
    ShowPlan(cache_.SystemDocumentCache.FindById(key.Id));
}

// Reads the four editors and stores the rate as decimal text, so 250 is stored as "250". Create
// and update return the database result. A delete maps any non-negative result to 0.
int TfrmPlanEdit::StorePlan(const QObject* sender)
{
    TDbpack& dbpack = cache_.Dbpack();
    const int who = cache_.CurrentEmployee.EMPID;
    const QString rate = QString::number(edRate->value());
    const int users = edUsedsCnt->value();
    const int quota = edQuota->value();
    const QString name = edName->text().trimmed();
    if (sender == btnNewFolder)
        return dbpack.NewDocument(who, PlansFolder, kKindAccounting, quota, name, rate, 1,
                                  kLifeHidden, users);
    if (sender == btnEdit)
        return dbpack.UpdateDocument(who, selectedPlan_.DOCID, PlansFolder, kKindAccounting, quota,
                                     name, rate, 1, kLifeHidden, users);
    const int result = dbpack.DeleteDocument(who, selectedPlan_.DOCID, 2);
    return result < 0 ? result : 0;
}

bool TfrmPlanEdit::MayDeleteSelectedPlan() const
{
    namespace Box = MessageBoxSeam;
    if (selectedPlan_.DOCID != TDbpack::kTemplatePlanDocument)
        return true;
    cache_.msgWarning(TDbpack::TemplatePlanRefusalText(selectedPlan_.DOCCODELOCAL.str()),
                      Box::Error, Box::Abort);
    return false;
}

void TfrmPlanEdit::btnNewFolderClick(const QObject* sender)
{
    // Nothing runs while the cache is busy. A delete of the template plan is refused before any
    // write.
    if (cache_.Busy || (sender == btnDeleteFLD && !MayDeleteSelectedPlan()))
        return;
    int result = 0;
    {
        // Busy is held only for the database call and is released before errors are shown or the
        // list is refilled.
        BusyScope busy(cache_.Busy);
        result = StorePlan(sender);
    }
    if (result < 0) {
        cache_.Dbpack().ShowError(result);
        return;
    }
    cache_.LoadSessionData();
    // The returned id is selected next: the new plan's id, the updated plan's id, or 0 after a
    // delete.
    selectedPlan_.DOCID = result;
    RefreshPlans();
}

} // namespace vardomel::admin
