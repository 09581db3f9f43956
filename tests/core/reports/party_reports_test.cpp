// The party balances, the party ledger and the profit and loss statement: small hand-made books
// whose figures are worked out by hand, and a generated year with history before the period whose
// openings, closings, running balances and statement are summed here from the records themselves.
#include "core/catalog/workbook.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "core/reports/party_reports.h"
#include "core/reports/profit_loss.h"
#include "support/books_year.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using namespace orva;
using namespace orva::reports;
using orva::testing::BooksYear;
using orva::testing::DbTest;

namespace {

// Tolerance for figures that went through sums of doubles. It is far below the hundredth that the
// reports print, so a wrong cent still fails. Figures that must be exact are compared with
// EXPECT_DOUBLE_EQ instead.
constexpr double EPS = 1e-6;
// Both days belong to the period: a voucher at 23:59:59.999 on 30 June counts, one at midnight on
// 1 July does not. The hand-made books and the generated year are both tested against this one
// quarter, so moving it changes the expected figures of nearly every test.
const Period Q2 = Period::days(QDate(2026, 4, 1), QDate(2026, 6, 30));

// A time in 2026. With only month and day given it is 10:00, so two such vouchers on one day share
// their time and a ledger orders them by type text.
QDateTime at(int m, int d, int h = 10, int min = 0, int s = 0, int ms = 0) { return QDateTime(QDate(2026, m, d), QTime(h, min, s, ms)); }

// A few parties of one company written by hand, and a second company whose records share their ids.
class SmallBooks : public DbTest {
protected:
    // The company under test and the one whose records must not leak into its reports; both are
    // set in SetUp.
    qint64 cid = 0, other = 0;
    std::map<QString, qint64> ids;
    // The helpers insert through this session, while the reports take a company id and no session.
    // A test therefore commits it before it calls a report.
    Session s;

    // The companies come first because every later record stores the id of one of them.
    void SetUp() override {
        Company c;
        c.name = QStringLiteral("Small Traders");
        cid = database::insert(s, c);
        Company o;
        o.name = QStringLiteral("Elsewhere");
        other = database::insert(s, o);
    }
    // A positive opening means that the customer owes the company; a negative one is credit the
    // customer holds. Returns the new id, which vouchers refer to.
    qint64 customer(const QString& name, double opening) {
        Customer c;
        c.name = name;
        c.opening_balance = opening;
        c.company_id = cid;
        return ids[name] = database::insert(s, c);
    }
    // A positive opening means that the company owes the supplier, the reverse of a customer's.
    // Suppliers are numbered apart from customers, so an id alone does not tell which kind of
    // party it names.
    qint64 supplier(const QString& name, double opening) {
        Supplier c;
        c.name = name;
        c.opening_balance = opening;
        c.company_id = cid;
        return ids[name] = database::insert(s, c);
    }
    // `previous` is the part of `total` that was already owed and is carried on the document, so
    // the invoice adds total - previous to the balance. A `company` of 0 stands for the company
    // under test; passing `other` stores a record that its reports must skip.
    void invoice(qint64 party, double total, const QDateTime& when, double previous = 0, qint64 company = 0) {
        Invoice i;
        i.invoice_number = QStringLiteral("INV%1").arg(++n_);
        i.customer_id = party;
        i.total = total;
        i.previous_balance = previous;
        i.invoice_date = when;
        i.company_id = company ? company : cid;
        database::insert(s, i);
    }
    // As for invoices, `total` includes `previous`, and only the difference is new debt to the
    // supplier.
    void purchase(qint64 party, double total, const QDateTime& when, double previous = 0) {
        PurchaseInvoice i;
        i.pi_number = QStringLiteral("PUR%1").arg(++n_);
        i.supplier_id = party;
        i.total = total;
        i.previous_balance = previous;
        i.pi_date = when;
        i.company_id = cid;
        database::insert(s, i);
    }
    // The voucher type and the party kind are free of each other, so a test can also store pairs
    // the balances ignore, such as a Payment to a customer. The party name is stored as "x", which
    // no expected figure or text contains: a report that showed it would fail.
    void voucher(const char* type, const char* party_type, qint64 party, double amount, const QDateTime& when,
                 const QString& account = QStringLiteral("Main Bank"), qint64 company = 0) {
        Payment p;
        p.voucher_number = QStringLiteral("V%1").arg(++n_);
        p.voucher_type = QString::fromLatin1(type);
        p.party_type = QString::fromLatin1(party_type);
        p.party_id = party;
        p.party_name = QStringLiteral("x");
        p.cash_bank_name = account;
        p.amount = amount;
        p.payment_date = when;
        p.company_id = company ? company : cid;
        database::insert(s, p);
    }
    // Sets amount and net_amount to the same figure. The balances are checked against the net
    // amount and the profit and loss against the amount, so a note written here serves both.
    void note(const char* type, const char* party_type, qint64 party, double net, const QDateTime& when, qint64 company = 0) {
        CreditNote n;
        n.cn_number = QStringLiteral("N%1").arg(++n_);
        n.voucher_type = QString::fromLatin1(type);
        n.note_type = QStringLiteral("Amount");
        n.party_type = QString::fromLatin1(party_type);
        n.party_id = party;
        n.party_name = QStringLiteral("x");
        n.amount = net;
        n.net_amount = net;
        n.cn_date = when;
        n.company_id = company ? company : cid;
        database::insert(s, n);
    }
    // Runs the whole balance report and picks one row by name. If there is none, the test is
    // marked failed but goes on with an empty row, so the comparisons that follow may fail as
    // well.
    PartyBalanceRow row_of(PartyType t, const QString& name, const Period& p = Q2) {
        for (const auto& r : party_balances(cid, t, p))
            if (r.name == name) return r;
        ADD_FAILURE() << "no row " << name.toStdString();
        return {};
    }

private:
    // One counter for every kind of document, raised before use, so no two records made by the
    // helpers in a test share a number.
    int n_ = 0;
};

TEST_F(SmallBooks, BalancesRollForwardCountNotesByPartyAndLeaveOutPreviousBalances) {
    // Stored only to take the same id in the supplier table that the first customer takes in the
    // customer table.
    const qint64 z = supplier(QStringLiteral("Zed Supplies"), 0);
    const qint64 a = customer(QStringLiteral("Atra Foods"), 1000);
    invoice(a, 2000, at(4, 5));
    invoice(a, 3300, at(5, 5), 300);  // carries 300 already owed: counts 3,000
    voucher("Receipt", "Customer", a, 3000, at(5, 6));
    note("Credit Note", "Customer", a, 500, at(5, 7));
    note("Debit Note", "Customer", a, 200, at(5, 8));
    // Counted nowhere: a payment to the customer, the customer's id under the supplier kind, and
    // another company's records on the same id.
    voucher("Payment", "Customer", a, 50, at(5, 9));
    // Without equal ids the supplier note below would be left out for its id alone, and the test
    // would not show that the party kind is compared too.
    ASSERT_EQ(z, a);
    note("Credit Note", "Supplier", a, 70, at(5, 9));
    invoice(a, 999, at(5, 9), 0, other);
    voucher("Receipt", "Customer", a, 999, at(5, 9), QStringLiteral("Cash"), other);

    // Owed at the end: 2,000 + 10,000 - 9,000 + 500 - 1,000 = 2,500. The receipt of 40 from the
    // supplier enters no column.
    const qint64 v = supplier(QStringLiteral("City Traders"), 2000);
    purchase(v, 10000, at(4, 2));
    voucher("Payment", "Supplier", v, 9000, at(4, 3));
    note("Credit Note", "Supplier", v, 500, at(4, 4));  // raises what the company owes
    note("Debit Note", "Supplier", v, 1000, at(4, 4));
    voucher("Receipt", "Supplier", v, 40, at(4, 4));

    // History before the period and the period's edges.
    const qint64 h = customer(QStringLiteral("History Co"), 100);
    invoice(h, 400, at(3, 31, 23, 59, 59, 999));  // the day before: in the opening
    voucher("Receipt", "Customer", h, 150, at(2, 10));
    note("Debit Note", "Customer", h, 20, at(1, 5));
    invoice(h, 250, at(6, 30, 23, 59, 59, 999));  // the To day's last instant: in the period
    invoice(h, 1000, at(7, 1, 0, 0));             // the next day: nowhere
    // No vouchers at all and an opening below zero: the party still gets a row, and its closing is
    // its opening.
    customer(QStringLiteral("Quiet"), -75);
    s.commit();

    const auto rows = party_balances(cid, PartyType::Customer, Q2);
    // The three customers only; the two suppliers in the same books are not listed.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, QStringLiteral("Atra Foods"));  // code order
    EXPECT_EQ(rows[1].name, QStringLiteral("History Co"));

    // Expected figures of one row. A customer closes at opening + main - pay - cn + dn: 1,000 +
    // 5,000 - 3,000 - 500 + 200 = 2,700. For a supplier the two notes change sign. The closing
    // then goes whole to one side: a customer at -75 has nothing receivable and 75 payable.
    struct Case {
        PartyType type;
        const char* name;
        double opening, main, pay, cn, dn, closing, receivable, payable;
        const char* status;
    } cases[] = {
        {PartyType::Customer, "Atra Foods", 1000, 5000, 3000, 500, 200, 2700, 2700, 0, "Outstanding Receivable"},
        {PartyType::Supplier, "City Traders", 2000, 10000, 9000, 500, 1000, 2500, 0, 2500, "Outstanding Payable"},
        {PartyType::Customer, "History Co", 100 + 400 - 150 + 20, 250, 0, 0, 0, 620, 620, 0, "Outstanding Receivable"},
        {PartyType::Customer, "Quiet", -75, 0, 0, 0, 0, -75, 0, 75, "Credit"},
    };
    for (const Case& c : cases) {
        const auto r = row_of(c.type, QString::fromLatin1(c.name));
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(r.opening, c.opening, EPS);
        EXPECT_NEAR(r.main, c.main, EPS);
        EXPECT_NEAR(r.pay, c.pay, EPS);
        EXPECT_NEAR(r.cn, c.cn, EPS);
        EXPECT_NEAR(r.dn, c.dn, EPS);
        EXPECT_NEAR(r.closing, c.closing, EPS);
        EXPECT_NEAR(receivable_of(r, c.type), c.receivable, EPS);
        EXPECT_NEAR(payable_of(r, c.type), c.payable, EPS);
        EXPECT_EQ(party_status(r, c.type), QString::fromLatin1(c.status));
    }
    // A From day after the To day selects nothing in the period and keeps the rolled opening.
    const auto empty = row_of(PartyType::Customer, QStringLiteral("History Co"), Period::days(QDate(2026, 4, 1), QDate(2026, 3, 1)));
    // The opening follows the From day alone, so everything before 1 April still rolls in: 100 +
    // 400 - 150 + 20 = 370. The 250 of 30 June is after the To day and is gone from both figures.
    EXPECT_NEAR(empty.main, 0, EPS);
    EXPECT_NEAR(empty.closing, empty.opening, EPS);
    EXPECT_NEAR(empty.opening, 370, EPS);
}

// The amounts cancel on paper, but 100.10, 200.20 and 300.30 have no exact binary form and their
// sum ends a hair below zero. The test pins that the status and the printed text go by the raw
// sign, with no rounding to zero first.
TEST_F(SmallBooks, AClosingABinaryFractionBelowZeroIsCreditNotSettled) {
    const qint64 a = customer(QStringLiteral("Fraction"), 0);
    invoice(a, 100.10, at(4, 5));
    invoice(a, 200.20, at(4, 6));
    voucher("Receipt", "Customer", a, 300.30, at(4, 7));
    s.commit();
    const auto r = row_of(PartyType::Customer, QStringLiteral("Fraction"));
    EXPECT_LT(r.closing, 0.0);
    EXPECT_EQ(fmt_dash(r.closing), QStringLiteral("-0.00"));
    EXPECT_EQ(party_status(r, PartyType::Customer), QStringLiteral("Credit"));
    // A closing below zero, however small, is not a balance for the filter, so the party is listed
    // under NoBalance although its status reads Credit.
    EXPECT_TRUE(filter_balances({r}, {}, BalanceShow::WithBalance).empty());
    EXPECT_EQ(filter_balances({r}, {}, BalanceShow::NoBalance).size(), 1u);
}

TEST_F(SmallBooks, FiltersMatchAnywhereIgnoringCaseAndByClosing) {
    // Filled by position: id, name, five figures left at zero, then the closing, which is the only
    // figure the filter is tested on. A field added to the row type in between would shift the
    // closings.
    std::vector<PartyBalanceRow> rows = {{1, QStringLiteral("City Traders"), 0, 0, 0, 0, 0, 10},
                                         {2, QStringLiteral("Atra Foods"), 0, 0, 0, 0, 0, 0},
                                         {3, QStringLiteral("Bolt"), 0, 0, 0, 0, 0, -5}};
    // Keeps the order of the rows, so the comparisons below also check that filtering does not
    // reorder them.
    auto names = [](const std::vector<PartyBalanceRow>& v) {
        QStringList out;
        for (const auto& r : v) out << r.name;
        return out;
    };
    // The search text is trimmed and matched inside the name in any case: "TRA" is in "City
    // Traders" and in "Atra Foods" but not in "Bolt".
    EXPECT_EQ(names(filter_balances(rows, QStringLiteral("  TRA "), BalanceShow::All)),
              (QStringList{QStringLiteral("City Traders"), QStringLiteral("Atra Foods")}));
    // An empty search text lets every name through, so here the closing alone decides. Only 10 is
    // above zero; 0 and -5 both fall under NoBalance below.
    EXPECT_EQ(names(filter_balances(rows, {}, BalanceShow::WithBalance)), QStringList{QStringLiteral("City Traders")});
    EXPECT_EQ(names(filter_balances(rows, {}, BalanceShow::NoBalance)), (QStringList{QStringLiteral("Atra Foods"), QStringLiteral("Bolt")}));
}

TEST_F(SmallBooks, LedgerRunsFromTheRolledOpeningInTimeThenTypeOrder) {
    const qint64 a = customer(QStringLiteral("Atra Foods"), 1000);
    invoice(a, 300, at(3, 1));  // before: opening 1,300
    // Counts 650 - 150 = 500, which brings the opening of the quarter to 1,800.
    invoice(a, 650, at(3, 10), 150);
    invoice(a, 500, at(4, 10));
    // A voucher stored with an empty account name is expected to show "Cash" in the ledger. Its
    // hour, 11:00, puts it before the two vouchers of 15:00 on the same day.
    voucher("Receipt", "Customer", a, 700, at(4, 12, 11), QStringLiteral(""));
    voucher("Receipt", "Customer", a, 10, at(4, 12, 15));
    note("Credit Note", "Customer", a, 100, at(4, 12, 15));  // before the receipt of the same time
    note("Debit Note", "Customer", a, 40, at(4, 13));
    invoice(a, 5, at(4, 14), 0, other);  // another company's record on the same id

    const qint64 v = supplier(QStringLiteral("City Traders"), 1000);
    purchase(v, 100, at(2, 1));  // before: owed 1,100
    purchase(v, 500, at(4, 2));
    // Pays more than the 1,100 brought forward but less than the 1,600 then owed, so the running
    // balance comes close to zero without crossing it: -1,600 + 1,500 = -100.
    voucher("Payment", "Supplier", v, 1500, at(4, 3), QStringLiteral("Cash in Hand"));
    note("Debit Note", "Supplier", v, 60, at(4, 4));
    note("Credit Note", "Supplier", v, 25, at(4, 5));
    s.commit();

    const auto c = party_ledger(cid, PartyType::Customer, a, Q2);
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->opening, 1000 + 300 + 500, EPS);
    // One expected ledger line and the balance after it. `part` is the cash or bank account for
    // receipts and payments and the party's own name for documents and notes.
    struct Entry {
        const char* type;
        const char* part;
        double dr, cr, balance;
    };
    // Adds up the debits less the credits from the statement's opening and compares the balance
    // after each line, then the closing. The same sum serves both kinds of party because both
    // ledgers are debit-positive. ASSERT_EQ leaves only this lambda, so a wrong entry count does
    // not stop the test itself.
    auto check = [](const PartyStatement& st, const std::vector<Entry>& want) {
        ASSERT_EQ(st.entries.size(), want.size());
        double balance = st.opening;
        for (size_t i = 0; i < want.size(); ++i) {
            const PartyEntry& e = st.entries[i];
            balance += e.dr - e.cr;
            SCOPED_TRACE(i);
            EXPECT_EQ(e.type, QString::fromLatin1(want[i].type));
            EXPECT_EQ(e.part, QString::fromUtf8(want[i].part));
            EXPECT_NEAR(e.dr, want[i].dr, EPS);
            EXPECT_NEAR(e.cr, want[i].cr, EPS);
            EXPECT_NEAR(balance, want[i].balance, EPS);
        }
        EXPECT_NEAR(st.closing(), balance, EPS);
    };
    check(*c, {{"Sale Invoice", "Atra Foods", 500, 0, 2300},
               {"Receipt", "Cash", 0, 700, 1600},
               {"Credit Note", "Atra Foods", 0, 100, 1500},
               {"Receipt", "Main Bank", 0, 10, 1490},
               {"Debit Note", "Atra Foods", 40, 0, 1530}});
    // Debits 500 + 40 and credits 700 + 100 + 10; with the opening, 1,800 + 540 - 810 = 1,530, the
    // last balance above.
    EXPECT_NEAR(c->total_dr(), 540, EPS);
    EXPECT_NEAR(c->total_cr(), 810, EPS);

    // A supplier's statement is debit-positive: what the company owes stands below zero; its debit
    // note lowers that and its credit note raises it.
    const auto sp = party_ledger(cid, PartyType::Supplier, v, Q2);
    ASSERT_TRUE(sp);
    EXPECT_NEAR(sp->opening, -1100, EPS);
    check(*sp, {{"Purchase Invoice", "City Traders", 0, 500, -1600},
                {"Payment", "Cash in Hand", 1500, 0, -100},
                {"Debit Note", "City Traders", 60, 0, -40},
                {"Credit Note", "City Traders", 0, 25, -65}});
    // The balance report closes where the ledger does, in its own sign.
    EXPECT_NEAR(row_of(PartyType::Supplier, QStringLiteral("City Traders")).closing, 65, EPS);
    // A customer has the same sign in both reports, while the supplier above turns from -65 in the
    // ledger to 65 in the balances.
    EXPECT_NEAR(row_of(PartyType::Customer, QStringLiteral("Atra Foods")).closing, 1530, EPS);

    // Another company's party, or a customer id asked for as a supplier, is no party here.
    EXPECT_FALSE(party_ledger(other, PartyType::Customer, a, Q2));
    // The plain id of the customer would not do here: the supplier table counts its own ids, so
    // the same number can belong to City Traders. Adding 100 gives an id that no supplier has.
    EXPECT_FALSE(party_ledger(cid, PartyType::Supplier, a + 100, Q2));
    EXPECT_EQ(ledger_file_name(PartyType::Customer, QStringLiteral("City Traders"), QDate(2026, 12, 26)),
              QStringLiteral("customer_ledger_City_Traders_2026-12-26.xlsx"));
    // The slash and the colon become hyphens and the space an underscore, so the party's name
    // cannot break the file name. The next case shows that an empty name is replaced by "party".
    EXPECT_EQ(ledger_file_name(PartyType::Supplier, QStringLiteral("A/B: Co"), QDate(2026, 12, 26)),
              QStringLiteral("supplier_ledger_A-B-_Co_2026-12-26.xlsx"));
    EXPECT_EQ(ledger_file_name(PartyType::Supplier, QString(), QDate(2026, 12, 26)), QStringLiteral("supplier_ledger_party_2026-12-26.xlsx"));
}

// Each kind of voucher of either kind of party, stored at the edges of the second quarter: what lies
// before it rolls into the opening, what lies inside is an entry, what lies after counts nowhere. The
// same vouchers seen through a period that ends before it starts, and through one without a first day.
TEST_F(SmallBooks, LedgerPutsEveryKindOfVoucherOnItsSideOfThePeriodEdges) {
    // Where a voucher must end up: summed into the opening, listed as an entry, or in neither.
    enum Place { Opening, Entry, Nowhere };
    // One stored time as text, with its expected place in each of the three periods tested.
    struct Time {
        const char* stored;
        Place in_q2, in_empty, up_to_june;
    };
    // The bare dates must count as midnight. As text "2026-04-01" sorts before "2026-04-01
    // 00:00:00.000000", so a plain text comparison with a bound that carries a time would put it
    // on the wrong side. The times rise down the table, and the two equal ones are stored in this
    // order, so the expected entries can be gathered in table order.
    const Time times[] = {
        {"2026-03-31 23:59:59.999999", Opening, Opening, Entry},
        {"2026-04-01", Entry, Opening, Entry},
        {"2026-04-01 00:00:00.000000", Entry, Opening, Entry},
        {"2026-06-30 23:59:59.999999", Entry, Opening, Entry},
        {"2026-07-01", Nowhere, Nowhere, Nowhere},
        {"2026-07-01 00:00:00.000000", Nowhere, Nowhere, Nowhere},
    };
    // One kind of voucher: the table and date column where its time is rewritten, the helper call
    // that stores it, and the side of the ledger it belongs on.
    struct Kind {
        PartyType party;
        const char* table;
        const char* date;
        const char* number;
        std::function<void(qint64 party, double amount)> add;
        double sign;  // +1: a debit, -1: a credit
    };
    // Only a first date to insert with, replaced at once by the stored text under test. The
    // lambdas below hold it by reference, so it has to live as long as they do.
    const QDateTime somewhen = at(5, 1);
    // The signs are those of the ledger, debit-positive for both kinds of party. A Debit Note is
    // therefore +1 and a Credit Note -1 for customers and suppliers alike, while an invoice and a
    // purchase are opposite, as are a receipt and a payment.
    const Kind kinds[] = {
        {PartyType::Customer, "invoice", "invoice_date", "invoice_number", [&](qint64 p, double v) { invoice(p, v, somewhen); }, 1},
        {PartyType::Customer, "payment", "payment_date", "voucher_number",
         [&](qint64 p, double v) { voucher("Receipt", "Customer", p, v, somewhen); }, -1},
        {PartyType::Customer, "creditnote", "cn_date", "cn_number", [&](qint64 p, double v) { note("Credit Note", "Customer", p, v, somewhen); }, -1},
        {PartyType::Customer, "creditnote", "cn_date", "cn_number", [&](qint64 p, double v) { note("Debit Note", "Customer", p, v, somewhen); }, 1},
        {PartyType::Supplier, "purchaseinvoice", "pi_date", "pi_number", [&](qint64 p, double v) { purchase(p, v, somewhen); }, -1},
        {PartyType::Supplier, "payment", "payment_date", "voucher_number",
         [&](qint64 p, double v) { voucher("Payment", "Supplier", p, v, somewhen); }, 1},
        {PartyType::Supplier, "creditnote", "cn_date", "cn_number", [&](qint64 p, double v) { note("Debit Note", "Supplier", p, v, somewhen); }, 1},
        {PartyType::Supplier, "creditnote", "cn_date", "cn_number", [&](qint64 p, double v) { note("Credit Note", "Supplier", p, v, somewhen); }, -1},
    };
    std::vector<qint64> parties;
    for (size_t k = 0; k < std::size(kinds); ++k) {
        const Kind& kind = kinds[k];
        const QString name = QStringLiteral("Party %1").arg(k);
        // Each kind gets a party of its own, so a ledger holds six vouchers of a single kind. The
        // opening of 0 leaves nothing in the ledger's opening but what rolled into it.
        const qint64 party = kind.party == PartyType::Customer ? customer(name, 0) : supplier(name, 0);
        // Kept in step with the table of kinds: parties[k] belongs to kinds[k].
        parties.push_back(party);
        // Amounts 1, 10, 100, ... tell in a sum which vouchers it holds; each is moved to its stored time.
        for (size_t t = 0; t < std::size(times); ++t) {
            // The amount for time t is 10 to the power t: 1 for the last instant of March, 1,000
            // for the last of June. An opening of 1,111 thus holds exactly the first four
            // vouchers.
            kind.add(party, std::pow(10.0, double(t)));
            // The row just inserted has the highest id of its table. The time is written as text
            // because a QDateTime stops at milliseconds and could produce neither the microseconds
            // nor the bare dates. Table and column names cannot be bound as parameters, so they
            // are put into the statement itself.
            s.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = (SELECT MAX(id) FROM %1)").arg(kind.table, kind.date),
                   {QString::fromLatin1(times[t].stored)});
        }
    }
    s.commit();

    // The member pointer picks the column of the time table that holds the expected places for
    // that period, so one loop serves all three.
    const struct {
        const char* name;
        Period period;
        Place Time::*place;
    } periods[] = {{"second quarter", Q2, &Time::in_q2},
                   {"a period ending before it starts", Period::days(QDate(2026, 7, 1), QDate(2026, 6, 30)), &Time::in_empty},
                   {"up to the end of June", Period::up_to(QDate(2026, 6, 30)), &Time::up_to_june}};
    for (const auto& p : periods)
        for (size_t k = 0; k < std::size(kinds); ++k) {
            SCOPED_TRACE(std::string(p.name) + ", kind " + std::to_string(k));
            const auto st = party_ledger(cid, kinds[k].party, parties[k], p.period);
            ASSERT_TRUE(st);
            // The expected figures for one kind and period. For a sale invoice in the second
            // quarter: opening 1, entries 10, 100 and 1,000. For the period that ends before it
            // starts: opening 1,111 and no entries. Without a first day: opening 0 and four
            // entries, as nothing can lie before it.
            double opening = 0;
            std::vector<double> entries;
            for (size_t t = 0; t < std::size(times); ++t) {
                const double v = std::pow(10.0, double(t));
                if (times[t].*p.place == Opening) opening += kinds[k].sign * v;
                if (times[t].*p.place == Entry) entries.push_back(v);
            }
            // Compared as exact doubles, since sums of whole powers of ten of this size carry no
            // rounding.
            EXPECT_DOUBLE_EQ(st->opening, opening);
            ASSERT_EQ(st->entries.size(), entries.size());
            for (size_t i = 0; i < entries.size(); ++i) {
                const PartyEntry& e = st->entries[i];
                // The amount must stand on the side its sign names, and the other side must be
                // exactly zero.
                EXPECT_DOUBLE_EQ(kinds[k].sign > 0 ? e.dr : e.cr, entries[i]) << i;
                EXPECT_EQ(kinds[k].sign > 0 ? e.cr : e.dr, 0.0) << i;
            }
        }
}

// Vouchers stored within the same millisecond show at the same time: they keep the order of their
// type text and then of their records, whatever their finer stored digits say.
TEST_F(SmallBooks, LedgerKeepsVouchersOfOneMillisecondInTypeThenRecordOrder) {
    // The amounts 1, 2, 4 and 8 serve as names for the vouchers when the order is read back below.
    const qint64 a = customer(QStringLiteral("Atra Foods"), 0);
    voucher("Receipt", "Customer", a, 1, at(5, 1));
    voucher("Receipt", "Customer", a, 2, at(5, 1));
    note("Credit Note", "Customer", a, 4, at(5, 1));
    invoice(a, 8, at(5, 1));
    // Ordered by these digits the vouchers would come as 8, 2, 4, 1. Cut to milliseconds all four
    // are equal, and type and record order must decide.
    const char* stored[] = {"2026-05-01 10:00:00.000900", "2026-05-01 10:00:00.000100", "2026-05-01 10:00:00.000500",
                            "2026-05-01 10:00:00.000000"};
    const char* tables[][2] = {{"payment", "payment_date"}, {"payment", "payment_date"}, {"creditnote", "cn_date"}, {"invoice", "invoice_date"}};
    // Both receipts are in the payment table, so the first is reached by the lowest id and the
    // second by the highest. The note and the invoice are alone in their tables, where either
    // would find them.
    for (int i = 0; i < 4; ++i)
        s.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = (SELECT %3(id) FROM %1)")
                   .arg(tables[i][0], tables[i][1], i == 0 ? QStringLiteral("MIN") : QStringLiteral("MAX")),
               {QString::fromLatin1(stored[i])});
    s.commit();

    const auto st = party_ledger(cid, PartyType::Customer, a, Q2);
    ASSERT_TRUE(st);
    std::vector<double> amounts;
    // One side of each entry is zero, so the sum of both is the amount whichever side it stands
    // on.
    for (const auto& e : st->entries) amounts.push_back(e.dr + e.cr);
    EXPECT_EQ(amounts, (std::vector<double>{4, 1, 2, 8}));  // Credit Note, Receipt (by record), Sale Invoice
}

TEST_F(SmallBooks, ProfitLossNetsReturnsByPartyAndManualDiscounts) {
    // The number is made from the time, so two sales in this test need different times. The tax of
    // 18 % goes into the total but must not reach the revenue, which is subtotal less manual
    // discount.
    auto sale = [&](double subtotal, double discount, const QDateTime& when) {
        Invoice i;
        i.invoice_number = QStringLiteral("S%1").arg(when.toMSecsSinceEpoch());
        i.subtotal = subtotal;
        i.manual_discount = discount;
        i.tax = subtotal * 0.18;
        i.total = subtotal - discount + i.tax;
        i.invoice_date = when;
        i.company_id = cid;
        database::insert(s, i);
    };
    // A purchase counts in the same way as a sale: 6,500 - 500 gives the 6,000 of gross purchases.
    auto buy = [&](double subtotal, double discount, const QDateTime& when) {
        PurchaseInvoice i;
        i.pi_number = QStringLiteral("P%1").arg(when.toMSecsSinceEpoch());
        i.subtotal = subtotal;
        i.manual_discount = discount;
        i.total = subtotal - discount;
        i.pi_date = when;
        i.company_id = cid;
        database::insert(s, i);
    };
    // A null head leaves the category name unset, while an empty one stores an empty name. Both
    // occur below, and both must be counted under the general head.
    auto spend = [&](const QString& head, double amount, const QDateTime& when) {
        Expense e;
        e.voucher_number = QStringLiteral("E%1").arg(when.toMSecsSinceEpoch());
        if (!head.isNull()) e.expense_category_name = head;
        e.amount = amount;
        e.tax_amount = amount * 0.18;  // never counted
        e.net_amount = amount + e.tax_amount;
        e.expense_date = when;
        e.company_id = cid;
        database::insert(s, e);
    };
    sale(6000, 0, at(4, 1, 0, 0));
    sale(4500, 500, at(6, 30, 23, 59, 59, 999));
    sale(777, 0, at(3, 31, 23, 59, 59, 999));  // the day before: nowhere
    // No customer or supplier is stored in this test: the statement sorts notes by the kind of
    // party written on them and needs no party record. Sales returns are 1,000 - 100 = 900 and
    // purchase returns 500 - 200 = 300.
    note("Credit Note", "Customer", 1, 1000, at(5, 1));
    note("Debit Note", "Customer", 1, 100, at(5, 2));   // raises the sales
    buy(6500, 500, at(4, 9));
    note("Debit Note", "Supplier", 1, 500, at(5, 3));
    note("Credit Note", "Supplier", 1, 200, at(5, 4));  // raises the purchases
    spend(QStringLiteral("Office – Rent"), 2000, at(5, 5));
    spend(QString(), 200, at(5, 6));
    spend(QStringLiteral(""), 60, at(5, 7));
    // Stored under the general head by name. It has to merge with the two expenses that have no
    // head, not form a second line.
    spend(GENERAL_HEAD, 40, at(5, 8));
    spend(QStringLiteral("advertising"), 10, at(5, 9));  // small letters after capitals
    note("Credit Note", "Customer", 1, 5000, at(5, 1), other);
    s.commit();

    // Worked out: 10,000 - 900 = 9,100 net sales, 6,000 - 300 = 5,700 net purchases, so a gross
    // profit of 3,400. Less expenses of 2,310 this leaves 1,090.
    const ProfitLoss pl = profit_loss(cid, Q2);
    EXPECT_NEAR(pl.gross_sales, 10000, EPS);
    EXPECT_NEAR(pl.sales_returns, 900, EPS);
    EXPECT_NEAR(pl.net_sales(), 9100, EPS);
    EXPECT_NEAR(pl.gross_purchases, 6000, EPS);
    EXPECT_NEAR(pl.purchase_returns, 300, EPS);
    EXPECT_NEAR(pl.net_purchases(), 5700, EPS);
    EXPECT_NEAR(pl.gross_profit(), 3400, EPS);
    ASSERT_EQ(pl.heads.size(), 3u);
    EXPECT_EQ(pl.heads[0].name, GENERAL_HEAD);
    // The unset head, the empty one and the named one together: 200 + 60 + 40.
    EXPECT_NEAR(pl.heads[0].amount, 300, EPS);
    EXPECT_EQ(pl.heads[1].name, QStringLiteral("Office – Rent"));
    EXPECT_EQ(pl.heads[2].name, QStringLiteral("advertising"));
    EXPECT_NEAR(pl.total_expenses(), 2310, EPS);
    EXPECT_NEAR(pl.net_profit(), 1090, EPS);

    const auto rows = pl_rows(pl);
    // This count and the indexes below are positions in the printed statement, so a line added
    // anywhere above them shifts them. The leading spaces are part of the text and show the level
    // of a line.
    ASSERT_EQ(rows.size(), 19u);
    EXPECT_EQ(rows[2].text, QStringLiteral("    Less: Sales Returns (Credit Notes)"));
    EXPECT_EQ(rows[2].amount_text(), QStringLiteral("900.00"));
    EXPECT_EQ(rows[3].text, QStringLiteral("  Net Sales Revenue"));
    EXPECT_EQ(rows.back().amount_text(), QStringLiteral("1,090.00"));

    // A loss: in parentheses on the total rows, signed on the plain ones, and a number in the sheet.
    ProfitLoss loss;
    loss.gross_purchases = 800;
    const auto lr = pl_rows(loss);
    EXPECT_EQ(lr[13].text, QStringLiteral("    No Expenses Recorded"));
    EXPECT_EQ(lr[13].amount_text(), QStringLiteral("0.00"));
    EXPECT_EQ(lr.back().amount_text(), QStringLiteral("(800.00)"));
    EXPECT_EQ(profit_color(loss.net_profit()), QStringLiteral("#991b1b"));
    // Break-even is not coloured as a loss.
    EXPECT_EQ(profit_color(0.0), QStringLiteral("#166534"));
    const QString path = db.dir() + "/pl.xlsx";
    // The sheet is written to disk and read back, so the checks cover what a reader of the file
    // gets, not just the sheet in memory.
    ASSERT_TRUE(write_book(path, {profit_loss_sheet(lr, Q2)}));
    const auto book = workbook::read_workbook(path);
    ASSERT_TRUE(book);
    const auto* sh = book->sheet(QStringLiteral("Profit and Loss"));
    ASSERT_TRUE(sh);
    EXPECT_EQ(sh->text(0, 0), QStringLiteral("Profit & Loss (P&L) Statement"));
    EXPECT_EQ(sh->text(1, 0), QStringLiteral("01-04-2026 to 30-06-2026"));
    EXPECT_EQ(sh->cell(3, 0)->style.fill_color, QStringLiteral("1565C0"));
    // Row 3 is the filled heading row and the statement begins at row 4, so its last line is at 4
    // + count - 1.
    const int last = 4 + int(lr.size()) - 1;
    EXPECT_EQ(sh->text(last, 0), QStringLiteral("Net Profit / (Loss)"));
    EXPECT_DOUBLE_EQ(sh->value(last, 1).toDouble(), -800.0);
    EXPECT_EQ(sh->cell(last, 1)->style.number_format, QStringLiteral("#,##0.00"));
    EXPECT_TRUE(sh->cell(last, 0)->style.bold);
    EXPECT_EQ(sh->cell(last, 0)->style.fill_color, QStringLiteral("F1F5F9"));
    EXPECT_FALSE(sh->value(4, 1).isValid());  // a header row has no amount
    EXPECT_EQ(sh->frozen_rows, 0);
}

// ---- the generated year: Q2 with three months of history before it

class PartyYear : public DbTest {
protected:
    BooksYear y;

    // Midnight of the first day itself is not before the period. It reads the From day without a
    // check, so it only suits a period that has one, as Q2 does.
    static bool before(const QDateTime& t) { return t < QDateTime(*Q2.from, QTime(0, 0)); }
};

TEST_F(PartyYear, OpeningsAndClosingsAgreeWithSumsOverTheRecords) {
    for (PartyType type : {PartyType::Customer, PartyType::Supplier}) {
        const bool cust = type == PartyType::Customer;
        const QString kind = party_type_text(type);
        // Every movement of a party in the party type's own sign, with its time.
        std::map<qint64, std::vector<std::pair<QDateTime, double>>> moves;
        // Only the party type's own documents are read, since the ids of customers and suppliers
        // overlap. The carried balance comes off each total because earlier documents have already
        // counted it.
        if (cust)
            for (const auto& i : y.invoices) moves[i.customer_id].push_back({i.invoice_date, i.total - i.previous_balance});
        else
            for (const auto& i : y.purchases) moves[i.supplier_id].push_back({i.pi_date, i.total - i.previous_balance});
        // Only the voucher that settles the party's debt moves the balance: receipts for
        // customers, payments for suppliers. The opposite pairs are left out here as in the
        // report.
        for (const auto& p : y.payments)
            if (p.party_type == kind && p.voucher_type == (cust ? "Receipt" : "Payment")) moves[p.party_id].push_back({p.payment_date, -p.amount});
        for (const auto& n : y.notes) {
            if (n.party_type != kind) continue;
            // A customer's Credit Note of 500 moves the balance by -500, a supplier's by +500;
            // Debit Notes do the reverse.
            const bool lowers = cust ? n.voucher_type == "Credit Note" : n.voucher_type == "Debit Note";
            moves[n.party_id].push_back({n.cn_date, lowers ? -n.net_amount : n.net_amount});
        }
        const auto rows = party_balances(y.cid, type, Q2);
        // Every party has a row, with or without vouchers in the period.
        ASSERT_EQ(rows.size(), cust ? y.customers.size() : y.suppliers.size());
        int rolled = 0;
        for (const auto& r : rows) {
            double opening = 0;
            if (cust) {
                for (const auto& c : y.customers) if (*c.id == r.id) opening = c.opening_balance;
            } else {
                for (const auto& c : y.suppliers) if (*c.id == r.id) opening = c.opening_balance;
            }
            // The stored opening is set aside so that it can be seen below whether any history was
            // added to it.
            const double stored = opening;
            double in = 0;
            // Indexing the map gives an empty list for a party without movements, which leaves its
            // balance at the stored opening. What is neither before the period nor in it lies
            // after it and is dropped.
            for (const auto& [t, v] : moves[r.id]) {
                if (before(t)) opening += v;
                else if (Q2.contains(t)) in += v;
            }
            SCOPED_TRACE(r.name.toStdString());
            EXPECT_NEAR(r.opening, opening, EPS);
            EXPECT_NEAR(r.closing, opening + in, EPS);
            // Ties the columns of the row to its own closing. The two checks above compare only
            // opening and closing with the records, and would miss an amount shown in the wrong
            // column.
            EXPECT_NEAR(r.closing, r.opening + r.main - r.pay + (cust ? r.dn - r.cn : r.cn - r.dn), EPS);
            if (std::abs(opening - stored) > EPS) ++rolled;

            // The ledger of the party opens and closes at the same balance, debit-positive.
            const auto l = party_ledger(y.cid, type, r.id, Q2);
            ASSERT_TRUE(l);
            const double sign = cust ? 1.0 : -1.0;
            EXPECT_NEAR(l->opening, sign * r.opening, EPS);
            EXPECT_NEAR(l->closing(), sign * r.closing, EPS);
        }
        // If no opening differed from the stored one, a report that ignored all earlier vouchers
        // would pass this test.
        EXPECT_GT(rolled, 0);  // the fixture has history before the period
    }
}

TEST_F(PartyYear, LedgerListsEveryVoucherOfThePeriodInOrderWithItsRunningBalance) {
    for (PartyType type : {PartyType::Customer, PartyType::Supplier}) {
        const bool cust = type == PartyType::Customer;
        const QString kind = party_type_text(type);
        // The test needs vouchers of this party inside the quarter; the check that the expected
        // list is not empty guards against a fixture that has none.
        const qint64 party = cust ? *y.customers[1].id : *y.suppliers[2].id;
        // The expected entries in reading order: documents, vouchers, notes; then sorted stably.
        std::vector<PartyEntry> want;
        // The fields are date, type, number, part, debit and credit. The part is left empty for
        // documents and notes because this test does not compare it. A sale goes to the debit side
        // and a purchase to the credit side.
        if (cust) {
            for (const auto& i : y.invoices)
                if (i.customer_id == party && Q2.contains(i.invoice_date))
                    want.push_back({i.invoice_date, QStringLiteral("Sale Invoice"), i.invoice_number, {}, i.total - i.previous_balance, 0});
        } else {
            for (const auto& i : y.purchases)
                if (i.supplier_id == party && Q2.contains(i.pi_date))
                    want.push_back({i.pi_date, QStringLiteral("Purchase Invoice"), i.pi_number, {}, 0, i.total - i.previous_balance});
        }
        for (const auto& p : y.payments)
            if (p.party_type == kind && p.party_id == party && p.voucher_type == (cust ? "Receipt" : "Payment") && Q2.contains(p.payment_date))
                want.push_back({p.payment_date, p.voucher_type, p.voucher_number, p.cash_bank_name, cust ? 0 : p.amount, cust ? p.amount : 0});
        for (const auto& n : y.notes)
            if (n.party_type == kind && n.party_id == party && Q2.contains(n.cn_date)) {
                // The side depends on the note type alone, the same for both kinds of party,
                // because the ledger is debit-positive throughout.
                const bool credit = n.voucher_type == "Credit Note";
                want.push_back({n.cn_date, n.voucher_type, n.cn_number, {}, credit ? 0 : n.net_amount, credit ? n.net_amount : 0});
            }
        // Time first, then type text. The sort must be stable: vouchers that are equal in both
        // have to stay in the order in which they were stored.
        std::stable_sort(want.begin(), want.end(), [](const PartyEntry& a, const PartyEntry& b) {
            return a.date != b.date ? a.date < b.date : a.type < b.type;
        });
        const auto l = party_ledger(y.cid, type, party, Q2);
        ASSERT_TRUE(l);
        ASSERT_EQ(l->entries.size(), want.size());
        ASSERT_FALSE(want.empty());
        // Started from the ledger's own opening, so this test is about the entries; the opening is
        // checked against the records in the test before.
        double balance = l->opening;
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(want[i].vno.toStdString());
            EXPECT_EQ(l->entries[i].vno, want[i].vno);
            EXPECT_EQ(l->entries[i].type, want[i].type);
            EXPECT_NEAR(l->entries[i].dr, want[i].dr, EPS);
            EXPECT_NEAR(l->entries[i].cr, want[i].cr, EPS);
            balance += want[i].dr - want[i].cr;
        }
        EXPECT_NEAR(l->closing(), balance, EPS);

        // The export carries the same statement: opening row, one row per entry, closing row.
        const QString path = db.dir() + "/ledger.xlsx";
        // The time of generation is passed in and fixed, which makes the heading text below
        // predictable.
        ASSERT_TRUE(write_book(path, {party_ledger_sheet(*l, type, Q2, QDateTime(QDate(2026, 7, 1), QTime(9, 30)))}));
        const auto book = workbook::read_workbook(path);
        ASSERT_TRUE(book);
        const auto* sh = book->sheet(QStringLiteral("Ledger"));
        ASSERT_TRUE(sh);
        EXPECT_EQ(sh->text(0, 0), ledger_title(type) + QStringLiteral(" — ") + l->name);
        EXPECT_EQ(sh->text(1, 0), QStringLiteral("Period: 01-04-2026 to 30-06-2026   |   Generated: 01-07-2026 09:30"));
        EXPECT_EQ(sh->cell(3, 0)->style.fill_color, QStringLiteral("1A237E"));
        // Rows 0 to 3, the title, the period and the column headings, stay in view; the opening
        // balance at row 4 is the first that scrolls.
        EXPECT_EQ(sh->frozen_rows, 4);
        EXPECT_DOUBLE_EQ(sh->value(4, 6).toDouble(), round2(l->opening));
        EXPECT_EQ(sh->cell(4, 6)->style.number_format, QStringLiteral("General"));
        // The opening is at row 4 and the entries take rows 5 to 4 + count, so the closing row is
        // at 5 + count. The row above it is the last entry, whose running balance must be the same
        // figure.
        const int last = 5 + int(want.size());
        EXPECT_EQ(sh->text(last, 1), QStringLiteral("Closing Balance"));
        EXPECT_DOUBLE_EQ(sh->value(last, 6).toDouble(), round2(balance));
        EXPECT_DOUBLE_EQ(sh->value(last - 1, 6).toDouble(), round2(balance));
        EXPECT_NEAR(sh->column_widths.at(3), 28, 1.0);  // the format adds a little padding
    }
}

TEST_F(PartyYear, ProfitLossAgreesWithSumsOverTheRecords) {
    // Manual discounts on a few invoices and purchases, kept in the records here too.
    {
        Session s;
        // Changed in the list and in the database together, since the sums below use the list and
        // the report reads the database. The stored totals stay as they were, so a report that
        // took its revenue from them would not see the discount.
        for (size_t i = 0; i < y.invoices.size(); i += 7) {
            y.invoices[i].manual_discount = 12.5;
            s.exec("UPDATE invoice SET manual_discount = 12.5 WHERE id = ?", {*y.invoices[i].id});
        }
        for (size_t i = 0; i < y.purchases.size(); i += 5) {
            y.purchases[i].manual_discount = 30;
            s.exec("UPDATE purchaseinvoice SET manual_discount = 30 WHERE id = ?", {*y.purchases[i].id});
        }
        // Committed before the report is run, so that the report finds the discounts.
        s.commit();
    }
    double sales = 0, purchases = 0, sales_returns = 0, purchase_returns = 0;
    std::map<QString, double> heads;
    for (const auto& i : y.invoices)
        if (Q2.contains(i.invoice_date)) sales += i.subtotal - i.manual_discount;
    for (const auto& i : y.purchases)
        if (Q2.contains(i.pi_date)) purchases += i.subtotal - i.manual_discount;
    // A Credit Note counts +1 and a Debit Note -1. For customers the sum is the returns; for
    // suppliers it is subtracted, so a Debit Note of 500 adds 500 to the purchase returns. The
    // figure taken is the amount, not the net amount that the party balances use.
    for (const auto& n : y.notes) {
        if (!Q2.contains(n.cn_date)) continue;
        const double sign = n.voucher_type == "Credit Note" ? 1 : -1;
        if (n.party_type == "Customer") sales_returns += sign * n.amount;
        else purchase_returns -= sign * n.amount;
    }
    // Expenses without a category share one entry with those stored under the general head, so the
    // number of heads has to agree as well.
    for (const auto& e : y.expenses)
        if (Q2.contains(e.expense_date)) heads[e.expense_category_name.isEmpty() ? GENERAL_HEAD : e.expense_category_name] += e.amount;
    const ProfitLoss pl = profit_loss(y.cid, Q2);
    EXPECT_NEAR(pl.gross_sales, sales, EPS);
    EXPECT_NEAR(pl.gross_purchases, purchases, EPS);
    EXPECT_NEAR(pl.sales_returns, sales_returns, EPS);
    EXPECT_NEAR(pl.purchase_returns, purchase_returns, EPS);
    ASSERT_EQ(pl.heads.size(), heads.size());
    double expenses = 0;
    size_t i = 0;
    for (const auto& [name, amount] : heads) {  // std::map orders by code unit, as the report does here
        EXPECT_EQ(pl.heads[i].name, name);
        EXPECT_NEAR(pl.heads[i].amount, amount, EPS);
        expenses += amount;
        ++i;
    }
    EXPECT_NEAR(pl.net_profit(), sales - sales_returns - (purchases - purchase_returns) - expenses, EPS);
}

TEST_F(PartyYear, BalanceExportWritesTheRowsGivenWithTheirTotals) {
    const auto all = party_balances(y.cid, PartyType::Supplier, Q2);
    // Exactly one supplier of the fixture has this text in its name; a second match would fail the
    // count below.
    const auto rows = filter_balances(all, QStringLiteral("supplier 1"), BalanceShow::All);
    ASSERT_EQ(rows.size(), 1u);
    const QString path = db.dir() + "/bal.xlsx";
    // Makes two sheets, the table and a page of report information. All suppliers are passed, not
    // the filtered row, and the loop below expects a line for each.
    ASSERT_TRUE(write_book(path, party_balance_sheets(all, PartyType::Supplier, Q2, QDateTime(QDate(2026, 7, 1), QTime(9, 30)))));
    const auto book = workbook::read_workbook(path);
    ASSERT_TRUE(book);
    const auto* sh = book->sheet(QStringLiteral("Supplier Balance"));
    ASSERT_TRUE(sh);
    EXPECT_EQ(sh->text(0, 0), QStringLiteral("Vendor / Supplier"));
    EXPECT_EQ(sh->text(0, 2), QStringLiteral("Purchases (Cr)"));
    EXPECT_EQ(sh->cell(0, 0)->style.fill_color, QStringLiteral("1A237E"));
    EXPECT_TRUE(sh->cell(0, 0)->style.bold);
    EXPECT_EQ(sh->frozen_rows, 1);
    EXPECT_NEAR(sh->column_widths.at(6), 16, 1.0);
    double closing = 0, outstanding = 0;
    for (size_t r = 0; r < all.size(); ++r) {
        EXPECT_EQ(sh->text(int(r) + 1, 0), all[r].name);
        EXPECT_DOUBLE_EQ(sh->value(int(r) + 1, 6).toDouble(), round2(all[r].closing));
        EXPECT_EQ(sh->text(int(r) + 1, 9), party_status(all[r], PartyType::Supplier));
        // Unrounded closings are added and the sum is rounded once, as the total row must do:
        // adding the rounded lines could end a cent away.
        closing += all[r].closing;
        // Only what is owed to suppliers is outstanding; a credit does not reduce it. Closings of
        // 100 and -30 would total 70 but leave 100 outstanding.
        if (all[r].closing > 0) outstanding += all[r].closing;
    }
    // Row 0 holds the headings and the parties follow from row 1, so the totals come at count + 1.
    const int total = int(all.size()) + 1;
    EXPECT_EQ(sh->text(total, 0), QStringLiteral("TOTAL"));
    EXPECT_DOUBLE_EQ(sh->value(total, 6).toDouble(), round2(closing));
    EXPECT_EQ(sh->cell(total, 6)->style.fill_color, QStringLiteral("E8EAF6"));
    const auto* info = book->sheet(QStringLiteral("Report Info"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->text(0, 0), QStringLiteral("Vendor Balance Report"));
    EXPECT_EQ(info->text(2, 0), QStringLiteral("Period: 01-04-2026 — 30-06-2026"));
    EXPECT_EQ(info->text(3, 0), QStringLiteral("Parties: %1").arg(all.size()));
    EXPECT_EQ(info->text(4, 0), QStringLiteral("Total Outstanding: ") + grouped(round2(outstanding), 2));
}

}  // namespace
