// The one save path of the trade documents (sales invoices and orders, purchase invoices and orders,
// notes by products): named steps run in order over one draft inside one transaction, each kind
// giving only its differences as data (KindRules, the record fields) or as small overrides.
#pragma once
#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/db/doc_kinds.h"
#include "core/db/models.h"
#include "core/common/numbering.h"
#include "core/purchases/purchase_math.h"
#include "core/sales/line_checks.h"
#include "core/sales/line_math.h"
#include "core/stock/stock_alert.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QSet>
#include <cstdio>
#include <optional>
#include <vector>

namespace orva::trade {

// The footer as typed; the sales kinds and the notes leave the TCS text empty.
using FooterTexts = purchases::FooterTexts;
using FooterAmounts = purchases::FooterAmounts;

// A sales footer as the steps carry it: no typed TCS.
inline FooterTexts footer_of(const sales::FooterTexts& f) {
    return {f.manual_discount, f.previous_balance, f.additional_charges, QString(), f.paid_amount};
}

// One row of a document as the steps carry it.
struct Line {
    std::optional<qint64> product_id;
    std::optional<qint64> unit_id;
    std::optional<qint64> warehouse_id;  // the row's choice; used when warehouses are on
    QString batch_number;                // kinds that move batches only
    sales::LineTexts texts;              // as typed: the line's money is worked out of them
    // Figures that stand as they are (an order taken over, an imported line); `texts` is unused and
    // the figures pass the same input checks as typed ones.
    std::optional<sales::LineMoney> given;
    // A received batch: its dates and MRP (as typed; text that is not a number counts as 0).
    QDate mfg_date;
    QDate expiry_date;
    QString mrp;
};

// A row of a kind's own draft as the steps carry it: what the row has of a Line is copied.
template <class Row>
Line line_of(const Row& row) {
    Line line;
    line.product_id = row.product_id;
    line.unit_id = row.unit_id;
    if constexpr (requires { row.warehouse_id; }) line.warehouse_id = row.warehouse_id;
    if constexpr (requires { row.batch_number; }) line.batch_number = row.batch_number;
    line.texts = row.texts;
    if constexpr (requires { row.as_given; }) line.given = row.as_given;
    if constexpr (requires { row.mrp; }) {
        line.mfg_date = row.mfg_date;
        line.expiry_date = row.expiry_date;
        line.mrp = row.mrp;
    }
    return line;
}

template <class Row>
std::vector<Line> lines_of(const std::vector<Row>& rows) {
    std::vector<Line> lines;
    lines.reserve(rows.size());
    for (const Row& row : rows) lines.push_back(line_of(row));
    return lines;
}

struct Draft {
    std::optional<qint64> stored_id;  // none for a new document
    qint64 company_id = 1;
    std::optional<qint64> party_id;
    QString number;             // the proposal or a typed number; empty keeps a stored number
    bool number_typed = false;  // whether `number` is the user's own text
    QDate date;                 // stored with the time of day of the moment of saving
    QDate due_date;             // stored at midnight; none: the date
    FooterTexts footer;
    std::vector<Line> lines;
    QString status = QStringLiteral("Created");
    bool lines_without_warehouse = false;  // lines stored naming no warehouse at all
};

// A draft's header: the document (none for a new one), its company, party, date and status.
Draft draft_for(std::optional<qint64> stored_id, qint64 company_id, std::optional<qint64> party_id, const QDate& date,
                const QString& status);

// Why a save stops: the title and text of the page's box, or the stock alert's texts.
struct Refusal {
    QString title;
    QString message;
    std::optional<stock_alert::Texts> stock;
};
// A step's answer: nothing when the save goes on.
using Verdict = std::optional<Refusal>;

struct Saved {
    bool ok = false;
    QString title;
    QString message;
    std::optional<stock_alert::Texts> stock;
    qint64 id = 0;
    QString number;
    double total = 0.0;
};

// What a kind states about itself as data.
struct KindRules {
    KindRules(doc_kinds::Kind k, const char* op, const char* module, QString right_nouns, QString kind_noun,
              QString audit, QString no_party, QString missing, QString failure, numbering::Series numbers)
        : kind(k),
          operation(op),
          right_module(module),
          right_noun(std::move(right_nouns)),
          noun(std::move(kind_noun)),
          audit_module(std::move(audit)),
          party_missing(std::move(no_party)),
          not_found(std::move(missing)),
          failure_noun(std::move(failure)),
          series(numbers) {}

    doc_kinds::Kind kind;             // its tables and stock effect, from the kinds table
    const char* operation;            // the public write, as the guard records it
    const char* right_module;         // "invoices"
    QString right_noun;               // "invoices", as in "create invoices"
    QString noun;                     // "Invoice", as the audit entry names the kind
    QString audit_module;             // "Invoices"
    QString party_missing;            // "Customer is required."
    QString not_found;                // "Invoice not found."
    QString failure_noun;             // "invoice", as in "The invoice could not be saved. ..."
    numbering::Series series;
    qint64 InvoiceSettings::*counter = nullptr;  // the series' counter; none for a counted series
    QString PrefixSettings::*prefix = nullptr;
    QString prefix_without_row;       // the prefix where the company keeps no prefix row
    QString validation = QStringLiteral("Validation Error");
    QString no_lines = QStringLiteral("At least one product item is required.");
    bool checks_stock = false;        // refuses lines the stock does not cover
    // The footer is read after the stock check, so that a shortfall is told first.
    bool footer_after_stock = false;
    // A stored document is looked up after the totals' bounds, not before the lines are priced.
    bool stored_after_bounds = false;
    bool keeps_converted = true;      // a converted document stays converted through edits
    // An edit checks its number against the series also when it keeps the number it had.
    bool rechecks_kept_number = false;
};

// Where a kind's header and lines keep what the steps write.
template <class H, class I>
struct Fields {
    QString H::*number;
    QDateTime H::*date;
    qint64 H::*party;
    qint64 I::*parent;
};

// The state the steps hand on, one save long.
struct Run {
    Run(Session& session, const KindRules& kind_rules, const Draft& d, const std::optional<User>& acting);

    Session& s;
    const KindRules& rules;
    const doc_kinds::DocKind& kind;
    const Draft& draft;
    const std::optional<User>& user;
    qint64 company_id;
    bool editing;
    std::optional<InvoiceSettings> settings;
    std::optional<Company> company;
    bool batches_on = true;  // the batch system; on without a settings row
    qint64 party_id = 0;
    bool intra = true;
    sales::LineProducts products;
    QHash<QPair<qint64, qint64>, double> rates;  // (product, unit) to base units
    std::vector<sales::LineMoney> money;
    std::vector<double> base_qty;
    FooterAmounts footer;
    sales::DocumentTotals totals;
    QString number;  // the document's number once issued
    qint64 id = 0;   // the header's id once written
};

// ---- the steps, in the order the save runs them

// The acting user's "create" (new) or "edit" (stored) right on the kind's module.
Verdict check_rights(const KindRules& rules, const Draft& draft, const std::optional<User>& user);
// The company, its settings and whether its batch system is on.
void read_settings(Run& run);
// The party read within the company, and whether it is of the company's state.
Verdict customer_party(Run& run);
Verdict supplier_party(Run& run);
Verdict require_lines(const Run& run);
// Each row's product, unit and warehouse within the company, and input that can be stored.
Verdict check_line_records(Run& run);
Verdict read_footer(Run& run);
// Takes back what the stored lines did to the batch counters, so that later steps see the stock
// without them.
struct StoredLine {
    qint64 product_id;
    qint64 unit_id;
    double quantity;
    QString batch_number;
};
void give_back_stock(Run& run, const std::vector<StoredLine>& lines);
// Each line's money and base quantity.
void price_lines(Run& run);
Verdict check_stock_cover(Run& run);
// The document's totals: sales lines with the company's TCS, purchases with the typed TCS.
sales::DocumentTotals sales_totals(const Run& run);
sales::DocumentTotals purchase_totals(const Run& run);
// Every figure of the draft within the bounds of a document.
Verdict check_bounds(const Run& run);
// A new document's number from the series' counter (moving the counter on), or an edit's number.
Verdict issue_number(Run& run, const QString& prefix, const QString& stored_number);
// The company's prefix of the kind's series; `without_row` where it keeps no prefix row.
QString series_prefix(const Run& run, const QString& without_row);
// Where a line is stored: the row's warehouse of the company while warehouses are on, or the default.
struct Warehouses {
    bool on = false;
    std::optional<qint64> fallback;
    QSet<qint64> own;
    std::optional<qint64> of(const Line& line) const;
};
Warehouses read_warehouses(Run& run);
// What line i does to the batch counters (and a purchase to its product's home warehouse).
void move_stock(Run& run, size_t i, const QString& batch, std::optional<qint64> warehouse, double mrp);
// "<noun> '<number>' (Total: ₹<total>) was created successfully." under the kind's module.
QString audit_text(const Run& run, double total);
void write_audit(const Run& run, const QString& details);
// The refusal of a save that failed in the database.
Saved failed(const KindRules& rules, const std::exception& e);
Saved refused(const Refusal& r);

// ---- the record-typed steps

template <class K>
Verdict open_stored(Run& run, std::optional<typename K::Header>& stored) {
    using Item = typename K::Item;
    if (!run.editing) return std::nullopt;
    stored = database::get_in_company<typename K::Header>(run.s, *run.draft.stored_id, run.company_id);
    if (!stored) return Refusal{QStringLiteral("Error"), run.rules.not_found, {}};
    const QString of_parent = run.kind.parent + QStringLiteral(" = ?");
    if constexpr (requires(Item l) { l.batch_number; }) {
        if (run.kind.batches) {
            std::vector<StoredLine> old;
            for (const Item& l : database::select<Item>(run.s, of_parent, {*stored->id}))
                old.push_back({l.product_id, l.unit_id, l.quantity, l.batch_number});
            give_back_stock(run, old);
        }
    }
    database::remove_where<Item>(run.s, of_parent, {*stored->id});
    return std::nullopt;
}

// What every header of a trade document takes from the footer and the totals.
template <class H>
void fill_amounts(const Run& run, H& doc) {
    doc.manual_discount = run.footer.manual_discount;
    doc.previous_balance = run.footer.previous_balance;
    doc.additional_charges = run.footer.additional_charges;
    doc.paid_amount = run.footer.paid_amount;
    doc.subtotal = run.totals.subtotal;
    doc.cgst = run.totals.cgst;
    doc.sgst = run.totals.sgst;
    doc.igst = run.totals.igst;
    doc.tax = run.totals.tax;
    doc.tax_type = run.intra ? QStringLiteral("CGST_SGST") : QStringLiteral("IGST");
    doc.tcs_amount = run.totals.tcs_amount;
    doc.total = run.totals.total;
}

// The header as the draft and the totals give it; a kind adds its own through finish_header.
template <class K>
void write_header(K& kind, Run& run, typename K::Header& doc) {
    constexpr auto f = K::fields;
    if constexpr (requires { kind.fill_header(run, doc); }) {
        kind.fill_header(run, doc);
    } else {
        if (!run.editing) {
            doc.company_id = run.company_id;
            doc.created_at = clock::now_local();
        }
        doc.*f.number = run.number;
        doc.*f.party = run.party_id;
        const QDateTime now = clock::now_local();
        doc.*f.date = QDateTime(run.draft.date.isValid() ? run.draft.date : now.date(), now.time());
        doc.due_date = QDateTime(run.draft.due_date.isValid() ? run.draft.due_date : (doc.*f.date).date(), QTime(0, 0));
        fill_amounts(run, doc);
        if (!(run.rules.keeps_converted && run.editing && doc.status == QStringLiteral("Converted")))
            doc.status = run.draft.status;
        if constexpr (requires { kind.finish_header(run, doc); }) kind.finish_header(run, doc);
    }
    database::save(run.s, doc);
    run.id = *doc.id;
}

// The draft's lines under the header just written, through the caller's insert (a run of imports
// keeps one for all its documents) and the warehouses it read.
template <class K>
void write_lines(K&, Run& run, database::BulkInsert<typename K::Item>& add_line, const Warehouses& warehouses) {
    using Item = typename K::Item;
    for (size_t i = 0; i < run.draft.lines.size(); ++i) {
        const Line& line = run.draft.lines[i];
        Item item;
        item.*K::fields.parent = run.id;
        item.product_id = *line.product_id;
        item.unit_id = *line.unit_id;
        item.warehouse_id = warehouses.of(line);
        if constexpr (requires { item.scheme_disc_pct; }) sales::store_line_money(item, run.money[i]);
        else sales::store_line_tax(item, run.money[i]);
        QString batch;
        double mrp = 0.0;
        if constexpr (requires { item.batch_number; }) {
            if (run.kind.batches) {
                const bool adds = run.kind.stock == doc_kinds::StockEffect::Adds;
                batch = adds ? line.batch_number.trimmed() : line.batch_number;
                mrp = adds ? sales::typed_number(line.mrp).value_or(0.0) : 0.0;
                item.batch_number = batch;
                item.mrp = mrp;
            }
        }
        add_line.add(item);
        move_stock(run, i, batch, item.warehouse_id, mrp);
    }
}

template <class K>
void write_lines(K& kind, Run& run) {
    database::BulkInsert<typename K::Item> add_line(run.s);
    write_lines(kind, run, add_line, read_warehouses(run));
}

// ---- the pipeline

// The kind's footer, where it reads its own.
template <class K>
Verdict footer_of(K& kind, Run& run) {
    if constexpr (requires { kind.read_footer(run); }) return kind.read_footer(run);
    else return read_footer(run);
}

template <class K>
Verdict price_and_bound(K& kind, Run& run, std::optional<typename K::Header>& stored) {
    const KindRules& r = run.rules;
    if (!r.footer_after_stock)
        if (auto v = footer_of(kind, run)) return v;
    if (!r.stored_after_bounds)
        if (auto v = open_stored<K>(run, stored)) return v;
    price_lines(run);
    if (r.checks_stock)
        if (auto v = check_stock_cover(run)) return v;
    if (r.footer_after_stock)
        if (auto v = footer_of(kind, run)) return v;
    if constexpr (requires { kind.totals(run); }) run.totals = kind.totals(run);
    else run.totals = sales_totals(run);
    if (auto v = check_bounds(run)) return v;
    if (r.stored_after_bounds)
        if (auto v = open_stored<K>(run, stored)) return v;
    return std::nullopt;
}

template <class K>
Verdict number_document(K& kind, Run& run, const std::optional<typename K::Header>& stored) {
    if constexpr (requires { kind.issue(run, stored); }) {
        return kind.issue(run, stored);
    } else {
        QString prefix;
        if constexpr (requires { kind.prefix(run); }) prefix = kind.prefix(run);
        else prefix = series_prefix(run, run.rules.prefix_without_row);
        return issue_number(run, prefix, stored ? (*stored).*K::fields.number : QString());
    }
}

// Every step of a save in order, inside the caller's transaction, the rights aside (the caller has
// asked the guard); the header is `doc` after it.
template <class K>
Verdict run_steps(K& kind, Run& run, typename K::Header& doc) {
    read_settings(run);
    if (auto v = kind.party(run)) return v;
    if (auto v = require_lines(run)) return v;
    if (auto v = check_line_records(run)) return v;
    std::optional<typename K::Header> stored;
    if (auto v = price_and_bound(kind, run, stored)) return v;
    if (auto v = number_document(kind, run, stored)) return v;
    if (stored) doc = *stored;
    write_header(kind, run, doc);
    write_lines(kind, run);
    if constexpr (requires { kind.audit(run, doc); }) write_audit(run, kind.audit(run, doc));
    else write_audit(run, audit_text(run, run.totals.total));
    return std::nullopt;
}

// Saves the draft as the kind: the rights (the kind's own `rights(draft, user)` where it has one),
// then every step in one transaction that is written whole or not at all. Opened inside another
// session, the save joins it as a savepoint.
template <class K>
Saved save(K& kind, const Draft& draft, const std::optional<User>& user) {
    const KindRules& rules = kind.rules();
    if constexpr (requires { kind.before_rights(draft); })
        if (auto v = kind.before_rights(draft)) return refused(*v);
    if constexpr (requires { kind.rights(draft, user); }) {
        if (auto v = kind.rights(draft, user)) return refused(*v);
    } else if (auto v = check_rights(rules, draft, user)) {
        return refused(*v);
    }
    try {
        Session s;
        Run run(s, rules, draft, user);
        typename K::Header doc;
        if (auto v = run_steps(kind, run, doc)) return refused(*v);
        s.commit();
        Saved out;
        out.ok = true;
        out.id = run.id;
        out.number = run.number;
        out.total = run.totals.total;
        return out;
    } catch (const std::exception& e) {
        return failed(rules, e);
    }
}

}  // namespace orva::trade
