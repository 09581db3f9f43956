// The line row of the sales order form: the document line row without batch, stock or warehouse
// (an order names none of them; the conversion decides), with a wider product box.
#pragma once
#include "views/widgets/document_line_row.h"

namespace orva::views {

class SOItemRowWidget : public DocumentLineRow {
    Q_OBJECT
public:
    static constexpr int PRODUCT_WIDTH = 500;

    SOItemRowWidget(std::shared_ptr<const std::vector<Product>> products, LineRowOwner* owner = nullptr,
                    QWidget* parent = nullptr, Caches caches = {});
};

}  // namespace orva::views
