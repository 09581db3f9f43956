/*
 * Adapts the document line row to purchasing: rates default to the purchase rate of the chosen
 * unit, the warehouse can be picked, and the keyboard leads out of the row at its last input. The
 * event filter only emits signals for these moves, so the owner of the row decides where the focus
 * goes.
 */
#include "views/purchases/purchase_line_row.h"

#include "core/purchases/purchase_lookups.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace orva::views {

PurchaseLineRow::PurchaseLineRow(std::shared_ptr<const std::vector<Product>> products, bool warehouse_enabled,
                                 LineRowOwner* owner, QWidget* parent, Caches caches)
    : DocumentLineRow(std::move(products), warehouse_enabled, owner, parent, caches) {
    // Goods received go to the warehouse the user chooses; a sales line's list only shows its own.
    warehouse_combo->setEnabled(warehouse_enabled);
}

// Without a product there is no rate to propose, which is different from a rate of zero.
std::optional<double> PurchaseLineRow::unit_default_rate(qint64 unit_id) const {
    if (!selected_product) return std::nullopt;
    return purchases::default_purchase_rate(*selected_product, multi_units_list, unit_id);
}

QWidget* PurchaseLineRow::last_input() const { return warehouse_enabled ? static_cast<QWidget*>(warehouse_combo) : disc_input; }

bool PurchaseLineRow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* last = last_input();
        // The parent test catches keys that arrive at a direct child of the last input, such as
        // the line edit inside an editable combo box.
        const bool in_last = watched == last || watched->parent() == last;
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier)) {
            if (in_last) {
                // Returning true below swallows the key, so Qt does not move the focus a second
                // time.
                if (selected_product) emit tab_out(this);
                else emit tab_to_footer(this);
                return true;
            }
            // Tab walks on through the row's further inputs.
            if (watched == disc_input) return false;
        }
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            // A null field, the default here, lets the arrow key fall through to the base filter.
            if (QWidget* field = vertical_input(watched)) {
                emit navigate_vertical(this, field, key->key() == Qt::Key_Up ? -1 : 1);
                return true;
            }
        }
    }
    return DocumentLineRow::eventFilter(watched, event);
}

}  // namespace orva::views
