// The expense list (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class ExpensesView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit ExpensesView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Expenses"), parent) {}
    void load_expenses(qint64 company_id) { adopt(company_id); note("load_expenses", {company_id}); }
signals:
    void add_clicked();
    void edit_clicked(qint64 expense_id);
    void print_clicked(qint64 expense_id);
};

}  // namespace orva::views
