// The purchase invoice list: the company's purchase invoices newest first, a page at a time, searched
// by number or supplier, with edit, print and delete on every row, bulk delete, a new invoice and the
// download of a supplier's shared invoice.
#pragma once
#include "views/purchases/purchase_list_page.h"

#include <optional>

class QPushButton;

namespace orva::views {

class PurchaseInvoicesView : public PurchaseListPage {
    Q_OBJECT
public:
    explicit PurchaseInvoicesView(QWidget* parent = nullptr);

    // The given company becomes the page's; then the current page is shown again for the search.
    void load_invoices(std::optional<qint64> company_id = std::nullopt);
    void apply_permissions() override;

    QPushButton* download_btn = nullptr;
    QPushButton* add_btn = nullptr;

signals:
    void add_invoice_clicked();
    void edit_invoice_clicked(qint64 invoice_id);
    void print_preview_clicked(qint64 invoice_id);
    // "  Download Invoice": the shared-invoice download opens in reply.
    void download_invoice_clicked();

protected:
    void edit_requested(qint64 id) override { emit edit_invoice_clicked(id); }
    void print_requested(qint64 id) override { emit print_preview_clicked(id); }
    bool delete_records(const QList<qint64>& ids) override;
};

}  // namespace orva::views
