// The domains window's entries into the billing windows: service plans, customer record,
// payment logs.

#include "admin/ufrmCustInfo.h"
#include "admin/ufrmDomainAdm.h"
#include "admin/ufrmPlanEdit.h"
#include "client/dialogs/uFrmPayments.h"
#include "platform/ui/modalseam.h"

namespace vardomel::admin {

void TfrmDomainAdm::btnPlanEditClick()
{
    TfrmPlanEdit window(cache_, lvwSubs_, this);
    ModalSeam::Run(window);
}

// The selected domain's customer record; nothing when no domain is selected or the domain
// has no profile document.
void TfrmDomainAdm::btnCustomerClick()
{
    if (selectedDomain_.DEPTID <= 0)
        return;
    TfrmCustInfo window(cache_, package_, lvwSubs_, this);
    if (window.LoadRecord(selectedDomain_))
        ModalSeam::Run(window);
}

// The payment logs, opened for the selected domain.
void TfrmDomainAdm::btnPaymentsClick()
{
    OpenPaymentsWindow(*this, selectedDomain_.DEPTID);
}

} // namespace vardomel::admin
