// The voucher form's settlement figures for a customer with 5,000 open invoices on a file of 100,000
// invoices and 40,000 vouchers with their links: the core's open invoices, balances and credit beside
// the same balances and credit read by a hand-written grouped query.
#include "core/access/auth.h"
#include "core/accounts/settlement.h"
#include "core/db/database.h"
#include "generated_file.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orva;

namespace {

constexpr int INVOICES = 100000;
constexpr int CUSTOMERS = 2000;
constexpr int BIG_INVOICES = 5000;
constexpr int VOUCHERS = 40000;
constexpr int GENERATOR_VERSION = 1;

qint64 g_company = 0;
qint64 g_customer = 0;

void generate(const QString& path) {
    database::use_database_file(path);
    database::create_db_and_tables();
    auth::register_user("bench", "b@x.in", "pw", "Bench", QString(), "Bench Traders");
    Session s;
    const qint64 company = *database::first<User>(s, "username = 'bench'")->company_id;
    const qint64 cash = *database::first<CashBank>(s, "company_id = ?", {company})->id;
    std::vector<qint64> customers;
    database::BulkInsert<Customer> add_customer(s);
    for (int i = 0; i < CUSTOMERS; ++i) {
        Customer c;
        c.name = QString("Customer %1").arg(i);
        c.company_id = company;
        customers.push_back(add_customer.add(c));
    }
    // Customer 0 holds the 5,000 invoices the form lists; the others share the rest of the year.
    database::BulkInsert<Invoice> add_invoice(s);
    std::vector<std::pair<qint64, qint64>> invoices;  // id, customer
    const QDateTime start(QDate(2025, 4, 1), QTime(9, 0));
    for (int i = 0; i < INVOICES + BIG_INVOICES; ++i) {
        Invoice inv;
        inv.invoice_number = QString("INV-%1").arg(i + 1, 6, 10, QChar('0'));
        inv.customer_id = i < BIG_INVOICES ? customers[0] : customers[1 + size_t(i) % (customers.size() - 1)];
        inv.company_id = company;
        inv.invoice_date = inv.due_date = inv.created_at = start.addSecs(qint64(i) * 300);
        inv.total = 100.0 + (i % 997) * 13.25;
        invoices.push_back({add_invoice.add(inv), inv.customer_id});
    }
    // Receipts, each part-settling one invoice of its customer; every second big invoice is touched.
    database::BulkInsert<Payment> add_payment(s);
    database::BulkInsert<PaymentInvoiceLink> add_link(s);
    for (int v = 0; v < VOUCHERS; ++v) {
        const auto& [invoice_id, customer_id] = invoices[size_t(v < BIG_INVOICES / 2 ? v * 2 : BIG_INVOICES + v * 2)];
        Payment p;
        p.voucher_number = QString("RCP%1").arg(v + 1, 5, 10, QChar('0'));
        p.voucher_type = "Receipt";
        p.party_type = "Customer";
        p.party_id = customer_id;
        p.party_name = "Customer";
        p.cash_bank_id = cash;
        p.cash_bank_name = "Cash in Hand";
        p.amount = 60.0;
        p.payment_date = p.created_at = start.addSecs(qint64(v) * 700);
        p.company_id = company;
        PaymentInvoiceLink l;
        l.payment_id = add_payment.add(p);
        l.invoice_type = "Sales";
        l.invoice_id = invoice_id;
        l.invoice_number = "INV";
        l.amount_applied = 50.0;
        add_link.add(l);
    }
    s.commit();
}

void open_file() {
    const QString path = bench::generated_file(QStringLiteral("orva_settlement_bench"), GENERATOR_VERSION, generate);
    database::use_database_file(path);
    database::create_db_and_tables();
    Session s;
    g_company = s.scalar("SELECT id FROM company ORDER BY id LIMIT 1").toLongLong();
    g_customer = s.scalar("SELECT id FROM customer WHERE company_id = ? ORDER BY id LIMIT 1", {g_company}).toLongLong();
}

size_t core_settlement() {
    const auto st = accounts::settlement_for(accounts::RECEIPT, accounts::CUSTOMER, g_customer, g_company);
    benchmark::DoNotOptimize(st.credit);
    return st.invoices.size();
}

// The reference: each invoice's balance by one grouped join, and the credit by one grouped sum.
size_t hand_written() {
    Session s;
    QSqlQuery q = s.exec(
        "SELECT i.id, i.invoice_number, i.invoice_date, i.total, i.total - coalesce(sum(l.amount_applied), 0) AS balance "
        "FROM invoice i LEFT JOIN paymentinvoicelink l ON l.invoice_type = 'Sales' AND l.invoice_id = i.id "
        "WHERE i.company_id = ? AND i.customer_id = ? GROUP BY i.id HAVING balance > 0.001 ORDER BY i.invoice_date, i.id",
        {g_company, g_customer});
    size_t rows = 0;
    while (q.next()) {
        for (int c = 0; c < 5; ++c) benchmark::DoNotOptimize(q.value(c));
        ++rows;
    }
    const double credit =
        s.scalar("SELECT (SELECT coalesce(sum(amount), 0) FROM payment WHERE company_id = ? AND party_type = 'Customer' "
                 "AND party_id = ?) - (SELECT coalesce(sum(l.amount_applied), 0) FROM paymentinvoicelink l JOIN payment p "
                 "ON p.id = l.payment_id WHERE p.company_id = ? AND p.party_type = 'Customer' AND p.party_id = ?)",
                 {g_company, g_customer, g_company, g_customer})
            .toDouble();
    benchmark::DoNotOptimize(credit);
    return rows;
}

template <class F>
double median_ms(F&& f, int runs) {
    f();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void BM_CoreSettlement(benchmark::State& state) {
    for (auto _ : state)
        if (core_settlement() != BIG_INVOICES) state.SkipWithError("not every invoice is open");
}
BENCHMARK(BM_CoreSettlement)->Unit(benchmark::kMillisecond);

void BM_HandWrittenGroupedQuery(benchmark::State& state) {
    for (auto _ : state)
        if (hand_written() != BIG_INVOICES) state.SkipWithError("not every invoice is open");
}
BENCHMARK(BM_HandWrittenGroupedQuery)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    open_file();
    benchmark::RunSpecifiedBenchmarks();
    const int runs = 21;
    const double core = median_ms(core_settlement, runs);
    const double ref = median_ms(hand_written, runs);
    std::printf("\ncustomer settlement, 5,000 open invoices %.2f ms | hand-written grouped query %.2f ms | x%.2f\n", core,
                ref, core / ref);
    return 0;
}
