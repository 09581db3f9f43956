// The small masters of the inventory: categories, units, product companies, tax rates and warehouses.
// Their lists, saves and deletes, the counts of records that still use a master row, and the rule that
// keeps exactly one default warehouse per company. Pages call these; nothing here knows of widgets.
#pragma once
#include "core/db/models.h"

#include <QString>
#include <optional>
#include <vector>

namespace orva::masters {

// ---- what every master operation reports

// The records that still point at a master row, by kind; only kinds with a count are kept.
struct Usage {
    struct Part {
        QString singular;
        QString plural;
        qint64 count = 0;
    };
    std::vector<Part> parts;

    qint64 total() const;
    bool empty() const { return parts.empty(); }
    // "3 products", or "5 records (3 products, 2 sales invoice lines)" when several kinds use it.
    QString describe() const;
};

struct SaveOutcome {
    bool saved = false;
    // For the dialog's error line. Empty with saved false: a warehouse that has gone, of which nothing is said.
    QString error;
    std::optional<qint64> id;
};

enum class DeleteStatus {
    Allowed,    // a check found nothing against the delete
    Deleted,    // the record was deleted
    Gone,       // the record no longer exists; nothing was done
    InUse,      // refused: other records still use it
    IsDefault,  // refused: the company's default warehouse
    Denied,     // refused: the acting user may not delete it here
};

struct DeleteOutcome {
    DeleteStatus status = DeleteStatus::Gone;
    Usage usage;
    // The text of the "Cannot Delete" warning for a refusal; empty otherwise.
    QString message;
    bool refused() const {
        return status == DeleteStatus::InUse || status == DeleteStatus::IsDefault || status == DeleteStatus::Denied;
    }
};
// A delete the acting user may not make, with the refusal as its message.
DeleteOutcome denied(const QString& why);

inline const QString NAME_REQUIRED = QStringLiteral("Name is required.");
inline const QString NAME_HAS_NUL = QStringLiteral("The name holds a character that cannot be stored.");
inline const QString TAX_PERCENTAGE_RANGE = QStringLiteral("GST % must be a number from 0 to 100.");
// A tax percentage the core stores: a finite number from 0 to 100.
bool valid_tax_percentage(double percentage);
// A rename or edit whose record was deleted meanwhile (by another window on the same file).
inline const QString RECORD_GONE = QStringLiteral("This record no longer exists.");

// ---- categories, units and product companies

enum class NameKind { Category, Unit, ProductCompany };

struct NamedRow {
    qint64 id = 0;
    QString name;
};

// The name as it is stored: trimmed, and upper-cased for units.
QString stored_name(NameKind kind, const QString& typed);

// The company's rows whose name contains the search text (trimmed; case-insensitive for ASCII letters,
// % and _ match themselves), in order of creation.
std::vector<NamedRow> list_names(NameKind kind, qint64 company_id, const QString& search = {});

// The record's name, or nullopt when it is gone or belongs to another company.
std::optional<QString> read_name(NameKind kind, qint64 id, qint64 company_id);

// Adds (no id) or renames a record. Names need not be unique. A rename of a record that has gone
// saves nothing and says so. Every write here is made for `user`, whose right on the kind's module is
// checked ("create" or "edit", "delete").
SaveOutcome save_name(NameKind kind, std::optional<qint64> id, qint64 company_id, const QString& typed,
                      const std::optional<User>& user);

// Deletes the record unless products, schemes or document lines of the company still use it.
DeleteOutcome delete_name(NameKind kind, qint64 id, qint64 company_id, const std::optional<User>& user);

// The records of the company that use the record.
Usage name_usage(NameKind kind, qint64 id, qint64 company_id);

// ---- tax rates

// "18%" for a whole number, "2.50%" otherwise.
QString percentage_text(double percentage);
// The shortest decimal form with at least one decimal: "18.0", "2.5", "0.25".
QString percentage_short(double percentage);
// The name the dialog puts in its field when the percentage changes, or nullopt to leave the typed
// name alone: an empty name or one beginning with "GST " becomes "GST " and the percentage text.
std::optional<QString> automatic_tax_name(const QString& current_name, double percentage);

// The company's rates whose name contains the search text, lowest percentage first.
std::vector<TaxRate> list_tax_rates(qint64 company_id, const QString& search = {});
std::optional<TaxRate> read_tax_rate(qint64 id, qint64 company_id);

// Adds or edits a rate. Refused when the trimmed name is empty or another rate of the company has
// exactly this name. Products keep the percentage they stored.
SaveOutcome save_tax_rate(std::optional<qint64> id, qint64 company_id, const QString& typed_name, double percentage,
                          const std::optional<User>& user);

// Products of the company that carry this percentage (exact equality), which is what a document takes.
qint64 products_with_tax_percentage(qint64 company_id, double percentage);

// Deletes the rate unless a product of the company carries its stored percentage.
DeleteOutcome delete_tax_rate(qint64 id, qint64 company_id, const std::optional<User>& user);

// ---- warehouses

inline const QString DEFAULT_REQUIRED =
    QStringLiteral("Company must always have a default warehouse — set a different one as default first.");

struct WarehouseFields {
    QString name{};
    QString address{};
    QString phone{};
    QString email{};
    bool is_active = true;
    bool is_default = false;
};

// The name cell of the list: "Main Warehouse (Default, Inactive)".
QString warehouse_name_cell(const Warehouse& warehouse);

std::vector<Warehouse> list_warehouses(qint64 company_id, const QString& search = {});
std::optional<Warehouse> read_warehouse(qint64 id, qint64 company_id);
qint64 default_warehouse_count(qint64 company_id);

// Adds or edits a warehouse in one transaction. Ticking the default clears it on every other warehouse
// of the company; the only default cannot be unticked; a company left without any default gets the
// saved warehouse as its default. Address, phone and e-mail are stored trimmed, null when empty.
SaveOutcome save_warehouse(std::optional<qint64> id, qint64 company_id, const WarehouseFields& fields,
                           const std::optional<User>& user);

// Whether the warehouse may be deleted, before the user is asked: refused for the default and while
// products or document lines of the company name it.
DeleteOutcome check_warehouse_delete(qint64 id, qint64 company_id);
// Checks again and deletes.
DeleteOutcome delete_warehouse(qint64 id, qint64 company_id, const std::optional<User>& user);


Usage warehouse_usage(qint64 id, qint64 company_id);

}  // namespace orva::masters
