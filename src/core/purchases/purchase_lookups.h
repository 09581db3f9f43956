// What the purchase forms read: the settings and masters of the company with its suppliers, the
// tax split of a supplier, a stored document with its lines, and the rate a line defaults to.
#pragma once
#include "core/db/models.h"
#include "core/sales/document_lookups.h"

#include <memory>
#include <optional>
#include <vector>

namespace orva::purchases {

struct PurchaseLookups {
    sales::DocumentLookups common;  // no customers, no stock texts
    std::shared_ptr<const std::vector<Supplier>> suppliers;  // the kept suppliers, as the pickers show them
};
// Throws database::DbError.
PurchaseLookups load_purchase_lookups(qint64 company_id);

// Within the state unless the supplier's state name and the company's are both given and differ;
// no supplier (or one of another company) counts as within. Throws database::DbError.
bool supplier_is_intra_state(qint64 company_id, std::optional<qint64> supplier_id);

template <class Header, class Item>
struct StoredPurchase {
    Header header;
    std::vector<Item> lines;  // in stored order
};
using StoredPurchaseInvoice = StoredPurchase<PurchaseInvoice, PurchaseInvoiceItem>;
using StoredPurchaseOrder = StoredPurchase<PurchaseOrder, PurchaseOrderItem>;
// The company's stored document; nullopt when there is none. Throws database::DbError.
std::optional<StoredPurchaseInvoice> load_stored_purchase_invoice(qint64 pi_id, qint64 company_id);
std::optional<StoredPurchaseOrder> load_stored_purchase_order(qint64 po_id, qint64 company_id);

// The GST-inclusive purchase rate of one of `unit_id`: the product's rate for its base unit, that
// times the conversion rate of the first further unit of that unit, else 0.
double default_purchase_rate(const Product& product, const sales::FurtherUnits& further, qint64 unit_id);

}  // namespace orva::purchases
