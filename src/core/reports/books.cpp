/*
 * Builds cash and bank balances, an account ledger, an expense list and a balance sheet from a
 * company's stored vouchers, transfers, expenses, invoices and notes, and lays them out as report
 * sheets. Reading and layout are separate steps: the reading functions return plain rows, and the
 * sheet functions work on what they are given without touching the database. Movement dates are
 * compared as stored text, with the period's start included and its end excluded. The balance
 * sheet collects its sums through one session, then takes closing quantities from the stock report
 * and derives its figures from both.
 */
#include "core/reports/books.h"

#include "core/common/money.h"
#include "core/db/database.h"
#include "core/reports/stock_position.h"

#include <QHash>
#include <algorithm>

namespace orva::reports {
namespace {

using database::Session;

// These texts are bound into queries, compared with stored values and joined into the lookup keys
// of the balance sheet, so they must match what the tables hold. The ledger's SQL spells out
// 'Receipt' and 'Payment' itself and has to change along with them.
const QString RECEIPT = QStringLiteral("Receipt");
const QString PAYMENT = QStringLiteral("Payment");
const QString CUSTOMER = QStringLiteral("Customer");
const QString SUPPLIER = QStringLiteral("Supplier");
const QString CREDIT_NOTE = QStringLiteral("Credit Note");
const QString DEBIT_NOTE = QStringLiteral("Debit Note");

// Movement sums per account id, each split into the part before the period and the part inside it.
// The balances report uses both parts; the balance sheet uses the inside part alone.
struct AccountMoves {
    QHash<qint64, Split> rcpt, pay, xf_in, xf_out, exp;

    // One pass over each table: the receipts and payments of the vouchers together, each transfer
    // counted out of one account and into the other.
    AccountMoves(Session& s, qint64 cid, const Period& p) {
        const QString start = p.start(), end = p.end();
        // Reading up to the later of the two bounds keeps the earlier movements complete even when
        // the period ends before it starts. With start 1 May and end 1 April, everything before 1
        // May still counts as earlier, and nothing falls inside.
        const QString upper = std::max(start, end);
        // Sorts one row into its account's split. For a period with start 2024-04-01 and end
        // 2024-05-01, a movement on 2024-03-31 goes to the earlier part, one on 2024-04-01 to the
        // inside part, and one on 2024-05-01 to neither. A row without an account or an amount is
        // skipped and creates no entry.
        auto add = [&](QHash<qint64, Split>& into, const database::RowView& r, int key, int date, int amount) {
            if (r.is_null(key) || r.is_null(amount)) return;
            const QString day = r.text(date);
            Split& sp = into[r.integer(key)];
            if (day < start) sp.before += r.real(amount);
            else if (day >= start && day < end) sp.in += r.real(amount);
        };
        // RECEIPT is bound twice: first for the comparison in the column list, which comes ahead
        // of the WHERE clause, then for the IN list. Column 1 thus arrives as 1 or 0 and picks the
        // hash the row is added to.
        database::for_each_row(s, QStringLiteral("cash_bank_id, voucher_type = ?, payment_date, amount"),
                               QStringLiteral("FROM payment WHERE company_id = ? AND payment_date < ? AND voucher_type IN (?, ?)"),
                               {RECEIPT, cid, upper, RECEIPT, PAYMENT},
                               [&](const database::RowView& r) { add(r.integer(1) ? rcpt : pay, r, 0, 2, 3); });
        database::for_each_row(s, QStringLiteral("from_account_id, to_account_id, transfer_date, amount"),
                               QStringLiteral("FROM fundtransfer WHERE company_id = ? AND transfer_date < ?"), {cid, upper},
                               [&](const database::RowView& r) {
                                   // Both calls read the same amount under different keys. A
                                   // transfer with one side null still counts for the other side,
                                   // and one from an account to itself cancels out in the balance.
                                   add(xf_out, r, 0, 2, 3);
                                   add(xf_in, r, 1, 2, 3);
                               });
        // Expenses count with their net amount, since that is what leaves the account. Those paid
        // from no account are filtered out here and so change no balance.
        exp = split_sums(s, "expense", "paid_from_account_id", "expense_date", "net_amount", "paid_from_account_id IS NOT NULL",
                         {}, cid, p);
    }

    // Net effect of everything before the period on one account: receipts and incoming transfers
    // add, while payments, outgoing transfers and expenses subtract. An account without movements
    // is missing from the hashes and yields zero from each lookup.
    double before(qint64 id) const {
        return rcpt.value(id).before + xf_in.value(id).before - pay.value(id).before - xf_out.value(id).before -
               exp.value(id).before;
    }
};

}  // namespace

// ---- account balances

std::vector<AccountBalanceRow> account_balances(qint64 company_id, const Period& period) {
    // The accounts are read first, so one without any movement still gets a row. Their order, by
    // type and then name, carries over to the sheet.
    Session s(Session::Access::Read);
    std::vector<AccountBalanceRow> rows;
    QSqlQuery q = s.exec(QStringLiteral("SELECT id, name, account_type, COALESCE(opening_balance, 0) FROM cashbank "
                                        "WHERE company_id = ? ORDER BY account_type, name"),
                         {company_id});
    while (q.next()) {
        AccountBalanceRow r;
        r.id = q.value(0).toLongLong();
        r.name = q.value(1).toString();
        r.type = q.value(2).toString();
        r.opening = q.value(3).toDouble();
        rows.push_back(r);
    }
    const AccountMoves m(s, company_id, period);
    for (AccountBalanceRow& r : rows) {
        // The stored opening must be carried forward to the period's start before the closing is
        // worked out from it. Stored 1000 with 200 net received earlier gives an opening of 1200;
        // with receipts of 500 and payments of 300 in the period, the closing is 1400.
        r.opening += m.before(r.id);
        r.rcpt = m.rcpt.value(r.id).in;
        r.pay = m.pay.value(r.id).in;
        r.xf_in = m.xf_in.value(r.id).in;
        r.xf_out = m.xf_out.value(r.id).in;
        r.exp = m.exp.value(r.id).in;
        r.closing = r.opening + r.rcpt + r.xf_in - r.pay - r.xf_out - r.exp;
    }
    return rows;
}

// Type names are matched exactly, including case. An account whose type is neither Cash nor Bank
// is dropped by both of these filters and kept under any other filter value.
std::vector<AccountBalanceRow> filter_accounts(const std::vector<AccountBalanceRow>& rows, AccountFilter filter) {
    std::vector<AccountBalanceRow> out;
    for (const auto& r : rows) {
        if (filter == AccountFilter::CashOnly && r.type != QLatin1String("Cash")) continue;
        if (filter == AccountFilter::BankOnly && r.type != QLatin1String("Bank")) continue;
        out.push_back(r);
    }
    return out;
}

// Adds the unrounded amounts, whereas the exported sheet adds rounded ones, so the two totals can
// differ in the last decimal. The id and type of the returned row stay at their defaults.
AccountBalanceRow account_totals(const std::vector<AccountBalanceRow>& rows) {
    AccountBalanceRow t;
    t.name = QStringLiteral("TOTAL");
    for (const auto& r : rows) {
        t.opening += r.opening;
        t.rcpt += r.rcpt;
        t.pay += r.pay;
        t.xf_in += r.xf_in;
        t.xf_out += r.xf_out;
        t.exp += r.exp;
        t.closing += r.closing;
    }
    return t;
}

// Returns the table first and the information sheet second. The total is worked out again here
// from the rows, so callers pass account rows only, without the one from account_totals.
std::vector<ReportSheet> account_balance_sheets(const std::vector<AccountBalanceRow>& rows, const Period& period,
                                                const QDateTime& generated) {
    const QString navy = QStringLiteral("1A237E");
    ReportSheet sh(QStringLiteral("Account Balance"));
    const QStringList titles = {QStringLiteral("Account Name"),     QStringLiteral("Type"),
                                QStringLiteral("Opening"),          QStringLiteral("Receipts (+)"),
                                QStringLiteral("Payments (\u2212)"), QStringLiteral("Transfers In (+)"),
                                QStringLiteral("Transfers Out (\u2212)"), QStringLiteral("Expenses (\u2212)"),
                                QStringLiteral("Closing Balance")};
    for (int c = 0; c < titles.size(); ++c) sh.text(0, c, titles[c], look::header(navy));
    sh.row_height(0, 22);
    // Fills columns 2 to 7 in the order of the titles, then the closing in column 8. The order of
    // the array has to follow the title list, as nothing else ties an amount to its heading.
    auto amounts = [&](int row, const AccountBalanceRow& r, const QString& fill) {
        const double v[] = {r.opening, r.rcpt, r.pay, r.xf_in, r.xf_out, r.exp};
        for (int i = 0; i < 6; ++i) sh.number(row, 2 + i, round2(v[i]), look::amount(fill));
        const QString color = r.closing < 0 ? QStringLiteral("C62828") : QStringLiteral("1B5E20");
        sh.number(row, 8, round2(r.closing), look::amount(fill, true, color));
    };
    int row = 1;
    for (const auto& r : rows) {
        // Any type other than Cash gets the second colour, so an unexpected type still shows up as
        // a normal row.
        const QString fill = r.type == QLatin1String("Cash") ? QStringLiteral("FFF8E1") : QStringLiteral("E3F2FD");
        sh.text(row, 0, r.name, look::text(fill));
        sh.text(row, 1, r.type, look::centered(fill));
        amounts(row, r, fill);
        sh.row_height(row, 18);
        ++row;
    }
    // The total row adds the rounded cells, so the sheet's own sums agree with it.
    AccountBalanceRow t;
    // Three accounts of 0.004 each show as 0.00, and their total is then 0.00 too, where the raw
    // sum of 0.012 would have shown 0.01.
    for (const auto& r : rows) {
        t.opening += round2(r.opening);
        t.rcpt += round2(r.rcpt);
        t.pay += round2(r.pay);
        t.xf_in += round2(r.xf_in);
        t.xf_out += round2(r.xf_out);
        t.exp += round2(r.exp);
        t.closing += round2(r.closing);
    }
    const QString total_fill = QStringLiteral("E8EAF6");
    sh.text(row, 0, QStringLiteral("TOTAL"), look::text(total_fill, true));
    sh.blank(row, 1, look::text(total_fill, true));
    const double v[] = {t.opening, t.rcpt, t.pay, t.xf_in, t.xf_out, t.exp};
    // Rounding again clears the tiny binary remainder that adding many two-decimal values can
    // leave.
    for (int i = 0; i < 6; ++i) sh.number(row, 2 + i, round2(v[i]), look::amount(total_fill, true));
    sh.number(row, 8, round2(t.closing),
              look::amount(total_fill, true, t.closing < 0 ? QStringLiteral("C62828") : QStringLiteral("1B5E20")));
    sh.column_widths({28, 8, 14, 14, 14, 16, 16, 16});
    sh.freeze(1, 0);

    // The closing total quoted here is the one from the total row, so both sheets state the same
    // figure. An open start leaves the text before the dash empty.
    const ReportSheet info = info_sheet(
        QStringLiteral("Cash & Bank Account Balance Report"),
        {QStringLiteral("Generated: ") + generated_text(generated),
         QStringLiteral("Period: ") + (period.from ? day_text(*period.from) : QString()) + QStringLiteral(" \u2014 ") + day_text(period.to),
         QStringLiteral("Accounts: ") + QString::number(rows.size()),
         QStringLiteral("Total Closing Balance: ") + grouped(round2(t.closing), 2)});
    return {sh, info};
}

// ---- ledger

std::vector<LedgerAccount> ledger_accounts(qint64 company_id) {
    // Gives the opening as stored, not carried forward to any period; cash_bank_ledger does that
    // for the account chosen.
    Session s(Session::Access::Read);
    std::vector<LedgerAccount> out;
    QSqlQuery q = s.exec(QStringLiteral("SELECT id, name, account_type, COALESCE(opening_balance, 0) FROM cashbank "
                                        "WHERE company_id = ? ORDER BY account_type, name"),
                         {company_id});
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble()});
    return out;
}

// Covers the listed movements only, so the opening is not part of it. Incoming transfers count
// here along with receipts.
double Ledger::total_in() const {
    double t = 0.0;
    for (const auto& m : movements) t += m.dr;
    return t;
}
double Ledger::total_out() const {
    double t = 0.0;
    for (const auto& m : movements) t += m.cr;
    return t;
}
// Starts from an opening that already contains everything before the period, so the movements must
// hold nothing earlier or it would count twice.
double Ledger::closing() const {
    double b = opening;
    for (const auto& m : movements) b += m.dr - m.cr;
    return b;
}

// Gives nullopt when the account does not exist or belongs to another company, which keeps it
// apart from an account that merely has no movements.
std::optional<Ledger> cash_bank_ledger(qint64 company_id, qint64 account_id, const Period& period) {
    Session s(Session::Access::Read);
    QSqlQuery a = s.exec(QStringLiteral("SELECT name, COALESCE(opening_balance, 0) FROM cashbank WHERE id = ? AND company_id = ?"),
                         {account_id, company_id});
    if (!a.next()) return std::nullopt;
    Ledger l;
    l.account_id = account_id;
    l.name = a.value(0).toString();
    // The same start bounds both halves: the opening takes dates below it, the movement list takes
    // dates from it onwards. A movement therefore lands in exactly one of them.
    const QString start = period.start(), end = period.end();
    // The opening: the stored one and every movement before the period, summed in SQL.
    const QVariantList before{company_id, start, account_id};
    auto sum = [&](const QString& sql, const QVariantList& params) { return s.scalar(sql, params).toDouble(); };
    // Stored 5000, earlier receipts of 2000, a transfer out of 500 and expenses of 300 give an
    // opening of 6200. Each sum falls back to zero when no row matches, as SUM over nothing is
    // NULL. The signs must agree with AccountMoves::before, or the ledger and the balances report
    // would show different openings.
    l.opening = a.value(1).toDouble() +
                sum(QStringLiteral("SELECT COALESCE(SUM(CASE WHEN voucher_type = 'Receipt' THEN amount "
                                   "WHEN voucher_type = 'Payment' THEN -amount ELSE 0 END), 0) FROM payment "
                                   "WHERE company_id = ? AND payment_date < ? AND cash_bank_id = ?"),
                    before) +
                sum(QStringLiteral("SELECT COALESCE(SUM(CASE WHEN to_account_id = ? THEN amount ELSE 0 END) - "
                                   "SUM(CASE WHEN from_account_id = ? THEN amount ELSE 0 END), 0) FROM fundtransfer "
                                   "WHERE company_id = ? AND transfer_date < ? AND (to_account_id = ? OR from_account_id = ?)"),
                    {account_id, account_id, company_id, start, account_id, account_id}) -
                sum(QStringLiteral("SELECT COALESCE(SUM(net_amount), 0) FROM expense "
                                   "WHERE company_id = ? AND expense_date < ? AND paid_from_account_id = ?"),
                    before);

    // The movements in the period, one read per table; each table's rows come in record order,
    // which the sort below keeps among movements of the same time and type.
    auto dt = [](const QVariant& v) { return v.isNull() ? QDateTime() : db::datetime_from_text(v.toString()); };
    // Shared by the voucher and the expense query, whose placeholders both run company, start,
    // end, account. The transfer query names the account twice and needs its own list.
    const QVariantList in{company_id, start, end, account_id};
    QSqlQuery q = s.exec(QStringLiteral("SELECT payment_date, voucher_type, voucher_number, party_name, amount FROM payment "
                                        "WHERE company_id = ? AND payment_date >= ? AND payment_date < ? AND cash_bank_id = ? "
                                        "AND voucher_type IN ('Receipt', 'Payment') ORDER BY id"),
                         in);
    while (q.next()) {
        // The query lets through just the two voucher types, so whatever is not a receipt is a
        // payment.
        const bool receipt = q.value(1).toString() == RECEIPT;
        const double v = q.value(4).toDouble();
        l.movements.push_back({dt(q.value(0)), receipt ? RECEIPT : PAYMENT, q.value(2).toString(), q.value(3).toString(),
                               receipt ? v : 0.0, receipt ? 0.0 : v});
    }
    q = s.exec(QStringLiteral("SELECT transfer_date, voucher_number, from_account_name, to_account_name, amount, to_account_id, "
                              "from_account_id FROM fundtransfer WHERE company_id = ? AND transfer_date >= ? AND transfer_date < ? "
                              "AND (to_account_id = ? OR from_account_id = ?) ORDER BY id"),
               {company_id, start, end, account_id, account_id});
    while (q.next()) {
        const double v = q.value(4).toDouble();
        // Two separate tests rather than an else: a transfer from the account to itself produces
        // both an incoming and an outgoing line, which cancel each other in the closing.
        if (q.value(5).toLongLong() == account_id)
            l.movements.push_back({dt(q.value(0)), QStringLiteral("Transfer In"), q.value(1).toString(),
                                   QStringLiteral("From: ") + q.value(2).toString(), v, 0.0});
        if (q.value(6).toLongLong() == account_id)
            l.movements.push_back({dt(q.value(0)), QStringLiteral("Transfer Out"), q.value(1).toString(),
                                   QStringLiteral("To: ") + q.value(3).toString(), 0.0, v});
    }
    // A failed read of the expenses fails the whole ledger: a closing without them would be wrong.
    q = s.exec(QStringLiteral("SELECT expense_date, voucher_number, "
                              "COALESCE(NULLIF(expense_category_name, ''), NULLIF(description, ''), ''), net_amount FROM expense "
                              "WHERE company_id = ? AND expense_date >= ? AND expense_date < ? AND paid_from_account_id = ? ORDER BY id"),
               in);
    while (q.next())
        l.movements.push_back({dt(q.value(0)), QStringLiteral("Expense"), q.value(1).toString(), q.value(2).toString(), 0.0,
                               q.value(3).toDouble()});
    // Types at the same moment are ordered by their text: Expense, Payment, Receipt, Transfer In,
    // Transfer Out. A payment and a receipt stamped alike thus list the payment first, and a
    // running balance can dip before it recovers. The sort has to be stable to keep the record
    // order of equal entries.
    std::stable_sort(l.movements.begin(), l.movements.end(), [](const LedgerMovement& x, const LedgerMovement& y) {
        if (x.date != y.date) return x.date < y.date;
        return x.type < y.type;
    });
    return l;
}

// Passes on the opening already carried to the period's start. The seven titles and seven widths
// belong together by position.
ReportSheet ledger_sheet(const Ledger& l, const Period& period, const QDateTime& generated) {
    const StatementLayout layout{QStringLiteral("CashBank Ledger"),
                                 QStringLiteral("Cash / Bank Ledger \u2014 ") + l.name,
                                 {QStringLiteral("Date"), QStringLiteral("Voucher Type"), QStringLiteral("Voucher No."),
                                  QStringLiteral("Particulars"), QStringLiteral("In (+)"), QStringLiteral("Out (\u2212)"),
                                  QStringLiteral("Balance")},
                                 QStringLiteral("B71C1C"),
                                 true,
                                 {11, 18, 14, 30, 14, 14, 14}};
    return statement_sheet(layout, l.opening, l.movements, period, generated);
}

// ---- expenses

std::vector<ExpenseRow> expense_report(qint64 company_id, const Period& period, const ExpenseFilter& f) {
    // Narrows the query step by step. Each condition is appended together with its value, because
    // the placeholders are bound by position; adding one without the other would shift the values
    // that follow.
    Session s(Session::Access::Read);
    QString rest = QStringLiteral("FROM expense WHERE company_id = ? AND expense_date >= ? AND expense_date < ?");
    QVariantList params{company_id, period.start(), period.end()};
    if (f.head_id) {
        rest += QStringLiteral(" AND expense_category_id = ?");
        params << *f.head_id;
    }
    if (f.account_id) {
        rest += QStringLiteral(" AND paid_from_account_id = ?");
        params << *f.account_id;
    }
    // Keeps the stored date text beside the row for sorting, since the row itself receives a
    // converted date.
    struct Keyed {
        QString date;
        ExpenseRow row;
    };
    std::vector<Keyed> read;
    database::for_each_row(s,
                           QStringLiteral("id, expense_date, voucher_number, expense_category_name, description, "
                                          "paid_from_account_name, amount, tax_amount, net_amount"),
                           rest, params, [&](const database::RowView& r) {
                               Keyed k;
                               k.date = r.text(1);
                               k.row.id = r.integer(0);
                               k.row.voucher = r.text(2);
                               k.row.head = r.text(3);
                               k.row.description = r.text(4);
                               k.row.account = r.text(5);
                               k.row.amount = r.real(6);
                               k.row.tax = r.real(7);
                               k.row.net = r.real(8);
                               read.push_back(std::move(k));
                           });
    // Oldest first, then by id; stored times sort as their texts.
    std::sort(read.begin(), read.end(), [](const Keyed& a, const Keyed& b) {
        return a.date != b.date ? a.date < b.date : a.row.id < b.row.id;
    });
    std::vector<ExpenseRow> out;
    out.reserve(read.size());
    for (Keyed& k : read) {
        // Converted only after sorting, so that two expenses of one day stay in the order of their
        // stored times, 09:15 before 14:30.
        k.row.date = day_from_text(k.date);
        out.push_back(std::move(k.row));
    }
    return out;
}

// Title in row 0, the filter line in row 1, headings in row 3 and data from row 4 on, counted from
// zero. The frozen part ends just above the first data row, so moving the headings means changing
// the freeze as well.
ReportSheet expense_sheet(const std::vector<ExpenseRow>& rows, const Period& period, const ExpenseFilter& f,
                          const QDateTime& generated) {
    const QString wine = QStringLiteral("880E4F");
    ReportSheet sh(QStringLiteral("Expense Report"));
    sh.text(0, 0, QStringLiteral("Expense Report"), look::title(wine));
    // All texts go into a single arg call, which replaces the markers in one go. With chained
    // calls, a category or account name containing something like %4 would be taken for a marker
    // itself.
    sh.text(1, 0, QStringLiteral("Period: %1 to %2   |   Category: %3   |   Account: %4   |   Generated: %5")
                      .arg(period.from ? day_text(*period.from) : QString(), day_text(period.to), f.head_text, f.account_text,
                           generated_text(generated)));
    const QStringList titles = {QStringLiteral("Date"),    QStringLiteral("Voucher No."), QStringLiteral("Category"),
                                QStringLiteral("Description"), QStringLiteral("Account"), QStringLiteral("Amount ₹"),
                                QStringLiteral("Tax ₹"),   QStringLiteral("Net Amount ₹")};
    for (int c = 0; c < titles.size(); ++c) sh.text(3, c, titles[c], look::header(wine));
    sh.row_height(3, 22);
    int row = 4;
    double amount = 0, tax = 0, net = 0;
    for (const auto& r : rows) {
        sh.text(row, 0, r.date.isValid() ? r.date.toString(QStringLiteral("dd-MM-yyyy")) : QString(), look::text());
        sh.text(row, 1, r.voucher, look::text());
        sh.text(row, 2, r.head, look::text());
        sh.text(row, 3, r.description, look::text());
        sh.text(row, 4, r.account, look::text());
        sh.number(row, 5, round2(r.amount), look::amount());
        // A zero tax leaves the cell empty but formatted, so an untaxed expense does not read as a
        // 0.00 entry. The total row prints its tax even when it is zero.
        if (r.tax != 0.0) sh.number(row, 6, round2(r.tax), look::amount());
        else sh.blank(row, 6, look::amount());
        sh.number(row, 7, round2(r.net), look::amount({}, true, wine));
        sh.row_height(row, 18);
        // Sums the unrounded values and rounds once at the end, unlike the account balance sheet,
        // which adds its rounded cells.
        amount += r.amount;
        tax += r.tax;
        net += r.net;
        ++row;
    }
    const QString fill = QStringLiteral("EDE7F6"), purple = QStringLiteral("4A148C");
    sh.text(row, 0, QStringLiteral("TOTAL"), look::text(fill, true, purple));
    for (int c = 1; c <= 4; ++c) sh.blank(row, c, look::text(fill, true, purple));
    sh.number(row, 5, round2(amount), look::amount(fill, true, purple));
    sh.number(row, 6, round2(tax), look::amount(fill, true, purple));
    sh.number(row, 7, round2(net), look::amount(fill, true, purple));
    sh.column_widths({11, 14, 20, 30, 20, 14, 12, 14});
    sh.freeze(4, 0);
    return sh;
}

// Runs a query whose first column is the id and whose second is the text to show; further columns
// would be ignored. The order of the choices is whatever the query asks for.
std::vector<Choice> read_choices(const QString& sql, const QVariantList& params) {
    Session s(Session::Access::Read);
    std::vector<Choice> out;
    QSqlQuery q = s.exec(sql, params);
    while (q.next()) out.push_back({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

// The id in the ordering gives heads with the same name a fixed order.
std::vector<Choice> expense_head_choices(qint64 company_id) {
    return read_choices(QStringLiteral("SELECT id, category FROM expensecategory WHERE company_id = ? ORDER BY category, id"),
                        {company_id});
}

// Reuses the ledger's account list, so both offer the same accounts in the same order. An account
// Petty of type Cash reads "Petty (Cash)".
std::vector<Choice> account_choices(qint64 company_id) {
    std::vector<Choice> out;
    for (const auto& a : ledger_accounts(company_id))
        out.push_back({a.id, QStringLiteral("%1 (%2)").arg(a.name, a.type)});
    return out;
}

// ---- balance sheet

std::vector<std::pair<qint64, double>> stock_as_of(qint64 company_id, const QDate& as_of) {
    // Pairs of product id and closing quantity, sorted by id. The fixed order also makes
    // balance_sheet add up the stock values in the same sequence on each call.
    std::vector<std::pair<qint64, double>> out;
    StockQuery q;
    q.as_of = as_of;
    for (const StockRow& r : stock_position(company_id, q)) out.emplace_back(r.product_id, r.closing);
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

// The value includes tax and TCS; balance_sheet subtracts both again where it needs the bare sales
// or purchases.
struct DocSums {
    double value = 0, tax = 0, tcs = 0;
};

// Here the amount excludes tax and TCS, and the net is what changes the party's balance. The
// balance sheet comes out even only if net equals amount plus tax plus TCS.
struct NoteSums {
    double amount = 0, tax = 0, tcs = 0, net = 0;
};

// What the balance sheet adds up from the openings and the documents dated before the end.
struct LedgerSums {
    // Everything starts at zero, so a table without matching rows simply contributes nothing.
    double account_openings = 0, cash_bank = 0, customer_openings = 0, supplier_openings = 0;
    DocSums sales, purchases;
    QHash<QString, double> vouchers;  // voucher type + party type
    NoteSums ccn, cdn, scn, sdn;      // credit and debit notes of customers and of suppliers
    double expense_amount = 0, expense_tax = 0, opening_stock_value = 0;
    QHash<qint64, double> purchase_rates;  // each product's purchase rate before tax

    // Builds the key exactly as voucher_sums stores it, for example "Receipt|Customer". A
    // combination that never occurred gives zero.
    double voucher(const QString& type, const QString& party) const { return vouchers.value(type + '|' + party); }
};

// The accounts' openings, and their balances with the period's moves.
void read_accounts(Session& s, qint64 company_id, const Period& p, LedgerSums& l) {
    // Takes only the movements inside the period, never the earlier part. The cash figure is
    // complete because balance_sheet passes a period made by Period::up_to; one with a later start
    // would leave out the movements before it.
    const AccountMoves m(s, company_id, p);
    QSqlQuery a = s.exec(QStringLiteral("SELECT id, COALESCE(opening_balance, 0) FROM cashbank WHERE company_id = ?"),
                         {company_id});
    while (a.next()) {
        const qint64 id = a.value(0).toLongLong();
        l.account_openings += a.value(1).toDouble();
        l.cash_bank += a.value(1).toDouble() + m.rcpt.value(id).in + m.xf_in.value(id).in - m.pay.value(id).in -
                       m.xf_out.value(id).in - m.exp.value(id).in;
    }
}

// A table name cannot be bound as a parameter, so it is placed into the SQL text. It must stay a
// constant from the code, as both callers have it. Openings carry no date and count in full
// whatever the day asked for.
double opening_sum(Session& s, const QString& table, qint64 company_id) {
    return s.scalar(QStringLiteral("SELECT COALESCE(SUM(opening_balance), 0) FROM %1 WHERE company_id = ?").arg(table), {company_id})
        .toDouble();
}

// The documents' value beyond the previous balance they carry, their tax and their TCS.
DocSums doc_sums(Session& s, const QString& table, const QString& date, qint64 company_id, const QString& end) {
    // An invoice total of 1500 that carries a previous balance of 500 counts as 1000. The 500 is
    // already in the party's opening or earlier documents and would otherwise be owed twice. There
    // is no lower date limit, so the sums run from the first document on.
    QSqlQuery q = s.exec(QStringLiteral("SELECT COALESCE(SUM(total - COALESCE(previous_balance, 0)), 0), "
                                        "COALESCE(SUM(tax), 0), COALESCE(SUM(tcs_amount), 0) FROM \"%1\" "
                                        "WHERE company_id = ? AND %2 < ?")
                             .arg(table, date),
                         {company_id, end});
    DocSums d;
    if (q.next()) d = {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble()};
    return d;
}

// Receipts and payments by the kind of party they name.
QHash<QString, double> voucher_sums(Session& s, qint64 company_id, const QString& end) {
    // Vouchers naming a party type other than Customer or Supplier get their own key, which the
    // formulas in balance_sheet do not ask for. They still move the cash balance through
    // AccountMoves.
    QHash<QString, double> vouchers;
    QSqlQuery v = s.exec(QStringLiteral("SELECT voucher_type, party_type, COALESCE(SUM(amount), 0) FROM payment "
                                        "WHERE company_id = ? AND payment_date < ? GROUP BY voucher_type, party_type"),
                         {company_id, end});
    while (v.next()) vouchers.insert(v.value(0).toString() + '|' + v.value(1).toString(), v.value(2).toDouble());
    return vouchers;
}

void read_note_sums(Session& s, qint64 company_id, const QString& end, LedgerSums& l) {
    // One table holds credit and debit notes for both kinds of party, so a single grouped read
    // supplies all four sums. A kind without notes stays at zero.
    QHash<QString, NoteSums> notes;
    QSqlQuery n = s.exec(QStringLiteral("SELECT voucher_type, party_type, COALESCE(SUM(amount), 0), COALESCE(SUM(tax_amount), 0), "
                                        "COALESCE(SUM(tcs_amount), 0), COALESCE(SUM(net_amount), 0) FROM creditnote "
                                        "WHERE company_id = ? AND cn_date < ? GROUP BY voucher_type, party_type"),
                         {company_id, end});
    while (n.next())
        notes.insert(n.value(0).toString() + '|' + n.value(1).toString(),
                     {n.value(2).toDouble(), n.value(3).toDouble(), n.value(4).toDouble(), n.value(5).toDouble()});
    l.ccn = notes.value(CREDIT_NOTE + '|' + CUSTOMER);
    l.cdn = notes.value(DEBIT_NOTE + '|' + CUSTOMER);
    l.scn = notes.value(CREDIT_NOTE + '|' + SUPPLIER);
    l.sdn = notes.value(DEBIT_NOTE + '|' + SUPPLIER);
}

void read_expense_sums(Session& s, qint64 company_id, const QString& end, LedgerSums& l) {
    // Amount and tax are kept apart because they end up in different places: the amount lowers the
    // profit, the tax counts as input tax. The cash side uses the net amount instead.
    QSqlQuery e = s.exec(QStringLiteral("SELECT COALESCE(SUM(amount), 0), COALESCE(SUM(tax_amount), 0) FROM expense "
                                        "WHERE company_id = ? AND expense_date < ?"),
                         {company_id, end});
    if (e.next()) {
        l.expense_amount = e.value(0).toDouble();
        l.expense_tax = e.value(1).toDouble();
    }
}

// The opening stock at purchase rates before tax, and each product's rate for the closing stock.
void read_product_values(Session& s, qint64 company_id, LedgerSums& l) {
    // Missing quantities or rates count as zero, so such a product adds no value instead of
    // dropping out as NULL.
    l.opening_stock_value =
        s.scalar(QStringLiteral("SELECT COALESCE(SUM(COALESCE(opening_stock_qty, 0) * COALESCE(purchase_rate_ex_gst, 0)), 0) "
                                "FROM product WHERE company_id = ?"),
                 {company_id})
            .toDouble();
    // The rate is the one stored now and carries no date. Changing it revalues both the opening
    // and the closing stock of past balance sheets.
    QSqlQuery r = s.exec(QStringLiteral("SELECT id, COALESCE(purchase_rate_ex_gst, 0) FROM product WHERE company_id = ?"),
                         {company_id});
    while (r.next()) l.purchase_rates.insert(r.value(0).toLongLong(), r.value(1).toDouble());
}

LedgerSums read_ledger_sums(qint64 company_id, const Period& p) {
    // The accounts take the whole period, the documents just its end, and both must come from the
    // same period to describe the same day. Products are read without a date.
    const QString end = p.end();
    LedgerSums l;
    Session s(Session::Access::Read);
    read_accounts(s, company_id, p, l);
    l.customer_openings = opening_sum(s, QStringLiteral("customer"), company_id);
    l.supplier_openings = opening_sum(s, QStringLiteral("supplier"), company_id);
    l.sales = doc_sums(s, QStringLiteral("invoice"), QStringLiteral("invoice_date"), company_id, end);
    l.purchases = doc_sums(s, QStringLiteral("purchaseinvoice"), QStringLiteral("pi_date"), company_id, end);
    l.vouchers = voucher_sums(s, company_id, end);
    read_note_sums(s, company_id, end, l);
    read_expense_sums(s, company_id, end, l);
    read_product_values(s, company_id, l);
    s.commit();
    return l;
}

}  // namespace

// Worked through from zero: 10 units bought at 50 plus 90 tax, then 4 sold for 400 plus 72 tax,
// with nothing paid. Receivables 472 and stock 300 make assets of 772. Payables 590, net tax 72 -
// 90 = -18 and retained 400 - 500 + 300 = 200 make 772 as well.
BalanceSheet balance_sheet(qint64 company_id, const QDate& as_of) {
    const LedgerSums l = read_ledger_sums(company_id, Period::up_to(as_of));
    const DocSums& sales = l.sales;
    const DocSums& purchases = l.purchases;
    const NoteSums &ccn = l.ccn, &cdn = l.cdn, &scn = l.scn, &sdn = l.sdn;
    BalanceSheet b;
    b.cash_bank = l.cash_bank;
    // Receipts lower what customers owe, while a payment to a customer, such as a refund, raises
    // it again. Credit notes reduce the debt and debit notes increase it; the line below mirrors
    // this for suppliers, with debit notes reducing.
    b.receivables = l.customer_openings + sales.value - l.voucher(RECEIPT, CUSTOMER) + l.voucher(PAYMENT, CUSTOMER) - ccn.net + cdn.net;
    b.payables = l.supplier_openings + purchases.value - l.voucher(PAYMENT, SUPPLIER) + l.voucher(RECEIPT, SUPPLIER) - sdn.net + scn.net;
    // Notes correct the tax in the same direction as the balance of their party. If a note changed
    // the receivables but not the tax here, the two sides would drift apart by its tax.
    const double tax_out = sales.tax - ccn.tax + cdn.tax;
    const double tax_in = purchases.tax - sdn.tax + scn.tax + l.expense_tax;
    const double tcs_collected = sales.tcs - ccn.tcs + cdn.tcs;
    const double tcs_paid = purchases.tcs - sdn.tcs + scn.tcs;
    // TCS collected is owed on top of the tax, and TCS paid is set off against it. The result
    // turns negative when more was paid than collected, and still appears on the liabilities side.
    b.net_gst = tax_out - tax_in + tcs_collected - tcs_paid;
    // The counterpart of all openings. Accounts 1000, customers 500, stock 300 and suppliers 400
    // give a capital of 1400, so that with payables of 400 it matches the 1800 of opening assets.
    b.capital = l.account_openings + l.customer_openings + l.opening_stock_value - l.supplier_openings;

    // A product sold below zero counts as nothing: -3 units at a rate of 50 add 0, not -150. A
    // product without a known rate is valued at zero.
    for (const auto& [id, qty] : stock_as_of(company_id, as_of))
        if (qty > 0) b.stock += qty * l.purchase_rates.value(id);

    // Tax and TCS are taken out because they are passed on rather than earned, and they already
    // appear in net_gst. Note amounts are free of both, so they are applied directly.
    const double sales_net = sales.value - sales.tax - sales.tcs - ccn.amount + cdn.amount;
    const double purchases_net = purchases.value - purchases.tax - purchases.tcs - sdn.amount + scn.amount;
    // Profit since the first document, not for one year. Purchases are charged in full, and the
    // growth in stock gives back the part not yet sold: 500 bought with 300 left in stock costs
    // 200.
    b.retained = sales_net - purchases_net - l.expense_amount + (b.stock - l.opening_stock_value);
    return b;
}

// The leading spaces in the texts are the indentation of the items. Headings carry 0.0 as a
// placeholder amount.
std::vector<SheetLine> asset_lines(const BalanceSheet& b) {
    using K = SheetLine::Kind;
    return {{QStringLiteral("Current Assets"), 0.0, K::Heading},
            {QStringLiteral("  Cash & Bank Balances"), b.cash_bank, K::Item},
            {QStringLiteral("  Accounts Receivable (Debtors)"), b.receivables, K::Item},
            {QStringLiteral("  Closing Stock Valuation"), b.stock, K::Item},
            {QStringLiteral("Total Assets"), b.total_assets(), K::Total}};
}

// Adds a line for any difference between the two sides, so a mismatch is shown as its own entry
// instead of being hidden in another figure.
std::vector<SheetLine> liability_lines(const BalanceSheet& b) {
    using K = SheetLine::Kind;
    std::vector<SheetLine> out = {{QStringLiteral("Current Liabilities"), 0.0, K::Heading},
                                  {QStringLiteral("  Accounts Payable (Creditors)"), b.payables, K::Item},
                                  {QStringLiteral("  Net GST Payable"), b.net_gst, K::Item},
                                  {QStringLiteral("Capital & Reserves"), 0.0, K::Heading},
                                  {QStringLiteral("  Owner's Capital (Opening)"), b.capital, K::Item},
                                  {QStringLiteral("  Retained Earnings (Net Profit)"), b.retained, K::Item}};
    const double d = b.difference();
    // This limit is tighter than the 0.05 in balance_status: a difference of 0.03 gets its own
    // line although the status still says balanced.
    if (std::abs(d) > 0.01) out.push_back({QStringLiteral("  Difference Reconciliation"), d, K::Item});
    // The difference is added even when its line is left out, in which case it is at most 0.01
    // either way.
    out.push_back({QStringLiteral("Total Liabilities & Equity"), b.total_liabilities() + b.total_equity() + d, K::Total});
    return out;
}

// Works on the absolute difference, so a shortfall and an excess are treated alike, while the
// message shows the signed amount. The flag is optional; pass null when only the text is needed.
QString balance_status(const BalanceSheet& b, bool* balanced) {
    const double d = b.difference();
    const bool ok = std::abs(d) < 0.05;
    if (balanced) *balanced = ok;
    return ok ? QStringLiteral("✓  Balance Sheet is balanced.")
              : QStringLiteral("⚠  Balance Sheet is unbalanced by ₹") + fmt_zero(d) + QLatin1Char('.');
}

// Assets fill columns 0 and 1, liabilities and equity columns 2 and 3, both from row 4 down. The
// lists differ in length, so the two totals do not share a row.
ReportSheet balance_sheet_sheet(const BalanceSheet& b, const QDate& as_of) {
    const QString font = QStringLiteral("Segoe UI"), border = QStringLiteral("BBBBBB");
    ReportSheet sh(QStringLiteral("Balance Sheet"));
    workbook::Style title;
    title.font_name = font;
    title.bold = true;
    title.font_size = 14;
    sh.merge(0, 0, 3, QStringLiteral("Balance Sheet"), title);
    workbook::Style sub;
    sub.font_name = font;
    sub.italic = true;
    sub.font_size = 10;
    sub.font_color = QStringLiteral("555555");
    sh.merge(1, 0, 3, QStringLiteral("As of Date: ") + day_text(as_of), sub);
    workbook::Style head;
    head.font_name = font;
    head.bold = true;
    head.font_size = 11;
    head.font_color = QStringLiteral("FFFFFF");
    head.fill_color = QStringLiteral("1565C0");
    head.border = true;
    head.border_color = border;
    const QStringList titles = {QStringLiteral("Asset Particulars"), QStringLiteral("Amount (₹)"),
                                QStringLiteral("Liabilities & Equity Particulars"), QStringLiteral("Amount (₹)")};
    for (int c = 0; c < 4; ++c) sh.text(3, c, titles[c], head);
    auto put = [&](const std::vector<SheetLine>& lines, int col) {
        for (size_t i = 0; i < lines.size(); ++i) {
            const bool bold = lines[i].kind != SheetLine::Kind::Item;
            workbook::Style t;
            t.font_name = font;
            t.font_size = 10;
            t.bold = bold;
            if (bold) t.fill_color = QStringLiteral("F1F5F9");
            t.border = true;
            t.border_color = border;
            t.left = true;
            // Copied after font, fill and border are set, so the amount cell matches its text cell
            // and differs only in alignment and number format.
            workbook::Style a = t;
            a.left = false;
            a.right = true;
            a.number_format = QStringLiteral("#,##0.00");
            sh.text(int(i) + 4, col, lines[i].text, t);
            // The amount as the table shows it, read back as a number.
            sh.number(int(i) + 4, col + 1, fmt_zero(lines[i].amount).remove(QLatin1Char(',')).toDouble(), a);
        }
    };
    put(asset_lines(b), 0);
    put(liability_lines(b), 2);
    sh.column_widths({32, 18, 32, 18});
    return sh;
}

}  // namespace orva::reports
