// Saving a purchase invoice on a working copy of the shared busy year: 10,000 products, 600 of them
// kept in 6,000 batches, 20,000 stored purchases and a million sales lines. The save of a new 50-line
// invoice with a stored batch on every line through the core operation is shown beside its floor: one
// transaction inserting the same header and lines and raising the same batch counters with plain
// prepared statements.
#include "core/db/database.h"
#include "core/purchases/purchase_save.h"
#include "busy_year.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace orva;

namespace {

constexpr int LINES_PER_BILL = 50;

// A product kept in batches and the numbers of its batches.
struct Batched {
    qint64 id;
    QStringList batches;
};

struct Shop {
    qint64 company = 0;
    std::optional<User> owner;
    qint64 supplier = 0;
    qint64 base_unit = 0;
    qint64 box_unit = 0;
    std::vector<Batched> products;  // kept in batches
    std::vector<Batched> boxed;     // of those, the ones also bought by the box
};
Shop g_shop;

// Every run works on a fresh copy of the busy year, so saves never reach the shared file.
void open_shop() {
    g_shop.company = bench::open_busy_year_copy(QStringLiteral("orva_purchase_bench"));
    Session s;
    g_shop.owner = database::first<User>(s, "username = ?", {bench::OWNER});
    g_shop.supplier = s.scalar("SELECT min(id) FROM supplier WHERE company_id = ?", {g_shop.company}).toLongLong();
    g_shop.base_unit = s.scalar("SELECT id FROM unit WHERE name = 'PCS' AND company_id = ?", {g_shop.company}).toLongLong();
    g_shop.box_unit = s.scalar("SELECT id FROM unit WHERE name = 'BOX' AND company_id = ?", {g_shop.company}).toLongLong();
    QSqlQuery q = s.exec("SELECT b.product_id, b.batch_number, EXISTS (SELECT 1 FROM productmultiunit m WHERE m.product_id = "
                         "b.product_id AND m.unit_id = ?) FROM productbatch b WHERE b.company_id = ? ORDER BY b.product_id, b.id",
                         {g_shop.box_unit, g_shop.company});
    bool boxed = false;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        if (g_shop.products.empty() || g_shop.products.back().id != id) {
            if (!g_shop.products.empty() && boxed) g_shop.boxed.push_back(g_shop.products.back());
            g_shop.products.push_back({id, {}});
            boxed = q.value(2).toBool();
        }
        g_shop.products.back().batches << q.value(1).toString();
    }
    if (boxed) g_shop.boxed.push_back(g_shop.products.back());
}

// A new purchase of 50 different products, every fifth line in boxes, each line into a stored batch.
purchases::PurchaseDraft bill(int round) {
    purchases::PurchaseDraft d;
    d.company_id = g_shop.company;
    d.supplier_id = g_shop.supplier;
    d.number = purchases::proposed_invoice_number(g_shop.company);
    d.document_date = QDate(2027, 3, 1);
    d.due_date = QDate(2027, 3, 31);
    d.footer = {"0", "0", "0", "0", "0"};
    for (int l = 0; l < LINES_PER_BILL; ++l) {
        purchases::PurchaseLineDraft line;
        const std::vector<Batched>& from = l % 5 ? g_shop.products : g_shop.boxed;
        const Batched& p = from[size_t(round * 97 + l * 193) % from.size()];
        line.product_id = p.id;
        line.unit_id = l % 5 ? g_shop.base_unit : g_shop.box_unit;
        line.batch_number = p.batches[(round + l) % p.batches.size()];
        line.texts = {QString::number(1 + l % 7), "118", "5", "0", "0"};
        line.mfg_date = QDate(2027, 1, 1);
        line.expiry_date = QDate(2029, 1, 1);
        line.mrp = "150";
        d.lines.push_back(line);
    }
    return d;
}

int g_round = 0;

double save_once() {
    const auto out = purchases::save_purchase_invoice(bill(g_round++), g_shop.owner);
    if (!out.ok) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(out.message));
        std::exit(1);
    }
    return out.total;
}

// The floor: header, 50 lines and 50 batch counter updates through prepared statements in one transaction.
void reference_once() {
    const purchases::PurchaseDraft d = bill(g_round++);
    Session s;
    QSqlQuery header(s.connection());
    header.prepare("INSERT INTO purchaseinvoice (pi_number, supplier_id, pi_date, due_date, manual_discount, "
                   "previous_balance, additional_charges, paid_amount, subtotal, tax, cgst, sgst, igst, tax_type, "
                   "tcs_amount, total, status, company_id, created_at) "
                   "VALUES (?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'CGST_SGST', 0, 0, 'Created', ?, ?)");
    header.addBindValue(QStringLiteral("REF-%1").arg(g_round));
    header.addBindValue(*d.supplier_id);
    header.addBindValue("2027-03-01 10:00:00.000000");
    header.addBindValue("2027-03-31 00:00:00.000000");
    header.addBindValue(g_shop.company);
    header.addBindValue("2027-03-01 10:00:00.000000");
    if (!header.exec()) std::fprintf(stderr, "%s\n", qPrintable(header.lastError().text()));
    const qint64 id = header.lastInsertId().toLongLong();
    QSqlQuery line(s.connection());
    line.prepare("INSERT INTO purchaseinvoiceitem (pi_id, product_id, unit_id, quantity, rate, discount_percent, "
                 "scheme_disc_pct, scheme_flat_amt, taxable_amount, tax_rate, cgst_rate, cgst_amount, sgst_rate, "
                 "sgst_amount, igst_rate, igst_amount, total, warehouse_id, batch_number, mrp) "
                 "VALUES (?, ?, ?, ?, 118, 5, 0, 0, 100, 18, 9, 9, 9, 9, 0, 0, 118, 1, ?, 150)");
    QSqlQuery batch(s.connection());
    batch.prepare("UPDATE productbatch SET stock_qty = stock_qty + ?, purchase_rate = 118, mrp = 150, "
                  "mfg_date = '2027-01-01 00:00:00.000000', expiry_date = '2029-01-01 00:00:00.000000' "
                  "WHERE product_id = ? AND batch_number = ? AND company_id = ?");
    for (const auto& l : d.lines) {
        line.bindValue(0, id);
        line.bindValue(1, *l.product_id);
        line.bindValue(2, *l.unit_id);
        line.bindValue(3, l.texts.qty.toDouble());
        line.bindValue(4, l.batch_number);
        line.exec();
        batch.bindValue(0, l.texts.qty.toDouble());
        batch.bindValue(1, *l.product_id);
        batch.bindValue(2, l.batch_number);
        batch.bindValue(3, g_shop.company);
        batch.exec();
    }
    s.commit();
}

template <class F>
double mean_ms(F&& f, int runs) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i) f();
    return t.nsecsElapsed() / 1e6 / runs;
}

void BM_SaveNew50LinePurchaseInvoice(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(save_once());
}
BENCHMARK(BM_SaveNew50LinePurchaseInvoice)->Unit(benchmark::kMillisecond);

void BM_Reference51RowsAnd50BatchUpdates(benchmark::State& state) {
    for (auto _ : state) reference_once();
}
BENCHMARK(BM_Reference51RowsAnd50BatchUpdates)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    open_shop();
    benchmark::RunSpecifiedBenchmarks();
    // Interleaved rounds, so both figures see the same state of the file and its cache.
    double save_ms = 1e9, reference_ms = 1e9;
    for (int round = 0; round < 5; ++round) {
        save_ms = std::min(save_ms, mean_ms(save_once, 10));
        reference_ms = std::min(reference_ms, mean_ms(reference_once, 10));
    }
    std::printf("\nsave new 50-line purchase invoice with batches %.2f ms | 51 prepared inserts + 50 batch updates %.2f ms | x%.2f\n",
                save_ms, reference_ms, save_ms / reference_ms);
    return 0;
}
