// The dashboard's figures on a year of a busy shop: 100,000 invoices with a million lines, 10,000
// products, purchases, vouchers, notes, transfers and expenses. The generated file is kept in the
// temporary folder under a versioned name and reused by later runs.
#include "core/reports/dashboard.h"
#include "core/db/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <random>

using namespace orva;

namespace {

// Change the version whenever the generated contents change.
const QString BENCH_FILE = QDir::temp().filePath(QStringLiteral("orva_dashboard_bench_v1.ov"));
const QDate TODAY(2026, 12, 15);
constexpr int CUSTOMERS = 2000;
constexpr int SUPPLIERS = 300;
constexpr int PRODUCTS = 10000;
constexpr int INVOICES = 100000;
constexpr int LINES_PER_INVOICE = 10;
constexpr int PURCHASES = 10000;
constexpr int LINES_PER_PURCHASE = 5;
constexpr int RECEIPTS = 50000;
constexpr int PAYMENTS = 10000;
constexpr int NOTES = 2000;
constexpr int TRANSFERS = 1000;
constexpr int EXPENSES = 5000;

// A moment of the year 2026, evenly spread; the last days lie after TODAY.
QDateTime moment(std::mt19937& rng) {
    std::uniform_int_distribution<int> day(0, 364), secs(0, 86399);
    return QDateTime(QDate(2026, 1, 1).addDays(day(rng)), QTime(0, 0).addSecs(secs(rng)));
}

void generate(const QString& path, qint64* company_id) {
    QFile::remove(path);
    database::use_database_file(path);
    database::create_db_and_tables();
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> money(50.0, 5000.0), qty(1.0, 20.0);
    Session s;

    Company company;
    company.name = QStringLiteral("Bench Traders");
    const qint64 cid = database::insert(s, company);
    *company_id = cid;

    std::vector<qint64> accounts;
    for (const char* name : {"Cash in Hand", "Main Bank A/c", "Second Bank A/c"}) {
        CashBank a;
        a.name = QString::fromLatin1(name);
        a.account_type = accounts.empty() ? QStringLiteral("Cash") : QStringLiteral("Bank");
        a.opening_balance = 10000;
        a.company_id = cid;
        accounts.push_back(database::insert(s, a));
    }
    std::vector<qint64> units;
    for (const char* name : {"PCS", "BOX"}) {
        Unit u;
        u.name = QString::fromLatin1(name);
        u.company_id = cid;
        units.push_back(database::insert(s, u));
    }

    {
        database::BulkInsert<Customer> ins(s);
        for (int i = 0; i < CUSTOMERS; ++i) {
            Customer c;
            c.name = QStringLiteral("Customer %1").arg(i);
            c.opening_balance = i % 7 == 0 ? -500.0 : 250.0;
            c.company_id = cid;
            ins.add(c);
        }
    }
    {
        database::BulkInsert<Supplier> ins(s);
        for (int i = 0; i < SUPPLIERS; ++i) {
            Supplier c;
            c.name = QStringLiteral("Supplier %1").arg(i);
            c.company_id = cid;
            ins.add(c);
        }
    }
    {
        database::BulkInsert<Product> ins(s);
        database::BulkInsert<ProductMultiUnit> conv(s);
        for (int i = 0; i < PRODUCTS; ++i) {
            Product p;
            p.name = QStringLiteral("Product %1").arg(i);
            p.code = QStringLiteral("%1").arg(100000000 + i);
            p.opening_stock_qty = i % 3 == 0 ? 5.0 : 500.0;
            p.base_unit_id = units[0];
            p.company_id = cid;
            const qint64 pid = ins.add(p);
            if (i % 5 == 0) {
                ProductMultiUnit m;
                m.product_id = pid;
                m.unit_id = units[1];
                m.conversion_rate = 12;
                conv.add(m);  // without a company, as the product form saves it
            }
        }
    }
    // Customers, suppliers and products were numbered from 1 in a fresh file.
    std::uniform_int_distribution<int> customer(1, CUSTOMERS), supplier(1, SUPPLIERS), product(1, PRODUCTS),
        unit(0, 1), account(0, 2);
    {
        database::BulkInsert<Invoice> head(s);
        database::BulkInsert<InvoiceItem> line(s);
        for (int i = 0; i < INVOICES; ++i) {
            Invoice inv;
            inv.invoice_number = QStringLiteral("INV-%1").arg(i + 1);
            inv.customer_id = customer(rng);
            inv.invoice_date = moment(rng);
            inv.total = money(rng);
            inv.company_id = cid;
            const qint64 id = head.add(inv);
            for (int l = 0; l < LINES_PER_INVOICE; ++l) {
                InvoiceItem it;
                it.invoice_id = id;
                it.product_id = product(rng);
                it.unit_id = units[unit(rng)];
                it.quantity = qty(rng) / 10;
                line.add(it);
            }
        }
    }
    {
        database::BulkInsert<PurchaseInvoice> head(s);
        database::BulkInsert<PurchaseInvoiceItem> line(s);
        for (int i = 0; i < PURCHASES; ++i) {
            PurchaseInvoice pi;
            pi.pi_number = QStringLiteral("PUR-%1").arg(i + 1);
            pi.supplier_id = supplier(rng);
            pi.pi_date = moment(rng);
            pi.total = money(rng) * 4;
            pi.company_id = cid;
            const qint64 id = head.add(pi);
            for (int l = 0; l < LINES_PER_PURCHASE; ++l) {
                PurchaseInvoiceItem it;
                it.pi_id = id;
                it.product_id = product(rng);
                it.unit_id = units[0];
                it.quantity = qty(rng);
                line.add(it);
            }
        }
    }
    {
        database::BulkInsert<Payment> ins(s);
        for (int i = 0; i < RECEIPTS + PAYMENTS; ++i) {
            const bool receipt = i < RECEIPTS;
            Payment p;
            p.voucher_number = QStringLiteral("V-%1").arg(i + 1);
            p.voucher_type = receipt ? QStringLiteral("Receipt") : QStringLiteral("Payment");
            p.party_type = receipt ? QStringLiteral("Customer") : QStringLiteral("Supplier");
            p.party_id = receipt ? customer(rng) : supplier(rng);
            p.party_name = QStringLiteral("party");
            p.cash_bank_id = accounts[account(rng)];
            p.cash_bank_name = QStringLiteral("account");
            p.amount = money(rng);
            p.payment_date = moment(rng);
            p.company_id = cid;
            ins.add(p);
        }
    }
    {
        database::BulkInsert<CreditNote> head(s);
        database::BulkInsert<CreditNoteItem> line(s);
        for (int i = 0; i < NOTES; ++i) {
            CreditNote n;
            n.cn_number = QStringLiteral("N-%1").arg(i + 1);
            n.voucher_type = i % 2 ? QStringLiteral("Credit Note") : QStringLiteral("Debit Note");
            n.note_type = i % 4 < 2 ? QStringLiteral("Products") : QStringLiteral("Amount");
            n.party_type = i % 3 ? QStringLiteral("Customer") : QStringLiteral("Supplier");
            n.party_id = n.party_type == QLatin1String("Customer") ? customer(rng) : supplier(rng);
            n.party_name = QStringLiteral("party");
            n.cn_date = moment(rng);
            n.net_amount = money(rng) / 10;
            n.company_id = cid;
            const qint64 id = head.add(n);
            if (n.note_type == QLatin1String("Products")) {
                for (int l = 0; l < 2; ++l) {
                    CreditNoteItem it;
                    it.cn_id = id;
                    it.product_id = product(rng);
                    it.unit_id = units[0];
                    it.quantity = qty(rng);
                    line.add(it);
                }
            }
        }
    }
    {
        database::BulkInsert<FundTransfer> ins(s);
        for (int i = 0; i < TRANSFERS; ++i) {
            FundTransfer t;
            t.voucher_number = QStringLiteral("CTR-%1").arg(i + 1);
            t.from_account_id = accounts[i % 3];
            t.from_account_name = QStringLiteral("from");
            t.to_account_id = accounts[(i + 1) % 3];
            t.to_account_name = QStringLiteral("to");
            t.amount = money(rng);
            t.transfer_date = moment(rng);
            t.company_id = cid;
            ins.add(t);
        }
    }
    {
        database::BulkInsert<Expense> ins(s);
        for (int i = 0; i < EXPENSES; ++i) {
            Expense e;
            e.voucher_number = QStringLiteral("EXP-%1").arg(i + 1);
            e.paid_from_account_id = accounts[account(rng)];
            e.amount = money(rng) / 5;
            e.net_amount = e.amount * 1.18;
            e.expense_date = moment(rng);
            e.company_id = cid;
            ins.add(e);
        }
    }
    s.commit();
}

// The cached file when a complete one exists, else a fresh one. Returns the company's id.
qint64 open_bench_file() {
    if (QFile::exists(BENCH_FILE)) {
        database::use_database_file(BENCH_FILE);
        Session s;
        if (database::count<Invoice>(s) == INVOICES)
            return database::first<Company>(s)->id.value();
    }
    // The whole file is written in one transaction, so an interrupted run leaves no invoices behind
    // and the next run starts again.
    qint64 cid = 0;
    const auto start = std::chrono::steady_clock::now();
    generate(BENCH_FILE, &cid);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "Generated %s in %.1f s\n", qPrintable(BENCH_FILE), secs);
    return cid;
}

void BM_DashboardFigures(benchmark::State& state) {
    const qint64 cid = open_bench_file();
    for (auto _ : state) benchmark::DoNotOptimize(dashboard::compute(cid, TODAY));
}
BENCHMARK(BM_DashboardFigures)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
