// Turning a delivered purchase order into a purchase invoice: header and lines copied as stored,
// a new number, the link back to the order and the order marked converted, in one transaction.
#pragma once
#include "core/db/models.h"
#include "core/stock/conversions.h"

#include <optional>

namespace orva::purchases {

// Needs the acting user's "edit" right on purchase orders and "create" right on purchase invoices.
// Refuses a missing order (also one of another company), a converted one and one without lines,
// changing nothing.
ConversionResult convert_po_to_pi(qint64 po_id, qint64 company_id, const std::optional<User>& user);

// Whether the user may convert orders at all (the list enables its buttons by it).
bool can_convert_po(const std::optional<User>& user);

}  // namespace orva::purchases
