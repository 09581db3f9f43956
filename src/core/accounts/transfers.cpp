/*
 * Stores, reads, lists and deletes fund transfers between two cash or bank accounts of one
 * company. A save goes through three stages: typed values, the user's right, then a write that
 * looks both accounts up again in its own session. Each transfer is a single row holding the
 * account ids together with the names, so lists and audit texts need no join. Nothing here updates
 * an account balance; the transfer row and its audit entry are all that is written.
 */
#include "core/accounts/transfers.h"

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

// An empty contra prefix counts as not set and gives "FT", as does a missing settings row. Using
// the caller's session lets write_transfer() read the number in the session that stores the row.
QString next_number_in(Session& s, qint64 company_id) {
    auto p = detail::prefixes(s, company_id);
    const QString prefix = p && !p->contra_prefix.isEmpty() ? p->contra_prefix : QStringLiteral("FT");
    return numbering::next_number(s, {"fundtransfer", "voucher_number"}, prefix, company_id, 4);
}

}  // namespace

// Shows what the next number would be without reserving it; a new transfer reads it again when it
// is saved.
QString next_ft_number(qint64 company_id) {
    Session s;
    return next_number_in(s, company_id);
}

namespace {

// The typed values' refusal, checked before the rights.
std::optional<QString> typed_refusal(const TransferInput& in, double* amount) {
    // The order matters: both ids must be known to be present before they are compared by value,
    // and the amount must be parsed before its sign is tested.
    if (!parse_decimal(in.amount_text, amount)) return QStringLiteral("Invalid amount.");
    if (!in.from_account_id) return QStringLiteral("Please select a From account.");
    if (!in.to_account_id) return QStringLiteral("Please select a To account.");
    if (*in.from_account_id == *in.to_account_id) return QStringLiteral("From and To accounts cannot be the same.");
    // Unlike a payment voucher, a transfer has no credit to draw on, so zero is refused as well.
    if (*amount <= 0) return QStringLiteral("Amount must be greater than zero.");
    return std::nullopt;
}

// Both accounts must be the company's own, the date and the amount within bounds.
std::optional<QString> stored_refusal(Session& s, const TransferInput& in, double amount) {
    // Each account is looked up within the company, so an id that was deleted or belongs to
    // another company is answered as if nothing had been selected.
    if (!database::get_in_company<CashBank>(s, *in.from_account_id, in.company_id))
        return QStringLiteral("Please select a From account.");
    if (!database::get_in_company<CashBank>(s, *in.to_account_id, in.company_id))
        return QStringLiteral("Please select a To account.");
    return bounds::Check().date(QStringLiteral("Date"), in.date).amount(QStringLiteral("Amount"), amount).refusal();
}

// The transfer and its audit entry in one transaction; the refusal when it is not written.
std::optional<QString> write_transfer(const TransferInput& in, double amount, const std::optional<User>& user, SaveResult& r) {
    // All refusals return before the row is saved, and the result is filled in only after the
    // commit, so an exception in between leaves ok false.
    Session s;
    if (auto why = stored_refusal(s, in, amount)) return why;
    auto t = record_save::stored_or_new<FundTransfer>(s, in.ft_id, in.company_id);
    if (!t) return QStringLiteral("Record not found.");
    // An edited transfer keeps its number, even if the company's prefix has changed since.
    if (!in.ft_id) t->voucher_number = next_number_in(s, in.company_id);
    // The form supplies the day and the clock the time, so transfers of one day sort by when they
    // were last saved.
    t->transfer_date = QDateTime(in.date, clock::now_local().time());
    t->from_account_id = *in.from_account_id;
    // The names are stored as the page showed them, trimmed, beside the ids; the list and its
    // search use these columns directly.
    t->from_account_name = in.from_text.trimmed();
    t->to_account_id = *in.to_account_id;
    t->to_account_name = in.to_text.trimmed();
    t->amount = amount;
    t->reference = detail::trimmed_or_null(in.reference);
    t->narration = detail::trimmed_or_null(in.narration);
    database::save(s, *t);
    // Comes after the fields are set, so the audit text carries the new accounts and amount.
    record_save::log_saved(user, bool(in.ft_id), QStringLiteral("Fund Transfers"),
                           QStringLiteral("Fund Transfer (From: %1, To: %2, Amount: \u20b9%3)")
                               .arg(t->from_account_name, t->to_account_name, fixed(t->amount)),
                           in.company_id);
    s.commit();
    r.ok = true;
    r.id = t->id;
    r.number = t->voucher_number;
    return std::nullopt;
}

}  // namespace

// Dereferencing the account ids further down relies on typed_refusal() having run first. A refusal
// at any stage ends up in r.error with ok still false.
SaveResult save_transfer(const TransferInput& in, const std::optional<User>& user) {
    SaveResult r;
    double amount = 0;
    if (auto why = typed_refusal(in, &amount)) {
        r.error = *why;
        return r;
    }
    // A transfer id means an edit, none means a new transfer; the word is both the right checked
    // and part of the guard's message.
    const char* right = access::create_or_edit(bool(in.ft_id));
    if (auto a = access::guard("save_transfer", user, in.company_id, "fund_transfers", right, QStringLiteral("%1 transfers").arg(right));
        !a) {
        r.error = a.error;
        return r;
    }
    // A refusal found while writing is put into r.error by the lambda; the general text is for a
    // write that fails.
    record_save::write_or_refuse(r, "transfer", QStringLiteral("The transfer could not be saved."), [&] {
        if (auto why = write_transfer(in, amount, user, r)) r.error = *why;
    });
    return r;
}

std::optional<FundTransfer> read_transfer(qint64 ft_id, qint64 company_id) {
    Session s;
    return database::get_in_company<FundTransfer>(s, ft_id, company_id);
}

// One permission check covers the batch. When it fails, 0 is returned and the reason goes to
// *refusal if the caller passed one.
int delete_transfers(const std::vector<qint64>& ids, qint64 company_id, const std::optional<User>& user, QString* refusal) {
    if (auto a = access::guard("delete_transfers", user, company_id, "fund_transfers", "delete", QStringLiteral("delete transfers")); !a) {
        if (refusal) *refusal = a.error;
        return 0;
    }
    Session s;

    int deleted = 0;
    for (qint64 id : ids) {
        // The row is read first for two reasons: it proves the id belongs to the company, since
        // the DELETE filters by id alone, and it supplies the audit text once the row is gone.
        const auto t = database::get_in_company<FundTransfer>(s, id, company_id);
        if (!t) continue;
        s.exec(QStringLiteral("DELETE FROM fundtransfer WHERE id = ?"), {id});
        log_action(user, QStringLiteral("Delete"), QStringLiteral("Fund Transfers"),
                   QStringLiteral("Fund Transfer '%1' (From: %2, To: %3, Amount: \u20b9%4) was deleted.")
                       .arg(t->voucher_number, t->from_account_name, t->to_account_name, fixed(t->amount)),
                   company_id);
        ++deleted;
    }
    // One commit for the whole batch, so an exception on a later id leaves the earlier transfers
    // undeleted too.
    s.commit();
    return deleted;
}

// The company id is the first bound value, matching the first question mark; folded_contains()
// gets params afterwards for the search over number, both account names and reference.
TransferList list_transfers(qint64 company_id, const QString& search, int page, int rows_per_page) {
    QVariantList params{company_id};
    const QString where = QStringLiteral("company_id = ? AND ") +
                          database::folded_contains({QStringLiteral("voucher_number"), QStringLiteral("from_account_name"),
                                                     QStringLiteral("to_account_name"), QStringLiteral("reference")},
                                                    search, params);
    Session s(Session::Access::Read);
    TransferList out;
    const auto read = detail::read_paged(
        s, QStringLiteral("fundtransfer"), where, params, {QStringLiteral("amount")},
        QStringLiteral("id, voucher_number, created_at, transfer_date, from_account_name, to_account_name, amount, reference"),
        QStringLiteral("transfer_date DESC, id DESC"), page, rows_per_page, [&](const QSqlQuery& q) {
            // Read by position in the select list above; a column added in the middle there shifts
            // every index after it.
            TransferRow row;
            row.id = q.value(0).toLongLong();
            row.voucher_number = q.value(1).toString();
            row.shown_at = detail::shown_time(q.value(2), q.value(3));
            row.from_account_name = q.value(4).toString();
            row.to_account_name = q.value(5).toString();
            row.amount = q.value(6).toDouble();
            row.reference = q.value(7).toString();
            out.rows.push_back(std::move(row));
        });
    out.window = read.window;
    // The only sum asked for, so it is the first entry; it comes from the filtered query, not from
    // adding up the rows of the page.
    out.total = read.sums[0];
    return out;
}

// Works from an already read list and does not query again. The chained arg() calls fill %1 with
// the count first and then %2 with the sum.
QString transfer_totals_text(const TransferList& list) {
    return QStringLiteral("%1 record(s)   Total Transferred: \u20b9%2").arg(list.window.total).arg(grouped(list.total));
}

}  // namespace orva::accounts
