// The workspace (stand-in until the real one lands): holds the signed-in user and asks to log out.
#pragma once
#include "core/models.h"

#include <QWidget>
#include <optional>

namespace orva::views {

class WorkspaceView : public QWidget {
    Q_OBJECT
public:
    explicit WorkspaceView(QWidget* parent = nullptr) : QWidget(parent) {}
    void set_user(const std::optional<orva::User>& user) { current_user = user; }
    std::optional<orva::User> current_user;
signals:
    void logout_requested();
};

}  // namespace orva::views
