/*
 * Checks billed quantities against the stock available, and saves a sales invoice by handing the
 * shared trade save path what is particular to invoices. save_invoice turns the form's draft into
 * a trade draft, runs trade::save with an InvoiceKind, and copies the result into the SaveOutcome
 * the caller reads. InvoiceKind supplies the header and line fields, the fixed rules, the party
 * step and the audit sentence. check_stock works on plain figures alone and reads no database.
 */
#include "core/sales/invoice_save.h"

#include "core/common/money.h"
#include "core/trade/document_save.h"

namespace orva::sales {

// Sums all lines first and only then walks them in order, so lines that fit singly but not
// together are refused at the earliest one. Batch lines count in the product's sum too: with 10 of
// a product in stock, a covered batch line of 7 and a plain line of 4 make 11, and the plain line
// is refused.
std::optional<StockShortfall> check_stock(const std::vector<StockNeed>& needs, const StockAvailable& available) {
    QHash<qint64, double> billed_product;
    QHash<QPair<qint64, QString>, double> billed_batch;
    for (const StockNeed& n : needs) {
        billed_product[n.product_id] += n.base_qty;
        if (!n.batch_number.isEmpty()) billed_batch[{n.product_id, n.batch_number}] += n.base_qty;
    }
    for (size_t i = 0; i < needs.size(); ++i) {
        const StockNeed& n = needs[i];
        if (!n.batch_number.isEmpty()) {
            const QPair<qint64, QString> key{n.product_id, n.batch_number};
            const double have = available.batch.value(key, 0.0);
            const double billed = billed_batch.value(key);
            // With 10 in the batch and lines of 6 and 5, the first line is returned with 10
            // available and 11 attempted. An unknown batch reads as 0 and is refused even for a
            // zero quantity.
            if (have <= 0.0 || have - billed < 0.0) return StockShortfall{i, StockShortfall::BatchShort, have, billed};
            // A batch line is judged by its batch alone; the product's total is not compared for
            // it.
            continue;
        }
        const double have = available.product.value(n.product_id, 0.0);
        if (have <= 0.0) return StockShortfall{i, StockShortfall::StockExhausted, have, std::nullopt};
        const double billed = billed_product.value(n.product_id);
        if (have - billed < 0.0) return StockShortfall{i, StockShortfall::QuantityExceeds, have, billed};
    }
    return std::nullopt;
}

namespace {

// A sales invoice: a customer's, numbered from the invoice counter, taking its batches' stock.
struct InvoiceKind {
    using Header = Invoice;
    using Item = InvoiceItem;
    static constexpr trade::Fields<Invoice, InvoiceItem> fields{&Invoice::invoice_number, &Invoice::invoice_date,
                                                                &Invoice::customer_id, &InvoiceItem::invoice_id};
    static const trade::KindRules& rules() {
        // Built once, on the first call, and shared by later saves, so nothing that belongs to a
        // single run may go in here.
        static const trade::KindRules r = [] {
            trade::KindRules k(doc_kinds::Kind::SalesInvoice, "save_invoice", "invoices", QStringLiteral("invoices"),
                               QStringLiteral("Invoice"), QStringLiteral("Invoices"),
                               QStringLiteral("Customer is required."), QStringLiteral("Invoice not found."),
                               QStringLiteral("invoice"), {"invoice", "invoice_number"});
            k.counter = &InvoiceSettings::next_invoice_number;
            k.prefix = &PrefixSettings::invoice_prefix;
            k.checks_stock = true;
            k.footer_after_stock = true;
            k.keeps_converted = false;
            return k;
        }();
        return r;
    }
    trade::Verdict party(trade::Run& run) { return trade::customer_party(run); }
    QString audit(const trade::Run& run, const Invoice& inv) {
        return QStringLiteral("Invoice '%1' (Total: %2) was %3 successfully.")
            .arg(inv.invoice_number, money_plain(inv.total),
                 run.editing ? QStringLiteral("updated") : QStringLiteral("created"));
    }
};

trade::Draft draft_of(const InvoiceDraft& d) {
    trade::Draft out = trade::draft_for(d.invoice_id, d.company_id, d.customer_id, d.invoice_date, d.status);
    // The invoice's number is always the proposal: it moves on to the next free one, and an edit
    // keeps the number it has.
    if (!d.invoice_id) out.number = d.number;
    out.due_date = d.due_date;
    out.footer = trade::footer_of(d.footer);
    out.lines = trade::lines_of(d.lines);
    return out;
}

}  // namespace

SaveOutcome outcome_of(const trade::Saved& saved) {
    SaveOutcome out;
    out.ok = saved.ok;
    out.title = saved.title;
    out.message = saved.message;
    out.stock = saved.stock;
    out.invoice_id = saved.id;
    out.invoice_number = saved.number;
    out.total = saved.total;
    return out;
}

SaveOutcome save_invoice(const InvoiceDraft& draft, const std::optional<User>& user) {
    InvoiceKind kind;
    return outcome_of(trade::save(kind, draft_of(draft), user));
}

}  // namespace orva::sales
