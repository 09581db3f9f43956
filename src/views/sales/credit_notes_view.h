// The credit and debit note list: a company's notes of both kinds, by amount and by products, newest
// first, filtered by type, sub-type and party type and searched by number or party; the count and net
// total of every match; the four kinds of new note; edit, print and delete on every row; bulk delete.
#pragma once
#include "core/sales/credit_note_list.h"
#include "views/widgets/paged_list_page.h"

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace orva::views {

class CreditNotesView : public PagedListPage {
    Q_OBJECT
public:
    explicit CreditNotesView(QWidget* parent = nullptr);

    // The given company becomes the page's; then the list is drawn again for the filters and search.
    void load_notes(std::optional<qint64> company_id = std::nullopt);
    void apply_permissions() override;
    // Asks "Confirm Delete" and deletes the one note with its lines.
    void delete_note(qint64 cn_id);
    // The filters as the boxes read them ("All ..." keeps every value).
    credit_notes::ListFilter filter() const;

    QPushButton* cn_amount_btn = nullptr;
    QPushButton* cn_products_btn = nullptr;
    QPushButton* dn_amount_btn = nullptr;
    QPushButton* dn_products_btn = nullptr;
    QComboBox* type_filter = nullptr;
    QComboBox* subtype_filter = nullptr;
    QComboBox* party_filter = nullptr;
    QLabel* footer_label = nullptr;

signals:
    void add_clicked(const QString& voucher_type, const QString& note_type);
    void edit_clicked(qint64 cn_id);
    void print_clicked(qint64 cn_id);

protected:
    RowsJob fetch_rows(qint64 company, const QString& search, int page, int rows_per_page) override;
    void add_row_actions(QHBoxLayout* cell, const Row& row) override;
    bool delete_records(const QList<qint64>& ids) override;
    void before_load() override { drawn_rows_ = 0; }
    void after_load() override;

private:
    int drawn_rows_ = 0;  // rows given their actions in the current load, in table order
};

}  // namespace orva::views
