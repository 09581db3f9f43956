/*
 * Lists the database backups of a connected Google Drive and has a worker replace the local
 * database with the chosen one. A stored or newly obtained refresh token switches the page to its
 * connected state and starts a listing. Each backup row carries its file id, and the selected id
 * goes to the restore worker once the user has agreed and, where required, an owner's password has
 * been verified. Both workers are threads that report through signals and share one progress label
 * and bar. The token must be in refresh_token before fetch_backups is called, which otherwise
 * returns at once.
 */
#include "views/data/restore_view.h"

#include "core/access/credential_store.h"
#include "core/cloud/gdrive.h"
#include "core/data/backup.h"
#include "core/data/restore.h"
#include "views/access/auth_widgets.h"
#include "views/data/drive_sign_in.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orva::views {
RestoreView::RestoreView(QWidget* parent) : QWidget(parent) {
    init_ui();
    // Has to follow init_ui: the widget pointers have no initial values, and load_settings shows,
    // hides and fills those widgets straight away.
    load_settings();
    // The credential store may answer after the page is built: a connection it then tells of is
    // shown and listed all the same.
    if (auto store = secret_store())
        store->when_ready(this, [this] {
            // A token already held means the backups have been requested, so a late answer does
            // not list them again. Once a restore has been started the reload is skipped as well,
            // since it would reuse the progress label and rebuild the list.
            if (refresh_token.isEmpty() && !restore_worker) load_settings();
        });
}

// The workers are children of this page and would be deleted with it, and Qt aborts the program
// when a QThread is destroyed while running. They are therefore dealt with here, before the base
// destructor deletes the children.
RestoreView::~RestoreView() { finish_workers(this); }

void RestoreView::init_ui() {
    QFrame* card = nullptr;
    QVBoxLayout* layout = auth_widgets::centred_card(this, 500, 30, 30, 30, 30, 12, &card);
    card->setFixedWidth(500);
    auto* title = auth_widgets::label(QStringLiteral("Restore Database"), "title_label", card);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* intro = new QLabel(QStringLiteral("Connect Google Drive to retrieve and restore your database backups."), card);
    intro->setAlignment(Qt::AlignCenter);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* status_row = new QHBoxLayout;
    status_row->addStretch();
    status_icon = new QLabel(card);
    status_label = new QLabel(card);
    status_row->addWidget(status_icon);
    status_row->addWidget(status_label);
    status_row->addStretch();
    layout->addLayout(status_row);

    connect_btn = coloured_button(QStringLiteral("Connect Google Drive"), "#1a237e", card);
    disconnect_btn = coloured_button(QStringLiteral("Disconnect"), "#dc2626", card);
    disconnect_btn->hide();
    layout->addWidget(connect_btn);
    layout->addWidget(disconnect_btn);

    list_label = new QLabel(QStringLiteral("Available Backups:"), card);
    backup_list = new QListWidget(card);
    backup_list->setMinimumHeight(150);
    list_label->hide();
    backup_list->hide();
    layout->addWidget(list_label);
    layout->addWidget(backup_list);

    restore_btn = coloured_button(QStringLiteral("Restore Selected Backup"), "#16a34a", card);
    restore_btn->hide();
    // Stays disabled until update_restore_btn_state finds a selected row that carries a file id.
    restore_btn->setEnabled(false);
    layout->addWidget(restore_btn);

    progress_label = new QLabel(card);
    progress_label->setWordWrap(true);
    progress_bar = new QProgressBar(card);
    // A range of 0 to 0 makes the bar a busy indicator; the workers' progress is told by their
    // status texts, not by a percentage.
    progress_bar->setRange(0, 0);
    progress_label->hide();
    progress_bar->hide();
    layout->addWidget(progress_label);
    layout->addWidget(progress_bar);

    back_btn = new QPushButton(QStringLiteral("Back to Login"), card);
    back_btn->setObjectName(QStringLiteral("secondary_btn"));
    layout->addWidget(back_btn);

    sign_in = new DriveSignIn(this, connect_btn,
                              {QStringLiteral("Failed to retrieve access tokens."), QStringLiteral("An error occurred: ")});
    // The token is stored before fetch_backups runs, because that method reads the member and not
    // the signal's argument.
    connect(sign_in, &DriveSignIn::connected, this, [this](const QString& token, const QString& mail) {
        refresh_token = token;
        email = mail;
        set_connected_state(mail);
        fetch_backups();
    });
    connect(sign_in, &DriveSignIn::failed, this, [this] { set_disconnected_state(); });
    connect(connect_btn, &QPushButton::clicked, this, &RestoreView::start_oauth);
    connect(disconnect_btn, &QPushButton::clicked, this, &RestoreView::disconnect_drive);
    connect(backup_list, &QListWidget::itemSelectionChanged, this, &RestoreView::update_restore_btn_state);
    connect(restore_btn, &QPushButton::clicked, this, &RestoreView::confirm_restore);
    connect(back_btn, &QPushButton::clicked, this, &RestoreView::back_to_login);
}

// The token alone decides the state; the mail address is only for display, so a token without one
// still counts as connected.
void RestoreView::load_settings() {
    refresh_token = gdrive::stored_refresh_token();
    email = gdrive::stored_email();
    if (!refresh_token.isEmpty()) {
        set_connected_state(email);
        fetch_backups();
    } else {
        set_disconnected_state();
    }
}

// The sign-in itself is run by DriveSignIn, and these three only pass calls on. The outcome comes
// back through its connected and failed signals, wired in init_ui.
void RestoreView::start_oauth() { sign_in->start_oauth(); }
void RestoreView::on_auth_code_received(const QString& code) { sign_in->on_auth_code_received(code); }
void RestoreView::on_oauth_thread_finished() { sign_in->on_oauth_thread_finished(); }

// Changes only what is shown. Callers set the token and start the listing themselves, and the
// restore button appears in whatever enabled state it already has.
void RestoreView::set_connected_state(const QString& mail) {
    show_connection_icon(status_icon, true);
    status_label->setText(mail.isEmpty() ? QStringLiteral("Connected") : QStringLiteral("Connected: ") + mail);
    connect_btn->hide();
    disconnect_btn->show();
    list_label->show();
    backup_list->show();
    restore_btn->show();
}

// Leaves the token, the mail address and the rows as they are; disconnect_drive clears those
// itself.
void RestoreView::set_disconnected_state() {
    show_connection_icon(status_icon, false);
    status_label->setText(QStringLiteral("Disconnected"));
    connect_btn->show();
    disconnect_btn->hide();
    list_label->hide();
    backup_list->hide();
    restore_btn->hide();
    restore_btn->setEnabled(false);
}

void RestoreView::disconnect_drive() {
    // The token stops working at the provider too, not only here.
    sign_in->disconnect_account(refresh_token, QStringLiteral("Disconnect"));
    // Cleared only now, because disconnect_account above still needs the token.
    refresh_token.clear();
    email.clear();
    set_disconnected_state();
    // The rows hold file ids of the account just left, so they must not reappear when another one
    // is connected.
    backup_list->clear();
}

void RestoreView::fetch_backups() {
    if (refresh_token.isEmpty()) return;
    backup_list->clear();
    progress_label->setText(QStringLiteral("Fetching backups list..."));
    progress_label->show();
    progress_bar->show();
    // The worker is given the token at construction, so clearing the member later does not change
    // what it was handed.
    fetch_worker = new backup::FetchBackupsWorker(gdrive::drive_settings(), refresh_token, this);
    connect(fetch_worker, &backup::FetchBackupsWorker::status, this, [this](const QString& t) { progress_label->setText(t); });
    // The page lives in the interface thread, so Qt queues this call there even when the signal is
    // emitted from the worker's run; the slot may touch widgets.
    connect(fetch_worker, &backup::FetchBackupsWorker::result_ready, this, &RestoreView::on_backups_fetched);
    connect(fetch_worker, &QThread::finished, fetch_worker, &QObject::deleteLater);
    fetch_worker->start();
}

// A non-empty error wins over any files and leaves the list empty. Clearing again here, after
// fetch_backups already did, keeps two overlapping listings from adding up: the last to arrive
// replaces the other's rows.
void RestoreView::on_backups_fetched(const QVariantList& files, const QString& error_msg) {
    progress_bar->hide();
    progress_label->hide();
    backup_list->clear();
    if (!error_msg.isEmpty()) {
        if (!closing_) dialogs::critical(this, QStringLiteral("Error"), error_msg);
        return;
    }
    if (files.isEmpty()) {
        // This row is a message, not a backup. It carries no file id and the list is disabled, and
        // either of these is enough to keep the restore button off.
        backup_list->addItem(QStringLiteral("No database backup files found."));
        backup_list->setEnabled(false);
        update_restore_btn_state();
        return;
    }
    // Undoes the disabling left by an earlier listing that found nothing.
    backup_list->setEnabled(true);
    // The C locale keeps month names and AM/PM in English whatever the system language, for
    // example "15-Mar-2025   08:00:00 PM".
    const QLocale c = QLocale::c();
    const QString form = QStringLiteral("dd-MMM-yyyy   hh:mm:ss AP");
    for (const QVariant& v : files) {
        const QVariantMap f = v.toMap();
        const QString name = f.value(QStringLiteral("name")).toString();
        // The size is read as text and turned into a number: "2560" becomes "(2.5 KB)". A missing
        // or unreadable size converts to 0 and shows "(0.0 KB)".
        const QString size = QStringLiteral("(%1 KB)").arg(
            c.toString(f.value(QStringLiteral("size")).toString().toLongLong() / 1024.0, 'f', 1));
        QString text = name;
        // Names with the backup prefix are shown by time, taken from the name first and from the
        // file's creation time second; if neither can be read, the name stays. Other files keep
        // their plain name and get no size.
        if (name.contains(QLatin1String(gdrive::kBackupPrefix))) {
            if (const auto t = time_in_backup_name(name)) text = QStringLiteral("Backup: ") + c.toString(*t, form);
            else if (const auto u = backup_created_time(f)) text = QStringLiteral("Backup: ") + c.toString(*u, form);
            text += QStringLiteral("   ") + size;
        }
        // Constructing the item with the list as its parent already appends it. The id travels in
        // the user role, so two rows with the same text still point to different files.
        auto* item = new QListWidgetItem(text, backup_list);
        item->setData(Qt::UserRole, f.value(QStringLiteral("id")).toString());
    }
    update_restore_btn_state();
}

// The current row is not necessarily a selected one, so both are tested. With no current row,
// selected is false and the condition stops before item is dereferenced.
void RestoreView::update_restore_btn_state() {
    QListWidgetItem* item = backup_list->currentItem();
    const bool selected = item && item->isSelected();
    restore_btn->setEnabled(selected && backup_list->isEnabled() && !item->data(Qt::UserRole).toString().isEmpty());
}

// Returns true without asking when no owner is required. Otherwise there is one attempt per call:
// cancelling ends quietly, wrong details show a message, and both make confirm_restore stop before
// anything has changed.
bool RestoreView::_confirm_owner() {
    if (!restore::owner_required()) return true;
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Owner Confirmation"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(QStringLiteral("Restoring replaces every company's data on this computer. Enter the user "
                                           "name and password of an owner of the current database."),
                            &dialog);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* form = new QFormLayout;
    auto* username = new QLineEdit(&dialog);
    username->setObjectName(QStringLiteral("owner_username"));
    auto* password = new QLineEdit(&dialog);
    password->setObjectName(QStringLiteral("owner_password"));
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Username"), username);
    form->addRow(QStringLiteral("Password"), password);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialogs::exec(&dialog) != QDialog::Accepted) return false;
    // The dialog lives on the stack, so its fields can still be read after it has closed.
    if (restore::verify_owner(username->text(), password->text())) return true;
    dialogs::critical(this, QStringLiteral("Restore Refused"),
                      QStringLiteral("The user name or password is not that of an owner of the current database."));
    return false;
}

void RestoreView::confirm_restore() {
    QListWidgetItem* item = backup_list->currentItem();
    if (!item || !item->isSelected()) return;
    // Copied out before the dialogs open. They run an event loop in which a listing may arrive and
    // delete the item.
    const QString file_id = item->data(Qt::UserRole).toString();
    if (file_id.isEmpty()) return;
    if (!dialogs::question(this, QStringLiteral("Confirm Database Restore"),
                           QStringLiteral("WARNING: Restoring this backup will completely overwrite your local "
                                          "database.\nThis action cannot be undone.\n\nAre you sure you want to proceed?")))
        return;
    if (!_confirm_owner()) return;
    restore_btn->setEnabled(false);
    // While the worker runs, the account cannot be changed or the page left through these buttons.
    // on_restore_finished must enable them again for both outcomes.
    connect_btn->setEnabled(false);
    disconnect_btn->setEnabled(false);
    back_btn->setEnabled(false);
    progress_label->setText(QStringLiteral("Starting restore..."));
    progress_label->show();
    progress_bar->show();
    restore_worker = new restore::RestoreWorker(gdrive::drive_settings(), refresh_token, file_id, this);
    connect(restore_worker, &restore::RestoreWorker::status, this, [this](const QString& t) { progress_label->setText(t); });
    connect(restore_worker, &restore::RestoreWorker::result_ready, this, &RestoreView::on_restore_finished);
    connect(restore_worker, &QThread::finished, restore_worker, &QObject::deleteLater);
    restore_worker->start();
}

// The controls are restored before either message box, so success and failure leave the same
// usable page. The restore button is worked out anew instead of simply enabled, since there may be
// no valid selection.
void RestoreView::on_restore_finished(bool success, const QString& message) {
    progress_bar->hide();
    progress_label->hide();
    connect_btn->setEnabled(true);
    disconnect_btn->setEnabled(true);
    back_btn->setEnabled(true);
    update_restore_btn_state();
    if (success) {
        dialogs::information(this, QStringLiteral("Success"),
                             QStringLiteral("Database backup restored successfully! You can now sign in."));
        // Emitted after the message has been dismissed. It is the same signal the back button
        // sends, so whoever listens handles both ways out alike.
        emit back_to_login();
    } else {
        dialogs::critical(this, QStringLiteral("Restore Failed"), message);
    }
}

}  // namespace orva::views
