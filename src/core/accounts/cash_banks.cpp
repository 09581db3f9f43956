/*
 * Keeps the cash and bank accounts of a company and works out their balances. Saving checks the
 * typed values first, then the rights, and only then opens a session for the checks that need
 * stored data. Deleting goes through the rights, the default accounts and the usage count before
 * the row is removed. Balances are not stored: they are summed on request from the opening balance
 * and the payment, fundtransfer and expense tables, the same three tables that the usage count
 * reads. A new table that refers to accounts therefore has to be added in both places.
 */
#include "core/accounts/cash_banks.h"

#include "core/access/guard.h"
#include "core/access/user_permission.h"
#include "core/accounts/voucher_common.h"
#include "core/common/audit.h"
#include "core/common/bounds.h"
#include "core/common/money.h"
#include "core/db/database.h"

#include <cstdio>
#include <map>

namespace orva::accounts {

namespace {

// Adds three counts in one statement. The values are bound by position, so their order must follow
// the placeholders. A transfer that names the account on both sides counts once, because the two
// columns are joined by OR.
qint64 usage_in(Session& s, qint64 account_id, qint64 company_id) {
    return s.scalar(QStringLiteral("SELECT (SELECT count(*) FROM payment WHERE company_id = ? AND cash_bank_id = ?) + "
                                   "(SELECT count(*) FROM fundtransfer WHERE company_id = ? AND (from_account_id = ? OR to_account_id = ?)) + "
                                   "(SELECT count(*) FROM expense WHERE company_id = ? AND paid_from_account_id = ?)"),
                    {company_id, account_id, company_id, account_id, account_id, company_id, account_id})
        .toLongLong();
}

}  // namespace

std::vector<CashBank> list_accounts(qint64 company_id, const QString& search) {
    // The company id goes in first because its placeholder comes first in the clause; the search
    // values have to follow it.
    QVariantList params{company_id};
    const QString where =
        QStringLiteral("company_id = ? AND ") + database::folded_contains({QStringLiteral("name")}, search, params);
    Session s;
    return database::select<CashBank>(s, where, params);
}

QString account_text(const CashBank& a) { return QStringLiteral("%1 (%2)").arg(a.name, a.account_type); }

QString bank_details_text(const CashBank& a) {
    // The type is compared exactly, and whatever is not "Bank" shows a dash even if bank fields
    // are filled.
    if (a.account_type != QLatin1String("Bank")) return QStringLiteral("-");
    QStringList parts;
    if (!a.bank_name.isEmpty()) parts << a.bank_name;
    if (!a.account_number.isEmpty()) parts << QStringLiteral("A/c: ") + a.account_number;
    if (!a.ifsc_code.isEmpty()) parts << QStringLiteral("IFSC: ") + a.ifsc_code;
    if (!a.branch.isEmpty()) parts << QStringLiteral("Branch: ") + a.branch;
    return parts.isEmpty() ? QStringLiteral("No details entered") : parts.join(QStringLiteral(" | "));
}

SaveResult save_account(const AccountInput& in, const std::optional<User>& user) {
    SaveResult r;
    const QString name = in.name.trimmed();
    double opening = 0;
    // The typed values are checked before the rights, so a user without rights who enters a bad
    // number sees the number message first.
    if (!parse_decimal(in.opening_balance_text, &opening)) {
        r.error = QStringLiteral("Invalid opening balance format.");
        return r;
    }
    if (name.isEmpty()) {
        r.error = QStringLiteral("Account name is required.");
        return r;
    }
    if (auto a = access::guard("save_account", user, in.company_id, "cash_bank", access::create_or_edit(bool(in.account_id)),
                               QStringLiteral("change accounts"));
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
        // When editing, the account's own row is left out, so keeping its name is no clash. A new
        // account passes -1, which excludes no row as long as ids are positive.
        if (database::count<CashBank>(s, QStringLiteral("company_id = ? AND name = ? AND id <> ?"),
                                      {in.company_id, name, in.account_id.value_or(-1)}) > 0) {
            r.error = QStringLiteral("Account name must be unique.");
            return r;
        }
        CashBank a;
        if (in.account_id) {
            auto stored = database::get_in_company<CashBank>(s, *in.account_id, in.company_id);
            if (!stored) {
                r.error = QStringLiteral("Record not found.");
                return r;
            }
            // Editing starts from the stored row, so columns that the input does not carry keep
            // their values.
            a = *stored;
        } else {
            a.company_id = in.company_id;
        }
        a.name = name;
        a.account_type = in.account_type;
        a.opening_balance = opening;
        const bool bank = in.account_type == QLatin1String("Bank");
        // Bank details are kept for the type "Bank" only; changing an account to another type
        // clears all four fields on save.
        a.bank_name = bank ? detail::trimmed_or_null(in.bank_name) : QString();
        a.account_number = bank ? detail::trimmed_or_null(in.account_number) : QString();
        a.ifsc_code = bank ? detail::trimmed_or_null(in.ifsc_code) : QString();
        a.branch = bank ? detail::trimmed_or_null(in.branch) : QString();
        database::save(s, a);
        s.commit();
        // Success is reported only once the commit has returned; an exception before that ends in
        // the error text below.
        r.ok = true;
        r.id = a.id;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error saving account: %s\n", e.what());
        r.error = QStringLiteral("The account could not be saved.");
    }
    return r;
}

qint64 account_usage(qint64 account_id, qint64 company_id) {
    Session s;
    return usage_in(s, account_id, company_id);
}

DeleteResult delete_account(qint64 account_id, qint64 company_id, const std::optional<User>& user) {
    DeleteResult r;
    if (auto a = access::guard("delete_account", user, company_id, "cash_bank", "delete", QStringLiteral("delete accounts")); !a) {
        r.title = QStringLiteral("Delete Denied");
        r.error = a.error;
        return r;
    }

    Session s;
    const auto a = database::get_in_company<CashBank>(s, account_id, company_id);
    // The result goes back without a title or an error, so a caller can tell this case from a
    // refusal.
    if (!a) return r;  // gone already: nothing to do
    // The default accounts are recognised by their exact stored name, so these constants must
    // match the names the rows carry.
    if (a->name == CASH_IN_HAND || a->name == MAIN_BANK) {
        r.title = QStringLiteral("Delete Denied");
        r.error = QStringLiteral("The default account '%1' cannot be deleted.").arg(a->name);
        return r;
    }
    // Counted on the same session that performs the delete, rather than through account_usage,
    // which opens its own.
    if (const qint64 used = usage_in(s, account_id, company_id); used > 0) {
        r.title = QStringLiteral("Delete Denied");
        r.error = QStringLiteral("The account '%1' is used by %2 record(s) and cannot be deleted.").arg(a->name).arg(used);
        return r;
    }
    s.exec(QStringLiteral("DELETE FROM cashbank WHERE id = ?"), {account_id});
    log_action(user, QStringLiteral("Delete"), QStringLiteral("Cash & Bank"),
               QStringLiteral("Cash/Bank Account '%1' was deleted.").arg(a->name), company_id);
    s.commit();
    r.ok = true;
    return r;
}

// Starts each account at its opening balance and adds one signed sum per kind of movement. For
// example, opening 1000, receipts 500, payments 200, transfers in 100 and out 50, and expenses of
// 118 give 1000 + 500 - 200 + 100 - 50 - 118 = 1232.
std::vector<AccountBalance> account_balances(qint64 company_id) {
    Session s;
    std::vector<AccountBalance> out;
    std::map<qint64, size_t> at;
    for (const CashBank& a : database::select<CashBank>(s, QStringLiteral("company_id = ?"), {company_id})) {
        // The map holds positions rather than pointers, because the vector may move its elements
        // while it grows.
        at[*a.id] = out.size();
        out.push_back({*a.id, a.name, a.opening_balance, a.opening_balance});
    }
    // Each statement must take the company id as its one parameter and return the account id and
    // then a signed sum, as the columns are read by position.
    auto add = [&](const QString& sql) {
        QSqlQuery q = s.exec(sql, {company_id});
        while (q.next()) {
            auto it = at.find(q.value(0).toLongLong());
            // Sums for an id that is not among the company's accounts are passed over.
            if (it != at.end()) out[it->second].balance += q.value(1).toDouble();
        }
    };
    // Only 'Payment' is subtracted; every other voucher type counts as money coming in.
    add(QStringLiteral("SELECT cash_bank_id, sum(CASE WHEN voucher_type = 'Payment' THEN -amount ELSE amount END) "
                       "FROM payment WHERE company_id = ? GROUP BY cash_bank_id"));
    add(QStringLiteral("SELECT to_account_id, sum(amount) FROM fundtransfer WHERE company_id = ? GROUP BY to_account_id"));
    add(QStringLiteral("SELECT from_account_id, -sum(amount) FROM fundtransfer WHERE company_id = ? GROUP BY from_account_id"));
    // An expense without a paying account moves no balance, so it is kept out of the groups. The
    // net is used, tax included, because that is what left the account.
    add(QStringLiteral("SELECT paid_from_account_id, -sum(net_amount) FROM expense WHERE company_id = ? "
                       "AND paid_from_account_id IS NOT NULL GROUP BY paid_from_account_id"));
    // Rounding waits until all sums are in, so that rounding differences do not build up from one
    // kind to the next.
    for (auto& b : out) b.balance = round2(b.balance);
    return out;
}

}  // namespace orva::accounts
