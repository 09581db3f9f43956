// The rows of the money reports: account balances, the cash and bank ledger, the expense report and
// the balance sheet, each read with grouped queries over the company and date indexes, and the sheets
// their exports write. Every function throws database::DbError when the file cannot be read.
#pragma once
#include "core/reports/report_frame.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace orva::reports {

// ---- account balances

struct AccountBalanceRow {
    qint64 id = 0;
    QString name;
    QString type;            // "Cash" or "Bank"
    double opening = 0.0;    // stored opening plus every movement before the period
    double rcpt = 0.0;
    double pay = 0.0;
    double xf_in = 0.0;
    double xf_out = 0.0;
    double exp = 0.0;        // expenses with their tax
    double closing = 0.0;
};

// One row per account of the company, ordered by type then name.
std::vector<AccountBalanceRow> account_balances(qint64 company_id, const Period& period);

enum class AccountFilter { All, CashOnly, BankOnly };
std::vector<AccountBalanceRow> filter_accounts(const std::vector<AccountBalanceRow>& rows, AccountFilter filter);
AccountBalanceRow account_totals(const std::vector<AccountBalanceRow>& rows);

// The two sheets of the export, for the rows shown and the period they were computed for.
std::vector<ReportSheet> account_balance_sheets(const std::vector<AccountBalanceRow>& rows, const Period& period,
                                                const QDateTime& generated);

// ---- cash and bank ledger

struct LedgerAccount {
    qint64 id = 0;
    QString name;
    QString type;
    double opening_balance = 0.0;  // as stored
};
// The company's accounts, ordered by type then name.
std::vector<LedgerAccount> ledger_accounts(qint64 company_id);


struct Ledger {
    qint64 account_id = 0;
    QString name;
    double opening = 0.0;  // stored opening plus every movement before the period
    std::vector<LedgerMovement> movements;  // by time, then type text
    double total_in() const;
    double total_out() const;
    double closing() const;
    // The opening's In and Out parts on the opening line.
    double opening_in() const { return opening > 0 ? opening : 0.0; }
    double opening_out() const { return opening < 0 ? -opening : 0.0; }
};

// The ledger of one of the company's accounts; nullopt when the company has no such account.
std::optional<Ledger> cash_bank_ledger(qint64 company_id, qint64 account_id, const Period& period);
ReportSheet ledger_sheet(const Ledger& ledger, const Period& period, const QDateTime& generated);



// ---- expense report

struct ExpenseRow {
    qint64 id = 0;
    QDate date;  // the voucher's day
    QString voucher;
    QString head;
    QString description;
    QString account;
    double amount = 0.0;
    double tax = 0.0;
    double net = 0.0;
};

struct ExpenseFilter {
    std::optional<qint64> head_id;
    std::optional<qint64> account_id;
    QString head_text = QStringLiteral("All Categories");
    QString account_text = QStringLiteral("All Accounts");
};

std::vector<ExpenseRow> expense_report(qint64 company_id, const Period& period, const ExpenseFilter& filter);
ReportSheet expense_sheet(const std::vector<ExpenseRow>& rows, const Period& period, const ExpenseFilter& filter,
                          const QDateTime& generated);

struct Choice {
    qint64 id = 0;
    QString text;
};
// The id and text of every row of a query written in the core (first two columns), in its order.
std::vector<Choice> read_choices(const QString& sql, const QVariantList& params);
// "Rent" per head (by category), and "{name} ({type})" per account, in list order.
std::vector<Choice> expense_head_choices(qint64 company_id);
std::vector<Choice> account_choices(qint64 company_id);

// ---- balance sheet

struct BalanceSheet {
    double cash_bank = 0.0;
    double receivables = 0.0;
    double stock = 0.0;
    double payables = 0.0;
    double net_gst = 0.0;  // tax and TCS collected less tax and TCS paid
    double capital = 0.0;
    double retained = 0.0;

    double total_assets() const { return cash_bank + receivables + stock; }
    double total_liabilities() const { return payables + net_gst; }
    double total_equity() const { return capital + retained; }
    double difference() const { return total_assets() - (total_liabilities() + total_equity()); }
};

// Every figure accumulated from the openings and the documents up to the end of `as_of`.
BalanceSheet balance_sheet(qint64 company_id, const QDate& as_of);

// Stock of every product of the company up to the end of `as_of`, in base units, by product id: the
// closing stock of the stock position of that day.
std::vector<std::pair<qint64, double>> stock_as_of(qint64 company_id, const QDate& as_of);

struct SheetLine {
    enum class Kind { Heading, Item, Total };
    QString text;
    double amount = 0.0;
    Kind kind = Kind::Item;
};
std::vector<SheetLine> asset_lines(const BalanceSheet& b);
std::vector<SheetLine> liability_lines(const BalanceSheet& b);
// "✓  Balance Sheet is balanced." or "⚠  Balance Sheet is unbalanced by ₹…."; *balanced tells which.
QString balance_status(const BalanceSheet& b, bool* balanced = nullptr);
ReportSheet balance_sheet_sheet(const BalanceSheet& b, const QDate& as_of);

}  // namespace orva::reports
