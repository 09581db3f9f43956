// The e-invoice details of a saved invoice: IRN, acknowledgement number and acknowledgement date.
#pragma once
#include "views/sales/compliance_dialog.h"

namespace orva::views {

class EInvoiceDialog : public ComplianceDialog {
    Q_OBJECT
public:
    EInvoiceDialog(qint64 invoice_id, qint64 company_id, QWidget* parent = nullptr);
};

}  // namespace orva::views
