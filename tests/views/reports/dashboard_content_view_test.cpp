// The dashboard page shows the company's figures in its cards, charts and tables, and asks the
// workspace for a preview or a product only for users who hold the right.
#include "core/common/clock.h"
#include "core/db/database.h"
#include "support/temp_db.h"
#include "views/reports/dashboard_content_view.h"

#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::DbTest;

namespace {

// The dashboard reads its figures on a worker, so the tests connect a QSignalSpy to refreshed,
// trigger a read and wait before they look at the page. make_shop() stores a small set of records
// whose totals can be worked out by hand, and the clock is held at one moment so that "today", the
// current month and the last seven days stay the same on every run. User changes, clicks and
// showing the page again are then checked against those known figures.
class DashboardPage : public DbTest {
protected:
    // 15 December 2026 is the date on INV-1. The records' dates and this one belong together:
    // moving one alone changes the expected figures.
    void SetUp() override { clock::set_fixed_now(QDateTime(QDate(2026, 12, 15), QTime(12, 0))); }
    // The fixed time is kept outside the fixture and would outlast the test, so it is replaced
    // with a null QDateTime.
    void TearDown() override { clock::set_fixed_now(QDateTime()); }
};

// Keeps what the tests need after the records are stored: the user to hand to the page and the ids
// to expect in its signals.
struct Shop {
    User owner;
    qint64 invoice_today = 0, invoice_tomorrow = 0, widget = 0, customer = 0;
};

// One customer, one supplier, one product, sales today and tomorrow, a purchase and a receipt.
Shop make_shop() {
    Shop shop;
    // The seeded company already has the PCS unit and a Cash and a Bank account; these are looked
    // up later and not created here.
    auto seeded = orva::testing::seed_company("kiran");
    shop.owner = seeded.owner;
    const qint64 cid = seeded.company_id;
    Session s;
    Customer c;
    c.name = "Asha Stores";
    c.company_id = cid;
    shop.customer = database::insert(s, c);
    Supplier su;
    su.name = "Prime Supplies";
    su.company_id = cid;
    database::insert(s, su);
    Product p;
    p.name = "Widget";
    p.code = "W-1";
    // INV-1 sells 1 of these 4, so the low stock table shows 3.0.
    p.opening_stock_qty = 4;
    p.company_id = cid;
    shop.widget = database::insert(s, p);
    const qint64 pcs = database::first<Unit>(s, "company_id = ? AND name = 'PCS'", {cid})->id.value();

    Invoice today;
    today.invoice_number = "INV-1";
    today.customer_id = shop.customer;
    today.invoice_date = QDateTime(QDate(2026, 12, 15), QTime(10, 0));
    today.total = 1234.5;
    today.company_id = cid;
    shop.invoice_today = database::insert(s, today);
    InvoiceItem line;
    line.invoice_id = shop.invoice_today;
    line.product_id = shop.widget;
    line.unit_id = pcs;
    line.quantity = 1;
    database::insert(s, line);
    Invoice tomorrow = today;
    // insert() puts the new id into the record it is given, so this copy carries INV-1's id and
    // must lose it to be stored as an invoice of its own.
    tomorrow.id.reset();
    tomorrow.invoice_number = "INV-2";
    tomorrow.invoice_date = QDateTime(QDate(2026, 12, 16), QTime(9, 0));
    // INV-2 gets no item line, so its item count in the recent table is 0 and it takes nothing
    // from stock.
    tomorrow.total = 100;
    shop.invoice_tomorrow = database::insert(s, tomorrow);

    PurchaseInvoice pi;
    pi.pi_number = "PUR-1";
    // su.id is filled in by the insert above, so the supplier has to be stored before the
    // purchase.
    pi.supplier_id = *su.id;
    // Earlier in the same month, so it counts towards this month's purchases.
    pi.pi_date = QDateTime(QDate(2026, 12, 2), QTime(11, 0));
    pi.total = 2000;
    pi.company_id = cid;
    database::insert(s, pi);

    const auto cash = database::first<CashBank>(s, "company_id = ? AND account_type = 'Cash'", {cid});
    Payment r;
    r.voucher_number = "RCP-1";
    r.voucher_type = "Receipt";
    r.party_type = "Customer";
    r.party_id = shop.customer;
    r.party_name = c.name;
    r.cash_bank_id = *cash->id;
    r.cash_bank_name = cash->name;
    // This receipt lowers what the customer owes to 1,334.50 - 500 = 834.50 and brings the cash
    // account to 500.
    r.amount = 500;
    r.company_id = cid;
    database::insert(s, r);
    // The page's worker can read only what is committed, so this has to happen before a page is
    // loaded.
    s.commit();
    return shop;
}

// Lists the values in the order of kpi_cards, so one comparison checks both the figures and their
// places.
QStringList card_values(const DashboardContentView& v) {
    QStringList out;
    for (auto* card : v.kpi_cards) out << card->value_label->text();
    return out;
}

QString text_at(QTableWidget* t, int row, int col) { return t->item(row, col) ? t->item(row, col)->text() : QString(); }

// Hands the page a user and waits for the worker's figures to be on the page.
void load(DashboardContentView& v, const std::optional<User>& user) {
    // Connected before set_user so that the signal cannot be missed. A failed ASSERT leaves this
    // helper only, and the calling test goes on.
    QSignalSpy done(&v, &DashboardContentView::refreshed);
    v.set_user(user);
    ASSERT_TRUE(done.wait(10000));
}

void double_click_row(QTableWidget* t, int row) {
    // visualItemRect() is in viewport coordinates, so the clicks go to the viewport and not to the
    // table itself.
    const QRect r = t->visualItemRect(t->item(row, 0));
    // A widget double-click event alone is no double-click to an item view: the press comes first.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace

TEST_F(DashboardPage, StartsWithZeroTextsAndReadsNothing) {
    DashboardContentView v;
    EXPECT_EQ(v.company_id, 1);
    EXPECT_EQ(v.welcome_label->text(), "Welcome back!");
    // All eight cards start with a money text, even the three that hold plain counts after a read.
    EXPECT_EQ(card_values(v), QStringList(8, "₹0.00"));
    // "Net" stands only until the first read; after it the badge says Profit or Loss.
    EXPECT_EQ(v.month_badge->text(), "Net: ₹0.00");
    EXPECT_EQ(v.month_sales_label->text(), "Sales: ₹0.00");
    EXPECT_EQ(v.month_purchases_label->text(), "Purchases: ₹0.00");
    EXPECT_EQ(v.recent_table->rowCount(), 0);
    EXPECT_EQ(v.kpi_cards[0]->title_label->text(), "TODAY'S SALES");
}

TEST_F(DashboardPage, ShowsTheCompanysFigures) {
    const Shop shop = make_shop();
    DashboardContentView v;
    // Watched here directly and not through load(), because the test has to look at the page while
    // the read is still running.
    QSignalSpy done(&v, &DashboardContentView::refreshed);
    v.set_user(shop.owner);
    EXPECT_EQ(v.company_id, *shop.owner.company_id);
    // The read runs on a worker; Refresh waits for it.
    EXPECT_FALSE(v.refresh_btn->isEnabled());
    ASSERT_TRUE(done.wait(10000));
    EXPECT_TRUE(v.refresh_btn->isEnabled());
    EXPECT_EQ(v.welcome_label->text(), "Welcome back, Owner!");

    // INV-1 alone is 1,234.50; with INV-2, dated tomorrow but in the same month, it is 1,334.50.
    // 834.50 is still owed after the receipt of 500, 2,000.00 is the purchase, and the final 2
    // counts both invoices.
    EXPECT_EQ(card_values(v), (QStringList{"₹1,234.50", "₹1,334.50", "₹834.50", "₹2,000.00", "₹500.00", "1", "1", "2"}));
    EXPECT_EQ(v.month_sales_label->text(), "Sales: ₹1,334.50");
    EXPECT_EQ(v.month_purchases_label->text(), "Purchases: ₹2,000.00");
    // 1,334.50 - 2,000.00 = -665.50. The word Loss stands in for the sign, and the badge turns
    // pale red.
    EXPECT_EQ(v.month_badge->text(), "Loss: ₹665.50");
    EXPECT_TRUE(v.month_badge->styleSheet().contains("#fee2e2"));

    // Daily chart: the fill, the line and the seven dots, labelled with their dates.
    QChart* daily = v.daily_chart_view->chart();
    // The series are added in the order fill, line, dots, so index 2 below picks the dots.
    ASSERT_EQ(daily->series().size(), 3);
    auto* dots = qobject_cast<QScatterSeries*>(daily->series().at(2));
    ASSERT_NE(dots, nullptr);
    ASSERT_EQ(dots->count(), 7);
    // Dot 6 is today and dot 5 yesterday. Tomorrow's INV-2 is in the month's figures but not in
    // this chart.
    EXPECT_DOUBLE_EQ(dots->at(6).y(), 1234.5);
    EXPECT_DOUBLE_EQ(dots->at(5).y(), 0.0);
    auto* days = qobject_cast<QCategoryAxis*>(daily->axes(Qt::Horizontal).at(0));
    ASSERT_NE(days, nullptr);
    // Seven days ending on the 15th begin on the 9th.
    EXPECT_EQ(days->categoriesLabels().first(), "09 Dec");
    EXPECT_EQ(days->categoriesLabels().last(), "15 Dec");
    auto* daily_y = qobject_cast<QValueAxis*>(daily->axes(Qt::Vertical).at(0));
    // The axis reaches 30 percent above the highest day, here 1,604.85, which leaves room over the
    // top dot.
    EXPECT_DOUBLE_EQ(daily_y->max(), 1.3 * 1234.5);

    // Month chart: two bars whose tops are this month's sales and purchases.
    QChart* month = v.month_chart_view->chart();
    ASSERT_EQ(month->series().size(), 2);
    // Each bar is an area, so its height is the y value of its upper edge.
    EXPECT_DOUBLE_EQ(qobject_cast<QAreaSeries*>(month->series().at(0))->upperSeries()->at(0).y(), 1334.5);
    EXPECT_DOUBLE_EQ(qobject_cast<QAreaSeries*>(month->series().at(1))->upperSeries()->at(0).y(), 2000.0);

    // Customer chart: one bar as long as the revenue, labelled with the name.
    QChart* customers = v.customer_chart_view->chart();
    ASSERT_EQ(customers->series().size(), 1);
    // These bars lie on their side, so the length is the x value at the far end of the upper edge:
    // 1,234.50 + 100.
    EXPECT_DOUBLE_EQ(qobject_cast<QAreaSeries*>(customers->series().at(0))->upperSeries()->at(1).x(), 1334.5);
    auto* names = qobject_cast<QCategoryAxis*>(customers->axes(Qt::Vertical).at(0));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->categoriesLabels(), QStringList{"Asha Stores"});
    EXPECT_FALSE(v.customer_empty_text->isVisible());

    ASSERT_EQ(v.accounts_table->rowCount(), 2);
    EXPECT_EQ(text_at(v.accounts_table, 0, 0), "Cash in Hand");
    EXPECT_EQ(text_at(v.accounts_table, 0, 1), "Cash");
    EXPECT_EQ(text_at(v.accounts_table, 0, 2), "₹500.00");
    // The bank account has no payments and is still listed, at zero.
    EXPECT_EQ(text_at(v.accounts_table, 1, 2), "₹0.00");

    ASSERT_EQ(v.low_stock_table->rowCount(), 1);
    EXPECT_EQ(text_at(v.low_stock_table, 0, 0), "Widget");
    EXPECT_EQ(text_at(v.low_stock_table, 0, 1), "W-1");
    EXPECT_EQ(text_at(v.low_stock_table, 0, 2), "3.0");

    ASSERT_EQ(v.recent_table->rowCount(), 2);
    const QStringList first_row = {text_at(v.recent_table, 0, 0), text_at(v.recent_table, 0, 1),
                                   text_at(v.recent_table, 0, 2), text_at(v.recent_table, 0, 3),
                                   text_at(v.recent_table, 0, 4)};
    // The latest invoice date comes first, so INV-2 of the 16th stands above INV-1. The last
    // column counts item lines: none here and one for INV-1.
    EXPECT_EQ(first_row, (QStringList{"INV-2", "Asha Stores", "16-12-2026", "₹100.00", "0"}));
    EXPECT_EQ(text_at(v.recent_table, 1, 4), "1");
}

TEST_F(DashboardPage, RefreshReadsAgainAndEmptyCompanyShowsPlaceholders) {
    const Shop shop = make_shop();
    User stranger = shop.owner;
    stranger.company_id = 777;  // a company with no records at all
    // A name of blanks only counts as no name, so the greeting falls back to the user name.
    stranger.full_name = "  ";
    DashboardContentView v;
    load(v, stranger);
    EXPECT_EQ(v.welcome_label->text(), "Welcome back, kiran!");
    EXPECT_EQ(card_values(v), (QStringList{"₹0.00", "₹0.00", "₹0.00", "₹0.00", "₹0.00", "0", "0", "0"}));
    // Sales equal to purchases give a difference of zero, which reads as Profit and not as Loss.
    EXPECT_EQ(v.month_badge->text(), "Profit: ₹0.00");
    // The page is never shown in this test. A QWidget would report false here, so the check relies
    // on the text being an item of the chart's scene.
    EXPECT_TRUE(v.customer_empty_text->isVisible());
    EXPECT_EQ(v.customer_empty_text->text(), "No sales data yet");
    EXPECT_EQ(text_at(v.accounts_table, 0, 0), "No accounts found");
    // The placeholder is stretched over all three columns. The span has to be taken back when real
    // rows return, which the last line of this test checks.
    EXPECT_EQ(v.accounts_table->columnSpan(0, 0), 3);
    EXPECT_EQ(text_at(v.low_stock_table, 0, 0), "All products in stock");
    EXPECT_EQ(v.recent_table->rowCount(), 0);

    // Signing out keeps the last company; the Refresh button reads it again.
    load(v, std::nullopt);
    EXPECT_EQ(v.company_id, 777);
    EXPECT_EQ(v.welcome_label->text(), "Welcome back!");
    // Set by hand with nobody signed in, so the click below must read for whatever company the
    // page holds at that moment.
    v.company_id = *shop.owner.company_id;
    QSignalSpy done(&v, &DashboardContentView::refreshed);
    QTest::mouseClick(v.refresh_btn, Qt::LeftButton);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(v.kpi_cards[7]->value_label->text(), "2");
    EXPECT_EQ(v.accounts_table->columnSpan(0, 0), 1);
}

TEST_F(DashboardPage, DoubleClicksAskTheWorkspaceOnlyWithTheRight) {
    const Shop shop = make_shop();
    DashboardContentView v;
    // The clicks are aimed at the rows' places on screen, so the page has to be shown and laid
    // out.
    v.show();
    load(v, shop.owner);
    QSignalSpy previews(&v, &DashboardContentView::invoice_preview_requested);
    QSignalSpy edits(&v, &DashboardContentView::product_edit_requested);

    // Row 1 is INV-1, because INV-2 has the later date and stands in row 0.
    double_click_row(v.recent_table, 1);
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(previews.at(0).at(0).toLongLong(), shop.invoice_today);
    double_click_row(v.low_stock_table, 0);
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits.at(0).at(0).toLongLong(), shop.widget);

    // A user without a role holds neither right.
    User clerk = shop.owner;
    clerk.is_owner = false;
    clerk.role_id.reset();
    load(v, clerk);
    double_click_row(v.recent_table, 0);
    double_click_row(v.low_stock_table, 0);
    // The spies still hold the owner's signals from above, so a count of 1 means that the clerk
    // added none.
    EXPECT_EQ(previews.size(), 1);
    EXPECT_EQ(edits.size(), 1);

    // Placeholder rows carry no id.
    User empty_owner = shop.owner;
    empty_owner.company_id = 777;
    load(v, empty_owner);
    double_click_row(v.low_stock_table, 0);
    EXPECT_EQ(edits.size(), 1);
}

TEST_F(DashboardPage, CardsAskForTheListTheySummarise) {
    DashboardContentView v;
    v.show();
    QSignalSpy nav(&v, &DashboardContentView::navigate_requested);
    // One target for each card, in card order. Several share a target: cards 0, 1 and 7 ask for 9,
    // and cards 2 and 5 ask for 5. No company is loaded, so the cards work without figures.
    const int expected[8] = {9, 9, 5, 26, 28, 5, 1, 9};
    for (int i = 0; i < 8; ++i) QTest::mouseClick(v.kpi_cards[i], Qt::LeftButton);
    ASSERT_EQ(nav.size(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(nav.at(i).at(0).toInt(), expected[i]) << i;
}

TEST_F(DashboardPage, AHandOverDuringAReadShowsTheLatestCompany) {
    const Shop shop = make_shop();
    User stranger = shop.owner;
    stranger.company_id = 777;
    DashboardContentView v;
    QSignalSpy done(&v, &DashboardContentView::refreshed);
    // No events run between the two calls, so the first result cannot reach the page before the
    // second user is set.
    v.set_user(stranger);
    v.set_user(shop.owner);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(done.size(), 1);  // the first read was stale and is not shown
    EXPECT_EQ(v.kpi_cards[7]->value_label->text(), "2");
    // Dropping the stale result must not leave the page marked as loading.
    EXPECT_FALSE(v.is_loading());
}

TEST_F(DashboardPage, ANewSignInShowsThePageFromTheTop) {
    const Shop shop = make_shop();
    DashboardContentView v;
    // Made low so that the content does not fit; without a scroll range the position checks would
    // prove nothing.
    v.resize(950, 400);
    v.show();
    QSignalSpy done(&v, &DashboardContentView::refreshed);
    v.set_user(shop.owner);
    ASSERT_TRUE(done.wait(10000));
    QScrollBar* bar = v.scroll_area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    // Sign-out, then the next sign-in.
    v.set_user(std::nullopt);
    ASSERT_TRUE(done.wait(10000));
    // Scrolled down again after the sign-out, so that only the next sign-in can bring the page
    // back to the top.
    bar->setValue(bar->maximum());
    v.set_user(shop.owner);
    // Checked before the figures arrive and once more after, because filling the page must not
    // move it either.
    EXPECT_EQ(bar->value(), 0);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(DashboardPage, AFailedReadSaysSoAndKeepsTheLastFigures) {
    const Shop shop = make_shop();
    DashboardContentView v;
    load(v, shop.owner);
    // isHidden() tells the label's own state; isVisible() would be false anyway, since the page is
    // not shown.
    EXPECT_TRUE(v.error_label->isHidden());
    {
        Session s;
        s.exec("DROP TABLE invoiceitem");  // a damaged file
        s.commit();
    }
    QSignalSpy done(&v, &DashboardContentView::refreshed);
    v.refresh();
    // refreshed is emitted after a failed read too, so whoever waits for it does not hang and the
    // button comes back.
    ASSERT_TRUE(done.wait(10000));
    EXPECT_FALSE(v.error_label->isHidden());
    EXPECT_EQ(v.kpi_cards[7]->value_label->text(), "2");
    EXPECT_TRUE(v.refresh_btn->isEnabled());
}

TEST_F(DashboardPage, AnAccountThatComesToZeroReadsAsZeroInGreen) {
    const Shop shop = make_shop();
    {
        // 0.3 in and 0.1 + 0.2 out: in binary the sums leave a hair below zero.
        Session s;
        const qint64 cid = *shop.owner.company_id;
        const auto bank = database::first<CashBank>(s, "company_id = ? AND account_type = 'Bank'", {cid});
        ASSERT_TRUE(bank.has_value());
        int n = 0;
        // In doubles 0.3 - 0.1 - 0.2 is about -2.8e-17. Taken as it stands, it would count as
        // negative and could be shown as a minus zero in the colour for an overdrawn account.
        for (const auto& [type, amount] : std::vector<std::pair<QString, double>>{{"Receipt", 0.3}, {"Payment", 0.1}, {"Payment", 0.2}}) {
            Payment p;
            p.voucher_number = QStringLiteral("V-%1").arg(++n);
            p.voucher_type = type;
            p.party_type = "Customer";
            p.party_id = shop.customer;
            p.party_name = "Asha Stores";
            p.cash_bank_id = *bank->id;
            p.cash_bank_name = bank->name;
            p.amount = amount;
            p.company_id = cid;
            database::insert(s, p);
        }
        s.commit();
    }
    DashboardContentView v;
    load(v, shop.owner);
    ASSERT_EQ(v.accounts_table->rowCount(), 2);
    EXPECT_EQ(text_at(v.accounts_table, 1, 2), "₹0.00");
    // The same dark green as the 500.00 in row 0, so zero is coloured like a positive balance.
    EXPECT_EQ(v.accounts_table->item(1, 2)->foreground().color(), QColor(0x1b, 0x5e, 0x20));
    EXPECT_EQ(v.accounts_table->item(0, 2)->foreground().color(), QColor(0x1b, 0x5e, 0x20));
}

TEST_F(DashboardPage, ComingBackToThePageShowsWhatWasSavedMeanwhileFromTheTop) {
    const Shop shop = make_shop();
    QWidget window;
    // The window is the parent and deletes the page. As a child, the page can be hidden and shown
    // while its window stays open, as when the user changes pages.
    auto* v = new DashboardContentView(&window);
    v->resize(950, 400);
    window.resize(950, 400);
    window.show();
    QSignalSpy done(v, &DashboardContentView::refreshed);
    v->set_user(shop.owner);
    ASSERT_TRUE(done.wait(10000));
    // Gives a second read time to report itself, which would make the count 2.
    QTest::qWait(20);
    EXPECT_EQ(done.size(), 1) << "the hand-over and the showing read once";
    EXPECT_EQ(v->kpi_cards[7]->value_label->text(), "2");
    QScrollBar* bar = v->scroll_area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());

    // Another page is shown while an invoice is saved; back on the dashboard the figures count it.
    v->hide();
    {
        Session s;
        Invoice more;
        more.invoice_number = "INV-3";
        more.customer_id = shop.customer;
        more.invoice_date = QDateTime(QDate(2026, 12, 15), QTime(11, 0));
        // 1,234.50 + 765.50 makes today's sales 2,000.00, the text expected on card 0 below.
        more.total = 765.5;
        more.company_id = *shop.owner.company_id;
        database::insert(s, more);
        s.commit();
    }
    v->show();
    // The page is back at the top as soon as it is shown, before the new figures are in.
    EXPECT_EQ(bar->value(), 0);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(v->kpi_cards[7]->value_label->text(), "3");
    EXPECT_EQ(v->kpi_cards[0]->value_label->text(), "₹2,000.00");
    EXPECT_EQ(bar->value(), 0);
}
