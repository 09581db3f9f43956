/*
 * Reads what the purchase forms need, leaning on the sales lookups for the shared masters. The
 * stored-document readers share one template, and the tax split test fetches both state names and
 * leaves the comparison to is_intra_state. Rates come from the units already loaded, without a
 * query.
 */
#include "core/purchases/purchase_lookups.h"

#include "core/db/database.h"
#include "core/purchases/purchase_math.h"

namespace orva::purchases {

PurchaseLookups load_purchase_lookups(qint64 company_id) {
    PurchaseLookups out;
    // Customers and stock texts are switched off, so those parts of the common lookups must not be
    // relied on here.
    out.common = sales::load_document_lookups(company_id, {.customers = false, .suppliers = true, .stock_texts = false});
    out.suppliers = out.common.suppliers;
    return out;
}

bool supplier_is_intra_state(qint64 company_id, std::optional<qint64> supplier_id) {
    if (!supplier_id) return true;
    Session s(Session::Access::Read);
    const auto supplier = database::get_in_company<Supplier>(s, *supplier_id, company_id);
    if (!supplier) return true;
    const auto company = database::get<Company>(s, company_id);
    // A missing company gives an empty state, which the comparison takes as within the state.
    return is_intra_state(supplier->state, company ? company->state : QString());
}

namespace {

// The column name is joined into the SQL text, so it must be a fixed name from the code; only the
// id is bound.
template <class Header, class Item>
std::optional<StoredPurchase<Header, Item>> load_stored(qint64 id, qint64 company_id, const QString& parent_column) {
    Session s(Session::Access::Read);
    auto header = database::get_in_company<Header>(s, id, company_id);
    if (!header) return std::nullopt;
    return StoredPurchase<Header, Item>{*header, database::select<Item>(s, parent_column + QStringLiteral(" = ?"), {id})};
}

}  // namespace

std::optional<StoredPurchaseInvoice> load_stored_purchase_invoice(qint64 pi_id, qint64 company_id) {
    return load_stored<PurchaseInvoice, PurchaseInvoiceItem>(pi_id, company_id, QStringLiteral("pi_id"));
}

std::optional<StoredPurchaseOrder> load_stored_purchase_order(qint64 po_id, qint64 company_id) {
    return load_stored<PurchaseOrder, PurchaseOrderItem>(po_id, company_id, QStringLiteral("po_id"));
}

// The base unit is tried first. At 10 per piece, a box with a conversion rate of 12 gives 120.
double default_purchase_rate(const Product& product, const sales::FurtherUnits& further, qint64 unit_id) {
    if (product.base_unit_id == unit_id) return product.purchase_rate;
    for (const auto& [mu, unit] : further)
        if (mu.unit_id == unit_id) return product.purchase_rate * mu.conversion_rate;
    return 0.0;
}

}  // namespace orva::purchases
