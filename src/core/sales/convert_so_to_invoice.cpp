/*
 * Turns a sales order into an invoice by handing trade::convert the steps that are particular to
 * sales orders, held in SalesOrderKind. check_stock has to run before write_lines, because it
 * fills the flags, rates, base quantities and draws that write_lines reads. With warehouses and
 * batches both on, each line is allocated from its product's draw, split by split_line and written
 * part by part; otherwise the lines are copied. split_amount and split_line keep no state and work
 * on their arguments alone.
 */
#include "core/sales/convert_so_to_invoice.h"

#include "core/common/money.h"
#include "core/trade/order_conversion.h"

#include <cmath>
#include <unordered_map>

namespace orva::sales {

// Three shares of 1/3 of 100.00 give 33.33, 33.33 and 33.34. The value of the last share is not
// read, since its part is whatever the others leave. Without shares there are no parts, even for a
// total above zero.
std::vector<double> split_amount(double total, const std::vector<double>& shares) {
    std::vector<double> parts;
    if (shares.empty()) return parts;
    parts.reserve(shares.size());
    double earlier = 0.0;
    for (size_t i = 0; i + 1 < shares.size(); ++i) {
        parts.push_back(round2(total * shares[i]));
        earlier += parts.back();
    }
    // Rounded once more because the subtraction can leave a binary residue behind the paisa.
    parts.push_back(round2(total - earlier));
    return parts;
}

std::vector<SplitPart> split_line(const LineMoney& line, double factor,
                                  const std::vector<batchsystem::Allocation>& allocation) {
    std::vector<SplitPart> parts;
    const double base = line.qty * factor;
    // Written as !(base > 0.0) so that NaN is caught too, which base <= 0.0 would let through. The
    // shares below divide by base.
    if (allocation.empty() || !(base > 0.0)) return parts;
    std::vector<double> shares;
    shares.reserve(allocation.size());
    for (const batchsystem::Allocation& a : allocation) shares.push_back(a.qty / base);

    // Each amount is split by itself, so each column of the parts adds up to the rounded amount of
    // the order line.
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
        // The copy carries over the rates; the quantity and the amounts are replaced below.
        p.money = line;
        const bool last = i + 1 == allocation.size();
        // One box of 12 drawn as 5 and 7 pieces becomes 5/12 = 0.41667 and 1 - 0.41667. The parts
        // add up to the ordered 1 although neither fraction is exact.
        p.money.qty = last ? line.qty - earlier_qty : a.qty / factor;
        earlier_qty += p.money.qty;
        p.money.taxable = taxable[i];
        p.money.scheme_flat_amt = flat[i];
        p.money.cgst_amount = cgst[i];
        p.money.sgst_amount = sgst[i];
        p.money.igst_amount = igst[i];
        // Summed from the part's own split taxes, so it agrees with the three tax fields stored
        // beside it.
        p.money.tax = cgst[i] + sgst[i] + igst[i];
        p.money.total = total[i];  // the part's total is split too, never recomputed from its parts
        parts.push_back(p);
    }
    return parts;
}

namespace {

// A sales order becomes an invoice once the stock covers it; with warehouses and batches on, every
// line is split over the batches it is drawn from, earliest expiry first, lowering their counters.
struct SalesOrderKind {
    using Order = SalesOrder;
    using OrderItem = SalesOrderItem;
    using Invoice = orva::Invoice;
    using InvoiceItem = orva::InvoiceItem;
    // The entries are positional and have to keep the member order of ConversionFields.
    static constexpr trade::ConversionFields<Order, Invoice, InvoiceItem> fields{
        &Order::so_number,       &Order::so_date,          &Order::customer_id, &Invoice::invoice_number,
        &Invoice::invoice_date, &Invoice::customer_id, &Invoice::so_id,     &InvoiceItem::invoice_id};
    // Built on first use; can_convert_so asks about rights through these same rules.
    static const trade::ConversionRules& rules() {
        static const trade::ConversionRules r(doc_kinds::Kind::SalesOrder, "convert_so_to_invoice", "sales_orders",
                                              "invoices", QStringLiteral("Sales Order"), QStringLiteral("Invoice"),
                                              {"invoice", "invoice_number"}, &InvoiceSettings::next_invoice_number,
                                              &PrefixSettings::invoice_prefix, QStringLiteral("INV"));
        return r;
    }
    using Run = trade::Conversion<SalesOrderKind>;

    bool warehouses_on = false;
    bool batches_on = false;
    // Distinct products in the order the lines first name them; shortfall reports the first short
    // one in this order.
    QList<qint64> product_ids;
    // Base units per unit, keyed by (product, unit). A pair that is not found is read as 1,
    // meaning the quantity is already in base units.
    QHash<QPair<qint64, qint64>, double> rates;
    // One entry per order line, at the same index as in c.lines.
    std::vector<double> base_qty;
    // The products' lines, read once together, for the stock check and for every allocation.
    std::unordered_map<qint64, batchsystem::FefoDraw> draws;

    std::optional<ConversionResult> check_stock(Run& c);
    void write_lines(Run& c);

private:
    std::optional<ConversionResult> count_base(Run& c);
    std::optional<ConversionResult> shortfall(Run& c);
    void split_over_batches(Run& c, database::BulkInsert<InvoiceItem>& add, size_t i,
                            std::optional<qint64> default_warehouse);
};

std::optional<ConversionResult> SalesOrderKind::count_base(Run& c) {
    for (const SalesOrderItem& l : c.lines)
        if (!product_ids.contains(l.product_id)) product_ids << l.product_id;
    rates = batchsystem::unit_conversion_rates(c.s, c.company_id, product_ids);
    base_qty.reserve(c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
        const SalesOrderItem& l = c.lines[i];
        // 3 boxes at a rate of 12 give 36 base units.
        base_qty.push_back(l.quantity * rates.value({l.product_id, l.unit_id}, 1.0));
        // An older order, or a unit whose factor is 0, can still hold a line of nothing: it would
        // draw no stock and leave an invoice line that sells nothing.
        if (!(base_qty.back() > 0.0) || !std::isfinite(base_qty.back()))
            return trade::conversion_refused(QStringLiteral("Quantity must be greater than zero on row %1.").arg(i + 1));
    }
    return std::nullopt;
}

// Quantities are added up per product before comparing: with 10 in stock, two lines of 6 would
// each pass alone but together want 12.
std::optional<ConversionResult> SalesOrderKind::shortfall(Run& c) {
    QHash<qint64, double> ordered;
    for (size_t i = 0; i < c.lines.size(); ++i) ordered[c.lines[i].product_id] += base_qty[i];
    for (qint64 product_id : product_ids) {
        // at() throws for a product without a draw, so this may run only after check_stock has
        // read the draws for all of product_ids.
        const double available = draws.at(product_id).stock();
        const double wanted = ordered.value(product_id);
        // Selling the last unit is allowed: 10 available and 10 wanted passes.
        if (available > 0.0 && available - wanted >= 0.0) continue;
        const auto product = database::get_in_company<Product>(c.s, product_id, c.company_id);
        ConversionResult r;
        r.error_type = QStringLiteral("stock_error");
        r.product_name = product ? product->name : QStringLiteral("Product #%1").arg(product_id);
        r.available_stock = batchsystem::format_stock_in_all_units(product_id, c.company_id, available);
        // With no stock at all the attempted quantity stays unset; only the insufficient case
        // fills it.
        if (available <= 0.0) {
            r.error = QStringLiteral("Cannot convert to Invoice: Product '%1' has no available stock (Current: %2).")
                          .arg(r.product_name, r.available_stock);
        } else {
            r.attempted_qty = batchsystem::format_stock_in_all_units(product_id, c.company_id, wanted);
            r.error = QStringLiteral("Cannot convert to Invoice: Product '%1' has insufficient stock "
                                     "(Available: %2, Attempted: %3).")
                          .arg(r.product_name, r.available_stock, *r.attempted_qty);
        }
        return r;
    }
    return std::nullopt;
}

std::optional<ConversionResult> SalesOrderKind::check_stock(Run& c) {
    warehouses_on = c.settings && c.settings->warehouse_enabled;
    batches_on = c.settings && c.settings->batch_system_enabled;
    // Comes first because it collects product_ids for the read below, and it refuses a line of
    // nothing even where negative stock is allowed.
    if (auto r = count_base(c)) return r;
    // Without a settings row the defaults hold, and they check stock.
    const bool negative_allowed =
        c.settings ? c.settings->allow_negative_stock_billing : InvoiceSettings{}.allow_negative_stock_billing;
    // The draws serve two purposes, the shortage check and the batch split. When neither applies
    // they are not read and the map stays empty, so a new use of draws has to extend this
    // condition.
    if (!negative_allowed || (warehouses_on && batches_on))
        draws = batchsystem::FefoDraw::read(c.s, c.company_id, product_ids);
    if (!negative_allowed) return shortfall(c);
    return std::nullopt;
}

void SalesOrderKind::split_over_batches(Run& c, database::BulkInsert<InvoiceItem>& add, size_t i,
                                        std::optional<qint64> default_warehouse) {
    const SalesOrderItem& l = c.lines[i];
    const double factor = rates.value({l.product_id, l.unit_id}, 1.0);
    // A reference, not a copy: record_sale below has to change the shared draw. If one line takes
    // all 10 of the earliest batch, the next line of the same product then starts at the following
    // batch.
    batchsystem::FefoDraw& draw = draws.at(l.product_id);
    // count_base has refused lines whose base quantity is not above zero, so the factor that
    // split_line divides by is not 0 here.
    const auto allocation = draw.allocate(base_qty[i]);
    for (const SplitPart& part : split_line(stored_line_money(l), factor, allocation)) {
        // A batch is drawn from under its own (batch, warehouse) key, also when an older purchase
        // named no warehouse: the sale is written under that key, or the next allocation would draw
        // the same stock again. Stock outside batches, and the shortfall, go to the default.
        const bool batched = !part.batch_number.isEmpty();
        const auto warehouse = part.warehouse_id || batched ? part.warehouse_id : default_warehouse;
        trade::add_invoice_line(c, add, l, part.money, part.batch_number, warehouse);  // counted by the next allocation
        draw.record_sale(part.batch_number, warehouse, part.base_qty);
        // Runs in the conversion's own session, so the lowered counter is kept or dropped together
        // with the invoice.
        if (batched) batchsystem::deduct_batch_stock(l.product_id, part.batch_number, part.base_qty, c.company_id, &c.s);
    }
}

void SalesOrderKind::write_lines(Run& c) {
    // Splitting needs both settings; with only one of them on, each line is copied whole.
    if (!(warehouses_on && batches_on)) return trade::copy_lines(c);
    const auto default_warehouse = batchsystem::get_default_warehouse_id(c.company_id, &c.s);
    database::BulkInsert<InvoiceItem> add(c.s);
    for (size_t i = 0; i < c.lines.size(); ++i) split_over_batches(c, add, i, default_warehouse);
}

}  // namespace

bool can_convert_so(const std::optional<User>& user) { return trade::may_convert(SalesOrderKind::rules(), user); }

ConversionResult convert_so_to_invoice(qint64 so_id, qint64 company_id, const std::optional<User>& user) {
    // A fresh object for each conversion: base_qty and product_ids are appended to and not
    // cleared, so a second run on the same object would mix two orders.
    SalesOrderKind kind;
    return trade::convert(kind, so_id, company_id, user);
}

}  // namespace orva::sales
