/*
 * Reads and writes the e-invoice or e-way bill references of one invoice, the kind choosing which
 * three invoice fields are meant. Loading and saving both look the invoice up by id and company
 * first, so an invoice of another company is treated like a missing one. Saving does not ask the
 * question about an unusual form: a caller that wants the user's consent has to call
 * soft_check_question before save_compliance.
 */
#include "core/sales/compliance_details.h"

#include "core/access/guard.h"
#include "core/db/database.h"

#include <QRegularExpression>

namespace orva::sales {
std::optional<ComplianceDetails> load_compliance(ComplianceKind kind, qint64 invoice_id, qint64 company_id) {
    Session s;
    const auto invoice = database::get_in_company<Invoice>(s, invoice_id, company_id);
    if (!invoice) return std::nullopt;
    ComplianceDetails out;
    out.invoice_number = invoice->invoice_number;
    const auto customer = database::get_in_company<Customer>(s, invoice->customer_id, company_id);
    out.customer_name = customer ? customer->name : QStringLiteral("Unknown Customer");
    const bool e_invoice = kind == ComplianceKind::EInvoice;
    out.first = e_invoice ? invoice->einvoice_irn : invoice->eway_bill_no;
    out.second = e_invoice ? invoice->einvoice_ack_no : invoice->eway_vehicle_no;
    const QDateTime& stored = e_invoice ? invoice->einvoice_ack_date : invoice->eway_bill_date;
    // An invalid stored date leaves the day unset, so the caller can tell "no date" from a real
    // one.
    if (stored.isValid()) out.date = stored.date();
    return out;
}

QString stored_second(ComplianceKind kind, const QString& typed) {
    const QString t = typed.trimmed();
    return kind == ComplianceKind::EWayBill ? t.toUpper() : t;
}

QString soft_check_question(ComplianceKind kind, const QString& first) {
    const QString t = first.trimmed();
    if (t.isEmpty()) return {};
    if (kind == ComplianceKind::EInvoice) {
        // Only the length counts, after trimming: 63 characters bring the question with "entered
        // 63 chars", and 64 of any sort pass.
        if (t.size() == 64) return {};
        return QStringLiteral("Standard e-Invoice IRN should be exactly 64 characters long (entered %1 chars).\n"
                              "Do you still want to save?")
            .arg(t.size());
    }
    // Digits typed in groups, such as "1234 5678 9012", do not match and bring the question.
    static const QRegularExpression twelve_digits(QStringLiteral("^[0-9]{12}$"));
    if (twelve_digits.match(t).hasMatch()) return {};
    return QStringLiteral("Standard e-Way Bill should be exactly 12 digits.\nDo you still want to save?");
}

bool save_compliance(ComplianceKind kind, qint64 invoice_id, qint64 company_id, const QString& first,
                     const QString& second, const std::optional<QDate>& date, const std::optional<User>& user) {
    if (!access::guard("save_compliance", user, company_id, "invoices", "edit", QStringLiteral("edit invoices"))) return false;
    Session s;

    if (!database::get_in_company<Invoice>(s, invoice_id, company_id)) return false;
    // An emptied field is written as null, so saving it clears the value stored before.
    auto text_or_null = [](const QString& t) { return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t); };
    const QVariant when = date ? QVariant(db::datetime_to_text(QDateTime(*date, QTime(12, 0))))
                               : QVariant(QMetaType(QMetaType::QString));
    // Only the three fields: the rest of the stored invoice is left exactly as it is.
    const QString sql = kind == ComplianceKind::EInvoice
                            ? QStringLiteral("UPDATE invoice SET einvoice_irn = ?, einvoice_ack_no = ?, einvoice_ack_date = ? "
                                             "WHERE id = ? AND company_id = ?")
                            : QStringLiteral("UPDATE invoice SET eway_bill_no = ?, eway_vehicle_no = ?, eway_bill_date = ? "
                                             "WHERE id = ? AND company_id = ?");
    // Both statements take their values in this one order: first, second, date, id, company. A new
    // placeholder has to go into both.
    s.exec(sql, {text_or_null(first.trimmed()), text_or_null(stored_second(kind, second)), when, invoice_id, company_id});
    s.commit();
    return true;
}

}  // namespace orva::sales
