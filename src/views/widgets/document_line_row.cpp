/*
 * Shows and edits one line of a sales document and reports each change to whoever listens. The
 * constructor builds the fields, lays them out and connects them before it fills in a new line's
 * values, and start_over() runs the same filling again when the row is reused. Picking a product
 * refills the units, the warehouse and the rate; a unit change looks the rate up again, and typing
 * in an amount refreshes the shown total. Products and units come from the caches handed in, or
 * from the sales lookups when there are none. Code that sets fields blocks their signals where a
 * change must not start this chain. The grip and the event filter turn mouse and keyboard input
 * into calls and signals for the form.
 */
#include "views/widgets/document_line_row.h"

#include "core/common/money.h"
#include "views/shell/icons.h"
#include "views/widgets/mui_combo_box.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <cstdio>

namespace orva::views {

// ---- grip

RowDragHandle::RowDragHandle(DocumentLineRow* row, QWidget* parent) : QPushButton(parent), row_(row) {
    setFlat(true);
    setFixedSize(row_widths::BUTTON, row_widths::BUTTON);
    static const QIcon grip = fa_icon(QStringLiteral("fa5s.grip-vertical"), QColor(0x94, 0xa3, 0xb8));
    setIcon(grip);
    setIconSize(QSize(10, 16));
    setToolTip(QStringLiteral("Drag to reorder"));
    setCursor(Qt::SizeVerCursor);
    // Pressing the grip leaves the focus in the field being edited, and Tab passes the grip by.
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("drag_handle"));
}

// The explicit grab keeps the moves coming to the grip when the pointer is over other widgets. The
// base class is not called for a drag, so the button neither looks pressed nor emits clicked(). In
// a row without an owner the grip behaves as a plain button.
void RowDragHandle::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && row_->parent_form) {
        grabMouse();
        grabbing_ = true;
        row_->parent_form->begin_row_drag(row_);
        e->accept();
        return;
    }
    QPushButton::mousePressEvent(e);
}

void RowDragHandle::mouseMoveEvent(QMouseEvent* e) {
    if (row_->parent_form && row_->parent_form->row_drag_active()) {
        // Sent in global coordinates, which do not depend on where the grip itself stands while
        // rows are being reordered.
        row_->parent_form->_update_row_drag(e->globalPosition().toPoint());
        e->accept();
        return;
    }
    QPushButton::mouseMoveEvent(e);
}

void RowDragHandle::mouseReleaseEvent(QMouseEvent* e) {
    // Tests the grip's own flag and not the form's drag state: if the form has already ended the
    // drag, the mouse must still be released, or the grip would go on taking all mouse input.
    if (e->button() == Qt::LeftButton && grabbing_) {
        releaseMouse();
        grabbing_ = false;
        if (row_->parent_form && row_->parent_form->row_drag_active()) row_->parent_form->_finish_row_drag();
        e->accept();
        return;
    }
    QPushButton::mouseReleaseEvent(e);
}

// ---- row

namespace {

// Sets no validator, so the field accepts any text; texts() passes it on just as typed.
QLineEdit* number_field(QWidget* parent, int width) {
    auto* edit = new QLineEdit(parent);
    edit->setFixedWidth(width);
    edit->setMinimumHeight(30);
    return edit;
}

}  // namespace

// A null product list becomes an empty one, so products_list can be dereferenced without a check.
// The caches are plain pointers: the unit tables are read at every product change and must live
// until start_over() replaces them. show_fresh_kind() cannot be reached from here, because a
// virtual call in a constructor stops at this class; a subclass has to show its own new line
// itself.
DocumentLineRow::DocumentLineRow(std::shared_ptr<const std::vector<Product>> products, bool warehouses,
                                 LineRowOwner* owner, QWidget* parent, Caches caches)
    : QWidget(parent), parent_form(owner),
      products_list(products ? std::move(products) : std::make_shared<const std::vector<Product>>()),
      warehouse_enabled(warehouses), caches_(caches) {
    build_product_field();
    build_amount_fields();
    build_warehouse_field();
    build_scheme_fields();
    build_figures();
    build_row_buttons();
    lay_out_fields();
    connect_fields();
    show_fresh_line();
}

void DocumentLineRow::build_product_field() {
    product_combo = new MUIComboBox(this);
    product_combo->setFixedWidth(row_widths::PRODUCT);
    product_combo->setMinimumHeight(30);
    product_combo->line_edit->setPlaceholderText(QStringLiteral("Select product..."));
    if (caches_.product_model) return;  // installed lazily, by show_fresh_line()
    // The first entry carries no id, so picking it counts as no product in on_product_changed().
    // Every product in the list must have an id, since it is dereferenced here.
    product_combo->addItem(QString());
    for (const Product& p : *products_list) product_combo->addItem(sales::product_display_text(p), qlonglong(*p.id));
    // Adding to an empty box makes its first entry current; -1 undoes that, so nothing is picked
    // and the placeholder text shows.
    product_combo->setCurrentIndex(-1);
}

void DocumentLineRow::build_amount_fields() {
    unit_combo = new LazyListComboBox(this);
    unit_combo->setFixedWidth(row_widths::UNIT);
    unit_combo->setMinimumHeight(30);
    qty_input = number_field(this, row_widths::QTY);
    rate_input = number_field(this, row_widths::RATE);
    disc_input = number_field(this, row_widths::DISC);
}

// The box is built even when warehouses are off, then hidden and left without entries. Other
// methods can therefore use the pointer freely and test count() before they set an index.
void DocumentLineRow::build_warehouse_field() {
    warehouse_combo = new LazyListComboBox(this);
    warehouse_combo->setFixedWidth(row_widths::WAREHOUSE);
    warehouse_combo->setMinimumHeight(30);
    warehouse_combo->setEnabled(false);
    warehouse_combo->setVisible(warehouse_enabled);
    if (!warehouse_enabled) return;
    // Entry 0 has no data and stands for no warehouse; the code falls back to it by index, so it
    // must stay first.
    warehouse_combo->addItem(QStringLiteral("— Select WH —"));
    std::vector<std::pair<qint64, QString>> list;
    if (caches_.warehouses) {
        list = *caches_.warehouses;
    } else {
        // A failed read is only reported: the box then holds just the entry above, and the row
        // remains usable.
        try {
            list = sales::active_warehouses(company_id());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Could not read the warehouses: %s\n", e.what());
        }
    }
    for (const auto& [id, name] : list) warehouse_combo->addItem(name, qlonglong(id));
}

// These two fields are filled by code, not by the user. connect_fields() does not watch them, so
// whoever writes them must also have the total refreshed.
void DocumentLineRow::build_scheme_fields() {
    sch_disc_input = number_field(this, row_widths::SCHEME);
    sch_flat_input = number_field(this, row_widths::SCHEME);
    sch_disc_input->setObjectName(QStringLiteral("sch_disc_input"));
    sch_flat_input->setObjectName(QStringLiteral("sch_flat_input"));
    for (QLineEdit* e : {sch_disc_input, sch_flat_input}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    set_scheme_tips(QStringLiteral("Scheme % discount (compound, sequential)"),
                    QStringLiteral("Scheme flat discount (sequential sum)"));
}

void DocumentLineRow::set_scheme_tips(const QString& percentage, const QString& flat) {
    // Remembered because the tooltips may be replaced while a scheme applies; show_fresh_line()
    // puts these back.
    scheme_tips_ = {percentage, flat};
    sch_disc_input->setToolTip(percentage);
    sch_flat_input->setToolTip(flat);
}

void DocumentLineRow::build_figures() {
    gst_lbl = new QLabel(this);
    gst_lbl->setObjectName(QStringLiteral("gst_lbl"));
    gst_lbl->setFixedWidth(row_widths::GST);
    gst_lbl->setMinimumHeight(30);
    gst_lbl->setAlignment(Qt::AlignCenter);
    gst_lbl->setWordWrap(false);
    gst_lbl->setToolTip(QStringLiteral("GST applied on this item"));
    total_lbl = new QLabel(this);
    total_lbl->setFixedWidth(row_widths::TOTAL);
    total_lbl->setMinimumHeight(30);
    total_lbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total_lbl->setObjectName(QStringLiteral("total_lbl"));
}

void DocumentLineRow::build_row_buttons() {
    drag_handle = new RowDragHandle(this, this);
    del_btn = new QPushButton(this);
    del_btn->setFixedSize(row_widths::BUTTON, row_widths::BUTTON);
    // Drawn once for every row of every form.
    static const QIcon trash = fa_icon(QStringLiteral("fa5s.trash-alt"), QColor(0xb9, 0x1c, 0x1c));
    del_btn->setIcon(trash);
    del_btn->setIconSize(QSize(12, 12));
    del_btn->setFocusPolicy(Qt::NoFocus);
    del_btn->setToolTip(QStringLiteral("Delete Item"));
}

void DocumentLineRow::lay_out_fields() {
    lines_ = new QVBoxLayout(this);
    lines_->setContentsMargins(0, 0, 0, 0);
    lines_->setSpacing(4);
    row_layout = new QHBoxLayout();
    row_layout->setSpacing(8);
    // The order of this list is the order on screen, and set_two_lines() later reads it back from
    // the layout.
    for (QWidget* w : std::initializer_list<QWidget*>{product_combo, unit_combo, qty_input, rate_input, disc_input,
                                                      warehouse_combo, sch_disc_input, sch_flat_input, gst_lbl,
                                                      total_lbl, drag_handle, del_btn})
        row_layout->addWidget(w);
    row_layout->addStretch();
    lines_->addLayout(row_layout);
    // Empty, and so taking no room, while the row is on one line.
    second_line_ = new QHBoxLayout();
    second_line_->setSpacing(8);
    second_line_->addStretch();
    lines_->addLayout(second_line_);
    // A form sets the rows' looks once on their container; a row on its own carries them itself.
    if (!parent_form) setStyleSheet(row_style_sheet());

    setTabOrder(product_combo, unit_combo);
    setTabOrder(unit_combo, qty_input);
    setTabOrder(qty_input, rate_input);
    setTabOrder(rate_input, disc_input);
    // A plain Tab in the discount field is taken by eventFilter() before this order comes into
    // play.
    if (warehouse_enabled) setTabOrder(disc_input, warehouse_combo);
}

// The product box's inner line edit is watched as well as the box, because focus and keys may
// arrive at either. textChanged also fires when code sets a text, so a caller that wants no
// recalculation has to block the field's signals.
void DocumentLineRow::connect_fields() {
    for (QObject* o : std::initializer_list<QObject*>{product_combo, product_combo->line_edit, unit_combo, warehouse_combo,
                                                      qty_input, rate_input, disc_input})
        o->installEventFilter(this);

    connect(product_combo, &QComboBox::currentIndexChanged, this, &DocumentLineRow::on_product_changed);
    connect(unit_combo, &QComboBox::currentIndexChanged, this, &DocumentLineRow::on_unit_changed);
    for (QLineEdit* e : {qty_input, rate_input, disc_input})
        connect(e, &QLineEdit::textChanged, this, &DocumentLineRow::on_inputs_changed);
    // The row does not delete itself; it names itself to the receiver, which decides what happens
    // to it.
    connect(del_btn, &QPushButton::clicked, this, [this] { emit removed(this); });
}

// Runs once from the constructor and again at each start_over(). The product box is reset before
// the other fields, so anything its change handler writes on the way is overwritten by the values
// set below.
void DocumentLineRow::show_fresh_line() {
    ++line_serial_;
    selected_product.reset();
    multi_units_list.clear();
    _has_customer_last_sale_rate = false;
    _skip_wh_lookup = false;
    resume_at_quantity_ = false;
    // A new row's box takes the model as it is; a row kept for another document starts its box over.
    if (caches_.product_model) {
        // The serial was raised above, so 1 means this is the call from the constructor.
        if (line_serial_ == 1) product_combo->setup_lazy_model(caches_.product_model);
        else product_combo->start_over(caches_.product_model);
    }
    {
        QSignalBlocker block(unit_combo);
        unit_combo->clear();
    }
    // With signals blocked, these five texts cause no recalculation and no changed(); the total is
    // therefore set by hand further down.
    const std::pair<QLineEdit*, const char*> texts[] = {{qty_input, "1"},      {rate_input, "0"},    {disc_input, "0"},
                                                        {sch_disc_input, "0"}, {sch_flat_input, "0"}};
    for (const auto& [edit, text] : texts) {
        QSignalBlocker block(edit);
        edit->setText(QString::fromLatin1(text));
    }
    sch_disc_input->setToolTip(scheme_tips_.first);
    sch_flat_input->setToolTip(scheme_tips_.second);
    if (warehouse_combo->count()) {
        QSignalBlocker block(warehouse_combo);
        warehouse_combo->setCurrentIndex(0);
    }
    gst_lbl->clear();
    total_lbl->setText(QStringLiteral("0.00"));
    // A row without an owner keeps its sheet, since there it holds the row's own looks.
    if (!styleSheet().isEmpty() && parent_form) setStyleSheet(QString());  // a drag's marks
}

// Takes over every cache except the warehouses, whose entries were put into the box when the row
// was built and stay as they are. The caches must be replaced before show_fresh_line(), which
// reads the product model from them.
void DocumentLineRow::start_over(std::shared_ptr<const std::vector<Product>> products, Caches caches) {
    products_list = products ? std::move(products) : std::make_shared<const std::vector<Product>>();
    caches_.product_model = caches.product_model;
    caches_.units = caches.units;
    caches_.further_units = caches.further_units;
    show_fresh_line();
    show_fresh_kind();
}

QList<QWidget*> DocumentLineRow::second_line_fields() const { return {warehouse_combo}; }

void DocumentLineRow::set_two_lines(bool two) {
    if (two == two_lines_) return;
    // Recorded once, at the first switch to two lines, while all the fields still stand on the
    // first. A field that a subclass adds to the layout after that would be missing from the
    // order.
    if (one_line_order_.isEmpty()) one_line_order_ = layout_widgets(row_layout);
    two_lines_ = two;
    place_on_lines(row_layout, second_line_, one_line_order_, second_line_fields(), two);
    set_product_width(product_combo->minimumWidth());
    // A gap under a two-line row tells it from the next one.
    lines_->setContentsMargins(0, 0, 0, two ? 10 : 0);
}

// The left margin stands in for the product box and the gap after it: a width of 360 with a
// spacing of 8 starts the second line at 368.
void DocumentLineRow::set_product_width(int width) {
    if (product_combo->minimumWidth() != width) product_combo->setFixedWidth(width);
    second_line_->setContentsMargins(width + row_layout->spacing(), 0, 0, 0);
}

QList<QWidget*> layout_widgets(const QLayout* layout) {
    QList<QWidget*> out;
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* w = layout->itemAt(i)->widget()) out << w;
    return out;
}

// Takes the movable widgets out of both lines, then walks `order` while `at` counts the insertion
// place. Back on one line, the widgets that stayed are counted too: after product, unit, quantity,
// rate and discount `at` is 5, so the warehouse goes in at 5. On two lines only the moved ones
// count, from 0, which keeps them ahead of the closing stretch. A movable widget absent from
// `order` would be taken out and not put back.
void place_on_lines(QHBoxLayout* first, QHBoxLayout* second, const QList<QWidget*>& order,
                    const QList<QWidget*>& movable, bool two_lines) {
    for (QWidget* w : movable) {
        first->removeWidget(w);
        second->removeWidget(w);
    }
    int at = 0;
    for (QWidget* w : order) {
        if (!movable.contains(w)) {
            if (!two_lines) ++at;
            continue;
        }
        if (two_lines) second->insertWidget(at++, w);
        else first->insertWidget(at++, w);
    }
}

const QString& DocumentLineRow::row_style_sheet() {
    // The selectors match the object names given to the widgets, so renaming one loses its look.
    static const QString sheet = QStringLiteral(
        "QPushButton#drag_handle { border: none; background: transparent; }"
        "QLineEdit#sch_disc_input { background: #eef2ff; color: #003399; }"
        "QLineEdit#sch_flat_input { background: #fff1f2; color: #990033; }"
        "QLabel#total_lbl { font-weight: bold; }"
        // The badge's longest usual text, "CGST 2.5% + SGST 2.5%", whole in its column.
        "QLabel#gst_lbl { font-size: 11px; }"
        "QPushButton#batch_btn { color: #475569; background: #f1f5f9; border: 1px solid #cbd5e1; padding: 2px; }"
        "QPushButton#batch_btn[chosen=\"true\"] { font-weight: bold; color: #0f172a; background: #e2e8f0;"
        " border: 1px solid #94a3b8; }");
    return sheet;
}

qint64 DocumentLineRow::company_id() const { return parent_form ? parent_form->owner_company_id() : own_company_; }

bool DocumentLineRow::loading() const { return parent_form ? parent_form->owner_loading() : own_loading_; }

// Clears everything that belonged to the previous product, then loads the new one with its units.
// The base unit is added first and so becomes the current one. The unit box is blocked while it
// fills, so the rate is looked up once at the end and not at the first entry added.
void DocumentLineRow::on_product_changed(int) {
    const QVariant data = product_combo->currentData();
    {
        QSignalBlocker block(unit_combo);
        unit_combo->clear();
        selected_product.reset();
        multi_units_list.clear();
        product_cleared();
    }
    // No product picked: the rate returns to 0, while quantity and discount stay as typed.
    // changed() is emitted explicitly because setting the rate to "0" emits nothing when it
    // already reads "0".
    if (!data.isValid() || data.isNull()) {
        if (warehouse_combo->count()) warehouse_combo->setCurrentIndex(0);
        rate_input->setText(QStringLiteral("0"));
        gst_lbl->clear();
        total_lbl->setText(QStringLiteral("0.00"));
        product_chosen();
        emit changed();
        return;
    }
    const qint64 product_id = data.toLongLong();
    bool use_warehouse_lookup = true;
    {
        QSignalBlocker block(unit_combo);
        // With the form's caches the product is found by a walk through the shared list and its
        // units by id, without a lookup call for each row. A base unit absent from the table is
        // simply not offered.
        if (caches_.units) {
            for (const Product& p : *products_list)
                if (p.id == product_id) {
                    selected_product = p;
                    break;
                }
            if (selected_product && selected_product->base_unit_id) {
                auto base = caches_.units->constFind(*selected_product->base_unit_id);
                if (base != caches_.units->constEnd()) unit_combo->addItem(base->name, qlonglong(*base->id));
            }
            if (caches_.further_units)
                for (const auto& pair : caches_.further_units->value(product_id)) {
                    unit_combo->addItem(pair.second.name, qlonglong(pair.first.unit_id));
                    multi_units_list.push_back(pair);
                }
            // With the flag set, the box goes to entry 0 instead of the product's own warehouse.
            use_warehouse_lookup = !_skip_wh_lookup;
        } else {
            // If the lookup throws, selected_product stays empty and the box has no units, so
            // recalculate_rate() returns without doing anything.
            try {
                if (auto found = sales::product_with_units(company_id(), product_id)) {
                    selected_product = found->product;
                    if (found->base_unit) unit_combo->addItem(found->base_unit->name, qlonglong(*found->base_unit->id));
                    for (const auto& pair : found->further) {
                        unit_combo->addItem(pair.second.name, qlonglong(pair.first.unit_id));
                        multi_units_list.push_back(pair);
                    }
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "Could not read the product: %s\n", e.what());
            }
        }
        if (warehouse_enabled) {
            int at = 0;
            if (use_warehouse_lookup && selected_product && selected_product->warehouse_id) {
                const int found = warehouse_combo->findData(qlonglong(*selected_product->warehouse_id));
                // findData() gives -1 for a warehouse that is not in the list; entry 0 is kept
                // then.
                if (found >= 0) at = found;
            }
            if (warehouse_combo->count()) warehouse_combo->setCurrentIndex(at);
        }
    }
    // While stored lines are being filled, their saved rate must not be replaced by a default.
    // product_chosen() still runs, so a subclass has to check loading() itself.
    if (!loading()) recalculate_rate();
    product_chosen();
}

// Does not ask loading(), unlike the product change: code that fills a stored line must set the
// unit before the rate, or block the box, to keep the stored rate.
void DocumentLineRow::on_unit_changed(int) { recalculate_rate(); }

void DocumentLineRow::on_inputs_changed(const QString&) {
    update_row_total();
    emit changed();
}

// Without a product there is no rate at all; a unit that is neither the base unit nor one of the
// further units gets 0.
std::optional<double> DocumentLineRow::own_rate_for_unit(qint64 unit_id) const {
    if (!selected_product) return std::nullopt;
    if (selected_product->base_unit_id == unit_id) return selected_product->sale_rate;
    for (const auto& [mu, unit] : multi_units_list)
        if (mu.unit_id == unit_id) return mu.sale_rate;
    return 0.0;
}

// The customer's last rate for this product and unit comes first, then the unit's default, then 0.
// What counts is whether a last rate exists, not its size: a returned 0.0 still wins over the
// default. The rate field is blocked, so the total and changed() follow once, from the end of this
// method.
void DocumentLineRow::recalculate_rate() {
    if (!selected_product || unit_combo->count() == 0 || !unit_combo->currentData().isValid()) return;
    _has_customer_last_sale_rate = false;
    const qint64 unit_id = unit_combo->currentData().toLongLong();
    std::optional<double> rate;
    if (parent_form) {
        if (const auto customer = parent_form->owner_customer_id()) {
            rate = sales::customer_last_sale_rate(company_id(), *customer, *selected_product->id, unit_id);
            _has_customer_last_sale_rate = rate.has_value();
        }
    }
    if (!rate) rate = unit_default_rate(unit_id);
    {
        QSignalBlocker block(rate_input);
        rate_input->setText(fixed(rate.value_or(0.0), 2));
    }
    update_row_total();
    emit changed();
}

sales::LineTexts DocumentLineRow::texts() const {
    // Filled by position, so this order must match the members of LineTexts.
    return {qty_input->text(), rate_input->text(), disc_input->text(), sch_disc_input->text(), sch_flat_input->text()};
}

// The row does not call this itself, as it does not know whether the sale is within one state;
// after a product change the caller has to refresh the badge.
void DocumentLineRow::update_gst_label(bool is_intra) {
    gst_lbl->setText(sales::gst_badge(selected_product.has_value(), tax_percentage(), is_intra));
}

// Works without knowing intra- or inter-state; get_row_financials() later overwrites the label
// with the total of the full calculation.
void DocumentLineRow::update_row_total() { total_lbl->setText(fmt2(sales::provisional_total(texts(), tax_percentage()))); }

// Not const, because it also writes the computed total into the row. Entries without data leave
// their optional empty. The product id comes from the box but the tax from selected_product, which
// counts as 0% when none is loaded.
RowFinancials DocumentLineRow::get_row_financials(bool is_intra_state) {
    RowFinancials f;
    const QVariant product = product_combo->currentData();
    if (product.isValid() && !product.isNull()) f.product_id = product.toLongLong();
    const QVariant unit = unit_combo->currentData();
    if (unit.isValid() && !unit.isNull()) f.unit_id = unit.toLongLong();
    f.batch_number = batch_number();
    if (warehouse_enabled) {
        const QVariant wh = warehouse_combo->currentData();
        if (wh.isValid() && !wh.isNull()) f.warehouse_id = wh.toLongLong();
    }
    f.texts = texts();
    f.money = sales::line_money(f.texts, tax_percentage(), is_intra_state);
    total_lbl->setText(fmt2(f.money.total));
    return f;
}

// Moves the focus at once and arms a flag that eventFilter() uses if the window hands the focus to
// the product field later. With the quantity disabled it does neither.
void DocumentLineRow::resume_at_quantity() {
    if (!qty_input || !qty_input->isEnabled()) return;
    resume_at_quantity_ = true;
    qty_input->setFocus(Qt::OtherFocusReason);
    qty_input->selectAll();
}

// Returning true ends an event here; whatever is not handled goes on to the watched field as
// usual.
bool DocumentLineRow::eventFilter(QObject* watched, QEvent* event) {
    if (resume_at_quantity_) {
        const bool product = watched == product_combo || watched == product_combo->line_edit;
        if (product && event->type() == QEvent::FocusIn &&
            static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
            resume_at_quantity_ = false;
            // Put off until the current focus event has been dealt with, since moving the focus
            // from inside it could be undone by the rest of its handling. With the row as context,
            // the call is dropped if the row is destroyed first.
            QTimer::singleShot(0, this, [this] {
                qty_input->setFocus(Qt::OtherFocusReason);
                qty_input->selectAll();
            });
        } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) {
            resume_at_quantity_ = false;  // the user has gone on
        }
    }
    if (event->type() == QEvent::Wheel &&
        (watched == product_combo || watched == unit_combo || watched == warehouse_combo)) {
        // Ignored and yet filtered: the box does not change its value, and the wheel passes to the
        // parent, so a surrounding scroll area can scroll.
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift+Tab is let through and moves back in the normal tab order. On a line without a
        // product, Tab asks for the footer instead of the next line.
        if (watched == disc_input && key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier)) {
            if (selected_product) emit tab_out(this);
            else emit tab_to_footer(this);
            return true;
        }
        if ((watched == qty_input || watched == rate_input || watched == disc_input) &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            // Up gives -1 and Down gives 1; the field goes along so that the receiver can stay in
            // the same column.
            emit navigate_vertical(this, static_cast<QWidget*>(watched), key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orva::views
