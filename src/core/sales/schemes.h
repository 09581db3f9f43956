// The scheme engine: which of a company's discount schemes apply to one document line, and how they
// turn into the line's scheme percentage (compounded) and flat amount (summed).
#pragma once
#include "core/db/models.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace orva::sales {

// The company's schemes switch; false without a settings row and on any failure.
bool schemes_enabled(qint64 company_id);

// The company's active schemes that apply to a line of this product, in scheme order. Schemes of
// other companies never apply. Throws database::DbError.
std::vector<Scheme> get_applicable_schemes(qint64 company_id, qint64 product_id, std::optional<qint64> category_id,
                                           std::optional<qint64> customer_type_id, double invoice_total,
                                           bool ignore_customer_type = false);

struct CompoundDiscount {
    double percentage = 0.0;  // effective, to six decimals
    double flat = 0.0;        // to the paisa
    QStringList steps;        // percentage steps first, then flat steps
};
// Percentages multiply (10 % and 20 % give 28 %), flat amounts add up.
CompoundDiscount calculate_compound_discounts(const std::vector<Scheme>& schemes);

// The tooltip of a line's two scheme fields.
QString build_scheme_tooltip(const std::vector<Scheme>& schemes, double disc_pct, double flat_amt);

}  // namespace orva::sales
