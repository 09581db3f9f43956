/*
 * Builds the application's window and moves it between its pages. The sign-in pages are made at
 * once and kept in one stack; their signals choose the page to show, and the workspace joins the
 * stack at the first sign-in and is reused after each logout. Closing the window may first run a
 * cloud backup on a second thread, while a modal dialog keeps the interface alive for a limited
 * time.
 */
#include "views/shell/main_window.h"
#include "views/widgets/date_typing.h"

#include "core/common/audit.h"
#include "core/db/database.h"
#include "core/cloud/gdrive.h"
#include "core/data/backup.h"
#include "views/access/forgot_password_view.h"
#include "views/shell/icons.h"
#include "views/shell/keychain_store.h"
#include "views/shell/legal_view.h"
#include "views/access/login_view.h"
#include "views/data/restore_view.h"
#include "views/access/signup_view.h"
#include "views/shell/styles.h"
#include "views/shell/workspace_view.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace orva::views {

void SyncBackupThread::run() {
    // A snapshot of the file is uploaded, never the file as it is being written. The close goes on
    // whatever happened to the backup.
    backup::run_backup(cfg_, refresh_token_, db_file_);
}

MainWindow::MainWindow() {
    setWindowTitle(QStringLiteral("Orva System"));
    const QString icon_path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("icon.png"));
    if (QFileInfo::exists(icon_path)) setWindowIcon(QIcon(icon_path));
    resize(1200, 750);
    setMinimumSize(950, 650);
    // The resources go first: the style sheet set below names images that are found only once they
    // are registered.
    init_resources();
    install_font_substitutes();
    install_date_typing();
    setStyleSheet(MAIN_STYLE);

    stacked_widget = new QStackedWidget(this);
    setCentralWidget(stacked_widget);
    // The pages are made without a parent; addWidget() below hands each one to the stack, which
    // then owns it.
    login_view = new LoginView;
    signup_view = new SignupView;
    forgot_password_view = new ForgotPasswordView;
    restore_view = new RestoreView;
    legal_view = new LegalView;
    // The casts give the list one element type, without which the loop could not deduce it.
    for (QWidget* page : {static_cast<QWidget*>(login_view), static_cast<QWidget*>(signup_view),
                          static_cast<QWidget*>(forgot_password_view), static_cast<QWidget*>(restore_view),
                          static_cast<QWidget*>(legal_view)})
        stacked_widget->addWidget(page);

    connect(login_view, &LoginView::login_success, this, &MainWindow::on_login_success);
    connect(login_view, &LoginView::switch_to_signup, this, [this] { stacked_widget->setCurrentWidget(signup_view); });
    connect(login_view, &LoginView::forgot_password_clicked, this,
            [this] { stacked_widget->setCurrentWidget(forgot_password_view); });
    connect(login_view, &LoginView::restore_clicked, this, &MainWindow::show_restore_view);
    connect(signup_view, &SignupView::signup_success, this, &MainWindow::on_signup_success);
    connect(signup_view, &SignupView::switch_to_signin, this, [this] { stacked_widget->setCurrentWidget(login_view); });
    connect(signup_view, &SignupView::show_terms, this, [this] { stacked_widget->setCurrentWidget(legal_view); });
    connect(legal_view, &LegalView::back_to_signup, this, [this] { stacked_widget->setCurrentWidget(signup_view); });
    connect(forgot_password_view, &ForgotPasswordView::back_to_login, this,
            [this] { stacked_widget->setCurrentWidget(login_view); });
    connect(restore_view, &RestoreView::back_to_login, this, [this] { stacked_widget->setCurrentWidget(login_view); });

    stacked_widget->setCurrentWidget(login_view);
}

// Creates the workspace on the first sign-in only. The logout connection is made in the same
// branch, so a second sign-in does not connect it again and one logout is handled once. The user
// is set before the page is shown.
void MainWindow::on_login_success(const orva::User& user) {
    if (!dashboard_view) {
        dashboard_view = new WorkspaceView;
        stacked_widget->addWidget(dashboard_view);
        connect(dashboard_view, &WorkspaceView::logout_requested, this, &MainWindow::on_logout);
    }
    dashboard_view->set_user(user);
    stacked_widget->setCurrentWidget(dashboard_view);
}

void MainWindow::on_signup_success(const QString& username) {
    login_view->username_input->setText(username);
    stacked_widget->setCurrentWidget(login_view);
    login_view->password_input->setFocus();
}

void MainWindow::on_logout() {
    if (dashboard_view) {
        // This is a copy of the user, so the entry in the log still has the name whatever
        // set_user(std::nullopt) clears below. With nobody signed in, no logout is logged.
        if (const auto user = dashboard_view->current_user) {
            log_action(user, QStringLiteral("Logout"), QStringLiteral("Security"),
                       QStringLiteral("User '%1' logged out successfully.").arg(user->username));
        }
        dashboard_view->set_user(std::nullopt);
    }
    login_view->load_settings();
    stacked_widget->setCurrentWidget(login_view);
    // The workspace held the focus; left alone it would pass to whatever of the sign-in page comes next.
    login_view->username_input->setFocus();
}

// The settings are loaded again on each visit, before the page appears, so it does not rely on
// what was read earlier.
void MainWindow::show_restore_view() {
    restore_view->load_settings();
    stacked_widget->setCurrentWidget(restore_view);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The backup's dialog below runs its own loop; the restore page's background listing may end in it.
    restore_view->window_closing();
    // An empty token stands for both cases without a backup, automatic backup switched off and no
    // token stored; the window then closes with no dialog.
    const QString token = gdrive::auto_backup_enabled() ? gdrive::stored_refresh_token() : QString();
    if (!token.isEmpty()) {
        QDialog dialog(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        dialog.setWindowTitle(QStringLiteral("Backup Progress"));
        dialog.setModal(true);
        auto* layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(15, 15, 15, 15);
        auto* label = new QLabel(QStringLiteral("Backing up database to Google Drive, please wait..."), &dialog);
        label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 500;"));
        layout->addWidget(label);

        // The thread is left to the process end when the cap closes the dialog first.
        auto* thread = new SyncBackupThread(gdrive::drive_settings(), token, database::DB_FILE());
        // The signals are connected before the thread starts, so even a backup that ends at once
        // is noticed. Queued delivery holds accept() back until exec() is running its loop; called
        // earlier, it would have no effect on the wait.
        connect(thread, &QThread::finished, &dialog, &QDialog::accept, Qt::QueuedConnection);
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        // The dialog is the timer's context, so a backup that finishes early takes the pending
        // call away with the dialog. With the default of 15000 the wait ends after 15 seconds at
        // the latest.
        QTimer::singleShot(backup_wait_ms, &dialog, &QDialog::accept);
        thread->start();
        dialog.exec();
    }
    // Reached after a finished, failed or timed-out backup alike, as the dialog's result is not
    // looked at.
    event->accept();
}

}  // namespace orva::views
