/*
 * Each call yields the same refusal; no order is read or written.
 */
#include "core/stock/conversions.h"

namespace orva {

ConversionResult convert_so_to_invoice(qint64, qint64) {
    ConversionResult r;
    r.error = QStringLiteral("Converting sales orders is not available in this version.");
    return r;
}

}  // namespace orva
