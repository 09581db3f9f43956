// Cash and bank accounts: the master's list, checks and save, the delete guard, and every account's
// balance from its opening balance and the vouchers, transfers and expenses that move it.
#pragma once
#include "core/accounts/settlement.h"

namespace orva::accounts {

inline const QString CASH_IN_HAND = QStringLiteral("Cash in Hand");
inline const QString MAIN_BANK = QStringLiteral("Main Bank A/c");

// The company's accounts in stored order; a search text keeps the names that contain it, case ignored.
std::vector<CashBank> list_accounts(qint64 company_id, const QString& search = {});
// "{name} ({account_type})", as the voucher forms list an account.
QString account_text(const CashBank& a);
// The bank details column: the non-empty parts joined by " | ", "No details entered", or "-" for cash.
QString bank_details_text(const CashBank& a);

struct AccountInput {
    std::optional<qint64> account_id;
    qint64 company_id = 1;
    QString name;
    QString account_type;  // "Cash" or "Bank"
    QString opening_balance_text;
    QString bank_name, account_number, ifsc_code, branch;
};
// Checks in the master's order ("Invalid opening balance format.", "Account name is required.",
// "Account name must be unique.") and stores the account; "cash_bank" rights.
SaveResult save_account(const AccountInput& in, const std::optional<User>& user);

// How many vouchers, transfers and expenses name the account.
qint64 account_usage(qint64 account_id, qint64 company_id);

// Refuses the two default accounts and an account still in use (with the count), else deletes it and
// writes the audit entry in one transaction.
DeleteResult delete_account(qint64 account_id, qint64 company_id, const std::optional<User>& user);

// Every account of the company with its balance: opening + receipts - payments + transfers in -
// transfers out - expense nets, read by one grouped statement per kind.
struct AccountBalance {
    qint64 id = 0;
    QString name;
    double opening = 0;
    double balance = 0;
};
std::vector<AccountBalance> account_balances(qint64 company_id);

}  // namespace orva::accounts
