// The payments and receipts list: the company's vouchers newest voucher date first, a page at a time,
// filtered by type and party type and searched by party or number, with the totals of the matches.
#pragma once
#include "views/widgets/paged_list_page.h"

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace orva::views {

class PaymentsView : public PagedListPage {
    Q_OBJECT
public:
    explicit PaymentsView(QWidget* parent = nullptr);

    void load_payments(std::optional<qint64> company_id = std::nullopt);
    void apply_permissions() override;
    void delete_payment(qint64 payment_id, const QString& voucher_number);

    QPushButton* payment_btn = nullptr;
    QPushButton* receipt_btn = nullptr;
    QComboBox* type_filter = nullptr;
    QComboBox* party_filter = nullptr;

signals:
    void add_clicked(const QString& voucher_type);
    void edit_clicked(qint64 payment_id);
    void print_clicked(qint64 payment_id);

protected:
    RowsJob fetch_rows(qint64 company, const QString& search, int page, int rows_per_page) override;
    void add_row_actions(QHBoxLayout* cell, const Row& row) override;
    bool delete_records(const QList<qint64>& ids) override;
    void after_load() override;
};

}  // namespace orva::views
