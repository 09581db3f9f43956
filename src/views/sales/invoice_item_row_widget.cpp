/*
 * Adds a batch choice and a stock figure to the document line row. A product pick reaches
 * product_chosen, which fills the stock label and, when the product has batches, schedules
 * open_batch_dialog; the batch button opens the same dialog. The outcome is kept in
 * selected_batch_number, which batch_number() hands out, while the button only displays it.
 * Number, button text and chosen look therefore have to change together.
 */
#include "views/sales/invoice_item_row_widget.h"

#include "core/common/money.h"
#include "core/stock/batchsystem.h"
#include "views/catalog/select_batch_dialog.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

namespace orva::views {
namespace {

// The batch button's text as far as its fixed width holds it, cut with "…" beyond; a cut text is then
// offered whole as the tooltip, unless the button has a tooltip of its own (which names the batch).
class BatchButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Keeps the whole text apart from the one shown, so text() may return a cut form. Read the
    // batch from selected_batch_number, not from the button.
    void set_whole_text(const QString& text, const QString& tip = {}) {
        whole_ = text;
        own_tip_ = tip;
        fit_text();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QPushButton::resizeEvent(e);
        fit_text();
    }
    // The style sheet's look (the chosen one is bold) arrives with the polish.
    void changeEvent(QEvent* e) override {
        QPushButton::changeEvent(e);
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) fit_text();
    }

private:
    // Measures whole_ again on each call, never the text already cut, so a button that gets wider
    // shows more of it again.
    void fit_text() {
        QStyleOptionButton opt;
        initStyleOption(&opt);
        // The style's contents rectangle leaves out padding and borders, so the room is less than
        // the button's width. A text 120 pixels wide in a room of 90 is cut, while one of 90 still
        // fits whole.
        const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this).width();
        const QFontMetrics metrics = fontMetrics();
        const QString shown =
            metrics.horizontalAdvance(whole_) <= room ? whole_ : metrics.elidedText(whole_, Qt::ElideRight, room);
        if (text() != shown) setText(shown);
        // The button's own tip wins, then the whole text if it was cut; otherwise the tip is
        // empty, which removes one left from an earlier, longer text.
        const QString tip = !own_tip_.isEmpty() ? own_tip_ : shown != whole_ ? whole_ : QString();
        if (toolTip() != tip) setToolTip(tip);
    }
    QString whole_;
    QString own_tip_;
};

// The cast holds because the constructor makes batch_btn a BatchButton. The header knows it only
// as a QPushButton, so assigning any other button there would break every call through here.
BatchButton* batch_button(QPushButton* button) { return static_cast<BatchButton*>(button); }

}  // namespace

InvoiceItemRowWidget::InvoiceItemRowWidget(std::shared_ptr<const std::vector<Product>> products, bool warehouse_enabled,
                                           bool show_stock, bool batches, LineRowOwner* owner, QWidget* parent,
                                           Caches caches)
    : DocumentLineRow(std::move(products), warehouse_enabled, owner, parent, caches), show_stock_column(show_stock),
      batch_enabled(batches) {
    batch_btn = new BatchButton(this);
    batch_btn->setObjectName(QStringLiteral("batch_btn"));
    batch_btn->setFixedWidth(row_widths::BATCH);
    batch_btn->setMinimumHeight(30);
    batch_btn->setFocusPolicy(Qt::TabFocus);
    // The button is hidden rather than left out, so the other methods use it without a null test.
    batch_btn->setVisible(batch_enabled);
    stock_lbl = new QLabel(this);
    stock_lbl->setFixedWidth(row_widths::STOCK);
    stock_lbl->setMinimumHeight(30);
    stock_lbl->setAlignment(Qt::AlignCenter);
    stock_lbl->setVisible(show_stock_column);
    // The button goes in first, at 1, so that the label at 2 lands directly after it.
    row_layout->insertWidget(1, batch_btn);
    row_layout->insertWidget(2, stock_lbl);
    connect(batch_btn, &QPushButton::clicked, this, &InvoiceItemRowWidget::open_batch_dialog);
    // A virtual call made by the base constructor could not reach this class's override, so the
    // starting state is set here, once both widgets exist.
    show_fresh_kind();
}

// Brings the row to its state without a product. product_cleared alone resets the batch but leaves
// the stock label as it was.
void InvoiceItemRowWidget::show_fresh_kind() {
    product_cleared();
    stock_lbl->setText(QStringLiteral("—"));
}

QList<QWidget*> InvoiceItemRowWidget::second_line_fields() const { return {batch_btn, stock_lbl, warehouse_combo}; }

void InvoiceItemRowWidget::set_batch_look(bool chosen) {
    // An unset property also reads as false, so the isValid test lets the first call with false
    // through to set and polish the button.
    if (batch_btn->property("chosen").toBool() == chosen && batch_btn->property("chosen").isValid()) return;
    batch_btn->setProperty("chosen", chosen);
    // Style sheet rules that select on a property are not applied again when it changes; unpolish
    // and polish make the style look at it anew.
    batch_btn->style()->unpolish(batch_btn);
    batch_btn->style()->polish(batch_btn);
}

void InvoiceItemRowWidget::show_stored_batch(const QString& number) {
    selected_batch_number = number;
    batch_button(batch_btn)->set_whole_text(QStringLiteral("Batch: ") + number);
    set_batch_look(true);
}

// A batch belongs to one product, so its number must not outlive the product in the row.
void InvoiceItemRowWidget::product_cleared() {
    selected_batch_number.clear();
    batch_button(batch_btn)->set_whole_text(QStringLiteral("Select Batch"));
    set_batch_look(false);
}

void InvoiceItemRowWidget::product_chosen() {
    if (!selected_product) {
        stock_lbl->setText(QStringLiteral("—"));
        return;
    }
    const qint64 id = *selected_product->id;
    if (show_stock_column) {
        // The owner's stock text comes first; without an owner, or when it has none to give, the
        // stock is read and worded by batchsystem.
        std::optional<QString> text = parent_form ? parent_form->owner_stock_text(id) : std::nullopt;
        if (!text)
            text = batchsystem::get_product_stock_in_largest_unit(id, company_id(),
                                                                  batchsystem::get_product_stock(id, company_id()));
        stock_lbl->setText(*text);
    } else {
        stock_lbl->setText(QStringLiteral("—"));
    }
    const bool offered = parent_form ? parent_form->owner_batches_enabled() : true;
    // While a row is loading no dialog is scheduled, or filling a row with a product that has
    // batches would ask for one.
    if (offered && !loading()) {
        // The row may change during the 60 ms, so the timer keeps the product id and line serial
        // it started with. If product 7 is replaced by 9 in that time, the timer for 7 finds
        // another id and does nothing. Having the row as context, it also lapses when the row is
        // destroyed.
        if (!batchsystem::get_product_batches_with_realtime_stock(id, company_id()).empty())
            QTimer::singleShot(60, this, [this, id, line = line_serial()] {
                if (line == line_serial() && selected_product && selected_product->id == id) open_batch_dialog();
            });
    }
}

void InvoiceItemRowWidget::open_batch_dialog() {
    if (!selected_product) {
        dialogs::information(this, QStringLiteral("No Product"), QStringLiteral("Please select a product first."));
        return;
    }
    const auto batches = batchsystem::get_product_batches_with_realtime_stock(*selected_product->id, company_id());
    if (batches.empty()) {
        dialogs::information(this, QStringLiteral("No Batches"), QStringLiteral("No active batches found for this product."));
        return;
    }
    SelectBatchDialog dialog(selected_product->name.isEmpty() ? QStringLiteral("Product") : selected_product->name, batches,
                             this);
    // The product is chosen: the row goes on at its quantity, not back in the product field.
    resume_at_quantity();
    const int result = dialogs::exec(&dialog);
    // Comes before the result is tested, so a cancelled dialog leaves the row at its quantity too.
    resume_at_quantity();
    // Cancelling, or accepting without a batch, leaves the earlier batch, rate and total
    // untouched.
    if (result != QDialog::Accepted || !dialog.selected_batch) return;
    const batchsystem::BatchListEntry& chosen = *dialog.selected_batch;
    if (chosen.is_general || chosen.batch_number == batchsystem::GENERAL_STOCK_LABEL) {
        // General stock is stored as an empty number, the same as no choice at all; only the
        // button's text and look tell the two apart.
        selected_batch_number.clear();
        batch_button(batch_btn)->set_whole_text(QStringLiteral("General Stock"),
                                                QStringLiteral("Selected: General Stock (No Batch)\nStock: ") +
                                                    fmt2(chosen.stock_qty));
    } else {
        selected_batch_number = chosen.batch_number;
        // The customer's last sale rate outranks the batch's, and a batch rate of 0 never
        // overwrites the field. With no last sale rate, a batch at 120 puts 120 into it.
        if (!_has_customer_last_sale_rate && chosen.sale_rate > 0.0) {
            QSignalBlocker block(rate_input);
            rate_input->setText(fmt2(chosen.sale_rate));
        }
        batch_button(batch_btn)->set_whole_text(QStringLiteral("Batch: ") + chosen.batch_number,
                                                QStringLiteral("Batch: %1\nStock: %2\nRate: ₹%3")
                                                    .arg(chosen.batch_number, fmt2(chosen.stock_qty),
                                                         fmt2(chosen.sale_rate)));
    }
    set_batch_look(true);
    // The rate was set with its signals blocked, so the total is brought up to date here and
    // changed() goes out after batch and rate are both in place.
    update_row_total();
    emit changed();
}

}  // namespace orva::views
