// The customer and supplier reports: the balances of every party over a period and the statement of
// one party, each rolled forward from the stored opening, with the sheets their exports write. A
// document counts its total less the previous balance it carried; a note counts by the party it names.
// Every function throws database::DbError when the file cannot be read.
#pragma once
#include "core/reports/books.h"
#include "core/reports/report_frame.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace orva::reports {

enum class PartyType { Customer, Supplier };
// "Customer" or "Supplier", as vouchers and notes store it.
QString party_type_text(PartyType type);

// ---- balances

// Signs follow the stored opening of the party type: a customer's positive balance is owed to the
// company, a supplier's positive balance is owed by the company.
struct PartyBalanceRow {
    qint64 id = 0;
    QString name;
    double opening = 0.0;  // stored opening plus every movement before the period
    double main = 0.0;     // sales or purchases
    double pay = 0.0;      // receipts or payments
    double cn = 0.0;       // credit notes
    double dn = 0.0;       // debit notes
    double closing = 0.0;
};

// One row per party of the company, whether or not it moved, by name in code order (equal names
// by record).
std::vector<PartyBalanceRow> party_balances(qint64 company_id, PartyType type, const Period& period);

// The closing split: what the party owes the company and what the company owes the party.
double receivable_of(const PartyBalanceRow& r, PartyType type);
double payable_of(const PartyBalanceRow& r, PartyType type);
// "Outstanding Receivable" / "Outstanding Payable", "Credit" or "Settled", judged exactly.
QString party_status(const PartyBalanceRow& r, PartyType type);

enum class BalanceShow { All, WithBalance, NoBalance };
// The rows whose name holds the trimmed search text (case ignored) and whose closing passes `show`,
// in the order given.
std::vector<PartyBalanceRow> filter_balances(const std::vector<PartyBalanceRow>& rows, const QString& search,
                                             BalanceShow show);

// The titles of the table and the export, and the report's title.
QStringList balance_headers(PartyType type);
QString balance_title(PartyType type);

// The data sheet and "Report Info" of the export of `rows` (the rows passing the filters).
std::vector<ReportSheet> party_balance_sheets(const std::vector<PartyBalanceRow>& rows, PartyType type,
                                              const Period& period, const QDateTime& generated);

// ---- ledger

// The company's customers or suppliers by name in code order (equal names by record).
std::vector<Choice> party_choices(qint64 company_id, PartyType type);

// One voucher of a statement; its type is "Sale Invoice", "Receipt", "Purchase Invoice", "Payment",
// "Credit Note" or "Debit Note".
using PartyEntry = LedgerMovement;

// Balances are debit-positive for both kinds of party: positive, the party owes the company.
struct PartyStatement {
    qint64 party_id = 0;
    QString name;
    double opening = 0.0;  // the stored opening made debit-positive, plus every entry before the period
    std::vector<PartyEntry> entries;  // by time, then type text; equal ones in reading order
    double total_dr() const;
    double total_cr() const;
    double closing() const;
    double opening_dr() const { return opening > 0 ? opening : 0.0; }
    double opening_cr() const { return opening < 0 ? -opening : 0.0; }
};

// The statement of one of the company's parties; nullopt when the company has no such party.
std::optional<PartyStatement> party_ledger(qint64 company_id, PartyType type, qint64 party_id, const Period& period);

QString ledger_title(PartyType type);  // "Customer Ledger" / "Supplier Ledger"
// "customer_ledger_City_Traders_2026-12-26.xlsx"
QString ledger_file_name(PartyType type, const QString& party_name, const QDate& today);
ReportSheet party_ledger_sheet(const PartyStatement& st, PartyType type, const Period& period, const QDateTime& generated);

}  // namespace orva::reports
