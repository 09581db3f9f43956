// Stored sales invoices written straight through the database helpers, with the masters they name,
// for tests of the pages and functions that read, share or delete them.
#pragma once
#include "support/records.h"

#include <QDateTime>
#include <QString>

namespace orva::testing {

inline qint64 add_customer(qint64 company_id, const QString& name) {
    return *add_record<Customer>([&](Customer& c) {
                c.name = name;
                c.company_id = company_id;
            }).id;
}

// An invoice of the company; `fill` shapes it further. Its id.
inline qint64 add_invoice(qint64 company_id, const QString& number, qint64 customer_id, double total = 100.0,
                          const std::function<void(Invoice&)>& fill = {}) {
    return *add_record<Invoice>([&](Invoice& i) {
                i.invoice_number = number;
                i.customer_id = customer_id;
                i.company_id = company_id;
                i.total = total;
                i.invoice_date = QDateTime(QDate(2025, 3, 5), QTime(14, 30, 7));
                i.due_date = QDateTime(QDate(2025, 3, 20), QTime(0, 0));
                i.created_at = QDateTime(QDate(2025, 3, 5), QTime(14, 30, 7));
                if (fill) fill(i);
            }).id;
}

// A line of the invoice: `quantity` of the product in `unit_id` at `rate`; `fill` shapes it further.
inline qint64 add_invoice_line(qint64 invoice_id, qint64 product_id, qint64 unit_id, double quantity, double rate,
                               const std::function<void(InvoiceItem&)>& fill = {}) {
    return *add_record<InvoiceItem>([&](InvoiceItem& l) {
                l.invoice_id = invoice_id;
                l.product_id = product_id;
                l.unit_id = unit_id;
                l.quantity = quantity;
                l.rate = rate;
                l.total = quantity * rate;
                if (fill) fill(l);
            }).id;
}

}  // namespace orva::testing
