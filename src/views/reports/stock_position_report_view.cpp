#include "views/reports/stock_position_report_view.h"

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
#include <QTableWidget>
#include <cstdio>

namespace orva::views {

using namespace orva::reports;

StockPositionReportView::StockPositionReportView(QWidget* parent)
    : ReportFrame(QStringLiteral("Stock Position Summary"), QStringLiteral("stock_position"), {}, parent) {
    filters()->addWidget(new QLabel(QStringLiteral("Search:")));
    search_input = new QLineEdit;
    search_input->setPlaceholderText(QStringLiteral("Product name or code…"));
    search_input->setClearButtonEnabled(true);
    filters()->addWidget(search_input);
    cat_combo = add_combo(QStringLiteral("Category:"));
    cat_combo->addItem(QStringLiteral("All Categories"));
    wh_label = new QLabel(QStringLiteral("Warehouse:"));
    filters()->addWidget(wh_label);
    wh_combo = new QComboBox;
    wh_combo->setMinimumWidth(160);
    wh_combo->addItem(QStringLiteral("All Warehouses"));
    filters()->addWidget(wh_combo);
    as_of_date = add_date(QStringLiteral("As of Date:"), clock::today());
    show_combo = add_combo(QStringLiteral("Show:"));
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

    add_table({}, -1);
    table()->setAlternatingRowColors(true);
    table()->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table()->verticalHeader()->setDefaultSectionSize(28);
    table()->horizontalHeader()->setSectionsClickable(false);
    status()->setText(QStringLiteral("Press Refresh to load report."));

    try {
        warehouse_enabled = warehouses_enabled(company_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not read the warehouse setting: %s\n", e.what());
    }
    wh_label->setVisible(warehouse_enabled);
    wh_combo->setVisible(warehouse_enabled);
    setup_table_headers();

    connect(search_input, &QLineEdit::textChanged, this, [this] { apply_filter(); });
    connect(cat_combo, &QComboBox::currentIndexChanged, this, [this] { apply_filter(); });
    connect(show_combo, &QComboBox::currentIndexChanged, this, [this] { apply_filter(); });
    connect(in_stock_only_chk, &QCheckBox::toggled, this, [this] { apply_filter(); });
    connect(largest_unit_chk, &QCheckBox::toggled, this, [this] {
        setup_table_headers();
        apply_filter();
    });
    connect(wh_combo, &QComboBox::currentIndexChanged, this, [this] { load_report(); });
    connect(show_batches_chk, &QCheckBox::toggled, this, [this] { load_report(); });
}

void StockPositionReportView::refresh_categories() {
    const QSignalBlocker block(cat_combo);
    cat_combo->clear();
    cat_combo->addItem(QStringLiteral("All Categories"));
    for (const Choice& c : stock_categories(company_id)) cat_combo->addItem(c.text, QVariant(qlonglong(c.id)));
}

// Filled again at every load, so that the list is always the signed-in company's; the warehouse chosen
// before stays chosen when that company lists it.
void StockPositionReportView::refresh_warehouses() {
    const QSignalBlocker block(wh_combo);
    const QVariant chosen = wh_combo->currentData();
    wh_combo->clear();
    wh_combo->addItem(QStringLiteral("All Warehouses"));
    for (const Choice& c : active_warehouses(company_id)) wh_combo->addItem(c.text, QVariant(qlonglong(c.id)));
    const int again = chosen.isValid() ? wh_combo->findData(chosen) : -1;
    wh_combo->setCurrentIndex(again > 0 ? again : 0);
}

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
    QTableWidget* t = table();
    t->setColumnCount(int(columns.size()));
    t->setHorizontalHeaderLabels(columns);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

void StockPositionReportView::load_report(std::optional<qint64> cid) {
    if (cid) company_id = *cid;
    try {
        warehouse_enabled = warehouses_enabled(company_id);
        wh_label->setVisible(warehouse_enabled);
        wh_combo->setVisible(warehouse_enabled);
        refresh_categories();
        if (warehouse_enabled) refresh_warehouses();
        StockQuery q;
        q.as_of = as_of_date->date();
        q.batches = show_batches_chk->isChecked();
        if (warehouse_enabled && wh_combo->currentData().isValid()) q.warehouse_id = wh_combo->currentData().toLongLong();
        rows_ = stock_position(company_id, q);
        batch_rows_ = q.batches;
        computed_as_of_ = q.as_of;
    } catch (const std::exception& e) {
        show_read_error(e);
        return;
    }
    setup_table_headers();
    apply_filter();
}

StockFilter StockPositionReportView::current_filter(bool match_batch_number) const {
    StockFilter f;
    f.search = search_input->text();
    if (cat_combo->currentData().isValid()) f.category_id = cat_combo->currentData().toLongLong();
    f.show = StockShow(std::max(0, show_combo->currentIndex()));
    f.in_stock_only = in_stock_only_chk->isChecked();
    f.match_batch_number = match_batch_number;
    return f;
}

void StockPositionReportView::apply_filter() {
    if (!rows_) return;
    populate_table(filter_stock(*rows_, current_filter(true)));
}

void StockPositionReportView::populate_table(const std::vector<StockRow>& rows) {
    const bool largest = largest_unit_chk->isChecked();
    QTableWidget* t = table();
    t->setRowCount(0);
    t->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const StockRow& r = rows[size_t(i)];
        int c = 0;
        t->setItem(i, c++, text_item(r.name));
        t->setItem(i, c++, text_item(r.code));
        if (batch_rows_) {
            t->setItem(i, c++, text_item(r.batch_no));
            t->setItem(i, c++, text_item(r.mfg_date));
            t->setItem(i, c++, text_item(r.expiry_date));
        }
        t->setItem(i, c++, text_item(r.category));
        t->setItem(i, c++, text_item(shown_unit(r, largest)));
        if (warehouse_enabled) t->setItem(i, c++, text_item(r.warehouse));
        for (double v : {r.opening, r.purchase, r.sales, r.cn_in, r.dn_out})
            t->setItem(i, c++, amount_item(fmt_dash(shown_quantity(r, v, largest))));
        const double closing = shown_quantity(r, r.closing, largest);
        const QString color = closing < 0 ? QStringLiteral("#c62828") : closing == 0 ? QStringLiteral("#888888") : QStringLiteral("#1b5e20");
        t->setItem(i, c++, amount_item(fmt_dash(closing), color, true));
    }
    status()->setText(stock_status(rows));
}

void StockPositionReportView::export_excel() {
    if (!rows_ || rows_->empty()) {
        dialogs::warning(this, QStringLiteral("No Data"), QStringLiteral("Load the report first (click Refresh)."));
        return;
    }
    save_book(QStringLiteral("Save Stock Report"), dated_file_name(QStringLiteral("stock_position"), clock::today()),
              stock_position_sheets(filter_stock(*rows_, current_filter(false)), largest_unit_chk->isChecked(),
                                    warehouse_enabled, computed_as_of_, clock::now_local()),
              QStringLiteral("Stock report saved to:"));
}

}  // namespace orva::views
