// Dashboard figures on a small company with documents in November, December and January, taken on
// 15 December 2026, against values worked out by hand.
#include "core/reports/dashboard.h"
#include "core/db/database.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using orva::testing::DbTest;

namespace {

// Passed to compute as an argument, so the expected figures never depend on the clock. The fixture
// puts documents on both sides of this day's end and of the month's two ends.
const QDate TODAY(2026, 12, 15);

// The default of noon keeps a document well away from midnight, so only records that probe a
// boundary spell out a time.
QDateTime at(int y, int m, int d, int hh = 12, int mm = 0, int ss = 0) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}

// Inserts records for the one company in cid through its own session. Nothing here commits: the
// caller commits s once all records are in, as build_company does at its end.
struct Builder {
    qint64 cid;
    Session s;

    // The opening balance is signed. A positive one is money the customer owes and a negative one
    // is credit, so Dinesh at -75 ends up under payable.
    qint64 customer(const QString& name, double opening) {
        Customer c;
        c.name = name;
        c.opening_balance = opening;
        c.company_id = cid;
        return database::insert(s, c);
    }
    // For a supplier the sign reads the other way round from a customer: a positive opening is
    // money owed to the supplier, so Prime's 200 adds to payable.
    qint64 supplier(const QString& name, double opening) {
        Supplier c;
        c.name = name;
        c.opening_balance = opening;
        c.company_id = cid;
        return database::insert(s, c);
    }
    // The opening quantity is in base units, the unit into which sold and bought lines are
    // converted before stock is compared with the limit.
    qint64 product(const QString& name, const QString& code, double opening) {
        Product p;
        p.name = name;
        p.code = code;
        p.opening_stock_qty = opening;
        p.company_id = cid;
        return database::insert(s, p);
    }
    // Units are looked up, not created, and the result is dereferenced at once. The name must
    // therefore be one that seeding the company has already stored, as with PCS and BOX.
    qint64 unit(const QString& name) {
        return database::first<Unit>(s, "company_id = ? AND name = ?", {cid, name})->id.value();
    }
    // Follows the same rule as unit(): the account must already exist under exactly this name in
    // this company.
    qint64 account(const QString& name) {
        return database::first<CashBank>(s, "company_id = ? AND name = ?", {cid, name})->id.value();
    }
    // A document line of `qty` in the unit, on the parent record that `parent` names.
    template <class Line>
    void line(qint64 Line::*parent, qint64 parent_id, qint64 product_id, qint64 unit_id, double qty) {
        Line it;
        // The member pointer picks the column that links the line to its document, so one template
        // serves invoice_id, pi_id and cn_id on three different line types.
        it.*parent = parent_id;
        it.product_id = product_id;
        it.unit_id = unit_id;
        it.quantity = qty;
        database::insert(s, it);
    }
    qint64 invoice(qint64 customer_id, const QDateTime& date, double total) {
        Invoice i;
        // The number is one above the records counted so far, which keeps numbers distinct as long
        // as the fixture deletes nothing.
        i.invoice_number = QStringLiteral("INV-%1").arg(database::count<Invoice>(s) + 1);
        i.customer_id = customer_id;
        i.invoice_date = date;
        i.total = total;
        i.company_id = cid;
        return database::insert(s, i);
    }
    qint64 purchase(qint64 supplier_id, const QDateTime& date, double total) {
        PurchaseInvoice p;
        p.pi_number = QStringLiteral("PUR-%1").arg(database::count<PurchaseInvoice>(s) + 1);
        p.supplier_id = supplier_id;
        p.pi_date = date;
        p.total = total;
        p.company_id = cid;
        return database::insert(s, p);
    }
    // The voucher type and the party type together decide which way the note moves a balance or
    // the stock. A "Products" note is given a net of 0 here and gets its lines afterwards through
    // the returned id.
    qint64 note(const QString& voucher_type, const QString& note_type, const QString& party_type, qint64 party_id,
                double net) {
        CreditNote n;
        n.cn_number = QStringLiteral("N-%1").arg(database::count<CreditNote>(s) + 1);
        n.voucher_type = voucher_type;
        n.note_type = note_type;
        n.party_type = party_type;
        n.party_id = party_id;
        n.party_name = QStringLiteral("party");
        n.net_amount = net;
        n.company_id = cid;
        return database::insert(s, n);
    }
    // A "Receipt" raises the balance of the account and a "Payment" lowers it. The party type must
    // go with the id, because customers and suppliers are separate tables whose ids can coincide.
    void payment(const QString& voucher_type, const QString& party_type, qint64 party_id, qint64 account_id,
                 double amount) {
        Payment p;
        p.voucher_number = QStringLiteral("V-%1").arg(database::count<Payment>(s) + 1);
        p.voucher_type = voucher_type;
        p.party_type = party_type;
        p.party_id = party_id;
        p.party_name = QStringLiteral("party");
        p.cash_bank_id = account_id;
        p.cash_bank_name = QStringLiteral("account");
        p.amount = amount;
        p.company_id = cid;
        database::insert(s, p);
    }
};

// Ids of the records the fixture makes, for the expectations.
struct Fixture {
    // Zero marks an id not yet filled in; build_company sets every one of them before returning.
    qint64 cid = 0;
    qint64 asha = 0, bharat = 0, chetan = 0, dinesh = 0;
    qint64 widget = 0, gadget = 0, soap = 0, loose = 0;
    qint64 inv_today = 0, inv_yesterday = 0, inv_tomorrow = 0, inv_november = 0, inv_january = 0, inv_orphan = 0;
};

// The hand-worked company. Another company's documents sit beside it and must never count.
Fixture build_company() {
    Fixture fx;
    // Seeding also supplies the units and accounts that are looked up by name below, so it has to
    // come before the builders use them.
    fx.cid = orva::testing::seed_company("asha", "Asha Traders").company_id;
    const qint64 other = orva::testing::seed_company("other", "Other Traders").company_id;
    Builder b{fx.cid, Session()};

    fx.asha = b.customer("Asha Stores", 100);
    // The credit of 50 is outweighed by 1300 of invoices. It must be netted within the customer's
    // balance and not be added to payable on its own.
    fx.bharat = b.customer("Bharat Mart", -50);
    fx.chetan = b.customer("Chetan Brothers General Traders", 0);
    fx.dinesh = b.customer("Dinesh", -75);  // in credit, no invoices
    const qint64 prime = b.supplier("Prime Supplies", 200);
    // Quick starts at 0, buys for 100 and is paid 300. The balance of -200 is an overpaid
    // supplier, which the test expects under receivable.
    const qint64 quick = b.supplier("Quick Wholesale", 0);

    const qint64 pcs = b.unit("PCS");
    const qint64 box = b.unit("BOX");
    fx.widget = b.product("Widget", "W-1", 10);     // exactly at the limit
    fx.gadget = b.product("Gadget", "G-1", 10.5);   // just above it
    fx.soap = b.product("Soap", "S-1", 30);
    // The empty code and the opening of 0 let one product cover both a missing code in the list
    // and a stock that falls below zero.
    fx.loose = b.product("Loose Item", "", 0);
    ProductMultiUnit box_of_12;  // saved without a company, as the product form does
    box_of_12.product_id = fx.soap;
    box_of_12.unit_id = box;
    // One BOX is 12 base units, so selling 2 BOX has to take 24 from the soap stock, not 2.
    box_of_12.conversion_rate = 12;
    database::insert(b.s, box_of_12);

    fx.inv_today = b.invoice(fx.asha, at(2026, 12, 15, 10), 1000);
    b.line(&InvoiceItem::invoice_id, fx.inv_today, fx.soap, box, 2);     // 24 base units
    b.line(&InvoiceItem::invoice_id, fx.inv_today, fx.loose, pcs, 1.5);
    fx.inv_yesterday = b.invoice(fx.bharat, at(2026, 12, 14, 18, 30), 500);
    fx.inv_tomorrow = b.invoice(fx.asha, at(2026, 12, 16, 0, 0), 300);    // first moment after today
    fx.inv_november = b.invoice(fx.chetan, at(2026, 11, 20), 2000);
    fx.inv_january = b.invoice(fx.bharat, at(2027, 1, 5), 800);           // dated past the month's end
    // No customer has the id 9999. The 50 still counts in sales, in the daily chart and in the
    // ranking, but the receivable total has no customer to put it on.
    fx.inv_orphan = b.invoice(9999, at(2026, 12, 9, 8), 50);               // oldest day of the daily chart

    const qint64 p_dec = b.purchase(prime, at(2026, 12, 1, 0, 0), 400);   // the month's first moment
    b.line(&PurchaseInvoiceItem::pi_id, p_dec, fx.soap, pcs, 3);
    // One second before December, so the 100 stays out of the month's purchases while still
    // counting in the balance of Quick.
    b.purchase(quick, at(2026, 11, 30, 23, 59, 59), 100);
    b.purchase(prime, at(2027, 1, 1, 0, 0), 250);                          // the next month's first moment

    const qint64 cash = b.account("Cash in Hand");
    const qint64 bank = b.account("Main Bank A/c");
    // Dereferencing makes a local copy of the record, so the new opening balance takes effect only
    // through the update below.
    CashBank bank_rec = *database::get<CashBank>(b.s, bank);
    bank_rec.opening_balance = 1000;
    database::update(b.s, bank_rec);

    b.payment("Receipt", "Customer", fx.asha, cash, 600);
    // A receipt against a supplier whose id is also a customer's: the customer is untouched.
    b.payment("Receipt", "Supplier", fx.asha, bank, 70);
    // Pays 200 more than the single purchase from Quick, which turns this supplier's balance
    // negative.
    b.payment("Payment", "Supplier", quick, bank, 300);
    b.payment("Payment", "Supplier", prime, cash, 150);

    b.note("Credit Note", "Amount", "Customer", fx.bharat, 120);
    b.note("Debit Note", "Amount", "Customer", fx.asha, 30);
    b.note("Credit Note", "Amount", "Supplier", prime, 40);
    b.note("Debit Note", "Amount", "Supplier", prime, 60);
    // With a net of 0 the two "Products" notes leave party balances alone and test stock only: 1
    // soap comes back from a customer, then 2 go back to a supplier.
    const qint64 return_in = b.note("Credit Note", "Products", "Customer", fx.asha, 0);
    b.line(&CreditNoteItem::cn_id, return_in, fx.soap, pcs, 1);
    const qint64 return_out = b.note("Debit Note", "Products", "Supplier", prime, 0);
    b.line(&CreditNoteItem::cn_id, return_out, fx.soap, pcs, 2);

    // A transfer moves 250 between two accounts of the company, so each balance changes but their
    // sum does not.
    FundTransfer t;
    t.voucher_number = "CTR-1";
    t.from_account_id = bank;
    t.from_account_name = "Main Bank A/c";
    t.to_account_id = cash;
    t.to_account_name = "Cash in Hand";
    t.amount = 250;
    t.company_id = fx.cid;
    database::insert(b.s, t);
    Expense e;
    e.voucher_number = "EXP-1";
    e.paid_from_account_id = cash;
    e.amount = 100;
    // The amount and the net differ on purpose: the cash balance must fall by the net 118, not by
    // 100.
    e.net_amount = 118;
    e.company_id = fx.cid;
    database::insert(b.s, e);

    // The other company: a sale today, a customer, a product and a receipt into its own cash.
    Builder o{other, Session()};
    const qint64 oc = o.customer("Elsewhere", 0);
    o.invoice(oc, at(2026, 12, 15, 9), 5000);
    o.product("Elsewhere Product", "E-1", 0);
    o.payment("Receipt", "Customer", oc, o.account("Cash in Hand"), 5000);
    o.s.commit();

    // compute receives only a company id and no session, so both builders have to commit before
    // the tests call it.
    b.s.commit();
    return fx;
}

}  // namespace

TEST_F(DbTest, FiguresOfACompanyAcrossTwoMonths) {
    const Fixture fx = build_company();
    const dashboard::Figures f = dashboard::compute(fx.cid, TODAY);

    // Only the invoice at 10:00 on the 15th counts. The 300 dated midnight of the 16th belongs to
    // the next day, and the 5000 sold today belongs to the other company.
    EXPECT_DOUBLE_EQ(f.today_sales, 1000);
    // 1000 + 500 + 300 (tomorrow) + 50; November and January stay out.
    EXPECT_DOUBLE_EQ(f.month_sales, 1850);
    // The first of December counts, the last second of November and the first of January do not.
    EXPECT_DOUBLE_EQ(f.month_purchases, 400);

    // Customers: Asha 100+1300+30-600 = 830, Bharat -50+1300-120 = 1130, Chetan 2000, Dinesh -75.
    // Suppliers: Prime 200+400+250-150-40-60 = 600, Quick 100-300 = -200.
    EXPECT_DOUBLE_EQ(f.total_receivable, 830 + 1130 + 2000 + 200);
    // Dinesh's credit of 75 changes sides and joins the 600 owed to Prime. Each party is netted
    // first and then placed by its sign, just as Quick's -200 became 200 of receivable.
    EXPECT_DOUBLE_EQ(f.total_payable, 75 + 600);

    ASSERT_EQ(f.accounts.size(), 2u);
    EXPECT_EQ(f.accounts[0].name, "Cash in Hand");
    EXPECT_EQ(f.accounts[0].account_type, "Cash");
    // Receipt 600, transfer in 250, payment to Prime 150 and the expense at its net of 118 give
    // 582.
    EXPECT_DOUBLE_EQ(f.accounts[0].balance, 600 + 250 - 150 - 118);
    EXPECT_EQ(f.accounts[1].name, "Main Bank A/c");
    EXPECT_DOUBLE_EQ(f.accounts[1].balance, 1000 + 70 - 300 - 250);
    EXPECT_DOUBLE_EQ(f.cash_bank_balance, 582 + 520);

    EXPECT_EQ(f.customer_count, 4);
    EXPECT_EQ(f.product_count, 4);
    // The count has no date limit: it takes in the November, January and unknown-customer invoices
    // along with the three others.
    EXPECT_EQ(f.invoice_count, 6);
}

TEST_F(DbTest, DailySeriesCoversTheLastSevenDaysOnly) {
    const Fixture fx = build_company();
    const dashboard::Figures f = dashboard::compute(fx.cid, TODAY);
    ASSERT_EQ(f.daily.size(), 7u);
    // Index 0 is six days before TODAY and index 6 is TODAY itself. Days without a sale must still
    // be present with 0, and the sale of the 16th falls off the end.
    const double expected[7] = {50, 0, 0, 0, 0, 500, 1000};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(f.daily[i].date, QDate(2026, 12, 9).addDays(i));
        EXPECT_DOUBLE_EQ(f.daily[i].total, expected[i]) << i;
    }
    EXPECT_EQ(dashboard::day_label(f.daily[0].date), "09 Dec");
    // The highest day is 1000 and the axis leaves 30 percent above it: 1000 * 1.3 = 1300.
    EXPECT_DOUBLE_EQ(dashboard::daily_axis_max(f), 1300);
}

TEST_F(DbTest, TopCustomersRankByRevenueAndKeepFirstSeenOrderOnTies) {
    const Fixture fx = build_company();
    const dashboard::Figures f = dashboard::compute(fx.cid, TODAY);
    ASSERT_EQ(f.top_customers.size(), 4u);  // Dinesh has no invoice and takes no part
    // Chetan's only invoice is from November, so the ranking covers all dates and not just the
    // current month.
    EXPECT_EQ(f.top_customers[0].customer_id, fx.chetan);
    EXPECT_DOUBLE_EQ(f.top_customers[0].revenue, 2000);
    // Asha and Bharat both have 1300; Asha's first invoice is the older record.
    EXPECT_EQ(f.top_customers[1].customer_id, fx.asha);
    EXPECT_EQ(f.top_customers[2].customer_id, fx.bharat);
    EXPECT_DOUBLE_EQ(f.top_customers[2].revenue, 1300);
    EXPECT_EQ(f.top_customers[3].customer_id, 9999);
    // A customer id without a record keeps its place by revenue but is flagged, which makes the
    // label fall back to the id.
    EXPECT_FALSE(f.top_customers[3].exists);

    // Labels are cut to 16 characters without trimming, so the space after "Brothers" remains as
    // the sixteenth.
    EXPECT_EQ(dashboard::customer_label(f.top_customers[0]), "Chetan Brothers ");
    EXPECT_EQ(dashboard::customer_label(f.top_customers[3]), "#9999");
    // This axis leaves 20 percent above the largest revenue: 2000 * 1.2 = 2400.
    EXPECT_DOUBLE_EQ(dashboard::customer_axis_max(f), 2400);
}

TEST_F(DbTest, RecentSalesLatestFirstWithLineCounts) {
    const Fixture fx = build_company();
    const dashboard::Figures f = dashboard::compute(fx.cid, TODAY);
    // Sorted by invoice date, not by insertion: the January invoice was stored fifth and must come
    // first.
    const std::vector<qint64> order = {fx.inv_january, fx.inv_tomorrow, fx.inv_today,
                                       fx.inv_yesterday, fx.inv_orphan, fx.inv_november};
    ASSERT_EQ(f.recent_sales.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(f.recent_sales[i].invoice_id, order[i]) << i;
    // Index 2 is today's invoice with its BOX line and its PCS line. Lines are counted, not
    // quantities.
    EXPECT_EQ(f.recent_sales[2].item_count, 2);
    EXPECT_EQ(f.recent_sales[2].customer_name, "Asha Stores");
    EXPECT_EQ(f.recent_sales[0].item_count, 0);
    // Index 4 is the invoice of customer 9999, which stays listed with an empty name.
    EXPECT_TRUE(f.recent_sales[4].customer_name.isEmpty());
    EXPECT_EQ(dashboard::sale_date_text(f.recent_sales[0].invoice_date), "05-01-2027");
}

TEST_F(DbTest, LowStockFromOpeningAndConvertedLines) {
    const Fixture fx = build_company();
    const dashboard::Figures f = dashboard::compute(fx.cid, TODAY);
    // Loose: 0 - 1.5. Soap: 30 - 2 BOX of 12 + 3 bought + 1 returned in - 2 returned out = 8.
    // Widget sits at 10 and is listed; Gadget at 10.5 is not.
    ASSERT_EQ(f.low_stock.size(), 3u);
    // The list rises from the lowest stock, so the negative one leads: -1.5, then 8, then 10.
    EXPECT_EQ(f.low_stock[0].product_id, fx.loose);
    EXPECT_DOUBLE_EQ(f.low_stock[0].stock, -1.5);
    EXPECT_TRUE(f.low_stock[0].code.isEmpty());
    EXPECT_EQ(f.low_stock[1].product_id, fx.soap);
    EXPECT_DOUBLE_EQ(f.low_stock[1].stock, 8);
    EXPECT_EQ(f.low_stock[2].product_id, fx.widget);
    EXPECT_EQ(f.low_stock[2].name, "Widget");
    EXPECT_EQ(dashboard::stock_text(f.low_stock[2].stock), "10.0");
}

TEST_F(DbTest, LowStockKeepsTheTenLowestEqualStocksByRecord) {
    const qint64 cid = orva::testing::seed_company().company_id;
    Builder b{cid, Session()};
    std::vector<qint64> ids;
    // Twelve products at or below the limit: stocks 5,5,4,4,...,0,0 in creation order.
    for (int i = 0; i < 12; ++i) ids.push_back(b.product(QStringLiteral("P%1").arg(i), QStringLiteral("C%1").arg(i), 5 - i / 2));
    // At 1000 this product is far above the limit, so it must not take one of the ten places.
    b.product("Plenty", "PL", 1000);
    b.s.commit();

    const auto f = dashboard::compute(cid, TODAY);
    ASSERT_EQ(f.low_stock.size(), 10u);
    // Integer division in 5 - i / 2 gives products 10 and 11 a stock of 0. They tie for the lowest
    // place and the earlier record goes first.
    EXPECT_EQ(f.low_stock[0].product_id, ids[10]);
    EXPECT_EQ(f.low_stock[1].product_id, ids[11]);
    // The order is 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, so the tenth place goes to ids[3]. Products 0
    // and 1, both at 5, are cut off.
    EXPECT_EQ(f.low_stock[9].product_id, ids[3]);
}

TEST_F(DbTest, ACompanyWithoutRecordsReadsAsZero) {
    // No company is seeded under this id, so every query behind the figures finds nothing.
    const auto f = dashboard::compute(424242, TODAY);
    EXPECT_EQ(f.today_sales, 0);
    EXPECT_EQ(f.month_sales, 0);
    EXPECT_EQ(f.total_receivable, 0);
    EXPECT_EQ(f.total_payable, 0);
    EXPECT_EQ(f.invoice_count, 0);
    EXPECT_TRUE(f.accounts.empty());
    EXPECT_TRUE(f.low_stock.empty());
    EXPECT_TRUE(f.top_customers.empty());
    EXPECT_TRUE(f.recent_sales.empty());
    ASSERT_EQ(f.daily.size(), 7u);
    // With no sales the axis is 1 * 1.3 and not 0, so the chart keeps a usable height. The month
    // axis below does the same with its factor of 1.25.
    EXPECT_DOUBLE_EQ(dashboard::daily_axis_max(f), 1.3);
    EXPECT_DOUBLE_EQ(dashboard::month_axis_max(f), 1.25);

    const auto cards = dashboard::cards(f);
    ASSERT_EQ(cards.size(), 8u);
    EXPECT_EQ(cards[0].title, "Today's Sales");
    EXPECT_EQ(cards[0].value, "₹0.00");
    EXPECT_EQ(cards[7].title, "Total Invoices");
    EXPECT_EQ(cards[7].value, "0");
    // Equal sales and purchases, here both zero, read as a profit and not as a loss.
    EXPECT_EQ(dashboard::month_badge(f).text, "Profit: ₹0.00");
}

TEST(DashboardTexts, WelcomeBadgeAndCards) {
    struct Row {
        // The greeting uses the first word of the full name after trimming. A blank full name
        // falls back to the username, and without a user no name is shown.
        QString full_name, username;
        bool has_user;
        QString expected;
    };
    const Row rows[] = {
        {"Kiran Kumar Rao", "kiran", true, "Welcome back, Kiran!"},
        {"   ", "kiran", true, "Welcome back, kiran!"},
        {"", "kiran", true, "Welcome back, kiran!"},
        {"  Meera  ", "m", true, "Welcome back, Meera!"},
        {"", "", false, "Welcome back!"},
    };
    for (const auto& r : rows) EXPECT_EQ(dashboard::welcome_text(r.full_name, r.username, r.has_user), r.expected);

    dashboard::Figures f;
    // 1500 - 2734.5 = -1234.5. The badge expresses the sign through the word "Loss" and shows the
    // amount itself as positive.
    f.month_sales = 1500;
    f.month_purchases = 2734.5;
    const auto loss = dashboard::month_badge(f);
    EXPECT_FALSE(loss.profit);
    EXPECT_EQ(loss.text, "Loss: ₹1,234.50");
    // The axis follows the larger of the two bars, which here is purchases.
    EXPECT_DOUBLE_EQ(dashboard::month_axis_max(f), 1.25 * 2734.5);
    f.month_sales = 0.3;
    f.month_purchases = 0.1 + 0.2;  // a hair above 0.3: equal money is no loss
    EXPECT_TRUE(dashboard::month_badge(f).profit);

    f.total_payable = -500;
    f.product_count = 1234;
    const auto cards = dashboard::cards(f);
    // On cards the minus sign comes after the currency sign. Counts, as in the product card below,
    // get no thousands separators, while stock texts do.
    EXPECT_EQ(cards[3].value, "₹-500.00");
    EXPECT_EQ(cards[6].value, "1234");
    EXPECT_EQ(dashboard::stock_text(1234.5), "1,234.5");
}

TEST_F(DbTest, AFailedStockReadIsAnErrorNotAllProductsInStock) {
    const Fixture fx = build_company();
    {
        // The inner scope ends this session before compute runs, and the commit makes the dropped
        // table visible to it.
        Session s;
        s.exec("DROP TABLE creditnoteitem");  // a damaged file: only the stock figures read this table
        s.commit();
    }
    // The read failure has to reach the caller, because an empty low stock list would look the
    // same as full shelves.
    EXPECT_THROW(dashboard::compute(fx.cid, TODAY), database::DbError);
    // A company without products has nothing to list and reads fine.
    EXPECT_TRUE(dashboard::compute(424242, TODAY).low_stock.empty());
}
