/*
 * Fills in the generic paged list for sales orders: it hands the base its texts and columns, a job
 * that reads one page of orders, the buttons of each row and the bulk delete. Editing, printing,
 * converting and creating are only announced as signals for the owner of the page to act on, while
 * deleting is carried out here through the sales core. A row's status travels with it as row data,
 * and that decides whether the row can still be converted.
 */
#include "views/sales/sales_orders_view.h"

#include "core/sales/convert_so_to_invoice.h"
#include "core/sales/sales_order_list.h"
#include "views/shell/icons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace orva::views {
namespace {

// The seven columns stand in the same order as the seven cells that fetch_rows puts in a row, so a
// column added or moved here has to be added or moved there too. Salesman and Customer name no
// resize mode and keep the default of Setup.
PagedListPage::Setup orders_setup() {
    PagedListPage::Setup s;
    s.module_key = QStringLiteral("sales_orders");
    s.title = QStringLiteral("Sales Orders");
    s.search_placeholder = QStringLiteral("🔍 Search by SO number or customer name...");
    s.search_width = 350;
    const auto fit = QHeaderView::ResizeToContents;
    s.columns = {{QStringLiteral("SO Number"), fit},  {QStringLiteral("Source"), fit},
                 {QStringLiteral("Salesman")},         {QStringLiteral("Customer")},
                 {QStringLiteral("SO Date"), fit},     {QStringLiteral("Total (₹)"), fit},
                 {QStringLiteral("Status"), fit}};
    s.actions_width = 175;
    s.plural = QStringLiteral("sales orders");
    s.singular = QStringLiteral("sales order");
    return s;
}

// Compared exactly, case included, with the status text that fetch_rows stores in the row; any
// other text counts as not converted.
const QString CONVERTED = QStringLiteral("Converted");

}  // namespace

SalesOrdersView::SalesOrdersView(QWidget* parent) : PagedListPage(orders_setup(), parent) {
    salesman_btn = new QPushButton(fa_icon(QStringLiteral("fa5s.mobile-alt"), QColor(0x1a, 0x6e, 0x38)),
                                   QStringLiteral("  Salesman Orders"), this);
    salesman_btn->setObjectName(QStringLiteral("salesman_btn"));
    salesman_btn->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 11px;"));
    add_btn = new QPushButton(fa_icon(QStringLiteral("fa5s.file-signature"), Qt::white),
                              QStringLiteral("  Create Sales Order"), this);
    add_btn->setObjectName(QStringLiteral("primary_btn"));
    top_bar->addWidget(salesman_btn);
    top_bar->addWidget(add_btn);
    connect(add_btn, &QPushButton::clicked, this, &SalesOrdersView::add_so_clicked);
    connect(salesman_btn, &QPushButton::clicked, this, &SalesOrdersView::salesman_orders_clicked);
    // The list starts on company 1. Calling this from the constructor's body matters, because only
    // here do virtual calls reach overrides such as fetch_rows; from the base constructor they
    // would not.
    load_orders(1);
}

void SalesOrdersView::load_orders(std::optional<qint64> company) { load_rows(company); }

void SalesOrdersView::apply_permissions() {
    add_btn->setEnabled(can(QStringLiteral("create")));
    PagedListPage::apply_permissions();
}

void SalesOrdersView::set_salesman_orders_enabled(bool enabled) { salesman_btn->setVisible(enabled); }

// The job captures copies of its four arguments and not the page, so it stays valid after this
// call returns and touches no widget.
PagedListPage::RowsJob SalesOrdersView::fetch_rows(qint64 company, const QString& search, int page, int per_page) {
    return [company, search, page, per_page] {
        const auto found = sales::sales_order_list_page(company, search, page, per_page);
        Rows out;
        out.window = found.window;
        out.rows.reserve(found.rows.size());
        // The status is passed twice, as the last visible cell and as the row's data, which
        // add_row_actions reads back.
        for (const auto& r : found.rows)
            out.rows.push_back(
                Row{r.id, {r.so_number, r.source, r.salesman, r.customer, r.date_text, r.total_text, r.status}, r.status});
        return out;
    };
}

void SalesOrdersView::add_row_actions(QHBoxLayout* cell, const Row& row) {
    // The click handlers below run long after the row reference is gone, so they capture this copy
    // of the id.
    const qint64 id = row.id;
    const bool converted = row.data.toString() == CONVERTED;
    QToolButton* edit = action_button(cell, QStringLiteral("edit_btn"), QStringLiteral("fa5s.edit"), QColor(0x00, 0x57, 0xb8),
                                      QStringLiteral("Edit"), can(QStringLiteral("edit")));
    QToolButton* print = action_button(cell, QStringLiteral("print_btn"), QStringLiteral("fa5s.print"),
                                       QColor(0x1a, 0x6e, 0x38), QStringLiteral("Print Preview"), can(QStringLiteral("print")));
    // Converting creates an invoice: it needs the invoices' create right as well as the orders' edit.
    QToolButton* convert = action_button(
        cell, QStringLiteral("convert_btn"), QStringLiteral("fa5s.file-invoice"), QColor(0x00, 0x55, 0x00),
        converted ? QStringLiteral("Already converted to Invoice") : QStringLiteral("Convert to Invoice"),
        !converted && sales::can_convert_so(current_user));
    QToolButton* del = action_button(cell, QStringLiteral("delete_btn"), QStringLiteral("fa5s.trash-alt"),
                                     QColor(0xb9, 0x1c, 0x1c), QStringLiteral("Delete"), can(QStringLiteral("delete")));
    connect(edit, &QToolButton::clicked, this, [this, id] { emit edit_so_clicked(id); });
    connect(print, &QToolButton::clicked, this, [this, id] { emit print_preview_clicked(id); });
    connect(convert, &QToolButton::clicked, this, [this, id] { emit convert_to_invoice_clicked(id); });
    connect(del, &QToolButton::clicked, this, [this, id] { delete_order(id); });
}

// Success means at least one order was deleted: 3 deleted out of 5 ids gives true, 0 gives false.
bool SalesOrdersView::delete_records(const QList<qint64>& ids) {
    return sales::delete_sales_orders(ids, company_id, current_user) > 0;
}

void SalesOrdersView::delete_order(qint64 so_id) { delete_one(so_id, QStringLiteral("Delete this Sales Order?")); }

}  // namespace orva::views
