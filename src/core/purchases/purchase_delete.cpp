/*
 * Deletes purchase invoices and purchase orders by id list, each call working in one session that
 * commits only at its end. The invoice delete removes rows and lowers batch counters first, then
 * measures the batches it touched through that same session; a shortage that is not allowed or not
 * confirmed returns before the commit, which undoes everything. Audit texts are gathered during
 * the loop and logged only after that check. The order delete touches no batch and so has no such
 * check.
 */
#include "core/purchases/purchase_delete.h"

#include "core/access/guard.h"
#include "core/common/audit.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "core/stock/batchsystem.h"

namespace orva::purchases {

namespace {

// "Batch B1 of Paracetamol: 4.00 PCS sold beyond what would remain." for each batch the lines
// received that stands below zero once they are gone, in the order first met.
QStringList oversold_batches(Session& s, const QList<QPair<qint64, QString>>& batches, qint64 company_id) {
    QStringList out;
    for (const auto& [product_id, batch] : batches) {
        // The caller's session is passed on so that the balance already lacks the lines just
        // deleted, though nothing is committed yet.
        const double left = batchsystem::get_batch_balance(product_id, batch, company_id, &s);
        // The small tolerance keeps floating-point residue from counting as a shortage: -1e-12
        // passes, -4 is reported, and the sign is turned below so that the text says 4.
        if (left >= -1e-9) continue;
        const auto product = database::get_in_company<Product>(s, product_id, company_id);
        out << QStringLiteral("Batch %1 of %2: %3 sold beyond what would remain.")
                   .arg(batch, product ? product->name : QStringLiteral("a removed product"),
                        batchsystem::format_stock_in_all_units(product_id, company_id, -left));
    }
    return out;
}

}  // namespace

PurchaseDeleteOutcome delete_purchase_invoices(const QList<qint64>& ids, qint64 company_id,
                                               const std::optional<User>& user, bool oversold_confirmed) {
    PurchaseDeleteOutcome out;
    // Checked before the session is opened, so a refused user causes no reads or writes here.
    if (auto a = access::guard("delete_purchase_invoices", user, company_id, "purchase_invoices", "delete",
                               QStringLiteral("delete purchase invoices"));
        !a) {
        out.refusal = a.error;
        return out;
    }
    Session s;
    QStringList details;
    QList<QPair<qint64, QString>> batches;
    for (qint64 id : ids) {
        const auto invoice = database::get_in_company<PurchaseInvoice>(s, id, company_id);
        if (!invoice) continue;
        const auto lines = database::select<PurchaseInvoiceItem>(s, QStringLiteral("pi_id = ?"), {id});
        QList<qint64> products;
        for (const PurchaseInvoiceItem& line : lines) products << line.product_id;
        // Fetched once for all products of the invoice, then looked up per line by product and
        // unit.
        const auto rates = batchsystem::unit_conversion_rates(s, company_id, products);
        for (const PurchaseInvoiceItem& line : lines) {
            if (line.batch_number.trimmed().isEmpty()) continue;
            // Counters run in base units: 2 boxes at a rate of 12 take off 24. A product and unit
            // pair without a rate counts one to one.
            const double base = line.quantity * rates.value({line.product_id, line.unit_id}, 1.0);
            // The counter goes by the trimmed text, the later check by the stored one: " B1" and
            // "B1" lower the same counter but are judged as two batches.
            batchsystem::deduct_batch_stock(line.product_id, line.batch_number.trimmed(), base, company_id, &s);
            // The stock figures group lines by the batch text as stored.
            if (!batches.contains({line.product_id, line.batch_number})) batches.append({line.product_id, line.batch_number});
        }
        // Reopens the source order so that it can be converted again; the company condition keeps
        // the update from reaching another company's order.
        if (invoice->po_id)
            s.exec(QStringLiteral("UPDATE purchaseorder SET status = 'Created' WHERE id = ? AND company_id = ?"),
                   {*invoice->po_id, company_id});
        // Rows that point to the invoice go before the invoice itself. The type condition matters
        // because the link table is keyed by type and id, and another type may use the same id.
        s.exec(QStringLiteral("DELETE FROM paymentinvoicelink WHERE invoice_type = 'Purchase' AND invoice_id = ?"), {id});
        s.exec(QStringLiteral("DELETE FROM purchaseinvoiceitem WHERE pi_id = ?"), {id});
        s.exec(QStringLiteral("DELETE FROM purchaseinvoice WHERE id = ?"), {id});
        details << QStringLiteral("Purchase Invoice '%1' (Total: ₹%2) was deleted.").arg(invoice->pi_number, fmt2(invoice->total));
        ++out.deleted;
    }
    // Judged on what the delete leaves, inside its own transaction: other receipts of a batch that
    // still cover its sales let the delete go through.
    const QStringList oversold = oversold_batches(s, batches, company_id);
    if (!oversold.isEmpty()) {
        const auto settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
        // A company without a settings row counts as not allowing negative stock.
        const bool negative_allowed = settings && settings->allow_negative_stock_billing;
        // Confirmation alone is not enough: with the setting off, a confirmed call is still
        // refused.
        if (!negative_allowed || !oversold_confirmed) {
            const QString what = oversold.join(u'\n');
            // Must be read before the count is reset below, or two invoices would be worded as
            // one.
            const QString invoices = out.deleted > 1 ? QStringLiteral("purchase invoices") : QStringLiteral("purchase invoice");
            out.deleted = 0;
            if (negative_allowed)
                out.question = what + QStringLiteral("\nDelete the %1 anyway and leave %2 below zero?")
                                          .arg(invoices, oversold.size() > 1 ? QStringLiteral("these batches")
                                                                             : QStringLiteral("the batch"));
            else
                out.refusal = what + QStringLiteral("\nNegative stock billing is not allowed, so the %1 cannot be deleted.")
                                         .arg(invoices);
            return out;  // the session rolls back: nothing is changed
        }
    }
    for (const QString& text : details)
        log_action(user, QStringLiteral("Delete"), QStringLiteral("Purchase Invoices"), text, company_id);
    s.commit();
    return out;
}

int delete_purchase_orders(const QList<qint64>& ids, qint64 company_id, const std::optional<User>& user, QString* refusal) {
    if (auto a = access::guard("delete_purchase_orders", user, company_id, "purchase_orders", "delete",
                               QStringLiteral("delete purchase orders"));
        !a) {
        if (refusal) *refusal = a.error;
        return 0;
    }
    Session s;
    int deleted = 0;
    QStringList details;
    for (qint64 id : ids) {
        const auto order = database::get_in_company<PurchaseOrder>(s, id, company_id);
        if (!order) continue;
        // Unlinks the invoices first, so that none is left pointing to an order that no longer
        // exists.
        s.exec(QStringLiteral("UPDATE purchaseinvoice SET po_id = NULL WHERE po_id = ?"), {id});
        s.exec(QStringLiteral("DELETE FROM purchaseorderitem WHERE po_id = ?"), {id});
        s.exec(QStringLiteral("DELETE FROM purchaseorder WHERE id = ?"), {id});
        details << QStringLiteral("Purchase Order '%1' (Total: ₹%2) was deleted.").arg(order->po_number, fmt2(order->total));
        ++deleted;
    }
    for (const QString& text : details)
        log_action(user, QStringLiteral("Delete"), QStringLiteral("Purchase Orders"), text, company_id);
    s.commit();
    return deleted;
}

}  // namespace orva::purchases
