// The suppliers list: the customers list without selection, territory or upload: paged search by
// name or phone, add, edit, delete, workbook export and the import hand-over.
#pragma once
#include "views/widgets/paged_list_page.h"

namespace orva::views {

class SuppliersView : public PagedListPage {
    Q_OBJECT
public:
    explicit SuppliersView(QWidget* parent = nullptr);

    void load_suppliers(std::optional<qint64> company_id = std::nullopt) { load_rows(company_id); }
    void apply_permissions() override;
    void _export_excel();

    QPushButton* export_btn = nullptr;
    QPushButton* import_btn = nullptr;
    QPushButton* add_btn = nullptr;

signals:
    void add_supplier_clicked();
    void edit_supplier_clicked(qint64 supplier_id);
    void import_suppliers_clicked();

protected:
    RowsJob fetch_rows(qint64 company, const QString& search, int page, int rows_per_page) override;
    void add_row_actions(QHBoxLayout* cell, const Row& row) override;
    bool delete_records(const QList<qint64>& ids) override;

private:
    void delete_supplier(qint64 id);
};

}  // namespace orva::views
