// The expense head master (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class ExpenseCategoriesView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit ExpenseCategoriesView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Expense Master"), parent) {}
    void load_data(qint64 company_id) { adopt(company_id); note("load_data", {company_id}); }
};

}  // namespace orva::views
