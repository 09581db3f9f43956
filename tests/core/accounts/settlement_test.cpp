// Settlement of vouchers against invoices: balances, the party's credit, auto-fill, the save with its
// checks and links, edits, deletes and the numbering of the voucher series.
#include "core/accounts/settlement.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "core/sales/invoice_delete.h"
#include "support/stored_vouchers.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>
#include <cctype>
#include <functional>

using namespace orva;
using namespace orva::testing;
namespace acc = orva::accounts;

namespace {

// A customer with two invoices of 1,000.00 (older) and 800.00 and a receipt of 1,500.00 that settled
// the first and 200.00 of the second (credit 300.00); a supplier with invoices of 600.00 and 400.00
// and a payment of 500.00 applied to the first (credit 0).
class Settlement : public DbTest {
public:
    // The invoices come first because the vouchers' links need their ids. Each invoice gets a
    // fixed date, so which one is older does not depend on when the test runs. Credit is what a
    // voucher leaves unlinked: 1500 - 1000 - 200 = 300 for the customer and 500 - 500 = 0 for the
    // supplier.
    void SetUp() override {
        seeded = seed_company();
        company = seeded.company_id;
        cash = account_id(company, QStringLiteral("Cash in Hand"));
        customer = add_customer(company, QStringLiteral("Asha Stores"));
        supplier = add_supplier(company, QStringLiteral("Vora Supplies"));
        s1 = add_invoice(company, QStringLiteral("INV-1"), customer, 1000.0,
                         [](Invoice& i) { i.invoice_date = QDateTime(QDate(2025, 3, 1), QTime(10, 0)); });
        s2 = add_invoice(company, QStringLiteral("INV-2"), customer, 800.0,
                         [](Invoice& i) { i.invoice_date = QDateTime(QDate(2025, 3, 5), QTime(10, 0)); });
        p1 = add_purchase_invoice(company, QStringLiteral("PI-1"), supplier, 600.0, QDateTime(QDate(2025, 2, 1), QTime(9, 0)));
        p2 = add_purchase_invoice(company, QStringLiteral("PI-2"), supplier, 400.0, QDateTime(QDate(2025, 2, 9), QTime(9, 0)));
        receipt = add_voucher(company, QStringLiteral("RCP00001"), acc::RECEIPT, acc::CUSTOMER, customer, 1500.0, cash,
                              {{s1, 1000.0}, {s2, 200.0}});
        add_voucher(company, QStringLiteral("PAY00001"), acc::PAYMENT, acc::SUPPLIER, supplier, 500.0, cash, {{p1, 500.0}});
    }

    // Only builds the input, saving nothing, so a test can change or clear a field before it
    // saves. The party's id and name follow from the party type, and without rows the voucher
    // settles no invoice.
    acc::PaymentInput voucher(const QString& type, const QString& party_type, const QString& amount,
                              std::vector<acc::LinkRow> rows = {}) const {
        acc::PaymentInput in;
        in.company_id = company;
        in.voucher_type = type;
        in.party_type = party_type;
        in.party_id = party_type == acc::CUSTOMER ? customer : supplier;
        in.party_name = party_type == acc::CUSTOMER ? QStringLiteral("Asha Stores") : QStringLiteral("Vora Supplies");
        in.cash_bank_id = cash;
        in.cash_bank_text = QStringLiteral("Cash in Hand (Cash)");
        in.date = QDate(2025, 3, 20);
        in.amount_text = amount;
        in.rows = std::move(rows);
        return in;
    }

    // Open balances by invoice id as the form lists them.
    std::map<qint64, double> open(const QString& party_type, std::optional<qint64> editing = std::nullopt) const {
        // Uses the voucher type that settles this kind of party: receipts for customers, payments
        // for suppliers. A settled invoice is missing from the map and not present with 0. Passing
        // a voucher's id as editing leaves that voucher's own links out of the balances.
        std::map<qint64, double> out;
        const QString type = party_type == acc::CUSTOMER ? acc::RECEIPT : acc::PAYMENT;
        // The loop may run over a member of the returned object, since the reference it binds
        // keeps the whole object alive until the loop ends.
        for (const auto& inv : acc::settlement_for(type, party_type, party_type == acc::CUSTOMER ? customer : supplier,
                                                   company, editing).invoices)
            out[inv.id] = inv.balance;
        return out;
    }

    const User& owner() const { return seeded.owner; }
    SeededCompany seeded;
    qint64 company = 0, cash = 0, customer = 0, supplier = 0, s1 = 0, s2 = 0, p1 = 0, p2 = 0, receipt = 0;
};

TEST_F(Settlement, FixtureBalancesAndCreditAsComputedByHand) {
    // INV-1 is settled by its 1000 and so is not listed; INV-2 has 800 - 200 = 600 left.
    EXPECT_EQ(open(acc::CUSTOMER), (std::map<qint64, double>{{s2, 600.0}}));
    // PI-1 has 600 - 500 = 100 left, and PI-2 is untouched.
    EXPECT_EQ(open(acc::SUPPLIER), (std::map<qint64, double>{{p1, 100.0}, {p2, 400.0}}));
    EXPECT_DOUBLE_EQ(acc::party_credit(acc::CUSTOMER, customer, company), 300.0);
    EXPECT_DOUBLE_EQ(acc::party_credit(acc::SUPPLIER, supplier, company), 0.0);
    const auto st = acc::settlement_for(acc::RECEIPT, acc::CUSTOMER, customer, company);
    ASSERT_EQ(st.invoices.size(), 1u);
    EXPECT_EQ(st.invoices[0].number, QStringLiteral("INV-2"));
    EXPECT_EQ(acc::outstanding_hint(st.invoices), QStringLiteral("1 outstanding invoice(s) \u2014 Total due: \u20b9600.00"));
    EXPECT_EQ(acc::credit_notice(st.credit),
              QStringLiteral("\u26a0 Previously unallocated credit: \u20b9300.00  (from earlier payments not yet linked to invoices)"));
}

// Each case does one thing to the fixture, then the customer's and supplier's open balances and
// credits are compared with figures worked out by hand.
struct Case {
    const char* name;
    // Gets the fixture as an argument because the table of cases is built before any fixture
    // exists. The ids are known only once SetUp has run, which is also why the maps below use 1
    // and 2 as keys.
    std::function<void(Settlement&)> act;
    std::map<int, double> customer_open;  // keyed 1, 2 for INV-1, INV-2
    double customer_credit;
    std::map<int, double> supplier_open;  // keyed 1, 2 for PI-1, PI-2
    double supplier_credit;
};

void save(Settlement& f, const acc::PaymentInput& in);

// Each case is a test of its own with a freshly seeded fixture, so no case sees what another one
// saved.
class SettlementCases : public Settlement, public ::testing::WithParamInterface<Case> {};

TEST_P(SettlementCases, BalancesAndCreditsAfterward) {
    const Case& c = GetParam();
    // A failed assertion inside the action ends only the action. The comparisons below still run
    // and show the state it left.
    c.act(*this);
    std::map<qint64, double> want_c, want_s;
    // Turns the keys 1 and 2 into the ids of this run. An invoice left out of the case is expected
    // to be settled, as the maps must be equal in full.
    for (auto [k, v] : c.customer_open) want_c[k == 1 ? s1 : s2] = v;
    for (auto [k, v] : c.supplier_open) want_s[k == 1 ? p1 : p2] = v;
    EXPECT_EQ(open(acc::CUSTOMER), want_c);
    EXPECT_EQ(open(acc::SUPPLIER), want_s);
    EXPECT_NEAR(acc::party_credit(acc::CUSTOMER, customer, company), c.customer_credit, 1e-9);
    EXPECT_NEAR(acc::party_credit(acc::SUPPLIER, supplier, company), c.supplier_credit, 1e-9);
}

// Returns void because a fatal gtest assertion may only stand in a function that returns nothing.
void save(Settlement& f, const acc::PaymentInput& in) {
    const auto r = acc::save_payment(in, f.owner());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
}

// A row holds the invoice, whether it is ticked and the text of its Apply cell. In the full
// settlement 400 + 300 credit makes 700, and 600 of it leaves 100. An unticked row is ignored, so
// 250 joins the credit: 300 + 250 = 550. The supplier's 300 pays 100 and 150 and leaves 50. The
// zero voucher spends the 300 credit on INV-2, whose balance drops from 600 to 300. Removing INV-1
// frees its 1000, so the credit becomes 1500 - 200 = 1300.
INSTANTIATE_TEST_SUITE_P(, SettlementCases, ::testing::ValuesIn(std::vector<Case>{

        {"partial settlement", [](Settlement& f) { save(f, f.voucher(acc::RECEIPT, acc::CUSTOMER, "100", {{f.s2, true, "100"}})); },
         {{2, 500.0}}, 300.0, {{1, 100.0}, {2, 400.0}}, 0.0},
        {"full settlement from amount and credit", [](Settlement& f) { save(f, f.voucher(acc::RECEIPT, acc::CUSTOMER, "400", {{f.s2, true, "600"}})); },
         {}, 100.0, {{1, 100.0}, {2, 400.0}}, 0.0},
        {"credit carried when nothing is ticked", [](Settlement& f) { save(f, f.voucher(acc::RECEIPT, acc::CUSTOMER, "250", {{f.s2, false, "250"}})); },
         {{2, 600.0}}, 550.0, {{1, 100.0}, {2, 400.0}}, 0.0},
        {"a payment to a customer lowers its credit", [](Settlement& f) { save(f, f.voucher(acc::PAYMENT, acc::CUSTOMER, "100")); },
         {{2, 600.0}}, 200.0, {{1, 100.0}, {2, 400.0}}, 0.0},
        {"a payment to a customer settles nothing", [](Settlement& f) { save(f, f.voucher(acc::PAYMENT, acc::CUSTOMER, "100", {{f.s2, true, "100"}})); },
         {{2, 600.0}}, 200.0, {{1, 100.0}, {2, 400.0}}, 0.0},
        {"supplier payment settles purchase invoices", [](Settlement& f) { save(f, f.voucher(acc::PAYMENT, acc::SUPPLIER, "300", {{f.p1, true, "100"}, {f.p2, true, "150"}})); },
         {{2, 600.0}}, 300.0, {{2, 250.0}}, 50.0},
        {"a receipt from a supplier lowers its credit", [](Settlement& f) { save(f, f.voucher(acc::RECEIPT, acc::SUPPLIER, "50")); },
         {{2, 600.0}}, 300.0, {{1, 100.0}, {2, 400.0}}, -50.0},
        {"a zero voucher applies earlier credit", [](Settlement& f) { save(f, f.voucher(acc::RECEIPT, acc::CUSTOMER, "0", {{f.s2, true, "300"}})); },
         {{2, 300.0}}, 0.0, {{1, 100.0}, {2, 400.0}}, 0.0},
        {"a deleted invoice releases its links", [](Settlement& f) { ASSERT_EQ(sales::delete_invoices({f.s1}, f.company, f.seeded.owner), 1); },
         {{2, 600.0}}, 1300.0, {{1, 100.0}, {2, 400.0}}, 0.0},
        {"a link left behind by an invoice removed elsewhere consumes nothing",
         [](Settlement& f) {
             Session s;
             // Plain SQL goes round sales::delete_invoices, so the link row of 1000 stays behind.
             // The expected credit is still 1300, which means that links count only while their
             // invoice exists.
             s.exec(QStringLiteral("DELETE FROM invoice WHERE id = ?"), {f.s1});
             s.commit();
         },
         {{2, 600.0}}, 1300.0, {{1, 100.0}, {2, 400.0}}, 0.0},
        {"deleting a voucher reopens what it settled", [](Settlement& f) { ASSERT_EQ(acc::delete_payments({f.receipt}, f.company, f.seeded.owner), 1); },
         {{1, 1000.0}, {2, 800.0}}, 0.0, {{1, 100.0}, {2, 400.0}}, 0.0},
}), [](const auto& info) {
    // Test names may hold only letters, digits and underscores, so the spaces are replaced. The
    // names must still differ after that. The cast is needed because isalnum is undefined for
    // negative values, which a plain char can have.
    std::string n = info.param.name;
    for (char& ch : n) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST_F(Settlement, EditOfAFullySettlingVoucherKeepsItsLinkAndDoesNotCountItself) {
    // The voucher covers INV-2 from its own amount, so the earlier credit of 300 stays unused.
    auto first = acc::save_payment(voucher(acc::RECEIPT, acc::CUSTOMER, "600", {{s2, true, "600"}}), seeded.owner);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_TRUE(open(acc::CUSTOMER).empty());

    // Opened again: the invoice it settles is listed at its balance without this voucher, with the
    // voucher's own link to fill its Apply cell, and the pool is the old credit only.
    const auto st = acc::settlement_for(acc::RECEIPT, acc::CUSTOMER, customer, company, first.id);
    ASSERT_EQ(st.invoices.size(), 1u);
    EXPECT_EQ(st.invoices[0].id, s2);
    EXPECT_DOUBLE_EQ(st.invoices[0].balance, 600.0);
    EXPECT_EQ(st.own_links, (std::map<qint64, double>{{s2, 600.0}}));
    EXPECT_DOUBLE_EQ(st.credit, 300.0);

    // The same input with the id added turns the save into an edit. Were the voucher's own link
    // counted against it, INV-2 would have nothing left to settle.
    auto in = voucher(acc::RECEIPT, acc::CUSTOMER, "600", {{s2, true, "600"}});
    in.payment_id = first.id;
    auto again = acc::save_payment(in, seeded.owner);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(again.number, first.number);
    // One link, not two: the edit replaces the links of the first save. A leftover would count the
    // 600 twice and push the credit below 300.
    ASSERT_EQ(acc::payment_links(*first.id, company).size(), 1u);
    EXPECT_TRUE(open(acc::CUSTOMER).empty());
    EXPECT_DOUBLE_EQ(acc::party_credit(acc::CUSTOMER, customer, company), 300.0);

    // The edit's pool is its own amount and the credit without it: 600 + 300, not 600 + 300 + 600.
    in.rows = {{s2, true, "900.01"}};
    // The amount is one hundredth over the pool. It is also more than the 600 open on INV-2, but
    // the message is the one about the pool.
    EXPECT_EQ(acc::save_payment(in, seeded.owner).error,
              QStringLiteral("Total applied (\u20b9900.01) exceeds available pool (amount \u20b9600.00 + unallocated \u20b9300.00 = \u20b9900.00)."));
}

TEST_F(Settlement, SaveChecksInOrder) {
    struct Row {
        const char* amount;
        bool party, account;
        std::vector<acc::LinkRow> rows;
        QString error;
    };
    // The rows follow the order of the checks: amount text, party, account, sign, nothing to save,
    // pool. The first row lacks the party and the account too and still reports the amount. An
    // amount of zero is refused only when no row applies anything, since a voucher may live on
    // credit alone.
    const std::vector<Row> rows = {
        {"abc", false, false, {}, "Invalid amount."},
        {"1,000", true, true, {}, "Invalid amount."},
        {"100", false, true, {}, "Please select a party."},
        {"100", true, false, {}, "Please select a Cash/Bank account."},
        {"-5", true, true, {}, "Amount cannot be negative."},
        {"0", true, true, {}, "Enter an amount or allocate invoices using unallocated credit."},
        // An Apply text with a thousands comma is not a number: the row is ignored.
        {"0", true, true, {{0, true, "1,000"}}, "Enter an amount or allocate invoices using unallocated credit."},
        {"0", true, true, {{0, true, "300.01"}},
         QStringLiteral("Total applied (\u20b9300.01) exceeds available pool (amount \u20b90.00 + unallocated \u20b9300.00 = \u20b9300.00).")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.amount);
        auto in = voucher(acc::RECEIPT, acc::CUSTOMER, r.amount, r.rows);
        // The 0 in the table only holds the place of the invoice id; INV-2 is filled in here.
        for (auto& row : in.rows) row.invoice_id = s2;
        // voucher() always sets a party and an account, so a row that tests their absence has to
        // clear them again.
        if (!r.party) in.party_id.reset();
        if (!r.account) in.cash_bank_id.reset();
        EXPECT_EQ(acc::save_payment(in, seeded.owner).error, r.error);
    }
    Session s;
    // Just the two vouchers of the fixture: a refused save stores no payment.
    EXPECT_EQ(database::count<Payment>(s), 2);
    // 300.0005 in total fits a pool of 300.00 within the tolerance.
    EXPECT_TRUE(acc::save_payment(voucher(acc::RECEIPT, acc::CUSTOMER, "0", {{s2, true, "300.0005"}}), seeded.owner).ok);
}

TEST_F(Settlement, AnotherCompanysInvoicesAndAccountsAreRefused) {
    const qint64 other = seed_company(QStringLiteral("other"), QStringLiteral("Other Co")).company_id;
    auto in = voucher(acc::RECEIPT, acc::CUSTOMER, "100");
    // The account exists, but under the other company, and is treated as if none had been chosen.
    in.cash_bank_id = account_id(other, QStringLiteral("Cash in Hand"));
    EXPECT_EQ(acc::save_payment(in, seeded.owner).error, QStringLiteral("Please select a Cash/Bank account."));
    const qint64 foreign_invoice = add_invoice(other, QStringLiteral("X-1"), add_customer(other, "Z"), 500.0);
    in = voucher(acc::RECEIPT, acc::CUSTOMER, "100", {{foreign_invoice, true, "100"}});
    // A foreign invoice does not refuse the voucher. Its row is dropped, so the voucher is saved
    // with no link and its 100 stays unallocated.
    const auto r = acc::save_payment(in, seeded.owner);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(acc::payment_links(*r.id, company).empty());
    // Reading and deleting take the company into account as well: with the wrong one there is
    // nothing to read, and the delete reports 0 rows.
    EXPECT_FALSE(acc::read_payment(*r.id, other));
    EXPECT_EQ(acc::delete_payments({*r.id}, other, seeded.owner), 0);
}

TEST(AutoFill, SpreadsAmountAndCreditOldestFirst) {
    struct Row {
        double amount, credit;
        std::vector<double> balances, applied;
        double remaining;
        QString notice;
    };
    // The pool is the amount plus the credit, spent on the balances in the order given. 1500 fills
    // 1000 and leaves 500 for the second; 2000 fills both and leaves 200. With 500 + 300 and one
    // balance of 600, 200 remains, and the notice names the old credit as well. In binary 0.1 +
    // 0.2 is slightly more than 0.3, yet nothing may remain, so the result has to be rounded.
    const std::vector<Row> rows = {
        {1500, 0, {1000, 800}, {1000, 500}, 0, {}},
        {2000, 0, {1000, 800}, {1000, 800}, 200,
         "\u26a0 Unallocated amount after filling: \u20b9200.00  (will be saved as credit for this party)"},
        {500, 300, {600}, {600}, 200,
         "\u26a0 Previously unallocated credit: \u20b9300.00\nThis payment has \u20b9200.00 unallocated (no matching invoice)."},
        {0, 0, {100, 200}, {0, 0}, 0, {}},
        // A credit below zero counts as none: the amount alone is spread.
        {100, -20, {100}, {100}, 0, {}},
        {0.1, 0.2, {0.3}, {0.3}, 0, "\u26a0 Previously unallocated credit: \u20b90.20  (from earlier payments not yet linked to invoices)"},
    };
    for (const Row& r : rows) {
        const auto f = acc::auto_fill(r.amount, r.credit, r.balances);
        // Compares the vectors exactly, with no tolerance, so each applied figure must be
        // precisely the expected double.
        EXPECT_EQ(f.applied, r.applied);
        EXPECT_DOUBLE_EQ(f.remaining, r.remaining);
        EXPECT_EQ(acc::auto_fill_notice(r.credit, f.remaining), r.notice);
    }
}

// Uses the plain database fixture, because the vouchers that Settlement stores would already have
// used up numbers in both series.
class VoucherNumbers : public DbTest {};

TEST_F(VoucherNumbers, NeverComeBackAfterDeletesOrAChangeOfType) {
    const auto seeded = seed_company();
    const qint64 company = seeded.company_id;
    const qint64 cash = account_id(company, QStringLiteral("Cash in Hand"));
    const qint64 customer = add_customer(company, QStringLiteral("Asha"));
    // Asking for the next number does not use it up: the three saves below still get numbers 1 to
    // 3.
    EXPECT_EQ(acc::next_voucher_number(acc::RECEIPT, company), QStringLiteral("RCP00001"));
    EXPECT_EQ(acc::next_voucher_number(acc::PAYMENT, company), QStringLiteral("PAY00001"));
    // The voucher type is left at its default, and the RCP numbers below show that this is a
    // receipt.
    acc::PaymentInput in;
    in.company_id = company;
    in.party_id = customer;
    in.party_name = QStringLiteral("Asha");
    in.cash_bank_id = cash;
    in.cash_bank_text = QStringLiteral("Cash in Hand (Cash)");
    in.date = QDate(2025, 4, 1);
    in.amount_text = QStringLiteral("10");
    std::vector<qint64> ids;
    // The input has no payment_id, so saving it three times makes three vouchers.
    for (int i = 0; i < 3; ++i) ids.push_back(*acc::save_payment(in, seeded.owner).id);
    EXPECT_EQ(acc::read_payment(ids[2], company)->voucher_number, QStringLiteral("RCP00003"));
    // Two receipts remain, and a count of rows would give RCP00003 again.
    acc::delete_payments({ids[0]}, company, seeded.owner);
    EXPECT_EQ(acc::next_voucher_number(acc::RECEIPT, company), QStringLiteral("RCP00004"));
    // The third receipt becomes a payment and keeps its number; the receipt series still skips it.
    in.payment_id = ids[2];
    in.voucher_type = acc::PAYMENT;
    ASSERT_TRUE(acc::save_payment(in, seeded.owner).ok);
    EXPECT_EQ(acc::read_payment(ids[2], company)->voucher_number, QStringLiteral("RCP00003"));
    // No voucher of type receipt is left now, and the only one stored is a payment numbered
    // RCP00003. The receipt series therefore goes by the number and not by the type. The payment
    // series still starts at 1, since no PAY number was ever given out.
    acc::delete_payments({ids[1]}, company, seeded.owner);
    EXPECT_EQ(acc::next_voucher_number(acc::RECEIPT, company), QStringLiteral("RCP00004"));
    EXPECT_EQ(acc::next_voucher_number(acc::PAYMENT, company), QStringLiteral("PAY00001"));
    // Another company's numbers are its own.
    const qint64 other = seed_company(QStringLiteral("b"), QStringLiteral("B Co")).company_id;
    EXPECT_EQ(acc::next_voucher_number(acc::RECEIPT, other), QStringLiteral("RCP00001"));
}

TEST_F(VoucherNumbers, ListFiltersFoldCaseAndTotalsTheRowsShown) {
    const auto seeded = seed_company();
    const qint64 company = seeded.company_id;
    const qint64 cash = account_id(company, QStringLiteral("Cash in Hand"));
    const qint64 c = add_customer(company, QStringLiteral("x"));
    const qint64 sup = add_supplier(company, QStringLiteral("y"));
    add_voucher(company, "RCP00001", acc::RECEIPT, acc::CUSTOMER, c, 1000, cash);
    const qint64 pay = add_voucher(company, "PAY00001", acc::PAYMENT, acc::SUPPLIER, sup, 2250, cash);
    {
        Session s;
        // Puts a capital accented letter into the name. The search below uses the small one, so
        // folding only A to Z would miss it.
        s.exec("UPDATE payment SET party_name = '\u00c9COLE Traders' WHERE id = ?", {pay});
        s.commit();
    }
    auto all = acc::list_payments(company, {});
    // Net is receipts less payments, 1000 - 2250 = -1250, with the minus sign after the currency
    // sign.
    EXPECT_EQ(acc::payment_totals_text(all),
              QStringLiteral("Total Payments: \u20b92,250.00   |   Total Receipts: \u20b91,000.00   |   Net: \u20b9-1,250.00"));
    EXPECT_EQ(acc::list_payments(company, QStringLiteral("rcp")).rows.size(), 1u);
    EXPECT_EQ(acc::list_payments(company, QStringLiteral("\u00e9cole")).rows.size(), 1u);
    // The percent sign is taken as a plain character. As an SQL wildcard it would return both
    // vouchers.
    EXPECT_EQ(acc::list_payments(company, QStringLiteral("%")).rows.size(), 0u);
    EXPECT_EQ(acc::list_payments(company, {}, acc::RECEIPT).rows.size(), 1u);
    // The type and party filters apply together: the one payment went to a supplier, so none is
    // left for customers.
    EXPECT_EQ(acc::list_payments(company, {}, acc::PAYMENT, acc::CUSTOMER).rows.size(), 0u);
    EXPECT_EQ(acc::list_time_text(QDateTime(QDate(2024, 3, 5), QTime(14, 7))), QStringLiteral("05-Mar-2024 02:07 PM"));
}

}  // namespace

// A party whose credit is below zero (it received a refund beyond what it had), zero, or above zero
// settles an invoice of 100.00 the same way: the pool never shrinks below the voucher's own amount.
namespace {

// Four ways to save a voucher while the party has some credit: an edit that changes only the
// narration, a part payment, a receipt or payment without any links, and the form's own fill.
enum class Step { NarrationOnlyEdit, ExactSettlement, PlainReceipt, AutoFill };

struct PoolCase {
    std::string name;
    QString party_type;
    double credit;  // the party's credit before the step: -20, 0 or 30
    Step step;
};

// gtest finds this function by the type of its argument and prints the case's name on a failure,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const PoolCase& c, std::ostream* os) { *os << c.name; }

class PoolWithCredit : public DbTest, public ::testing::WithParamInterface<PoolCase> {};

}  // namespace

TEST_P(PoolWithCredit, AFullPaymentSettlesInFull) {
    const PoolCase& c = GetParam();
    const bool customer = c.party_type == acc::CUSTOMER;
    const auto seeded = seed_company();
    const qint64 company = seeded.company_id;
    const qint64 cash = account_id(company, QStringLiteral("Cash in Hand"));
    const qint64 party = customer ? add_customer(company, QStringLiteral("Asha")) : add_supplier(company, QStringLiteral("Vora"));
    const qint64 invoice = customer ? add_invoice(company, QStringLiteral("INV-1"), party, 100.0)
                                    : add_purchase_invoice(company, QStringLiteral("PI-1"), party, 100.0,
                                                           QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    // The voucher type that settles the party's invoices, and the one that lowers its credit.
    const QString settles = customer ? acc::RECEIPT : acc::PAYMENT;
    const QString refunds = customer ? acc::PAYMENT : acc::RECEIPT;
    // A credit below zero is made with a voucher of the opposite type: for -20 it is a refund of
    // 20 without links. A credit of zero needs no voucher at all.
    if (c.credit < 0) add_voucher(company, QStringLiteral("X00001"), refunds, c.party_type, party, -c.credit, cash);
    if (c.credit > 0) add_voucher(company, QStringLiteral("X00002"), settles, c.party_type, party, c.credit, cash);
    // Stops the test if the starting credit is off, since the results below would then say nothing
    // about the case named.
    ASSERT_NEAR(acc::party_credit(c.party_type, party, company), c.credit, 1e-9);

    acc::PaymentInput in;
    in.company_id = company;
    in.voucher_type = settles;
    in.party_type = c.party_type;
    in.party_id = party;
    in.party_name = QStringLiteral("Party");
    in.cash_bank_id = cash;
    in.cash_bank_text = QStringLiteral("Cash in Hand (Cash)");
    in.date = QDate(2025, 3, 20);
    in.amount_text = QStringLiteral("100");
    // What the voucher should have linked in the end. The edit and the fill keep this 100; the
    // other two steps set their own figure.
    double applied = 100.0;
    switch (c.step) {
    case Step::NarrationOnlyEdit:
        // Stores a voucher that already settles the invoice in full and then edits it with the
        // same figures. With a credit of -20 a pool of 100 - 20 = 80 would refuse this, although
        // nothing about the money changed.
        in.payment_id = add_voucher(company, QStringLiteral("V00001"), settles, c.party_type, party, 100.0, cash, {{invoice, 100.0}});
        in.rows = {{invoice, true, QStringLiteral("100.00")}};
        in.narration = QStringLiteral("cheque cleared");
        break;
    case Step::ExactSettlement:
        // The amount and the applied sum are equal, so a credit below zero taken off the pool
        // would make it too small: 50 - 20 = 30.
        in.amount_text = QStringLiteral("50");
        applied = 50.0;
        in.rows = {{invoice, true, QStringLiteral("50")}};
        break;
    case Step::PlainReceipt:
        // No rows, so the whole 5 stays unallocated and the invoice keeps its balance.
        in.amount_text = QStringLiteral("5");
        applied = 0.0;
        break;
    case Step::AutoFill: {
        // As the form does it: the listing's credit, the fill over its balances, the filled rows saved.
        const auto st = acc::settlement_for(settles, c.party_type, party, company);
        ASSERT_EQ(st.invoices.size(), 1u);
        // The credit given to the form is cut off at zero, though party_credit itself returned -20
        // in the negative cases.
        EXPECT_GE(st.credit, 0.0);
        // With a credit of 30 the pool is 130, but the invoice takes no more than its balance of
        // 100.
        const auto fill = acc::auto_fill(100.0, st.credit, {st.invoices[0].balance});
        EXPECT_DOUBLE_EQ(fill.applied[0], 100.0);
        // The rows carry text as typed in the form, so the figure is formatted and has to survive
        // being parsed again by the save.
        in.rows = {{invoice, true, fixed(fill.applied[0])}};
        break;
    }
    }
    const auto r = acc::save_payment(in, seeded.owner);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    double linked = 0;
    // A sum, so that a voucher without links gives 0 where reading the first link would fail.
    for (const auto& l : acc::payment_links(*r.id, company)) linked += l.amount_applied;
    EXPECT_DOUBLE_EQ(linked, applied);
    const auto open = acc::open_invoices(c.party_type, party, company);
    // A settled invoice is no longer listed, so an empty list means that nothing is left to pay.
    const double left = open.empty() ? 0.0 : open[0].balance;
    EXPECT_DOUBLE_EQ(left, c.step == Step::ExactSettlement ? 50.0 : c.step == Step::PlainReceipt ? 100.0 : 0.0);
    if (c.step == Step::NarrationOnlyEdit) {
        EXPECT_EQ(acc::read_payment(*r.id, company)->narration, QStringLiteral("cheque cleared"));
    }
}

// The lambda is called on the spot to build the table: 2 party types, 3 credits and 4 steps make
// 24 cases. Each combination gets its own name, which gtest needs because it serves as the test
// name unchanged.
INSTANTIATE_TEST_SUITE_P(, PoolWithCredit, ::testing::ValuesIn([] {
    std::vector<PoolCase> cases;
    const std::pair<Step, const char*> steps[] = {{Step::NarrationOnlyEdit, "narration_only_edit"},
                                                  {Step::ExactSettlement, "exact_settlement"},
                                                  {Step::PlainReceipt, "plain_receipt"},
                                                  {Step::AutoFill, "auto_fill"}};
    const std::pair<double, const char*> credits[] = {{-20.0, "negative"}, {0.0, "zero"}, {30.0, "positive"}};
    for (const QString& party : {acc::CUSTOMER, acc::SUPPLIER})
        for (const auto& [credit, cname] : credits)
            for (const auto& [step, sname] : steps)
                cases.push_back({party.toStdString() + "_" + cname + "_credit_" + sname, party, credit, step});
    return cases;
}()), [](const auto& info) { return info.param.name; });

// The pool's refusal names a credit below zero as 0.00.
TEST_F(Settlement, ACreditBelowZeroShowsAsNoneInTheRefusal) {
    // The supplier's credit starts at 0, and a receipt of 80 from the supplier takes it to -80.
    ASSERT_TRUE(acc::save_payment(voucher(acc::RECEIPT, acc::SUPPLIER, "80"), seeded.owner).ok);
    ASSERT_DOUBLE_EQ(acc::party_credit(acc::SUPPLIER, supplier, company), -80.0);
    // party_credit reports the true -80, while the settlement listing shows 0. Both are right for
    // their own use, so neither should be replaced by the other.
    EXPECT_DOUBLE_EQ(acc::settlement_for(acc::PAYMENT, acc::SUPPLIER, supplier, company).credit, 0.0);
    // The pool is the payment's own 50, not 50 - 80 = -30, so 50.01 is refused for the one
    // hundredth above it.
    EXPECT_EQ(acc::save_payment(voucher(acc::PAYMENT, acc::SUPPLIER, "50", {{p1, true, "50.01"}}), seeded.owner).error,
              QStringLiteral("Total applied (\u20b950.01) exceeds available pool (amount \u20b950.00 + unallocated \u20b90.00 = \u20b950.00)."));
}
