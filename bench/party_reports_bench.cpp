// The party reports on a busy year: the customer and vendor balances and the ledger of the busiest
// customer from April to December with January to March rolled into the opening, and the profit and
// loss statement of the year, each beside a hand-written SQL over the same rows.
#include "core/db/database.h"
#include "core/reports/party_reports.h"
#include "core/reports/profit_loss.h"
#include "busy_year.h"

#include <QCoreApplication>
#include <QSqlRecord>

using namespace orva;
using namespace orva::reports;
using namespace orva::bench;

namespace {

const Period REST = Period::days(QDate(2026, 4, 1), QDate(2026, 12, 31));

qint64 g_company = 0;
qint64 g_customer = 0;
volatile double g_sink = 0;

// ---- references: the same rows read by plain hand-written SQL, values read and added up

void ref_balances(const char* party_table, const char* doc, const char* party, const char* date, const char* party_type,
                  const char* voucher) {
    Session s(Session::Access::Read);
    const QString start = REST.start(), end = REST.end();
    double sum = 0;
    QSqlQuery p = s.exec(QStringLiteral("SELECT id, name, opening_balance FROM %1 WHERE company_id = ? ORDER BY name, id")
                             .arg(QString::fromLatin1(party_table)),
                         {g_company});
    while (p.next()) sum += p.value(2).toDouble() + p.value(1).toString().size();
    const QString split = QStringLiteral("SUM(CASE WHEN %1 < ? THEN %2 END), SUM(CASE WHEN %1 >= ? THEN %2 END)");
    struct Q {
        QString sql;
        QVariantList params;
    } queries[] = {
        {QStringLiteral("SELECT %1, %2 FROM %3 WHERE company_id = ? AND %4 < ? GROUP BY 1")
             .arg(QString::fromLatin1(party), split.arg(QString::fromLatin1(date), QStringLiteral("total - previous_balance")), QString::fromLatin1(doc),
                  QString::fromLatin1(date)),
         {start, start, g_company, end}},
        {QStringLiteral("SELECT party_id, %1 FROM payment WHERE company_id = ? AND payment_date < ? AND party_type = ? AND voucher_type = ? GROUP BY 1")
             .arg(split.arg(QStringLiteral("payment_date"), QStringLiteral("amount"))),
         {start, start, g_company, end, QString::fromLatin1(party_type), QString::fromLatin1(voucher)}},
        {QStringLiteral("SELECT party_id, voucher_type, %1 FROM creditnote WHERE company_id = ? AND cn_date < ? AND party_type = ? GROUP BY 1, 2")
             .arg(split.arg(QStringLiteral("cn_date"), QStringLiteral("net_amount"))),
         {start, start, g_company, end, QString::fromLatin1(party_type)}},
    };
    for (const Q& q : queries) {
        QSqlQuery r = s.exec(q.sql, q.params);
        while (r.next()) sum += r.value(r.record().count() - 1).toDouble();
    }
    g_sink = sum;
}

void ref_ledger() {
    Session s(Session::Access::Read);
    const QString start = REST.start(), end = REST.end();
    double sum = 0;
    auto read = [&](const QString& sql, const QVariantList& params) {
        QSqlQuery q = s.exec(sql, params);
        while (q.next()) {
            g_sink = q.value(0).toString().size() + q.value(1).toString().size();
            sum += q.value(2).toDouble();
        }
    };
    read(QStringLiteral("SELECT invoice_date, invoice_number, total - previous_balance FROM invoice "
                        "WHERE company_id = ? AND customer_id = ? AND invoice_date >= ? AND invoice_date < ?"),
         {g_company, g_customer, start, end});
    read(QStringLiteral("SELECT payment_date, voucher_number, amount FROM payment WHERE company_id = ? AND party_id = ? "
                        "AND party_type = 'Customer' AND voucher_type = 'Receipt' AND payment_date >= ? AND payment_date < ?"),
         {g_company, g_customer, start, end});
    read(QStringLiteral("SELECT cn_date, cn_number, net_amount FROM creditnote WHERE company_id = ? AND party_id = ? "
                        "AND party_type = 'Customer' AND cn_date >= ? AND cn_date < ?"),
         {g_company, g_customer, start, end});
    for (const char* sql : {"SELECT SUM(total - previous_balance) FROM invoice WHERE company_id = ? AND customer_id = ? AND invoice_date < ?",
                            "SELECT SUM(amount) FROM payment WHERE company_id = ? AND party_id = ? AND party_type = 'Customer' "
                            "AND voucher_type = 'Receipt' AND payment_date < ?",
                            "SELECT SUM(net_amount) FROM creditnote WHERE company_id = ? AND party_id = ? AND party_type = 'Customer' AND cn_date < ?"})
        sum += s.scalar(QString::fromLatin1(sql), {g_company, g_customer, start}).toDouble();
    g_sink = sum;
}

void ref_profit_loss() {
    Session s(Session::Access::Read);
    const QVariantList p{g_company, YEAR.start(), YEAR.end()};
    double sum = 0;
    for (const char* sql : {"SELECT SUM(subtotal - manual_discount) FROM invoice WHERE company_id = ? AND invoice_date >= ? AND invoice_date < ?",
                            "SELECT SUM(subtotal - manual_discount) FROM purchaseinvoice WHERE company_id = ? AND pi_date >= ? AND pi_date < ?",
                            "SELECT SUM(amount) FROM creditnote WHERE company_id = ? AND cn_date >= ? AND cn_date < ? GROUP BY party_type, voucher_type",
                            "SELECT SUM(amount) FROM expense WHERE company_id = ? AND expense_date >= ? AND expense_date < ? GROUP BY expense_category_name"}) {
        QSqlQuery q = s.exec(QString::fromLatin1(sql), p);
        while (q.next()) sum += q.value(0).toDouble();
    }
    g_sink = sum;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    database::use_database_file(busy_year_file());
    database::create_db_and_tables();
    {
        Session s;
        g_company = s.scalar("SELECT id FROM company ORDER BY id LIMIT 1").toLongLong();
        g_customer = s.scalar("SELECT customer_id FROM invoice WHERE company_id = ? GROUP BY customer_id ORDER BY COUNT(*) DESC LIMIT 1",
                              {g_company})
                         .toLongLong();
    }
    const int runs = 9;
    const double cb = median_ms([] { g_sink = party_balances(g_company, PartyType::Customer, REST).size(); }, runs);
    const double cb_ref = median_ms([] { ref_balances("customer", "invoice", "customer_id", "invoice_date", "Customer", "Receipt"); }, runs);
    const double vb = median_ms([] { g_sink = party_balances(g_company, PartyType::Supplier, REST).size(); }, runs);
    const double vb_ref = median_ms([] { ref_balances("supplier", "purchaseinvoice", "supplier_id", "pi_date", "Supplier", "Payment"); }, runs);
    const double lg = median_ms([] { g_sink = party_ledger(g_company, PartyType::Customer, g_customer, REST)->entries.size(); }, runs);
    const double lg_ref = median_ms(ref_ledger, runs);
    const double pl = median_ms([] { g_sink = profit_loss(g_company, YEAR).net_profit(); }, runs);
    const double pl_ref = median_ms(ref_profit_loss, runs);
    std::printf("\n");
    line("customer balances, April to December", cb, "hand-written grouped sums", cb_ref);
    line("vendor balances, April to December", vb, "hand-written grouped sums", vb_ref);
    line("busiest customer's ledger, April to December", lg, "hand-written party rows and sums", lg_ref);
    line("profit and loss, whole year", pl, "hand-written sums", pl_ref);
    return 0;
}
