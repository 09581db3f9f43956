#include "core/sales/invoice_delete.h"

#include "core/common/audit.h"
#include "core/common/money.h"
#include "core/db/database.h"

namespace orva::sales {
namespace {

// Base units in one of the line's unit: the product's last further-unit row for that unit, of the
// company or without one, else 1 (the rule the stock figures and the save use).
const char* const kGiveBack =
    "UPDATE productbatch SET stock_qty = stock_qty + ? * coalesce((SELECT m.conversion_rate FROM productmultiunit m "
    "WHERE m.product_id = ? AND m.unit_id = ? AND (m.company_id = ? OR m.company_id IS NULL) "
    "ORDER BY m.id DESC LIMIT 1), 1.0) "
    "WHERE id = (SELECT b.id FROM productbatch b WHERE b.product_id = ? AND b.batch_number = ? AND b.company_id = ? "
    "ORDER BY b.id LIMIT 1)";

}  // namespace

int delete_invoices(const QList<qint64>& ids, qint64 company_id, const std::optional<User>& user) {
    Session s;
    int deleted = 0;
    QStringList details;
    for (qint64 id : ids) {
        const auto invoice = database::get_in_company<Invoice>(s, id, company_id);
        if (!invoice) continue;
        // A line with a batch number took its base quantity off that batch's counter when it was saved.
        for (const InvoiceItem& line : database::select<InvoiceItem>(s, QStringLiteral("invoice_id = ?"), {id})) {
            if (line.batch_number.trimmed().isEmpty()) continue;
            s.exec(QString::fromLatin1(kGiveBack), {line.quantity, line.product_id, line.unit_id, company_id,
                                                    line.product_id, line.batch_number, company_id});
        }
        if (invoice->so_id)
            s.exec(QStringLiteral("UPDATE salesorder SET status = 'Created' WHERE id = ? AND company_id = ?"),
                   {*invoice->so_id, company_id});
        s.exec(QStringLiteral("DELETE FROM paymentinvoicelink WHERE invoice_type = 'Sales' AND invoice_id = ?"), {id});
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
