#include "core/accounts/transfers.h"

#include "core/access/guard.h"
#include "core/access/user_permission.h"
#include "core/accounts/voucher_common.h"
#include "core/common/audit.h"
#include "core/common/bounds.h"
#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/common/numbering.h"
#include "core/db/database.h"

#include <cstdio>

namespace orva::accounts {

namespace {

QString next_number_in(Session& s, qint64 company_id) {
    auto p = detail::prefixes(s, company_id);
    const QString prefix = p && !p->contra_prefix.isEmpty() ? p->contra_prefix : QStringLiteral("FT");
    return numbering::next_number(s, {"fundtransfer", "voucher_number"}, prefix, company_id, 4);
}

}  // namespace

QString next_ft_number(qint64 company_id) {
    Session s;
    return next_number_in(s, company_id);
}

SaveResult save_transfer(const TransferInput& in, const std::optional<User>& user) {
    SaveResult r;
    double amount = 0;
    if (!parse_decimal(in.amount_text, &amount)) {
        r.error = QStringLiteral("Invalid amount.");
        return r;
    }
    if (!in.from_account_id) {
        r.error = QStringLiteral("Please select a From account.");
        return r;
    }
    if (!in.to_account_id) {
        r.error = QStringLiteral("Please select a To account.");
        return r;
    }
    if (*in.from_account_id == *in.to_account_id) {
        r.error = QStringLiteral("From and To accounts cannot be the same.");
        return r;
    }
    if (amount <= 0) {
        r.error = QStringLiteral("Amount must be greater than zero.");
        return r;
    }
    const char* right = access::create_or_edit(bool(in.ft_id));
    if (auto a = access::guard("save_transfer", user, in.company_id, "fund_transfers", right, QStringLiteral("%1 transfers").arg(right));
        !a) {
        r.error = a.error;
        return r;
    }
    try {
        Session s;
        const qint64 company = in.company_id;
        if (!database::get_in_company<CashBank>(s, *in.from_account_id, company)) {
            r.error = QStringLiteral("Please select a From account.");
            return r;
        }
        if (!database::get_in_company<CashBank>(s, *in.to_account_id, company)) {
            r.error = QStringLiteral("Please select a To account.");
            return r;
        }
        if (auto why = bounds::Check().date(QStringLiteral("Date"), in.date).amount(QStringLiteral("Amount"), amount).refusal()) {
            r.error = *why;
            return r;
        }
        FundTransfer t;
        if (in.ft_id) {
            auto stored = database::get_in_company<FundTransfer>(s, *in.ft_id, company);
            if (!stored) {
                r.error = QStringLiteral("Record not found.");
                return r;
            }
            t = *stored;
        } else {
            t.voucher_number = next_number_in(s, company);
            t.company_id = company;
        }
        t.transfer_date = QDateTime(in.date, clock::now_local().time());
        t.from_account_id = *in.from_account_id;
        t.from_account_name = in.from_text.trimmed();
        t.to_account_id = *in.to_account_id;
        t.to_account_name = in.to_text.trimmed();
        t.amount = amount;
        t.reference = detail::trimmed_or_null(in.reference);
        t.narration = detail::trimmed_or_null(in.narration);
        database::save(s, t);
        const QString verb = in.ft_id ? QStringLiteral("updated") : QStringLiteral("created");
        log_action(user, in.ft_id ? QStringLiteral("Update") : QStringLiteral("Create"), QStringLiteral("Fund Transfers"),
                   QStringLiteral("Fund Transfer (From: %1, To: %2, Amount: \u20b9%3) was %4 successfully.")
                       .arg(t.from_account_name, t.to_account_name, fixed(t.amount), verb),
                   company);
        s.commit();
        r.ok = true;
        r.id = t.id;
        r.number = t.voucher_number;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error saving transfer: %s\n", e.what());
        r.error = QStringLiteral("The transfer could not be saved.");
    }
    return r;
}

std::optional<FundTransfer> read_transfer(qint64 ft_id, qint64 company_id) {
    Session s;
    return database::get_in_company<FundTransfer>(s, ft_id, company_id);
}

int delete_transfers(const std::vector<qint64>& ids, qint64 company_id, const std::optional<User>& user, QString* refusal) {
    if (auto a = access::guard("delete_transfers", user, company_id, "fund_transfers", "delete", QStringLiteral("delete transfers")); !a) {
        if (refusal) *refusal = a.error;
        return 0;
    }
    Session s;

    int deleted = 0;
    for (qint64 id : ids) {
        const auto t = database::get_in_company<FundTransfer>(s, id, company_id);
        if (!t) continue;
        s.exec(QStringLiteral("DELETE FROM fundtransfer WHERE id = ?"), {id});
        log_action(user, QStringLiteral("Delete"), QStringLiteral("Fund Transfers"),
                   QStringLiteral("Fund Transfer '%1' (From: %2, To: %3, Amount: \u20b9%4) was deleted.")
                       .arg(t->voucher_number, t->from_account_name, t->to_account_name, fixed(t->amount)),
                   company_id);
        ++deleted;
    }
    s.commit();
    return deleted;
}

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
    out.total = read.sums[0];
    return out;
}

QString transfer_totals_text(const TransferList& list) {
    return QStringLiteral("%1 record(s)   Total Transferred: \u20b9%2").arg(list.window.total).arg(grouped(list.total));
}

}  // namespace orva::accounts
