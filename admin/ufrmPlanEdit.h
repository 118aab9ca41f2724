#pragma once

#include "data/uClasses.h"

#include <QDialog>
#include <QSize>

class QPushButton;
class QLineEdit;
class QSpinBox;
class QTreeWidget;
class TLvwSubs;
class TfrmArchParameters;

namespace vardomel::admin {

// The service plans offered to domains: a name, a quota in megabytes, a monthly rate in
// dollars and a number of users, kept as hidden accounting documents of folder 100. The
// list shows the plans; the editors show the selected one; the status bar's buttons create,
// update and delete plans. Plan 100 is the template of new domains and is never deleted.
class TfrmPlanEdit : public QDialog
{
    Q_OBJECT
public:
    static constexpr QSize FixedSize{603, 263};
    static constexpr int PlansFolder = 100;

    TfrmPlanEdit(TfrmArchParameters& cache, const TLvwSubs& lvwSubs, QWidget* parent = nullptr);
    ~TfrmPlanEdit() override;

    void RefreshPlans();
    void ShowPlan(const TDOCUMENT* plan);
    const TDOCUMENT& SelectedPlan() const { return selectedPlan_; }

    // ---- event handlers, public so that tests can drive them ----
    void lvwPlansChange();
    // Creates, updates or deletes, by which of btnNewFolder, btnEdit, btnDeleteFLD is sender.
    void btnNewFolderClick(const QObject* sender);

private:
    void BuildComponents();
    void FormCreate();
    int StorePlan(const QObject* sender);
    // Plan 100, the template of new domains' profiles, is refused in words.
    bool MayDeleteSelectedPlan() const;
    QString Tr(const char* text) const;

    TfrmArchParameters& cache_;
    const TLvwSubs& lvwSubs_;
    TDOCUMENT selectedPlan_;
    bool filling_ = false;

    QTreeWidget* lvwPlans = nullptr;
    QLineEdit* edName = nullptr;
    QSpinBox* edQuota = nullptr;
    QSpinBox* edRate = nullptr;
    QSpinBox* edUsedsCnt = nullptr;
    QPushButton* btnNewFolder = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDeleteFLD = nullptr;
    QPushButton* btnCancel = nullptr;
};

} // namespace vardomel::admin
