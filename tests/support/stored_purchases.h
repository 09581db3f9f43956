// Stored purchase invoices and orders written straight through the database helpers, with the
// supplier they name, for tests of the pages that list, print, convert or delete them.
#pragma once
#include "support/records.h"

#include <QDateTime>
#include <QString>

namespace orva::testing {

inline qint64 add_supplier(qint64 company_id, const QString& name, const std::function<void(Supplier&)>& fill = {}) {
    return *add_record<Supplier>([&](Supplier& x) {
                x.name = name;
                x.company_id = company_id;
                if (fill) fill(x);
            }).id;
}

// A purchase invoice of the company created at 05-Mar-2025 02:30 PM; `fill` shapes it further. Its id.
inline qint64 add_purchase_invoice(qint64 company_id, const QString& number, qint64 supplier_id, double total = 100.0,
                                   const std::function<void(PurchaseInvoice&)>& fill = {}) {
    return *add_record<PurchaseInvoice>([&](PurchaseInvoice& p) {
                p.pi_number = number;
                p.supplier_id = supplier_id;
                p.company_id = company_id;
                p.total = total;
                p.pi_date = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
                p.due_date = QDateTime(QDate(2025, 3, 20), QTime(0, 0));
                p.created_at = QDateTime(QDate(2025, 3, 5), QTime(14, 30, 7));
                if (fill) fill(p);
            }).id;
}

inline qint64 add_purchase_order(qint64 company_id, const QString& number, qint64 supplier_id, double total = 100.0,
                                 const std::function<void(PurchaseOrder&)>& fill = {}) {
    return *add_record<PurchaseOrder>([&](PurchaseOrder& p) {
                p.po_number = number;
                p.supplier_id = supplier_id;
                p.company_id = company_id;
                p.total = total;
                p.po_date = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
                p.due_date = QDateTime(QDate(2025, 3, 20), QTime(0, 0));
                p.created_at = QDateTime(QDate(2025, 3, 5), QTime(14, 30, 7));
                if (fill) fill(p);
            }).id;
}

// A line of the order: `quantity` of the product in `unit_id` at `rate`, its total as given.
inline qint64 add_purchase_order_line(qint64 po_id, qint64 product_id, qint64 unit_id, double quantity, double rate,
                                      const std::function<void(PurchaseOrderItem&)>& fill = {}) {
    return *add_record<PurchaseOrderItem>([&](PurchaseOrderItem& l) {
                l.po_id = po_id;
                l.product_id = product_id;
                l.unit_id = unit_id;
                l.quantity = quantity;
                l.rate = rate;
                l.total = quantity * rate;
                if (fill) fill(l);
            }).id;
}

}  // namespace orva::testing
