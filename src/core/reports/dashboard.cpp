/*
 * Computes the figures of a company's dashboard and turns them into the texts and scales its cards
 * and charts show. One entry function opens a single read session and passes it to the query
 * helpers, which keep no state of their own; their results are gathered in one Figures value. The
 * remaining functions work on those figures or on single values and never touch the database, so
 * they can be called repeatedly once the figures exist. Balances and rankings cover the whole
 * history, while the sales and purchase sums and the daily series are bounded by dates derived
 * from the `today` passed in.
 */
#include "core/reports/dashboard.h"

#include "core/stock/batchsystem.h"
#include "core/db/database.h"
#include "core/common/money.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace orva::dashboard {
namespace {

using database::Session;

// Bound as query parameters and compared with the voucher_type and party_type columns, so the
// spelling must match the stored text. A value that differs matches no row, and its sum silently
// becomes zero.
const QString RECEIPT = QStringLiteral("Receipt");
const QString PAYMENT = QStringLiteral("Payment");
const QString CUSTOMER = QStringLiteral("Customer");
const QString SUPPLIER = QStringLiteral("Supplier");
const QString CREDIT_NOTE = QStringLiteral("Credit Note");
const QString DEBIT_NOTE = QStringLiteral("Debit Note");

// Dates are bound as "YYYY-MM-DD": stored date-times compare as text, and a bare date sorts before
// every time of that day, so ">= day AND < next day" is exactly that day.
QVariant day_text(const QDate& d) { return db::date_to_text(d); }

// Sums one column over from <= date < until. Table and column names are spliced into the SQL
// because they cannot be bound, so pass only names written in the code; the company and the dates
// are bound.
double sum_in_range(Session& s, const QString& table, const QString& date_col, const QString& total_col,
                    qint64 company_id, const QDate& from, const QDate& until) {
    // SUM over no rows is NULL; COALESCE turns an empty range into 0.
    const QString sql = QStringLiteral("SELECT COALESCE(SUM(%3), 0) FROM \"%1\" WHERE company_id = ? AND %2 >= ? AND %2 < ?")
                            .arg(table, date_col, total_col);
    return s.scalar(sql, {company_id, day_text(from), day_text(until)}).toDouble();
}

// Both fields are magnitudes, zero or more; the side that calls decides which of them is owed to
// the company.
struct SignedSums {
    double positive = 0.0;
    double negative_magnitude = 0.0;
};

// The whole-history sums below read their tables straight through (NOT INDEXED): when most rows
// are the company's, hopping through the company index row by row costs several times a plain scan.

// Splits the party balances of one side into what is owed to the company and what it owes.
SignedSums split_balances(Session& s, const QString& balances_sql, const QVariantList& params) {
    // The inner query must name its balance column b. The wrapper adds no placeholders, so params
    // holds just the inner query's values in their order. Balances of 500, -200 and 300 give 800
    // and 200: parties are split one by one and never netted against each other.
    QSqlQuery q = s.exec(QStringLiteral("SELECT COALESCE(SUM(CASE WHEN b > 0 THEN b ELSE 0 END), 0), "
                                        "COALESCE(SUM(CASE WHEN b < 0 THEN -b ELSE 0 END), 0) FROM (") +
                             balances_sql + QStringLiteral(")"),
                         params);
    SignedSums out;
    if (q.next()) {
        out.positive = q.value(0).toDouble();
        out.negative_magnitude = q.value(1).toDouble();
    }
    return out;
}

// A positive balance is owed by the customer: an opening of 100, invoices of 1000, debit notes of
// 50, receipts of 600 and credit notes of 150 leave 400. Each table is summed per customer before
// the join; joining the raw rows would pair every invoice with every receipt and count amounts
// several times.
SignedSums customer_balances(Session& s, qint64 cid) {
    const QString sql = QStringLiteral(
        "SELECT COALESCE(c.opening_balance, 0) + COALESCE(inv.t, 0) + COALESCE(n.dn, 0) - COALESCE(r.t, 0) "
        "       - COALESCE(n.cn, 0) AS b "
        "FROM customer c "
        "LEFT JOIN (SELECT customer_id AS pid, SUM(total) AS t FROM invoice NOT INDEXED WHERE company_id = ? "
        "           GROUP BY customer_id) inv ON inv.pid = c.id "
        "LEFT JOIN (SELECT party_id AS pid, SUM(CASE WHEN voucher_type = ? THEN net_amount ELSE 0 END) AS dn, "
        "                  SUM(CASE WHEN voucher_type = ? THEN net_amount ELSE 0 END) AS cn "
        "           FROM creditnote NOT INDEXED WHERE company_id = ? AND party_type = ? GROUP BY party_id) n ON n.pid = c.id "
        "LEFT JOIN (SELECT party_id AS pid, SUM(amount) AS t FROM payment NOT INDEXED "
        "           WHERE company_id = ? AND voucher_type = ? AND party_type = ? GROUP BY party_id) r ON r.pid = c.id "
        "WHERE c.company_id = ?");
    // Values follow the order of the question marks in the text, not the logical order: the two
    // voucher types stand in a select list, so they come before that subquery's company id.
    return split_balances(s, sql, {cid, DEBIT_NOTE, CREDIT_NOTE, cid, CUSTOMER, cid, RECEIPT, CUSTOMER, cid});
}

// The sign is the reverse of the customer side: a positive balance is owed to the supplier. An
// opening of 200 with purchases of 1000, payments of 700 and notes of 100 leaves 400 to pay.
SignedSums supplier_balances(Session& s, qint64 cid) {
    // Every supplier note lowers what is owed to the supplier, credit and debit alike.
    const QString sql = QStringLiteral(
        "SELECT COALESCE(su.opening_balance, 0) + COALESCE(pi.t, 0) - COALESCE(p.t, 0) - COALESCE(n.t, 0) AS b "
        "FROM supplier su "
        "LEFT JOIN (SELECT supplier_id AS pid, SUM(total) AS t FROM purchaseinvoice NOT INDEXED WHERE company_id = ? "
        "           GROUP BY supplier_id) pi ON pi.pid = su.id "
        "LEFT JOIN (SELECT party_id AS pid, SUM(amount) AS t FROM payment NOT INDEXED "
        "           WHERE company_id = ? AND voucher_type = ? AND party_type = ? GROUP BY party_id) p ON p.pid = su.id "
        "LEFT JOIN (SELECT party_id AS pid, SUM(net_amount) AS t FROM creditnote NOT INDEXED "
        "           WHERE company_id = ? AND party_type = ? GROUP BY party_id) n ON n.pid = su.id "
        "WHERE su.company_id = ?");
    return split_balances(s, sql, {cid, cid, PAYMENT, SUPPLIER, cid, SUPPLIER, cid});
}

// Balance per account over the whole history, with no date limit. Transfers are summed twice, once
// by receiving and once by paying account, so moving 500 between two of the company's accounts
// leaves their combined balance unchanged. Accounts without movements keep their opening balance,
// since the joins are outer and missing sums count as 0.
std::vector<AccountBalance> account_balances(Session& s, qint64 cid) {
    // Receipts and payments move the account whatever party they name.
    QSqlQuery q = s.exec(
        QStringLiteral(
            "SELECT a.id, a.name, a.account_type, "
            "       COALESCE(a.opening_balance, 0) + COALESCE(p.rin, 0) + COALESCE(tin.t, 0) - COALESCE(p.pout, 0) "
            "       - COALESCE(tout.t, 0) - COALESCE(e.t, 0) "
            "FROM cashbank a "
            "LEFT JOIN (SELECT cash_bank_id AS aid, SUM(CASE WHEN voucher_type = ? THEN amount ELSE 0 END) AS rin, "
            "                  SUM(CASE WHEN voucher_type = ? THEN amount ELSE 0 END) AS pout "
            "           FROM payment NOT INDEXED WHERE company_id = ? GROUP BY cash_bank_id) p ON p.aid = a.id "
            "LEFT JOIN (SELECT to_account_id AS aid, SUM(amount) AS t FROM fundtransfer NOT INDEXED WHERE company_id = ? "
            "           GROUP BY to_account_id) tin ON tin.aid = a.id "
            "LEFT JOIN (SELECT from_account_id AS aid, SUM(amount) AS t FROM fundtransfer NOT INDEXED WHERE company_id = ? "
            "           GROUP BY from_account_id) tout ON tout.aid = a.id "
            "LEFT JOIN (SELECT paid_from_account_id AS aid, SUM(net_amount) AS t FROM expense NOT INDEXED WHERE company_id = ? "
            "           GROUP BY paid_from_account_id) e ON e.aid = a.id "
            "WHERE a.company_id = ? ORDER BY a.id"),
        {RECEIPT, PAYMENT, cid, cid, cid, cid, cid});
    std::vector<AccountBalance> out;
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble()});
    return out;
}

// Returns exactly DAILY_DAYS entries, oldest first and ending with today, with 0 for days that
// have no invoice.
std::vector<DayTotal> daily_totals(Session& s, qint64 cid, const QDate& today) {
    // Today is itself one of the days, hence the minus one: a span of 7 days ending on the 10th
    // starts on the 4th.
    const QDate first = today.addDays(-(DAILY_DAYS - 1));
    std::map<QDate, double> by_day;
    // The first ten characters of the stored date-time are its day, so invoices made at different
    // times of one day fall into one group. The upper bound leaves out invoices dated after today.
    QSqlQuery q = s.exec(QStringLiteral("SELECT substr(invoice_date, 1, 10) AS d, SUM(total) FROM invoice "
                                        "WHERE company_id = ? AND invoice_date >= ? AND invoice_date < ? GROUP BY d"),
                         {cid, day_text(first), day_text(today.addDays(1))});
    while (q.next()) by_day[QDate::fromString(q.value(0).toString(), Qt::ISODate)] += q.value(1).toDouble();
    std::vector<DayTotal> out;
    // Walks the calendar rather than the query's rows, which hold only days with sales; otherwise
    // the chart would lose its empty days.
    for (int i = 0; i < DAILY_DAYS; ++i) {
        const QDate d = first.addDays(i);
        auto it = by_day.find(d);
        out.push_back({d, it == by_day.end() ? 0.0 : it->second});
    }
    return out;
}

// Ranks by revenue over all invoices, whose totals are grouped before the customer's name is
// looked up. The outer join keeps revenue whose customer row is not found in this company; such a
// row comes back with exists false and an empty name.
std::vector<CustomerRevenue> top_customers(Session& s, qint64 cid) {
    // Equal revenues keep the order in which the customers first appear among the invoices.
    QSqlQuery q = s.exec(
        QStringLiteral("SELECT r.customer_id, r.revenue, c.name, c.id IS NOT NULL "
                       "FROM (SELECT customer_id, SUM(total) AS revenue, MIN(id) AS first_id FROM invoice NOT INDEXED "
                       "      WHERE company_id = ? GROUP BY customer_id) r "
                       "LEFT JOIN customer c ON c.id = r.customer_id AND c.company_id = ? "
                       "ORDER BY r.revenue DESC, r.first_id ASC LIMIT ?"),
        {cid, cid, TOP_CUSTOMERS});
    std::vector<CustomerRevenue> out;
    while (q.next()) {
        CustomerRevenue c;
        c.customer_id = q.value(0).toLongLong();
        c.revenue = q.value(1).toDouble();
        c.exists = q.value(3).toBool();
        c.name = c.exists ? q.value(2).toString() : QString();
        out.push_back(c);
    }
    return out;
}

// Latest invoice date first; invoices with the same stored date-time are ordered by ascending id,
// which keeps the list stable between reads. Items are counted in a subquery, so an invoice
// without items still appears, with a count of 0.
std::vector<RecentSale> recent_sales(Session& s, qint64 cid) {
    QSqlQuery q = s.exec(
        QStringLiteral("SELECT i.id, i.invoice_number, c.name, i.invoice_date, i.total, "
                       "       (SELECT COUNT(*) FROM invoiceitem it WHERE it.invoice_id = i.id) "
                       "FROM invoice i LEFT JOIN customer c ON c.id = i.customer_id AND c.company_id = ? "
                       "WHERE i.company_id = ? ORDER BY i.invoice_date DESC, i.id ASC LIMIT ?"),
        {cid, cid, RECENT_SALES});
    std::vector<RecentSale> out;
    while (q.next()) {
        RecentSale r;
        r.invoice_id = q.value(0).toLongLong();
        r.invoice_number = q.value(1).toString();
        r.customer_name = q.value(2).isNull() ? QString() : q.value(2).toString();
        r.invoice_date = db::datetime_from_text(q.value(3).toString());
        r.total = q.value(4).toDouble();
        r.item_count = q.value(5).toLongLong();
        out.push_back(r);
    }
    return out;
}

// Picks the products at or below the limit, lowest stock first, and only then reads names for the
// few that are shown. product_count serves to tell a company without products from a failed stock
// read.
std::vector<LowStockProduct> low_stock(Session& s, qint64 cid, qint64 product_count) {
    std::vector<std::pair<double, qint64>> low;
    // The shared stock figures of every product, read inside this session.
    const QHash<qint64, double> all = batchsystem::get_all_products_stock(cid, &s);
    // The stock reader answers a failed read with no figures at all; shown as such, it would read
    // "All products in stock".
    if (all.isEmpty() && product_count > 0) throw database::DbError("the stock figures could not be read");
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        if (*it <= LOW_STOCK_LIMIT) low.push_back({*it, it.key()});
    // Pairs compare by stock, then by id, so equal stocks have a fixed order although the hash is
    // walked in no defined one. Negative stock comes first.
    std::sort(low.begin(), low.end());
    if (low.size() > size_t(LOW_STOCK_ROWS)) low.resize(LOW_STOCK_ROWS);
    // Without this return the query below would be built with an empty IN list.
    if (low.empty()) return {};

    QStringList marks;
    // The company id goes first because its placeholder precedes the IN list; the ids then follow,
    // one per mark.
    QVariantList params{cid};
    for (const auto& [stock, id] : low) {
        marks << QStringLiteral("?");
        params << id;
    }
    // The IN query returns rows in no promised order, so names are kept by id and the result is
    // built by walking `low`, which preserves the stock order. An id without a product row gets an
    // empty name and code.
    std::map<qint64, std::pair<QString, QString>> names;
    QSqlQuery q = s.exec(QStringLiteral("SELECT id, name, code FROM product WHERE company_id = ? AND id IN (%1)")
                             .arg(marks.join(QStringLiteral(", "))),
                         params);
    while (q.next()) names[q.value(0).toLongLong()] = {q.value(1).toString(), q.value(2).toString()};

    std::vector<LowStockProduct> out;
    for (const auto& [stock, id] : low) out.push_back({id, names[id].first, names[id].second, stock});
    return out;
}

}  // namespace

// Runs every query through the one session. The product count must be read before low_stock, which
// relies on it; a DbError raised there passes to the caller and no partial figures are returned.
Figures compute(qint64 company_id, const QDate& today) {
    Session s(Session::Access::Read);  // reads only: never waits for a writer
    Figures f;
    // `today` must be a valid date. On 15 December the bounds are 1 December and 1 January of the
    // next year; addMonths carries the year over.
    const QDate month_start(today.year(), today.month(), 1);
    const QDate next_month = month_start.addMonths(1);

    f.today_sales = sum_in_range(s, "invoice", "invoice_date", "total", company_id, today, today.addDays(1));
    // The month ends where the next one begins: documents dated later do not belong to this month.
    f.month_sales = sum_in_range(s, "invoice", "invoice_date", "total", company_id, month_start, next_month);
    f.month_purchases = sum_in_range(s, "purchaseinvoice", "pi_date", "total", company_id, month_start, next_month);

    // Example: customers owe 800 and are owed 200, suppliers are owed 500 and owe 50. Receivable
    // is then 800 + 50 = 850 and payable 200 + 500 = 700.
    const SignedSums customers = customer_balances(s, company_id);
    const SignedSums suppliers = supplier_balances(s, company_id);
    // A supplier paid in advance owes the company, and a customer in credit is owed by it.
    f.total_receivable = customers.positive + suppliers.negative_magnitude;
    f.total_payable = customers.negative_magnitude + suppliers.positive;

    f.accounts = account_balances(s, company_id);
    for (const auto& a : f.accounts) f.cash_bank_balance += a.balance;

    const QString by_company = QStringLiteral("company_id = ?");
    f.customer_count = database::count<Customer>(s, by_company, {company_id});
    f.product_count = database::count<Product>(s, by_company, {company_id});
    f.invoice_count = database::count<Invoice>(s, by_company, {company_id});

    f.daily = daily_totals(s, company_id, today);
    f.top_customers = top_customers(s, company_id);
    f.recent_sales = recent_sales(s, company_id);
    f.low_stock = low_stock(s, company_id, f.product_count);
    return f;
}

// Formats the figures in a fixed order. Amounts go through money_text, while counts use a bare
// "%1", which prints the digits without currency or grouping; arg returns a new string, so the one
// template serves all three counts.
std::vector<Card> cards(const Figures& f) {
    const QString plain_count = QStringLiteral("%1");
    return {
        {QStringLiteral("Today's Sales"), money_text(f.today_sales), QStringLiteral("#1b5e20"), 9},
        {QStringLiteral("This Month Sales"), money_text(f.month_sales), QStringLiteral("#1a237e"), 9},
        {QStringLiteral("Total Receivable"), money_text(f.total_receivable), QStringLiteral("#e65100"), 5},
        {QStringLiteral("Total Payable"), money_text(f.total_payable), QStringLiteral("#b71c1c"), 26},
        {QStringLiteral("Cash & Bank Balance"), money_text(f.cash_bank_balance), QStringLiteral("#1b5e20"), 28},
        {QStringLiteral("Total Customers"), plain_count.arg(f.customer_count), QStringLiteral("#4a148c"), 5},
        {QStringLiteral("Total Products"), plain_count.arg(f.product_count), QStringLiteral("#006064"), 1},
        {QStringLiteral("Total Invoices"), plain_count.arg(f.invoice_count), QStringLiteral("#37474f"), 9},
    };
}

// Greets by the first word of the full name, so "Ann Lee" gives "Welcome back, Ann!". A full name
// that is empty or only spaces falls back to the username.
QString welcome_text(const QString& full_name, const QString& username, bool has_user) {
    if (!has_user) return QStringLiteral("Welcome back!");
    // Skipping empty parts matters for a name with leading spaces, whose first part would
    // otherwise be an empty string.
    const QStringList words = full_name.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return QStringLiteral("Welcome back, %1!").arg(words.isEmpty() ? username : words.first());
}

// The flag is true for profit, and a net of exactly zero counts as profit. A loss is shown by its
// word and a positive amount: a net of -250 is formatted from 250.
Badge month_badge(const Figures& f) {
    // Judged on the rounded net, so equal sales and purchases never read "Loss: ₹0.00".
    const double net = round2(f.month_net());
    if (net >= 0) return {true, QStringLiteral("Profit: ") + money_text(net)};
    return {false, QStringLiteral("Loss: ") + money_text(-net)};
}

// The English locale is fixed so that the month names do not follow the system language: the fifth
// of March reads "05 Mar".
QString day_label(const QDate& d) { return QLocale(QLocale::English).toString(d, QStringLiteral("dd MMM")); }

// Leaves 30% of headroom above the highest day: a top of 1000 gives 1300. The floor of 1 keeps the
// axis from collapsing to zero height when no day has sales, giving 1.3.
double daily_axis_max(const Figures& f) {
    double top = 0.0;
    for (const auto& d : f.daily) top = std::max(top, d.total);
    return 1.3 * std::max(top, 1.0);
}

// One scale for both sales and purchases, so their bars are comparable: 800 and 400 give 1000, and
// two zeros give 1.25.
double month_axis_max(const Figures& f) { return 1.25 * std::max({f.month_sales, f.month_purchases, 1.0}); }

// Has no floor, unlike the other two scales: it returns 0 when there are no customers or none has
// positive revenue.
double customer_axis_max(const Figures& f) {
    double top = 0.0;
    for (const auto& c : f.top_customers) top = std::max(top, c.revenue);
    return 1.2 * top;
}

// A customer that was not found is shown by id, such as "#42"; names are cut to 16 characters.
QString customer_label(const CustomerRevenue& c) {
    if (!c.exists) return QStringLiteral("#%1").arg(c.customer_id);
    return c.name.left(16);
}

QString stock_text(double stock) { return grouped(stock, 1); }

// Shows the day only; an invalid date-time gives an empty text.
QString sale_date_text(const QDateTime& dt) { return dt.date().toString(QStringLiteral("dd-MM-yyyy")); }

}  // namespace orva::dashboard
