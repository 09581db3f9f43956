// The category master (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/placeholder_page.h"

namespace orva::views {

class CategoriesView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit CategoriesView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Categories"), parent) {}
    void load_categories(qint64 company_id) { adopt(company_id); note("load_categories", {company_id}); }
signals:
    void categories_changed();
};

}  // namespace orva::views
