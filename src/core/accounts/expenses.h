// Expense heads and expense vouchers: the heads' master checks and delete guard, the tax figures of a
// voucher, its numbering, save, delete and the list.
#pragma once
#include "core/accounts/settlement.h"

#include <QStringList>

namespace orva::accounts {

// ---- heads

// The category texts the head dialog offers.
const QStringList& expense_category_presets();
// The company's heads by category, then expense name; a search text keeps those whose category or name
// contains it, case ignored.
std::vector<ExpenseCategory> list_heads(qint64 company_id, const QString& search = {});
// "{category} – {expense_name}".
QString head_text(const ExpenseCategory& h);
// The preset equal to `category` ignoring case, else the text itself.
QString preset_for(const QString& category);

struct HeadInput {
    std::optional<qint64> head_id;
    qint64 company_id = 1;
    QString category;
    QString expense_name;
    QString opening_balance_text;
};
// "Invalid opening balance format.", "Category is required.", "Expense Name is required."; then stores
// the head; "expense_master" rights.
SaveResult save_head(const HeadInput& in, const std::optional<User>& user);
// How many expense vouchers and notes name the head.
qint64 head_usage(qint64 head_id, qint64 company_id);
// Refuses a head still in use (with the count), else deletes it with its audit entry.
DeleteResult delete_head(qint64 head_id, qint64 company_id, const std::optional<User>& user);

// ---- vouchers

// Tax on top of the amount: tax = round2(amount × rate / 100); split, CGST = round2(tax / 2) and
// SGST = round2(tax − CGST), which add up to the tax; else IGST = tax. net = round2(amount + tax).
struct ExpenseFigures {
    double tax = 0, cgst = 0, sgst = 0, igst = 0, net = 0;
};
ExpenseFigures expense_figures(double amount, double rate, bool split);

// The expense prefix ("EXP" without one) followed by 1 + the highest number of the company's
// vouchers that carry it, zero-filled to four digits.
QString next_expense_number(qint64 company_id);

struct ExpenseInput {
    std::optional<qint64> expense_id;
    qint64 company_id = 1;
    QDate date;
    std::optional<qint64> head_id;
    QString head_text;
    std::optional<qint64> account_id;
    QString account_name;
    QString description;
    QString amount_text;
    double rate = 0;
    bool split = true;  // "CGST+SGST"; false: "IGST"
    QString reference;
    QString narration;
};
SaveResult save_expense(const ExpenseInput& in, const std::optional<User>& user);
std::optional<Expense> read_expense(qint64 expense_id, qint64 company_id);
int delete_expenses(const std::vector<qint64>& ids, qint64 company_id, const std::optional<User>& user,
                    QString* refusal = nullptr);

struct ExpenseRow {
    qint64 id = 0;
    QString voucher_number;
    QDateTime shown_at;
    QString category;
    QString paid_from;
    double amount = 0, tax = 0, net = 0;
};
struct ExpenseList {
    list_query::PageWindow window;
    std::vector<ExpenseRow> rows;  // the one page
    double total = 0;              // net over every match
};
// Newest expense date first; the search is found ignoring case in the number, the head text, the
// description or the account name. One count with the total, then one page.
ExpenseList list_expenses(qint64 company_id, const QString& search, int page = 1, int rows_per_page = 1 << 30);
// "{n} record(s)   Total Expenses: ₹{total}".
QString expense_totals_text(const ExpenseList& list);

}  // namespace orva::accounts
