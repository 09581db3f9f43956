// The profile page (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/placeholder_page.h"

namespace orva::views {

class ProfileView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit ProfileView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("My Profile"), parent) {}
    void load_user(const std::optional<orva::User>& user) { note("load_user", {user ? user->username : QStringLiteral("null")}); }
signals:
    void profile_updated(const orva::User& user);
};

}  // namespace orva::views
