// Sign-in page (stand-in until the real page lands): the fields and signals the main window wires.
#pragma once
#include "core/models.h"

#include <QLineEdit>
#include <QWidget>

namespace orva::views {

class LoginView : public QWidget {
    Q_OBJECT
public:
    explicit LoginView(QWidget* parent = nullptr);
    void load_settings() {}
    QLineEdit* username_input;
    QLineEdit* password_input;
signals:
    void login_success(const orva::User& user);
    void switch_to_signup();
    void forgot_password_clicked();
    void restore_clicked();
};

}  // namespace orva::views
