/*
 * Connects the application to Google Drive, uploads backups and lists recent ones. DriveSignIn
 * runs the sign-in and reports back by signals, while uploading and listing each run in a worker
 * thread whose result returns to a method of this page. The refresh token is the shared state:
 * when it is empty, neither worker is started. The two set state methods switch the widgets and
 * leave the token alone, so callers update it themselves, before any fetch.
 */
#include "views/data/backup_view.h"
#include "views/widgets/column_fit.h"

#include "core/cloud/gdrive.h"
#include "core/data/backup.h"
#include "views/data/drive_sign_in.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orva::views {
// The widgets must exist before the stored settings are shown in them.
BackupView::BackupView(QWidget* parent) : QWidget(parent) {
    init_ui();
    load_settings();
}

// The workers are children of this page and would be deleted by the base destructor; Qt aborts the
// program if a QThread is destroyed while running, so they are dealt with first.
BackupView::~BackupView() { finish_workers(this); }

// The actions are wired last because they connect to buttons made in drive_card.
void BackupView::init_ui() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(30, 30, 30, 30);
    root->setSpacing(16);
    auto* title = new QLabel(QStringLiteral("Google Drive Backup"), this);
    title->setObjectName(QStringLiteral("title_label"));
    root->addWidget(title);
    root->addWidget(drive_card());
    build_recent_list(root);
    root->addStretch();
    wire_actions();
}

// The card with the connection's state, its buttons, the progress of a backup and the exit switch.
QFrame* BackupView::drive_card() {
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("card"));
    auto* c = new QVBoxLayout(card);
    c->setContentsMargins(24, 24, 24, 24);
    c->setSpacing(14);
    auto* intro = new QLabel(QStringLiteral("Connect your Google Drive account to securely backup your database file. "
                                            "Your database will be stored in your Google Drive (only files created by "
                                            "this app are accessible)."),
                             card);
    intro->setWordWrap(true);
    c->addWidget(intro);

    auto* status_row = new QHBoxLayout;
    status_icon = new QLabel(card);
    status_label = new QLabel(card);
    status_row->addWidget(status_icon);
    status_row->addWidget(status_label, 1);
    c->addLayout(status_row);

    auto* buttons = new QHBoxLayout;
    connect_btn = coloured_button(QStringLiteral("Connect Google Drive"), "#1a237e", card);
    disconnect_btn = coloured_button(QStringLiteral("Disconnect"), "#dc2626", card);
    backup_btn = coloured_button(QStringLiteral("Backup Now"), "#16a34a", card);
    // The card starts out as disconnected; load_settings then sets the real state.
    disconnect_btn->hide();
    backup_btn->setEnabled(false);
    buttons->addWidget(connect_btn);
    buttons->addWidget(disconnect_btn);
    buttons->addWidget(backup_btn);
    buttons->addStretch();
    c->addLayout(buttons);

    progress_label = new QLabel(card);
    progress_bar = new QProgressBar(card);
    // An equal minimum and maximum make the bar a moving busy sign, as no percentage is reported
    // here.
    progress_bar->setRange(0, 0);
    // Hidden explicitly, so that showing the page does not show them; run_backup brings them up.
    progress_label->hide();
    progress_bar->hide();
    c->addWidget(progress_label);
    c->addWidget(progress_bar);

    auto_backup_check = new QCheckBox(QStringLiteral("Automatically backup database on application exit"), card);
    c->addWidget(auto_backup_check);
    return card;
}

// The last three backups, shown once the drive is connected.
void BackupView::build_recent_list(QVBoxLayout* root) {
    recent_label = new QLabel(QStringLiteral("Recent Backups (Last 3)"), this);
    recent_label->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 15px;"));
    recent_table = new QTableWidget(0, 2, this);
    fit_open_columns(recent_table);  // widths the page gives below are the least its columns take
    recent_table->setHorizontalHeaderLabels({QStringLiteral("Date & Time"), QStringLiteral("Size")});
    // Resize modes are set by column index, which works because the table was created with its two
    // columns.
    recent_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    recent_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    recent_table->verticalHeader()->setVisible(false);
    // The table is for reading: its cells can be neither edited nor selected.
    recent_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    recent_table->setSelectionMode(QAbstractItemView::NoSelection);
    recent_label->hide();
    recent_table->hide();
    root->addWidget(recent_label);
    root->addWidget(recent_table);
}

// Joins the sign-in, the buttons and the exit switch to their handlers. It runs once, since a
// second run would connect each of them twice.
void BackupView::wire_actions() {
    sign_in = new DriveSignIn(this, connect_btn,
                              {QStringLiteral("Failed to retrieve access tokens from Google."),
                               QStringLiteral("An error occurred during authentication: ")});
    connect(sign_in, &DriveSignIn::connected, this, [this](const QString& token, const QString& mail) {
        // The token is stored before the fetch, which returns early on an empty one.
        refresh_token = token;
        email = mail;
        set_connected_state(mail);
        fetch_recent_backups();
    });
    connect(sign_in, &DriveSignIn::failed, this, [this] { set_disconnected_state(); });
    connect(connect_btn, &QPushButton::clicked, this, &BackupView::start_oauth);
    connect(disconnect_btn, &QPushButton::clicked, this, &BackupView::disconnect_drive);
    connect(backup_btn, &QPushButton::clicked, this, &BackupView::run_backup);
    connect(auto_backup_check, &QCheckBox::stateChanged, this, &BackupView::save_auto_backup_setting);
}

// Restores the page from the stored token, mail and switch. A stored token is enough to show the
// drive as connected; it is not tried out first.
void BackupView::load_settings() {
    refresh_token = gdrive::stored_refresh_token();
    email = gdrive::stored_email();
    // The switch is already connected, so ticking it here also writes the value just read back. If
    // the stored value is off, nothing changes and no signal comes.
    auto_backup_check->setChecked(gdrive::auto_backup_enabled());
    if (!refresh_token.isEmpty()) {
        set_connected_state(email);
        fetch_recent_backups();
    } else {
        set_disconnected_state();
    }
}

void BackupView::start_oauth() { sign_in->start_oauth(); }
void BackupView::on_auth_code_received(const QString& code) { sign_in->on_auth_code_received(code); }
void BackupView::on_oauth_thread_finished() { sign_in->on_oauth_thread_finished(); }

// The switch is stored at each change, without a separate save button.
void BackupView::save_auto_backup_setting() { gdrive::set_auto_backup_enabled(auto_backup_check->isChecked()); }

// Changes just the widgets. Without a mail address the text is the short "Google Drive connected";
// with one, the address follows after a colon.
void BackupView::set_connected_state(const QString& mail) {
    show_connection_icon(status_icon, true);
    status_label->setText(mail.isEmpty() ? QStringLiteral("Google Drive connected")
                                         : QStringLiteral("Google Drive connected: ") + mail);
    connect_btn->hide();
    disconnect_btn->show();
    backup_btn->setEnabled(true);
}

// The mirror of set_connected_state. The list of recent backups is left as it is, so
// disconnect_drive hides it on its own.
void BackupView::set_disconnected_state() {
    show_connection_icon(status_icon, false);
    status_label->setText(QStringLiteral("Google Drive Status: Disconnected"));
    connect_btn->show();
    disconnect_btn->hide();
    backup_btn->setEnabled(false);
}

void BackupView::disconnect_drive() {
    if (!dialogs::question(this, QStringLiteral("Disconnect Google Drive"),
                           QStringLiteral("Are you sure you want to disconnect Google Drive? Auto-backups will no "
                                          "longer run.")))
        return;
    // The token stops working at the provider too, not only here.
    sign_in->disconnect_account(refresh_token, QStringLiteral("Disconnect Google Drive"));
    refresh_token.clear();
    email.clear();
    set_disconnected_state();
    recent_label->hide();
    recent_table->hide();
}

// Starts the upload and returns at once; on_backup_finished undoes what is disabled and shown
// here.
void BackupView::run_backup() {
    if (refresh_token.isEmpty()) return;
    // Both buttons stay off during the upload, so the user can neither start a second one nor
    // disconnect in the middle of it.
    backup_btn->setEnabled(false);
    disconnect_btn->setEnabled(false);
    progress_label->setText(QStringLiteral("Starting backup..."));
    progress_label->show();
    progress_bar->show();
    backup_worker = new backup::BackupWorker(gdrive::drive_settings(), refresh_token, this);
    // The page is the receiver, so these handlers run in its own thread, where widgets may be
    // touched, even when the worker's thread emits.
    connect(backup_worker, &backup::BackupWorker::status, this, [this](const QString& t) { progress_label->setText(t); });
    connect(backup_worker, &backup::BackupWorker::result_ready, this, &BackupView::on_backup_finished);
    // The worker is deleted after its thread has ended, and not by the result handler, which may
    // run while the thread is still finishing.
    connect(backup_worker, &QThread::finished, backup_worker, &QObject::deleteLater);
    // Started after the connections are made, so no early status or result is missed.
    backup_worker->start();
}

// The widgets are restored before the message box opens, because that box holds this method up
// until it is closed.
void BackupView::on_backup_finished(bool success, const QString& message) {
    progress_bar->hide();
    progress_label->hide();
    backup_btn->setEnabled(true);
    disconnect_btn->setEnabled(true);
    if (success) {
        dialogs::information(this, QStringLiteral("Success"), message);
        // Fetched again so that the new backup can appear in the list.
        fetch_recent_backups();
    } else {
        dialogs::critical(this, QStringLiteral("Backup Failed"), message);
    }
}

// Fills the list in the background. Without a token it hides the list and starts nothing.
void BackupView::fetch_recent_backups() {
    if (refresh_token.isEmpty()) {
        recent_label->hide();
        recent_table->hide();
        return;
    }
    fetch_worker = new backup::FetchBackupsWorker(gdrive::drive_settings(), refresh_token, this);
    connect(fetch_worker, &backup::FetchBackupsWorker::result_ready, this, &BackupView::on_recent_backups_fetched);
    connect(fetch_worker, &QThread::finished, fetch_worker, &QObject::deleteLater);
    fetch_worker->start();
}

// Rebuilds the list from nothing on each result. An error and an empty answer look the same to the
// user: one row saying that no backups were found. The error text itself is not shown.
void BackupView::on_recent_backups_fetched(const QVariantList& files, const QString& error_msg) {
    recent_table->setRowCount(0);
    // Callers give the horizontal alignment and the vertical one is added here. The table takes
    // ownership of each item.
    auto cell = [this](int row, int col, const QString& text, Qt::Alignment align) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(align | Qt::AlignVCenter);
        recent_table->setItem(row, col, item);
    };
    if (!error_msg.isEmpty() || files.isEmpty()) {
        recent_table->setRowCount(1);
        cell(0, 0, QStringLiteral("No recent backups found"), Qt::AlignHCenter);
        cell(0, 1, QStringLiteral("-"), Qt::AlignHCenter);
    } else {
        // The C locale keeps English month names and a decimal point whatever the system's
        // language is.
        const QLocale c = QLocale::c();
        const QString form = QStringLiteral("dd-MMM-yyyy  hh:mm:ss AP");
        // Takes the first three in the order received, without sorting; a shorter list is used
        // whole.
        for (const QVariant& v : files.mid(0, 3)) {
            const QVariantMap f = v.toMap();
            const QString name = f.value(QStringLiteral("name")).toString();
            QString when = QStringLiteral("Unknown Date");
            // For a name with the backup prefix, the time in the name comes first and the file's
            // creation time second. If neither can be had, or the prefix is absent, the text stays
            // "Unknown Date".
            if (name.contains(QLatin1String(gdrive::kBackupPrefix))) {
                if (const auto t = time_in_backup_name(name)) when = c.toString(*t, form);
                else if (const auto u = backup_created_time(f)) when = c.toString(*u, form);
            }
            // The size is read as text and divided as a decimal number: "1536" gives 1.5 and shows
            // as 1.50 KB. A missing or unreadable size counts as 0 and shows as 0.00 KB.
            const double kb = f.value(QStringLiteral("size")).toString().toLongLong() / 1024.0;
            // The current row count is the index of the next row, so inserting there appends.
            const int row = recent_table->rowCount();
            recent_table->insertRow(row);
            cell(row, 0, when, Qt::AlignLeft);
            cell(row, 1, c.toString(kb, 'f', 2) + QStringLiteral(" KB"), Qt::AlignRight);
        }
    }
    // Shown for the placeholder row as well, so the user sees that the fetch has ended.
    recent_label->show();
    recent_table->show();
}

}  // namespace orva::views
