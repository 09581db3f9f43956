// The users page (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class UsersView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit UsersView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Users Management"), parent) {}
    void load_users(std::optional<qint64> company_id = std::nullopt) {
        if (company_id) adopt(*company_id);
        note("load_users", {arg(company_id)});
    }
};

}  // namespace orva::views
