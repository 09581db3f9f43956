// The GST compliance references kept on a saved sales invoice: the e-invoice IRN, acknowledgement
// number and date, and the e-way bill number, vehicle and date. Typed by the user; nothing is fetched.
#pragma once
#include "core/db/models.h"

#include <QDate>
#include <QString>
#include <optional>

namespace orva::sales {

enum class ComplianceKind { EInvoice, EWayBill };

struct ComplianceDetails {
    QString invoice_number;
    QString customer_name;  // "Unknown Customer" when the customer is missing
    QString first;          // IRN, or e-way bill number
    QString second;         // acknowledgement number, or vehicle number
    std::optional<QDate> date;  // the day of the stored date; its time is ignored
};

// The invoice's details of one kind; nullopt when the company has no such invoice.
std::optional<ComplianceDetails> load_compliance(ComplianceKind kind, qint64 invoice_id, qint64 company_id);

// The stored form of the second value: trimmed, and for the vehicle number also in upper case.
QString stored_second(ComplianceKind kind, const QString& typed);

// The question asked before a value of unusual form is stored ("... exactly 64 characters ..."), or
// empty when the (trimmed) first value is empty or of the standard form.
QString soft_check_question(ComplianceKind kind, const QString& first);

// Writes the three fields of the kind together (empty texts as null, the day at 12:00:00, null
// without a day) in one transaction. False when the company has no such invoice or `user` may not
// edit invoices: nothing is written. Throws database::DbError.
bool save_compliance(ComplianceKind kind, qint64 invoice_id, qint64 company_id, const QString& first,
                     const QString& second, const std::optional<QDate>& date, const std::optional<User>& user);


}  // namespace orva::sales
