/*
 * Lists a company's users and lets them be added, edited, deleted and uploaded to a cloud account.
 * The page keeps the loaded users in memory, and both loading and searching go through draw(),
 * which rebuilds every row with buttons that follow the current user's rights. A saved dialog
 * hands back an id and a password, from which an upload may start. Cloud calls run on worker
 * threads that report back by signal; each worker stays in workers_ until it has finished, and the
 * destructor waits for those left.
 */
#include "views/admin/users_view.h"
#include "views/widgets/column_fit.h"

#include "core/access/user_permission.h"
#include "core/admin/roles.h"
#include "core/cloud/cloud_worker.h"
#include "core/db/database.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"
#include "views/widgets/check_combo_box.h"
#include "views/widgets/master_list_page.h"
#include "views/widgets/no_focus_delegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

namespace orva::views {

namespace {

// Reads one company's records as id and name pairs for a check list. R needs an id and a name, and
// its table a company_id column. Equal names are ordered by id, so two entries called "North" keep
// the same order each time.
template <class R>
QList<std::pair<qint64, QString>> items_of(qint64 company_id) {
    Session s;
    QList<std::pair<qint64, QString>> out;
    for (const R& r : database::select<R>(s, QStringLiteral("company_id = ?"), {company_id}, QStringLiteral("name ASC, id ASC")))
        out.push_back({*r.id, r.name});
    return out;
}

// Adds a caption with a line edit beneath it. A caller that has to reword the caption later passes
// label_out, as the password field does for editing.
QLineEdit* labelled_line(QDialog* d, QVBoxLayout* layout, const QString& label, QLabel** label_out = nullptr) {
    QLabel* l = form_label(label, d);
    layout->addWidget(l);
    if (label_out) *label_out = l;
    auto* edit = new QLineEdit(d);
    layout->addWidget(edit);
    return edit;
}

}  // namespace

// ---- dialog

UserDialog::UserDialog(std::optional<qint64> user_id, qint64 company_id, qint64 actor_id, QWidget* parent)
    : QDialog(parent), user_id_(user_id), company_id_(company_id), actor_id_(actor_id) {
    setWindowTitle(user_id ? QStringLiteral("Edit User") : QStringLiteral("Add User"));
    setModal(true);
    QVBoxLayout* layout = dialog_layout(this, QSize(420, 620));
    username_input = labelled_line(this, layout, QStringLiteral("Username *"));
    full_name_input = labelled_line(this, layout, QStringLiteral("Full Name *"));
    email_input = labelled_line(this, layout, QStringLiteral("Email *"));
    phone_input = labelled_line(this, layout, QStringLiteral("Phone"));
    password_input = labelled_line(this, layout, QStringLiteral("Password *"), &password_label);
    password_input->setEchoMode(QLineEdit::Password);
    layout->addWidget(form_label(QStringLiteral("Role Assignment *"), this));
    role_combo = new QComboBox(this);
    layout->addWidget(role_combo);
    salesman_check = new QCheckBox(QStringLiteral("  Mark as Salesman"), this);
    layout->addWidget(salesman_check);
    layout->addWidget(form_label(QStringLiteral("Beat Route Assignment  (optional)"), this));
    auto* territory = new QHBoxLayout;
    // Captures locals by reference, which holds because it is called only within this constructor.
    // The new list is handed back through out, so one helper can fill three different members.
    auto column = [&](const QString& label, CheckComboBox** out) {
        auto* col = new QVBoxLayout;
        col->addWidget(form_label(label, this));
        *out = new CheckComboBox(QStringLiteral("Select ") + label, this);
        col->addWidget(*out);
        territory->addLayout(col);
    };
    column(QStringLiteral("Zone"), &zone_select);
    column(QStringLiteral("Area"), &area_select);
    column(QStringLiteral("Beat"), &beat_select);
    layout->addLayout(territory);
    layout->addStretch();
    const DialogFoot foot = add_dialog_foot(this, layout);
    error_label = foot.error_label;
    save_btn = foot.save_btn;
    connect(save_btn, &QPushButton::clicked, this, &UserDialog::save_data);

    run_guarded(this, [&] {
        // The role id is stored as qlonglong, the same type load_data() searches with, so
        // findData() compares like with like.
        for (const Role& r : roles::list_roles(company_id_)) role_combo->addItem(r.name, qlonglong(*r.id));
        zone_select->set_items(items_of<Zone>(company_id_));
        area_select->set_items(items_of<Area>(company_id_));
        beat_select->set_items(items_of<Beat>(company_id_));
    });
    // Has to follow the filling of the lists, since load_data() selects a role and ticks
    // territories in them.
    if (user_id_) load_data();
}

// Fills the dialog from the stored user. When the read fails or finds nobody, it returns early and
// the fields stay as they were built.
void UserDialog::load_data() {
    std::optional<User> user;
    if (!run_guarded(this, [&] {
            Session s;
            user = database::get_in_company<User>(s, *user_id_, company_id_);
        }) ||
        !user)
        return;
    username_input->setText(user->username);
    full_name_input->setText(user->full_name);
    email_input->setText(user->email);
    phone_input->setText(user->phone);
    salesman_check->setChecked(user->is_salesman);
    // Kept apart from the combo, which may show another role when the stored one is missing from
    // the list. save_data() sends this value while the combo is disabled.
    stored_role_ = user->role_id;
    password_label->setText(QStringLiteral("Password (leave blank to keep unchanged)"));
    if (user->role_id) {
        const int index = role_combo->findData(qlonglong(*user->role_id));
        if (index >= 0) role_combo->setCurrentIndex(index);
    }
    // An owner's username and role are fixed here; the other fields stay open to editing.
    if (user->is_owner) {
        username_input->setEnabled(false);
        role_combo->setEnabled(false);
    }
    // Nobody changes his own role; the save refuses it too.
    if (*user->id == actor_id_) role_combo->setEnabled(false);
    zone_select->set_checked_ids(zone_ids_of(*user));
    area_select->set_checked_ids(area_ids_of(*user));
    beat_select->set_checked_ids(beat_ids_of(*user));
}

// Gathers the fields and leaves the decision to users::save_user(), where an absent user_id_
// stands for a new user. After an exception or a refusal the dialog stays open with the input
// intact, and a refusal's reason appears in the error label.
void UserDialog::save_data() {
    users::UserInput in;
    in.username = username_input->text();
    in.full_name = full_name_input->text();
    in.email = email_input->text();
    in.phone = phone_input->text();
    in.password = password_input->text();
    in.is_salesman = salesman_check->isChecked();
    // The enabled state is tested before the index because a disabled combo still has a current
    // entry. For an owner with no stored role it shows the first role in the list, and without
    // this test that role would be saved.
    if (!role_combo->isEnabled()) in.role_id = stored_role_;  // a fixed role stays as stored
    else if (role_combo->currentIndex() >= 0) in.role_id = role_combo->currentData().toLongLong();
    in.zone_ids = zone_select->get_checked_ids();
    in.area_ids = area_select->get_checked_ids();
    in.beat_ids = beat_select->get_checked_ids();
    users::Outcome outcome;
    if (!run_guarded(this, [&] { outcome = users::save_user(actor_id_, company_id_, user_id_, in); })) return;
    if (!outcome.saved) {
        show_error(error_label, outcome.error);
        return;
    }
    // Both values are set before accept(), as the page reads them once the dialog has closed. The
    // password comes from the outcome rather than from the input field.
    saved_id_ = outcome.id;
    typed_password_ = outcome.password;
    accept();
}

_PasswordPromptDialog::_PasswordPromptDialog(const QString& email, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Enter Password to Upload"));
    setFixedSize(340, 180);
    auto* layout = new QVBoxLayout(this);
    // The label renders rich text for the bold part, so the address is escaped; otherwise a "<" in
    // it would be read as markup.
    auto* text = new QLabel(QStringLiteral("Enter the password for <b>%1</b> to upload this user to Firebase Auth:")
                                .arg(email.toHtmlEscaped()),
                            this);
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    layout->addWidget(text);
    password_input = new QLineEdit(this);
    password_input->setEchoMode(QLineEdit::Password);
    password_input->setPlaceholderText(QStringLiteral("Password"));
    layout->addWidget(password_input);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* upload = new QPushButton(QStringLiteral("Upload"), this);
    upload->setObjectName(QStringLiteral("primary_btn"));
    row->addWidget(cancel);
    row->addWidget(upload);
    layout->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(upload, &QPushButton::clicked, this, &QDialog::accept);
}

// Surrounding spaces are dropped, so an entry of nothing but spaces comes back empty and
// _prompt_upload() starts no upload.
QString _PasswordPromptDialog::get_password() const { return password_input->text().trimmed(); }

// ---- worker

FirebaseUploadWorker::FirebaseUploadWorker(users::UploadJob job, QObject* parent) : QThread(parent), job_(std::move(job)) {}

// Runs on the worker's own thread and ends with either success or error. The account_created
// signal may come earlier, even when error follows. Exceptions are turned into a signal here
// because one that left run() would end the program. The page's slots run on the page's thread, as
// Qt queues signals between threads.
void FirebaseUploadWorker::run() {
    try {
        const QString uid = users::run_upload(job_, [this](const QString& created) { emit account_created(created); });
        emit success(uid);
    } catch (const firebase::FirebaseError& e) {
        emit error(e.message());
    } catch (const std::exception& e) {
        emit error(QString::fromUtf8(e.what()));
    }
}

// ---- page

UsersView::UsersView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Users Management"), this);
    title->setObjectName(QStringLiteral("title_label"));
    top->addWidget(title);
    top->addStretch();
    search_input = new QLineEdit(this);
    search_input->setPlaceholderText(QStringLiteral("Search users..."));
    search_input->setFixedWidth(220);
    top->addWidget(search_input);
    add_btn = new QPushButton(fa_icon(QStringLiteral("fa5s.plus"), Qt::white), QStringLiteral("  Add User"), this);
    add_btn->setObjectName(QStringLiteral("primary_btn"));
    top->addWidget(add_btn);
    layout->addLayout(top);

    table = new ListTable(this);
    table->setColumnCount(6);
    // The button the keyboard marks in the current row's Actions cell.
    table->setStyleSheet(QStringLiteral("QToolButton[marked=\"true\"] { background: #d6e4f7; border: 1px solid #0057b8; }"));
    fit_open_columns(table);  // widths the page gives below are the least its columns take
    table->setHorizontalHeaderLabels({"Username", "Full Name", "Email", "Role", "Salesman", "Actions"});
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(32);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setItemDelegate(new NoFocusDelegate(table));
    QHeaderView* h = table->horizontalHeader();
    // Resize mode and starting width of each column. A width of 0, as for the stretching email
    // column, means that none is set.
    const std::pair<QHeaderView::ResizeMode, int> widths[] = {{QHeaderView::Interactive, 120}, {QHeaderView::Interactive, 160},
                                                              {QHeaderView::Stretch, 0},       {QHeaderView::Interactive, 140},
                                                              {QHeaderView::Fixed, 80},        {QHeaderView::Fixed, 110}};
    for (int c = 0; c < 6; ++c) {
        h->setSectionResizeMode(c, widths[c].first);
        if (widths[c].second) table->setColumnWidth(c, widths[c].second);
    }
    layout->addWidget(table);

    connect(add_btn, &QPushButton::clicked, this, &UsersView::add_user);
    connect(search_input, &QLineEdit::textChanged, this, &UsersView::filter_users);
    // Stays disabled until set_user() brings a user with the create right.
    add_btn->setEnabled(false);
}

// Updates the Add button at once. The row buttons take their rights inside draw(), so the user
// should be set before the list is loaded.
void UsersView::set_user(const std::optional<orva::User>& user) {
    current_user = user;
    add_btn->setEnabled(UserPermission::can(current_user, QStringLiteral("users"), QStringLiteral("create")));
}

// Reads into a local list first, so a failed read leaves the earlier users and the table in place.
// Without an id it reloads the current company, which is how the page refreshes after its own
// changes.
void UsersView::load_users(std::optional<qint64> company_id) {
    if (company_id) company_id_ = *company_id;
    std::vector<User> list;
    if (!run_guarded(this, [&] { list = users::list_users(company_id_); })) return;
    users_ = std::move(list);
    draw(users_);
}

// Searches the users already held in memory, ignoring case and surrounding spaces: " AD " becomes
// "ad" and finds the username "Admin". An empty search brings the full list back. The stored list
// is left untouched, so each search starts from all the users.
void UsersView::filter_users(const QString& text) {
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty()) return draw(users_);
    std::vector<User> shown;
    for (const User& u : users_)
        if (u.username.toLower().contains(needle) || u.full_name.toLower().contains(needle) ||
            u.email.toLower().contains(needle))
            shown.push_back(u);
    draw(shown);
}

void UsersView::draw(const std::vector<User>& list) {
    std::map<qint64, QString> role_names;
    QString code;
    // A failure here does not stop the drawing. Roles that were not read appear as "No Role
    // Assigned", and without a company code the upload buttons are left out.
    run_guarded(this, [&] {
        for (const Role& r : roles::list_roles(company_id_)) role_names[*r.id] = r.name;
        Session s;
        if (auto c = database::get<Company>(s, company_id_)) code = c->company_code.trimmed();
    });
    const bool can_edit = UserPermission::can(current_user, QStringLiteral("users"), QStringLiteral("edit"));
    const bool can_upload = UserPermission::can(current_user, QStringLiteral("users"), QStringLiteral("upload"));
    const bool can_delete = UserPermission::can(current_user, QStringLiteral("users"), QStringLiteral("delete"));
    // Going through zero rows discards the old items and cell widgets, so no button of an earlier
    // row survives in the new list.
    table->setRowCount(0);
    table->setRowCount(int(list.size()));
    for (int r = 0; r < int(list.size()); ++r) {
        const User& u = list[size_t(r)];
        // The button handlers capture this id by value. The list may be a filtered copy that is
        // gone when filter_users() returns, so a reference into it could not be kept.
        const qint64 id = *u.id;
        table->setItem(r, 0, new QTableWidgetItem(u.username));
        table->setItem(r, 1, new QTableWidgetItem(u.full_name));
        table->setItem(r, 2, new QTableWidgetItem(u.email));
        // This text also stands for a role id that is not among the company's roles. An owner gets
        // the fixed caption below, whatever role is stored.
        QString role = QStringLiteral("No Role Assigned");
        if (u.is_owner) role = QStringLiteral("Owner (Administrator)");
        else if (u.role_id && role_names.count(*u.role_id)) role = role_names[*u.role_id];
        table->setItem(r, 3, new QTableWidgetItem(role));
        auto* mark = new QTableWidgetItem(u.is_salesman ? QStringLiteral("✓") : QStringLiteral("—"));
        mark->setForeground(u.is_salesman ? QColor(0x1d, 0x4e, 0xd8) : QColor(0x9c, 0xa3, 0xaf));
        mark->setTextAlignment(Qt::AlignCenter);
        table->setItem(r, 4, mark);

        auto* cell = new QWidget;
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(4, 2, 4, 2);
        row->setAlignment(Qt::AlignCenter);
        // Builds one button of the Actions cell. Its object name is the key row_button() searches
        // by, so changing a name here affects those lookups. A missing right disables the button
        // but leaves it visible.
        auto button = [&](const char* name, const QString& glyph, const QString& tip, bool enabled) {
            auto* b = new QToolButton(cell);
            b->setObjectName(QString::fromLatin1(name));
            b->setIcon(fa_icon(glyph, QColor(0x00, 0x57, 0xb8)));
            b->setToolTip(tip);
            b->setAutoRaise(true);
            b->setEnabled(enabled);
            row->addWidget(b);
            return b;
        };
        QToolButton* edit = button("edit_btn", QStringLiteral("fa5s.edit"), QStringLiteral("Edit User"), can_edit);
        connect(edit, &QToolButton::clicked, this, [this, id] { edit_user(id); });
        // An upload is offered for salesmen in a company that has a code. A stored firebase_uid
        // marks the user as uploaded before, which changes the icon and tip to a sync.
        if (u.is_salesman && !code.isEmpty()) {
            const bool synced = !u.firebase_uid.isEmpty();
            QToolButton* up = button("upload_btn", synced ? QStringLiteral("fa5s.sync") : QStringLiteral("fa5s.cloud-upload-alt"),
                                     synced ? QStringLiteral("Re-upload to Orva Network (sync changes)")
                                            : QStringLiteral("Upload to Orva Network"),
                                     can_upload);
            connect(up, &QToolButton::clicked, this, [this, id] { _prompt_upload(id); });
        }
        // The owner and the signed-in user get no delete button at all, in contrast to a missing
        // right, which only disables it.
        const bool self = current_user && current_user->id == u.id;
        if (!u.is_owner && !self) {
            QToolButton* del = button("delete_btn", QStringLiteral("fa5s.trash-alt"), QStringLiteral("Delete User"), can_delete);
            connect(del, &QToolButton::clicked, this, [this, id] { delete_user(id); });
        }
        // The table takes ownership of the cell, which was created without a parent.
        table->setCellWidget(r, 5, cell);
    }
    table->rows_changed();
}

// Gives null when the row has no Actions cell or the cell lacks that button, for example
// "delete_btn" in the owner's row, so callers must check the result.
QToolButton* UsersView::row_button(int row, const QString& name) const {
    QWidget* cell = table->cellWidget(row, 5);
    return cell ? cell->findChild<QToolButton*>(name) : nullptr;
}

// Starts an upload for a newly saved user, and _do_upload() ends quietly if no job comes back for
// him. The list is reloaded at once without waiting for the cloud; a finished upload reloads it
// again.
void UsersView::add_user() {
    UserDialog dialog(std::nullopt, company_id_, actor_id(), this);
    if (dialogs::exec(&dialog) != QDialog::Accepted) return;
    if (dialog.saved_id()) _do_upload(*dialog.saved_id(), dialog.typed_password());
    load_users();
}

void UsersView::edit_user(qint64 user_id) {
    UserDialog dialog(user_id, company_id_, actor_id(), this);
    if (dialogs::exec(&dialog) != QDialog::Accepted) return;
    // An edit without a new password starts no upload. Other changes reach the cloud through the
    // row's upload button.
    if (dialog.saved_id() && !dialog.typed_password().isEmpty()) _do_upload(*dialog.saved_id(), dialog.typed_password());
    load_users();
}

// Deletes locally first and then, if a firebase_uid came back, disables the cloud profile in the
// background. A cloud failure therefore produces a warning and does not bring the user back. An
// exception or a refusal in the first step ends the method before any cloud work.
void UsersView::delete_user(qint64 user_id) {
    if (!dialogs::question(this, QStringLiteral("Confirm Delete"), QStringLiteral("Are you sure you want to delete this user?")))
        return;
    users::DeleteOutcome outcome;
    if (!run_guarded(this, [&] { outcome = users::delete_user(actor_id(), company_id_, user_id); })) return;
    if (!outcome.deleted) {
        dialogs::warning(this, QStringLiteral("Delete User"), outcome.error);
        return;
    }
    if (!outcome.firebase_uid.isEmpty()) {
        // The removed salesman's cloud profile is disabled so the app no longer lets him in.
        const QString uid = outcome.firebase_uid;
        // The task captures its own copy of uid, because this method has usually returned by the
        // time the thread uses it.
        auto* worker = new _CloudWorker([uid] {
            firebase::disable_user_in_firestore(uid);
            return QVariant();
        }, this);
        connect(worker, &_CloudWorker::result_ready, this, [this, worker](bool ok, const QVariant&, const QString& error) {
            if (!ok)
                dialogs::warning(this, QStringLiteral("Cloud Account"),
                                 QStringLiteral("The user was deleted, but the cloud profile could not be disabled:\n") + error);
            finish_worker(worker);
        });
        // Registered before it starts, so the destructor can find it and wait for it.
        workers_.push_back(worker);
        worker->start();
    }
    load_users();
}

// Reads the user afresh instead of relying on the drawn row, whose firebase_uid may have been
// stored since. That value picks the path: a known account needs a confirmation, a new one needs a
// password.
void UsersView::_prompt_upload(qint64 user_id) {
    std::optional<User> user;
    if (!run_guarded(this, [&] {
            Session s;
            user = database::get_in_company<User>(s, user_id, company_id_);
        }) ||
        !user)
        return;
    // The right is checked again here, apart from the enabled state the button was given when its
    // row was drawn.
    if (!UserPermission::can(current_user, QStringLiteral("users"), QStringLiteral("upload"))) return;
    if (!user->firebase_uid.isEmpty()) {
        if (dialogs::question(this, QStringLiteral("Re-upload to Orva Network"),
                              QStringLiteral("Re-upload and sync changes for %1 to Orva Network?").arg(user->email)))
            _do_upload(user_id, {});
        return;
    }
    _PasswordPromptDialog prompt(user->email, this);
    if (dialogs::exec(&prompt) != QDialog::Accepted) return;
    const QString password = prompt.get_password();
    if (!password.isEmpty()) _do_upload(user_id, password);
}

// Prepares the job from the database on the calling thread, then leaves the cloud work to a
// worker. An empty password is what the re-upload path passes. When no job comes back, nothing is
// started.
void UsersView::_do_upload(qint64 user_id, const QString& password) {
    std::optional<users::UploadJob> job;
    if (!run_guarded(this, [&] { job = users::upload_job(company_id_, user_id, password); }) || !job) return;
    // Copied because company_id_ can change while the upload runs. If it starts under company 1
    // and the page then loads company 2, the uid is still stored under 1. The acting user's id is
    // captured at the start for the same reason.
    const qint64 company = company_id_;
    const bool password_changed = job->password_changed;
    auto* worker = new FirebaseUploadWorker(*job, this);
    // Stores the uid as soon as the account is reported. If a later step fails, the link is still
    // on record and the next attempt takes the re-upload path.
    connect(worker, &FirebaseUploadWorker::account_created, this,
            [this, actor = actor_id(), company, user_id](const QString& uid) {
                run_guarded(this, [&] { users::store_firebase_uid(actor, company, user_id, uid); });
            });
    connect(worker, &FirebaseUploadWorker::success, this, [this, worker, actor = actor_id(), company, user_id, password_changed](const QString& uid) {
        // Stores the uid that run_upload() returned, so the record is also written when
        // account_created was never emitted.
        run_guarded(this, [&] { users::store_firebase_uid(actor, company, user_id, uid); });
        QString text = QStringLiteral("Successfully created in Orva Network.");
        if (password_changed)
            text += QStringLiteral("\n\nThe password of the cloud account was not changed: the salesman still signs in to "
                                   "the app with the earlier password.");
        dialogs::information(this, QStringLiteral("Upload Successful"), text);
        load_users();
        finish_worker(worker);
    });
    connect(worker, &FirebaseUploadWorker::error, this, [this, worker](const QString& message) {
        dialogs::warning(this, QStringLiteral("Upload Failed"), QStringLiteral("Could not upload user to Firebase:\n") + message);
        // Reloads after a failure too, since a uid stored earlier in the run changes the row's
        // upload button to a sync.
        load_users();
        finish_worker(worker);
    });
    workers_.push_back(worker);
    worker->start();
}

// Waits, takes the worker off the list and then schedules its deletion. The order matters: Qt
// aborts the program when a QThread object is destroyed while its thread is still running.
// Deletion is deferred because this is called from a slot handling that worker's own signal.
void UsersView::finish_worker(QThread* worker) {
    // A worker reports at the end of run(); its thread ends right after, so the wait is short.
    worker->wait();
    workers_.erase(std::remove(workers_.begin(), workers_.end(), worker), workers_.end());
    worker->deleteLater();
}

// The workers are children of this page and would be destroyed with it, which must not happen
// while they run. Closing the page can therefore block until a cloud call in progress returns.
UsersView::~UsersView() {
    for (QThread* w : workers_) w->wait();
}

}  // namespace orva::views
