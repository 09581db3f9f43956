// The restore page of the sign-in stack: connect the drive, pick a backup, and have it replace the
// database file after its checks, an owner of the current file having confirmed with a password.
#pragma once
#include <QVariantList>
#include <QWidget>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace orva::backup {
class FetchBackupsWorker;
}
namespace orva::restore {
class RestoreWorker;
}

namespace orva::views {

class DriveSignIn;

class RestoreView : public QWidget {
    Q_OBJECT
public:
    explicit RestoreView(QWidget* parent = nullptr);
    ~RestoreView() override;

    void load_settings();
    // The window is closing: from now on a listing that fails ends quietly, without its box, so it
    // cannot hold up the close or speak of a page that is going away.
    void window_closing() { closing_ = true; }

    // Handlers.
    void start_oauth();
    void on_auth_code_received(const QString& code);
    void on_oauth_thread_finished();
    void set_connected_state(const QString& email = {});
    void set_disconnected_state();
    void disconnect_drive();
    void fetch_backups();
    void on_backups_fetched(const QVariantList& files, const QString& error_msg);
    void update_restore_btn_state();
    void confirm_restore();
    void on_restore_finished(bool success, const QString& message);

    // Asks for an owner's user name and password of the current file; false when cancelled or wrong.
    bool _confirm_owner();

    QString refresh_token, email;
    DriveSignIn* sign_in;
    QLabel* status_icon;
    QLabel* status_label;
    QPushButton* connect_btn;
    QPushButton* disconnect_btn;
    QLabel* list_label;
    QListWidget* backup_list;
    QPushButton* restore_btn;
    QLabel* progress_label;
    QProgressBar* progress_bar;
    QPushButton* back_btn;
    backup::FetchBackupsWorker* fetch_worker = nullptr;
    restore::RestoreWorker* restore_worker = nullptr;

signals:
    void back_to_login();

private:
    void init_ui();
    bool closing_ = false;
};

}  // namespace orva::views
