// Turning a sales order into a sales invoice in one transaction: the order's header and lines copied
// as stored, a new invoice number, the stock check, and with warehouses and batches on every line
// split over the batches it is drawn from, earliest expiry first, with their counters lowered.
#pragma once
#include "core/db/models.h"
#include "core/sales/line_math.h"
#include "core/stock/batchsystem.h"
#include "core/stock/conversions.h"

#include <optional>
#include <vector>

namespace orva::sales {

// Parts of `total` in the given shares: every part but the last rounded to the paisa, the last the
// rest, so the parts add up to the rounded total.
std::vector<double> split_amount(double total, const std::vector<double>& shares);

// One invoice line of a split order line: where it is drawn from, its quantity in the order line's
// unit and in base units, and its money.
struct SplitPart {
    QString batch_number;  // empty for stock without batch and for the shortfall
    std::optional<qint64> warehouse_id;
    double base_qty = 0.0;
    LineMoney money;
};

// The order line (`factor` base units per unit of its unit) split over the allocation, whose
// quantities add up to the line's base quantity. Rates are copied; the money fields are split on
// their own; quantities stay in the line's unit, the last part taking what the earlier ones leave.
std::vector<SplitPart> split_line(const LineMoney& line, double factor,
                                  const std::vector<batchsystem::Allocation>& allocation);

// Whether the user may convert sales orders: "edit" on sales orders and "create" on invoices.
bool can_convert_so(const std::optional<User>& user);

// Converts the company's order for the acting user, or refuses (also an order of another company,
// a converted one, one without lines, one with a line of no quantity, and a stock shortage while
// negative billing is off), changing nothing.
ConversionResult convert_so_to_invoice(qint64 so_id, qint64 company_id, const std::optional<User>& user);

}  // namespace orva::sales
