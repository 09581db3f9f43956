// The e-way bill details of a saved invoice: bill number, vehicle number and bill date.
#pragma once
#include "views/sales/compliance_dialog.h"

namespace orva::views {

class EWayBillDialog : public ComplianceDialog {
    Q_OBJECT
public:
    EWayBillDialog(qint64 invoice_id, qint64 company_id, QWidget* parent = nullptr);
};

}  // namespace orva::views
