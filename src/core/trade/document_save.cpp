/*
 * Carries out the steps of saving a trade document, each working on one Run that lasts as long as
 * the save and holds what later steps read. Settings and party come before pricing, because the
 * party's state decides how the tax is split. Pricing then fills the money and base quantities,
 * which the stock check, the totals and the batch movements rely on. A step that must stop the
 * save answers with a Refusal, while database errors travel to the caller as exceptions. Stock is
 * read and moved through the Run's session, so later steps see earlier changes, and no step here
 * commits.
 */
#include "core/trade/document_save.h"

#include "core/access/guard.h"
#include "core/common/audit.h"
#include "core/common/bounds.h"
#include "core/common/money.h"
#include "core/sales/invoice_save.h"
#include "core/stock/batchsystem.h"

#include <stdexcept>

namespace orva::trade {

// The session, rules, draft and user are held by reference, so they must outlive the Run. Whether
// this is an edit is settled here once, by the draft carrying a stored id.
Run::Run(Session& session, const KindRules& kind_rules, const Draft& d, const std::optional<User>& acting)
    : s(session),
      rules(kind_rules),
      kind(doc_kinds::of(kind_rules.kind)),
      draft(d),
      user(acting),
      company_id(d.company_id),
      editing(d.stored_id.has_value()) {}

Draft draft_for(std::optional<qint64> stored_id, qint64 company_id, std::optional<qint64> party_id, const QDate& date,
                const QString& status) {
    Draft d;
    d.stored_id = stored_id;
    d.company_id = company_id;
    d.party_id = party_id;
    d.date = date;
    d.status = status;
    return d;
}

namespace {

Refusal invalid(const Run& run, const QString& message) { return Refusal{run.rules.validation, message, {}}; }

// The figures as texts, so that given figures pass the same input checks as typed ones.
sales::LineTexts texts_of(const Line& line) {
    if (!line.given) return line.texts;
    // 17 significant digits bring a double back unchanged when the text is read again: 0.1 becomes
    // "0.10000000000000001", which parses to the same value. Fewer digits could alter a given
    // figure before it is checked.
    auto t = [](double v) { return QString::number(v, 'g', 17); };
    const sales::LineMoney& m = *line.given;
    return {t(m.qty), t(m.rate), t(m.disc_pct), t(m.scheme_disc_pct), t(m.scheme_flat_amt)};
}

bool takes_stock(const Run& run) { return run.kind.stock == doc_kinds::StockEffect::Takes; }

// What the stock holds for the lines, without the document's own stored lines.
sales::StockAvailable stock_for(Run& run, const std::vector<sales::StockNeed>& needs) {
    // Each batch or product is read once, however many lines name it. A line with a batch is
    // measured against that batch alone, a line without one against the product's stock over all
    // warehouses. Reading through the run's session makes lines removed earlier in this
    // transaction count as gone.
    sales::StockAvailable available;
    for (const sales::StockNeed& n : needs) {
        if (!n.batch_number.isEmpty()) {
            const QPair<qint64, QString> key{n.product_id, n.batch_number};
            if (!available.batch.contains(key))
                available.batch.insert(key, batchsystem::get_batch_available_stock(n.product_id, n.batch_number,
                                                                                   run.company_id, &run.s));
        } else if (!available.product.contains(n.product_id)) {
            available.product.insert(n.product_id,
                                     batchsystem::get_product_stock(n.product_id, run.company_id, std::nullopt, &run.s));
        }
    }
    return available;
}

Refusal shortfall_alert(const Run& run, const sales::StockNeed& n, const sales::StockShortfall& short_of) {
    const QString name = run.products.by_id.value(n.product_id).name;
    auto text = [&](double q) { return batchsystem::format_stock_in_all_units(n.product_id, run.company_id, q); };
    Refusal out{QStringLiteral("Stock Validation Alert"), QString(), {}};
    // The attempted quantity is read only for the two kinds that show one; an exhausted stock is
    // told without it, so check_stock need not fill it there.
    switch (short_of.kind) {
    case sales::StockShortfall::BatchShort:
        out.stock = stock_alert::batch_insufficient(name, n.batch_number, text(short_of.available),
                                                    text(*short_of.attempted));
        break;
    case sales::StockShortfall::StockExhausted:
        out.stock = stock_alert::stock_exhausted(name, text(short_of.available));
        break;
    case sales::StockShortfall::QuantityExceeds:
        out.stock = stock_alert::quantity_exceeds(name, text(short_of.available), text(*short_of.attempted));
        break;
    }
    out.message = out.stock->message;
    return out;
}

// A purchase moves the product's home to the warehouse the goods went into.
void move_product_home(Run& run, qint64 product_id, std::optional<qint64> warehouse) {
    Product& product = run.products.by_id[product_id];
    // Without a warehouse the home stays as it was. The record held in the run is changed along
    // with the table, so a second line of the same product into the same warehouse causes no
    // further UPDATE.
    if (!warehouse || product.warehouse_id == warehouse) return;
    run.s.write_cached(QStringLiteral("UPDATE product SET warehouse_id = ? WHERE id = ?"), {*warehouse, product_id});
    product.warehouse_id = warehouse;
}

// The draft's party read within the company; `intra_of` tells whether it is of the company's state.
template <class Party, class IntraOf>
Verdict find_party(Run& run, IntraOf intra_of) {
    const auto party = run.draft.party_id ? database::get_in_company<Party>(run.s, *run.draft.party_id, run.company_id)
                                          : std::nullopt;
    // A draft naming no party and one naming a party that is not found within the company get the
    // same refusal.
    if (!party) return invalid(run, run.rules.party_missing);
    run.party_id = *party->id;
    run.intra = intra_of(*party);
    return std::nullopt;
}

}  // namespace

Verdict check_rights(const KindRules& rules, const Draft& draft, const std::optional<User>& user) {
    const char* right = access::create_or_edit(draft.stored_id.has_value());
    if (auto a = access::guard(rules.operation, user, draft.company_id, rules.right_module, right,
                               QStringLiteral("%1 %2").arg(right, rules.right_noun));
        !a)
        return Refusal{QStringLiteral("Access Denied"), a.error, {}};
    return std::nullopt;
}

void read_settings(Run& run) {
    run.settings = database::first<InvoiceSettings>(run.s, QStringLiteral("company_id = ?"), {run.company_id});
    run.company = database::get<Company>(run.s, run.company_id);
    // A company without a settings row works with batches on, so the setting has to be stored to
    // turn them off.
    run.batches_on = run.settings ? run.settings->batch_system_enabled : true;
}

Verdict customer_party(Run& run) {
    return find_party<Customer>(run, [&](const Customer& c) {
        return sales::is_intra_state(c.state_code, run.company ? run.company->state : QString());
    });
}

Verdict supplier_party(Run& run) {
    return find_party<Supplier>(run, [&](const Supplier& p) {
        return purchases::is_intra_state(p.state, run.company ? run.company->state : QString());
    });
}

Verdict require_lines(const Run& run) {
    if (run.draft.lines.empty()) return invalid(run, run.rules.no_lines);
    return std::nullopt;
}

Verdict check_line_records(Run& run) {
    // Besides checking, this fills run.products, from which pricing takes tax percentages and unit
    // rates, the alert its product name and a purchase the home warehouse. It therefore has to run
    // before them.
    if (auto why = sales::check_lines(run.s, run.company_id, run.draft.lines, texts_of, run.products))
        return invalid(run, *why);
    return std::nullopt;
}

Verdict read_footer(Run& run) {
    const auto footer = purchases::footer_amounts(run.draft.footer);
    if (!footer) return invalid(run, QStringLiteral("Totals inputs must be numeric."));
    run.footer = *footer;
    return std::nullopt;
}

void give_back_stock(Run& run, const std::vector<StoredLine>& lines) {
    // A sale gave its batches' quantities up only while the batch system was on; a purchase always
    // added them.
    const bool takes = takes_stock(run);
    if (takes && !run.batches_on) return;
    QList<qint64> products;
    for (const StoredLine& l : lines) products << l.product_id;
    const auto rates = batchsystem::unit_conversion_rates(run.s, run.company_id, products);
    for (const StoredLine& l : lines) {
        // A purchase's batch number is trimmed before the test because write_lines trims it when
        // storing: a number of blanks only counts as no batch.
        if ((takes ? l.batch_number : l.batch_number.trimmed()).isEmpty()) continue;
        // A unit without a conversion row counts 1:1. With 12 pieces to a box, 2 boxes give 24
        // base units; a sale then passes -24, which raises the counter by 24, and a purchase
        // passes 24, which lowers it.
        const double qty = l.quantity * rates.value({l.product_id, l.unit_id}, 1.0);
        batchsystem::deduct_batch_stock(l.product_id, l.batch_number, takes ? -qty : qty, run.company_id, &run.s);
    }
}

void price_lines(Run& run) {
    const bool counts_base = run.kind.batches || run.rules.checks_stock;
    // The rates are read once for all products, and only for kinds that move batches or check
    // stock. For other kinds base_qty stays empty and must not be indexed.
    if (counts_base) run.rates = batchsystem::unit_conversion_rates(run.s, run.company_id, run.products.ids);
    run.money.reserve(run.draft.lines.size());
    for (const Line& line : run.draft.lines) {
        // Money and base quantities are appended in line order, so index i means the same line in
        // both and in the draft. Running this twice on one Run would break that match.
        run.money.push_back(line.given ? *line.given
                                       : sales::line_money(line.texts,
                                                           run.products.by_id.value(*line.product_id).tax_percentage,
                                                           run.intra));
        if (counts_base)
            run.base_qty.push_back(run.money.back().qty * run.rates.value({*line.product_id, *line.unit_id}, 1.0));
    }
}

Verdict check_stock_cover(Run& run) {
    // Without a settings row negative stock is not allowed, so the check is made.
    if (run.settings && run.settings->allow_negative_stock_billing) return std::nullopt;
    std::vector<sales::StockNeed> needs;
    needs.reserve(run.draft.lines.size());
    for (size_t i = 0; i < run.draft.lines.size(); ++i)
        needs.push_back({*run.draft.lines[i].product_id, run.draft.lines[i].batch_number, run.base_qty[i]});
    // The row in the answer is an index into needs, which has one entry per draft line in the same
    // order. The base quantities must have been filled by price_lines before.
    if (const auto short_of = sales::check_stock(needs, stock_for(run, needs)))
        return shortfall_alert(run, needs[short_of->row], *short_of);
    return std::nullopt;
}

sales::DocumentTotals sales_totals(const Run& run) {
    const FooterAmounts& f = run.footer;
    // Only four footer amounts go over; a typed TCS amount is left out because sales work TCS out
    // from the company's percentage, which is 0 without a settings row.
    const sales::FooterAmounts footer{f.manual_discount, f.previous_balance, f.additional_charges, f.paid_amount};
    return sales::document_totals(run.money, footer, run.settings && run.settings->tcs_enabled,
                                  run.settings ? run.settings->tcs_percentage : 0.0);
}

sales::DocumentTotals purchase_totals(const Run& run) { return purchases::document_totals(run.money, run.footer); }

Verdict check_bounds(const Run& run) {
    // One Check gathers the lines, footer and totals and is asked for its refusal once, at the
    // end. Rows are counted from 1 for the user, so index 0 is reported as row 1.
    bounds::Check check;
    // A received batch's MRP and dates; lines of other kinds leave them empty, which passes.
    for (size_t i = 0; i < run.draft.lines.size(); ++i) {
        const Line& line = run.draft.lines[i];
        const int row = int(i) + 1;
        check.amount(QStringLiteral("MRP"), sales::typed_number(line.mrp).value_or(0.0), row)
            .date(QStringLiteral("Mfg Date"), line.mfg_date, row)
            .date(QStringLiteral("Expiry Date"), line.expiry_date, row);
    }
    const FooterAmounts& f = run.footer;
    const sales::DocumentTotals& t = run.totals;
    if (auto why = check.date(QStringLiteral("Date"), run.draft.date)
                       .date(QStringLiteral("Due Date"), run.draft.due_date)
                       .footer(f.manual_discount, f.previous_balance, f.additional_charges, f.paid_amount)
                       .amount(QStringLiteral("TCS Amount"), f.tcs_amount)
                       .document(t.subtotal + t.tax, t.total)
                       .refusal())
        return invalid(run, *why);
    return std::nullopt;
}

QString series_prefix(const Run& run, const QString& without_row) {
    const auto prefixes = database::first<PrefixSettings>(run.s, QStringLiteral("company_id = ?"), {run.company_id});
    // The rules name the prefix column by member pointer, which is followed whenever the company
    // has a prefix row. A kind that comes through here must therefore have set it.
    return prefixes ? (*prefixes).*run.rules.prefix : without_row;
}

Verdict issue_number(Run& run, const QString& prefix, const QString& stored_number) {
    const KindRules& r = run.rules;
    QString number = run.draft.number.trimmed();
    // The number is captured by reference, so the message names whatever it holds when the refusal
    // is made: the draft's own text for a new document, the kept or retyped number for an edit.
    const auto taken = [&] {
        return invalid(run, QStringLiteral("Number %1 is already used by another document.").arg(number));
    };
    if (!run.editing) {
        // Without a settings row counting starts at 1 and no counter is stored afterwards. With
        // one, the kind's counter pointer must be set, as it is followed here and again below.
        const qint64 counter = run.settings ? (*run.settings).*r.counter : 1;
        const auto issued =
            numbering::issue_number(run.s, r.series, prefix, counter, run.company_id, number, run.draft.number_typed);
        if (!issued) return taken();
        number = issued->number;
        if (run.settings) {
            // The whole row is written back from the copy read_settings took, with only the
            // counter changed: if 7 was issued, 8 is stored. The write belongs to the save's
            // transaction, so a failure later on also takes the counter back.
            InvoiceSettings next = *run.settings;
            next.*r.counter = issued->counter + 1;
            database::update(run.s, next);
        }
    } else {
        if (number.isEmpty()) number = stored_number;
        // A number the document already carries stays unless the kind checks it again: an imported
        // purchase keeps its supplier's number, which another supplier's invoice may carry as well.
        if ((r.rechecks_kept_number || number != stored_number) &&
            numbering::number_owner(run.s, r.series, run.company_id, number, *run.draft.stored_id))
            return taken();
    }
    run.number = number;
    return std::nullopt;
}

std::optional<qint64> Warehouses::of(const Line& line) const {
    // With own warehouses 3 and 5 and default 3, a line choosing 5 keeps 5, while one choosing 9
    // or none gets 3. The result is empty when the company has no default.
    return on && line.warehouse_id && own.contains(*line.warehouse_id) ? line.warehouse_id : fallback;
}

Warehouses read_warehouses(Run& run) {
    Warehouses w;
    // Returning before the default is read leaves the fallback empty too, so of() gives no
    // warehouse for any line.
    if (run.draft.lines_without_warehouse) return w;
    w.on = run.settings && run.settings->warehouse_enabled;
    w.fallback = batchsystem::get_default_warehouse_id(run.company_id, &run.s);
    // A warehouse of another company is no choice: the line goes to the company's default.
    if (w.on)
        for (const Warehouse& h : database::select<Warehouse>(run.s, QStringLiteral("company_id = ?"), {run.company_id}))
            w.own.insert(*h.id);
    return w;
}

void move_stock(Run& run, size_t i, const QString& batch, std::optional<qint64> warehouse, double mrp) {
    if (!run.kind.batches) return;
    const Line& line = run.draft.lines[i];
    if (takes_stock(run)) {
        // The batch setting matters for sales only; a purchase below adds to its batch even while
        // the system is off. give_back_stock follows the same split, and the two must stay in step
        // or an edit would shift the counters.
        if (!batch.isEmpty() && run.batches_on)
            batchsystem::deduct_batch_stock(*line.product_id, batch, run.base_qty[i], run.company_id, &run.s);
        return;
    }
    move_product_home(run, *line.product_id, warehouse);
    if (batch.isEmpty()) return;
    const sales::LineMoney& m = run.money[i];
    // A line without dates makes invalid date-times here, which leave the batch's stored dates
    // alone. A false answer is turned into an exception, so the save rolls back rather than
    // keeping a purchase line whose batch was not counted.
    if (!batchsystem::create_or_update_batch(*line.product_id, batch, QDateTime(line.mfg_date, QTime(0, 0)),
                                             QDateTime(line.expiry_date, QTime(0, 0)), m.rate, 0.0, run.base_qty[i],
                                             run.company_id, mrp, &run.s))
        throw std::runtime_error("the batch " + batch.toStdString() + " could not be updated");
}

QString audit_text(const Run& run, double total) {
    // All places are filled by one arg() call, so a document number that happens to contain "%3"
    // is not replaced by the total.
    return QStringLiteral("%1 '%2' (Total: ₹%3) was %4 successfully.")
        .arg(run.rules.noun, run.number, fmt2(total),
             run.editing ? QStringLiteral("updated") : QStringLiteral("created"));
}

void write_audit(const Run& run, const QString& details) {
    log_action(run.user, run.editing ? QStringLiteral("Update") : QStringLiteral("Create"), run.rules.audit_module,
               details, run.company_id);
}

Saved failed(const KindRules& rules, const std::exception& e) {
    // The exception's text goes to the console only; the user gets a general message naming the
    // kind of document.
    std::fprintf(stderr, "Saving the %s failed: %s\n", rules.failure_noun.toUtf8().constData(), e.what());
    return refused(Refusal{QStringLiteral("Error"),
                           QStringLiteral("The %1 could not be saved. Nothing was changed.").arg(rules.failure_noun),
                           {}});
}

Saved refused(const Refusal& r) {
    // The success flag keeps its default of false, and id, number and total stay empty, so a
    // caller must look at the flag before using them.
    Saved out;
    out.title = r.title;
    out.message = r.message;
    out.stock = r.stock;
    return out;
}

}  // namespace orva::trade
