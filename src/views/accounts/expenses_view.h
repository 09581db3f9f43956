// The expenses list: the company's expense vouchers newest expense date first, a page at a time,
// searched by number, head, description or account, with the total of the matches.
#pragma once
#include "views/widgets/paged_list_page.h"

#include <optional>

class QPushButton;

namespace orva::views {

class ExpensesView : public PagedListPage {
    Q_OBJECT
public:
    explicit ExpensesView(QWidget* parent = nullptr);
    void load_expenses(std::optional<qint64> company_id = std::nullopt);
    void apply_permissions() override;

    QPushButton* add_btn = nullptr;

signals:
    void add_clicked();
    void edit_clicked(qint64 expense_id);
    void print_clicked(qint64 expense_id);

protected:
    RowsJob fetch_rows(qint64 company, const QString& search, int page, int rows_per_page) override;
    void add_row_actions(QHBoxLayout* cell, const Row& row) override;
    bool delete_records(const QList<qint64>& ids) override;
};

}  // namespace orva::views
