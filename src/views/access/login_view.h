// Sign-in page: checks the name and password on the sign-in worker without blocking the window,
// remembers one sign-in in the protected credential store, and signs in by itself after start.
#pragma once
#include "core/access/credential_store.h"
#include "core/db/models.h"
#include "core/access/sign_in.h"

#include <QFuture>
#include <QLineEdit>
#include <QWidget>
#include <memory>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QThreadPool;
class QTimer;
class QVBoxLayout;

namespace orva::views {

class LoginView : public QWidget {
    Q_OBJECT
public:
    // `store` null: the program's credential store (default_credential_store()).
    explicit LoginView(QWidget* parent = nullptr, std::shared_ptr<CredentialStore> store = nullptr);

    void load_settings();
    void handle_signin();
    void show_error(const QString& message);
    void auto_login_on_startup();

    // The function the sign-in worker runs: only plain values cross between the threads.
    static auth::SignInResult _run_auth(const QString& username, const QString& password);
    // The one sign-in worker of the program, made at the first sign-in and kept idle between them.
    static QThreadPool* _get_executor();

    QLineEdit* username_input;
    QLineEdit* password_input;
    QCheckBox* remember_cb;
    QLabel* error_label;
    QPushButton* forgot_btn;
    QPushButton* signin_btn;
    QProgressBar* progress_bar;
    QPushButton* signup_btn;
    QPushButton* restore_link_btn;

    std::optional<QFuture<auth::SignInResult>> _auth_future;
    QTimer* _poll_timer;

signals:
    void login_success(const orva::User& user);
    void switch_to_signup();
    void forgot_password_clicked();
    void restore_clicked();

private:
    void build_fields(QVBoxLayout* layout, QFrame* card);
    void build_actions(QVBoxLayout* layout, QFrame* card);
    void wire_actions();
    // Fills the remembered sign-in and signs in with it once it has arrived and 300 ms have passed.
    void start_auto_login();
    void _check_auth_result();
    void on_login_finished(const auth::SignInResult& result);
    void set_checking(bool checking);
    void remember_sign_in(const QString& username, const QString& password);

    std::shared_ptr<CredentialStore> store_;
    bool store_warning_shown_ = false;
    bool values_arrived_ = false;
    bool timer_fired_ = false;
    bool auto_login_done_ = false;
    bool sign_in_started_ = false;
};

}  // namespace orva::views
