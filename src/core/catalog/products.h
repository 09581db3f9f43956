// Products with their further units: the figures the product form shows, its save, the product
// list's pages, deletes and workbook export, and what the cloud upload sends and marks.
#pragma once
#include "core/db/models.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace orva::database {
class Session;
}

namespace orva::products {

// The product's own unit of this exact name: its base unit, else the first of its further units in
// stored order; nullopt when it has none of that name. Unit names need not be unique, so a line that
// names a unit is matched against the product's units, not against the first unit of that name.
std::optional<qint64> unit_named(database::Session& s, const Product& product, const QString& name);

// ---- figures of the product form

// A fresh product code: nine digits from 100000000 to 999999999, from the secure random source.
QString new_product_code();
// A stored number in its shortest decimal form with at least one decimal place: 120 -> "120.0".
QString number_text(double value);
// A tax rate as the GST choice lists it: "GST 18% (18%)", "Cess (0.25%)".
QString tax_rate_label(const QString& name, double pct);
// 1 + pct/100 for a positive percentage, else 1.
double gst_divisor(double pct);
// "Excl. GST: ₹100.00" for a rate text at a positive percentage; text that is no number reads as 0.
// Empty when pct is 0 or, with only_positive (the further units' hints), when the rate is not above 0.
QString ex_gst_hint(const QString& rate_text, double pct, bool only_positive = false);
// A further unit's rate from the base sale rate and its conversion text: whole values without
// decimals, others with two (10.5 x 12 -> "126", 10.33 x 3 -> "30.99").
QString filled_rate_text(const QString& sale_rate_text, const QString& conversion_text);

// ---- what the form reads

struct FormLookups {
    std::vector<Unit> units;  // identifier order
    std::vector<Category> categories;
    std::vector<ProductCompany> companies;
    std::vector<TaxRate> tax_rates;  // ascending by percentage
    bool warehouse_enabled = false;
    std::vector<Warehouse> warehouses;  // the active ones, only while warehouses are on
};
FormLookups form_lookups(qint64 company_id);
// The company's warehouse switch; no settings row means off.
bool warehouse_enabled(qint64 company_id);

struct StoredProduct {
    Product product;
    std::vector<ProductMultiUnit> units;  // identifier order
};
// A product of the company with its further units; nullopt when it is not the company's.
std::optional<StoredProduct> stored_product(qint64 product_id, qint64 company_id);

// ---- saving

struct MultiUnitInput {
    Id unit_id;  // null when the row's unit matches no unit
    QString conversion_text;
    QString rate_text;
};

struct ProductInput {
    QString name;
    QString code;
    Id base_unit_id;
    Id category_id;
    Id product_company_id;
    QString sale_rate_text;
    QString purchase_rate_text;
    QString mrp_text;
    QString hsn_code;
    Id tax_rate_id;
    double tax_pct = 0.0;
    // nullopt while the company keeps no warehouses: a new product gets none, an edited one keeps its own.
    std::optional<Id> warehouse_id;
    QString opening_stock_text;  // read for new products only
    std::vector<MultiUnitInput> multi_units;
};

struct SaveResult {
    bool ok = false;
    QString message;  // the refusal shown under the form
    Id product_id;
};

// Validates and writes a product with its further units in one transaction, then writes the audit
// entry. product_id null adds a product to the company.
SaveResult save_product(const ProductInput& in, Id product_id, qint64 company_id, const std::optional<User>& user);

// ---- the product list

struct ListRow {
    qint64 id = 0;
    QString name, code, category, base_unit, company, rate, mrp, hsn, gst, warehouse;
};

struct ListPage {
    qint64 total = 0;
    int page = 1;         // the page shown, clamped to the last page
    int total_pages = 1;  // at least 1
    std::vector<ListRow> rows;
};

// One page of the company's products whose name or code contains the search text, in identifier order.
ListPage list_page(qint64 company_id, const QString& search, int page, int rows_per_page);
// "18.0%", or "0%" for zero.
QString gst_text(double pct);

struct DeleteResult {
    int deleted = 0;
    QString error;  // the refusal of the whole delete (nothing deleted)

    // One line per product that was kept because document lines name it.
    QStringList refused;
};
// Deletes the company's products among `ids` with their further units, in one transaction. A product
// that document lines still name is kept and reported.
DeleteResult delete_products(const QList<qint64>& ids, qint64 company_id, const std::optional<User>& user);

// Document lines of every kind that name the product.
qint64 count_document_lines(qint64 product_id);

struct ExportResult {
    bool ok = false;
    int products = 0;  // 0 with ok: nothing to export, nothing written
    QString error;
};
// Writes every product of the company with its further units to the "Products" workbook.
ExportResult export_products(qint64 company_id, const QString& path);
// The export's headers, in column order.
const QStringList& export_headers();

// ---- cloud upload

// What an upload sends, read on the interface thread so a worker only gets plain values.
struct UploadSnapshot {
    qint64 company_id = 0;
    QString company_code;  // empty: the company is not registered
    QStringList categories, units, product_companies;
    QVariantList tax_rates;  // maps with name and percentage
    QVariantList products;   // the product maps of the cloud client
    // The stored update time of each product as read, so a product changed meanwhile stays marked.
    QList<std::pair<qint64, QVariant>> versions;
    std::optional<User> user;  // who uploads: his "upload" right is checked before anything is sent
};

// Snapshot of the company's products not yet uploaded (or of one product), with the masters.
UploadSnapshot upload_snapshot(qint64 company_id, std::optional<qint64> only_product = std::nullopt);
// The cloud map of one product; names come from the company's own masters, empty when none matches.
QVariantMap product_map(const Product& p, const QHash<qint64, QString>& categories, const QHash<qint64, QString>& units,
                        const QHash<qint64, QString>& companies, const std::vector<ProductMultiUnit>& further,
                        const QVariant& stored_updated_at);
// Marks uploaded those of `ids` whose update time is still the one in `versions`; returns how many
// (none when `user` may not upload products of the company).
int mark_uploaded(const QList<qint64>& ids, const QList<std::pair<qint64, QVariant>>& versions, qint64 company_id,
                  const std::optional<User>& user);

}  // namespace orva::products
