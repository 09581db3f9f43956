// The fund transfers list: the company's contra vouchers newest transfer date first, a page at a time,
// searched by number, account or reference, with the total of the matches.
#pragma once
#include "views/widgets/paged_list_page.h"

#include <optional>

class QPushButton;

namespace orva::views {

class FundTransfersView : public PagedListPage {
    Q_OBJECT
public:
    explicit FundTransfersView(QWidget* parent = nullptr);
    void load_transfers(std::optional<qint64> company_id = std::nullopt);
    void apply_permissions() override;

    QPushButton* add_btn = nullptr;

signals:
    void add_clicked();
    void edit_clicked(qint64 ft_id);
    void print_clicked(qint64 ft_id);

protected:
    RowsJob fetch_rows(qint64 company, const QString& search, int page, int rows_per_page) override;
    void add_row_actions(QHBoxLayout* cell, const Row& row) override;
    bool delete_records(const QList<qint64>& ids) override;
};

}  // namespace orva::views
