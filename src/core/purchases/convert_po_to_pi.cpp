/*
 * Supplies the purchase side of the shared order conversion: one struct names the record types,
 * the member pointers and the rules, and both public functions hand it on. The right check and the
 * conversion read the same rules object, so the two cannot drift apart.
 */
#include "core/purchases/convert_po_to_pi.h"

#include "core/trade/order_conversion.h"

namespace orva::purchases {
namespace {

// A purchase order becomes a purchase invoice line for line, receiving nothing yet: its lines name
// no batch, so no batch counter moves.
struct PurchaseOrderKind {
    using Order = PurchaseOrder;
    using OrderItem = PurchaseOrderItem;
    using Invoice = PurchaseInvoice;
    using InvoiceItem = PurchaseInvoiceItem;
    // Positional: the order's number, date and supplier, then the invoice's members and the line's
    // parent id. Swapping two of the same type would still compile.
    static constexpr trade::ConversionFields<Order, Invoice, InvoiceItem> fields{
        &Order::po_number, &Order::po_date,     &Order::supplier_id, &Invoice::pi_number,
        &Invoice::pi_date, &Invoice::supplier_id, &Invoice::po_id,   &InvoiceItem::pi_id};
    static const trade::ConversionRules& rules() {
        // Built on the first call and kept until the program ends, so the returned reference stays
        // valid.
        static const trade::ConversionRules r(doc_kinds::Kind::PurchaseOrder, "convert_po_to_pi", "purchase_orders",
                                              "purchase_invoices", QStringLiteral("Purchase Order"),
                                              QStringLiteral("Purchase Invoice"), {"purchaseinvoice", "pi_number"},
                                              &InvoiceSettings::next_pi_number, &PrefixSettings::purchase_prefix,
                                              QStringLiteral("PUR"));
        return r;
    }
};

}  // namespace

bool can_convert_po(const std::optional<User>& user) { return trade::may_convert(PurchaseOrderKind::rules(), user); }

ConversionResult convert_po_to_pi(qint64 po_id, qint64 company_id, const std::optional<User>& user) {
    PurchaseOrderKind kind;
    return trade::convert(kind, po_id, company_id, user);
}

}  // namespace orva::purchases
