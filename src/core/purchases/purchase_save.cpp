#include "core/purchases/purchase_save.h"

#include "core/access/guard.h"
#include "core/access/user_permission.h"
#include "core/common/audit.h"
#include "core/common/bounds.h"
#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/common/numbering.h"
#include "core/db/database.h"
#include "core/db/doc_kinds.h"
#include "core/sales/line_checks.h"
#include "core/stock/batchsystem.h"

#include <QSet>
#include <cstdio>
#include <stdexcept>

namespace orva::purchases {
namespace {

const QString VALIDATION = QStringLiteral("Validation Error");

// What sets the two kinds apart; everything else of the save is shared.
struct InvoiceKind {
    using Header = PurchaseInvoice;
    using Item = PurchaseInvoiceItem;
    static constexpr bool receives_goods = true;
    static doc_kinds::Kind kind() { return doc_kinds::Kind::PurchaseInvoice; }
    static constexpr numbering::Series series{"purchaseinvoice", "pi_number"};
    static const char* right_module() { return "purchase_invoices"; }
    static QString audit_module() { return QStringLiteral("Purchase Invoices"); }
    static QString noun() { return QStringLiteral("Purchase Invoice"); }
    static QString plural() { return QStringLiteral("purchase invoices"); }
    // The invoice form and the order conversion number alike: "PUR" where the company keeps no prefixes.
    static QString prefix(const std::optional<PrefixSettings>& p) { return p ? p->purchase_prefix : QStringLiteral("PUR"); }
    static qint64 counter(const std::optional<InvoiceSettings>& s) { return s ? s->next_pi_number : 1; }
    static void set_counter(InvoiceSettings& s, qint64 next) { s.next_pi_number = next; }
    static QString& number(Header& h) { return h.pi_number; }
    static QDateTime& date(Header& h) { return h.pi_date; }
    static void link(Item& i, qint64 id) { i.pi_id = id; }
};

struct OrderKind {
    using Header = PurchaseOrder;
    using Item = PurchaseOrderItem;
    static constexpr bool receives_goods = false;
    static doc_kinds::Kind kind() { return doc_kinds::Kind::PurchaseOrder; }
    static constexpr numbering::Series series{"purchaseorder", "po_number"};
    static const char* right_module() { return "purchase_orders"; }
    static QString audit_module() { return QStringLiteral("Purchase Orders"); }
    static QString noun() { return QStringLiteral("Purchase Order"); }
    static QString plural() { return QStringLiteral("purchase orders"); }
    static QString prefix(const std::optional<PrefixSettings>& p) { return p ? p->purchase_order_prefix : QString(); }
    static qint64 counter(const std::optional<InvoiceSettings>& s) { return s ? s->next_po_number : 1; }
    static void set_counter(InvoiceSettings& s, qint64 next) { s.next_po_number = next; }
    static QString& number(Header& h) { return h.po_number; }
    static QDateTime& date(Header& h) { return h.po_date; }
    static void link(Item& i, qint64 id) { i.po_id = id; }
};

SaveOutcome refused(const QString& title, const QString& message) {
    SaveOutcome out;
    out.title = title;
    out.message = message;
    return out;
}

// Why a purchase whose lines' numbers can be stored still cannot: a batch's MRP or dates, a footer
// amount, a header date or its totals out of bounds.
std::optional<QString> refused_bounds(const PurchaseDraft& draft, const FooterAmounts& f, const sales::DocumentTotals& t) {
    bounds::Check check;
    for (size_t i = 0; i < draft.lines.size(); ++i) {
        const PurchaseLineDraft& line = draft.lines[i];
        const int row = int(i) + 1;
        check.amount(QStringLiteral("MRP"), sales::typed_number(line.mrp).value_or(0.0), row)
            .date(QStringLiteral("Mfg Date"), line.mfg_date, row)
            .date(QStringLiteral("Expiry Date"), line.expiry_date, row);
    }
    return check.date(QStringLiteral("Date"), draft.document_date)
        .date(QStringLiteral("Due Date"), draft.due_date)
        .footer(f.manual_discount, f.previous_balance, f.additional_charges, f.paid_amount)
        .amount(QStringLiteral("TCS Amount"), f.tcs_amount)
        .document(t.subtotal + t.tax, t.total)
        .refusal();
}

template <class K>
QString proposed_number(Session& s, qint64 company_id) {
    const auto prefixes = database::first<PrefixSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    const auto settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    return sales::document_number(K::prefix(prefixes), K::counter(settings));
}

template <class K>
SaveOutcome save_document(const char* operation, const PurchaseDraft& draft, const std::optional<User>& user) {
    using Header = typename K::Header;
    using Item = typename K::Item;
    const bool editing = draft.document_id.has_value();
    const qint64 company_id = draft.company_id;
    const char* right = access::create_or_edit(editing);
    if (auto a = access::guard(operation, user, company_id, K::right_module(), right,
                               QStringLiteral("%1 %2").arg(right, K::plural()));
        !a)
        return refused(QStringLiteral("Access Denied"), a.error);
    const doc_kinds::DocKind& kind = doc_kinds::of(K::kind());
    const QString of_parent = kind.parent + QStringLiteral(" = ?");
    try {
        Session s;
        const auto supplier =
            draft.supplier_id ? database::get_in_company<Supplier>(s, *draft.supplier_id, company_id) : std::nullopt;
        if (!supplier) return refused(VALIDATION, QStringLiteral("Supplier is required."));
        if (draft.lines.empty()) return refused(VALIDATION, QStringLiteral("At least one product item is required."));

        sales::LineProducts checked;
        if (auto why = sales::check_lines(s, company_id, draft.lines, [](const PurchaseLineDraft& l) { return l.texts; }, checked))
            return refused(VALIDATION, *why);
        QHash<qint64, Product>& products = checked.by_id;
        const QList<qint64>& product_ids = checked.ids;

        const auto footer = footer_amounts(draft.footer);
        if (!footer) return refused(VALIDATION, QStringLiteral("Totals inputs must be numeric."));

        const auto company = database::get<Company>(s, company_id);
        const bool intra = is_intra_state(supplier->state, company ? company->state : QString());
        const auto settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
        const auto rates = batchsystem::unit_conversion_rates(s, company_id, product_ids);
        auto base_qty = [&](qint64 product, qint64 unit, double qty) { return qty * rates.value({product, unit}, 1.0); };

        std::optional<Header> stored;
        if (editing) {
            stored = database::get_in_company<Header>(s, *draft.document_id, company_id);
            if (!stored) return refused(QStringLiteral("Error"), K::noun() + QStringLiteral(" not found."));
            const auto old_lines = database::select<Item>(s, of_parent, {*stored->id});
            if constexpr (K::receives_goods) {
                // The stored lines gave their batches their quantities; take them back before the new lines add theirs.
                QList<qint64> old_products;
                for (const Item& l : old_lines) old_products << l.product_id;
                const auto old_rates = batchsystem::unit_conversion_rates(s, company_id, old_products);
                for (const Item& l : old_lines) {
                    if (l.batch_number.trimmed().isEmpty()) continue;
                    batchsystem::deduct_batch_stock(l.product_id, l.batch_number,
                                                    l.quantity * old_rates.value({l.product_id, l.unit_id}, 1.0),
                                                    company_id, &s);
                }
            }
            database::remove_where<Item>(s, of_parent, {*stored->id});
        }

        std::vector<LineMoney> money;
        money.reserve(draft.lines.size());
        for (const PurchaseLineDraft& line : draft.lines)
            money.push_back(sales::line_money(line.texts, products.value(*line.product_id).tax_percentage, intra));
        const sales::DocumentTotals totals = document_totals(money, *footer);
        if (auto why = refused_bounds(draft, *footer, totals)) return refused(VALIDATION, *why);

        Header doc = editing ? *stored : Header{};
        QString number = draft.number.trimmed();
        if (!editing) {
            const auto prefixes = database::first<PrefixSettings>(s, QStringLiteral("company_id = ?"), {company_id});
            const QString prefix = K::prefix(prefixes);
            const auto issued =
                numbering::issue_number(s, K::series, prefix, K::counter(settings), company_id, number, draft.number_typed);
            if (!issued)
                return refused(VALIDATION, QStringLiteral("Number %1 is already used by another document.").arg(number));
            number = issued->number;
            if (settings) {
                InvoiceSettings next = *settings;
                K::set_counter(next, issued->counter + 1);
                database::update(s, next);
            }
            doc.company_id = company_id;
            doc.created_at = clock::now_local();
        } else {
            if (number.isEmpty()) number = K::number(doc);
            // A number the document already carries stays: an imported invoice keeps its supplier's
            // number, which another supplier's invoice of the company may carry as well.
            if (number != K::number(doc) && numbering::number_owner(s, K::series, company_id, number, *stored->id))
                return refused(VALIDATION, QStringLiteral("Number %1 is already used by another document.").arg(number));
        }
        K::number(doc) = number;
        doc.supplier_id = *supplier->id;
        const QDateTime now = clock::now_local();
        K::date(doc) = QDateTime(draft.document_date.isValid() ? draft.document_date : now.date(), now.time());
        doc.due_date = QDateTime(draft.due_date.isValid() ? draft.due_date : K::date(doc).date(), QTime(0, 0));
        doc.manual_discount = footer->manual_discount;
        doc.previous_balance = footer->previous_balance;
        doc.additional_charges = footer->additional_charges;
        doc.paid_amount = footer->paid_amount;
        doc.tcs_amount = footer->tcs_amount;
        doc.subtotal = totals.subtotal;
        doc.cgst = totals.cgst;
        doc.sgst = totals.sgst;
        doc.igst = totals.igst;
        doc.tax = totals.tax;
        doc.tax_type = intra ? QStringLiteral("CGST_SGST") : QStringLiteral("IGST");
        doc.total = totals.total;
        // A converted order stays converted through edits, so it cannot be converted a second time.
        if (!(editing && doc.status == QStringLiteral("Converted"))) doc.status = draft.status;
        database::save(s, doc);

        const bool warehouses_on = settings && settings->warehouse_enabled;
        const auto default_warehouse = batchsystem::get_default_warehouse_id(company_id, &s);
        QSet<qint64> own_warehouses;
        if (warehouses_on)
            for (const Warehouse& w : database::select<Warehouse>(s, QStringLiteral("company_id = ?"), {company_id}))
                own_warehouses.insert(*w.id);
        database::BulkInsert<Item> add_line(s);
        for (size_t i = 0; i < draft.lines.size(); ++i) {
            const PurchaseLineDraft& line = draft.lines[i];
            const LineMoney& m = money[i];
            Item item;
            K::link(item, *doc.id);
            item.product_id = *line.product_id;
            item.unit_id = *line.unit_id;
            item.warehouse_id = warehouses_on && line.warehouse_id && own_warehouses.contains(*line.warehouse_id)
                                    ? line.warehouse_id
                                    : default_warehouse;
            sales::store_line_money(item, m);
            if constexpr (K::receives_goods) {
                const QString batch = line.batch_number.trimmed();
                const double mrp = sales::typed_number(line.mrp).value_or(0.0);
                item.batch_number = batch;
                item.mrp = mrp;
                // A purchase moves the product's home to the warehouse the goods went into.
                Product& product = products[item.product_id];
                if (item.warehouse_id && product.warehouse_id != item.warehouse_id) {
                    s.write_cached(QStringLiteral("UPDATE product SET warehouse_id = ? WHERE id = ?"),
                           {*item.warehouse_id, item.product_id});
                    product.warehouse_id = item.warehouse_id;
                }
                if (!batch.isEmpty() &&
                    !batchsystem::create_or_update_batch(item.product_id, batch, QDateTime(line.mfg_date, QTime(0, 0)),
                                                         QDateTime(line.expiry_date, QTime(0, 0)), m.rate, 0.0,
                                                         base_qty(item.product_id, item.unit_id, m.qty), company_id,
                                                         mrp, &s))
                    throw std::runtime_error("the batch " + batch.toStdString() + " could not be updated");
            }
            add_line.add(item);
        }

        log_action(user, editing ? QStringLiteral("Update") : QStringLiteral("Create"), K::audit_module(),
                   QStringLiteral("%1 '%2' (Total: ₹%3) was %4 successfully.")
                       .arg(K::noun(), number, fmt2(doc.total),
                            editing ? QStringLiteral("updated") : QStringLiteral("created")),
                   company_id);
        s.commit();

        SaveOutcome out;
        out.ok = true;
        out.invoice_id = *doc.id;
        out.invoice_number = number;
        out.total = doc.total;
        return out;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Saving the %s failed: %s\n", K::noun().toLower().toUtf8().constData(), e.what());
        return refused(QStringLiteral("Error"),
                       QStringLiteral("The %1 could not be saved. Nothing was changed.").arg(K::noun().toLower()));
    }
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
    return save_document<InvoiceKind>("save_purchase_invoice", draft, user);
}

SaveOutcome save_purchase_order(const PurchaseDraft& draft, const std::optional<User>& user) {
    return save_document<OrderKind>("save_purchase_order", draft, user);

}

bool supplier_number_taken(Session& s, qint64 company_id, qint64 supplier_id, const QString& number) {
    return !s.scalar(QStringLiteral("SELECT 1 FROM purchaseinvoice WHERE company_id = ? AND supplier_id = ? AND "
                                    "pi_number = ? LIMIT 1"),
                     {company_id, supplier_id, number})
                .isNull();
}

qint64 write_ready_purchase_invoice(Session& s, PurchaseInvoice& header, std::vector<PurchaseInvoiceItem>& lines,
                                    const std::optional<User>& user, const QString& origin) {
    database::insert(s, header);
    database::BulkInsert<PurchaseInvoiceItem> add_line(s);
    for (PurchaseInvoiceItem& line : lines) {
        line.pi_id = *header.id;
        add_line.add(line);
    }
    log_action(user, QStringLiteral("Create"), InvoiceKind::audit_module(),
               QStringLiteral("%1 '%2' (Total: ₹%3) was imported from %4.")
                   .arg(InvoiceKind::noun(), header.pi_number, fmt2(header.total), origin),
               header.company_id);
    return *header.id;
}

}  // namespace orva::purchases
