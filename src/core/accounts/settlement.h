// Payments and receipts: the party's open invoices with their balances, its unallocated credit, the
// auto-fill of an amount over the open invoices, the voucher numbering, the save of a voucher with its
// invoice links, and the delete. Every figure is read by grouped queries, never one query per invoice.
#pragma once
#include "core/common/list_query.h"
#include "core/db/models.h"

#include <QDate>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace orva::accounts {

inline const QString RECEIPT = QStringLiteral("Receipt");
inline const QString PAYMENT = QStringLiteral("Payment");
inline const QString CUSTOMER = QStringLiteral("Customer");
inline const QString SUPPLIER = QStringLiteral("Supplier");

// Only receipts from customers settle sales invoices and only payments to suppliers settle purchase
// invoices; a payment to a customer or a receipt from a supplier settles nothing.
bool settles_invoices(const QString& voucher_type, const QString& party_type);
// "Sales" for a customer, "Purchase" for any other party type.
QString invoice_type_for(const QString& party_type);

// The series prefix of the voucher type: the company's payment or receipt prefix, "PAY" / "RCP" without
// a prefix row.
QString voucher_prefix(const QString& voucher_type, qint64 company_id);
// The prefix followed by 1 + the highest number of the company's vouchers that carry it, of either type,
// zero-filled to five digits.
QString next_voucher_number(const QString& voucher_type, qint64 company_id);

struct OpenInvoice {
    QString invoice_type;  // "Sales" or "Purchase"
    qint64 id = 0;
    QString number;
    QDate date;  // the date part of the invoice's date, all the form shows
    double total = 0;
    double applied = 0;  // by the company's vouchers, the edited one left out
    double balance = 0;  // round2(total - applied)
};

// What the voucher form shows for a party: its open invoices oldest first (those with a balance above
// 0.001, and any invoice the edited voucher links), its credit, and the edited voucher's own links by
// invoice id. The edited voucher's own amount and links are left out of the balances and the credit, so
// an edit sees the pool it had when it was entered.
struct Settlement {
    bool settles = false;  // false: no settlement table, `invoices` is empty
    std::vector<OpenInvoice> invoices;
    double credit = 0;  // what the voucher may draw on: the party's credit, 0 when that is below zero
    std::map<qint64, double> own_links;
};
Settlement settlement_for(const QString& voucher_type, const QString& party_type, qint64 party_id, qint64 company_id,
                          std::optional<qint64> editing_payment_id = std::nullopt);

// The party's unallocated credit in the company, not rounded, possibly negative: for a customer
// receipts - payments - amounts applied to existing invoices, for a supplier payments - receipts -
// amounts applied. `excluding` leaves one voucher (the one being edited) out.
double party_credit(const QString& party_type, qint64 party_id, qint64 company_id,
                    std::optional<qint64> excluding = std::nullopt);

// The party's open invoices as settlement_for() lists them, without the edited voucher's own links.
std::vector<OpenInvoice> open_invoices(const QString& party_type, qint64 party_id, qint64 company_id,
                                       std::optional<qint64> excluding = std::nullopt);

// Spreads round2(amount + credit) over the balances in order, oldest first; a credit below zero
// counts as 0.
struct AutoFill {
    std::vector<double> applied;  // one per balance; 0 where nothing was applied
    double remaining = 0;
};
AutoFill auto_fill(double amount, double credit, const std::vector<double>& balances);

// The notice under the party after a listing; empty when the credit is not above 0.001.
QString credit_notice(double credit);
// The notice after an auto-fill; credit_notice() when nothing remains.
QString auto_fill_notice(double credit, double remaining);
// "{n} outstanding invoice(s) — Total due: ₹{sum}" or "No outstanding invoices.".
QString outstanding_hint(const std::vector<OpenInvoice>& invoices);

// One row of the settlement table as the page hands it over.
struct LinkRow {
    qint64 invoice_id = 0;
    bool ticked = false;
    QString apply_text;
};

struct PaymentInput {
    std::optional<qint64> payment_id;  // empty for a new voucher
    qint64 company_id = 1;
    QString voucher_type = RECEIPT;
    QString party_type = CUSTOMER;
    std::optional<qint64> party_id;
    QString party_name;
    std::optional<qint64> cash_bank_id;
    QString cash_bank_text;  // "{name} ({type})" as listed; the name is kept
    QDate date;
    QString amount_text;
    QString reference;
    QString narration;
    std::vector<LinkRow> rows;
};

struct SaveResult {
    bool ok = false;
    QString error;  // for the page's error line
    std::optional<qint64> id;
    QString number;
};

struct DeleteResult {
    bool ok = false;
    QString title;  // for the refusal's box
    QString error;
};

// Checks, numbers and stores the voucher (its pool is the amount and the party's credit, a credit below
// zero counting as 0) with its links and its audit entry in one transaction, under
// `user`, whose "payments" right is checked ("create" for a new voucher, "edit" for a stored one).
SaveResult save_payment(const PaymentInput& in, const std::optional<User>& user);

// A voucher of the company; another company's voucher reads as missing.
std::optional<Payment> read_payment(qint64 payment_id, qint64 company_id);
std::vector<PaymentInvoiceLink> payment_links(qint64 payment_id, qint64 company_id);

// Deletes the company's vouchers among `ids` with their links and an audit entry each, in one
// transaction; returns how many were deleted. Throws database::DbError; then nothing is changed.
int delete_payments(const std::vector<qint64>& ids, qint64 company_id, const std::optional<User>& user,
                    QString* refusal = nullptr);

// The payments list: the company's vouchers, newest voucher date first, then newest id.
struct PaymentRow {
    qint64 id = 0;
    QString voucher_number;
    QString voucher_type;
    QString party_type;
    QString party_name;
    QString cash_bank_name;
    double amount = 0;
    QDateTime shown_at;  // created_at, or the voucher date without one
};
struct PaymentList {
    list_query::PageWindow window;
    std::vector<PaymentRow> rows;  // the rows of the one page
    double payments = 0;           // over every matching voucher
    double receipts = 0;
};
// `voucher_type` / `party_type` empty: every type. The search is found ignoring case (beyond ASCII too)
// in the party name or the voucher number. One count with the totals, then one page.
PaymentList list_payments(qint64 company_id, const QString& search, const QString& voucher_type = {},
                          const QString& party_type = {}, int page = 1, int rows_per_page = 1 << 30);
// "Total Payments: ₹{p}   |   Total Receipts: ₹{r}   |   Net: ₹{net}".
QString payment_totals_text(const PaymentList& list);

// "05-Mar-2024 02:07 PM", or an empty text for no time.
QString list_time_text(const QDateTime& when);

}  // namespace orva::accounts
