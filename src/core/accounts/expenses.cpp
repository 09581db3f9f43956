/*
 * Manages expense heads and the expense vouchers booked under them. A voucher being saved passes
 * the checks on its typed values, then the rights, then the checks against stored data, and is
 * numbered, filled and written on a single session. The order matters: the later steps dereference
 * the head and account ids that the first check has proved present. A head can be deleted only
 * while no expense or credit note uses it. Vouchers keep their own copy of the head and account
 * names, which is what the list searches and shows.
 */
#include "core/accounts/expenses.h"

#include "core/access/guard.h"
#include "core/access/user_permission.h"
#include "core/accounts/voucher_common.h"
#include "core/common/audit.h"
#include "core/common/bounds.h"
#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/common/numbering.h"
#include "core/common/record_save.h"
#include "core/db/database.h"

#include <cstdio>

namespace orva::accounts {

namespace {

// Takes the caller's session so that write_expense reads the number on the same session that
// stores the voucher. "EXP" steps in both when the company has no prefixes record and when its
// expense prefix is empty.
QString next_number_in(Session& s, qint64 company_id) {
    auto p = detail::prefixes(s, company_id);
    const QString prefix = p && !p->expense_prefix.isEmpty() ? p->expense_prefix : QStringLiteral("EXP");
    return numbering::next_number(s, {"expense", "voucher_number"}, prefix, company_id, 4);
}

// Credit notes count as well as expenses, since both refer to a head by its id.
qint64 head_usage_in(Session& s, qint64 head_id, qint64 company_id) {
    return s.scalar(QStringLiteral("SELECT (SELECT count(*) FROM expense WHERE company_id = ? AND expense_category_id = ?) + "
                                   "(SELECT count(*) FROM creditnote WHERE company_id = ? AND expense_category_id = ?)"),
                    {company_id, head_id, company_id, head_id})
        .toLongLong();
}

}  // namespace

const QStringList& expense_category_presets() {
    static const QStringList presets = {
        "Discount", "Credit Note", "Debit Note", "Food & Beverages", "Office", "Tax", "Rent",
        "Salary & Wages", "Travel", "Transport", "Utilities", "Marketing", "Maintenance", "Communication",
        "Insurance", "Professional Fees", "Purchase", "Sales", "Bank Charges", "Miscellaneous"};
    return presets;
}

std::vector<ExpenseCategory> list_heads(qint64 company_id, const QString& search) {
    QVariantList params{company_id};
    const QString where = QStringLiteral("company_id = ? AND ") +
                          database::folded_contains({QStringLiteral("category"), QStringLiteral("expense_name")}, search, params);
    Session s;
    // The id comes last so that heads with the same category and name keep a fixed order.
    return database::select<ExpenseCategory>(s, where, params, QStringLiteral("category, expense_name, id"));
}

QString head_text(const ExpenseCategory& h) { return QStringLiteral("%1 \u2013 %2").arg(h.category, h.expense_name); }

QString preset_for(const QString& category) {
    // Returns the preset's own spelling, so "rent" becomes "Rent", while a category with no
    // preset, such as "Fuel", comes back as typed.
    for (const QString& p : expense_category_presets())
        if (p.compare(category, Qt::CaseInsensitive) == 0) return p;
    return category;
}

SaveResult save_head(const HeadInput& in, const std::optional<User>& user) {
    SaveResult r;
    const QString category = in.category.trimmed(), name = in.expense_name.trimmed();
    double opening = 0;
    // These three checks need no database and run before the rights; the first that fails gives
    // the message, so a bad number is reported ahead of a missing category.
    if (!parse_decimal(in.opening_balance_text, &opening)) {
        r.error = QStringLiteral("Invalid opening balance format.");
        return r;
    }
    if (category.isEmpty()) {
        r.error = QStringLiteral("Category is required.");
        return r;
    }
    if (name.isEmpty()) {
        r.error = QStringLiteral("Expense Name is required.");
        return r;
    }
    // Whether a head id is present decides which right is asked for, creating or editing.
    if (auto a = access::guard("save_head", user, in.company_id, "expense_master", access::create_or_edit(bool(in.head_id)),
                               QStringLiteral("change expense heads"));
        !a) {
        r.error = a.error;
        return r;
    }
    try {
        if (auto why = bounds::Check().balance(QStringLiteral("Opening Balance"), opening).refusal()) {
            r.error = *why;
            return r;
        }
        Session s;
        ExpenseCategory h;
        if (in.head_id) {
            // The lookup includes the company, so an id that belongs to another company ends as
            // "Record not found.".
            auto stored = database::get_in_company<ExpenseCategory>(s, *in.head_id, in.company_id);
            if (!stored) {
                r.error = QStringLiteral("Record not found.");
                return r;
            }
            // Copying the stored head first preserves the columns this form does not carry.
            h = *stored;
        } else {
            h.company_id = in.company_id;
        }
        h.category = category;
        h.expense_name = name;
        h.opening_balance = opening;
        database::save(s, h);
        s.commit();
        r.ok = true;
        r.id = h.id;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error saving expense head: %s\n", e.what());
        r.error = QStringLiteral("The expense head could not be saved.");
    }
    return r;
}

qint64 head_usage(qint64 head_id, qint64 company_id) {
    Session s;
    return head_usage_in(s, head_id, company_id);
}

DeleteResult delete_head(qint64 head_id, qint64 company_id, const std::optional<User>& user) {
    DeleteResult r;
    if (auto a = access::guard("delete_head", user, company_id, "expense_master", "delete", QStringLiteral("delete expense heads"));
        !a) {
        r.title = QStringLiteral("Delete Denied");
        r.error = a.error;
        return r;
    }
    Session s;
    const auto h = database::get_in_company<ExpenseCategory>(s, head_id, company_id);
    // A head that no longer exists gives a result without title or error, unlike the refusals
    // around it.
    if (!h) return r;
    // Deleting a head in use would leave vouchers or notes pointing at a missing id.
    if (const qint64 used = head_usage_in(s, head_id, company_id); used > 0) {
        r.title = QStringLiteral("Delete Denied");
        r.error = QStringLiteral("The expense '%1' is used by %2 record(s) and cannot be deleted.").arg(h->expense_name).arg(used);
        return r;
    }
    s.exec(QStringLiteral("DELETE FROM expensecategory WHERE id = ?"), {head_id});
    log_action(user, QStringLiteral("Delete"), QStringLiteral("Expense Master"),
               QStringLiteral("Expense '%1' was deleted.").arg(head_text(*h)), company_id);
    s.commit();
    r.ok = true;
    return r;
}

// Amount 250 at 18 percent gives tax 45 and net 295; split, CGST and SGST are 22.50 each and IGST
// stays 0, otherwise IGST is 45 and the other two stay 0.
ExpenseFigures expense_figures(double amount, double rate, bool split) {
    ExpenseFigures f;
    // The tax is rounded before anything is derived from it, so the halves and the net agree with
    // the tax that is stored.
    f.tax = round2(amount * rate / 100.0);
    if (split) {
        const TaxHalves h = split_tax(f.tax);
        f.cgst = h.cgst;
        f.sgst = h.sgst;
    } else {
        f.igst = f.tax;
    }
    f.net = round2(amount + f.tax);
    return f;
}

// A preview only: nothing is reserved, and write_expense works out the number again when it saves,
// so the stored number can differ from the one shown.
QString next_expense_number(qint64 company_id) {
    Session s;
    return next_number_in(s, company_id);
}

namespace {

// The typed values' refusal, checked before the rights.
std::optional<QString> typed_refusal(const ExpenseInput& in, double* amount) {
    // Must run before stored_refusal and fill_expense, which dereference both ids unchecked. On
    // success it also leaves the parsed amount in *amount.
    if (!in.head_id) return QStringLiteral("Expense category is required.");
    if (!in.account_id) return QStringLiteral("Paid from account is required.");
    if (!parse_decimal(in.amount_text, amount)) return QStringLiteral("Amount must be a valid number.");
    if (*amount <= 0) return QStringLiteral("Amount must be greater than zero.");
    return std::nullopt;
}

// The head and the account must be the company's own, the date, amount and rate within bounds.
std::optional<QString> stored_refusal(Session& s, const ExpenseInput& in, double amount) {
    // A head or account of another company gets the same message as one that was not chosen.
    if (!database::get_in_company<ExpenseCategory>(s, *in.head_id, in.company_id))
        return QStringLiteral("Expense category is required.");
    if (!database::get_in_company<CashBank>(s, *in.account_id, in.company_id))
        return QStringLiteral("Paid from account is required.");
    return bounds::Check()
        .date(QStringLiteral("Date"), in.date)
        .amount(QStringLiteral("Amount"), amount)
        .percent(QStringLiteral("GST Rate"), in.rate)
        .refusal();
}

void fill_expense(Expense& e, const ExpenseInput& in, double amount) {
    const ExpenseFigures f = expense_figures(amount, in.rate, in.split);
    // The input has a date but no time, so the current local time is added. Vouchers of one day
    // thus sort by when they were saved, and editing one gives it a new time.
    e.expense_date = QDateTime(in.date, clock::now_local().time());
    e.expense_category_id = *in.head_id;
    // The names are copied into the voucher as the input gives them; renaming the head or account
    // later does not change vouchers already stored.
    e.expense_category_name = in.head_text;
    e.paid_from_account_id = *in.account_id;
    e.paid_from_account_name = in.account_name;
    e.description = detail::trimmed_or_null(in.description);
    e.amount = amount;
    e.tax_percentage = in.rate;
    e.tax_amount = f.tax;
    e.cgst = f.cgst;
    e.sgst = f.sgst;
    e.igst = f.igst;
    // With a rate of 0 the tax type stays null, whatever the split choice says.
    e.tax_type = in.rate > 0 ? (in.split ? QStringLiteral("CGST_SGST") : QStringLiteral("IGST")) : QString();
    e.net_amount = f.net;
    e.reference = detail::trimmed_or_null(in.reference);
    e.narration = detail::trimmed_or_null(in.narration);
}

// The voucher and its audit entry in one transaction; the refusal when it is not written.
std::optional<QString> write_expense(const ExpenseInput& in, double amount, const std::optional<User>& user, SaveResult& r) {
    Session s;
    // A refusal returns before anything is saved or committed.
    if (auto why = stored_refusal(s, in, amount)) return why;
    auto e = record_save::stored_or_new<Expense>(s, in.expense_id, in.company_id);
    if (!e) return QStringLiteral("Record not found.");
    // Only a new voucher draws a number; an edited one keeps its own. It has to be set before the
    // save and before the audit text, which quotes it.
    if (!in.expense_id) e->voucher_number = next_number_in(s, in.company_id);
    fill_expense(*e, in, amount);
    database::save(s, *e);
    // Comes after fill_expense so that the entry quotes the new head name and net total.
    record_save::log_saved(user, bool(in.expense_id), QStringLiteral("Expenses"),
                           QStringLiteral("Expense Voucher '%1' (%2, Net Total: \u20b9%3)")
                               .arg(e->voucher_number, e->expense_category_name, fixed(e->net_amount)),
                           in.company_id);
    s.commit();
    // The result is filled in only after the commit, so a failed write never reports an id or a
    // number.
    r.ok = true;
    r.id = e->id;
    r.number = e->voucher_number;
    return std::nullopt;
}

}  // namespace

SaveResult save_expense(const ExpenseInput& in, const std::optional<User>& user) {
    SaveResult r;
    double amount = 0;
    if (auto why = typed_refusal(in, &amount)) {
        r.error = *why;
        return r;
    }
    // The same word serves as the right to check and as the verb in the refusal text.
    const char* right = access::create_or_edit(bool(in.expense_id));
    if (auto a = access::guard("save_expense", user, in.company_id, "expenses", right, QStringLiteral("%1 expenses").arg(right)); !a) {
        r.error = a.error;
        return r;
    }
    record_save::write_or_refuse(r, "expense", QStringLiteral("The expense could not be saved."), [&] {
        // A refusal arrives as a return value, not as an exception, so its own wording reaches the
        // user instead of the general failure message.
        if (auto why = write_expense(in, amount, user, r)) r.error = *why;
    });
    return r;
}

std::optional<Expense> read_expense(qint64 expense_id, qint64 company_id) {
    Session s;
    return database::get_in_company<Expense>(s, expense_id, company_id);
}

// Returns how many vouchers were deleted. A return of 0 can mean missing rights or that no id
// matched; only missing rights fill the refusal, and the pointer may be null.
int delete_expenses(const std::vector<qint64>& ids, qint64 company_id, const std::optional<User>& user, QString* refusal) {
    if (auto a = access::guard("delete_expenses", user, company_id, "expenses", "delete", QStringLiteral("delete expenses")); !a) {
        if (refusal) *refusal = a.error;
        return 0;
    }
    Session s;

    int deleted = 0;
    for (qint64 id : ids) {
        const auto e = database::get_in_company<Expense>(s, id, company_id);
        // Unknown ids and those of other companies are skipped without being counted. An id listed
        // twice counts once, because the session no longer finds the row after its own delete.
        if (!e) continue;
        s.exec(QStringLiteral("DELETE FROM expense WHERE id = ?"), {id});
        // The voucher was read before the delete, so its number and total are still at hand for
        // the entry.
        log_action(user, QStringLiteral("Delete"), QStringLiteral("Expenses"),
                   QStringLiteral("Expense Voucher '%1' (%2, Net Total: \u20b9%3) was deleted.")
                       .arg(e->voucher_number, e->expense_category_name, fixed(e->net_amount)),
                   company_id);
        ++deleted;
    }
    // One commit covers the whole batch, so the deletions take effect together.
    s.commit();
    return deleted;
}

ExpenseList list_expenses(qint64 company_id, const QString& search, int page, int rows_per_page) {
    // The company id must stay the first value, matching the first placeholder; the search values
    // come after it.
    QVariantList params{company_id};
    const QString where = QStringLiteral("company_id = ? AND ") +
                          database::folded_contains({QStringLiteral("voucher_number"), QStringLiteral("expense_category_name"),
                                                     QStringLiteral("description"), QStringLiteral("paid_from_account_name")},
                                                    search, params);
    Session s(Session::Access::Read);
    ExpenseList out;
    // The callback reads columns by position, so the column list and the q.value indexes must be
    // changed together. The id in the sort order settles ties between equal dates, which keeps
    // rows from moving between pages.
    const auto read = detail::read_paged(
        s, QStringLiteral("expense"), where, params, {QStringLiteral("net_amount")},
        QStringLiteral("id, voucher_number, created_at, expense_date, expense_category_name, paid_from_account_name, amount, "
                       "tax_amount, net_amount"),
        QStringLiteral("expense_date DESC, id DESC"), page, rows_per_page, [&](const QSqlQuery& q) {
            ExpenseRow row;
            row.id = q.value(0).toLongLong();
            row.voucher_number = q.value(1).toString();
            row.shown_at = detail::shown_time(q.value(2), q.value(3));
            row.category = q.value(4).toString();
            row.paid_from = q.value(5).toString();
            row.amount = q.value(6).toDouble();
            row.tax = q.value(7).toDouble();
            row.net = q.value(8).toDouble();
            out.rows.push_back(std::move(row));
        });
    out.window = read.window;
    // net_amount is the only column asked to be summed, so its total is the first entry.
    out.total = read.sums[0];
    return out;
}

QString expense_totals_text(const ExpenseList& list) {
    // The two totals differ: window.total is the number of matching records, list.total the money.
    return QStringLiteral("%1 record(s)   Total Expenses: \u20b9%2").arg(list.window.total).arg(grouped(list.total));
}

}  // namespace orva::accounts
