/*
 * Adds batch number, manufacture date, expiry date and MRP to a purchase line, placed directly
 * after the discount field. The fields are created even with batches off and are merely hidden, so
 * the getters and resets work without null checks. The overrides tell the base row which field
 * comes last, which ones handle vertical movement and which belong to the second line.
 */
#include "views/purchases/pi_item_row_widget.h"

#include "core/common/clock.h"
#include "core/common/money.h"
#include "views/widgets/clickable_date_edit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>

namespace orva::views {
namespace {

QDateEdit* batch_date(QWidget* parent) {
    auto* edit = new QDateEdit(parent);
    bound_dates(edit);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    edit->setFixedWidth(115);
    edit->setMinimumHeight(30);
    return edit;
}

}  // namespace

PIItemRowWidget::PIItemRowWidget(std::shared_ptr<const std::vector<Product>> products, bool warehouse_enabled,
                                 bool batches, LineRowOwner* owner, QWidget* parent, Caches caches)
    : PurchaseLineRow(std::move(products), warehouse_enabled, owner, parent, caches), batch_enabled(batches) {
    batch_input = new QLineEdit(this);
    batch_input->setPlaceholderText(QStringLiteral("Batch No"));
    batch_input->setFixedWidth(110);
    batch_input->setMinimumHeight(30);
    mfg_input = batch_date(this);
    expiry_input = batch_date(this);
    mrp_input = new QLineEdit(this);
    mrp_input->setPlaceholderText(QStringLiteral("MRP"));
    mrp_input->setFixedWidth(90);
    mrp_input->setMinimumHeight(30);
    // The position is looked up rather than fixed, so it follows the base row's layout. With the
    // discount at index 6, the four fields land at 7, 8, 9 and 10.
    const int after_disc = row_layout->indexOf(disc_input) + 1;
    int at = after_disc;
    for (QWidget* w : std::initializer_list<QWidget*>{batch_input, mfg_input, expiry_input, mrp_input}) {
        row_layout->insertWidget(at++, w);
        w->setVisible(batch_enabled);
    }
    set_scheme_tips(QStringLiteral("Scheme % discount"), QStringLiteral("Scheme flat discount"));

    setTabOrder(disc_input, batch_input);
    setTabOrder(batch_input, mfg_input);
    setTabOrder(mfg_input, expiry_input);
    if (warehouse_enabled) setTabOrder(expiry_input, warehouse_combo);
    for (QWidget* w : std::initializer_list<QWidget*>{batch_input, mfg_input, expiry_input}) {
        w->installEventFilter(this);
        // A date edit contains a line edit of its own, so the filter goes on both; vertical_input
        // maps the inner one back to its field.
        for (QLineEdit* inner : w->findChildren<QLineEdit*>()) inner->installEventFilter(this);
    }
    // Called here because the base constructor cannot reach this class's override, and these
    // fields did not exist while it ran.
    show_fresh_kind();
}

void PIItemRowWidget::show_fresh_kind() {
    batch_input->clear();
    mfg_input->setDate(clock::today());
    expiry_input->setDate(clock::today());
    mrp_input->setText(QStringLiteral("0"));
}

QString PIItemRowWidget::batch_number() const { return batch_input->text().trimmed(); }

QDate PIItemRowWidget::mfg_date() const { return mfg_input->date(); }

QDate PIItemRowWidget::expiry_date() const { return expiry_input->date(); }

// Choosing a product replaces the MRP with the product's own, to two decimals; without a selected
// product the field keeps its text.
void PIItemRowWidget::product_chosen() {
    if (selected_product) mrp_input->setText(fixed(selected_product->mrp, 2));
}

// The warehouse wins over the expiry date, and the discount is last only when both options are
// off. Hidden fields are thus never named as the last one.
QWidget* PIItemRowWidget::last_input() const {
    if (warehouse_enabled) return warehouse_combo;
    if (batch_enabled) return expiry_input;
    return disc_input;
}

QList<QWidget*> PIItemRowWidget::second_line_fields() const {
    return {batch_input, mfg_input, expiry_input, mrp_input, warehouse_combo};
}

// Covers the same three fields that got the event filter in the constructor; for any other object,
// the MRP field included, the answer is null.
QWidget* PIItemRowWidget::vertical_input(QObject* watched) const {
    for (QWidget* w : std::initializer_list<QWidget*>{batch_input, mfg_input, expiry_input})
        if (watched == w || watched->parent() == w) return w;
    return nullptr;
}

}  // namespace orva::views
