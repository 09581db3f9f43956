/*
 * Deletes invoices one after another in a single session, after the permission guard has let the
 * user through. For each id found in the company it gives the batch stock back, reopens the sales
 * order, and then removes payment links, lines and header. Nothing lasts until the commit at the
 * end, so an exception at a later id also undoes the earlier ones.
 */
#include "core/sales/invoice_delete.h"

#include "core/access/guard.h"
#include "core/common/audit.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "core/stock/batchsystem.h"

namespace orva::sales {

int delete_invoices(const QList<qint64>& ids, qint64 company_id, const std::optional<User>& user, QString* refusal) {
    if (auto a = access::guard("delete_invoices", user, company_id, "invoices", "delete", QStringLiteral("delete invoices")); !a) {
        if (refusal) *refusal = a.error;
        return 0;
    }
    Session s;

    int deleted = 0;
    QStringList details;
    for (qint64 id : ids) {
        // An id listed twice counts once: at its second turn the row is already gone in this
        // session.
        const auto invoice = database::get_in_company<Invoice>(s, id, company_id);
        if (!invoice) continue;
        // A line with a batch number took its base quantity off that batch's counter when it was saved.
        const auto lines = database::select<InvoiceItem>(s, QStringLiteral("invoice_id = ?"), {id});
        QList<qint64> products;
        for (const InvoiceItem& line : lines) products << line.product_id;
        const auto rates = batchsystem::unit_conversion_rates(s, company_id, products);
        for (const InvoiceItem& line : lines) {
            if (line.batch_number.trimmed().isEmpty()) continue;
            // Three boxes at 12 pieces make a base of 36; deducting -36 adds 36 back to the batch.
            // A unit without a known rate counts as 1.
            const double base = line.quantity * rates.value({line.product_id, line.unit_id}, 1.0);
            batchsystem::deduct_batch_stock(line.product_id, line.batch_number, -base, company_id, &s);
        }
        if (invoice->so_id)
            s.exec(QStringLiteral("UPDATE salesorder SET status = 'Created' WHERE id = ? AND company_id = ?"),
                   {*invoice->so_id, company_id});
        s.exec(QStringLiteral("DELETE FROM paymentinvoicelink WHERE invoice_type = 'Sales' AND invoice_id = ?"), {id});
        // The lines go before the header they refer to, and only after the loop above has used
        // them for the stock.
        s.exec(QStringLiteral("DELETE FROM invoiceitem WHERE invoice_id = ?"), {id});
        s.exec(QStringLiteral("DELETE FROM invoice WHERE id = ?"), {id});
        details << QStringLiteral("Invoice '%1' (Total: %2) was deleted.").arg(invoice->invoice_number, money_plain(invoice->total));
        ++deleted;
    }
    // Inside the transaction: the entries are written with the delete or not at all.
    for (const QString& text : details) log_action(user, QStringLiteral("Delete"), QStringLiteral("Invoices"), text, company_id);
    s.commit();
    return deleted;
}

}  // namespace orva::sales
