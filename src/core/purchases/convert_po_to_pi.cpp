#include "core/purchases/convert_po_to_pi.h"

#include "core/access/guard.h"
#include "core/access/user_permission.h"
#include "core/common/audit.h"
#include "core/common/bounds.h"
#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "core/sales/line_math.h"

#include <cstdio>

namespace orva::purchases {

bool can_convert_po(const std::optional<User>& user) {
    return UserPermission::can(user, QStringLiteral("purchase_orders"), QStringLiteral("edit")) &&
           UserPermission::can(user, QStringLiteral("purchase_invoices"), QStringLiteral("create"));
}

ConversionResult convert_po_to_pi(qint64 po_id, qint64 company_id, const std::optional<User>& user) {
    ConversionResult r;
    const QString what = QStringLiteral("convert purchase orders");
    auto a = access::guard("convert_po_to_pi", user, company_id, "purchase_orders", "edit", what);
    if (a) a = access::guard("convert_po_to_pi", user, company_id, "purchase_invoices", "create", what);
    if (!a) {
        r.error = a.error;
        return r;
    }

    try {
        Session s;
        const auto order = database::get_in_company<PurchaseOrder>(s, po_id, company_id);
        if (!order) {
            r.error = QStringLiteral("Purchase Order #%1 not found.").arg(po_id);
            return r;
        }
        if (order->status == QStringLiteral("Converted")) {
            r.error = QStringLiteral("%1 has already been converted to an Invoice.").arg(order->po_number);
            return r;
        }
        const auto lines = database::select<PurchaseOrderItem>(s, QStringLiteral("po_id = ?"), {po_id});
        if (lines.empty()) {
            r.error = QStringLiteral("Purchase Order has no line items — cannot convert.");
            return r;
        }
        if (auto why = bounds::refused_stored(*order, order->po_date, lines)) {
            r.error = *why;
            return r;
        }
        const auto prefixes = database::first<PrefixSettings>(s, QStringLiteral("company_id = ?"), {company_id});
        const auto settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
        const QString prefix = prefixes ? prefixes->purchase_prefix : QStringLiteral("PUR");
        qint64 counter = settings ? settings->next_pi_number : 1;
        auto taken = [&](const QString& n) {
            return !s.scalar(QStringLiteral("SELECT 1 FROM purchaseinvoice WHERE company_id = ? AND pi_number = ? LIMIT 1"),
                             {company_id, n})
                        .isNull();
        };
        while (taken(sales::document_number(prefix, counter))) ++counter;

        PurchaseInvoice pi;
        pi.company_id = company_id;
        pi.pi_number = sales::document_number(prefix, counter);
        pi.supplier_id = order->supplier_id;
        pi.po_id = po_id;
        pi.pi_date = order->po_date;
        pi.due_date = order->due_date;
        pi.manual_discount = order->manual_discount;
        pi.previous_balance = order->previous_balance;
        pi.additional_charges = order->additional_charges;
        pi.paid_amount = order->paid_amount;
        pi.subtotal = order->subtotal;
        pi.tax = order->tax;
        pi.cgst = order->cgst;
        pi.sgst = order->sgst;
        pi.igst = order->igst;
        pi.tax_type = order->tax_type;
        pi.tcs_amount = order->tcs_amount;
        pi.total = order->total;
        pi.status = QStringLiteral("Created");
        pi.created_at = clock::now_local();
        database::insert(s, pi);

        database::BulkInsert<PurchaseInvoiceItem> add_line(s);
        for (const PurchaseOrderItem& l : lines) {
            PurchaseInvoiceItem item;
            item.pi_id = *pi.id;
            item.product_id = l.product_id;
            item.unit_id = l.unit_id;
            item.warehouse_id = l.warehouse_id;
            sales::store_line_money(item, sales::stored_line_money(l));
            item.batch_number = QString();
            item.mrp = 0.0;
            add_line.add(item);
        }
        if (settings) {
            InvoiceSettings next = *settings;
            next.next_pi_number = counter + 1;
            database::update(s, next);
        }
        s.exec(QStringLiteral("UPDATE purchaseorder SET status = 'Converted' WHERE id = ?"), {po_id});
        log_action(user, QStringLiteral("Create"), QStringLiteral("Purchase Invoices"),
                   QStringLiteral("Purchase Invoice '%1' (Total: ₹%2) was created from Purchase Order '%3'.")
                       .arg(pi.pi_number, fmt2(pi.total), order->po_number),
                   company_id);
        s.commit();
        r.ok = true;
        r.invoice_id = *pi.id;
        r.invoice_number = pi.pi_number;
        return r;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Converting the purchase order failed: %s\n", e.what());
        r.error = QStringLiteral("The purchase order could not be converted. Nothing was changed.");
        return r;
    }
}

}  // namespace orva::purchases
