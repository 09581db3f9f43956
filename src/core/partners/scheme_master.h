// The scheme master's records: the list rows, the dialog's load and save, the delete, and the cloud
// upload of every scheme of a company. The scheme engine (core/sales/schemes.h) reads what these write.
#pragma once
#include "core/db/models.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace orva::partners {

// ---- list

struct SchemeRow {
    Scheme scheme;
    QString category;       // the category's name; empty when none or not the company's
    QString customer_type;  // the same for the customer type
};
// The company's schemes whose name contains the text (none: all), ordered by name.
std::vector<SchemeRow> list_schemes(qint64 company_id, const QString& search);

// How the "Expiry" cell reads a scheme's expiry on a given day.
enum class ExpiryState { Never, Plain, Soon, Expired };
ExpiryState expiry_state(const QDate& expiry, const QDate& today);
// "₹1500" above 0 (whole rupees, ties to even), else "—".
QString min_value_text(double min_invoice_value);
// "5.00%" or "₹50.00 flat".
QString discount_text(const QString& discount_type, double discount_value);

// ---- dialog

struct NamedId {
    qint64 id = 0;
    QString name;
    QString code;  // products only
};
// What the dialog offers, each ordered by name: the company's categories, customer types and products.
struct SchemeChoices {
    QList<NamedId> categories;
    QList<NamedId> customer_types;
    QList<NamedId> products;
};
SchemeChoices scheme_choices(qint64 company_id);

struct SchemeInput {
    std::optional<qint64> id;  // none: a new scheme
    QString name;
    bool is_active = true;
    Id category_id;
    Id customer_type_id;
    double min_invoice_value = 0.0;
    QString discount_type = QStringLiteral("percentage");
    double discount_value = 0.0;
    QDate expiry_date;           // invalid: no expiry
    QList<qint64> product_ids;  // none: all products
};

// The stored scheme with its linked products, read within the company; none when it is not there.
std::optional<SchemeInput> load_scheme(qint64 company_id, qint64 scheme_id);

inline const QString NAME_REQUIRED = QStringLiteral("Scheme name is required.");
inline const QString VALUE_REQUIRED = QStringLiteral("Discount value must be greater than 0.");
inline const QString NAME_TAKEN = QStringLiteral("A scheme with this name already exists.");

struct SaveOutcome {
    QString error;  // for the dialog's error line; empty when saved
    qint64 id = 0;
};
// Checks and stores the scheme with its product links in one transaction, with an audit entry.
// The user needs "create" (new) or "edit" (stored) on "schemes"; links to products of other
// companies and masters of other companies are refused. Throws database::DbError.
SaveOutcome save_scheme(qint64 company_id, const SchemeInput& input, const std::optional<User>& user);

// Deletes the scheme and its links with an audit entry; false when it was not there (or not the company's).
bool delete_scheme(qint64 company_id, qint64 scheme_id, const std::optional<User>& user, QString* refusal = nullptr);

// ---- upload

struct SchemeUploadPlan {
    QString company_code;   // empty: the company has not registered
    QVariantList entries;  // one map per scheme, as the cloud client takes them
};
// Every scheme of the company, active or not, expired or not, in stored order; the entries carry
// the expiry as "YYYY-MM-DD" when there is one. Throws database::DbError.
SchemeUploadPlan scheme_upload_plan(qint64 company_id);

struct SchemeUploadOutcome {
    QString error;  // the upload failed as a whole (no scheme written): the client's message
    int uploaded = 0;
    QStringList errors;
};
// Runs on a worker: touches no database. An upload that wrote no scheme because its writes failed
// (no connection, say) is a failure, never a success with 0.
SchemeUploadOutcome send_scheme_upload(const SchemeUploadPlan& plan);

}  // namespace orva::partners
