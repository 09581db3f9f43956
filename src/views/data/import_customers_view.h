// The customer import page (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class ImportCustomersView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit ImportCustomersView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Import Customers"), parent) {}
    void load(std::optional<qint64> company_id = std::nullopt) {
        if (company_id) adopt(*company_id);
        note("load", {arg(company_id)});
    }
signals:
    void import_finished();
    void cancelled();
};

}  // namespace orva::views
