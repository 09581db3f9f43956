// The printed payment, receipt, contra and expense vouchers: each a complete HTML page built from the
// stored voucher of the company, its company band, details box, amount in words, closing band and
// footer. Every stored text goes in escaped.
#pragma once
#include <QString>
#include <optional>

namespace orva::accounts {

struct VoucherDocument {
    bool found = false;
    QString number;  // the voucher's number, for the PDF name; empty when nothing was found
    QString html;    // the document, or the page of the "No record selected." / "Record not found." line
};

VoucherDocument payment_document(std::optional<qint64> payment_id, qint64 company_id);
VoucherDocument contra_document(std::optional<qint64> transfer_id, qint64 company_id);
VoucherDocument expense_document(std::optional<qint64> expense_id, qint64 company_id);

}  // namespace orva::accounts
