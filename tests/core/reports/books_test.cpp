// The money reports on a generated year, against figures worked out here from the fixture's own
// records; the period edges; the report money texts; the exports read back cell by cell.
#include "core/reports/books.h"
#include "core/reports/daybook.h"
#include "core/catalog/workbook.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "support/books_year.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using namespace orva::reports;
using orva::testing::BooksYear;
using orva::testing::DbTest;

namespace {

// Absolute tolerance for sums of doubles added in a different order than the report adds them. The
// balance sheet test uses a looser 1e-4, as it sums a whole year of documents and stock values.
constexpr double EPS = 1e-6;

TEST(ReportFormat, MoneyTexts) {
    // One value with its text from fmt_dash and from fmt_zero. The two differ only for zero, and
    // -0.0 counts as zero because it compares equal to 0.0. -0.004 is not zero, so it rounds to
    // "-0.00" and keeps its sign. 0.125 is an exact tie in binary and goes to the even digit,
    // 0.12. 2.675 is stored slightly below its decimal value and gives 2.67, while 0.005 is stored
    // slightly above and gives 0.01.
    struct Case {
        double v;
        const char* dash;
        const char* zero;
    } cases[] = {
        {0.0, "\u2014", "0.00"},          {-0.0, "\u2014", "0.00"},        {-0.004, "-0.00", "-0.00"},
        {0.005, "0.01", "0.01"},          {0.125, "0.12", "0.12"},         {2.675, "2.67", "2.67"},
        {1234567.891, "1,234,567.89", "1,234,567.89"}, {100000, "100,000.00", "100,000.00"},
        {-1234.5, "-1,234.50", "-1,234.50"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fmt_dash(c.v), QString::fromUtf8(c.dash)) << c.v;
        EXPECT_EQ(fmt_zero(c.v), QString::fromUtf8(c.zero)) << c.v;
    }
    EXPECT_EQ(strip_money(0.0), QStringLiteral("₹0.00"));
    // The currency sign stands before the minus, not after it.
    EXPECT_EQ(strip_money(-1234.5), QStringLiteral("₹-1,234.50"));
    // The slash in "A/c" must become a dash, or the file name would be read as a folder and a
    // file. The date is written year first.
    EXPECT_EQ(dated_file_name(QStringLiteral("cashbank_ledger_Main_Bank_A/c"), QDate(2024, 3, 5)),
              QStringLiteral("cashbank_ledger_Main_Bank_A-c_2024-03-05.xlsx"));
}

TEST(ReportPeriod, HalfOpenDays) {
    const Period march = Period::days(QDate(2026, 3, 1), QDate(2026, 3, 31));
    // The last day counts up to its final millisecond. An end bound of 23:59:59 would lose this
    // half second, so the period has to end before the next midnight.
    EXPECT_TRUE(march.contains(QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59, 500))));
    EXPECT_FALSE(march.contains(QDateTime(QDate(2026, 4, 1), QTime(0, 0))));
    EXPECT_TRUE(march.contains(QDateTime(QDate(2026, 3, 1), QTime(0, 0))));
    EXPECT_FALSE(march.contains(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59, 999))));
    // A start after the end gives an empty period and not a swapped one.
    EXPECT_TRUE(Period::days(QDate(2026, 3, 2), QDate(2026, 3, 1)).empty());
}

// Shared ground for the tests that need records. The expectations are summed from the copies held
// in y, while the reports are asked by company id, so the two sides reach the same figure by
// separate ways. Records a test inserts itself are not added to y, so sums over y leave them out.
class BooksTest : public DbTest {
protected:
    BooksYear y;
    // A period inside the year, so records before April must land in the openings and records
    // after June must not count at all.
    const Period q2 = Period::days(QDate(2026, 4, 1), QDate(2026, 6, 30));

    // One account's movement signed into it, of every kind, with its time.
    std::vector<std::pair<QDateTime, double>> moves(qint64 account) const {
        // Receipts and incoming transfers are positive; other payments, outgoing transfers and
        // expenses are negative. A receipt of 100, a transfer out of 30 and an expense of 20 give
        // +100, -30 and -20. The list covers all dates and is grouped by kind, not sorted by time,
        // so callers compare the times themselves.
        std::vector<std::pair<QDateTime, double>> out;
        for (const auto& p : y.payments)
            if (p.cash_bank_id == account) out.push_back({p.payment_date, p.voucher_type == "Receipt" ? p.amount : -p.amount});
        for (const auto& t : y.transfers) {
            // Two separate checks, because one transfer touches two accounts: it is +amount for
            // the one and -amount for the other.
            if (t.to_account_id == account) out.push_back({t.transfer_date, t.amount});
            if (t.from_account_id == account) out.push_back({t.transfer_date, -t.amount});
        }
        for (const auto& e : y.expenses)
            if (e.paid_from_account_id == account) out.push_back({e.expense_date, -e.net_amount});
        return out;
    }
};

TEST_F(BooksTest, AccountBalancesRollTheOpeningForward) {
    const auto rows = account_balances(y.cid, q2);
    // Stops the test here on a wrong count, since rows[0] is read next.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].type, QStringLiteral("Bank"));  // "Bank" sorts before "Cash"
    double transfers_in = 0, transfers_out = 0;
    for (const auto& r : rows) {
        // Rows come in the report's order, not the fixture's, so the account is found by id. The
        // result is dereferenced at once, so each row must belong to a fixture account.
        const auto& a = *std::find_if(y.accounts.begin(), y.accounts.end(), [&](const CashBank& c) { return *c.id == r.id; });
        double opening = a.opening_balance, in_period = 0;
        for (const auto& [t, v] : moves(r.id)) {
            // Movement before the first midnight of the period goes into the opening, movement
            // inside it only into the closing, and later movement into neither. With an opening
            // balance of 1000, +200 in March, -50 in May and +30 in July, the row opens at 1200
            // and closes at 1150.
            if (t < QDateTime(*q2.from, QTime(0, 0))) opening += v;
            else if (q2.contains(t)) in_period += v;
        }
        EXPECT_NEAR(r.opening, opening, EPS) << r.name.toStdString();
        EXPECT_NEAR(r.closing, opening + in_period, EPS) << r.name.toStdString();
        transfers_in += r.xf_in;
        transfers_out += r.xf_out;
    }
    // Transfers run between the company's own accounts, so what leaves one arrives in another and
    // the two totals must agree.
    EXPECT_NEAR(transfers_in, transfers_out, EPS);
    // The ledger of every account closes where its balance row does.
    for (const auto& r : rows) {
        const auto l = cash_bank_ledger(y.cid, r.id, q2);
        ASSERT_TRUE(l);
        EXPECT_NEAR(l->opening, r.opening, EPS);
        EXPECT_NEAR(l->closing(), r.closing, EPS);
        // Oldest first; movements with equal times pass in either order.
        EXPECT_TRUE(std::is_sorted(l->movements.begin(), l->movements.end(),
                                   [](const LedgerMovement& a, const LedgerMovement& b) { return a.date < b.date; }));
    }
    // An account of another company is no account here.
    EXPECT_FALSE(cash_bank_ledger(y.other_cid, rows[0].id, q2));
}

TEST_F(BooksTest, MonthEndCountsInItsMonthOnly) {
    {
        // The inner block commits and ends this session before the reports run.
        Session s;
        Payment p;
        p.voucher_type = QStringLiteral("Receipt");
        p.voucher_number = QStringLiteral("RCP-EDGE");
        p.party_type = QStringLiteral("Customer");
        p.party_name = QStringLiteral("Edge");
        p.cash_bank_id = *y.accounts[0].id;
        p.cash_bank_name = y.accounts[0].name;
        p.amount = 1234.56;
        // Half a second before midnight: the case where a month end cut to whole seconds would
        // drop the record from both months.
        p.payment_date = QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59, 500));
        p.company_id = y.cid;
        database::insert(s, p);
        Expense e;
        e.voucher_number = QStringLiteral("EXP-EDGE");
        e.paid_from_account_id = y.accounts[0].id;
        e.amount = e.net_amount = 10;
        e.expense_date = p.payment_date;
        e.company_id = y.cid;
        database::insert(s, e);
        s.commit();
    }
    // Picks the first account's row by id, because the report's order need not match the
    // fixture's.
    auto cash = [&](const Period& p) {
        for (const auto& r : account_balances(y.cid, p))
            if (r.id == *y.accounts[0].id) return r;
        return AccountBalanceRow{};
    };
    const auto march = cash(Period::days(QDate(2026, 3, 1), QDate(2026, 3, 31)));
    const auto april = cash(Period::days(QDate(2026, 4, 1), QDate(2026, 4, 30)));
    const auto march_only = cash(Period::days(QDate(2026, 3, 31), QDate(2026, 3, 31)));
    // At least, not equal: the fixture may have March receipts of its own on this account.
    EXPECT_GE(march.rcpt, 1234.56);
    // Neighbouring months must meet without a gap or an overlap. If the edge records fell out of
    // March, or were counted again in April, these two figures would differ.
    EXPECT_NEAR(march.closing, april.opening, EPS);
    double april_receipts = 0;
    for (const auto& p : y.payments)
        if (p.cash_bank_id == *y.accounts[0].id && p.voucher_type == "Receipt" &&
            Period::days(QDate(2026, 4, 1), QDate(2026, 4, 30)).contains(p.payment_date))
            april_receipts += p.amount;
    // The expected sum comes from y, which does not hold the edge receipt, so a leak into April
    // would show as 1234.56 too much.
    EXPECT_NEAR(april.rcpt, april_receipts, EPS);
    // A period of one day still covers that whole day.
    EXPECT_GE(march_only.rcpt, 1234.56);
    const auto rows = expense_report(y.cid, Period::days(QDate(2026, 3, 31), QDate(2026, 3, 31)), {});
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const ExpenseRow& r) { return r.voucher == "EXP-EDGE"; }));
    EXPECT_TRUE(std::none_of(expense_report(y.cid, Period::days(QDate(2026, 4, 1), QDate(2026, 4, 1)), {}).begin(),
                             expense_report(y.cid, Period::days(QDate(2026, 4, 1), QDate(2026, 4, 1)), {}).end(),
                             [](const ExpenseRow& r) { return r.voucher == "EXP-EDGE"; }));
}

TEST_F(BooksTest, ExpenseReportFiltersByHeadAndAccount) {
    struct Case {
        // An unset value means no filter on that field. The cases are no filter, two different
        // heads alone, an account alone, and a head together with an account.
        std::optional<qint64> head, account;
    } cases[] = {{}, {y.heads[0].id, {}}, {y.heads[2].id, {}}, {{}, y.accounts[1].id}, {y.heads[1].id, y.accounts[0].id}};
    for (const auto& c : cases) {
        ExpenseFilter f;
        f.head_id = c.head;
        f.account_id = c.account;
        const auto rows = expense_report(y.cid, q2, f);
        double net = 0, got = 0;
        size_t n = 0;
        for (const auto& e : y.expenses) {
            if (!q2.contains(e.expense_date)) continue;
            if (c.head && e.expense_category_id != c.head) continue;
            if (c.account && e.paid_from_account_id != c.account) continue;
            net += e.net_amount;
            ++n;
        }
        for (const auto& r : rows) got += r.net;
        // The count and the sum are both compared, since a wrong set of rows could still match on
        // one of them.
        EXPECT_EQ(rows.size(), n);
        EXPECT_NEAR(got, net, EPS);
    }
    // Two heads reading "Rent" are two entries, each with its own id.
    const auto heads = expense_head_choices(y.cid);
    EXPECT_EQ(std::count_if(heads.begin(), heads.end(), [](const Choice& c) { return c.text == "Rent"; }), 2);
}

TEST_F(BooksTest, BalanceSheetBalancesOnEveryKind) {
    const QDate as_of(2026, 12, 31);
    const BalanceSheet b = balance_sheet(y.cid, as_of);

    // Worked out from the records.
    double cash = 0;
    // No date is checked here, so this matches the sheet only while the fixture's records all fall
    // on or before as_of.
    for (const auto& a : y.accounts) {
        cash += a.opening_balance;
        for (const auto& [t, v] : moves(*a.id)) cash += v;
    }
    double recv = 0, pay = 0;
    for (const auto& c : y.customers) recv += c.opening_balance;
    for (const auto& s : y.suppliers) pay += s.opening_balance;
    // An invoice total carries the party's previous balance, which is already counted through the
    // opening or earlier documents. A total of 1500 with 500 brought forward adds only 1000.
    // Purchases follow the same rule.
    for (const auto& i : y.invoices) recv += i.total - i.previous_balance;
    for (const auto& i : y.purchases) pay += i.total - i.previous_balance;
    for (const auto& p : y.payments) {
        // A receipt lowers what a customer owes and raises what is owed to a supplier; a payment
        // does the reverse. A supplier payment of 300 has sign 1 and so adds -300 to pay. Any
        // party that is not a customer counts as a payable.
        const double sign = p.voucher_type == "Receipt" ? -1 : 1;
        (p.party_type == "Customer" ? recv : pay) += p.party_type == "Customer" ? sign * p.amount : -sign * p.amount;
    }
    for (const auto& n : y.notes) {
        // A credit note lowers a customer's balance and raises a supplier's; a debit note works
        // the other way on both.
        const bool credit = n.voucher_type == "Credit Note";
        if (n.party_type == "Customer") recv += credit ? -n.net_amount : n.net_amount;
        else pay += credit ? n.net_amount : -n.net_amount;
    }
    std::map<qint64, double> qty;
    // Stock is counted in base units. Purchases in the box unit are multiplied by 12, so an
    // opening of 10, a purchase of 2 boxes and a sale of 5 leave 10 + 24 - 5 = 29. Sales and note
    // lines are taken as they stand.
    for (const auto& p : y.products) qty[*p.id] = p.opening_stock_qty;
    for (const auto& l : y.purchase_items) qty[l.product_id] += l.quantity * (l.unit_id == y.box_unit ? 12 : 1);
    for (const auto& l : y.invoice_items) qty[l.product_id] -= l.quantity;
    for (const auto& l : y.note_items) {
        // A note line has only the id of its note, and the note's type decides whether the goods
        // come in or go out.
        const auto& n = *std::find_if(y.notes.begin(), y.notes.end(), [&](const CreditNote& c) { return *c.id == l.cn_id; });
        qty[l.product_id] += n.voucher_type == "Credit Note" ? l.quantity : -l.quantity;
    }
    // Only products with a positive quantity are valued, at the purchase rate without tax. An
    // oversold product adds nothing instead of lowering the total.
    double stock = 0;
    for (const auto& p : y.products)
        if (qty[*p.id] > 0) stock += qty[*p.id] * p.purchase_rate_ex_gst;

    EXPECT_NEAR(b.cash_bank, cash, 1e-4);
    EXPECT_NEAR(b.receivables, recv, 1e-4);
    EXPECT_NEAR(b.payables, pay, 1e-4);
    EXPECT_NEAR(b.stock, stock, 1e-4);
    EXPECT_NEAR(b.difference(), 0.0, 1e-4);
    // Starts false, so the true checked below can only come from balance_status.
    bool balanced = false;
    EXPECT_EQ(balance_status(b, &balanced), QStringLiteral("✓  Balance Sheet is balanced."));
    EXPECT_TRUE(balanced);
    // A balanced sheet must not show a difference line among its liabilities.
    const auto lines = liability_lines(b);
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                             [](const SheetLine& l) { return l.text.contains(QStringLiteral("Difference")); }));

    // Halfway through the year it balances too, with stock of that day.
    EXPECT_NEAR(balance_sheet(y.cid, QDate(2026, 6, 30)).difference(), 0.0, 1e-4);
}

TEST_F(BooksTest, DaybookWindowSearchAndSummary) {
    using namespace daybook;
    Query q;
    q.mode = Mode::DateRange;
    q.period = q2;
    const Summary s = summary(y.cid, q);
    // The count takes in all eight kinds of record, but the money figures do not. Inflow is
    // receipts alone, outflow is payments and expenses, and the sales figure adds invoices and
    // orders. Purchases, notes and transfers are counted without touching any amount.
    qint64 count = 0;
    double in = 0, out = 0, sales = 0;
    for (const auto& p : y.payments)
        if (q2.contains(p.payment_date)) {
            ++count;
            (p.voucher_type == "Receipt" ? in : out) += p.amount;
        }
    for (const auto& e : y.expenses)
        if (q2.contains(e.expense_date)) {
            ++count;
            out += e.net_amount;
        }
    // The comma keeps both steps under the if; a semicolon would add the total of invoices outside
    // the period too.
    for (const auto& i : y.invoices)
        if (q2.contains(i.invoice_date)) ++count, sales += i.total;
    for (const auto& o : y.orders)
        if (q2.contains(o.so_date)) ++count, sales += o.total;
    // contains gives a bool, which adds 1 for a date inside the period and 0 otherwise.
    for (const auto& v : y.purchases) count += q2.contains(v.pi_date);
    for (const auto& v : y.purchase_orders) count += q2.contains(v.po_date);
    for (const auto& v : y.notes) count += q2.contains(v.cn_date);
    for (const auto& v : y.transfers) count += q2.contains(v.transfer_date);
    EXPECT_EQ(s.count, count);
    EXPECT_NEAR(s.inflow, in, EPS);
    EXPECT_NEAR(s.outflow, out, EPS);
    EXPECT_NEAR(s.sales_documents, sales, EPS);

    // The last two arguments are the offset and the page size. The quarter must hold more than 50
    // records, as the first row of the second page is read below.
    const auto first = rows(y.cid, q, 0, 50);
    ASSERT_EQ(first.size(), 50u);
    // Newest first, the reverse of the account ledger.
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end(), [](const Row& a, const Row& b) { return a.dt > b.dt; }));
    const auto next = rows(y.cid, q, 50, 50);
    EXPECT_GT(first.back().dt, next.front().dt);  // continues where the first page ended

    // The search runs before the limit: the oldest receipt of the year is found in "Last 100".
    const Payment* oldest = nullptr;
    for (const auto& p : y.payments)
        if (p.voucher_type == "Receipt" && (!oldest || p.payment_date < oldest->payment_date)) oldest = &p;
    Query last;
    last.mode = Mode::Last100;
    last.search = oldest->voucher_number.toUpper();
    const auto found = rows(y.cid, last, 0, LAST_COUNT);
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const Row& r) { return r.id == *oldest->id && r.type == "Receipt"; }));
    // Amounts match as the search writes them: "1050.0", never "1,050".
    last.search = search_amount(oldest->amount);
    const auto by_amount = rows(y.cid, last, 0, LAST_COUNT);
    EXPECT_TRUE(std::any_of(by_amount.begin(), by_amount.end(), [&](const Row& r) { return r.id == *oldest->id; }));
    EXPECT_EQ(search_amount(1050.0), QStringLiteral("1050.0"));
    EXPECT_EQ(search_amount(99.5), QStringLiteral("99.5"));
    // Lower case, while the type reads "Receipt": the search ignores case and looks at the type as
    // well.
    last.search = QStringLiteral("receipt");
    const auto receipts = rows(y.cid, last, 0, LAST_COUNT);
    const auto receipt_count = std::count_if(y.payments.begin(), y.payments.end(), [](const Payment& p) { return p.voucher_type == "Receipt"; });
    // Capped by the window: with more than LAST_COUNT receipts a full window comes back, with
    // fewer all of them do.
    EXPECT_EQ(receipts.size(), size_t(std::min<long>(receipt_count, LAST_COUNT)));
    EXPECT_TRUE(std::all_of(receipts.begin(), receipts.end(), [](const Row& r) { return r.type == "Receipt"; }));
    // A search text with LIKE's own characters is matched literally.
    last.search = QStringLiteral("%");
    EXPECT_TRUE(rows(y.cid, last, 0, LAST_COUNT).empty());
    // Nothing of the other company shows.
    Query all;
    all.mode = Mode::Last100;
    all.search = QStringLiteral("-X");
    EXPECT_TRUE(rows(y.cid, all, 0, LAST_COUNT).empty());
}

TEST(DaybookDirections, OnlyMoneyThatMovedIsInflowOrOutflow) {
    using daybook::Direction;
    // A record type with its expected direction and text colour. Sales documents share the colour
    // of receipts and purchase documents that of payments, yet neither counts as money moved.
    // Notes and transfers have no direction and no colour.
    struct Case {
        const char* type;
        Direction d;
        const char* colour;
    } cases[] = {
        {"Receipt", Direction::Inflow, "#004400"},           {"Payment", Direction::Outflow, "#800000"},
        {"Expense", Direction::Outflow, "#800000"},          {"Sales Invoice", Direction::SalesDocument, "#004400"},
        {"Sales Order", Direction::SalesDocument, "#004400"}, {"Purchase Invoice", Direction::PurchaseDocument, "#800000"},
        {"Purchase Order", Direction::PurchaseDocument, "#800000"}, {"Credit Note", Direction::Neither, ""},
        {"Debit Note", Direction::Neither, ""},              {"Fund Transfer", Direction::Neither, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(daybook::direction_of(QString::fromLatin1(c.type)), c.d) << c.type;
        EXPECT_EQ(daybook::colour_of(QString::fromLatin1(c.type)), QString::fromLatin1(c.colour)) << c.type;
        // Each type must name a module, whichever it is.
        EXPECT_FALSE(daybook::module_of(QString::fromLatin1(c.type)).isEmpty()) << c.type;
    }
}

TEST_F(BooksTest, DaybookDeletesThroughEachKindWithinTheCompany) {
    // Has to be a receipt, because the deletes below depend on its type.
    const Payment& receipt = y.payments[1];
    const User mine = orva::testing::add_owner(y.cid, "mine");
    const User theirs = orva::testing::add_owner(y.other_cid, "theirs");
    {
        // Links the receipt to an invoice, so that its delete has a dependent row to remove. The
        // count at the end would otherwise be zero from the start.
        Session s;
        PaymentInvoiceLink link;
        link.payment_id = *receipt.id;
        link.invoice_type = QStringLiteral("sale");
        link.invoice_id = *y.invoices[0].id;
        link.invoice_number = y.invoices[0].invoice_number;
        link.amount_applied = 10;
        database::insert(s, link);
        s.commit();
    }
    // Another company's user cannot reach this company's records.
    EXPECT_FALSE(daybook::delete_record(QStringLiteral("Receipt"), *receipt.id, y.other_cid, theirs).deleted);
    // The type must match the record: a receipt is no payment.
    EXPECT_FALSE(daybook::delete_record(QStringLiteral("Payment"), *receipt.id, y.cid, mine).deleted);
    // Comes after the refused attempts: those must leave the receipt in place, or this delete
    // would find nothing.
    EXPECT_TRUE(daybook::delete_record(QStringLiteral("Receipt"), *receipt.id, y.cid, mine).deleted);
    EXPECT_TRUE(daybook::delete_record(QStringLiteral("Sales Invoice"), *y.invoices[1].id, y.cid, mine).deleted);
    EXPECT_TRUE(daybook::delete_record(QStringLiteral("Sales Order"), *y.orders[0].id, y.cid, mine).deleted);
    // Purchase documents go through the purchases' own delete: an invoice's order is open again.
    {
        Session s;
        // Order 1 is marked as converted and tied to purchase invoice 0. Deleting that invoice
        // must set it back to "Created". Order 0 stays apart, for the delete of an order itself.
        s.exec("UPDATE purchaseorder SET status = 'Converted' WHERE id = ?", {*y.purchase_orders[1].id});
        s.exec("UPDATE purchaseinvoice SET po_id = ? WHERE id = ?", {*y.purchase_orders[1].id, *y.purchases[0].id});
        s.commit();
    }
    EXPECT_FALSE(daybook::delete_record(QStringLiteral("Purchase Invoice"), *y.purchases[0].id, y.other_cid, theirs).deleted);
    EXPECT_TRUE(daybook::delete_record(QStringLiteral("Purchase Invoice"), *y.purchases[0].id, y.cid, mine).deleted);
    EXPECT_TRUE(daybook::delete_record(QStringLiteral("Purchase Order"), *y.purchase_orders[0].id, y.cid, mine).deleted);
    Session s;
    // Not only the records but also their dependent rows must be gone, so links and item lines are
    // counted by the parent's id.
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM paymentinvoicelink WHERE payment_id = ?", {*receipt.id}).toInt(), 0);
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM invoiceitem WHERE invoice_id = ?", {*y.invoices[1].id}).toInt(), 0);
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM purchaseinvoice WHERE id = ?", {*y.purchases[0].id}).toInt(), 0);
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM purchaseinvoiceitem WHERE pi_id = ?", {*y.purchases[0].id}).toInt(), 0);
    EXPECT_EQ(s.scalar("SELECT status FROM purchaseorder WHERE id = ?", {*y.purchase_orders[1].id}).toString(), "Created");
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM purchaseorder WHERE id = ?", {*y.purchase_orders[0].id}).toInt(), 0);
    // One entry for each of the five accepted deletes: receipt, sales invoice, sales order,
    // purchase invoice and purchase order.
    EXPECT_GE(s.scalar("SELECT COUNT(*) FROM audit_log WHERE action = 'Delete'").toInt(), 5);
}

TEST_F(BooksTest, ExportsReadBackCellByCell) {
    const QString dir = db.dir();
    // A fixed time, so the "Generated" texts can be compared exactly.
    const QDateTime generated(QDate(2024, 3, 5), QTime(14, 7));
    // Account balances: nine titles, the rows, a total row and the info sheet.
    const auto rows = account_balances(y.cid, q2);
    const QString p1 = dir + "/ab.xlsx";
    ASSERT_TRUE(write_book(p1, account_balance_sheets(rows, q2, generated)));
    auto book = workbook::read_workbook(p1);
    ASSERT_TRUE(book);
    // Points into book. Each time book is read anew below, sh has to be fetched again before use.
    const auto* sh = book->sheet(QStringLiteral("Account Balance"));
    ASSERT_TRUE(sh);
    // The title uses the true minus sign, not a hyphen.
    EXPECT_EQ(sh->text(0, 4), QStringLiteral("Payments (\u2212)"));
    EXPECT_EQ(sh->cell(0, 0)->style.fill_color, QStringLiteral("1A237E"));
    EXPECT_EQ(sh->frozen_rows, 1);
    // Row 0 holds the titles, so record i is in sheet row i + 1, and the total follows the last
    // record. Column 8 is the closing balance, the last of the nine.
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(sh->text(int(i) + 1, 0), rows[i].name);
        // The file holds amounts rounded to two decimals, so the expected value is rounded the
        // same way before comparing.
        EXPECT_DOUBLE_EQ(sh->value(int(i) + 1, 8).toDouble(), round2(rows[i].closing));
        EXPECT_EQ(sh->cell(int(i) + 1, 8)->style.number_format, QStringLiteral("#,##0.00"));
    }
    EXPECT_EQ(sh->text(int(rows.size()) + 1, 0), QStringLiteral("TOTAL"));
    const auto* info = book->sheet(QStringLiteral("Report Info"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->text(2, 0), QStringLiteral("Period: 01-04-2026 \u2014 30-06-2026"));
    EXPECT_EQ(info->text(1, 0), QStringLiteral("Generated: 05-03-2024 14:07"));

    // Ledger: title, period, opening line, movements, closing line.
    const auto l = cash_bank_ledger(y.cid, *y.accounts[1].id, q2);
    const QString p2 = dir + "/ledger.xlsx";
    ASSERT_TRUE(write_book(p2, {ledger_sheet(*l, q2, generated)}));
    book = workbook::read_workbook(p2);
    sh = book->sheet(QStringLiteral("CashBank Ledger"));
    ASSERT_TRUE(sh);
    EXPECT_EQ(sh->text(0, 0), QStringLiteral("Cash / Bank Ledger \u2014 Main Bank A/c"));
    EXPECT_EQ(sh->text(1, 0), QStringLiteral("Period: 01-04-2026 to 30-06-2026   |   Generated: 05-03-2024 14:07"));
    EXPECT_EQ(sh->text(4, 1), QStringLiteral("Opening Balance"));
    EXPECT_EQ(sh->value(4, 4).toDouble(), round2(l->opening_in()));  // a number even when zero
    EXPECT_EQ(sh->cell(4, 4)->type, workbook::Cell::Type::Number);
    // The opening line is row 4 and movements start at row 5. With 3 movements they fill rows 5 to
    // 7 and the closing line is row 8.
    const int closing_row = 5 + int(l->movements.size());
    EXPECT_EQ(sh->text(closing_row, 1), QStringLiteral("Closing Balance"));
    EXPECT_DOUBLE_EQ(sh->value(closing_row, 6).toDouble(), round2(l->closing()));
    for (size_t i = 0; i < l->movements.size(); ++i) {
        const auto& m = l->movements[i];
        EXPECT_EQ(sh->text(5 + int(i), 2), m.vno);
        // A movement without a debit leaves its cell blank, unlike the opening line, where zero is
        // written as a number.
        if (m.dr == 0.0) {
            EXPECT_EQ(sh->cell(5 + int(i), 4)->type, workbook::Cell::Type::Empty);
        }
    }
    // Rows 0 to 3 stay in view, so scrolling starts with the opening line.
    EXPECT_EQ(sh->frozen_rows, 4);

    // Expenses: a text that looks like a formula stays a text.
    {
        Session s;
        Expense e;
        // No head and no account is set; with an empty filter the report must still list it.
        e.voucher_number = QStringLiteral("EXP-F");
        e.description = QStringLiteral("=1+2");
        e.amount = e.net_amount = 5;
        e.expense_date = QDateTime(QDate(2026, 5, 1), QTime(9, 0));
        e.company_id = y.cid;
        database::insert(s, e);
        s.commit();
    }
    ExpenseFilter f;
    const auto ex = expense_report(y.cid, q2, f);
    const QString p3 = dir + "/exp.xlsx";
    ASSERT_TRUE(write_book(p3, {expense_sheet(ex, q2, f, generated)}));
    book = workbook::read_workbook(p3);
    sh = book->sheet(QStringLiteral("Expense Report"));
    ASSERT_TRUE(sh);
    EXPECT_EQ(sh->text(1, 0), QStringLiteral("Period: 01-04-2026 to 30-06-2026   |   Category: All Categories   |   "
                                             "Account: All Accounts   |   Generated: 05-03-2024 14:07"));
    // Summed over the report's own rows, the inserted one included, to check the total row.
    // Records start at row 4, so the total is at row 4 + ex.size().
    double net = 0;
    for (size_t i = 0; i < ex.size(); ++i) {
        net += ex[i].net;
        if (ex[i].voucher == "EXP-F") {
            // The cell type matters as much as the text: a formula cell would be calculated to 3
            // when the file is opened.
            EXPECT_EQ(sh->cell(4 + int(i), 3)->type, workbook::Cell::Type::Text);
            EXPECT_EQ(sh->text(4 + int(i), 3), QStringLiteral("=1+2"));
        }
    }
    EXPECT_EQ(sh->text(4 + int(ex.size()), 0), QStringLiteral("TOTAL"));
    EXPECT_DOUBLE_EQ(sh->value(4 + int(ex.size()), 7).toDouble(), round2(net));

    // Balance sheet: the shown amounts as numbers, a zero heading as the number 0.
    const BalanceSheet b = balance_sheet(y.cid, QDate(2026, 12, 31));
    const QString p4 = dir + "/bs.xlsx";
    ASSERT_TRUE(write_book(p4, {balance_sheet_sheet(b, QDate(2026, 12, 31))}));
    book = workbook::read_workbook(p4);
    sh = book->sheet(QStringLiteral("Balance Sheet"));
    ASSERT_TRUE(sh);
    EXPECT_EQ(sh->text(1, 0), QStringLiteral("As of Date: 31-12-2026"));
    EXPECT_EQ(sh->text(3, 2), QStringLiteral("Liabilities & Equity Particulars"));
    EXPECT_EQ(sh->text(4, 0), QStringLiteral("Current Assets"));
    // The heading has no amount of its own, so the type is checked too: an empty cell could also
    // read as 0.0.
    EXPECT_EQ(sh->value(4, 1).toDouble(), 0.0);
    EXPECT_EQ(sh->cell(4, 1)->type, workbook::Cell::Type::Number);
    EXPECT_EQ(sh->text(5, 0), QStringLiteral("  Cash & Bank Balances"));
    EXPECT_DOUBLE_EQ(sh->value(5, 1).toDouble(), round2(b.cash_bank));
    // Total assets stand in row 8 of the same amount column, below the heading and the asset
    // lines.
    EXPECT_DOUBLE_EQ(sh->value(8, 1).toDouble(), round2(b.total_assets()));
}

}  // namespace
