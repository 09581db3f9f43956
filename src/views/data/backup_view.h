// The cloud-drive backup page: connect and disconnect the drive, back up now, the exit-backup
// switch, and the three newest backups. Only owners reach it.
#pragma once
#include <QVariantList>
#include <QWidget>

// Only pointers to these classes appear below, so forward declarations are enough here; code that
// calls into them has to include their headers.
class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace orva::backup {
class BackupWorker;
class FetchBackupsWorker;
}  // namespace orva::backup

namespace orva::views {

class DriveSignIn;

class BackupView : public QWidget {
    Q_OBJECT
public:
    explicit BackupView(QWidget* parent = nullptr);
    ~BackupView() override;

    void load_settings();

    // Handlers.
    void start_oauth();
    void on_auth_code_received(const QString& code);
    void on_oauth_thread_finished();
    void save_auto_backup_setting();
    // Called without an argument, email is an empty string, so the body has to cope with an
    // unknown address. The parameter hides the member of the same name, which then needs this-> to
    // be reached.
    void set_connected_state(const QString& email = {});
    void set_disconnected_state();
    void disconnect_drive();
    void run_backup();
    void on_backup_finished(bool success, const QString& message);
    void fetch_recent_backups();
    void on_recent_backups_fetched(const QVariantList& files, const QString& error_msg);

    QString refresh_token, email;
    DriveSignIn* sign_in;
    QLabel* status_icon;
    QLabel* status_label;
    QPushButton* connect_btn;
    QPushButton* disconnect_btn;
    QPushButton* backup_btn;
    QLabel* progress_label;
    QProgressBar* progress_bar;
    QCheckBox* auto_backup_check;
    QLabel* recent_label;
    QTableWidget* recent_table;
    // Both worker pointers start null, so a test can tell whether a worker was set. The widget
    // pointers above have no initialiser and must be assigned before anything reads them.
    backup::BackupWorker* backup_worker = nullptr;
    backup::FetchBackupsWorker* fetch_worker = nullptr;

private:
    void init_ui();
    QFrame* drive_card();
    void build_recent_list(QVBoxLayout* root);
    void wire_actions();
};

}  // namespace orva::views
