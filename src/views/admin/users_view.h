// The users page: the company's sign-in accounts, their roles and territories, and the salesmen's
// accounts in the cloud identity service with their profiles.
#pragma once
#include "core/admin/users.h"
#include "core/db/models.h"
#include "views/widgets/list_table.h"

#include <QDialog>
#include <QThread>
#include <QWidget>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orva::views {

class CheckComboBox;

class UserDialog : public QDialog {
    Q_OBJECT
public:
    UserDialog(std::optional<qint64> user_id, qint64 company_id, qint64 actor_id, QWidget* parent = nullptr);

    QLineEdit* username_input = nullptr;
    QLineEdit* full_name_input = nullptr;
    QLineEdit* email_input = nullptr;
    QLineEdit* phone_input = nullptr;
    QLabel* password_label = nullptr;
    QLineEdit* password_input = nullptr;
    QComboBox* role_combo = nullptr;
    QCheckBox* salesman_check = nullptr;
    CheckComboBox* zone_select = nullptr;
    CheckComboBox* area_select = nullptr;
    CheckComboBox* beat_select = nullptr;
    QLabel* error_label = nullptr;
    QPushButton* save_btn = nullptr;

    void load_data();
    void save_data();
    std::optional<qint64> saved_id() const { return saved_id_; }
    QString typed_password() const { return typed_password_; }

private:
    std::optional<qint64> user_id_;
    qint64 company_id_;
    qint64 actor_id_;
    std::optional<qint64> saved_id_;
    std::optional<qint64> stored_role_;
    QString typed_password_;
};

class _PasswordPromptDialog : public QDialog {
    Q_OBJECT
public:
    explicit _PasswordPromptDialog(const QString& email, QWidget* parent = nullptr);
    QLineEdit* password_input = nullptr;
    QString get_password() const;
};

// Creates the account when the user has none, then writes the profile.
class FirebaseUploadWorker : public QThread {
    Q_OBJECT
public:
    explicit FirebaseUploadWorker(users::UploadJob job, QObject* parent = nullptr);
    const users::UploadJob& job() const { return job_; }

signals:
    // The account exists: its identifier is kept at once, so a later try writes only the profile.
    void account_created(const QString& uid);
    void success(const QString& uid);
    void error(const QString& message);

protected:
    void run() override;

private:
    users::UploadJob job_;
};

class UsersView : public QWidget {
    Q_OBJECT
public:
    explicit UsersView(QWidget* parent = nullptr);
    ~UsersView() override;

    std::optional<orva::User> current_user;
    void set_user(const std::optional<orva::User>& user);
    void set_company_id(qint64 company_id) { company_id_ = company_id; }
    qint64 company_id() const { return company_id_; }
    void load_users(std::optional<qint64> company_id = std::nullopt);
    void filter_users(const QString& text);

    QLineEdit* search_input = nullptr;
    QPushButton* add_btn = nullptr;
    ListTable* table = nullptr;
    // The row's action button by object name: "edit_btn", "upload_btn" or "delete_btn"; null when absent.
    QToolButton* row_button(int row, const QString& name) const;
    // Workers still held (running or not yet reported).
    int pending_uploads() const { return int(workers_.size()); }

    void add_user();
    void edit_user(qint64 user_id);
    void delete_user(qint64 user_id);
    void _prompt_upload(qint64 user_id);
    void _do_upload(qint64 user_id, const QString& password);

private:
    void draw(const std::vector<User>& list);
    void finish_worker(QThread* worker);
    qint64 actor_id() const { return current_user && current_user->id ? *current_user->id : 0; }

    qint64 company_id_ = 1;
    std::vector<User> users_;
    std::vector<QThread*> workers_;
};

}  // namespace orva::views
