// Password recovery page: request an SMS code, enter it, then set a new password, on one card.
#pragma once
#include "core/access/password_recovery.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orva::views {

class ForgotPasswordView : public QWidget {
    Q_OBJECT
public:
    explicit ForgotPasswordView(QWidget* parent = nullptr);

    void send_otp();
    void verify_otp();
    void reset_password();
    void handle_back();
    void show_info(const QString& text, bool is_error = true);
    void clear_fields();

    // The state of the recovery in progress: request id, username, phone and the verified flag.
    PasswordRecovery recovery;

    QLabel* title_label;
    QLabel* subtitle_label;
    QWidget* req_container;
    QLineEdit* username_input;
    QLineEdit* phone_input;
    QPushButton* req_btn;
    QWidget* otp_container;
    QLineEdit* otp_input;
    QPushButton* verify_btn;
    QWidget* reset_container;
    QLineEdit* pass_input;
    QLineEdit* confirm_input;
    QPushButton* reset_btn;
    QLabel* info_label;
    QPushButton* back_btn;

signals:
    void back_to_login();

private:
    // The service calls wait on this thread; nothing else may start meanwhile.
    void set_busy(bool busy);
    void show_stage(int stage);
};

}  // namespace orva::views
