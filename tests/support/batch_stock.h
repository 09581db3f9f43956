// A batch brought in by a purchase: the purchase line its available stock is read from and the
// counter record the sales saves lower, written straight through the database helpers.
#pragma once
#include "core/db/database.h"
#include "core/stock/batchsystem.h"

#include <stdexcept>

namespace orva::testing {

inline void add_purchased_batch(qint64 company_id, qint64 product_id, qint64 unit_id, const QString& batch, double qty) {
    Session s;
    Supplier sup;
    sup.name = QStringLiteral("Maker");
    sup.company_id = company_id;
    database::insert(s, sup);
    PurchaseInvoice pi;
    pi.pi_number = QStringLiteral("P-") + batch;
    pi.supplier_id = *sup.id;
    pi.company_id = company_id;
    database::insert(s, pi);
    PurchaseInvoiceItem li;
    li.pi_id = *pi.id;
    li.product_id = product_id;
    li.unit_id = unit_id;
    li.quantity = qty;
    li.batch_number = batch;
    database::insert(s, li);
    s.commit();
    if (!batchsystem::create_or_update_batch(product_id, batch, {}, {}, 0, 0, qty, company_id))
        throw std::runtime_error("the batch counter could not be written");
}

}  // namespace orva::testing
