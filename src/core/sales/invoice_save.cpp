#include "core/sales/invoice_save.h"

#include "core/access/guard.h"
#include "core/access/user_permission.h"
#include "core/common/audit.h"
#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/common/numbering.h"
#include "core/db/database.h"
#include "core/db/doc_kinds.h"
#include "core/sales/line_checks.h"
#include "core/stock/batchsystem.h"

#include <QSet>
#include <cstdio>

namespace orva::sales {

std::optional<StockShortfall> check_stock(const std::vector<StockNeed>& needs, const StockAvailable& available) {
    QHash<qint64, double> billed_product;
    QHash<QPair<qint64, QString>, double> billed_batch;
    for (const StockNeed& n : needs) {
        billed_product[n.product_id] += n.base_qty;
        if (!n.batch_number.isEmpty()) billed_batch[{n.product_id, n.batch_number}] += n.base_qty;
    }
    for (size_t i = 0; i < needs.size(); ++i) {
        const StockNeed& n = needs[i];
        if (!n.batch_number.isEmpty()) {
            const QPair<qint64, QString> key{n.product_id, n.batch_number};
            const double have = available.batch.value(key, 0.0);
            const double billed = billed_batch.value(key);
            if (have <= 0.0 || have - billed < 0.0) return StockShortfall{i, StockShortfall::BatchShort, have, billed};
            continue;
        }
        const double have = available.product.value(n.product_id, 0.0);
        if (have <= 0.0) return StockShortfall{i, StockShortfall::StockExhausted, have, std::nullopt};
        const double billed = billed_product.value(n.product_id);
        if (have - billed < 0.0) return StockShortfall{i, StockShortfall::QuantityExceeds, have, billed};
    }
    return std::nullopt;
}

namespace {

const QString MODULE = QStringLiteral("Invoices");
const QString VALIDATION = QStringLiteral("Validation Error");

SaveOutcome refused(const QString& title, const QString& message) {
    SaveOutcome out;
    out.title = title;
    out.message = message;
    return out;
}

// The save reads where its kind lives from the kinds table, so the order, note and purchase saves
// can run the same steps over their own tables.
const doc_kinds::DocKind& invoice_kind() { return doc_kinds::of(doc_kinds::Kind::SalesInvoice); }

const numbering::Series INVOICES{"invoice", "invoice_number"};

QString of_parent(const doc_kinds::DocKind& kind) { return kind.parent + QStringLiteral(" = ?"); }

// The date with the time of day of the moment of saving.
QDateTime dated_now(const QDate& day) {
    const QDateTime now = clock::now_local();
    return QDateTime(day.isValid() ? day : now.date(), now.time());
}

}  // namespace

SaveOutcome save_invoice(const InvoiceDraft& draft, const std::optional<User>& user) {
    const bool editing = draft.invoice_id.has_value();
    const qint64 company_id = draft.company_id;
    const char* right = access::create_or_edit(editing);
    if (auto a = access::guard("save_invoice", user, company_id, "invoices", right, QStringLiteral("%1 invoices").arg(right)); !a)
        return refused(QStringLiteral("Access Denied"), a.error);

    try {
        Session s;
        const auto customer = draft.customer_id ? database::get_in_company<Customer>(s, *draft.customer_id, company_id)
                                                : std::nullopt;
        if (!customer) return refused(VALIDATION, QStringLiteral("Customer is required."));
        if (draft.lines.empty()) return refused(VALIDATION, QStringLiteral("At least one product item is required."));

        const auto company = database::get<Company>(s, company_id);
        const bool intra = is_intra_state(customer->state_code, company ? company->state : QString());

        LineProducts lines_products;
        if (auto why = check_lines(s, company_id, draft.lines, [](const LineDraft& l) { return l.texts; }, lines_products))
            return refused(VALIDATION, *why);
        const QHash<qint64, Product>& products = lines_products.by_id;
        const QList<qint64>& product_ids = lines_products.ids;

        const auto settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
        const bool batches_on = settings ? settings->batch_system_enabled : true;
        const auto rates = batchsystem::unit_conversion_rates(s, company_id, product_ids);
        auto base_qty = [&](qint64 product, qint64 unit, double qty) { return qty * rates.value({product, unit}, 1.0); };

        // An edit first takes its own stored lines out, giving their batch quantities back, so that
        // the stock check below sees the stock without them.
        std::optional<Invoice> stored;
        if (editing) {
            stored = database::get_in_company<Invoice>(s, *draft.invoice_id, company_id);
            if (!stored) return refused(QStringLiteral("Error"), QStringLiteral("Invoice not found."));
            const auto old_lines = database::select<InvoiceItem>(s, of_parent(invoice_kind()), {*stored->id});
            if (batches_on) {
                QList<qint64> old_products;
                for (const InvoiceItem& l : old_lines) old_products << l.product_id;
                const auto old_rates = batchsystem::unit_conversion_rates(s, company_id, old_products);
                for (const InvoiceItem& l : old_lines) {
                    if (l.batch_number.isEmpty()) continue;
                    const double back = l.quantity * old_rates.value({l.product_id, l.unit_id}, 1.0);
                    batchsystem::deduct_batch_stock(l.product_id, l.batch_number, -back, company_id, &s);
                }
            }
            database::remove_where<InvoiceItem>(s, of_parent(invoice_kind()), {*stored->id});
        }

        std::vector<LineMoney> money;
        std::vector<StockNeed> needs;
        for (const LineDraft& line : draft.lines) {
            money.push_back(line_money(line.texts, products.value(*line.product_id).tax_percentage, intra));
            needs.push_back({*line.product_id, line.batch_number, base_qty(*line.product_id, *line.unit_id, money.back().qty)});
        }

        const bool negative_allowed = settings && settings->allow_negative_stock_billing;
        if (!negative_allowed) {
            StockAvailable available;
            for (const StockNeed& n : needs) {
                if (!n.batch_number.isEmpty()) {
                    const QPair<qint64, QString> key{n.product_id, n.batch_number};
                    if (!available.batch.contains(key))
                        available.batch.insert(key, batchsystem::get_batch_available_stock(n.product_id, n.batch_number,
                                                                                           company_id, &s));
                } else if (!available.product.contains(n.product_id)) {
                    available.product.insert(n.product_id,
                                             batchsystem::get_product_stock(n.product_id, company_id, std::nullopt, &s));
                }
            }
            if (const auto short_of = check_stock(needs, available)) {
                const StockNeed& n = needs[short_of->row];
                const QString name = products.value(n.product_id).name;
                auto text = [&](double q) { return batchsystem::format_stock_in_all_units(n.product_id, company_id, q); };
                SaveOutcome out = refused(QStringLiteral("Stock Validation Alert"), QString());
                switch (short_of->kind) {
                case StockShortfall::BatchShort:
                    out.stock = stock_alert::batch_insufficient(name, n.batch_number, text(short_of->available),
                                                                text(*short_of->attempted));
                    break;
                case StockShortfall::StockExhausted:
                    out.stock = stock_alert::stock_exhausted(name, text(short_of->available));
                    break;
                case StockShortfall::QuantityExceeds:
                    out.stock = stock_alert::quantity_exceeds(name, text(short_of->available), text(*short_of->attempted));
                    break;
                }
                out.message = out.stock->message;
                return out;
            }
        }

        const auto footer = footer_amounts(draft.footer);
        if (!footer) return refused(VALIDATION, QStringLiteral("Totals inputs must be numeric."));
        const DocumentTotals totals = document_totals(money, *footer, settings && settings->tcs_enabled,
                                                      settings ? settings->tcs_percentage : 0.0);
        if (auto why = refused_document(*footer, totals, draft.invoice_date, draft.due_date)) return refused(VALIDATION, *why);

        Invoice inv = editing ? *stored : Invoice{};
        if (!editing) {
            const auto prefix_row = database::first<PrefixSettings>(s, QStringLiteral("company_id = ?"), {company_id});
            const QString prefix = prefix_row ? prefix_row->invoice_prefix : QString();
            // The invoice's number is always the proposal: it moves on to the next free one.
            const auto issued = numbering::issue_number(s, INVOICES, prefix, settings ? settings->next_invoice_number : 1,
                                                        company_id, draft.number, false);
            if (settings) {
                InvoiceSettings next = *settings;
                next.next_invoice_number = issued->counter + 1;
                database::update(s, next);
            }
            inv.invoice_number = issued->number;
            inv.company_id = company_id;
            inv.created_at = clock::now_local();
        }
        inv.customer_id = *customer->id;
        inv.invoice_date = dated_now(draft.invoice_date);
        inv.due_date = QDateTime(draft.due_date.isValid() ? draft.due_date : inv.invoice_date.date(), QTime(0, 0));
        inv.manual_discount = footer->manual_discount;
        inv.previous_balance = footer->previous_balance;
        inv.additional_charges = footer->additional_charges;
        inv.paid_amount = footer->paid_amount;
        inv.subtotal = totals.subtotal;
        inv.cgst = totals.cgst;
        inv.sgst = totals.sgst;
        inv.igst = totals.igst;
        inv.tax = totals.tax;
        inv.tax_type = intra ? QStringLiteral("CGST_SGST") : QStringLiteral("IGST");
        inv.tcs_amount = totals.tcs_amount;
        inv.total = totals.total;
        inv.status = draft.status;
        database::save(s, inv);

        const bool warehouses_on = settings && settings->warehouse_enabled;
        const auto default_warehouse = batchsystem::get_default_warehouse_id(company_id, &s);
        // A warehouse of another company is no choice: the line goes to the company's default.
        QSet<qint64> own_warehouses;
        if (warehouses_on)
            for (const Warehouse& w : database::select<Warehouse>(s, QStringLiteral("company_id = ?"), {company_id}))
                own_warehouses.insert(*w.id);
        database::BulkInsert<InvoiceItem> add_line(s);
        for (size_t i = 0; i < draft.lines.size(); ++i) {
            const LineDraft& line = draft.lines[i];
            const LineMoney& m = money[i];
            InvoiceItem item;
            item.invoice_id = *inv.id;
            item.product_id = *line.product_id;
            item.unit_id = *line.unit_id;
            item.batch_number = line.batch_number;
            item.mrp = 0.0;
            item.warehouse_id = warehouses_on && line.warehouse_id && own_warehouses.contains(*line.warehouse_id)
                                    ? line.warehouse_id
                                    : default_warehouse;
            store_line_money(item, m);
            add_line.add(item);
            if (!line.batch_number.isEmpty() && batches_on)
                batchsystem::deduct_batch_stock(item.product_id, line.batch_number, needs[i].base_qty, company_id, &s);
        }

        const QString verb = editing ? QStringLiteral("updated") : QStringLiteral("created");
        log_action(user, editing ? QStringLiteral("Update") : QStringLiteral("Create"), MODULE,
                   QStringLiteral("Invoice '%1' (Total: %2) was %3 successfully.")
                       .arg(inv.invoice_number, money_plain(inv.total), verb),
                   company_id);
        s.commit();

        SaveOutcome out;
        out.ok = true;
        out.invoice_id = *inv.id;
        out.invoice_number = inv.invoice_number;
        out.total = inv.total;
        return out;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Saving the invoice failed: %s\n", e.what());
        return refused(QStringLiteral("Error"), QStringLiteral("The invoice could not be saved. Nothing was changed."));
    }
}

}  // namespace orva::sales
