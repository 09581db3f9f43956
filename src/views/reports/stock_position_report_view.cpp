/*
 * Shows stock movements and closing stock as of a chosen day, per product or per batch, with
 * filters and a workbook export. A load reads the company's lists, sends a StockQuery through
 * compute() and keeps the result in rows_. Warehouse and batch choices alter the query and load
 * again, while search, category, stock level and unit work on the rows held, through
 * apply_filter() and populate_table(). The headers and the cells build their column order
 * separately, from the same batch and warehouse flags, and the two must agree.
 */
#include "views/reports/stock_position_report_view.h"
#include "views/widgets/form_parts.h"

#include "core/common/clock.h"
#include "views/shell/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>
#include <cstdio>

namespace orva::views {

using namespace orva::reports;

StockPositionReportView::StockPositionReportView(QWidget* parent)
    : ReportFrame(QStringLiteral("Stock Position Summary"), QStringLiteral("stock_position"), {}, parent) {
    filters()->addWidget(new QLabel(QStringLiteral("Search:")));
    search_input = new QLineEdit;
    search_input->setPlaceholderText(QStringLiteral("Product name or code…"));
    search_input->setClearButtonEnabled(true);
    keep_placeholder_whole(search_input);
    filters()->addWidget(search_input);
    cat_combo = add_combo(QStringLiteral("Category:"));
    // Has no data attached, unlike the entries added later with an id; current_filter() takes the
    // missing data to mean no category limit. "All Warehouses" works the same way in
    // load_report().
    cat_combo->addItem(QStringLiteral("All Categories"));
    wh_label = new QLabel(QStringLiteral("Warehouse:"));
    filters()->addWidget(wh_label);
    wh_combo = new QComboBox;
    wh_combo->setMinimumWidth(160);
    wh_combo->addItem(QStringLiteral("All Warehouses"));
    filters()->addWidget(wh_combo);
    as_of_date = add_date(QStringLiteral("As of Date:"), clock::today());
    show_combo = add_combo(QStringLiteral("Show:"));
    // current_filter() casts the position in this list to StockShow, so the order of the entries
    // must follow that enum.
    show_combo->addItems({QStringLiteral("All Products"), QStringLiteral("Low Stock (Closing ≤ 0)"),
                          QStringLiteral("In Stock (Closing > 0)")});
    largest_unit_chk = new QCheckBox(QStringLiteral("Show in Largest Unit"));
    largest_unit_chk->setToolTip(QStringLiteral("When checked, quantities are displayed in the largest available unit\n"
                                                "(the multi-unit with the highest conversion rate).\n"
                                                "Products with no multi-units remain in base unit."));
    in_stock_only_chk = new QCheckBox(QStringLiteral("In-Stock Only"));
    in_stock_only_chk->setToolTip(QStringLiteral("When checked, only products with positive stock are shown."));
    show_batches_chk = new QCheckBox(QStringLiteral("Show Batches"));
    show_batches_chk->setToolTip(QStringLiteral("When checked, shows detailed batch-level breakdown (Batch No, Mfg, Exp, Stock)."));
    filters()->addStretch(1);
    // The switches on a line of their own: with the lists beside them they do not fit the window.
    QHBoxLayout* switches = add_filter_row();
    for (QCheckBox* c : {largest_unit_chk, in_stock_only_chk, show_batches_chk}) switches->addWidget(c);
    switches->addStretch(1);

    add_view({}, -1);
    view()->setAlternatingRowColors(true);
    view()->verticalHeader()->setDefaultSectionSize(28);
    view()->horizontalHeader()->setSectionsClickable(false);
    status()->setText(QStringLiteral("Press Refresh to load report."));

    try {
        // A failed read must not stop the view from being built: the warehouse column and list
        // stay hidden, and load_report() reads the setting again.
        warehouse_enabled = warehouses_enabled(company_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not read the warehouse setting: %s\n", e.what());
    }
    wh_label->setVisible(warehouse_enabled);
    wh_combo->setVisible(warehouse_enabled);
    setup_table_headers();

    // Connected after the lists are filled: the first entry added to an empty combo moves its
    // index from -1 to 0, which for wh_combo would start a load during construction.
    connect(search_input, &QLineEdit::textChanged, this, [this] { apply_filter(); });
    connect(cat_combo, &QComboBox::currentIndexChanged, this, [this] { apply_filter(); });
    connect(show_combo, &QComboBox::currentIndexChanged, this, [this] { apply_filter(); });
    connect(in_stock_only_chk, &QCheckBox::toggled, this, [this] { apply_filter(); });
    connect(largest_unit_chk, &QCheckBox::toggled, this, [this] {
        // The unit column's title depends on this box, and changing the headers empties the table,
        // so the filter has to run afterwards to put the rows back.
        setup_table_headers();
        apply_filter();
    });
    // These two change what the query sums, so the rows held cannot answer them and the stock is
    // read again.
    connect(wh_combo, &QComboBox::currentIndexChanged, this, [this] { load_report(); });
    connect(show_batches_chk, &QCheckBox::toggled, this, [this] { load_report(); });
}

void StockPositionReportView::refresh_categories() {
    // Clearing and refilling move the current index, and each move would otherwise filter and
    // redraw the old rows halfway through a load.
    const QSignalBlocker block(cat_combo);
    cat_combo->clear();
    cat_combo->addItem(QStringLiteral("All Categories"));
    for (const Choice& c : stock_categories(company_id)) cat_combo->addItem(c.text, QVariant(qlonglong(c.id)));
}

// Filled again at every load, so that the list is always the signed-in company's; the warehouse chosen
// before stays chosen when that company lists it.
void StockPositionReportView::refresh_warehouses() {
    // Needed against endless recursion: a change of this combo calls load_report(), which calls
    // this method again.
    const QSignalBlocker block(wh_combo);
    const QVariant chosen = wh_combo->currentData();
    wh_combo->clear();
    wh_combo->addItem(QStringLiteral("All Warehouses"));
    for (const Choice& c : active_warehouses(company_id)) wh_combo->addItem(c.text, QVariant(qlonglong(c.id)));
    const int again = chosen.isValid() ? wh_combo->findData(chosen) : -1;
    // findData() gives -1 for a warehouse this company does not list, and the choice then falls
    // back to entry 0, all warehouses.
    wh_combo->setCurrentIndex(again > 0 ? again : 0);
}

// Builds the column titles and leaves the table empty. There are 10 columns at least; batches add
// three after the code and warehouses add one after the unit, which makes 14. A column added or
// moved here needs the same change in populate_table().
void StockPositionReportView::setup_table_headers() {
    QStringList columns = {QStringLiteral("Product"), QStringLiteral("Code")};
    // The columns follow the rows held, so a reload that fails leaves them matching what is shown.
    if (rows_ ? batch_rows_ : show_batches_chk->isChecked())
        columns << QStringLiteral("Batch No") << QStringLiteral("Mfg Date") << QStringLiteral("Expiry Date");
    columns << QStringLiteral("Category")
            << (largest_unit_chk->isChecked() ? QStringLiteral("Display Unit") : QStringLiteral("Base Unit"));
    if (warehouse_enabled) columns << QStringLiteral("Warehouse");
    columns << QStringLiteral("Opening") << QStringLiteral("Purchases") << QStringLiteral("Sales")
            << QStringLiteral("CN (Stock In)") << QStringLiteral("DN (Stock Out)") << QStringLiteral("Closing Stock");
    rows_model()->clear();  // the rows shown follow in populate_table()
    rows_model()->set_headers(columns);
    QTableView* t = view();
    // The call without a column number sets every section, so it has to come before the one that
    // stretches the product column.
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

void StockPositionReportView::load_report(std::optional<qint64> cid) {
    if (cid) company_id = *cid;
    StockQuery q;
    try {
        // The company's lists are short and read here; the stock itself is summed on a worker.
        warehouse_enabled = warehouses_enabled(company_id);
        wh_label->setVisible(warehouse_enabled);
        wh_combo->setVisible(warehouse_enabled);
        refresh_categories();
        // Must come before the warehouse is read into the query below, because refilling may drop
        // a choice that belongs to another company.
        if (warehouse_enabled) refresh_warehouses();
        q.as_of = as_of_date->date();
        q.batches = show_batches_chk->isChecked();
        if (warehouse_enabled && wh_combo->currentData().isValid()) q.warehouse_id = wh_combo->currentData().toLongLong();
    } catch (const std::exception& e) {
        // Returns before anything is computed, so the rows of the last load are kept.
        show_read_error(e);
        return;
    }
    const qint64 company = company_id;
    compute<std::vector<StockRow>>([company, q] { return stock_position(company, q); },
                                   [this, q](std::vector<StockRow> rows) {
                                       rows_model()->clear();  // the model lets go of the rows before they go
                                       rows_ = std::move(rows);
                                       // Taken from the query and not from the widgets, which may
                                       // have changed while the stock was summed. Both the headers
                                       // and the filter that follow read these members, so they
                                       // are set first.
                                       batch_rows_ = q.batches;
                                       computed_as_of_ = q.as_of;
                                       setup_table_headers();
                                       apply_filter();
                                   });
}

// Gathers the filter widgets into one value for both the table and the export. They differ in
// match_batch_number alone: the table passes true, the export false.
StockFilter StockPositionReportView::current_filter(bool match_batch_number) const {
    StockFilter f;
    f.search = search_input->text();
    if (cat_combo->currentData().isValid()) f.category_id = cat_combo->currentData().toLongLong();
    // A combo with nothing selected reports -1, which is raised to 0, the first entry.
    f.show = StockShow(std::max(0, show_combo->currentIndex()));
    f.in_stock_only = in_stock_only_chk->isChecked();
    f.match_batch_number = match_batch_number;
    return f;
}

void StockPositionReportView::apply_filter() {
    if (!rows_) return;
    populate_table(filter_stock(*rows_, current_filter(true)));
}

// Takes over the filtered rows and gives the model a function that builds each cell from them.
// Expects the headers to have been set for the same batch and warehouse flags, since it reuses
// them as they are.
void StockPositionReportView::populate_table(std::vector<StockRow> rows) {
    rows_model()->clear();  // the model lets go of the rows before they go
    shown_ = std::move(rows);
    const bool largest = largest_unit_chk->isChecked();
    // The columns of a row in order: the texts, then the five movements, then the closing stock.
    std::vector<int> texts = {0, 1};
    // The numbers are keys of the switch below, not column positions: without batches and
    // warehouses the list is {0, 1, 5, 6}, so column 2 shows key 5, the category.
    if (batch_rows_) texts.insert(texts.end(), {2, 3, 4});
    texts.insert(texts.end(), {5, 6});
    if (warehouse_enabled) texts.push_back(7);
    // Also the column of the opening stock: 4 with neither batches nor warehouses, 8 with both.
    const int first_amount = int(texts.size());
    // The column list and the unit choice are copied into the function, but the rows are read from
    // shown_, which therefore must stay unchanged while the model holds them.
    rows_model()->reset(rows_model()->headers(), int(shown_.size()), [this, texts, first_amount, largest](int i, int c) {
        const StockRow& r = shown_[size_t(i)];
        CellLook look;
        if (c < first_amount) {
            switch (texts[size_t(c)]) {
                case 0: look.text = r.name; break;
                case 1: look.text = r.code; break;
                case 2: look.text = r.batch_no; break;
                case 3: look.text = r.mfg_date; break;
                case 4: look.text = r.expiry_date; break;
                case 5: look.text = r.category; break;
                case 6: look.text = shown_unit(r, largest); break;
                case 7: look.text = r.warehouse; break;
            }
            return look;
        }
        look.align = Qt::AlignRight;
        const double moves[] = {r.opening, r.purchase, r.sales, r.cn_in, r.dn_out};
        // With first_amount 4, column 4 gives 0, the opening stock, and column 8 gives 4, the last
        // of the movements; column 9 gives 5, past the array, and is the closing stock handled
        // below.
        const int m = c - first_amount;
        if (m < 5) {
            look.text = fmt_dash(shown_quantity(r, moves[m], largest));
            return look;
        }
        const double closing = shown_quantity(r, r.closing, largest);
        look.text = fmt_dash(closing);
        // Red below zero, grey at exactly zero, green above; the test uses the quantity in the
        // unit shown.
        look.color = QColor(closing < 0 ? "#c62828" : closing == 0 ? "#888888" : "#1b5e20");
        look.bold = true;
        return look;
    });
    status()->setText(stock_status(shown_));
}

void StockPositionReportView::export_excel() {
    // Looks at the rows loaded, so filters that leave nothing do not bring up this warning.
    if (!rows_ || rows_->empty()) {
        dialogs::warning(this, QStringLiteral("No Data"), QStringLiteral("Load the report first (click Refresh)."));
        return;
    }
    // Filters rows_ afresh instead of saving shown_, because the search is applied here without
    // batch numbers. The day is that of the last load, even if the date field has been changed
    // since; the file name carries today's date.
    save_book(QStringLiteral("Save Stock Report"), dated_file_name(QStringLiteral("stock_position"), clock::today()),
              stock_position_sheets(filter_stock(*rows_, current_filter(false)), largest_unit_chk->isChecked(),
                                    warehouse_enabled, computed_as_of_, clock::now_local()),
              QStringLiteral("Stock report saved to:"));
}

}  // namespace orva::views
