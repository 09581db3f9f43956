// Fund transfers (contra vouchers) between two cash or bank accounts of a company: numbering, save,
// delete and the list.
#pragma once
#include "core/accounts/settlement.h"

namespace orva::accounts {

// The contra prefix of the company ("FT" without a prefix row or with an empty one) followed by 1 + the
// highest number of the company's transfers that carry it, zero-filled to four digits.
QString next_ft_number(qint64 company_id);

struct TransferInput {
    std::optional<qint64> ft_id;
    qint64 company_id = 1;
    std::optional<qint64> from_account_id;
    QString from_text;  // the account as listed, "{name} ({type})"
    std::optional<qint64> to_account_id;
    QString to_text;
    QDate date;
    QString amount_text;
    QString reference;
    QString narration;
};

// Checks and stores the transfer with its audit entry in one transaction; "fund_transfers" rights.
SaveResult save_transfer(const TransferInput& in, const std::optional<User>& user);
std::optional<FundTransfer> read_transfer(qint64 ft_id, qint64 company_id);
int delete_transfers(const std::vector<qint64>& ids, qint64 company_id, const std::optional<User>& user,
                     QString* refusal = nullptr);

struct TransferRow {
    qint64 id = 0;
    QString voucher_number;
    QDateTime shown_at;
    QString from_account_name;
    QString to_account_name;
    double amount = 0;
    QString reference;
};
struct TransferList {
    list_query::PageWindow window;
    std::vector<TransferRow> rows;  // the one page
    double total = 0;               // over every match
};
// Newest transfer date first; the search is found ignoring case in the number, either account or the
// reference. One count with the total, then one page.
TransferList list_transfers(qint64 company_id, const QString& search, int page = 1, int rows_per_page = 1 << 30);
// "{count} record(s)   Total Transferred: ₹{total}".
QString transfer_totals_text(const TransferList& list);

}  // namespace orva::accounts
