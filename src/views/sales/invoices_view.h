// The invoice list (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class InvoicesView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit InvoicesView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Invoices"), parent) {}
    void load_invoices(qint64 company_id) { adopt(company_id); note("load_invoices", {company_id}); }
signals:
    void add_invoice_clicked();
    void edit_invoice_clicked(qint64 invoice_id);
    void print_preview_clicked(qint64 invoice_id);
    void import_invoices_clicked();
};

}  // namespace orva::views
