/*
 * Lays out one batch list entry as display texts in the order of the column titles, so a new
 * column has to go into both lists at the same position.
 */
#include "core/stock/batch_picker.h"

#include "core/common/money.h"

namespace orva::batch_picker {
namespace {
const QString DASH = QStringLiteral("—");

// An invalid QDateTime would format as empty text, hence the check.
QString date_cell(const QDateTime& date) { return date.isValid() ? date.toString(QStringLiteral("dd-MM-yyyy")) : DASH; }
}  // namespace

const QStringList& column_titles() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList titles{QStringLiteral("Batch No"), QStringLiteral("Stock"),    QStringLiteral("Warehouse"),
                                    QStringLiteral("MRP (₹)"),  QStringLiteral("Rate (₹)"), QStringLiteral("Mfg Date"),
                                    QStringLiteral("Expiry Date")};
    return titles;
}

QStringList cells(const batchsystem::BatchListEntry& entry) {
    return {entry.batch_number,
            entry.stock_str.isEmpty() ? fmt2(entry.stock_qty) : entry.stock_str,
            entry.warehouse.isEmpty() ? DASH : entry.warehouse,
            fmt2(entry.mrp),
            fmt2(entry.sale_rate),
            date_cell(entry.mfg_date),
            date_cell(entry.expiry_date)};
}

}  // namespace orva::batch_picker
