// What a sales document form reads to fill itself: the company's settings, parties, products, units,
// further units, warehouses and stock texts in one session, the product texts of the line boxes, and
// the few figures a form asks again while the user types.
#pragma once
#include "core/db/models.h"

#include <QHash>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orva::sales {

using FurtherUnits = std::vector<std::pair<ProductMultiUnit, Unit>>;

// The pickers' records hold only what the forms show and use: products their id, name, code,
// category, units, rates, tax and default warehouse; parties their id, name, state and type. The
// other members keep their defaults. The lists are shared with the company's kept masters.
struct DocumentLookups {
    std::optional<InvoiceSettings> settings;  // nullopt when the company has no settings row
    std::shared_ptr<const std::vector<Customer>> customers = std::make_shared<const std::vector<Customer>>();
    std::shared_ptr<const std::vector<Supplier>> suppliers = std::make_shared<const std::vector<Supplier>>();
    std::shared_ptr<const std::vector<Product>> products = std::make_shared<const std::vector<Product>>();
    QHash<qint64, Unit> units;                                // every unit, by id
    QHash<qint64, FurtherUnits> further_units;                // per product, in stored order
    std::vector<std::pair<qint64, QString>> warehouses;       // active ones, when warehouses are on
    QHash<qint64, QString> stock_texts;                       // largest-unit stock, when the column is on
    // Equal for two readings of the same masters (products, units, parties) of the same company and
    // file: what was built from the one serves for the other. Empty when the masters were not kept.
    QString masters_stamp;
};

// What a form reads beside the settings and masters; a purchase form reads neither.
struct LookupOptions {
    bool customers = true;
    bool suppliers = false;
    bool stock_texts = true;  // when the company shows the stock column
};

// One session for the records, two bulk stock calls for the texts. Throws database::DbError.
DocumentLookups load_document_lookups(qint64 company_id, LookupOptions options = {});

// "Soap (123) - MRP: ₹40" with " | Stock: 2.00 BOX" when a stock text is given.
QString product_display_text(const Product& product, const QString& stock_text = {});

// A product of the company with its base unit and further units (with their unit records), for a
// row that was handed no caches; nullopt for a product of another company. Throws database::DbError.
struct ProductUnits {
    Product product;
    std::optional<Unit> base_unit;
    FurtherUnits further;
};
std::optional<ProductUnits> product_with_units(qint64 company_id, qint64 product_id);

// The company's settings row, nullopt when it has none. Throws database::DbError.
std::optional<InvoiceSettings> invoice_settings(qint64 company_id);

// The company's active warehouses as (id, name), in stored order. Throws database::DbError.
std::vector<std::pair<qint64, QString>> active_warehouses(qint64 company_id);

// The tax rule of a party of the company: intra-state unless its state code and the company's differ.
// No party (or one of another company) counts as intra-state. Throws database::DbError.
bool party_is_intra_state(qint64 company_id, std::optional<qint64> customer_id);

// The customer's type, for scheme matching; nullopt for a customer of another company or without type.
std::optional<qint64> customer_type_of(qint64 company_id, qint64 customer_id);

// The rate of the customer's newest line of this product in this unit when the company has that
// switch on; nullopt otherwise or when there is none.
std::optional<double> customer_last_sale_rate(qint64 company_id, qint64 customer_id, qint64 product_id, qint64 unit_id);

// The next number the company's invoice series proposes.
QString propose_invoice_number(qint64 company_id);

// A stored invoice of the company with its lines in stored order; nullopt when there is none.
struct StoredInvoice {
    Invoice header;
    std::vector<InvoiceItem> lines;
};
std::optional<StoredInvoice> load_stored_invoice(qint64 invoice_id, qint64 company_id);

}  // namespace orva::sales
