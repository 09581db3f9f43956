#include "core/purchases/purchase_delete.h"

#include "core/common/audit.h"
#include "core/common/money.h"
#include "core/db/database.h"

namespace orva::purchases {
namespace {

// Base units in one of the line's unit: the product's last further-unit row for that unit, of the
// company or without one, else 1 (the rule the stock figures and the save use).
const char* const kTakeBack =
    "UPDATE productbatch SET stock_qty = stock_qty - ? * coalesce((SELECT m.conversion_rate FROM productmultiunit m "
    "WHERE m.product_id = ? AND m.unit_id = ? AND (m.company_id = ? OR m.company_id IS NULL) "
    "ORDER BY m.id DESC LIMIT 1), 1.0) "
    "WHERE id = (SELECT b.id FROM productbatch b WHERE b.product_id = ? AND b.batch_number = ? AND b.company_id = ? "
    "ORDER BY b.id LIMIT 1)";

}  // namespace

int delete_purchase_invoices(const QList<qint64>& ids, qint64 company_id, const std::optional<User>& user) {
    Session s;
    int deleted = 0;
    QStringList details;
    for (qint64 id : ids) {
        const auto invoice = database::get_in_company<PurchaseInvoice>(s, id, company_id);
        if (!invoice) continue;
        for (const PurchaseInvoiceItem& line : database::select<PurchaseInvoiceItem>(s, QStringLiteral("pi_id = ?"), {id})) {
            if (line.batch_number.trimmed().isEmpty()) continue;
            s.exec(QString::fromLatin1(kTakeBack), {line.quantity, line.product_id, line.unit_id, company_id,
                                                    line.product_id, line.batch_number.trimmed(), company_id});
        }
        if (invoice->po_id)
            s.exec(QStringLiteral("UPDATE purchaseorder SET status = 'Created' WHERE id = ? AND company_id = ?"),
                   {*invoice->po_id, company_id});
        s.exec(QStringLiteral("DELETE FROM paymentinvoicelink WHERE invoice_type = 'Purchase' AND invoice_id = ?"), {id});
        s.exec(QStringLiteral("DELETE FROM purchaseinvoiceitem WHERE pi_id = ?"), {id});
        s.exec(QStringLiteral("DELETE FROM purchaseinvoice WHERE id = ?"), {id});
        details << QStringLiteral("Purchase Invoice '%1' (Total: ₹%2) was deleted.").arg(invoice->pi_number, fmt2(invoice->total));
        ++deleted;
    }
    for (const QString& text : details)
        log_action(user, QStringLiteral("Delete"), QStringLiteral("Purchase Invoices"), text, company_id);
    s.commit();
    return deleted;
}

int delete_purchase_orders(const QList<qint64>& ids, qint64 company_id, const std::optional<User>& user) {
    Session s;
    int deleted = 0;
    QStringList details;
    for (qint64 id : ids) {
        const auto order = database::get_in_company<PurchaseOrder>(s, id, company_id);
        if (!order) continue;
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
