// The stock position at the end of a day: per product (or per product and batch number) its opening
// stock, what was bought, sold, taken back and returned, and the closing stock, in base units, counted
// from the documents dated up to that day by one pass over each line table against the company's
// headers read first.
// Also the page's filter, its display units, its lists and the two sheets of its export.
#pragma once
#include "core/reports/books.h"
#include "core/reports/report_frame.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace orva::reports {

struct StockQuery {
    QDate as_of;                          // the whole day counts
    std::optional<qint64> warehouse_id{}; // only lines of this warehouse, and openings held there
    bool batches = false;                 // one row per product and batch number
};

struct StockRow {
    qint64 product_id = 0;
    QString name;
    QString code;
    bool is_batch = false;
    QString batch_no;     // batch rows: "—" for lines without one
    QString mfg_date;     // batch rows: "dd-MM-yyyy" of the batch record, "—" without one
    QString expiry_date;
    QString category;     // "—" when none
    QString unit;         // base unit name, "—" when none
    QString warehouse;    // the product's own warehouse, "—" when none
    std::optional<qint64> cat_id;
    double opening = 0.0;
    double purchase = 0.0;
    double sales = 0.0;
    double cn_in = 0.0;
    double dn_out = 0.0;
    double closing = 0.0;
    QString lu_name;      // largest unit; the base unit text without further units
    double lu_rate = 1.0;
};

// Product rows: every product of the company, by name in code-point order. Batch rows: every (product,
// batch number) that purchase or sales lines up to the day or a batch record name, by product id and
// then batch number in code-point order; opening stock and notes stay out of them, and the warehouse
// choice does not narrow them. Throws database::DbError.
std::vector<StockRow> stock_position(qint64 company_id, const StockQuery& query);

enum class StockShow { All, LowStock, InStock };

struct StockFilter {
    QString search;
    std::optional<qint64> category_id;
    StockShow show = StockShow::All;
    bool in_stock_only = false;
    // The page also finds a batch row by its batch number; the export does not.
    bool match_batch_number = true;
};

// The rows that pass, in their order; the closing tests use the base-unit figure.
std::vector<StockRow> filter_stock(const std::vector<StockRow>& rows, const StockFilter& filter);

// A quantity of the row as shown: divided by the largest unit's rate (a rate of 0 or below counts as
// 1) when `largest` is set.
double shown_quantity(const StockRow& row, double base_qty, bool largest);
// The unit text shown: the largest unit's name or the base unit's.
inline QString shown_unit(const StockRow& row, bool largest) { return largest ? row.lu_name : row.unit; }

// "12 product(s)   |   Total Closing Stock Value: 1,234.00 (in respective base units)"
QString stock_status(const std::vector<StockRow>& rows);

// The company's settings say whether warehouses are in use; no without a settings row.
bool warehouses_enabled(qint64 company_id);
// "All Warehouses" is the page's; these are the company's active warehouses in stored order.
std::vector<Choice> active_warehouses(qint64 company_id);
// The company's categories by name.
std::vector<Choice> stock_categories(qint64 company_id);

// The "Stock Position" and "Report Info" sheets for the rows written.
std::vector<ReportSheet> stock_position_sheets(const std::vector<StockRow>& rows, bool largest, bool warehouse_column,
                                               const QDate& as_of, const QDateTime& generated);

}  // namespace orva::reports
