// The cells the batch picker shows for one entry of a product's batch list, with the fallbacks for
// values the entry does not have.
#pragma once
#include "core/stock/batchsystem.h"

#include <QStringList>

namespace orva::batch_picker {

// "Batch No", "Stock", "Warehouse", "MRP (₹)", "Rate (₹)", "Mfg Date", "Expiry Date".
const QStringList& column_titles();

// The seven cells of an entry: the stock text (or the base quantity with two decimals when there is
// none), the warehouse names or "—", prices with two decimals, dates as dd-mm-yyyy or "—".
QStringList cells(const batchsystem::BatchListEntry& entry);

}  // namespace orva::batch_picker
