#include "core/sales/convert_so_to_invoice.h"

#include "core/access/guard.h"
#include "core/access/user_permission.h"
#include "core/common/audit.h"
#include "core/common/bounds.h"
#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "core/common/numbering.h"

#include <QSet>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace orva::sales {

std::vector<double> split_amount(double total, const std::vector<double>& shares) {
    std::vector<double> parts;
    if (shares.empty()) return parts;
    parts.reserve(shares.size());
    double earlier = 0.0;
    for (size_t i = 0; i + 1 < shares.size(); ++i) {
        parts.push_back(round2(total * shares[i]));
        earlier += parts.back();
    }
    parts.push_back(round2(total - earlier));
    return parts;
}

std::vector<SplitPart> split_line(const LineMoney& line, double factor,
                                  const std::vector<batchsystem::Allocation>& allocation) {
    std::vector<SplitPart> parts;
    const double base = line.qty * factor;
    if (allocation.empty() || !(base > 0.0)) return parts;
    std::vector<double> shares;
    shares.reserve(allocation.size());
    for (const batchsystem::Allocation& a : allocation) shares.push_back(a.qty / base);

    const auto taxable = split_amount(line.taxable, shares), flat = split_amount(line.scheme_flat_amt, shares),
               cgst = split_amount(line.cgst_amount, shares), sgst = split_amount(line.sgst_amount, shares),
               igst = split_amount(line.igst_amount, shares), total = split_amount(line.total, shares);
    double earlier_qty = 0.0;
    for (size_t i = 0; i < allocation.size(); ++i) {
        const batchsystem::Allocation& a = allocation[i];
        SplitPart p;
        p.batch_number = a.batch_number;
        p.warehouse_id = a.warehouse_id;
        p.base_qty = a.qty;
        p.money = line;
        const bool last = i + 1 == allocation.size();
        p.money.qty = last ? line.qty - earlier_qty : a.qty / factor;
        earlier_qty += p.money.qty;
        p.money.taxable = taxable[i];
        p.money.scheme_flat_amt = flat[i];
        p.money.cgst_amount = cgst[i];
        p.money.sgst_amount = sgst[i];
        p.money.igst_amount = igst[i];
        p.money.tax = cgst[i] + sgst[i] + igst[i];
        p.money.total = total[i];  // the part's total is split too, never recomputed from its parts
        parts.push_back(p);
    }
    return parts;
}

bool can_convert_so(const std::optional<User>& user) {
    return UserPermission::can(user, QStringLiteral("sales_orders"), QStringLiteral("edit")) &&
           UserPermission::can(user, QStringLiteral("invoices"), QStringLiteral("create"));
}

namespace {

ConversionResult refusal(const QString& error) {
    ConversionResult r;
    r.error = error;
    return r;
}

const numbering::Series INVOICES{"invoice", "invoice_number"};

}  // namespace

ConversionResult convert_so_to_invoice(qint64 so_id, qint64 company_id, const std::optional<User>& user) {
    const QString what = QStringLiteral("convert sales orders");
    auto a = access::guard("convert_so_to_invoice", user, company_id, "sales_orders", "edit", what);
    if (a) a = access::guard("convert_so_to_invoice", user, company_id, "invoices", "create", what);
    if (!a) return refusal(a.error);

    try {
        Session s;
        const auto order = database::get_in_company<SalesOrder>(s, so_id, company_id);
        if (!order) return refusal(QStringLiteral("Sales Order #%1 not found.").arg(so_id));
        if (order->status == QStringLiteral("Converted"))
            return refusal(QStringLiteral("%1 has already been converted to an Invoice.").arg(order->so_number));
        const auto lines = database::select<SalesOrderItem>(s, QStringLiteral("so_id = ?"), {so_id}, QStringLiteral("id ASC"));
        if (lines.empty()) return refusal(QStringLiteral("Sales Order has no line items — cannot convert."));
        if (auto why = bounds::refused_stored(*order, order->so_date, lines)) return refusal(*why);

        const auto settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
        const bool warehouses_on = settings && settings->warehouse_enabled;
        const bool batches_on = settings && settings->batch_system_enabled;

        QList<qint64> product_ids;
        for (const SalesOrderItem& l : lines)
            if (!product_ids.contains(l.product_id)) product_ids << l.product_id;
        const auto rates = batchsystem::unit_conversion_rates(s, company_id, product_ids);
        std::vector<double> base_qty;
        base_qty.reserve(lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            const SalesOrderItem& l = lines[i];
            base_qty.push_back(l.quantity * rates.value({l.product_id, l.unit_id}, 1.0));
            // An older order, or a unit whose factor is 0, can still hold a line of nothing: it would
            // draw no stock and leave an invoice line that sells nothing.
            if (!(base_qty.back() > 0.0) || !std::isfinite(base_qty.back()))
                return refusal(QStringLiteral("Quantity must be greater than zero on row %1.").arg(i + 1));
        }

        // Without a settings row the defaults hold, and they check stock.
        const bool negative_allowed = settings ? settings->allow_negative_stock_billing
                                               : InvoiceSettings{}.allow_negative_stock_billing;
        // The products' lines are read once, together, for the stock check and for every allocation.
        std::unordered_map<qint64, batchsystem::FefoDraw> draws;
        if (!negative_allowed || (warehouses_on && batches_on)) draws = batchsystem::FefoDraw::read(s, company_id, product_ids);
        if (!negative_allowed) {
            QHash<qint64, double> ordered;
            for (size_t i = 0; i < lines.size(); ++i) ordered[lines[i].product_id] += base_qty[i];
            for (qint64 product_id : product_ids) {
                const double available = draws.at(product_id).stock();
                const double wanted = ordered.value(product_id);
                if (available > 0.0 && available - wanted >= 0.0) continue;
                const auto product = database::get_in_company<Product>(s, product_id, company_id);
                ConversionResult r;
                r.error_type = QStringLiteral("stock_error");
                r.product_name = product ? product->name : QStringLiteral("Product #%1").arg(product_id);
                r.available_stock = batchsystem::format_stock_in_all_units(product_id, company_id, available);
                if (available <= 0.0) {
                    r.error = QStringLiteral("Cannot convert to Invoice: Product '%1' has no available stock (Current: %2).")
                                  .arg(r.product_name, r.available_stock);
                } else {
                    r.attempted_qty = batchsystem::format_stock_in_all_units(product_id, company_id, wanted);
                    r.error = QStringLiteral("Cannot convert to Invoice: Product '%1' has insufficient stock "
                                             "(Available: %2, Attempted: %3).")
                                  .arg(r.product_name, r.available_stock, *r.attempted_qty);
                }
                return r;
            }
        }

        const auto prefixes = database::first<PrefixSettings>(s, QStringLiteral("company_id = ?"), {company_id});
        const QString prefix = prefixes ? prefixes->invoice_prefix : QStringLiteral("INV");
        qint64 counter = settings ? settings->next_invoice_number : 1;
        counter = numbering::first_free_counter(s, INVOICES, prefix, counter, company_id);

        Invoice inv;
        inv.company_id = company_id;
        inv.invoice_number = document_number(prefix, counter);
        inv.customer_id = order->customer_id;
        inv.so_id = so_id;
        inv.invoice_date = order->so_date;
        inv.due_date = order->due_date;
        inv.manual_discount = order->manual_discount;
        inv.previous_balance = order->previous_balance;
        inv.additional_charges = order->additional_charges;
        inv.paid_amount = order->paid_amount;
        inv.subtotal = order->subtotal;
        inv.tax = order->tax;
        inv.cgst = order->cgst;
        inv.sgst = order->sgst;
        inv.igst = order->igst;
        inv.tax_type = order->tax_type;
        inv.tcs_amount = order->tcs_amount;  // the copied total holds it
        inv.total = order->total;
        inv.status = QStringLiteral("Created");
        inv.created_at = clock::now_local();
        database::insert(s, inv);

        const auto default_warehouse =
            warehouses_on ? batchsystem::get_default_warehouse_id(company_id, &s) : std::optional<qint64>();
        database::BulkInsert<InvoiceItem> add_line(s);
        auto add = [&](const SalesOrderItem& from, const LineMoney& money, const QString& batch,
                       std::optional<qint64> warehouse) {
            InvoiceItem item;
            item.invoice_id = *inv.id;
            item.product_id = from.product_id;
            item.unit_id = from.unit_id;
            item.warehouse_id = warehouse;
            item.batch_number = batch;
            item.mrp = 0.0;
            store_line_money(item, money);
            add_line.add(item);  // written at once, so the next allocation counts it as sold
        };
        for (size_t i = 0; i < lines.size(); ++i) {
            const SalesOrderItem& l = lines[i];
            if (!(warehouses_on && batches_on)) {
                add(l, stored_line_money(l), QString(), l.warehouse_id);
                continue;
            }
            const double factor = rates.value({l.product_id, l.unit_id}, 1.0);
            batchsystem::FefoDraw& draw = draws.at(l.product_id);
            const auto allocation = draw.allocate(base_qty[i]);
            for (const SplitPart& part : split_line(stored_line_money(l), factor, allocation)) {
                // A batch is drawn from under its own (batch, warehouse) key, also when an older purchase
                // named no warehouse: the sale is written under that key, or the next allocation would draw
                // the same stock again. Stock outside batches, and the shortfall, go to the default.
                const bool batched = !part.batch_number.isEmpty();
                const auto warehouse = part.warehouse_id || batched ? part.warehouse_id : default_warehouse;
                add(l, part.money, part.batch_number, warehouse);
                draw.record_sale(part.batch_number, warehouse, part.base_qty);
                if (!part.batch_number.isEmpty())
                    batchsystem::deduct_batch_stock(l.product_id, part.batch_number, part.base_qty, company_id, &s);
            }
        }

        if (settings) {
            InvoiceSettings next = *settings;
            next.next_invoice_number = counter + 1;
            database::update(s, next);
        }
        s.write_cached(QStringLiteral("UPDATE salesorder SET status = 'Converted' WHERE id = ?"), {so_id});
        log_action(user, QStringLiteral("Create"), QStringLiteral("Invoices"),
                   QStringLiteral("Invoice '%1' (Total: ₹%2) was created from Sales Order '%3'.")
                       .arg(inv.invoice_number, fmt2(inv.total), order->so_number),
                   company_id);
        s.commit();

        ConversionResult r;
        r.ok = true;
        r.invoice_id = *inv.id;
        r.invoice_number = inv.invoice_number;
        return r;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Converting the sales order failed: %s\n", e.what());
        return refusal(QStringLiteral("The sales order could not be converted. Nothing was changed."));
    }
}

}  // namespace orva::sales
