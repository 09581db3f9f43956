/*
 * Loads a company's switches from its settings row; without a row the struct's defaults stand, so
 * all three stay off.
 */
#include "core/common/feature_switches.h"

#include "core/db/database.h"

namespace orva {

FeatureSwitches read_feature_switches(qint64 company_id) {
    Session s;
    FeatureSwitches f;
    if (const auto row = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id})) {
        f.schemes_enabled = row->schemes_enabled;
        f.warehouse_enabled = row->warehouse_enabled;
        f.beat_route_enabled = row->beat_route_enabled;
    }
    return f;
}

}  // namespace orva
