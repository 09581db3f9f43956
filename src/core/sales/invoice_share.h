// Sharing one sales invoice with its buyer through the cloud document store: the header record, one
// item record per line with enough of the product master for the buyer to create it, and the upload.
// Nothing is written to the local file.
#pragma once
#include "core/db/models.h"
#include "core/sales/json_text.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace orva::sales {

struct SharePayload {
    QVariantMap header;   // the invoice's own values, dates as their stored text, and the buyer's
                          // partner code and GSTIN ("customer_orva_code", "customer_gstin")
    json::Array items;    // one record per line, in stored line order, members in the buyer's order
    QString company_code;
    QString company_name;
    QString customer_name;  // "" when the customer is missing
};

// The invoice and what its lines name, as they are stored now. nullopt when the company has no such
// invoice (an invoice without a company counts as the given company's).
std::optional<SharePayload> share_payload(qint64 invoice_id, qint64 company_id);

// A stored date-time text as the shared document carries it: "2025-03-05 14:30:07.123456", and
// without the fraction when it is zero ("2025-03-05 00:00:00").
QString shared_datetime_text(const QString& stored);

struct ShareOutcome {
    enum class Status { Shared, NotFound, NotRegistered, Failed };
    Status status = Status::Failed;
    QString invoice_number;
    QString doc_id;
    QString company_code;
    QString error;  // the cloud client's message for the user, on Failed
};

// Reads the invoice, refuses a company without a cloud code (nothing is sent), and uploads. A user
// without "upload" on invoices of the company is refused (Failed, with the sentence).
ShareOutcome share_invoice(qint64 invoice_id, qint64 company_id, const std::optional<User>& user);


}  // namespace orva::sales
