// The money reports for a whole busy year (100,000 invoices with a million lines, purchases,
// receipts, payments, notes, transfers and expenses), each beside a hand-written SQL over the same
// rows, and the daybook's first window.
#include "core/db/database.h"
#include "core/reports/books.h"
#include "core/reports/daybook.h"
#include "busy_year.h"
#include "hand_scan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>
#include <array>
#include <cstring>
#include <tuple>
#include <unordered_map>

using namespace orva;
using namespace orva::reports;
using namespace orva::bench;

namespace {

// Both ids are filled in by main before anything is timed. The reference functions take no
// arguments, so that they can be handed straight to median_ms, and read the company and account
// from here instead.
qint64 g_company = 0;
qint64 g_account = 0;

// Writes to a volatile must really happen, so storing each result here keeps the compiler from
// dropping the work being timed. The value itself is never read.
volatile double g_sink = 0;

// ---- references: the same rows read by plain hand-written SQL, values read and added up

// Every voucher up to the period's end read once per table, summed per account before and in the period.
void ref_account_balances() {
    // Both bounds are text, and end is exclusive: every query compares with < against it. The
    // UTF-8 copy of start lets each row's raw text be compared without building a QString.
    const QString start = YEAR.start(), end = YEAR.end();
    const QByteArray from = start.toUtf8();
    // Per account, slot 0 holds what moved before the period and slot 1 what moved in it. An
    // account seen for the first time starts at zero in both.
    std::unordered_map<qint64, std::array<double, 2>> acc;
    auto add = [&](qint64 account, const char* day, double v, double sign) {
        // Byte order equals date order as long as the text runs year, month, day. A payment of 500
        // dated before the start adds -500 to slot 0, and a receipt of 500 on or after it adds 500
        // to slot 1.
        acc[account][std::strcmp(day, from.constData()) < 0 ? 0 : 1] += sign * v;
    };
    // There is no lower date bound because slot 0 needs the earlier vouchers. The comparison in
    // the select list comes back as 1 or 0 and decides the sign.
    hand_scan("SELECT cash_bank_id, voucher_type = 'Receipt', payment_date, amount FROM payment WHERE company_id = ? AND payment_date < ? "
              "AND voucher_type IN ('Receipt', 'Payment')",
              {g_company, end}, [&](const HandRow& r) { add(r.integer(0), r.text(2), r.real(3), r.integer(1) ? 1 : -1); });
    hand_scan("SELECT from_account_id, to_account_id, transfer_date, amount FROM fundtransfer WHERE company_id = ? AND transfer_date < ?",
              {g_company, end}, [&](const HandRow& r) {
                  // One transfer touches two accounts: 1,000 moved from A to B books -1,000 on A
                  // and +1,000 on B, so transfers cancel out in the final sum.
                  add(r.integer(0), r.text(2), r.real(3), -1);
                  add(r.integer(1), r.text(2), r.real(3), 1);
              });
    hand_scan("SELECT paid_from_account_id, expense_date, net_amount FROM expense WHERE company_id = ? AND expense_date < ? "
              "AND paid_from_account_id IS NOT NULL",
              {g_company, end}, [&](const HandRow& r) { add(r.integer(0), r.text(1), r.real(2), -1); });
    double sum = 0;
    for (const auto& [id, v] : acc) sum += v[0] + v[1];
    g_sink = sum;
}

void ref_ledger() {
    Session s;
    double sum = 0;
    // Every statement given to this lambda must select five columns with the amount last, since it
    // reads columns 0 and 2 as text and 4 as a number. Amounts are added unsigned, so the sum only
    // uses up the values and is not a balance.
    auto read = [&](const QString& sql, const QVariantList& params) {
        QSqlQuery q = s.exec(sql, params);
        while (q.next()) {
            g_sink = q.value(0).toString().size() + q.value(2).toString().size();
            sum += q.value(4).toDouble();
        }
    };
    read(QStringLiteral("SELECT payment_date, voucher_type, voucher_number, party_name, amount FROM payment "
                        "WHERE company_id = ? AND payment_date >= ? AND payment_date < ? AND cash_bank_id = ?"),
         {g_company, YEAR.start(), YEAR.end(), g_account});
    // The account may stand on either side of a transfer, so its id is bound twice.
    read(QStringLiteral("SELECT transfer_date, voucher_number, from_account_name, to_account_id, amount FROM fundtransfer "
                        "WHERE company_id = ? AND transfer_date >= ? AND transfer_date < ? AND (to_account_id = ? OR from_account_id = ?)"),
         {g_company, YEAR.start(), YEAR.end(), g_account, g_account});
    read(QStringLiteral("SELECT expense_date, voucher_number, expense_category_name, description, net_amount FROM expense "
                        "WHERE company_id = ? AND expense_date >= ? AND expense_date < ? AND paid_from_account_id = ?"),
         {g_company, YEAR.start(), YEAR.end(), g_account});
    g_sink = sum;
}

void ref_expenses() {
    Session s;
    QSqlQuery q = s.exec(QStringLiteral("SELECT id, expense_date, voucher_number, expense_category_name, description, "
                                        "paid_from_account_name, amount, tax_amount, net_amount FROM expense "
                                        "WHERE company_id = ? AND expense_date >= ? AND expense_date < ? ORDER BY expense_date, id"),
                         {g_company, YEAR.start(), YEAR.end()});
    double sum = 0;
    while (q.next()) {
        // Turning the text columns into strings is part of the measured cost, as a report has to
        // read them too. Column 8 is net_amount.
        g_sink = q.value(1).toString().size() + q.value(2).toString().size() + q.value(4).toString().size();
        sum += q.value(8).toDouble();
    }
    g_sink = sum;
}

// The money sums by statement, and the stock lines by one pass over each line table in record order
// against the company's headers up to the day, summed per product and unit in memory.
void ref_balance_sheet() {
    Session s;
    const QString end = YEAR.end();
    double sum = 0;
    // A balance sheet is cumulative, so these statements have only an upper date bound. Each
    // yields a single sum column, with one row per group where it groups.
    for (const char* sql : {
             "SELECT SUM(total - previous_balance) + SUM(tax) + SUM(tcs_amount) FROM invoice WHERE company_id = ? AND invoice_date < ?",
             "SELECT SUM(total - previous_balance) + SUM(tax) + SUM(tcs_amount) FROM purchaseinvoice WHERE company_id = ? AND pi_date < ?",
             "SELECT SUM(amount) FROM payment WHERE company_id = ? AND payment_date < ? GROUP BY cash_bank_id, voucher_type, party_type",
             "SELECT SUM(net_amount) FROM creditnote WHERE company_id = ? AND cn_date < ? GROUP BY voucher_type, party_type",
             "SELECT SUM(amount) FROM fundtransfer WHERE company_id = ? AND transfer_date < ? GROUP BY to_account_id, from_account_id",
             "SELECT SUM(net_amount) FROM expense WHERE company_id = ? AND expense_date < ? GROUP BY paid_from_account_id"}) {
        QSqlQuery q = s.exec(QString::fromLatin1(sql), {g_company, end});
        while (q.next()) sum += q.value(q.record().count() - 1).toDouble();
    }
    std::unordered_map<qint64, double> stock;
    for (const auto& [header, date, lines, parent] :
         {std::tuple{"invoice", "invoice_date", "invoiceitem", "invoice_id"}, std::tuple{"purchaseinvoice", "pi_date", "purchaseinvoiceitem", "pi_id"},
          std::tuple{"creditnote", "cn_date", "creditnoteitem", "cn_id"}}) {
        // One flag per header id, so that testing a line's parent is an array lookup instead of a
        // join.
        std::vector<char> in;
        const QByteArray heads = QStringLiteral("SELECT id FROM %1 WHERE company_id = ? AND %2 < ?").arg(header, date).toUtf8();
        hand_scan(heads.constData(), {g_company, end}, [&](const HandRow& h) {
            // Growing to twice the needed size keeps resizes rare: id 10 on an empty vector makes
            // 22 slots, and the next growth waits for id 22 or higher.
            if (h.integer(0) >= qint64(in.size())) in.resize(size_t(h.integer(0) + 1) * 2, 0);
            in[size_t(h.integer(0))] = 1;
        });
        // The line tables are read whole, with no company or date condition; the flags set above
        // do that filtering.
        const QByteArray sql = QStringLiteral("SELECT %1, product_id, unit_id, quantity FROM %2").arg(parent, lines).toUtf8();
        hand_scan(sql.constData(), {}, [&](const HandRow& l) {
            // The size check must come first, as a line may belong to a header id beyond the
            // flags. The key packs product and unit into one number, product 3 with unit 2 giving
            // 3 x 1,048,576 + 2 = 3,145,730, and stays unique while unit ids are below 1,048,576.
            if (l.integer(0) < qint64(in.size()) && in[size_t(l.integer(0))]) stock[(l.integer(1) << 20) + l.integer(2)] += l.real(3);
        });
    }
    for (const auto& [k, q] : stock) sum += q;
    g_sink = sum;
}

void ref_daybook_window() {
    Session s;
    QStringList parts;
    QVariantList params;
    // Going back 30 days from 31 March 2027 gives 1 March, so the window covers 31 days with both
    // ends. It must match the period main gives the daybook.
    const QString since = YEAR.to.addDays(-30).toString(Qt::ISODate);
    struct T {
        const char* table;
        const char* date;
        const char* number;
        const char* amount;
    } tables[] = {{"invoice", "invoice_date", "invoice_number", "total"},     {"salesorder", "so_date", "so_number", "total"},
                  {"purchaseinvoice", "pi_date", "pi_number", "total"},      {"purchaseorder", "po_date", "po_number", "total"},
                  {"payment", "payment_date", "voucher_number", "amount"},   {"creditnote", "cn_date", "cn_number", "net_amount"},
                  {"fundtransfer", "transfer_date", "voucher_number", "amount"}, {"expense", "expense_date", "voucher_number", "net_amount"}};
    for (const T& t : tables) {
        // The newest 200 overall must be among the newest 200 of each table, so the outer sort
        // handles at most 8 x 200 = 1,600 rows. The wrapping SELECT is needed because SQLite does
        // not accept ORDER BY and LIMIT directly on a member of a UNION ALL.
        parts << QStringLiteral("SELECT * FROM (SELECT id, %2 AS dt, %3 AS num, %4 AS amount FROM %1 WHERE company_id = ? AND %2 >= ? AND %2 < ? "
                                "ORDER BY %2 DESC LIMIT 200)")
                     .arg(QString::fromLatin1(t.table), QString::fromLatin1(t.date), QString::fromLatin1(t.number),
                          QString::fromLatin1(t.amount));
        // Three values per table, in the order of its placeholders; the joined statement relies on
        // this sequence.
        params << g_company << since << YEAR.end();
    }
    QSqlQuery q = s.exec(QStringLiteral("SELECT * FROM (%1) ORDER BY dt DESC LIMIT 200").arg(parts.join(QStringLiteral(" UNION ALL "))),
                         params);
    double sum = 0;
    while (q.next()) sum += q.value(3).toDouble();
    // And the window's count and sums, as its summary strip needs them.
    for (const T& t : tables) {
        // The totals cover every row in the window, not just the 200 listed, so they need their
        // own query per table.
        QSqlQuery c = s.exec(QStringLiteral("SELECT COUNT(*), SUM(%3), MIN(%2), MAX(%2) FROM %1 WHERE company_id = ? AND %2 >= ? AND %2 < ?")
                                 .arg(QString::fromLatin1(t.table), QString::fromLatin1(t.date), QString::fromLatin1(t.amount)),
                             {g_company, since, YEAR.end()});
        if (c.next()) sum += c.value(1).toDouble();
    }
    g_sink = sum;
}

}  // namespace

int main(int argc, char** argv) {
    // The application object comes before any database work because Qt loads its SQL drivers as
    // plugins.
    QCoreApplication app(argc, argv);
    g_company = open_busy_year();
    {
        // The block ends this session before the timings begin.
        Session s;
        g_account = s.scalar("SELECT id FROM cashbank WHERE company_id = ? ORDER BY id LIMIT 1", {g_company}).toLongLong();
    }
    const int runs = 9;
    daybook::Query window;
    window.mode = daybook::Mode::DateRange;
    window.period = Period::days(YEAR.to.addDays(-30), YEAR.to);

    const double ab = median_ms([] { g_sink = account_balances(g_company, YEAR).size(); }, runs);
    const double ab_ref = median_ms(ref_account_balances, runs);
    const double lg = median_ms([] { g_sink = cash_bank_ledger(g_company, g_account, YEAR)->movements.size(); }, runs);
    const double lg_ref = median_ms(ref_ledger, runs);
    const double ex = median_ms([] { g_sink = expense_report(g_company, YEAR, {}).size(); }, runs);
    const double ex_ref = median_ms(ref_expenses, runs);
    // Both balance sheet sides run three times instead of nine; keep the two counts equal so that
    // the medians compare.
    const double bs = median_ms([] { g_sink = balance_sheet(g_company, YEAR.to).difference(); }, 3);
    const double bs_ref = median_ms(ref_balance_sheet, 3);
    // Rows and summary are timed together because the reference does both. The 200 here must agree
    // with its LIMIT.
    const double db = median_ms([&] {
        g_sink = daybook::rows(g_company, window, 0, 200).size();
        g_sink = daybook::summary(g_company, window).count;
    }, runs);
    const double db_ref = median_ms(ref_daybook_window, runs);
    std::printf("\n");
    line("account balances, whole year", ab, "hand-written pass over each voucher table", ab_ref);
    line("cash and bank ledger, whole year", lg, "hand-written account rows", lg_ref);
    line("expense report, whole year", ex, "hand-written expense rows", ex_ref);
    line("balance sheet, year end", bs, "hand-written sums and one pass over each line table", bs_ref);
    line("daybook first window with summary", db, "hand-written window of 200 rows and its sums", db_ref);
    return 0;
}
