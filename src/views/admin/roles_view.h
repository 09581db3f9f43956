// The roles page (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class RolesView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit RolesView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Roles Management"), parent) {}
    void load_roles(std::optional<qint64> company_id = std::nullopt) {
        if (company_id) adopt(*company_id);
        note("load_roles", {arg(company_id)});
    }
};

}  // namespace orva::views
