// The voucher form's settlement figures on the shared busy year for its wholesale customer, who holds
// 5,000 open invoices, each part paid by receipts: the core's open invoices, balances and credit beside
// the same figures worked out by hand (the customer's vouchers and their links read once, then the
// customer's invoices through its index, balances kept in memory).
#include "busy_year.h"
#include "core/accounts/settlement.h"
#include "hand_scan.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

using namespace orva;

namespace {

// Both ids stay 0 until main fills them, and both settlement functions read them, so neither may
// run before that.
qint64 g_company = 0;
qint64 g_customer = 0;

struct Figures {
    size_t open = 0;
    double balance = 0;
    double credit = 0;
};

// The credit is taken as the core gives it, while the balances are summed here so that one total
// can be held against the hand-written one.
Figures core_settlement() {
    const auto st = accounts::settlement_for(accounts::RECEIPT, accounts::CUSTOMER, g_customer, g_company);
    Figures f{st.invoices.size(), 0, st.credit};
    for (const auto& inv : st.invoices) f.balance += inv.balance;
    return f;
}

// Only the balance is read back from the list; filling the other fields makes the hand-written
// side build whole rows too.
struct HandOpen {
    qint64 id;
    std::string number, date;
    double total, balance;
};

Figures hand_written() {
    // The customer's vouchers and what they applied, in one pass through the party's vouchers.
    double vouchers = 0, applied = 0;
    // Receipts count up and every other voucher type counts down, so a receipt of 500 and a
    // payment of 100 leave 400.
    bench::hand_scan("SELECT voucher_type = 'Receipt', amount FROM payment WHERE company_id = ? AND party_type = 'Customer' "
                     "AND party_id = ?",
                     {g_company, g_customer}, [&](const bench::HandRow& r) { vouchers += r.integer(0) ? r.real(1) : -r.real(1); });
    std::unordered_map<qint64, double> on_invoice;
    // Links to any invoice type use up voucher money, but only Sales links lower a balance,
    // because the id of another type may equal a sales invoice's id. This scan must come before
    // the invoice scan, which looks its sums up.
    bench::hand_scan("SELECT l.invoice_type = 'Sales', l.invoice_id, l.amount_applied FROM payment p "
                     "JOIN paymentinvoicelink l ON l.payment_id = p.id WHERE p.company_id = ? AND p.party_type = 'Customer' "
                     "AND p.party_id = ?",
                     {g_company, g_customer}, [&](const bench::HandRow& r) {
                         applied += r.real(2);
                         if (r.integer(0)) on_invoice[r.integer(1)] += r.real(2);
                     });
    std::vector<HandOpen> open;
    bench::hand_scan("SELECT id, invoice_number, invoice_date, total FROM invoice WHERE company_id = ? AND customer_id = ? "
                     "ORDER BY invoice_date, id",
                     {g_company, g_customer}, [&](const bench::HandRow& r) {
                         const auto it = on_invoice.find(r.integer(0));
                         // Rounding to two decimals clears the residue of summed doubles: a total
                         // of 1000 with 250.50 linked leaves 749.50, and an invoice without links
                         // keeps its full total.
                         const double balance = std::round((r.real(3) - (it == on_invoice.end() ? 0 : it->second)) * 100) / 100;
                         // Settled and overpaid invoices are left out; the return ends only this
                         // row's callback.
                         if (balance <= 0.001) return;
                         open.push_back({r.integer(0), r.text(1), r.text(2), r.real(3), balance});
                     });
    // Credit is voucher money not yet applied, never below zero: 400 with 350 applied gives 50,
    // and with 450 applied gives 0.
    Figures f{open.size(), 0, std::max(vouchers - applied, 0.0)};
    for (const auto& inv : open) f.balance += inv.balance;
    return f;
}

void BM_CoreSettlement(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(core_settlement());
}
BENCHMARK(BM_CoreSettlement)->Unit(benchmark::kMillisecond);

void BM_HandWritten(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(hand_written());
}
BENCHMARK(BM_HandWritten)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_company = bench::open_busy_year();
    {
        Session s;
        // The lowest customer id must be the wholesale customer; the open invoice count checked
        // below stops the run otherwise.
        g_customer = s.scalar("SELECT min(id) FROM customer WHERE company_id = ?", {g_company}).toLongLong();
    }
    const Figures core = core_settlement(), hand = hand_written();
    // Timings compare only if both sides do the same work, so the counts must match exactly, while
    // the sums may differ by 0.05 for rounding.
    if (core.open != size_t(bench::BIG_CUSTOMER_INVOICES) || hand.open != core.open ||
        std::abs(core.balance - hand.balance) > 0.05 || std::abs(core.credit - hand.credit) > 0.05) {
        std::fprintf(stderr, "settlement figures disagree: %zu open, %.2f, %.2f | hand %zu, %.2f, %.2f\n", core.open,
                     core.balance, core.credit, hand.open, hand.balance, hand.credit);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    const int runs = 21;
    const double core_ms = bench::median_ms([] { benchmark::DoNotOptimize(core_settlement()); }, runs);
    const double ref_ms = bench::median_ms([] { benchmark::DoNotOptimize(hand_written()); }, runs);
    std::printf("\n");
    bench::line("customer settlement, 5,000 open invoices", core_ms, "hand-written vouchers, links and invoices", ref_ms);
    return 0;
}
