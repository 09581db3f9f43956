// The party reports on a busy year: the customer and vendor balances and the ledgers of the busiest
// customer and the busiest supplier from April to December, and the profit and loss statement of the
// year, each beside a hand-written computation over the same rows.
#include "core/db/database.h"
#include "core/reports/party_reports.h"
#include "core/reports/profit_loss.h"
#include "busy_year.h"

#include <QCoreApplication>
#include <QSqlRecord>
#include <cstring>
#include <map>
#include <sqlite3.h>
#include <stdexcept>

using namespace orva;
using namespace orva::reports;
using namespace orva::bench;

namespace {

// Picks the parties with the most invoices, checks the hand-written ledgers against the program's,
// then times each report beside its reference. main looks up the company and party ids and keeps
// them in globals, so this has to happen before check_same or any timing. The ledger reference is
// driven by a table of SQL sources per kind of party and runs them through prepared statements
// that outlive the call. The balance and profit references only add up what their queries return,
// and their sums are not compared with the program's figures.
const Period REST = Period::days(QDate(2026, 4, 1), QDate(2026, 12, 31));

// As globals these can be read by the lambdas given to median_ms, which capture nothing. They stay
// 0 until main has looked them up.
qint64 g_company = 0;
qint64 g_customer = 0;
qint64 g_supplier = 0;
// Being volatile, it forces each store to happen, so the compiler cannot drop a computation whose
// result ends here.
volatile double g_sink = 0;

// ---- references: the same rows read by plain hand-written SQL, values read and added up

void ref_balances(const char* party_table, const char* doc, const char* party, const char* date, const char* party_type,
                  const char* voucher) {
    Session s(Session::Access::Read);
    const QString start = REST.start(), end = REST.end();
    double sum = 0;
    // The name's length goes into the sum so that the name is fetched and converted too, not just
    // the balance.
    QSqlQuery p = s.exec(QStringLiteral("SELECT id, name, opening_balance FROM %1 WHERE company_id = ? ORDER BY name, id")
                             .arg(QString::fromLatin1(party_table)),
                         {g_company});
    while (p.next()) sum += p.value(2).toDouble() + p.value(1).toString().size();
    // Splits a sum at one date: rows before it fall in the first column, the others in the second.
    // Both halves bind the start, and their placeholders stand in the SELECT list ahead of the
    // WHERE clause, so each parameter list below begins with start twice, then the company and the
    // end.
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

// The statement of one party as a hand-written program would make it: the party's row, then one
// indexed read per kind of voucher in date order up to the period's end (what lies before the period
// summed into the opening, the rest kept as entries with their local date-times), and the entries
// sorted by time and type. Statements are prepared once and kept, as such a program would keep them.
struct RefEntry {
    QDateTime date;
    QString type, vno, part;
    // One of the two takes the amount; the other stays 0.
    double dr = 0, cr = 0;
};
struct RefStatement {
    // Debits count as positive and credits as negative, for customers and suppliers alike.
    double opening = 0;
    std::vector<RefEntry> entries;
};

// One kind of voucher of a party: date, number, amount and type or particulars, for ?1 company, ?2 party,
// ?3 the period's end, in date order.
struct RefSource {
    // kept() uses this pointer as its key, so it must stay valid for the whole run, as a string
    // literal does.
    const char* sql;
    const char* type;  // the type shown; nullptr: the stored type in column 3
    bool debit;        // the side of the shown type (a stored "Credit Note" is always a credit)
    bool particulars;  // column 3 is the account the money went through
};
struct RefParty {
    const char* party_sql;
    // Brings the stored opening balance to the debit-positive form: a supplier's stored 500 starts
    // the statement at -500, a customer's at 500.
    double opening_sign;
    RefSource sources[3];
};
// The placeholders are numbered, so the party query can mention ?2 before ?1 while ref_ledger
// still binds the company as 1 and the party as 2 in every statement.
const RefParty CUSTOMER_REF{
    "SELECT name, opening_balance FROM customer WHERE id = ?2 AND company_id = ?1",
    1.0,
    {{"SELECT invoice_date, invoice_number, total - previous_balance, NULL FROM invoice WHERE company_id = ?1 "
      "AND customer_id = ?2 AND invoice_date < ?3 ORDER BY invoice_date, id", "Sale Invoice", true, false},
     {"SELECT payment_date, voucher_number, amount, cash_bank_name FROM payment WHERE company_id = ?1 AND party_type = 'Customer' "
      "AND party_id = ?2 AND voucher_type = 'Receipt' AND payment_date < ?3 ORDER BY payment_date, id", "Receipt", false, true},
     {"SELECT cn_date, cn_number, net_amount, voucher_type FROM creditnote WHERE company_id = ?1 AND party_type = 'Customer' "
      "AND party_id = ?2 AND cn_date < ?3 ORDER BY cn_date, id", nullptr, true, false}}};
// The sides are the reverse of the customer's: a purchase invoice is a credit and a payment a
// debit. The credit note source is flagged alike in both tables, because with no fixed type its
// side comes from the stored type and the debit flag is not consulted.
const RefParty SUPPLIER_REF{
    "SELECT name, opening_balance FROM supplier WHERE id = ?2 AND company_id = ?1",
    -1.0,
    {{"SELECT pi_date, pi_number, total - previous_balance, NULL FROM purchaseinvoice WHERE company_id = ?1 "
      "AND supplier_id = ?2 AND pi_date < ?3 ORDER BY pi_date, id", "Purchase Invoice", false, false},
     {"SELECT payment_date, voucher_number, amount, cash_bank_name FROM payment WHERE company_id = ?1 AND party_type = 'Supplier' "
      "AND party_id = ?2 AND voucher_type = 'Payment' AND payment_date < ?3 ORDER BY payment_date, id", "Payment", true, true},
     {"SELECT cn_date, cn_number, net_amount, voucher_type FROM creditnote WHERE company_id = ?1 AND party_type = 'Supplier' "
      "AND party_id = ?2 AND cn_date < ?3 ORDER BY cn_date, id", nullptr, true, false}}};

// Prepares a statement on first use and afterwards returns the same one, looked up by the address
// of the SQL and not by its text. The connection is not part of the key, so every call must pass
// the one the statement was prepared on. The reset makes a statement that has already been stepped
// ready for new bindings, which SQLite refuses while it is still running.
sqlite3_stmt* kept(sqlite3* db, const char* sql) {
    static std::map<const char*, sqlite3_stmt*> statements;  // one connection: the main thread's
    sqlite3_stmt*& st = statements[sql];
    if (!st && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_reset(st);
    return st;
}

// Copies the text, since SQLite's pointer is valid only until the statement is stepped or reset. A
// NULL column gives a null pointer and length 0, hence a null string.
QString column_text(sqlite3_stmt* st, int c) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
}

// "YYYY-MM-DD HH:MM:SS.ffffff" as a local date-time to the millisecond.
QDateTime stored_time(const char* t) {
    // Reads len digits from position at, without checking that they are digits: "04" gives 0, then
    // 0 * 10 + 4 = 4.
    auto n = [t](int at, int len) {
        int v = 0;
        for (int i = at; i < at + len; ++i) v = v * 10 + (t[i] - '0');
        return v;
    };
    // The positions are fixed, so the text needs at least 23 characters. "2026-04-01
    // 09:05:07.123456" gives 1 April 2026, 09:05:07.123; the last three digits are dropped.
    return QDateTime(QDate(n(0, 4), n(5, 2), n(8, 2)), QTime(n(11, 2), n(14, 2), n(17, 2), n(20, 3)));
}

RefStatement ref_ledger(const RefParty& party, qint64 party_id) {
    Session s(Session::Access::Read);
    sqlite3* db = database::sqlite_handle(s.connection());
    const QByteArray start = REST.start().toUtf8(), end = REST.end().toUtf8();
    RefStatement st;
    sqlite3_stmt* p = kept(db, party.party_sql);
    sqlite3_bind_int64(p, 1, g_company);
    sqlite3_bind_int64(p, 2, party_id);
    if (sqlite3_step(p) != SQLITE_ROW) throw std::runtime_error("no such party");
    const QString name = column_text(p, 0);
    st.opening = party.opening_sign * sqlite3_column_double(p, 1);
    // This statement stops at its first row instead of running to its end, so it is reset here to
    // avoid staying open during the reads below. The name has been copied by now.
    sqlite3_reset(p);
    for (const RefSource& src : party.sources) {
        sqlite3_stmt* q = kept(db, src.sql);
        sqlite3_bind_int64(q, 1, g_company);
        sqlite3_bind_int64(q, 2, party_id);
        // SQLITE_STATIC makes SQLite keep the pointer without copying the text, so end has to live
        // until the loop is over. The next use of the statement binds its own text before
        // stepping.
        sqlite3_bind_text(q, 3, end.constData(), int(end.size()), SQLITE_STATIC);
        while (sqlite3_step(q) == SQLITE_ROW) {
            const char* date = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
            // With a stored type, anything other than "Credit Note" counts as a debit.
            const bool debit = src.type ? src.debit : std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(q, 3)), "Credit Note") != 0;
            const double amount = sqlite3_column_double(q, 2);
            // Zero-padded dates written from year down to fraction sort as text in time order, so
            // strcmp is enough. A row exactly at the start belongs to the period.
            if (std::strcmp(date, start.constData()) < 0) {
                // For a supplier with a stored opening of 500, an earlier purchase of 200 and an
                // earlier payment of 300, this runs -500, -700, -400.
                st.opening += debit ? amount : -amount;
                continue;
            }
            RefEntry e;
            e.date = stored_time(date);
            e.type = src.type ? QString::fromLatin1(src.type) : column_text(q, 3);
            e.vno = column_text(q, 1);
            e.part = src.particulars ? column_text(q, 3) : name;
            (debit ? e.dr : e.cr) = amount;
            st.entries.push_back(std::move(e));
        }
    }
    // At equal times the type decides, so "Receipt" comes before "Sale Invoice". Entries equal in
    // both keep the order they were read in, which the queries fix by date and id; an unstable
    // sort could swap them and make check_same fail.
    std::stable_sort(st.entries.begin(), st.entries.end(), [](const RefEntry& x, const RefEntry& y) {
        return x.date != y.date ? x.date < y.date : x.type < y.type;
    });
    return st;
}

// The floor under the statement: the party's rows of the period read and added up, nothing built.
void plain_ledger_read(const RefParty& party, qint64 party_id) {
    Session s(Session::Access::Read);
    sqlite3* db = database::sqlite_handle(s.connection());
    const QByteArray end = REST.end().toUtf8();
    double sum = 0;
    // Uses the same kept statements as ref_ledger, so both read the same rows, including those
    // before the start, as the SQL bounds only the end. Adding amounts and text lengths makes
    // SQLite deliver the columns without any QString or date being built.
    for (const RefSource& src : party.sources) {
        sqlite3_stmt* q = kept(db, src.sql);
        sqlite3_bind_int64(q, 1, g_company);
        sqlite3_bind_int64(q, 2, party_id);
        sqlite3_bind_text(q, 3, end.constData(), int(end.size()), SQLITE_STATIC);
        while (sqlite3_step(q) == SQLITE_ROW) sum += sqlite3_column_double(q, 2) + sqlite3_column_bytes(q, 0) + sqlite3_column_bytes(q, 1);
    }
    g_sink = sum;
}

// The reference must give the program's statement, or its time means nothing.
void check_same(PartyType type, qint64 party_id, const RefParty& party) {
    const auto got = party_ledger(g_company, type, party_id, REST);
    const RefStatement want = ref_ledger(party, party_id);
    // The sizes are compared before the loop indexes both lists. Amounts must match exactly, with
    // no tolerance, so even adding the same values in another order in ref_ledger could make the
    // check fail by rounding.
    bool same = got && got->opening == want.opening && got->entries.size() == want.entries.size();
    for (size_t i = 0; same && i < want.entries.size(); ++i) {
        const PartyEntry& e = got->entries[i];
        const RefEntry& w = want.entries[i];
        same = e.date == w.date && e.type == w.type && e.vno == w.vno && e.part == w.part && e.dr == w.dr && e.cr == w.cr;
    }
    if (!same) {
        std::fprintf(stderr, "the reference statement differs from the program's (party %lld)\n", static_cast<long long>(party_id));
        std::exit(1);
    }
}

void ref_profit_loss() {
    Session s(Session::Access::Read);
    // All four queries take these three values in this order, with the end itself excluded.
    const QVariantList p{g_company, YEAR.start(), YEAR.end()};
    double sum = 0;
    // The grouped queries return several rows, the others one, which is NULL and counts as 0 when
    // nothing matches. The figures are simply added up, not netted into a profit.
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
    // The file has to be chosen before the tables are created and the first session is opened.
    database::use_database_file(busy_year_file());
    database::create_db_and_tables();
    {
        Session s;
        g_company = s.scalar("SELECT id FROM company ORDER BY id LIMIT 1").toLongLong();
        // Busiest means most invoices over all the company's rows, not just those from April on.
        g_customer = s.scalar("SELECT customer_id FROM invoice WHERE company_id = ? GROUP BY customer_id ORDER BY COUNT(*) DESC LIMIT 1",
                              {g_company})
                         .toLongLong();
        g_supplier = s.scalar("SELECT supplier_id FROM purchaseinvoice WHERE company_id = ? GROUP BY supplier_id ORDER BY COUNT(*) DESC "
                              "LIMIT 1",
                              {g_company})
                         .toLongLong();
    }
    // Besides comparing, these calls prepare every statement the ledger references use, so
    // preparation does not fall into the timings below.
    check_same(PartyType::Customer, g_customer, CUSTOMER_REF);
    check_same(PartyType::Supplier, g_supplier, SUPPLIER_REF);
    const int runs = 9;
    const double cb = median_ms([] { g_sink = party_balances(g_company, PartyType::Customer, REST).size(); }, runs);
    const double cb_ref = median_ms([] { ref_balances("customer", "invoice", "customer_id", "invoice_date", "Customer", "Receipt"); }, runs);
    const double vb = median_ms([] { g_sink = party_balances(g_company, PartyType::Supplier, REST).size(); }, runs);
    const double vb_ref = median_ms([] { ref_balances("supplier", "purchaseinvoice", "supplier_id", "pi_date", "Supplier", "Payment"); }, runs);
    // The result is dereferenced without a test because check_same has already obtained a
    // statement for the same arguments and would have ended the program otherwise.
    const double lg = median_ms([] { g_sink = party_ledger(g_company, PartyType::Customer, g_customer, REST)->entries.size(); }, runs);
    const double lg_ref = median_ms([] { g_sink = ref_ledger(CUSTOMER_REF, g_customer).entries.size(); }, runs);
    const double lg_floor = median_ms([] { plain_ledger_read(CUSTOMER_REF, g_customer); }, runs);
    const double sl = median_ms([] { g_sink = party_ledger(g_company, PartyType::Supplier, g_supplier, REST)->entries.size(); }, runs);
    const double sl_ref = median_ms([] { g_sink = ref_ledger(SUPPLIER_REF, g_supplier).entries.size(); }, runs);
    const double sl_floor = median_ms([] { plain_ledger_read(SUPPLIER_REF, g_supplier); }, runs);
    const double pl = median_ms([] { g_sink = profit_loss(g_company, YEAR).net_profit(); }, runs);
    const double pl_ref = median_ms(ref_profit_loss, runs);
    std::printf("\n");
    line("customer balances, April to December", cb, "hand-written grouped sums", cb_ref);
    line("vendor balances, April to December", vb, "hand-written grouped sums", vb_ref);
    line("busiest customer's ledger, April to December", lg, "hand-written statement", lg_ref);
    line("busiest customer's ledger, April to December", lg, "plain read of the party's rows (the floor)", lg_floor);
    line("busiest supplier's ledger, April to December", sl, "hand-written statement", sl_ref);
    line("busiest supplier's ledger, April to December", sl, "plain read of the party's rows (the floor)", sl_floor);
    line("profit and loss, whole year", pl, "hand-written sums", pl_ref);
    return 0;
}
