// The money reports for a whole busy year (100,000 invoices with a million lines, purchases,
// receipts, payments, notes, transfers and expenses), each beside a hand-written SQL over the same
// rows, and the daybook's first window.
#include "core/db/database.h"
#include "core/reports/books.h"
#include "core/reports/daybook.h"
#include "generated_file.h"
#include "timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace orva;
using namespace orva::reports;

namespace {

using bench::median_ms;
const auto line = bench::ratio_line;

constexpr int GENERATOR_VERSION = 1;
constexpr int CUSTOMERS = 2000, SUPPLIERS = 300, PRODUCTS = 10000;
constexpr int INVOICES = 100000, LINES = 10, PURCHASES = 10000, PURCHASE_LINES = 5;
constexpr int RECEIPTS = 50000, PAYMENTS = 10000, NOTES = 2000, TRANSFERS = 1000, EXPENSES = 5000;
const Period YEAR = Period::days(QDate(2026, 1, 1), QDate(2026, 12, 31));

qint64 g_company = 0;
qint64 g_account = 0;

QDateTime moment(std::mt19937& rng) {
    std::uniform_int_distribution<int> day(0, 364), secs(0, 86399);
    return QDateTime(QDate(2026, 1, 1).addDays(day(rng)), QTime(0, 0).addSecs(secs(rng)));
}

void generate(const QString& path) {
    database::use_database_file(path);
    database::create_db_and_tables();
    std::mt19937 rng(20261226);
    std::uniform_real_distribution<double> money(50.0, 5000.0), qty(1.0, 20.0);
    std::uniform_int_distribution<int> customer(1, CUSTOMERS), supplier(1, SUPPLIERS), product(1, PRODUCTS), account(0, 2),
        unit(0, 1);
    Session s;
    Company company;
    company.name = QStringLiteral("Bench Traders");
    const qint64 cid = database::insert(s, company);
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
            c.opening_balance = 250.0;
            c.company_id = cid;
            ins.add(c);
        }
        database::BulkInsert<Supplier> sup(s);
        for (int i = 0; i < SUPPLIERS; ++i) {
            Supplier c;
            c.name = QStringLiteral("Supplier %1").arg(i);
            c.company_id = cid;
            sup.add(c);
        }
        database::BulkInsert<Product> prod(s);
        database::BulkInsert<ProductMultiUnit> conv(s);
        for (int i = 0; i < PRODUCTS; ++i) {
            Product p;
            p.name = QStringLiteral("Product %1").arg(i);
            p.code = QStringLiteral("%1").arg(100000000 + i);
            p.opening_stock_qty = 500.0;
            p.purchase_rate_ex_gst = 20.0 + i % 50;
            p.base_unit_id = units[0];
            p.company_id = cid;
            const qint64 pid = prod.add(p);
            if (i % 5 == 0) {
                ProductMultiUnit m;
                m.product_id = pid;
                m.unit_id = units[1];
                m.conversion_rate = 12;
                conv.add(m);
            }
        }
    }
    {
        database::BulkInsert<Invoice> head(s);
        database::BulkInsert<InvoiceItem> line(s);
        for (int i = 0; i < INVOICES; ++i) {
            Invoice inv;
            inv.invoice_number = QStringLiteral("INV-%1").arg(i + 1);
            inv.customer_id = customer(rng);
            inv.invoice_date = moment(rng);
            inv.subtotal = money(rng);
            inv.tax = inv.subtotal * 0.18;
            inv.total = inv.subtotal + inv.tax;
            inv.company_id = cid;
            const qint64 id = head.add(inv);
            for (int l = 0; l < LINES; ++l) {
                InvoiceItem it;
                it.invoice_id = id;
                it.product_id = product(rng);
                it.unit_id = units[size_t(unit(rng))];
                it.quantity = qty(rng) / 10;
                line.add(it);
            }
        }
        database::BulkInsert<PurchaseInvoice> phead(s);
        database::BulkInsert<PurchaseInvoiceItem> pline(s);
        for (int i = 0; i < PURCHASES; ++i) {
            PurchaseInvoice pi;
            pi.pi_number = QStringLiteral("PUR-%1").arg(i + 1);
            pi.supplier_id = supplier(rng);
            pi.pi_date = moment(rng);
            pi.subtotal = money(rng) * 4;
            pi.tax = pi.subtotal * 0.18;
            pi.total = pi.subtotal + pi.tax;
            pi.company_id = cid;
            const qint64 id = phead.add(pi);
            for (int l = 0; l < PURCHASE_LINES; ++l) {
                PurchaseInvoiceItem it;
                it.pi_id = id;
                it.product_id = product(rng);
                it.unit_id = units[0];
                it.quantity = qty(rng);
                pline.add(it);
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
            p.party_name = QStringLiteral("party %1").arg(p.party_id);
            p.cash_bank_id = accounts[size_t(account(rng))];
            p.cash_bank_name = QStringLiteral("account");
            p.amount = money(rng);
            p.payment_date = moment(rng);
            p.company_id = cid;
            ins.add(p);
        }
        database::BulkInsert<CreditNote> nh(s);
        database::BulkInsert<CreditNoteItem> nl(s);
        for (int i = 0; i < NOTES; ++i) {
            CreditNote n;
            n.cn_number = QStringLiteral("N-%1").arg(i + 1);
            n.voucher_type = i % 2 ? QStringLiteral("Credit Note") : QStringLiteral("Debit Note");
            n.note_type = i % 4 < 2 ? QStringLiteral("Products") : QStringLiteral("Amount");
            n.party_type = i % 3 ? QStringLiteral("Customer") : QStringLiteral("Supplier");
            n.party_id = n.party_type == QLatin1String("Customer") ? customer(rng) : supplier(rng);
            n.party_name = QStringLiteral("party");
            n.cn_date = moment(rng);
            n.amount = money(rng) / 10;
            n.net_amount = n.amount;
            n.company_id = cid;
            const qint64 id = nh.add(n);
            if (n.note_type == QLatin1String("Products")) {
                CreditNoteItem it;
                it.cn_id = id;
                it.product_id = product(rng);
                it.unit_id = units[0];
                it.quantity = qty(rng);
                nl.add(it);
            }
        }
        database::BulkInsert<FundTransfer> tr(s);
        for (int i = 0; i < TRANSFERS; ++i) {
            FundTransfer t;
            t.voucher_number = QStringLiteral("CTR-%1").arg(i + 1);
            t.from_account_id = accounts[size_t(i % 3)];
            t.to_account_id = accounts[size_t((i + 1) % 3)];
            t.from_account_name = QStringLiteral("from");
            t.to_account_name = QStringLiteral("to");
            t.amount = money(rng);
            t.transfer_date = moment(rng);
            t.company_id = cid;
            tr.add(t);
        }
        database::BulkInsert<Expense> ex(s);
        for (int i = 0; i < EXPENSES; ++i) {
            Expense e;
            e.voucher_number = QStringLiteral("EXP-%1").arg(i + 1);
            e.paid_from_account_id = accounts[size_t(account(rng))];
            e.paid_from_account_name = QStringLiteral("account");
            e.expense_category_name = QStringLiteral("Rent");
            e.amount = money(rng) / 5;
            e.tax_amount = e.amount * 0.18;
            e.net_amount = e.amount + e.tax_amount;
            e.expense_date = moment(rng);
            e.company_id = cid;
            ex.add(e);
        }
    }
    s.commit();
}

volatile double g_sink = 0;

// ---- references: the same rows read by plain hand-written SQL, values read and added up

void ref_account_balances() {
    Session s;
    const QVariantList p{g_company, YEAR.start(), YEAR.end()};
    double sum = 0;
    for (const char* sql :
         {"SELECT cash_bank_id, voucher_type, SUM(amount) FROM payment WHERE company_id = ? AND payment_date >= ? AND payment_date < ? GROUP BY 1, 2",
          "SELECT to_account_id, from_account_id, SUM(amount) FROM fundtransfer WHERE company_id = ? AND transfer_date >= ? AND transfer_date < ? GROUP BY 1, 2",
          "SELECT paid_from_account_id, 0, SUM(net_amount) FROM expense WHERE company_id = ? AND expense_date >= ? AND expense_date < ? GROUP BY 1"}) {
        QSqlQuery q = s.exec(QString::fromLatin1(sql), p);
        while (q.next()) sum += q.value(2).toDouble();
    }
    g_sink = sum;
}

void ref_ledger() {
    Session s;
    double sum = 0;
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
        g_sink = q.value(1).toString().size() + q.value(2).toString().size() + q.value(4).toString().size();
        sum += q.value(8).toDouble();
    }
    g_sink = sum;
}

void ref_balance_sheet() {
    Session s;
    const QString end = YEAR.end();
    double sum = 0;
    for (const char* sql : {
             "SELECT SUM(total - previous_balance) + SUM(tax) + SUM(tcs_amount) FROM invoice WHERE company_id = ? AND invoice_date < ?",
             "SELECT SUM(total - previous_balance) + SUM(tax) + SUM(tcs_amount) FROM purchaseinvoice WHERE company_id = ? AND pi_date < ?",
             "SELECT SUM(amount) FROM payment WHERE company_id = ? AND payment_date < ? GROUP BY cash_bank_id, voucher_type, party_type",
             "SELECT SUM(net_amount) FROM creditnote WHERE company_id = ? AND cn_date < ? GROUP BY voucher_type, party_type",
             "SELECT SUM(amount) FROM fundtransfer WHERE company_id = ? AND transfer_date < ? GROUP BY to_account_id, from_account_id",
             "SELECT SUM(net_amount) FROM expense WHERE company_id = ? AND expense_date < ? GROUP BY paid_from_account_id",
             "SELECT li.product_id, li.unit_id, SUM(li.quantity) FROM invoice h JOIN invoiceitem li ON li.invoice_id = h.id "
             "WHERE h.company_id = ? AND h.invoice_date < ? GROUP BY 1, 2",
             "SELECT li.product_id, li.unit_id, SUM(li.quantity) FROM purchaseinvoice h JOIN purchaseinvoiceitem li ON li.pi_id = h.id "
             "WHERE h.company_id = ? AND h.pi_date < ? GROUP BY 1, 2",
             "SELECT li.product_id, li.unit_id, SUM(li.quantity) FROM creditnote h JOIN creditnoteitem li ON li.cn_id = h.id "
             "WHERE h.company_id = ? AND h.cn_date < ? GROUP BY 1, 2"}) {
        QSqlQuery q = s.exec(QString::fromLatin1(sql), {g_company, end});
        while (q.next()) sum += q.value(q.record().count() - 1).toDouble();
    }
    g_sink = sum;
}

void ref_daybook_window() {
    Session s;
    QStringList parts;
    QVariantList params;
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
        parts << QStringLiteral("SELECT * FROM (SELECT id, %2 AS dt, %3 AS num, %4 AS amount FROM %1 WHERE company_id = ? AND %2 >= ? AND %2 < ? "
                                "ORDER BY %2 DESC LIMIT 200)")
                     .arg(QString::fromLatin1(t.table), QString::fromLatin1(t.date), QString::fromLatin1(t.number),
                          QString::fromLatin1(t.amount));
        params << g_company << since << YEAR.end();
    }
    QSqlQuery q = s.exec(QStringLiteral("SELECT * FROM (%1) ORDER BY dt DESC LIMIT 200").arg(parts.join(QStringLiteral(" UNION ALL "))),
                         params);
    double sum = 0;
    while (q.next()) sum += q.value(3).toDouble();
    // And the window's count and sums, as its summary strip needs them.
    for (const T& t : tables) {
        QSqlQuery c = s.exec(QStringLiteral("SELECT COUNT(*), SUM(%3), MIN(%2), MAX(%2) FROM %1 WHERE company_id = ? AND %2 >= ? AND %2 < ?")
                                 .arg(QString::fromLatin1(t.table), QString::fromLatin1(t.date), QString::fromLatin1(t.amount)),
                             {g_company, since, YEAR.end()});
        if (c.next()) sum += c.value(1).toDouble();
    }
    g_sink = sum;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString path = bench::generated_file(QStringLiteral("orva_books_reports_bench"), GENERATOR_VERSION, generate);
    database::use_database_file(path);
    database::create_db_and_tables();
    {
        Session s;
        g_company = s.scalar("SELECT id FROM company ORDER BY id LIMIT 1").toLongLong();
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
    const double bs = median_ms([] { g_sink = balance_sheet(g_company, YEAR.to).difference(); }, 3);
    const double bs_ref = median_ms(ref_balance_sheet, 3);
    const double db = median_ms([&] {
        g_sink = daybook::rows(g_company, window, 0, 200).size();
        g_sink = daybook::summary(g_company, window).count;
    }, runs);
    const double db_ref = median_ms(ref_daybook_window, runs);
    std::printf("\n");
    line("account balances, whole year", ab, "hand-written grouped sums", ab_ref);
    line("cash and bank ledger, whole year", lg, "hand-written account rows", lg_ref);
    line("expense report, whole year", ex, "hand-written expense rows", ex_ref);
    line("balance sheet, year end", bs, "hand-written sums and stock lines", bs_ref);
    line("daybook first window with summary", db, "hand-written window of 200 rows and its sums", db_ref);
    return 0;
}
