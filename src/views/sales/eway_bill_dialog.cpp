/*
 * Sets up the shared compliance dialog for e-way bill details; only the kind, the wording and the
 * two numbers are its own.
 */
#include "views/sales/eway_bill_dialog.h"

namespace orva::views {

// As Texts is filled by position, swapping two strings would compile but mislabel the fields.
EWayBillDialog::EWayBillDialog(qint64 invoice_id, qint64 company_id, QWidget* parent)
    : ComplianceDialog(sales::ComplianceKind::EWayBill,
                       Texts{QStringLiteral("e-Way Bill details"), QStringLiteral("e-Way Bill Details"),
                             QStringLiteral("E-way Bill Number:"), QStringLiteral("Optional 12-digit e-way bill number"),
                             QStringLiteral("Vehicle Number:"),
                             QStringLiteral("Optional vehicle number (e.g. DL-1C-AB-1234)"),
                             QStringLiteral("Enable E-way Bill Date"),
                             QStringLiteral("Failed to save e-way bill details:"), 15, 20},
                       invoice_id, company_id, parent) {}

}  // namespace orva::views
