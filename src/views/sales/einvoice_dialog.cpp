/*
 * Sets up the shared compliance dialog for e-invoice details by passing it the kind, the wording
 * and two numbers; all behaviour comes from the base.
 */
#include "views/sales/einvoice_dialog.h"

namespace orva::views {

// Texts is filled by position, so its strings and numbers must keep this order.
EInvoiceDialog::EInvoiceDialog(qint64 invoice_id, qint64 company_id, QWidget* parent)
    : ComplianceDialog(sales::ComplianceKind::EInvoice,
                       Texts{QStringLiteral("e-Invoice details"), QStringLiteral("e-Invoice Details"),
                             QStringLiteral("Invoice Reference Number (IRN):"),
                             QStringLiteral("Optional 64-character alphanumeric hex string"),
                             QStringLiteral("Acknowledgement Number:"), QStringLiteral("Optional e-invoice ack number"),
                             QStringLiteral("Enable Acknowledgement Date"),
                             QStringLiteral("Failed to save e-invoice details:"), 100, 0},
                       invoice_id, company_id, parent) {}

}  // namespace orva::views
