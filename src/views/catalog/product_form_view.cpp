/*
 * Builds the product form with a row widget per extra unit, fills it from the database and hands
 * the typed values over as text for saving. A change of the sale rate refills the unit rows'
 * rates, a change of a row's conversion refills that row's, and the hints without GST follow the
 * rates and the chosen GST row. The list multi_unit_rows holds the rows in the order shown and
 * drives both these refills and saving. Loading resets the form and reloads the choices before it
 * writes a stored product, because the boxes are searched by record id.
 */
#include "views/catalog/product_form_view.h"
#include "views/widgets/form_parts.h"
#include "views/shell/unsaved_changes.h"

#include "core/db/database.h"
#include "core/catalog/products.h"
#include "views/widgets/growing_scroll_area.h"
#include "views/widgets/master_list_page.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDebug>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

namespace orva::views {

namespace {

// Turns a combo row's data into a record id. The blank first rows hold a null QVariant, which
// comes back as no id rather than as 0; a row holding 17 gives 17.
std::optional<qint64> id_of(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toLongLong();
}

// The label starts empty: its text comes from update_all_ex_gst, while the tooltip explains the
// figure.
QLabel* hint_label(const QString& tooltip, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setToolTip(tooltip);
    l->setStyleSheet(QStringLiteral("color: #4b5563; font-size: 11px;"));
    return l;
}

// One field of the card's grid: its caption, the field and an optional line under it, stacked.
void add_cell(QGridLayout* grid, int row, int col, QWidget* label, QWidget* field, QWidget* extra = nullptr) {
    auto* box = new QVBoxLayout;
    box->setSpacing(2);
    box->addWidget(label);
    box->addWidget(field);
    if (extra) box->addWidget(extra);
    // The box has no parent until this call hands it to the grid.
    grid->addLayout(box, row, col);
}

// A tax row needs two values: the rate's id sits under Qt::UserRole, the role addItem fills, and
// its percentage under this one.
constexpr int kPctRole = Qt::UserRole + 1;

}  // namespace

// ================================================================ MultiUnitRowWidget

MultiUnitRowWidget::MultiUnitRowWidget(const std::vector<Unit>& units, const QString& base_unit_name, QWidget* parent)
    : QWidget(parent) {
    // Captions on the first line, fields on the second, the rate's hint under its field: one grid,
    // so every caption stands right above its field whatever the hint holds.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 2, 0, 2);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);

    grid->addWidget(form_label(QStringLiteral("Unit *"), this), 0, 0);
    unit_combo = new MUIComboBox(this);
    unit_combo->setFixedWidth(100);
    // Each unit must carry an id, which is read without a check; it is what findData looks for
    // when a stored row is shown.
    for (const auto& u : units) unit_combo->addItem(u.name, qlonglong(*u.id));
    grid->addWidget(unit_combo, 1, 0);

    grid->addWidget(form_label(QStringLiteral("Conversion Rate *"), this), 0, 1);
    auto* conv_line = new QHBoxLayout;
    conversion_label = new QLabel(this);
    conversion_input = new QLineEdit(QStringLiteral("0"), this);
    conversion_input->setFixedWidth(60);
    base_unit_label = new QLabel(base_unit_name.isEmpty() ? QStringLiteral("base unit") : base_unit_name, this);
    conv_line->addWidget(conversion_label);
    conv_line->addWidget(conversion_input);
    conv_line->addWidget(base_unit_label);
    grid->addLayout(conv_line, 1, 1);

    grid->addWidget(form_label(QStringLiteral("Sale Rate (incl. GST) *"), this), 0, 2);
    rate_input = new QLineEdit(QStringLiteral("0"), this);
    rate_input->setFixedWidth(90);
    grid->addWidget(rate_input, 1, 2);
    rate_hint = hint_label(QStringLiteral("Auto-calculated sale rate excluding GST"), this);
    grid->addWidget(rate_hint, 2, 2);

    remove_btn = new QPushButton(QStringLiteral("Remove"), this);
    remove_btn->setFixedSize(65, 24);
    small_button_look(remove_btn);
    grid->addWidget(remove_btn, 1, 3, Qt::AlignVCenter);
    grid->setColumnStretch(4, 1);

    // The combo was filled before its signal was connected, so the caption needs this first call.
    update_helper_text();
    connect(unit_combo, &QComboBox::currentTextChanged, this, [this] { update_helper_text(); });
    connect(conversion_input, &QLineEdit::textChanged, this, [this] {
        update_helper_text();
        // The row does not know the form's sale rate, so it just reports the change; the form
        // answers by calling calculate_rates on this row.
        emit conversion_changed();
    });
    // The row passes itself along, so the form can find it in its list; the form, not the row,
    // does the removing.
    connect(remove_btn, &QPushButton::clicked, this, [this] { emit removed(this); });
}

// Writes the start of the line that the conversion field and the base unit complete: with the unit
// Box, a conversion of 12 and the base unit Pcs it reads "1 Box = 12 Pcs". With no unit shown it
// starts "1 unit =".
void MultiUnitRowWidget::update_helper_text() {
    const QString unit = unit_combo->currentText().trimmed();
    conversion_label->setText(QStringLiteral("1 %1 =").arg(unit.isEmpty() ? QStringLiteral("unit") : unit));
}

void MultiUnitRowWidget::update_base_unit(const QString& name) {
    base_unit_label->setText(name.isEmpty() ? QStringLiteral("base unit") : name);
}

// Replaces whatever the rate field holds, a rate typed by hand included. Call it when the base
// rate or the conversion changes, not while showing stored rates.
void MultiUnitRowWidget::calculate_rates(const QString& base_rate_text) {
    rate_input->setText(products::filled_rate_text(base_rate_text, conversion_input->text()));
}

void MultiUnitRowWidget::update_ex_gst(double tax_pct) {
    rate_hint->setText(products::ex_gst_hint(rate_input->text(), tax_pct, true));
}

// ================================================================ ProductFormView

ProductFormView::ProductFormView(QWidget* parent) : QWidget(parent) {
    // The order counts: wire_signals needs the widgets from the build steps, and load_product
    // writes into them and counts on the signals to refresh hints and unit names. Company 1 holds
    // until another is loaded.
    QVBoxLayout* v = scrolled_body(this, 16, 12, 10);
    QWidget* body = v->parentWidget();
    build_header(v, body);
    build_fields_card(v, body);
    build_units_section(v, body);
    build_foot(v, body);
    wire_signals();
    load_product(std::nullopt, 1);
}

void ProductFormView::build_header(QVBoxLayout* v, QWidget* body) {
    auto* top = new QHBoxLayout;
    back_btn = new QPushButton(QStringLiteral("< Back"), body);
    back_btn->setFixedSize(65, 24);
    small_button_look(back_btn);
    title_label = new QLabel(QStringLiteral("Add Product"), body);
    title_label->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    top->addWidget(back_btn);
    top->addWidget(title_label);
    top->addStretch();
    v->addLayout(top);
}

void ProductFormView::build_fields_card(QVBoxLayout* v, QWidget* body) {
    auto* card = new QFrame(body);
    card->setObjectName(QStringLiteral("card"));
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(14, 14, 14, 14);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(8);
    build_name_and_rate_fields(grid, card);
    build_tax_and_stock_fields(grid, card);
    v->addWidget(card);
}

// Rows 0 to 3 of the card: name and code, base unit and sale rate, category and purchase rate,
// warehouse and MRP.
void ProductFormView::build_name_and_rate_fields(QGridLayout* grid, QWidget* card) {
    // Qt's default Tab order follows creation, so the fields are made row by row, left before
    // right. Making one earlier or later moves it in the Tab order too.
    name_input = new QLineEdit(card);
    name_input->setPlaceholderText(QStringLiteral("Enter product name"));
    add_cell(grid, 0, 0, form_label(QStringLiteral("Product Name *"), card), name_input);
    code_input = new QLineEdit(card);
    add_cell(grid, 0, 1, form_label(QStringLiteral("Product Code *"), card), code_input);

    base_unit_combo = new MUIComboBox(card);
    add_cell(grid, 1, 0, form_label(QStringLiteral("Base Unit *"), card), base_unit_combo);
    sale_rate_input = new QLineEdit(QStringLiteral("0"), card);
    sale_hint = hint_label(QStringLiteral("Auto-calculated: Sale Rate ÷ (1 + GST%)"), card);
    add_cell(grid, 1, 1, form_label(QStringLiteral("Sale Rate (incl. GST) *"), card), sale_rate_input, sale_hint);

    category_combo = new MUIComboBox(card);
    add_cell(grid, 2, 0, form_label(QStringLiteral("Category"), card), category_combo);
    purchase_rate_input = new QLineEdit(QStringLiteral("0"), card);
    purchase_hint = hint_label(QStringLiteral("Auto-calculated: Purchase Rate ÷ (1 + GST%)"), card);
    add_cell(grid, 2, 1, form_label(QStringLiteral("Purchase Rate (incl. GST)"), card), purchase_rate_input,
             purchase_hint);

    // This caption is kept in a member, unlike its neighbours, because load_lookups hides it
    // together with the box when warehouses are switched off.
    warehouse_label = form_label(QStringLiteral("Default Warehouse"), card);
    warehouse_combo = new MUIComboBox(card);
    add_cell(grid, 3, 0, warehouse_label, warehouse_combo);
    mrp_input = new QLineEdit(QStringLiteral("0"), card);
    add_cell(grid, 3, 1, form_label(QStringLiteral("MRP"), card), mrp_input);
}

// Rows 4 and 5: HSN code and product company, GST and the opening stock in the base unit.
void ProductFormView::build_tax_and_stock_fields(QGridLayout* grid, QWidget* card) {
    hsn_input = new QLineEdit(card);
    hsn_input->setPlaceholderText(QStringLiteral("Enter HSN Code"));
    add_cell(grid, 4, 0, form_label(QStringLiteral("HSN Code"), card), hsn_input);
    company_combo = new MUIComboBox(card);
    add_cell(grid, 4, 1, form_label(QStringLiteral("Product Company"), card), company_combo);

    tax_combo = new QComboBox(card);
    add_cell(grid, 5, 0, form_label(QStringLiteral("Tax Rate (GST)"), card), tax_combo);
    // add_cell takes a single field widget, so the quantity and its unit share this container; its
    // zero margins keep the field in line with the others in the column.
    auto* opening = new QWidget(card);
    auto* opening_line = new QHBoxLayout(opening);
    opening_line->setContentsMargins(0, 0, 0, 0);
    opening_stock_input = new QLineEdit(QStringLiteral("0"), opening);
    opening_stock_input->setPlaceholderText(QStringLiteral("0.00"));
    opening_unit_label = new QLabel(QStringLiteral("(select base unit)"), opening);
    opening_line->addWidget(opening_stock_input);
    opening_line->addWidget(opening_unit_label);
    auto* opening_note = new QLabel(QStringLiteral("⚠️ Unit is always base unit — not editable"), card);
    opening_note->setStyleSheet(QStringLiteral("color: #92400e; font-size: 11px;"));
    add_cell(grid, 5, 1, form_label(QStringLiteral("Opening Stock Qty"), card), opening, opening_note);
}

void ProductFormView::build_units_section(QVBoxLayout* v, QWidget* body) {
    auto* units_head = new QHBoxLayout;
    auto* units_title = new QLabel(QStringLiteral("Multi Units"), body);
    units_title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    add_unit_btn = new QPushButton(QStringLiteral("Add Unit"), body);
    add_unit_btn->setFixedSize(75, 24);
    small_button_look(add_unit_btn);
    units_head->addWidget(units_title);
    units_head->addStretch();
    units_head->addWidget(add_unit_btn);
    v->addLayout(units_head);

    units_card = new QFrame(body);
    units_card->setObjectName(QStringLiteral("card"));
    units_card->setMaximumHeight(kUnitsCardMaxHeight);
    // With Maximum the card may shrink below its size hint but not grow past it, so spare height
    // on the page does not stretch it.
    units_card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* units_card_layout = new QVBoxLayout(units_card);
    units_card_layout->setContentsMargins(4, 4, 4, 4);
    // The card grows with its rows; only beyond its greatest height do the rows scroll. The cap
    // leaves room for the card's margins and the sheet's 1-pixel card border.
    units_scroll = new GrowingScrollArea(kUnitsCardMaxHeight - 2 * 4 - 2 * 1, units_card);
    units_scroll->setFrameShape(QFrame::NoFrame);
    auto* units_body = new QWidget(units_scroll);
    units_layout = new QVBoxLayout(units_body);
    units_layout->setContentsMargins(6, 6, 6, 6);
    // This stretch must stay the last item: it pushes the rows to the top, and place_row counts on
    // it when it works out where to insert.
    units_layout->addStretch();
    units_scroll->setWidget(units_body);
    // The layout took the area's height before it held the rows' widget.
    units_scroll->updateGeometry();
    units_card_layout->addWidget(units_scroll);
    v->addWidget(units_card);
}

void ProductFormView::build_foot(QVBoxLayout* v, QWidget* body) {
    error_label = new QLabel(body);
    error_label->setObjectName(QStringLiteral("error_label"));
    error_label->setAlignment(Qt::AlignCenter);
    error_label->setWordWrap(true);
    error_label->hide();
    v->addWidget(error_label);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_btn = new QPushButton(QStringLiteral("Cancel"), body);
    cancel_btn->setObjectName(QStringLiteral("secondary_btn"));
    save_btn = new QPushButton(QStringLiteral("Save Product"), body);
    save_btn->setObjectName(QStringLiteral("primary_btn"));
    buttons->addWidget(cancel_btn);
    buttons->addWidget(save_btn);
    v->addLayout(buttons);
    v->addStretch();
}

void ProductFormView::wire_signals() {
    connect(back_btn, &QPushButton::clicked, this, &ProductFormView::cancelled);
    connect(cancel_btn, &QPushButton::clicked, this, &ProductFormView::cancelled);
    connect(save_btn, &QPushButton::clicked, this, &ProductFormView::save_product);
    connect(add_unit_btn, &QPushButton::clicked, this, [this] { add_multi_unit_row(); });
    // Typing in the sale rate refills the rate of each unit row, whereas the purchase rate and the
    // GST choice change just the hints.
    connect(sale_rate_input, &QLineEdit::textChanged, this, &ProductFormView::recalculate_all_multi_unit_rates);
    connect(purchase_rate_input, &QLineEdit::textChanged, this, &ProductFormView::update_all_ex_gst);
    connect(tax_combo, &QComboBox::currentIndexChanged, this, &ProductFormView::update_all_ex_gst);
    // Connected to the text rather than the index, because the unit's name is what the labels
    // show.
    connect(base_unit_combo, &QComboBox::currentTextChanged, this, &ProductFormView::on_base_unit_changed);
}

// Reads the choices for the company and rebuilds the boxes. Rebuilding drops the current
// selections, so a stored product's values must be selected afterwards, as load_product does.
void ProductFormView::load_lookups(std::optional<qint64> company) {
    if (company) company_id = *company;
    products::FormLookups lookups;
    try {
        lookups = products::form_lookups(company_id);
    } catch (const database::DbError& e) {
        qWarning() << "Reading the product form's choices failed:" << e.what();
        show_error(QStringLiteral("The choices could not be read from the database."));
    }
    // After a failed read these lists are empty, so the boxes are rebuilt without the former
    // company's records instead of keeping them.
    units_list = lookups.units;
    categories_list = lookups.categories;
    companies_list = lookups.companies;
    tax_rates_list = lookups.tax_rates;
    warehouse_enabled = lookups.warehouse_enabled;
    const auto& warehouses = lookups.warehouses;

    base_unit_combo->clear();
    for (const auto& u : units_list) base_unit_combo->addItem(u.name, qlonglong(*u.id));
    // The optional boxes start with a blank row that carries no id, which lets the user choose
    // nothing. The base unit is required and gets no such row.
    auto fill = [](QComboBox* box, const auto& records) {
        box->clear();
        box->addItem(QString(), QVariant());
        for (const auto& r : records) box->addItem(r.name, qlonglong(*r.id));
    };
    fill(category_combo, categories_list);
    fill(company_combo, companies_list);

    tax_combo->clear();
    // Row 0 means no GST: it has no id and 0 percent. select_stored_gst falls back to it, so it
    // must stay first.
    tax_combo->addItem(QString());
    tax_combo->setItemData(0, QVariant(), Qt::UserRole);
    tax_combo->setItemData(0, 0.0, kPctRole);
    for (const auto& t : tax_rates_list) {
        tax_combo->addItem(products::tax_rate_label(t.name, t.percentage), qlonglong(*t.id));
        // addItem takes one data value, used here for the id, so the percentage is added to the
        // row just appended, at count() - 1.
        tax_combo->setItemData(tax_combo->count() - 1, t.percentage, kPctRole);
    }

    // With warehouses off the box is hidden and not refilled, and save_product does not read it,
    // so a leftover choice there is not saved.
    warehouse_label->setVisible(warehouse_enabled);
    warehouse_combo->setVisible(warehouse_enabled);
    if (warehouse_enabled) fill(warehouse_combo, warehouses);
}

void ProductFormView::clear_form() {
    name_input->clear();
    // A fresh code is suggested on each reset; for a stored product load_product then replaces it
    // with the product's own.
    code_input->setText(products::new_product_code());
    sale_rate_input->setText(QStringLiteral("0"));
    purchase_rate_input->setText(QStringLiteral("0"));
    mrp_input->setText(QStringLiteral("0"));
    hsn_input->clear();
    opening_stock_input->setText(QStringLiteral("0"));
    opening_unit_label->setText(QStringLiteral("(select base unit)"));
    // On the first call, from the constructor, the box has no rows yet, so there is no blank row
    // to choose and the index is -1.
    tax_combo->setCurrentIndex(tax_combo->count() > 0 ? 0 : -1);
    sale_hint->clear();
    purchase_hint->clear();
    warehouse_combo->setCurrentIndex(-1);
    error_label->clear();
    error_label->hide();
    for (auto* row : multi_unit_rows) {
        units_layout->removeWidget(row);
        // deleteLater destroys the row once control is back in the event loop; hiding it makes it
        // vanish at once.
        row->hide();
        row->deleteLater();
    }
    // The rows are about to be destroyed, so their pointers must leave the list before a later
    // refill or save walks it.
    multi_unit_rows.clear();
    unsaved_changes::mark_clean(this);
}

void ProductFormView::load_product(std::optional<qint64> product_id, std::optional<qint64> company) {
    if (company) company_id = *company;
    // Must come before load_lookups: clearing hides the error label, which would wipe the message
    // of a failed read.
    clear_form();
    load_lookups(company_id);
    // Decides what save_product does later: it passes this id on, and an empty one stands for a
    // new product.
    current_product_id = product_id;
    focus_when_shown(name_input);
    if (!product_id) {
        title_label->setText(QStringLiteral("Add Product"));
        // Undoes the read-only look that an earlier edit leaves on this field, since the same form
        // serves one product after another.
        opening_stock_input->setReadOnly(false);
        opening_stock_input->setToolTip(QString());
        opening_stock_input->setStyleSheet(QString());
        return;
    }
    title_label->setText(QStringLiteral("Edit Product"));
    std::optional<products::StoredProduct> stored;
    try {
        stored = products::stored_product(*product_id, company_id);
    } catch (const database::DbError& e) {
        qWarning() << "Reading the product failed:" << e.what();
        show_error(QStringLiteral("The product could not be read from the database."));
    }
    if (!stored) return;
    const Product* p = &stored->product;
    name_input->setText(p->name);
    code_input->setText(p->code);
    // The signal from this change refills the unit rows' rates, but clear_form has emptied the
    // list, so no stored rate is touched. Showing the stored units first would bring them within
    // its reach.
    sale_rate_input->setText(products::number_text(p->sale_rate));
    purchase_rate_input->setText(products::number_text(p->purchase_rate));
    mrp_input->setText(products::number_text(p->mrp));
    hsn_input->setText(p->hsn_code);

    select_stored_gst(*p);

    // Selected before show_stored_units, which copies the base unit's name into the rows it makes.
    if (p->base_unit_id) {
        const int row = base_unit_combo->findData(qlonglong(*p->base_unit_id));
        if (row >= 0) base_unit_combo->setCurrentIndex(row);
    }
    opening_stock_input->setText(products::number_text(p->opening_stock_qty));
    opening_stock_input->setReadOnly(true);
    opening_stock_input->setToolTip(
        QStringLiteral("Opening stock cannot be changed after initial save — adjust via stock entry."));
    opening_stock_input->setStyleSheet(
        QStringLiteral("QLineEdit { background-color: #f0f0f0; color: #666; font-style: italic; }"));

    // Selects the row holding the id, or the blank row 0 when the product has none or the box does
    // not list it. If category 7 is not in the box, findData gives -1 and the blank row is shown.
    auto select_id = [](QComboBox* box, const Id& id) {
        const int row = id ? box->findData(qlonglong(*id)) : -1;
        box->setCurrentIndex(row >= 0 ? row : 0);
    };
    select_id(category_combo, p->category_id);
    select_id(company_combo, p->product_company_id);
    if (warehouse_enabled) select_id(warehouse_combo, p->warehouse_id);

    show_stored_units(stored->units);
    // The unit rows got their rates before their signals were connected, so their hints are filled
    // here.
    update_all_ex_gst();
}

// The product's GST row: the stored rate's row, else the first row of the stored percentage, else blank.
void ProductFormView::select_stored_gst(const Product& p) {
    int gst_row = p.tax_rate_id ? tax_combo->findData(qlonglong(*p.tax_rate_id)) : -1;
    // Suppose the stored rate's id is no longer listed and the product has 18 percent: the first
    // row with 18 is taken. With 0 percent the search ends at the blank row, which holds 0.0.
    if (gst_row < 0) {
        for (int i = 0; i < tax_combo->count(); ++i)
            if (tax_combo->itemData(i, kPctRole).toDouble() == p.tax_percentage) {
                gst_row = i;
                break;
            }
    }
    // Turns "not found", -1, into the blank row.
    tax_combo->setCurrentIndex(std::max(gst_row, 0));
}

void ProductFormView::show_stored_units(const std::vector<ProductMultiUnit>& units) {
    const QString base_name = base_unit_combo->currentText().trimmed();
    for (const auto& m : units) {
        // The form is the parent just for now: inserting the row into the layout moves it under
        // the scrolled widget.
        auto* row = new MultiUnitRowWidget(units_list, base_name, this);
        const int unit_row = row->unit_combo->findData(qlonglong(m.unit_id));
        row->unit_combo->setCurrentIndex(unit_row >= 0 ? unit_row : 0);
        row->conversion_input->setText(products::number_text(m.conversion_rate));
        row->rate_input->setText(products::number_text(m.sale_rate));
        row->update_helper_text();
        place_row(row);
        // Connected only now, so the stored rates stay as stored.
        connect_row(row);
    }
}

// The row goes under the others; Tab reaches it after the last row (the first after Add Unit), not
// after the form's buttons, where a widget made later would stand.
void ProductFormView::place_row(MultiUnitRowWidget* row) {
    // Read before the row joins the list, while back() is still the previous row. For a second row
    // the chain runs from the first row's Remove button to the new unit, conversion, rate and
    // Remove button.
    QWidget* before = multi_unit_rows.empty() ? static_cast<QWidget*>(add_unit_btn) : multi_unit_rows.back()->remove_btn;
    // The layout's last item is the stretch, so count() - 1 is the place just above it. With two
    // rows there are three items, and the new row goes in at index 2.
    units_layout->insertWidget(units_layout->count() - 1, row);
    multi_unit_rows.push_back(row);
    for (QWidget* field : std::initializer_list<QWidget*>{row->unit_combo, row->conversion_input, row->rate_input,
                                                          row->remove_btn}) {
        setTabOrder(before, field);
        before = field;
    }
}

void ProductFormView::connect_row(MultiUnitRowWidget* row) {
    // Qt drops these connections when the row is destroyed, so the captured pointer does not
    // outlive it here.
    connect(row, &MultiUnitRowWidget::conversion_changed, this, [this, row] { recalculate_multi_unit_rate(row); });
    // A rate typed by hand changes the hints and nothing else; it stands until the sale rate or
    // this row's conversion changes.
    connect(row->rate_input, &QLineEdit::textChanged, this, &ProductFormView::update_all_ex_gst);
    connect(row, &MultiUnitRowWidget::removed, this, &ProductFormView::remove_multi_unit_row);
}

MultiUnitRowWidget* ProductFormView::add_multi_unit_row() {
    auto* row = new MultiUnitRowWidget(units_list, base_unit_combo->currentText().trimmed(), this);
    place_row(row);
    connect_row(row);
    // Runs after place_row because the hints are refreshed by walking multi_unit_rows, which must
    // already hold the new row.
    recalculate_multi_unit_rate(row);
    return row;
}

void ProductFormView::remove_multi_unit_row(QWidget* row) {
    auto it = std::find(multi_unit_rows.begin(), multi_unit_rows.end(), row);
    // A row that has left the list already is ignored, so a repeated signal does not schedule its
    // deletion twice.
    if (it == multi_unit_rows.end()) return;
    multi_unit_rows.erase(it);
    units_layout->removeWidget(row);
    row->hide();
    // The call comes from a click on the row's own button, so deleting the row directly would
    // destroy the sender while its signal is still running.
    row->deleteLater();
}

// Gives the id and percentage of the chosen GST row together, so the two cannot come from
// different rows.
std::pair<std::optional<qint64>, double> ProductFormView::gst_choice() const {
    const int i = tax_combo->currentIndex();
    // The box has no current row while load_lookups empties it, and its index signal leads here
    // through update_all_ex_gst; that counts as no GST.
    if (i < 0) return {std::nullopt, 0.0};
    return {id_of(tax_combo->itemData(i, Qt::UserRole)), tax_combo->itemData(i, kPctRole).toDouble()};
}

void ProductFormView::recalculate_all_multi_unit_rates() {
    const QString base = sale_rate_input->text();
    for (auto* row : multi_unit_rows) row->calculate_rates(base);
    // Needed even with no unit rows, since the hint under the sale rate itself must follow the new
    // text.
    update_all_ex_gst();
}

void ProductFormView::recalculate_multi_unit_rate(MultiUnitRowWidget* row) {
    row->calculate_rates(sale_rate_input->text());
    update_all_ex_gst();
}

// Recomputes the hints from the texts now in the fields, so it can be called at will. By the
// formula in the tooltips, a rate of 118 at 18 percent GST is 100 without it. It writes just to
// labels, so it sets off no further recalculation.
void ProductFormView::update_all_ex_gst() {
    const double pct = gst_choice().second;
    sale_hint->setText(products::ex_gst_hint(sale_rate_input->text(), pct));
    purchase_hint->setText(products::ex_gst_hint(purchase_rate_input->text(), pct));
    for (auto* row : multi_unit_rows) row->update_ex_gst(pct);
}

// Changes names only: the unit rows keep their conversions and rates, which from now on are read
// against the new unit. Pcs shows as "(Pcs)" beside the opening stock, an empty name as "(base
// unit)".
void ProductFormView::on_base_unit_changed(const QString& text) {
    const QString name = text.trimmed();
    opening_unit_label->setText(QStringLiteral("(%1)").arg(name.isEmpty() ? QStringLiteral("base unit") : name));
    for (auto* row : multi_unit_rows) row->update_base_unit(name);
}

std::optional<qint64> ProductFormView::get_combo_data(QComboBox* combo) {
    const QString shown = combo->currentText().trimmed();
    const int current = combo->currentIndex();
    // The row the user chose carries the record's id; names may repeat, so they are matched only
    // when the shown text is not that row's.
    if (current >= 0 && MUIComboBox::without_stock_tail(combo->itemText(current)).trimmed() == shown)
        return id_of(combo->itemData(current));
    // Say two categories are named Paint, ids 3 and 8, and the user picked the second: the check
    // above returns 8, while this search would stop at 3. It serves text that differs from the
    // current row's; with no exact match, case included, the result is no id.
    const int row = combo->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return row >= 0 ? id_of(combo->itemData(row)) : std::nullopt;
}

void ProductFormView::show_error(const QString& message) {
    error_label->setText(message);
    error_label->show();
}

// Gathers the form into one input and lets products::save_product judge it. Numbers go over as
// typed, so a bad one is not turned into 0 here.
void ProductFormView::save_product() {
    products::ProductInput in;
    in.name = name_input->text();
    in.code = code_input->text();
    in.base_unit_id = get_combo_data(base_unit_combo);
    in.category_id = get_combo_data(category_combo);
    in.product_company_id = get_combo_data(company_combo);
    in.sale_rate_text = sale_rate_input->text();
    in.purchase_rate_text = purchase_rate_input->text();
    in.mrp_text = mrp_input->text();
    in.hsn_code = hsn_input->text();
    // Read by row rather than through get_combo_data, because the percentage is needed along with
    // the id.
    std::tie(in.tax_rate_id, in.tax_pct) = gst_choice();
    if (warehouse_enabled) in.warehouse_id = get_combo_data(warehouse_combo);
    // Sent when editing too, although the field is read-only then and holds the stored quantity.
    in.opening_stock_text = opening_stock_input->text();
    // The list order is the order on screen, so the units are handed over as the user sees them.
    for (auto* row : multi_unit_rows)
        in.multi_units.push_back({get_combo_data(row->unit_combo), row->conversion_input->text(), row->rate_input->text()});
    products::SaveResult r;
    try {
        r = products::save_product(in, current_product_id, company_id, current_user);
    } catch (const database::DbError& e) {
        qWarning() << "Saving the product failed:" << e.what();
        show_error(QStringLiteral("The product could not be saved. Please try again."));
        return;
    }
    // An exception means the database failed and gets a general message, with the details logged;
    // a result that is not ok brings its own text for the user. Either way the form keeps what was
    // typed, ready for another try.
    if (!r.ok) {
        show_error(r.message);
        return;
    }
    // Raised just on success. The form is not reset here; the next load_product does that.
    emit save_success();
}

}  // namespace orva::views
