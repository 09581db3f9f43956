// The stock position and the scheme discount report on the shared busy year (10,000 products, a fifth
// by the box, 600 kept in batches that the sales draw on, a quarter in the godown; a million sales
// lines, purchases and notes both ways). The stock position at the busiest month's end and at the
// year's end, in one warehouse and per batch, each beside a hand-written pass over the same lines (the
// headers' dates and directions by id, each line table read once in record order, quantities converted
// and summed in memory) and, for the whole year, beside SQLite summing the line tables (the floor). The
// scheme report of the month and the year beside a hand-written pass: the period's invoices newest
// first, their scheme lines read once through the date index, names from the masters read once.
#include "busy_year.h"
#include "core/reports/scheme_report.h"
#include "core/reports/stock_position.h"
#include "hand_scan.h"

#include <QCoreApplication>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

using namespace orva;
using namespace orva::reports;

namespace {

qint64 g_company = 0;
qint64 g_godown = 0;
volatile double g_sink = 0;

std::string text_of(const bench::HandRow& r, int c) { return r.null(c) ? std::string("\u2014") : std::string(r.text(c), size_t(r.bytes(c))); }

struct HandStock {
    std::string name, code, category, unit, warehouse;
    double opening = 0, purchase = 0, sales = 0, cn_in = 0, dn_out = 0;
    double closing() const { return opening + purchase - sales + cn_in - dn_out; }
};

struct Figures {
    size_t rows = 0;
    double closing = 0;
};

// Each header of a line table up to the day: which column its lines add to (0 for none).
std::vector<signed char> columns_of(const char* sql, const QString& end) {
    std::vector<signed char> col;
    bench::hand_scan(sql, {g_company, end}, [&](const bench::HandRow& h) {
        const auto id = size_t(h.integer(0));
        if (id >= col.size()) col.resize(id * 2 + 1, 0);
        col[id] = static_cast<signed char>(h.integer(1));
    });
    return col;
}

// The product rows of the stock position, or its batch rows, by hand.
Figures hand_stock(const QDate& as_of, std::optional<qint64> warehouse, bool batches) {
    const QString end = Period::up_to(as_of).end();
    std::unordered_map<qint64, double> rate;  // (product, unit) -> base units
    bench::hand_scan("SELECT product_id, unit_id, conversion_rate FROM productmultiunit WHERE company_id = ? OR company_id IS NULL",
                     {g_company}, [&](const bench::HandRow& r) { rate[(r.integer(0) << 24) + r.integer(1)] = r.real(2); });
    std::vector<HandStock> products;
    std::unordered_map<qint64, size_t> at;
    bench::hand_scan("SELECT p.id, p.name, p.code, p.opening_stock_qty, p.warehouse_id, c.name, u.name, w.name FROM product p "
                     "LEFT JOIN category c ON c.id = p.category_id LEFT JOIN unit u ON u.id = p.base_unit_id "
                     "LEFT JOIN warehouse w ON w.id = p.warehouse_id WHERE p.company_id = ? ORDER BY p.name",
                     {g_company}, [&](const bench::HandRow& r) {
                         at[r.integer(0)] = products.size();
                         const bool held = !warehouse || (!r.null(4) && r.integer(4) == *warehouse);
                         products.push_back({text_of(r, 1), text_of(r, 2), text_of(r, 5), text_of(r, 6), text_of(r, 7),
                                             held ? r.real(3) : 0.0});
                     });
    std::map<std::pair<qint64, std::string>, HandStock> by_batch;
    if (batches)
        bench::hand_scan("SELECT product_id, batch_number FROM productbatch WHERE company_id = ?", {g_company},
                         [&](const bench::HandRow& r) { by_batch[{r.integer(0), text_of(r, 1)}]; });
    const struct {
        const char *heads, *lines;
    } tables[] = {
        {"SELECT id, 1 FROM purchaseinvoice WHERE company_id = ? AND pi_date < ?",
         "SELECT pi_id, product_id, unit_id, quantity, warehouse_id, batch_number FROM purchaseinvoiceitem"},
        {"SELECT id, 2 FROM invoice WHERE company_id = ? AND invoice_date < ?",
         "SELECT invoice_id, product_id, unit_id, quantity, warehouse_id, batch_number FROM invoiceitem"},
        {"SELECT id, CASE WHEN voucher_type = 'Credit Note' THEN 3 ELSE 4 END FROM creditnote WHERE company_id = ? AND cn_date < ?",
         "SELECT cn_id, product_id, unit_id, quantity, warehouse_id, NULL FROM creditnoteitem"},
    };
    for (const auto& t : tables) {
        if (batches && &t == &tables[2]) continue;  // notes make no batch rows
        const std::vector<signed char> col = columns_of(t.heads, end);
        bench::hand_scan(t.lines, {}, [&](const bench::HandRow& l) {
            const auto h = size_t(l.integer(0));
            if (h >= col.size() || !col[h]) return;
            const auto p = at.find(l.integer(1));
            if (p == at.end()) return;
            if (!batches && warehouse && (l.null(4) || l.integer(4) != *warehouse)) return;
            const auto r = rate.find((l.integer(1) << 24) + l.integer(2));
            const double q = l.real(3) * (r == rate.end() ? 1.0 : r->second);
            HandStock& row = batches ? by_batch[{l.integer(1), text_of(l, 5)}] : products[p->second];
            (col[h] == 1 ? row.purchase : col[h] == 2 ? row.sales : col[h] == 3 ? row.cn_in : row.dn_out) += q;
        });
    }
    Figures f;
    if (batches) {
        f.rows = by_batch.size();
        for (const auto& [key, row] : by_batch) f.closing += row.closing();
    } else {
        f.rows = products.size();
        for (const HandStock& row : products) f.closing += row.closing();
    }
    return f;
}

// The floor: SQLite adding up one column of each line table by itself.
double plain_sum() {
    double total = 0.0;
    for (const char* sql : {"SELECT sum(quantity) FROM invoiceitem", "SELECT sum(quantity) FROM purchaseinvoiceitem",
                            "SELECT sum(quantity) FROM creditnoteitem"})
        bench::hand_scan(sql, {}, [&](const bench::HandRow& r) { total += r.real(0); });
    return total;
}

// Names point into the masters read once, as a hand-written program shares them.
struct HandScheme {
    const std::string *product, *unit;
    double qty, rate, pct, pct_amt, flat, total_disc, net;
};

struct Head {
    qint64 id;
    std::string number, date;
    const std::string* customer;
    std::vector<HandScheme> lines;
};

Figures hand_scheme(const Period& period) {
    auto names = [](const char* sql) {
        std::unordered_map<qint64, std::string> out;
        bench::hand_scan(sql, {g_company}, [&](const bench::HandRow& r) { out[r.integer(0)] = text_of(r, 1); });
        return out;
    };
    const auto customers = names("SELECT id, name FROM customer WHERE company_id = ?");
    const auto products = names("SELECT id, name FROM product WHERE company_id = ?");
    const auto units = names("SELECT id, name FROM unit WHERE company_id = ?");
    static const std::string dash("\u2014");
    auto name = [](const std::unordered_map<qint64, std::string>& m, const bench::HandRow& r, int c) {
        const auto it = r.null(c) ? m.end() : m.find(r.integer(c));
        return it == m.end() ? &dash : &it->second;
    };
    std::vector<Head> heads;
    std::unordered_map<qint64, size_t> at;
    bench::hand_scan("SELECT id, invoice_number, invoice_date, customer_id FROM invoice WHERE company_id = ? AND invoice_date >= ? "
                     "AND invoice_date < ? ORDER BY invoice_date DESC, invoice_number DESC",
                     {g_company, period.start(), period.end()}, [&](const bench::HandRow& r) {
                         at[r.integer(0)] = heads.size();
                         heads.push_back({r.integer(0), text_of(r, 1), text_of(r, 2), name(customers, r, 3), {}});
                     });
    // The period's lines through the invoices' date index, kept only when they carry a scheme.
    bench::hand_scan("SELECT li.invoice_id, li.product_id, li.quantity, li.unit_id, li.rate, li.scheme_disc_pct, li.scheme_flat_amt, "
                     "li.taxable_amount, li.total FROM invoice h CROSS JOIN invoiceitem li ON li.invoice_id = h.id "
                     "WHERE h.company_id = ? AND h.invoice_date >= ? AND h.invoice_date < ? "
                     "AND (li.scheme_disc_pct > 0 OR li.scheme_flat_amt > 0)",
                     {g_company, period.start(), period.end()}, [&](const bench::HandRow& r) {
                         const auto h = at.find(r.integer(0));
                         if (h == at.end()) return;
                         const double pct = r.real(5), flat = r.real(6), taxable = r.real(7);
                         const double before = pct < 100.0 ? (taxable + flat) / (1.0 - pct / 100.0) : taxable;
                         const double amt = pct > 0 ? before * pct / 100.0 : 0.0;
                         heads[h->second].lines.push_back({name(products, r, 1), name(units, r, 3), r.real(2), r.real(4), pct, amt,
                                                           flat, amt + flat, r.real(8)});
                     });
    Figures f;
    for (const Head& h : heads)
        for (const HandScheme& l : h.lines) {
            ++f.rows;
            f.closing += l.total_disc;
        }
    return f;
}

Figures program_stock(const QDate& day, std::optional<qint64> warehouse, bool batches) {
    StockQuery q;
    q.as_of = day;
    q.warehouse_id = warehouse;
    q.batches = batches;
    Figures f;
    for (const StockRow& r : stock_position(g_company, q)) {
        ++f.rows;
        f.closing += r.closing;
    }
    return f;
}

Figures program_scheme(const Period& period) {
    Figures f;
    for (const SchemeRow& r : scheme_rows(g_company, period)) {
        ++f.rows;
        f.closing += r.total_disc;
    }
    return f;
}

bool agree(const char* what, const Figures& a, const Figures& b) {
    if (a.rows == b.rows && std::abs(a.closing - b.closing) <= 0.05 + 1e-9 * std::abs(a.closing)) return true;
    std::fprintf(stderr, "%s: the report gives %zu rows, %.2f; by hand %zu rows, %.2f\n", what, a.rows, a.closing, b.rows, b.closing);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    g_company = bench::open_busy_year();
    {
        Session s;
        g_godown = s.scalar("SELECT id FROM warehouse WHERE company_id = ? AND name = 'Godown'", {g_company}).toLongLong();
    }
    const QDate month_end = bench::MONTH_LAST, year_end = bench::LAST_DAY;
    const std::optional<qint64> all;
    struct Case {
        const char* figure;
        QDate day;
        std::optional<qint64> warehouse;
        bool batches;
    } cases[] = {
        {"stock position of 10,000 products, end of the busiest month", month_end, all, false},
        {"stock position of 10,000 products, end of the year", year_end, all, false},
        {"stock position in the godown, end of the year", year_end, g_godown, false},
        {"stock position by batch, end of the year", year_end, all, true},
    };
    bool fair = agree("scheme report", program_scheme(bench::YEAR), hand_scheme(bench::YEAR));
    for (const Case& c : cases) fair = agree(c.figure, program_stock(c.day, c.warehouse, c.batches), hand_stock(c.day, c.warehouse, c.batches)) && fair;
    if (!fair) return 1;

    const int runs = 5;
    std::printf("\n");
    double whole_year = 0;
    for (const Case& c : cases) {
        const double ms = bench::median_ms([&] { g_sink = program_stock(c.day, c.warehouse, c.batches).closing; }, runs);
        const double ref = bench::median_ms([&] { g_sink = hand_stock(c.day, c.warehouse, c.batches).closing; }, runs);
        bench::line(c.figure, ms, "hand-written pass over the same lines", ref);
        if (c.day == year_end && !c.warehouse && !c.batches) whole_year = ms;
    }
    bench::line("stock position of 10,000 products, end of the year", whole_year, "SQLite's own sum over the line tables (the floor)",
                bench::median_ms([] { g_sink = plain_sum(); }, runs));
    const double month = bench::median_ms([] { g_sink = program_scheme(bench::MONTH).closing; }, runs);
    const double month_ref = bench::median_ms([] { g_sink = hand_scheme(bench::MONTH).closing; }, runs);
    const double year = bench::median_ms([] { g_sink = program_scheme(bench::YEAR).closing; }, runs);
    const double year_ref = bench::median_ms([] { g_sink = hand_scheme(bench::YEAR).closing; }, runs);
    bench::line("scheme discount report, busiest month", month, "hand-written pass over the month's scheme lines", month_ref);
    bench::line("scheme discount report, whole year", year, "hand-written pass over the year's scheme lines", year_ref);
    return 0;
}
