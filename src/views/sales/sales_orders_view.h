// The sales order list: a company's orders newest first, a page at a time, searched by number or
// customer, with their source and salesman, edit, print, convert and delete on every row, bulk
// delete, and the way to the salesman app's orders.
#pragma once
#include "views/widgets/paged_list_page.h"

#include <optional>

class QPushButton;

namespace orva::views {

class SalesOrdersView : public PagedListPage {
    Q_OBJECT
public:
    explicit SalesOrdersView(QWidget* parent = nullptr);

    // The given company becomes the page's; then the current page is shown again for the search.
    void load_orders(std::optional<qint64> company_id = std::nullopt);
    void apply_permissions() override;
    void set_salesman_orders_enabled(bool enabled);
    void delete_order(qint64 so_id);

    QPushButton* salesman_btn = nullptr;
    QPushButton* add_btn = nullptr;

signals:
    void add_so_clicked();
    void edit_so_clicked(qint64 so_id);
    void print_preview_clicked(qint64 so_id);
    void convert_to_invoice_clicked(qint64 so_id);
    void salesman_orders_clicked();

protected:
    RowsJob fetch_rows(qint64 company, const QString& search, int page, int rows_per_page) override;
    void add_row_actions(QHBoxLayout* cell, const Row& row) override;
    bool delete_records(const QList<qint64>& ids) override;
};

}  // namespace orva::views
