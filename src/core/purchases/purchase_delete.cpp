#include "core/purchases/purchase_delete.h"

#include "core/access/guard.h"
#include "core/common/audit.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "core/stock/batchsystem.h"

namespace orva::purchases {

int delete_purchase_invoices(const QList<qint64>& ids, qint64 company_id, const std::optional<User>& user, QString* refusal) {
    if (auto a = access::guard("delete_purchase_invoices", user, company_id, "purchase_invoices", "delete",
                               QStringLiteral("delete purchase invoices"));
        !a) {
        if (refusal) *refusal = a.error;
        return 0;
    }
    Session s;
    int deleted = 0;
    QStringList details;
    for (qint64 id : ids) {
        const auto invoice = database::get_in_company<PurchaseInvoice>(s, id, company_id);
        if (!invoice) continue;
        const auto lines = database::select<PurchaseInvoiceItem>(s, QStringLiteral("pi_id = ?"), {id});
        QList<qint64> products;
        for (const PurchaseInvoiceItem& line : lines) products << line.product_id;
        const auto rates = batchsystem::unit_conversion_rates(s, company_id, products);
        for (const PurchaseInvoiceItem& line : lines) {
            if (line.batch_number.trimmed().isEmpty()) continue;
            const double base = line.quantity * rates.value({line.product_id, line.unit_id}, 1.0);
            batchsystem::deduct_batch_stock(line.product_id, line.batch_number.trimmed(), base, company_id, &s);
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
