// Sign-up page: registers a new company with its owner on this computer, after the terms are accepted.
#pragma once
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orva::views {

// The example mobile number of the sign-up and recovery captions.
inline constexpr const char* kExampleMobile = "919876543210";

class SignupView : public QWidget {
    Q_OBJECT
public:
    explicit SignupView(QWidget* parent = nullptr);

    void handle_signup();
    void show_error(const QString& message);
    void show_success(const QString& message);

    QLineEdit* company_input;
    QLineEdit* fullname_input;
    QLineEdit* username_input;
    QLineEdit* email_input;
    QLineEdit* phone_input;
    QLineEdit* password_input;
    QLineEdit* confirm_input;
    QLabel* error_label;
    QLabel* success_label;
    QCheckBox* agree_checkbox;
    QPushButton* terms_link;
    QPushButton* signup_btn;
    QPushButton* signin_btn;

protected:
    // Each opening starts at the first field, without a confirmation left from an earlier sign-up.
    void showEvent(QShowEvent* event) override;

signals:
    void signup_success(const QString& username);
    void switch_to_signin();
    void show_terms();
};

}  // namespace orva::views
