// The purchase order list: the company's purchase orders newest first, a page at a time, searched by
// number or supplier, with edit, print, conversion into a purchase invoice and delete on every row,
// bulk delete and a new order.
#pragma once
#include "views/purchases/purchase_list_page.h"

#include <optional>

class QPushButton;

namespace orva::views {

class PurchaseOrdersView : public PurchaseListPage {
    Q_OBJECT
public:
    explicit PurchaseOrdersView(QWidget* parent = nullptr);

    void load_orders(std::optional<qint64> company_id = std::nullopt);
    void apply_permissions() override;

    QPushButton* add_btn = nullptr;

signals:
    void add_po_clicked();
    void edit_po_clicked(qint64 po_id);
    void print_preview_clicked(qint64 po_id);
    // The workspace converts the order at once and shows the outcome.
    void convert_to_pi_clicked(qint64 po_id);

protected:
    void before_load() override;
    void edit_requested(qint64 id) override { emit edit_po_clicked(id); }
    void print_requested(qint64 id) override { emit print_preview_clicked(id); }
    void extra_row_actions(QHBoxLayout* cell, const Row& row) override;
    bool delete_records(const QList<qint64>& ids) override;

private:
    bool may_convert_ = false;
};

}  // namespace orva::views
