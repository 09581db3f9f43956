// Stock worked out from the stored documents (never kept as a balance), the stock texts shown beside
// products, batch stock with first-expiry-first-out allocation, and the batch counters.
#pragma once
#include "core/db/database.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace orva::batchsystem {

// Called without a session, none of these raise: on an error they write one "Error ..." line to the
// console and return the neutral value their comment gives. Operations taking a session work inside
// the caller's transaction (and see what it has written so far) and never commit it; a database
// error there is thrown to the caller as database::DbError, so a save that calls them rolls back
// whole instead of going on with a neutral value. With nullptr they open their own session, and the
// writing ones commit it.

// ---- stock from documents (base units)

// The product's stock over all warehouses, or in one warehouse. 0.0 for a product of another company
// and on error.
double get_product_stock(qint64 product_id, qint64 company_id, std::optional<qint64> warehouse_id = std::nullopt,
                         database::Session* session = nullptr);

// The stock of every product of the company, in one pass over each table. Empty on error, never a
// partly filled map.
QHash<qint64, double> get_all_products_stock(qint64 company_id, database::Session* session = nullptr);

// "24.00 PCS (2.00 BOX)": the base unit followed by every further unit. The quantity alone on error.
QString format_stock_in_all_units(qint64 product_id, qint64 company_id, double stock_qty_base);

// "2.00 BOX": the quantity in the product's largest unit. The quantity alone on error.
QString get_product_stock_in_largest_unit(qint64 product_id, qint64 company_id, double base_stock_qty);

// The largest-unit text of every product of the company, quantities taken from stock_dict (0.0 where
// a product has none). Empty on error.
QHash<qint64, QString> get_all_products_stock_in_largest_unit(qint64 company_id,
                                                               const QHash<qint64, double>& stock_dict);

// The GST-inclusive rate of the customer's newest invoice line of this product in this unit.
std::optional<double> get_last_sale_rate(qint64 customer_id, qint64 product_id, qint64 unit_id);

// The company's first default warehouse, active or not; nullopt when there is none or on error.
std::optional<qint64> get_default_warehouse_id(qint64 company_id, database::Session* session = nullptr);

// Base units per unit for each (product, unit) pair of the given products that has a further-unit row
// of the company or without a company (the last such row of a pair counts); a pair missing from the
// map converts 1:1. Throws database::DbError.
QHash<QPair<qint64, qint64>, double> unit_conversion_rates(database::Session& session, qint64 company_id,
                                                           const QList<qint64>& product_ids);
// The same for every product at once, in one read of the further-unit rows. Throws database::DbError.
QHash<QPair<qint64, qint64>, double> company_unit_rates(database::Session& session, qint64 company_id);

// ---- batches

// One row of the batch picker.
struct BatchListEntry {
    QString batch_number;
    QDateTime mfg_date;     // invalid when unknown
    QDateTime expiry_date;  // invalid when unknown
    double mrp = 0.0;
    double purchase_rate = 0.0;
    double sale_rate = 0.0;
    double stock_qty = 0.0;  // base units, never below 0
    QString stock_str;       // stock_qty in the largest unit
    QString warehouse;       // names of the warehouses the purchases went to, or "—"
    bool is_general = false;
};

inline const QString GENERAL_STOCK_LABEL = QStringLiteral("General Stock (No Batch)");

// One part of an allocation: batch_number is null for stock without batch and for the shortfall.
struct Allocation {
    QString batch_number;
    std::optional<qint64> warehouse_id;
    double qty = 0.0;  // base units
};

// Purchased minus sold of this exact batch number, in base units, never below 0. 0.0 on error.
double get_batch_available_stock(qint64 product_id, const QString& batch_number, qint64 company_id,
                                 database::Session* session = nullptr);
// The same figure before the floor: below 0 where more of the batch was sold than received. 0.0 on
// error.
double get_batch_balance(qint64 product_id, const QString& batch_number, qint64 company_id,
                         database::Session* session = nullptr);

// The general row followed by one row per batch number. Empty only on error.
std::vector<BatchListEntry> get_product_batches_with_realtime_stock(qint64 product_id, qint64 company_id);

// Splits the need over the product's batches and warehouses, earliest expiry first; what cannot be
// covered comes last as a shortfall entry. Empty for a need of 1e-9 or less; on error one shortfall
// entry for the whole need.
std::vector<Allocation> allocate_stock_fefo(qint64 product_id, qint64 company_id, double qty_needed_base,
                                            database::Session* session = nullptr);

// The allocation above for several needs of one product in one transaction, the product's lines read
// once: stock() is the product's stock over all warehouses as get_product_stock() gives it, and
// allocate() splits a need as allocate_stock_fefo() would. After each line the caller writes,
// record_sale() with its batch number (empty for none), warehouse and base quantity makes the next
// stock() and allocate() count it, as a fresh read would. Throws database::DbError.
class FefoDraw {
public:
    FefoDraw(database::Session& session, qint64 product_id, qint64 company_id);
    // The draws of several products, their lines read together: one statement per line table.
    static std::unordered_map<qint64, FefoDraw> read(database::Session& session, qint64 company_id,
                                                     const QList<qint64>& product_ids);
    ~FefoDraw();
    FefoDraw(FefoDraw&&) noexcept;
    double stock() const;
    std::vector<Allocation> allocate(double qty_needed_base) const;
    void record_sale(const QString& batch_number, std::optional<qint64> warehouse_id, double qty_base);

private:
    FefoDraw();
    struct State;
    std::unique_ptr<State> state_;
};

// The first batch record of this product, number and company; nullopt when none or on error.
std::optional<ProductBatch> get_batch_by_number(qint64 product_id, const QString& batch_number, qint64 company_id);

// Adds a received quantity (base units) to the batch's counter, creating the record when needed.
// Invalid dates leave the stored ones. False for an empty number, for a product of another company
// (nothing is written) and on error.
bool create_or_update_batch(qint64 product_id, const QString& batch_number, const QDateTime& mfg_date,
                            const QDateTime& expiry_date, double purchase_rate, double sale_rate, double qty,
                            qint64 company_id, double mrp = 0.0, database::Session* session = nullptr);

// Lowers the batch's counter (base units, no floor). False when there is no such record, for an
// empty number and on error.
bool deduct_batch_stock(qint64 product_id, const QString& batch_number, double qty, qint64 company_id,
                        database::Session* session = nullptr);

}  // namespace orva::batchsystem
