// Turning a stored order into its invoice (a sales order into a sales invoice, a purchase order into
// a purchase invoice): the same steps in one transaction for both, each kind giving its differences
// as data (ConversionRules, the record fields) and, for a sale, its stock check and line split.
#pragma once
#include "core/common/bounds.h"
#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/common/numbering.h"
#include "core/db/database.h"
#include "core/db/doc_kinds.h"
#include "core/db/models.h"
#include "core/sales/line_math.h"
#include "core/stock/conversions.h"

#include <optional>
#include <vector>

namespace orva::trade {

struct ConversionRules {
    // The texts follow from the nouns: "convert sales orders", the audit module "Invoices", "The
    // sales order could not be converted."
    ConversionRules(doc_kinds::Kind order, const char* op, const char* order_right_module,
                    const char* invoice_right_module, const QString& order_name, const QString& invoice,
                    numbering::Series numbers, qint64 InvoiceSettings::*series_counter,
                    QString PrefixSettings::*series_prefix, QString prefix_no_row)
        : order_kind(order),
          operation(op),
          order_module(order_right_module),
          invoice_module(invoice_right_module),
          order_noun(order_name),
          invoice_noun(invoice),
          failure_noun(order_name.toLower()),
          series(numbers),
          counter(series_counter),
          prefix(series_prefix),
          prefix_without_row(std::move(prefix_no_row)),
          rights_text(QStringLiteral("convert %1s").arg(failure_noun)),
          audit_module(invoice + u's') {}

    doc_kinds::Kind order_kind;  // the order's tables, from the kinds table
    const char* operation;     // the public write, as the guard records it
    const char* order_module;  // "edit" is needed on it
    const char* invoice_module;  // "create" is needed on it
    QString order_noun;        // "Sales Order"
    QString invoice_noun;      // "Invoice", as the audit entry names it
    QString failure_noun;      // "sales order": "The sales order could not be converted. ..."
    numbering::Series series;  // the invoices' series
    qint64 InvoiceSettings::*counter;
    QString PrefixSettings::*prefix;
    QString prefix_without_row;  // where the company keeps no prefix row
    QString rights_text;         // "convert sales orders", as the refusal names the right
    QString audit_module;        // "Invoices"
};

// Where the order and the invoice keep what the conversion copies.
template <class O, class I, class II>
struct ConversionFields {
    QString O::*order_number;
    QDateTime O::*order_date;
    qint64 O::*order_party;
    QString I::*number;
    QDateTime I::*date;
    qint64 I::*party;
    Id I::*order_link;
    qint64 II::*parent;
};

// The state the conversion steps hand on.
template <class K>
struct Conversion {
    Conversion(Session& session, const ConversionRules& kind_rules, qint64 order, qint64 company,
               const std::optional<User>& acting)
        : s(session), rules(kind_rules), order_id(order), company_id(company), user(acting) {}

    Session& s;
    const ConversionRules& rules;
    qint64 order_id;
    qint64 company_id;
    const std::optional<User>& user;
    typename K::Order order{};
    std::vector<typename K::OrderItem> lines;
    std::optional<InvoiceSettings> settings;
    typename K::Invoice invoice{};
};

ConversionResult conversion_refused(const QString& error);
// "edit" on the orders and "create" on the invoices.
std::optional<ConversionResult> check_conversion_rights(const ConversionRules& rules, qint64 company_id,
                                                        const std::optional<User>& user);
bool may_convert(const ConversionRules& rules, const std::optional<User>& user);
// Why the order cannot be converted as it stands: converted already, no lines, a figure out of bounds.
template <class O, class L>
std::optional<ConversionResult> refused_order(const ConversionRules& rules, const O& order, const QString& number,
                                              const QDateTime& date, const std::vector<L>& lines) {
    if (order.status == QStringLiteral("Converted"))
        return conversion_refused(QStringLiteral("%1 has already been converted to an Invoice.").arg(number));
    if (lines.empty())
        return conversion_refused(QStringLiteral("%1 has no line items — cannot convert.").arg(rules.order_noun));
    if (auto why = bounds::refused_stored(order, date, lines)) return conversion_refused(*why);
    return std::nullopt;
}
// The first free counter of the invoices' series, and the number it gives.
qint64 free_counter(Session& s, const ConversionRules& rules, const std::optional<InvoiceSettings>& settings,
                    qint64 company_id, QString& number);
// The counter moved past the number, the order marked converted and the audit entry.
void finish_conversion(Session& s, const ConversionRules& rules, const std::optional<InvoiceSettings>& settings,
                       qint64 counter, qint64 order_id, const QString& details, qint64 company_id,
                       const std::optional<User>& user);
ConversionResult conversion_failed(const ConversionRules& rules, const std::exception& e);

template <class K>
std::optional<ConversionResult> read_order(Conversion<K>& c) {
    constexpr auto f = K::fields;
    using OrderItem = typename K::OrderItem;
    const auto order = database::get_in_company<typename K::Order>(c.s, c.order_id, c.company_id);
    if (!order) return conversion_refused(QStringLiteral("%1 #%2 not found.").arg(c.rules.order_noun).arg(c.order_id));
    c.order = *order;
    const QString parent = doc_kinds::of(c.rules.order_kind).parent + QStringLiteral(" = ?");
    c.lines = database::select<OrderItem>(c.s, parent, {c.order_id});
    return refused_order(c.rules, c.order, c.order.*f.order_number, c.order.*f.order_date, c.lines);
}

// The invoice's header: the order's as stored, under the new number.
template <class K>
void write_invoice_header(Conversion<K>& c, const QString& number) {
    constexpr auto f = K::fields;
    const typename K::Order& o = c.order;
    typename K::Invoice& inv = c.invoice;
    inv.company_id = c.company_id;
    inv.*f.number = number;
    inv.*f.party = o.*f.order_party;
    inv.*f.order_link = c.order_id;
    inv.*f.date = o.*f.order_date;
    inv.due_date = o.due_date;
    inv.manual_discount = o.manual_discount;
    inv.previous_balance = o.previous_balance;
    inv.additional_charges = o.additional_charges;
    inv.paid_amount = o.paid_amount;
    inv.subtotal = o.subtotal;
    inv.tax = o.tax;
    inv.cgst = o.cgst;
    inv.sgst = o.sgst;
    inv.igst = o.igst;
    inv.tax_type = o.tax_type;
    inv.tcs_amount = o.tcs_amount;  // the copied total holds it
    inv.total = o.total;
    inv.status = QStringLiteral("Created");
    inv.created_at = clock::now_local();
    database::insert(c.s, inv);
}

// One invoice line from an order line: its money as given, drawn from the batch and warehouse named.
template <class K>
void add_invoice_line(Conversion<K>& c, database::BulkInsert<typename K::InvoiceItem>& add,
                      const typename K::OrderItem& from, const sales::LineMoney& money, const QString& batch,
                      std::optional<qint64> warehouse) {
    typename K::InvoiceItem item;
    item.*K::fields.parent = *c.invoice.id;
    item.product_id = from.product_id;
    item.unit_id = from.unit_id;
    item.warehouse_id = warehouse;
    item.batch_number = batch;
    item.mrp = 0.0;
    sales::store_line_money(item, money);
    add.add(item);
}

// Every order line copied as stored, in its own warehouse.
template <class K>
void copy_lines(Conversion<K>& c) {
    database::BulkInsert<typename K::InvoiceItem> add(c.s);
    for (const auto& l : c.lines) add_invoice_line(c, add, l, sales::stored_line_money(l), QString(), l.warehouse_id);
}

template <class K>
std::optional<ConversionResult> run_conversion(K& kind, Conversion<K>& c) {
    constexpr auto f = K::fields;
    if (auto r = read_order(c)) return r;
    c.settings = database::first<InvoiceSettings>(c.s, QStringLiteral("company_id = ?"), {c.company_id});
    if constexpr (requires { kind.check_stock(c); })
        if (auto r = kind.check_stock(c)) return r;
    QString number;
    const qint64 counter = free_counter(c.s, c.rules, c.settings, c.company_id, number);
    write_invoice_header(c, number);
    if constexpr (requires { kind.write_lines(c); }) kind.write_lines(c);
    else copy_lines(c);
    finish_conversion(c.s, c.rules, c.settings, counter, c.order_id,
                      QStringLiteral("%1 '%2' (Total: ₹%3) was created from %4 '%5'.")
                          .arg(c.rules.invoice_noun, number, fmt2(c.invoice.total), c.rules.order_noun,
                               c.order.*f.order_number),
                      c.company_id, c.user);
    return std::nullopt;
}

// Converts the company's order for the acting user, or refuses, changing nothing.
template <class K>
ConversionResult convert(K& kind, qint64 order_id, qint64 company_id, const std::optional<User>& user) {
    const ConversionRules& rules = kind.rules();
    if (auto r = check_conversion_rights(rules, company_id, user)) return *r;
    try {
        Session s;
        Conversion<K> c(s, rules, order_id, company_id, user);
        if (auto r = run_conversion(kind, c)) return *r;
        s.commit();
        ConversionResult r;
        r.ok = true;
        r.invoice_id = *c.invoice.id;
        r.invoice_number = c.invoice.*K::fields.number;
        return r;
    } catch (const std::exception& e) {
        return conversion_failed(rules, e);
    }
}

}  // namespace orva::trade
