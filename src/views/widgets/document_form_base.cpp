/*
 * Builds the page shared by the document forms and keeps its lines, totals and schemes in step.
 * load_lookups fills the switches, caches and product model from which the rows are then made, so
 * it comes before the first row. Each row's signals lead back here: a change runs
 * recalculate_totals, which reads all rows and the footer afresh and writes the two total labels.
 * line_rows and rows_layout hold the same rows in the same order, and code that moves one must
 * move the other. Rows cleared for a new document are hidden and reused while the settings and
 * warehouses they were built for still hold.
 */
#include "views/widgets/document_form_base.h"
#include "views/widgets/form_parts.h"

#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/sales/schemes.h"
#include "views/shell/dialogs.h"
#include "views/shell/unsaved_changes.h"
#include "views/widgets/clickable_date_edit.h"
#include "views/widgets/mui_combo_box.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace orva::views {
namespace {

QLabel* column_header(const QString& text, int width, QWidget* parent, Qt::Alignment align = Qt::AlignLeft) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("form_label"));
    if (width > 0) label->setFixedWidth(width);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

// The caption goes to grid row 0 and the edit to row 1; insert_footer_field relies on these two
// rows when it shifts columns. The width is set here so that the fields line up.
QLineEdit* footer_field(QGridLayout* grid, int column, const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("form_label"));
    auto* edit = new QLineEdit(QStringLiteral("0"), parent);
    edit->setFixedWidth(140);
    grid->addWidget(label, 0, column);
    grid->addWidget(edit, 1, column);
    return edit;
}

// What a row was built for (settings and warehouses); a kept row serves only the same.
const char* const kRowArrangement = "orva_row_arrangement";

// Set on the row itself, over the look it inherits from rows_frame, so setting an empty style
// sheet later brings the normal look back.
const QString DRAGGED_STYLE =
    QStringLiteral("QWidget#line_row { background: #dbeafe; border: 2px dashed #3b82f6; border-radius: 4px; }");

}  // namespace

// The order of the calls matters. build_page_body makes page_ and body_, which the next steps use
// as parent and layout; the column headers must exist before build_line_grid places them; and
// connect_controls needs the footer fields and buttons that build_dock makes.
DocumentFormBase::DocumentFormBase(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(build_page_body(), 1);
    build_title_line();
    build_header_card();
    build_products_line();
    build_column_headers();
    build_line_grid();
    outer->addWidget(build_dock());
    connect_controls();
    show_column_switches();
}

QWidget* DocumentFormBase::build_page_body() {
    auto* page_scroll = new QScrollArea(this);
    page_scroll->setFrameShape(QFrame::NoFrame);
    page_scroll->setWidgetResizable(true);
    page_ = new QWidget(page_scroll);
    body_ = new QVBoxLayout(page_);
    body_->setContentsMargins(12, 12, 12, 12);
    body_->setSpacing(10);
    page_scroll->setWidget(page_);
    return page_scroll;
}

void DocumentFormBase::build_title_line() {
    auto* head = new QHBoxLayout();
    back_btn = new QPushButton(QStringLiteral("< Back"), page_);
    // At least the given size; wider where the program's style needs room for the text.
    back_btn->setMinimumSize(65, 24);
    small_button_look(back_btn);
    title_label = new QLabel(page_);
    title_label->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    head->addWidget(back_btn);
    head->addWidget(title_label);
    head->addStretch();
    body_->addLayout(head);
}

void DocumentFormBase::build_header_card() {
    header_card = new QFrame(page_);
    header_card->setObjectName(QStringLiteral("card"));
    header_fields = new QGridLayout(header_card);
    header_fields->setContentsMargins(12, 12, 12, 12);
    header_fields->setHorizontalSpacing(16);
    body_->addWidget(header_card);
}

void DocumentFormBase::build_products_line() {
    auto* products_line = new QHBoxLayout();
    auto* products_title = new QLabel(QStringLiteral("Products"), page_);
    products_title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    add_btn = new QPushButton(QStringLiteral("+ Add"), page_);
    add_btn->setObjectName(QStringLiteral("primary_btn"));
    add_btn->setMinimumSize(65, 24);
    products_line->addWidget(products_title);
    products_line->addStretch();
    products_line->addWidget(add_btn);
    body_->addLayout(products_line);
}

// Each header with a width above zero is fixed to it, so its minimumWidth is the width of its
// column. fit_line_grid and one_line_width calculate with these minimum widths, and a header
// without a fixed width would spoil their sums.
void DocumentFormBase::build_column_headers() {
    auto* headers = column_headers = new QHBoxLayout();
    headers->setContentsMargins(0, 0, 0, 0);
    headers->setSpacing(8);
    using namespace row_widths;
    const auto add = [&](QLabel* label) {
        headers->addWidget(label);
        return label;
    };
    product_header = add(column_header(QStringLiteral("Product Name *"), PRODUCT, page_));
    batch_header = add(column_header(QStringLiteral("Batch No"), BATCH, page_));
    stock_header = add(column_header(QStringLiteral("Available Stock"), STOCK, page_));
    add(column_header(QStringLiteral("Unit *"), UNIT, page_));
    add(column_header(QStringLiteral("Qty *"), QTY, page_));
    add(column_header(QStringLiteral("Rate *"), RATE, page_));
    add(column_header(QStringLiteral("Disc %"), DISC, page_));
    warehouse_header = add(column_header(QStringLiteral("Warehouse"), WAREHOUSE, page_));
    scheme_pct_header = add(column_header(QStringLiteral("Sch %"), SCHEME, page_));
    scheme_pct_header->setStyleSheet(QStringLiteral("font-size: 11px; color: #003399;"));
    scheme_flat_header = add(column_header(QStringLiteral("Sch Flat"), SCHEME, page_));
    scheme_flat_header->setStyleSheet(QStringLiteral("font-size: 11px; color: #990033;"));
    add(column_header(QStringLiteral("Tax"), GST, page_, Qt::AlignHCenter));
    add(column_header(QStringLiteral("Total"), TOTAL, page_, Qt::AlignRight));
    // An untitled header keeps the room of two buttons and a gap of 8 at the end of the line.
    add(column_header(QString(), 2 * BUTTON + 8, page_));
    headers->addStretch();
    // These are the columns that move under the others when the window is too narrow for one line.
    second_line_headers = {batch_header, stock_header, warehouse_header};
    // Holds only a stretch until set_two_line_rows moves headers into it. It gets its place in the
    // page when build_line_grid adds it.
    second_headers_ = new QHBoxLayout();
    second_headers_->setSpacing(headers->spacing());
    second_headers_->addStretch();
}

// Nests two scroll areas: the outer one moves headers and rows sideways together, so that titles
// stay over their columns, and the inner one from build_rows_area moves the rows up and down while
// the headers stay in sight.
void DocumentFormBase::build_line_grid() {
    lines_area = new QScrollArea(page_);
    lines_area->setObjectName(QStringLiteral("line_grid"));
    lines_area->setFrameShape(QFrame::NoFrame);
    lines_area->setWidgetResizable(true);
    lines_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lines_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lines_ = new QWidget(lines_area);
    lines_->setObjectName(QStringLiteral("line_grid_body"));
    lines_->setStyleSheet(QStringLiteral("QWidget#line_grid_body { background: transparent; }"));
    auto* lines_layout = new QVBoxLayout(lines_);
    lines_layout->setContentsMargins(0, 0, 0, 0);
    lines_layout->setSpacing(body_->spacing());
    auto* headers = new QVBoxLayout();
    headers->setSpacing(4);
    headers->addLayout(column_headers);
    headers->addLayout(second_headers_);
    lines_layout->addLayout(headers);
    lines_layout->addWidget(build_rows_area());
    lines_area->setWidget(lines_);
    // The lines take the height the page has left, so every row the area can hold is seen whole and
    // the rest are reached by its own scrolling.
    body_->addWidget(lines_area, 1);
    // Both filters feed fit_line_grid through eventFilter: the viewport tells of a new width, and
    // the grid body of contents that need another size.
    lines_area->viewport()->installEventFilter(this);
    lines_->installEventFilter(this);
}

QScrollArea* DocumentFormBase::build_rows_area() {
    rows_scroll = new QScrollArea(lines_);
    rows_scroll->setFrameShape(QFrame::NoFrame);
    rows_scroll->setWidgetResizable(true);
    rows_scroll->setMaximumHeight(644);
    rows_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rows_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rows_frame = new QFrame(rows_scroll);
    rows_frame->setObjectName(QStringLiteral("rows_frame"));
    rows_frame->setStyleSheet(QStringLiteral("QFrame#rows_frame { background: transparent; }") +
                              DocumentLineRow::row_style_sheet());
    rows_layout = new QVBoxLayout(rows_frame);
    rows_layout->setContentsMargins(0, 0, 0, 0);
    rows_layout->setSpacing(0);
    // This stretch keeps a few rows at the top and must stay the last item: add_item_row inserts
    // just before it, at count() - 1, and _finish_row_drag counts on the rows starting at index 0.
    rows_layout->addStretch();
    rows_scroll->setWidget(rows_frame);
    return rows_scroll;
}

QFrame* DocumentFormBase::build_dock() {
    auto* dock = new QFrame(this);
    dock->setObjectName(QStringLiteral("bottom_dock"));
    dock->setStyleSheet(QStringLiteral("QFrame#bottom_dock { background: transparent; }"));
    // The dock keeps its full height; the rows above it scroll.
    dock->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    dock_layout = new QVBoxLayout(dock);
    dock_layout->setContentsMargins(12, 0, 12, 12);
    dock_layout->addWidget(build_totals_card(dock));
    dock_layout->addLayout(build_buttons(dock));
    return dock;
}

QFrame* DocumentFormBase::build_totals_card(QWidget* dock) {
    auto* totals_card = new QFrame(dock);
    totals_card->setObjectName(QStringLiteral("card"));
    // The amounts on one line and the summary under them, right-aligned: side by side they need more
    // than the window's width.
    auto* totals_rows = new QVBoxLayout(totals_card);
    totals_rows->setSpacing(4);
    auto* totals = new QHBoxLayout;
    totals_rows->addLayout(totals);
    footer_amounts = new QWidget(totals_card);
    auto* footer = footer_fields = new QGridLayout(footer_amounts);
    footer->setContentsMargins(0, 0, 0, 0);
    mdisc_input = footer_field(footer, 0, QStringLiteral("Manual Discount"), footer_amounts);
    prev_input = footer_field(footer, 1, QStringLiteral("Previous Balance"), footer_amounts);
    charges_input = footer_field(footer, 2, QStringLiteral("Additional Charges"), footer_amounts);
    paid_input = footer_field(footer, 3, QStringLiteral("Paid Amount"), footer_amounts);
    totals->addWidget(footer_amounts);
    totals->addStretch();
    auto* summary = new QVBoxLayout();
    summary->setSpacing(2);
    subtotal_lbl = new QLabel(totals_card);
    subtotal_lbl->setStyleSheet(QStringLiteral("font-size: 12px; color: #495057;"));
    grand_total_lbl = new QLabel(totals_card);
    grand_total_lbl->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    summary->addWidget(subtotal_lbl, 0, Qt::AlignRight);
    summary->addWidget(grand_total_lbl, 0, Qt::AlignRight);
    totals_rows->addLayout(summary);
    return totals_card;
}

QHBoxLayout* DocumentFormBase::build_buttons(QWidget* dock) {
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    apply_schemes_btn = new QPushButton(QStringLiteral("Apply Schemes"), dock);
    apply_schemes_btn->setObjectName(QStringLiteral("secondary_btn"));
    apply_schemes_btn->setStyleSheet(QStringLiteral("color: #003399; border-color: #003399; font-weight: bold;"));
    apply_schemes_btn->setToolTip(QStringLiteral("Match and apply active schemes to all product rows"));
    // Hidden until _update_scheme_ui_visibility has read whether schemes are switched on.
    apply_schemes_btn->setVisible(false);
    cancel_btn = new QPushButton(QStringLiteral("Cancel"), dock);
    cancel_btn->setObjectName(QStringLiteral("secondary_btn"));
    save_btn = new QPushButton(dock);
    save_btn->setObjectName(QStringLiteral("primary_btn"));
    save_btn->setDefault(true);
    save_btn->setAutoDefault(true);
    buttons->addWidget(apply_schemes_btn);
    buttons->addWidget(cancel_btn);
    buttons->addWidget(save_btn);
    return buttons;
}

void DocumentFormBase::connect_controls() {
    // The chain runs through the footer fields in the order they appear and ends on the save
    // button.
    setTabOrder(mdisc_input, prev_input);
    setTabOrder(prev_input, charges_input);
    setTabOrder(charges_input, paid_input);
    setTabOrder(paid_input, save_btn);

    connect(back_btn, &QPushButton::clicked, this, &DocumentFormBase::cancelled);
    connect(cancel_btn, &QPushButton::clicked, this, &DocumentFormBase::cancelled);
    connect(add_btn, &QPushButton::clicked, this, [this] { add_item_row(); });
    connect(apply_schemes_btn, &QPushButton::clicked, this, &DocumentFormBase::_apply_schemes);
    // A footer edit takes the same way as a row change, so the labels follow each keystroke.
    for (QLineEdit* e : {mdisc_input, prev_input, charges_input, paid_input})
        connect(e, &QLineEdit::textChanged, this, [this] { recalculate_totals(); });
}

void DocumentFormBase::show_column_switches() {
    batch_header->setVisible(batch_system_enabled);
    stock_header->setVisible(effective_stock_column());
    warehouse_header->setVisible(warehouse_enabled);
    scheme_pct_header->setVisible(false);
    scheme_flat_header->setVisible(false);
}

// Reads everything in one call and then brings switches, caches, headers, picker model and scheme
// columns up to date in that order. Without an id the form keeps its present company. A failed
// read is logged and shown to the user, and the method carries on with the lookups it started
// with.
void DocumentFormBase::load_lookups(std::optional<qint64> company) {
    if (company) company_id = *company;
    sales::DocumentLookups lookups;
    try {
        lookups = read_lookups();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not read the form's lookups: %s\n", e.what());
        dialogs::warning(this, QStringLiteral("Error"), QStringLiteral("The company's data could not be read."));
    }
    const auto& st = lookups.settings;
    // When there are no settings the batch column counts as on and the other switches as off.
    warehouse_enabled = st ? st->warehouse_enabled : false;
    show_stock_column = st ? st->show_stock_column : false;
    batch_system_enabled = st ? st->batch_system_enabled : true;
    _schemes_enabled_cache = st ? st->schemes_enabled : false;
    products_list = lookups.products;
    _unit_cache = std::move(lookups.units);
    _mu_cache = std::move(lookups.further_units);
    _warehouse_cache = std::move(lookups.warehouses);
    // The texts are kept only if the column is on and the form lists stock; otherwise the map is
    // emptied, and the picker's texts carry no stock.
    product_stock_map = show_stock_column && lists_stock() ? std::move(lookups.stock_texts) : QHash<qint64, QString>();

    batch_header->setVisible(batch_system_enabled);
    stock_header->setVisible(effective_stock_column());
    warehouse_header->setVisible(warehouse_enabled);

    // The picker's model is built again only when the products or the stock texts shown in it changed.
    const QString stamp = lookups.masters_stamp.isEmpty() || !product_stock_map.isEmpty() ? QString() : lookups.masters_stamp;
    // An empty stamp forces a rebuild. It is empty when the lookups bring none and whenever stock
    // texts are present, since stock can change while the products stay the same. So a form with
    // stock texts rebuilds at each load, and one without them keeps model and display map as long
    // as the stamp is equal.
    if (!_shared_product_model || stamp.isEmpty() || stamp != _product_model_stamp) {
        // Rows keep a pointer to the model until they go; the old one goes after them.
        if (_shared_product_model) _shared_product_model->deleteLater();
        _shared_product_model = new QStandardItemModel(0, 1, this);
        _product_display_map.clear();
        QList<QStandardItem*> items;
        items.reserve(qsizetype(products_list->size()) + 1);
        // The first entry is blank, so products start at model row 1 and the picker can show that
        // nothing is chosen.
        items << new QStandardItem(QString());
        for (const Product& p : *products_list) {
            const QString text = sales::product_display_text(p, product_stock_map.value(*p.id));
            _product_display_map.insert(*p.id, text);
            auto* item = new QStandardItem(text);
            item->setData(qlonglong(*p.id), Qt::UserRole);
            items << item;
        }
        // Appending the whole list at once makes the model announce one insertion and not one for
        // each product.
        _shared_product_model->invisibleRootItem()->appendRows(items);
        _product_model_stamp = stamp;
    }
    // Units, further units and warehouses have been moved out of the lookups by now, so the hook
    // has to read them from the form's caches.
    lookups_loaded(lookups);
    _update_scheme_ui_visibility();
}

void DocumentFormBase::add_header_field(int column, const QString& caption, QWidget* field) {
    auto* label = new QLabel(caption, header_card);
    label->setObjectName(QStringLiteral("form_label"));
    header_fields->addWidget(label, 0, column);
    header_fields->addWidget(field, 1, column);
}

QDateEdit* DocumentFormBase::header_date_field() {
    auto* edit = new QDateEdit(header_card);
    bound_dates(edit);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    edit->setFixedWidth(130);
    edit->setDate(clock::today());
    return edit;
}

// Sends Tab from the last header field to the first row's product. The key may arrive at the field
// or at a child of it, such as its inner edit line, so both are accepted. A plain Tab is swallowed
// even when there are no rows; other keys and Shift+Tab return false and go their usual way.
bool DocumentFormBase::tab_into_rows(QObject* watched, QEvent* event, QWidget* last) {
    if (event->type() != QEvent::KeyPress || !(watched == last || watched->parent() == last)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Tab || (key->modifiers() & Qt::ShiftModifier)) return false;
    if (!line_rows.isEmpty()) {
        QPointer<DocumentLineRow> first = line_rows.first();
        // The focus moves once the key event is over. The guarded pointer covers a row that is
        // gone by then.
        QTimer::singleShot(0, this, [first] {
            if (first) first->product_combo->setFocus(Qt::TabFocusReason);
        });
    }
    return true;
}

DocumentLineRow* DocumentFormBase::add_stored_row(qint64 product_id, qint64 unit_id, std::optional<qint64> warehouse_id,
                                                  const sales::LineMoney& m) {
    DocumentLineRow* row = add_item_row();
    fill_stored_row(row, product_id, unit_id, warehouse_id, m.qty, m.rate, m.disc_pct, &plain_decimal);
    // A scheme value of zero is not written, so the field keeps what a fresh row shows.
    if (m.scheme_disc_pct != 0.0) row->sch_disc_input->setText(general_text(m.scheme_disc_pct));
    if (m.scheme_flat_amt != 0.0) row->sch_flat_input->setText(fmt2(m.scheme_flat_amt));
    // fill_stored_row totalled the row before the scheme discounts were in, so it is totalled
    // again.
    row->update_row_total();
    return row;
}

// While this object lives, recalculate_totals returns at once and the rows' container is hidden,
// so filling many lines costs neither a total nor a repaint for each. isHidden is asked and not
// isVisible, because a form that is not on screen yet must get its container back too.
DocumentFormBase::FillingStoredLines::FillingStoredLines(DocumentFormBase& form)
    : form_(form), rows_shown_(!form.rows_scroll->widget()->isHidden()) {
    form_._batch_loading = true;
    if (rows_shown_) form_.rows_scroll->widget()->hide();
}

// The totals are not caught up here: whoever fills the lines calls recalculate_totals once this
// object is gone. One guard at a time, since the end of an inner one would clear the flag for the
// outer.
DocumentFormBase::FillingStoredLines::~FillingStoredLines() {
    form_._batch_loading = false;
    if (rows_shown_) form_.rows_scroll->widget()->show();
}

sales::DocumentLookups DocumentFormBase::read_lookups() { return sales::load_document_lookups(company_id); }

QLineEdit* DocumentFormBase::insert_footer_field(int column, const QString& caption) {
    // Works from the last column down so that no field lands on one still to be moved. Inserting
    // at 1 into columns 0 to 3 moves 3 to 4, 2 to 3 and 1 to 2, and the new field then takes 1.
    for (int c = footer_fields->columnCount() - 1; c >= column; --c)
        for (int r = 0; r < 2; ++r)
            if (QLayoutItem* item = footer_fields->itemAtPosition(r, c)) {
                QWidget* w = item->widget();
                footer_fields->removeWidget(w);
                footer_fields->addWidget(w, r, c + 1);
            }
    QWidget* parent = mdisc_input->parentWidget();
    QLineEdit* edit = footer_field(footer_fields, column, caption, parent);
    connect(edit, &QLineEdit::textChanged, this, [this] { recalculate_totals(); });
    return edit;
}

// Keeps "no entry" apart from an entry whose text is empty: the first gives nullopt, the second an
// empty string.
std::optional<QString> DocumentFormBase::owner_stock_text(qint64 product_id) const {
    auto it = product_stock_map.constFind(product_id);
    if (it == product_stock_map.constEnd()) return std::nullopt;
    return *it;
}

std::optional<qint64> DocumentFormBase::party_type_for_schemes() const {
    const auto party = selected_party_id();
    if (!party) return std::nullopt;
    return sales::customer_type_of(company_id, *party);
}

// Cuts the connections from every descendant to this form, including the lambdas that have the
// form as their context. After it, children that signal while they are being destroyed no longer
// reach the form's methods.
void DocumentFormBase::detach_children() {
    for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
}

QWidget* DocumentFormBase::rows_parent() const { return rows_scroll->widget(); }

// Hands out pointers to the form's own caches, so the form must outlive its rows. The caches are
// refilled in place and their addresses stay good, but the model may be replaced by load_lookups,
// which is why a reused row is given this set again.
RowCaches DocumentFormBase::row_caches() {
    return {_shared_product_model, &_unit_cache, &_mu_cache, &_warehouse_cache};
}

// Run once for a row, when it is created. A spare row keeps its connections, and wiring it again
// would handle each signal twice.
void DocumentFormBase::wire_row(DocumentLineRow* row) {
    row->setObjectName(QStringLiteral("line_row"));
    // Without this attribute a plain QWidget subclass does not paint the background of its style
    // sheet, and the drag marks would not fill the row.
    row->setAttribute(Qt::WA_StyledBackground, true);
    connect(row, &DocumentLineRow::changed, this, &DocumentFormBase::recalculate_totals);
    connect(row, &DocumentLineRow::removed, this, &DocumentFormBase::remove_item_row);
    connect(row, &DocumentLineRow::tab_out, this, &DocumentFormBase::on_row_tab_out);
    connect(row, &DocumentLineRow::tab_to_footer, this, &DocumentFormBase::focus_footer);
    connect(row, &DocumentLineRow::navigate_vertical, this, &DocumentFormBase::on_row_navigate_vertical);
}

// A layout request arrives when the grid's contents change their size needs, for example when a
// column is shown or hidden. The event itself is passed on in any case.
bool DocumentFormBase::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == lines_area->viewport() && event->type() == QEvent::Resize) ||
        (watched == lines_ && event->type() == QEvent::LayoutRequest))
        fit_line_grid();
    return QWidget::eventFilter(watched, event);
}

// Settles in turn whether rows take one line or two, how wide the product column is, and how wide
// and high the grid is. The split comes first because it changes the width the other columns need.
void DocumentFormBase::fit_line_grid() {
    constexpr int kLeastProduct = 220;
    // Taken once, before the column is ever narrowed; read later, the narrowed width would pass
    // for the full one and the column could not grow back. Zero means not taken yet.
    if (!product_full_) product_full_ = product_header->minimumWidth();  // as the form set it
    const int least = std::min(kLeastProduct, product_full_);
    // The room less what the rows' own scroll bar may take.
    const int room = lines_area->viewport()->width() - rows_scroll->verticalScrollBar()->sizeHint().width();
    // Asks with the narrowest product column, so the product gives up width before anything moves
    // to a second line.
    set_two_line_rows(one_line_width(least) > room);
    // The other columns of the first line and the spacing between them.
    const int others = column_headers->minimumSize().width() - product_header->minimumWidth();
    // After the split, with 740 for the others and a full width of 300, a room of 1000 gives the
    // product 260 and a room of 1100 gives 300. A room of 900 leaves 160, which is raised to 220,
    // and the grid then scrolls sideways.
    const int width = std::clamp(room - others, least, product_full_);
    // Resizing the header posts another layout request, which leads back here. Changing widths
    // only when they differ lets this come to rest; the minimum width of the grid below is treated
    // the same way.
    if (width != product_header->minimumWidth()) {
        product_header->setFixedWidth(width);
        for (DocumentLineRow* row : line_rows) row->set_product_width(width);
    }
    // Indents the second line by the product column and one gap, so its headers start under the
    // column after the product.
    second_headers_->setContentsMargins(width + column_headers->spacing(), 0, 0, 0);
    // The grid is as wide as its widest part, the rows or the headers, and scrolls sideways beyond the view.
    const int grid_width = lines_->layout()->minimumSize().width();
    if (lines_->minimumWidth() != grid_width) lines_->setMinimumWidth(grid_width);
    const bool sideways = grid_width > lines_area->viewport()->width();
    const int bar = sideways ? lines_area->horizontalScrollBar()->sizeHint().height() : 0;
    const int headers_high = column_headers->sizeHint().height();
    const int spacing = lines_->layout()->spacing();
    // The height of the sideways bar is added to both limits, or the bar would cover part of the
    // last row when it appears.
    lines_area->setMinimumHeight(lines_->minimumSizeHint().height() + bar);
    lines_area->setMaximumHeight(headers_high + spacing + rows_scroll->maximumHeight() + bar);
}

// Gives the width of a single line even while the rows are split, so the answer does not depend on
// the present state and the layout does not flip back and forth. With a first line of 700 holding
// a product column of 260, asking for 220 gives 660; split-off headers of 90 and 100, each with a
// gap of 8, bring it to 866.
int DocumentFormBase::one_line_width(int product) const {
    int width = column_headers->minimumSize().width() - product_header->minimumWidth() + product;
    if (two_line_rows_)
        for (QWidget* header : second_line_headers)
            if (!header->isHidden()) width += header->minimumWidth() + column_headers->spacing();
    return width;
}

void DocumentFormBase::set_two_line_rows(bool two) {
    if (two == two_line_rows_) return;
    // The order is saved before the first move, because afterwards the headers are spread over two
    // layouts and neither holds it.
    if (header_order_.isEmpty()) header_order_ = layout_widgets(column_headers);
    two_line_rows_ = two;
    place_on_lines(column_headers, second_headers_, header_order_, second_line_headers, two);
    for (DocumentLineRow* row : line_rows) row->set_two_lines(two);
}

// Reuses a spare row if one fits and builds and wires a new one otherwise. Both kinds then take
// the same steps, as switches, line split and product width may have changed since a spare was put
// away.
DocumentLineRow* DocumentFormBase::add_item_row() {
    DocumentLineRow* row = take_spare_row();
    if (!row) {
        row = create_row();
        row->setProperty(kRowArrangement, row_arrangement());
        wire_row(row);
    }
    ready_row(row);
    row->sch_disc_input->setVisible(_schemes_enabled_cache);
    row->sch_flat_input->setVisible(_schemes_enabled_cache);
    row->set_two_lines(two_line_rows_);
    // Before the first fit the header still has the width the form gave it, so the row can keep
    // its own.
    if (product_full_) row->set_product_width(product_header->minimumWidth());
    // Just before the closing stretch, which puts it after the last row, as append does in
    // line_rows.
    rows_layout->insertWidget(rows_layout->count() - 1, row);
    if (row->isHidden()) row->show();
    line_rows.append(row);
    recalculate_totals();
    return row;
}

// Builds the key that decides whether a kept row may be used again. With warehouses on, stock off,
// batches on and a warehouse 3 called Main it reads "1/0/1/3:Main"; renaming that warehouse
// changes the key and retires the rows built under the old name.
QString DocumentFormBase::row_arrangement() const {
    QString out = QStringLiteral("%1/%2/%3").arg(warehouse_enabled).arg(effective_stock_column()).arg(batch_system_enabled);
    for (const auto& [id, name] : _warehouse_cache) out += QStringLiteral("/%1:%2").arg(id).arg(name);
    return out;
}

DocumentLineRow* DocumentFormBase::take_spare_row() {
    if (spare_rows_.isEmpty()) return nullptr;
    const QString arrangement = row_arrangement();
    // Looking at the first spare is enough, since keep_spare_rows holds rows of a single
    // arrangement. A missing product model also rules out reuse.
    if (spare_rows_.first()->property(kRowArrangement).toString() != arrangement || !_shared_product_model) {
        drop_spare_rows();  // built for other settings or warehouses
        return nullptr;
    }
    DocumentLineRow* row = spare_rows_.takeFirst();
    // The row may have been put away before the last load, so it gets the present products and
    // caches before it is used.
    row->start_over(products_list, row_caches());
    // Takes back the mark that keep_spare_rows set when the row was put away.
    unsaved_changes::set_left_out(row, false);
    return row;
}

void DocumentFormBase::drop_spare_rows() {
    for (DocumentLineRow* row : std::as_const(spare_rows_)) row->deleteLater();
    spare_rows_.clear();
}

// Hides the rows and keeps those built for the present arrangement, up to 200 in all; the rest are
// deleted. With no spares so far, clearing a document of 250 matching lines keeps 200 and drops
// 50. The caller takes the rows out of the layout and the list.
void DocumentFormBase::keep_spare_rows(const QList<DocumentLineRow*>& rows) {
    constexpr int kMostKept = 200;
    const QString arrangement = row_arrangement();
    // Spares of another arrangement go first, so that the list stays uniform for the check in
    // take_spare_row.
    if (!spare_rows_.isEmpty() && spare_rows_.first()->property(kRowArrangement).toString() != arrangement)
        drop_spare_rows();
    for (DocumentLineRow* row : rows) {
        row->hide();
        if (spare_rows_.size() < kMostKept && _shared_product_model &&
            row->property(kRowArrangement).toString() == arrangement) {
            unsaved_changes::set_left_out(row, true);
            spare_rows_.append(row);
        } else {
            row->deleteLater();
        }
    }
    // Taken again in the order they were built, so that rows keep their order among the page's
    // widgets and in the focus chain.
    const QObjectList& built = rows_layout->parentWidget()->children();
    std::sort(spare_rows_.begin(), spare_rows_.end(),
              [&built](DocumentLineRow* a, DocumentLineRow* b) { return built.indexOf(a) < built.indexOf(b); });
}

// A row taken out singly is deleted and not kept as a spare. deleteLater is needed because the
// call can come from the row's own signal, with its code still on the stack.
void DocumentFormBase::remove_item_row(QWidget* row) {
    auto* line = qobject_cast<DocumentLineRow*>(row);
    if (!line) return;
    // Ends a drag of this very row, so that the drag methods do not use a row about to be deleted.
    if (_drag_row == line) {
        _drag_row = nullptr;
        _drag_target_index = -1;
    }
    rows_layout->removeWidget(line);
    line_rows.removeOne(line);
    line->hide();
    line->deleteLater();
    QTimer::singleShot(50, this, &DocumentFormBase::recalculate_totals);
}

// Empties the grid but leaves the total labels as they are until the next recalculate_totals. The
// rows must be handed over as spares before the list is cleared, because the list is what is
// passed on.
void DocumentFormBase::clear_rows() {
    for (DocumentLineRow* row : std::as_const(line_rows)) rows_layout->removeWidget(row);
    // The rows are kept for the next document rather than built again.
    keep_spare_rows(line_rows);
    line_rows.clear();
    rows_scroll->verticalScrollBar()->setValue(0);  // the next document opens at its first line
    _drag_row = nullptr;
    _drag_target_index = -1;
}

void DocumentFormBase::fill_stored_row(DocumentLineRow* row, qint64 product_id, qint64 unit_id,
                                       std::optional<qint64> warehouse_id, double quantity, double rate, double discount,
                                       QString (*number_text)(double)) {
    // Held while the product, unit and warehouse are set, and released before the figures are
    // written.
    row->_skip_wh_lookup = true;
    row->product_combo->set_pending_selection(product_id, _product_display_map.value(product_id));
    // Runs before the stored unit, warehouse and figures are set, so anything it puts into those
    // fields is replaced by the stored values and not the other way round.
    row->on_product_changed(1);
    {
        QSignalBlocker block(row->unit_combo);
        const int unit_at = row->unit_combo->findData(qlonglong(unit_id));
        // A unit that is no longer in the list leaves the choice made for the product; the
        // warehouse below is treated the same way.
        if (unit_at >= 0) row->unit_combo->setCurrentIndex(unit_at);
    }
    if (warehouse_enabled && warehouse_id) {
        const int wh_at = row->warehouse_combo->findData(qlonglong(*warehouse_id));
        if (wh_at >= 0) row->warehouse_combo->setCurrentIndex(wh_at);
    }
    row->_skip_wh_lookup = false;
    const std::pair<QLineEdit*, double> values[] = {{row->qty_input, quantity}, {row->rate_input, rate}, {row->disc_input, discount}};
    for (const auto& [edit, value] : values) {
        // The edits are silenced so that three new texts do not cause three recalculations; the
        // row is totalled once at the end.
        QSignalBlocker block(edit);
        edit->setText(number_text(value));
    }
    row->update_row_total();
}

// ---- keyboard

void DocumentFormBase::on_row_tab_out(QWidget* row) {
    // Tab at the end of a row goes to the product of the next one. On the last row it adds a row
    // first, so entry can go on without the mouse. A row that is not in the list gives -1 and is
    // ignored.
    const int at = line_rows.indexOf(qobject_cast<DocumentLineRow*>(row));
    if (at < 0) return;
    if (at == line_rows.size() - 1) {
        DocumentLineRow* next = add_item_row();
        QPointer<DocumentLineRow> guard(next);
        QTimer::singleShot(50, this, [guard] {
            if (guard) guard->product_combo->setFocus(Qt::TabFocusReason);
        });
        // The scroll comes after the focus at 50 ms, when the new row has had time to be laid out.
        // Either timer may find the row gone, hence the guards.
        QTimer::singleShot(100, this, [this, guard] {
            if (guard) _scroll_to_row(guard);
        });
    } else {
        QPointer<DocumentLineRow> guard(line_rows[at + 1]);
        QTimer::singleShot(50, this, [guard] {
            if (guard) guard->product_combo->setFocus(Qt::TabFocusReason);
        });
    }
}

void DocumentFormBase::focus_footer(QWidget* row) {
    remove_item_row(row);
    // Ten milliseconds after the recalculation that remove_item_row sets for 50 ms, so the focus
    // moves when the row is gone and the totals are current.
    QTimer::singleShot(60, this, &DocumentFormBase::_focus_mdisc);
}

void DocumentFormBase::_focus_mdisc() {
    mdisc_input->setFocus(Qt::TabFocusReason);
    mdisc_input->selectAll();
}

void DocumentFormBase::on_row_navigate_vertical(QWidget* row, QWidget* field, int direction) {
    auto* from = qobject_cast<DocumentLineRow*>(row);
    const int at = line_rows.indexOf(from);
    const int target = at + direction;
    // The direction is added to the row's index, so -1 from the first row or 1 from the last falls
    // outside the list and leaves the focus where it is.
    if (at < 0 || target < 0 || target >= line_rows.size()) return;
    DocumentLineRow* to = line_rows[target];
    // Moves within the same column, and only between quantity, rate and discount; from another
    // field nothing happens.
    QLineEdit* edit = field == from->qty_input    ? to->qty_input
                      : field == from->rate_input ? to->rate_input
                      : field == from->disc_input ? to->disc_input
                                                  : nullptr;
    if (!edit) return;
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QPointer<DocumentLineRow> guard(to);
    QTimer::singleShot(50, this, [this, guard] {
        if (guard) _scroll_to_row(guard);
    });
}

void DocumentFormBase::_scroll_to_row(QWidget* row) {
    QPointer<QWidget> guard(row);
    // Lets pending layout work run so that a row just added has its real position before the view
    // scrolls to it.
    QApplication::processEvents();
    // The pending work may have disposed of a row that was removed, or of all rows of a reloaded form.
    if (!guard || !line_rows.contains(qobject_cast<DocumentLineRow*>(guard.data()))) return;
    rows_scroll->ensureWidgetVisible(guard, 0, 20);
}

// ---- drag reorder

void DocumentFormBase::clear_drag_marks() {
    for (DocumentLineRow* row : line_rows)
        if (row != _drag_row) row->setStyleSheet(QString());
}

// The target starts as the row's own index, so letting go without moving changes nothing.
void DocumentFormBase::begin_row_drag(DocumentLineRow* row) {
    _drag_row = row;
    _drag_target_index = int(line_rows.indexOf(row));
    row->setStyleSheet(DRAGGED_STYLE);
}

void DocumentFormBase::_update_row_drag(const QPoint& global_pos) {
    if (!_drag_row) return;
    clear_drag_marks();
    const int from = int(line_rows.indexOf(_drag_row));
    // Counts the other rows whose middle is at or above the pointer, which is the index the row
    // will have once it has been taken out and put back. Dragging A in A, B, C, D to below the
    // middle of C counts B and C, so the target is 2 and the order becomes B, C, A, D.
    int target = 0;
    for (DocumentLineRow* row : line_rows) {
        if (row == _drag_row) continue;
        const int middle = row->mapToGlobal(QPoint(0, 0)).y() + row->height() / 2;
        if (middle <= global_pos.y()) ++target;
    }
    _drag_target_index = target;
    if (target != from && target >= 0 && target < line_rows.size()) {
        // The mark sits on the edge where the row will land: above the row at the target when
        // moving up, below it when moving down. In the example of A going to 2, C gets the lower
        // border.
        const QString edge = target < from ? QStringLiteral("border-top") : QStringLiteral("border-bottom");
        line_rows[target]->setStyleSheet(
            QStringLiteral("QWidget#line_row { background: #eff6ff; %1: 3px solid #2563eb; border-radius: 2px; }").arg(edge));
    }
}

void DocumentFormBase::_finish_row_drag() {
    if (!_drag_row) return;
    DocumentLineRow* row = _drag_row;
    // Cleared before the marks are, so that the dragged row loses its look as well and a second
    // call returns at once.
    _drag_row = nullptr;
    clear_drag_marks();
    row->setStyleSheet(QString());
    const int from = int(line_rows.indexOf(row));
    const int target = _drag_target_index;
    if (from >= 0 && target >= 0 && target < line_rows.size() && target != from) {
        // List and layout make the same move. QList::move and removing then inserting both count
        // the target without the moved row, so one index serves both.
        line_rows.move(from, target);
        rows_layout->removeWidget(row);
        rows_layout->insertWidget(target, row);
    }
    _drag_target_index = -1;
}

// ---- totals and schemes

bool DocumentFormBase::_is_intra_state() const {
    try {
        return party_intra_state(selected_party_id());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not read the party's state: %s\n", e.what());
        // A party whose state cannot be read counts as being in the same state, so the totals can
        // still be shown.
        return true;
    }
}

bool DocumentFormBase::party_intra_state(std::optional<qint64> party) const {
    return sales::party_is_intra_state(company_id, party);
}

sales::FooterTexts DocumentFormBase::footer_texts() const {
    return {mdisc_input->text(), prev_input->text(), charges_input->text(), paid_input->text()};
}

// Works from the fields each time and keeps no running sums, so it may be called at any moment and
// as often as needed. During a batch load it does nothing.
void DocumentFormBase::recalculate_totals() {
    if (_batch_loading) return;
    // Asked once for all rows, so that the tax labels, the row figures and the summary rest on the
    // same answer.
    const bool intra = _is_intra_state();
    std::vector<sales::LineMoney> money;
    money.reserve(size_t(line_rows.size()));
    for (DocumentLineRow* row : line_rows) {
        row->update_gst_label(intra);
        money.push_back(row->get_row_financials(intra).money);
    }
    const auto [summary, total] = totals_texts(money, intra);
    subtotal_lbl->setText(summary);
    grand_total_lbl->setText(total);
}

std::pair<QString, QString> DocumentFormBase::totals_texts(const std::vector<sales::LineMoney>& money, bool intra) const {
    // If the footer texts give no amounts, default amounts stand in for all four fields together,
    // and the labels still get a text while the user is typing.
    const sales::FooterAmounts footer = sales::footer_amounts(footer_texts()).value_or(sales::FooterAmounts{});
    std::optional<InvoiceSettings> settings;
    try {
        settings = sales::invoice_settings(company_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not read the settings: %s\n", e.what());
    }
    // Settings that are absent or cannot be read switch TCS off with a rate of 0, and the totals
    // are worked out without it.
    const bool tcs = settings && settings->tcs_enabled;
    const double pct = settings ? settings->tcs_percentage : 0.0;
    const sales::DocumentTotals totals = sales::document_totals(money, footer, tcs, pct);
    return {sales::summary_line(totals, footer, intra, tcs, pct), sales::total_line(totals, footer)};
}

double DocumentFormBase::_get_raw_subtotal() const {
    std::vector<sales::SchemeBase> lines;
    for (DocumentLineRow* row : line_rows) lines.push_back({row->texts(), row->tax_percentage()});
    return sales::raw_subtotal(lines);
}

// Checks the setting and the party first, then matches schemes row by row and writes the discounts
// into the row's scheme fields, from where they enter the totals like typed ones.
void DocumentFormBase::_apply_schemes() {
    if (!sales::schemes_enabled(company_id)) {
        dialogs::information(this, QStringLiteral("Schemes Disabled"),
                             QStringLiteral("Enable Scheme Management in Settings > Invoice Settings first."));
        return;
    }
    const SchemeMessages texts = scheme_messages();
    if (!selected_party_id()) {
        dialogs::warning(this, texts.no_party_title, texts.no_party);
        return;
    }
    try {
        const std::optional<qint64> type = ignore_customer_type() ? std::nullopt : party_type_for_schemes();
        // Taken once before the loop, so every row is matched against the same subtotal and the
        // order of the rows does not matter.
        const double raw = _get_raw_subtotal();
        bool applied = false;
        for (DocumentLineRow* row : line_rows) {
            if (!row->selected_product) continue;
            const Product& p = *row->selected_product;
            const auto schemes =
                sales::get_applicable_schemes(company_id, *p.id, p.category_id, type, raw, ignore_customer_type());
            const auto d = sales::calculate_compound_discounts(schemes);
            const QString tip = sales::build_scheme_tooltip(schemes, d.percentage, d.flat);
            // Written for rows without a match too, so a scheme applied earlier is set back to "0"
            // when it no longer fits.
            row->sch_disc_input->setText(d.percentage == 0.0 ? QStringLiteral("0") : general_text(d.percentage));
            row->sch_flat_input->setText(d.flat == 0.0 ? QStringLiteral("0") : fmt2(d.flat));
            row->sch_disc_input->setToolTip(tip);
            row->sch_flat_input->setToolTip(tip);
            row->update_row_total();
            if (!schemes.empty()) applied = true;
        }
        recalculate_totals();
        // The note about no match appears only if no row at all had a scheme; the note of success
        // is left out when the form supplies no text for it.
        if (!applied)
            dialogs::information(this, QStringLiteral("No Schemes Matched"), texts.no_match);
        else if (!texts.applied.isEmpty())
            dialogs::information(this, QStringLiteral("Schemes Applied"), texts.applied);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Applying schemes failed: %s\n", e.what());
        dialogs::warning(this, QStringLiteral("Error"), QStringLiteral("The schemes could not be read."));
    }
}

// Switches button, headers and row fields together, since a header shown without its fields would
// put the titles out of line with the columns.
void DocumentFormBase::_update_scheme_ui_visibility() {
    const bool on = sales::schemes_enabled(company_id);
    apply_schemes_btn->setVisible(on);
    scheme_pct_header->setVisible(on);
    scheme_flat_header->setVisible(on);
    for (DocumentLineRow* row : line_rows) {
        row->sch_disc_input->setVisible(on);
        row->sch_flat_input->setVisible(on);
    }
}

}  // namespace orva::views
