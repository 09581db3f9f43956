// The line row of the purchase order form: a purchase line without batch.
#pragma once
#include "views/purchases/purchase_line_row.h"

namespace orva::views {

class POItemRowWidget : public PurchaseLineRow {
    Q_OBJECT
public:
    using PurchaseLineRow::PurchaseLineRow;
};

}  // namespace orva::views
