// Parties, purchase invoices and vouchers written straight through the database helpers, for tests of
// the settlement, the account balances and the voucher pages.
#pragma once
#include "support/stored_invoices.h"

namespace orva::testing {

inline qint64 add_supplier(qint64 company_id, const QString& name) {
    return *add_record<Supplier>([&](Supplier& p) {
                p.name = name;
                p.company_id = company_id;
            }).id;
}

inline qint64 add_purchase_invoice(qint64 company_id, const QString& number, qint64 supplier_id, double total,
                                   const QDateTime& date) {
    return *add_record<PurchaseInvoice>([&](PurchaseInvoice& i) {
                i.pi_number = number;
                i.supplier_id = supplier_id;
                i.company_id = company_id;
                i.total = total;
                i.pi_date = i.due_date = i.created_at = date;
            }).id;
}

// The id of the company's account with this name.
inline qint64 account_id(qint64 company_id, const QString& name) {
    Session s;
    return *database::first<CashBank>(s, QStringLiteral("company_id = ? AND name = ?"), {company_id, name})->id;
}

// A stored voucher with its links (invoice id, amount), as an earlier save would have left it.
inline qint64 add_voucher(qint64 company_id, const QString& number, const QString& voucher_type,
                          const QString& party_type, qint64 party_id, double amount, qint64 cash_bank_id,
                          const std::vector<std::pair<qint64, double>>& links = {}) {
    Session s;
    Payment p;
    p.voucher_number = number;
    p.voucher_type = voucher_type;
    p.party_type = party_type;
    p.party_id = party_id;
    p.party_name = QStringLiteral("Party");
    p.cash_bank_id = cash_bank_id;
    p.cash_bank_name = QStringLiteral("Account");
    p.amount = amount;
    p.payment_date = p.created_at = QDateTime(QDate(2025, 3, 10), QTime(11, 0));
    p.company_id = company_id;
    database::insert(s, p);
    for (const auto& [invoice_id, applied] : links) {
        PaymentInvoiceLink l;
        l.payment_id = *p.id;
        l.invoice_type = party_type == QLatin1String("Customer") ? QStringLiteral("Sales") : QStringLiteral("Purchase");
        l.invoice_id = invoice_id;
        l.invoice_number = s.scalar(l.invoice_type == QLatin1String("Sales")
                                        ? QStringLiteral("SELECT invoice_number FROM invoice WHERE id = ?")
                                        : QStringLiteral("SELECT pi_number FROM purchaseinvoice WHERE id = ?"),
                                    {invoice_id})
                               .toString();
        l.amount_applied = applied;
        database::insert(s, l);
    }
    s.commit();
    return *p.id;
}

}  // namespace orva::testing
