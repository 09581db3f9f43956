// The invoice list: a company's sales invoices newest first, a page at a time, searched by number or
// customer, with edit, print, share, e-invoice, e-way bill and delete on every row and bulk delete.
#pragma once
#include "core/sales/invoice_list.h"
#include "views/widgets/paged_list_page.h"

#include <optional>

class QPushButton;

namespace orva::views {

class InvoicesView : public PagedListPage {
    Q_OBJECT
public:
    explicit InvoicesView(QWidget* parent = nullptr);

    // The given company becomes the page's; then the current page is shown again for the search.
    void load_invoices(std::optional<qint64> company_id = std::nullopt);
    void apply_permissions() override;

    // Row actions.
    void upload_invoice(qint64 invoice_id);
    void open_einvoice(qint64 invoice_id);
    void open_eway_bill(qint64 invoice_id);
    void delete_invoice(qint64 invoice_id);

    QPushButton* import_btn = nullptr;
    QPushButton* add_btn = nullptr;

signals:
    void add_invoice_clicked();
    void edit_invoice_clicked(qint64 invoice_id);
    void print_preview_clicked(qint64 invoice_id);
    void import_invoices_clicked();

protected:
    RowsJob fetch_rows(qint64 company, const QString& search, int page, int rows_per_page) override;
    void add_row_actions(QHBoxLayout* cell, const Row& row) override;
    bool delete_records(const QList<qint64>& ids) override;
    void before_load() override;

private:
    sales::ComplianceSwitches switches_;
};

}  // namespace orva::views
