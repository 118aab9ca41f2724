#pragma once

#include "data/uClasses.h"
#include "data/uPaymentLogs.h"

#include <QDialog>
#include <QSize>

#include <map>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TLvwSubs;
class TfrmArchParameters;
class TlpkgArch;

// One domain's payment log, row by row: a plan applied to the current row's period, a
// payment recorded on it, and the whole log saved into the archive. Changes not saved are
// rolled back when the window closes. Only categories 1307 and 1308 change anything; a log
// whose stored body could not be read is shown read-only.
class TfrmEditPayment : public QDialog
{
    Q_OBJECT
public:
    static constexpr QSize FixedSize{546, 447};

    struct Plan
    {
        QString name;
        int users = 0;
        int quota = 0;
        QString rate;
    };

    TfrmEditPayment(TfrmArchParameters& cache, TlpkgArch& package, const TLvwSubs& lvwSubs,
                    QWidget* parent = nullptr);
    ~TfrmEditPayment() override;

    // The log to edit (not owned), positioned on the row with this RecordNo (the first row
    // when there is none), and the plans offered.
    void Prepare(const TDEPTMENT& domain, vardomel::DomainLog& log, int recordNo,
                 const std::vector<Plan>& plans);
    bool Changed() const { return changed_; }
    int CurrentRecordNo() const;

    // ---- event handlers, public so that tests can drive them ----
    void cbPlansChange();
    void edPlanDateStartChange();
    void btnApplyPlanClick();
    void btnApplyPayClick();
    void btnPostClick();
    void btnNextClick(const QObject* sender);

    void done(int result) override;

private:
    void BuildComponents();
    QWidget* BuildPlanPanel();
    QWidget* BuildPaymentPanel();
    QWidget* BuildStatusBar();
    void FormCreate();
    void ShowRow();
    void Locate(int recordNo);
    int Field(const char* name) const;
    bool MayChange() const;
    void RollBack();
    QString Tr(const char* text) const;

    TfrmArchParameters& cache_;
    TlpkgArch& package_;
    const TLvwSubs& lvwSubs_;
    TDEPTMENT domain_;
    vardomel::DomainLog* log_ = nullptr;
    std::vector<Plan> plans_;
    int slot_ = -1;
    bool changed_ = false;
    bool dirty_ = false; // applied since the last save
    QByteArray saved_;   // the log as last saved (or as prepared)

    std::map<QString, QLineEdit*> shown_; // the read-only fields of the current row
    QComboBox* cbPlans = nullptr;
    QDateEdit* edPlanDateStart = nullptr;
    QLineEdit* edPlanRate = nullptr;
    QSpinBox* edPlanQty = nullptr;
    QSpinBox* edPlanQouta = nullptr;
    QLineEdit* edPlanDisc = nullptr;
    QDateEdit* edPlanDateDue = nullptr;
    QSpinBox* edUsersCnt = nullptr;
    QPushButton* btnApplyPlan = nullptr;
    QDateEdit* edTransdate = nullptr;
    QLineEdit* edTransID = nullptr;
    QLineEdit* edTransPayd = nullptr;
    QComboBox* edPayType = nullptr;
    QPushButton* btnApplyPay = nullptr;
    QLabel* lbWarning = nullptr;
    QPushButton* btnFirst = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnLast = nullptr;
    QPushButton* btnPost = nullptr;
    QPushButton* btnCancel = nullptr;
};
