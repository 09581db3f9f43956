// "My Profile": the signed-in user changes the own full name, e-mail and password.
#pragma once
#include "core/db/models.h"

#include <QWidget>
#include <optional>

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orva::views {

class ProfileView : public QWidget {
    Q_OBJECT
public:
    explicit ProfileView(QWidget* parent = nullptr);

    // Shows `user`; with none only forgets the shown user.
    void load_user(const std::optional<orva::User>& user);
    void set_user(const std::optional<orva::User>& user) { load_user(user); }
    // The shown user (empty until the first load_user).
    std::optional<orva::User> current_user;

    void _save();
    void _show_error(const QString& message);

    QLabel* avatar_lbl;
    QLabel* page_title;
    QLabel* page_subtitle;
    QLabel* joined_lbl;
    QLineEdit* full_name_input;
    QLineEdit* username_input;
    QLineEdit* email_input;
    QLineEdit* current_pw;
    QLineEdit* new_pw;
    QLineEdit* confirm_pw;
    QLabel* error_lbl;
    QPushButton* save_btn;

signals:
    void profile_updated(const orva::User& user);

private:
    void build_head(QVBoxLayout* layout, QWidget* content);
    void build_account_card(QVBoxLayout* layout);
    void build_password_card(QVBoxLayout* layout);
    void build_actions(QVBoxLayout* layout, QWidget* content);
    QFrame* _card(const QString& title, QGridLayout*& grid);
    QVBoxLayout* _vbox(QLabel* caption, QWidget* field);
    QLabel* _lbl(const QString& text);
    void show_joined(const std::optional<orva::User>& stored);
};

}  // namespace orva::views
