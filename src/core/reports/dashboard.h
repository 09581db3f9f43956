// The dashboard's figures for one company: cards, chart series and table rows, read with grouped
// queries so the cost does not grow with a loop over the company's documents.
#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace orva::dashboard {

// Products at or below this closing stock (base units) are listed as low.
inline constexpr double LOW_STOCK_LIMIT = 10.0;
inline constexpr int DAILY_DAYS = 7;
inline constexpr int TOP_CUSTOMERS = 5;
inline constexpr int RECENT_SALES = 10;
inline constexpr int LOW_STOCK_ROWS = 10;

struct DayTotal {
    QDate date;
    double total = 0.0;
};

struct CustomerRevenue {
    qint64 customer_id = 0;
    QString name;          // empty when no customer record of the company has this id
    bool exists = false;
    double revenue = 0.0;
};

struct RecentSale {
    qint64 invoice_id = 0;
    QString invoice_number;
    QString customer_name;  // empty when the customer is missing
    QDateTime invoice_date;
    double total = 0.0;
    qint64 item_count = 0;
};

struct AccountBalance {
    qint64 account_id = 0;
    QString name;
    QString account_type;
    double balance = 0.0;
};

struct LowStockProduct {
    qint64 product_id = 0;
    QString name;
    QString code;
    double stock = 0.0;
};

struct Figures {
    double today_sales = 0.0;
    double month_sales = 0.0;
    double month_purchases = 0.0;
    double total_receivable = 0.0;
    double total_payable = 0.0;
    double cash_bank_balance = 0.0;
    qint64 customer_count = 0;
    qint64 product_count = 0;
    qint64 invoice_count = 0;
    std::vector<DayTotal> daily;                  // today - 6 ... today, oldest first
    std::vector<CustomerRevenue> top_customers;   // highest revenue first, at most five
    std::vector<RecentSale> recent_sales;         // latest first, at most ten
    std::vector<AccountBalance> accounts;         // every account, in record order
    std::vector<LowStockProduct> low_stock;       // lowest first, at most ten

    double month_net() const { return month_sales - month_purchases; }
};

// Reads every figure of the company in one session. `today` is the local calendar date the
// figures are taken on. Throws database::DbError when the file cannot be read.
Figures compute(qint64 company_id, const QDate& today);

// ---- what the page shows, as plain values

struct Card {
    QString title;
    QString value;
    QString accent;   // "#rrggbb"
    int page_index;   // the workspace page of the list the card summarises
};
// The eight cards in grid order.
std::vector<Card> cards(const Figures& f);

// "Welcome back, {first}!" from the full name's first word, else the username; "Welcome back!"
// without a user.
QString welcome_text(const QString& full_name, const QString& username, bool has_user);

struct Badge {
    bool profit = true;
    QString text;  // "Profit: ₹…" or "Loss: ₹…" (magnitude)
};
Badge month_badge(const Figures& f);

// Bottom-axis label of a daily point: two-digit day and English month abbreviation ("09 Dec").
QString day_label(const QDate& d);
// Upper end of the daily chart's y axis: 1.3 × the largest day, at least 1.3.
double daily_axis_max(const Figures& f);
// Upper end of the month chart's y axis: 1.25 × the largest of sales, purchases and 1.
double month_axis_max(const Figures& f);
// Upper end of the customer chart's x axis: 1.2 × the highest revenue.
double customer_axis_max(const Figures& f);
// Left-axis label of a customer bar: the name cut to 16 characters, or "#" and the id.
QString customer_label(const CustomerRevenue& c);

// Low-stock figure with thousands commas and one decimal ("1,234.5").
QString stock_text(double stock);
// Recent-sales date column ("21-12-2026").
QString sale_date_text(const QDateTime& dt);

}  // namespace orva::dashboard
