#include "views/sales/so_item_row_widget.h"

#include "views/widgets/mui_combo_box.h"

namespace orva::views {

SOItemRowWidget::SOItemRowWidget(std::shared_ptr<const std::vector<Product>> products, LineRowOwner* owner,
                                 QWidget* parent, Caches caches)
    : DocumentLineRow(std::move(products), false, owner, parent, caches) {
    product_combo->setFixedWidth(PRODUCT_WIDTH);
    // A row that fills its own picker shows the form's stock texts, as the shared model does.
    if (!caches.product_model && owner)
        for (size_t i = 0; i < products_list->size(); ++i) {
            const Product& p = (*products_list)[i];
            if (const auto stock = owner->owner_stock_text(*p.id))
                product_combo->setItemText(int(i) + 1, sales::product_display_text(p, *stock));
        }
}

}  // namespace orva::views
