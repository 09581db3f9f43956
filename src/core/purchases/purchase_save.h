// Saving a purchase invoice or a purchase order: one operation per kind that takes what the form
// holds and the acting user and writes header, lines, counter, batch counters, product warehouses
// and audit entry in one transaction, or nothing. The two kinds run the same steps; only the
// invoice receives batches and moves products' home warehouses.
#pragma once
#include "core/db/database.h"
#include "core/db/models.h"
#include "core/purchases/purchase_math.h"
#include "core/sales/invoice_save.h"

#include <QDate>
#include <optional>
#include <vector>

namespace orva::trade {
struct KindRules;
}

namespace orva::purchases {

struct PurchaseLineDraft : sales::LineDraft {
    // The received batch (invoice lines only): its dates and MRP go to the batch record.
    QDate mfg_date;
    QDate expiry_date;
    QString mrp;  // as typed; text that is not a number counts as 0
};

struct PurchaseDraft {
    std::optional<qint64> document_id;  // none for a new document
    qint64 company_id = 1;
    std::optional<qint64> supplier_id;
    QString number;  // as shown on the form: the proposal, or a number typed over it
    // Whether `number` is the user's own text; otherwise it is the proposal the form was given, which
    // the save replaces by the series' next free number when it was issued meanwhile.
    bool number_typed = false;
    QDate document_date;
    QDate due_date;
    FooterTexts footer;
    std::vector<PurchaseLineDraft> lines;
    QString status = QStringLiteral("Created");
};

using sales::SaveOutcome;

// The number a new document of the company is offered: prefix and counter, four digits at least.
QString proposed_invoice_number(qint64 company_id);
QString proposed_order_number(qint64 company_id);

// Validates, checks the acting user's right ("create" or "edit" of the module) and writes the
// document as one transaction; on any refusal or database error nothing is changed.
SaveOutcome save_purchase_invoice(const PurchaseDraft& draft, const std::optional<User>& user);
SaveOutcome save_purchase_order(const PurchaseDraft& draft, const std::optional<User>& user);

// ---- a purchase invoice whose figures come ready-made (a supplier's shared invoice)

// Whether the company already holds an invoice of this supplier under this number: a number that
// comes from the supplier is unique per supplier, not within the company's own series.
bool supplier_number_taken(Session& s, qint64 company_id, qint64 supplier_id, const QString& number);

// The purchase invoice's rules in the trade documents' save path (its noun, audit module, tables),
// for writes that store a purchase invoice by steps of their own.
const trade::KindRules& purchase_invoice_rules();

// Stores the header and its lines as given, nothing recomputed, with the acting user's audit entry,
// inside the caller's transaction; the counter, batches and warehouses are left alone. The caller
// has checked the rights and the number. Throws on a database error.
qint64 write_ready_purchase_invoice(Session& s, PurchaseInvoice& header, std::vector<PurchaseInvoiceItem>& lines,
                                    const std::optional<User>& user, const QString& origin);

}  // namespace orva::purchases
