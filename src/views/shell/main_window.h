// The one top-level window: the sign-in pages and, after the first sign-in, the workspace in one stack.
#pragma once
#include "core/cloud/gdrive.h"
#include "core/db/models.h"

#include <QMainWindow>
#include <QStackedWidget>
#include <QThread>
#include <optional>

namespace orva::views {

class LoginView;
class SignupView;
class ForgotPasswordView;
class RestoreView;
class LegalView;
class WorkspaceView;

// Uploads the database file to the cloud drive at close. Touches no widget; every failure is swallowed.
class SyncBackupThread : public QThread {
    Q_OBJECT
public:
    // The drive's settings and the token are read on the interface thread and handed over as values.
    SyncBackupThread(gdrive::DriveSettings cfg, QString refresh_token, QString db_file, QObject* parent = nullptr)
        : QThread(parent), cfg_(std::move(cfg)), refresh_token_(std::move(refresh_token)), db_file_(std::move(db_file)) {}

protected:
    void run() override;

private:
    gdrive::DriveSettings cfg_;
    QString refresh_token_;
    QString db_file_;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();

    QStackedWidget* stacked_widget;
    LoginView* login_view;
    SignupView* signup_view;
    ForgotPasswordView* forgot_password_view;
    RestoreView* restore_view;
    LegalView* legal_view;
    WorkspaceView* dashboard_view = nullptr;

    // How long the close waits for the backup before closing anyway.
    int backup_wait_ms = 15000;

public slots:
    void on_login_success(const orva::User& user);
    void on_signup_success(const QString& username);
    void on_logout();
    void show_restore_view();

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace orva::views
