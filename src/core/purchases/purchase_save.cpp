/*
 * Supplies the shared trade save path with what sets purchase invoices and purchase orders apart,
 * and sends a form's draft through it. A save goes from the public function to save_document,
 * which converts the draft, runs trade::save with the kind's struct and turns the result into a
 * SaveOutcome. The number proposals read the same rule objects, so they use the counter and prefix
 * fields that the rules name. write_ready_purchase_invoice stands apart: it inserts finished
 * figures in the caller's session without going through trade::save.
 */
#include "core/purchases/purchase_save.h"

#include "core/common/audit.h"
#include "core/common/money.h"
#include "core/trade/document_save.h"

namespace orva::purchases {
namespace {

// The rules both kinds share: the noun names the audit module ("Purchase Invoices"), the refusals
// and the failure text.
trade::KindRules purchase_rules(doc_kinds::Kind kind, const char* operation, const char* module, const QString& noun,
                                numbering::Series series) {
    // The texts all derive from the one noun: "Purchase Invoice" gives "purchase invoices",
    // "Purchase Invoices", "Purchase Invoice not found." and "purchase invoice". The plural is a
    // plain added s, so a new noun must form its plural that way.
    return trade::KindRules(kind, operation, module, noun.toLower() + u's', noun, noun + u's',
                            QStringLiteral("Supplier is required."), noun + QStringLiteral(" not found."),
                            noun.toLower(), series);
}

// What sets the two kinds apart; everything else of the save is the trade documents' one path.
// Only the invoice receives batches and moves products' home warehouses (the kinds table says so).
struct InvoiceKind {
    using Header = PurchaseInvoice;
    using Item = PurchaseInvoiceItem;
    // Member pointers let the generic path reach number, date, party and parent id, though each
    // kind names these columns differently.
    static constexpr trade::Fields<Header, Item> fields{&Header::pi_number, &Header::pi_date, &Header::supplier_id,
                                                        &Item::pi_id};
    static const trade::KindRules& rules() {
        // Built on the first call and kept until the program ends, so the returned reference stays
        // valid for callers that hold it.
        static const trade::KindRules r = [] {
            auto k = purchase_rules(doc_kinds::Kind::PurchaseInvoice, "save_purchase_invoice", "purchase_invoices",
                                    QStringLiteral("Purchase Invoice"), {"purchaseinvoice", "pi_number"});
            // A pointer to the settings field, not its value: it is applied to the company's row
            // once that is loaded, as proposed_number does.
            k.counter = &InvoiceSettings::next_pi_number;
            k.prefix = &PrefixSettings::purchase_prefix;
            // The invoice form and the order conversion number alike: "PUR" where the company keeps no prefixes.
            k.prefix_without_row = QStringLiteral("PUR");
            return k;
        }();
        return r;
    }
    trade::Verdict party(trade::Run& run) { return trade::supplier_party(run); }
    sales::DocumentTotals totals(const trade::Run& run) { return trade::purchase_totals(run); }
};

// Built like InvoiceKind, but it sets no prefix_without_row, so the default of KindRules stands
// for a company without a prefix row.
struct OrderKind {
    using Header = PurchaseOrder;
    using Item = PurchaseOrderItem;
    static constexpr trade::Fields<Header, Item> fields{&Header::po_number, &Header::po_date, &Header::supplier_id,
                                                        &Item::po_id};
    static const trade::KindRules& rules() {
        static const trade::KindRules r = [] {
            auto k = purchase_rules(doc_kinds::Kind::PurchaseOrder, "save_purchase_order", "purchase_orders",
                                    QStringLiteral("Purchase Order"), {"purchaseorder", "po_number"});
            k.counter = &InvoiceSettings::next_po_number;
            k.prefix = &PrefixSettings::purchase_order_prefix;
            return k;
        }();
        return r;
    }
    trade::Verdict party(trade::Run& run) { return trade::supplier_party(run); }
    sales::DocumentTotals totals(const trade::Run& run) { return trade::purchase_totals(run); }
};

// number and number_typed must travel together: the flag decides whether a number that is already
// issued may be replaced by the next free one.
trade::Draft draft_of(const PurchaseDraft& d) {
    trade::Draft out = trade::draft_for(d.document_id, d.company_id, d.supplier_id, d.document_date, d.status);
    out.number = d.number;
    out.number_typed = d.number_typed;
    out.due_date = d.due_date;
    out.footer = d.footer;
    out.lines = trade::lines_of(d.lines);
    return out;
}

// Only looks the number up and does not advance the counter, so two forms opened before either is
// saved can show the same proposal. Without a settings row counting starts at 1; without a prefix
// row the kind's own fallback is used.
template <class K>
QString proposed_number(Session& s, qint64 company_id) {
    const trade::KindRules& r = K::rules();
    const auto prefixes = database::first<PrefixSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    const auto settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    return sales::document_number(prefixes ? (*prefixes).*r.prefix : r.prefix_without_row,
                                  settings ? (*settings).*r.counter : 1);
}

template <class K>
SaveOutcome save_document(const PurchaseDraft& draft, const std::optional<User>& user) {
    K kind;
    return sales::outcome_of(trade::save(kind, draft_of(draft), user));
}

}  // namespace

QString proposed_invoice_number(qint64 company_id) {
    Session s;
    return proposed_number<InvoiceKind>(s, company_id);
}

QString proposed_order_number(qint64 company_id) {
    Session s;
    return proposed_number<OrderKind>(s, company_id);
}

SaveOutcome save_purchase_invoice(const PurchaseDraft& draft, const std::optional<User>& user) {
    return save_document<InvoiceKind>(draft, user);
}

SaveOutcome save_purchase_order(const PurchaseDraft& draft, const std::optional<User>& user) {
    return save_document<OrderKind>(draft, user);
}

const trade::KindRules& purchase_invoice_rules() { return InvoiceKind::rules(); }

// The query yields a null value when no row matches, so a non-null result means the number is
// taken. The number is compared as passed, and the same number from another supplier does not
// count.
bool supplier_number_taken(Session& s, qint64 company_id, qint64 supplier_id, const QString& number) {
    return !s.scalar(QStringLiteral("SELECT 1 FROM purchaseinvoice WHERE company_id = ? AND supplier_id = ? AND "
                                    "pi_number = ? LIMIT 1"),
                     {company_id, supplier_id, number})
                .isNull();
}

// The header goes in first because its new id is what every line needs as pi_id. Both arguments
// are changed in place, and nothing is committed here.
qint64 write_ready_purchase_invoice(Session& s, PurchaseInvoice& header, std::vector<PurchaseInvoiceItem>& lines,
                                    const std::optional<User>& user, const QString& origin) {
    database::insert(s, header);
    database::BulkInsert<PurchaseInvoiceItem> add_line(s);
    for (PurchaseInvoiceItem& line : lines) {
        line.pi_id = *header.id;
        add_line.add(line);
    }
    log_action(user, QStringLiteral("Create"), InvoiceKind::rules().audit_module,
               QStringLiteral("%1 '%2' (Total: ₹%3) was imported from %4.")
                   .arg(InvoiceKind::rules().noun, header.pi_number, fmt2(header.total), origin),
               header.company_id);
    return *header.id;
}

}  // namespace orva::purchases
