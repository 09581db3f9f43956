/*
 * Signs the user in without blocking the window. handle_signin gives the name and password to a
 * pool of one thread, a timer polls the future, and _check_auth_result passes the outcome to
 * on_login_finished on the GUI thread, which either shows the error or emits login_success.
 * Remembered values fill the fields at start, and the automatic sign-in then takes the same path
 * as a click. _auth_future doubles as the mark of a pending check, while the boolean flags keep
 * the automatic attempt from running twice or after a manual one.
 */
#include "views/access/login_view.h"

#include "core/common/audit.h"
#include "views/access/auth_widgets.h"
#include "views/shell/dialogs.h"
#include "views/shell/keychain_store.h"

#include <cstdio>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace orva::views {

using auth_widgets::label;

// The order of the calls matters: wire_actions connects widgets that the two build methods create,
// and start_auto_login fills those fields and may lead to handle_signin, which needs the timer
// made in wire_actions. store_ is set before all of them because load_settings dereferences it.
LoginView::LoginView(QWidget* parent, std::shared_ptr<CredentialStore> store)
    : QWidget(parent), store_(store ? std::move(store) : default_credential_store()) {
    QFrame* card = nullptr;
    QVBoxLayout* layout = auth_widgets::centred_card(this, 400, 30, 45, 30, 45, 15, &card);
    build_fields(layout, card);
    build_actions(layout, card);
    wire_actions();
    start_auto_login();
}

// The logo and titles, the two fields and "Remember Password".
void LoginView::build_fields(QVBoxLayout* layout, QFrame* card) {
    layout->addWidget(auth_widgets::logo(80, card));
    auto* title = label(QStringLiteral("Welcome Back"), "title_label", card);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* subtitle = label(QStringLiteral("Sign in to continue to your dashboard"), "subtitle_label", card);
    subtitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(subtitle);
    layout->addSpacing(15);

    layout->addWidget(label(QStringLiteral("Username"), "form_label", card));
    username_input = new QLineEdit(card);
    username_input->setPlaceholderText(QStringLiteral("Enter your username"));
    layout->addWidget(username_input);

    layout->addWidget(label(QStringLiteral("Password"), "form_label", card));
    password_input = new QLineEdit(card);
    password_input->setPlaceholderText(QStringLiteral("Enter your password"));
    password_input->setEchoMode(QLineEdit::Password);
    layout->addWidget(password_input);

    remember_cb = new QCheckBox(QStringLiteral("Remember Password"), card);
    remember_cb->setStyleSheet(QStringLiteral(
        "QCheckBox { color: #495057; font-size: 13px; background: transparent; margin-top: 5px; margin-bottom: 5px; }"));
    layout->addWidget(remember_cb);
}

// The error line, the buttons and links under the fields, and the progress bar of a running check.
void LoginView::build_actions(QVBoxLayout* layout, QFrame* card) {
    error_label = label(QString(), "error_label", card);
    error_label->setAlignment(Qt::AlignCenter);
    error_label->setWordWrap(true);
    error_label->hide();
    layout->addWidget(error_label);

    forgot_btn = new QPushButton(QStringLiteral("Forgot Password?"), card);
    forgot_btn->setObjectName(QStringLiteral("secondary_btn"));
    forgot_btn->setCursor(Qt::PointingHandCursor);
    forgot_btn->setStyleSheet(QStringLiteral(
        "QPushButton { font-size: 12px; font-weight: bold; background: transparent; border: none; text-align: right;"
        " color: #1a237e; }"));
    layout->addWidget(forgot_btn);
    layout->addSpacing(10);

    signin_btn = new QPushButton(QStringLiteral("Sign In"), card);
    signin_btn->setObjectName(QStringLiteral("primary_btn"));
    layout->addWidget(signin_btn);

    progress_bar = new QProgressBar(card);
    // A range of 0 to 0 makes Qt draw a moving busy bar; the check has no progress to report.
    progress_bar->setRange(0, 0);
    progress_bar->setTextVisible(false);
    progress_bar->setFixedHeight(8);
    progress_bar->setStyleSheet(QStringLiteral(
        "QProgressBar { background-color: #edf0f5; border: 1px solid #c9cdd4; border-radius: 4px; }"
        " QProgressBar::chunk { background-color: #1a237e; border-radius: 4px; }"));
    progress_bar->hide();
    layout->addWidget(progress_bar);

    signup_btn = new QPushButton(QStringLiteral("Don't have an account? Sign Up"), card);
    signup_btn->setObjectName(QStringLiteral("secondary_btn"));
    layout->addWidget(signup_btn);

    restore_link_btn = new QPushButton(QStringLiteral("Restore database backup from Google Drive"), card);
    restore_link_btn->setObjectName(QStringLiteral("secondary_btn"));
    restore_link_btn->setCursor(Qt::PointingHandCursor);
    restore_link_btn->setStyleSheet(QStringLiteral(
        "QPushButton { font-size: 12px; color: #1e3a8a; font-weight: bold; background: transparent; border: none;"
        " margin-top: 5px; }"));
    layout->addWidget(restore_link_btn);
}

// The timer is only prepared here; handle_signin starts it and _check_auth_result stops it, so
// nothing is polled while no check is pending. The forgot, sign-up and restore buttons are
// connected straight to signals of the page, which leaves the reaction to whoever listens.
void LoginView::wire_actions() {
    _poll_timer = new QTimer(this);
    _poll_timer->setInterval(50);
    connect(_poll_timer, &QTimer::timeout, this, &LoginView::_check_auth_result);

    connect(signin_btn, &QPushButton::clicked, this, &LoginView::handle_signin);
    connect(username_input, &QLineEdit::returnPressed, this, &LoginView::handle_signin);
    connect(password_input, &QLineEdit::returnPressed, this, &LoginView::handle_signin);
    connect(forgot_btn, &QPushButton::clicked, this, &LoginView::forgot_password_clicked);
    connect(signup_btn, &QPushButton::clicked, this, &LoginView::switch_to_signup);
    connect(restore_link_btn, &QPushButton::clicked, this, &LoginView::restore_clicked);
}

// Values the store already has appear at once through the first load_settings. After that two
// events are awaited in either order: each sets its own flag and goes on only if the other flag is
// set, so the later one starts the sign-in. A store that answers after 120 ms leaves the start to
// the timer at 300 ms; one that answers after 900 ms finds timer_fired_ set and starts it itself.
void LoginView::start_auto_login() {
    load_settings();
    // The automatic sign-in waits for the remembered values as well as for its 300 ms: a credential
    // store that answers after the page is built does not lose it.
    store_->when_ready(this, [this] {
        values_arrived_ = true;
        // Typed text and a sign-in already under way are left alone.
        if (!sign_in_started_ && username_input->text().isEmpty() && password_input->text().isEmpty()) load_settings();
        if (timer_fired_) auto_login_on_startup();
    });
    // With `this` as context, Qt drops the call if the page is destroyed before the time is up.
    QTimer::singleShot(300, this, [this] {
        timer_fired_ = true;
        if (values_arrived_) auto_login_on_startup();
    });
}

void LoginView::load_settings() {
    const auto remembered = remembered_login::read(*store_);
    if (!remembered) return;
    username_input->setText(remembered->username);
    password_input->setText(remembered->password);
    // The tick matters beyond its look: remember_sign_in forgets the stored values when the box is
    // unchecked, so without it an automatic sign-in would erase what it had just used.
    remember_cb->setChecked(true);
}

void LoginView::auto_login_on_startup() {
    // Once per run, and never after the user has started a sign-in.
    if (auto_login_done_ || sign_in_started_) return;
    // Set before the fields are looked at, so a start with nothing remembered uses up the attempt
    // as well, and text typed later is not submitted by itself.
    auto_login_done_ = true;
    // Tested here although handle_signin tests it again: otherwise an empty page would greet the
    // user with the "Please enter both" error.
    if (!username_input->text().trimmed().isEmpty() && !password_input->text().isEmpty()) handle_signin();
}

void LoginView::show_error(const QString& message) {
    error_label->setText(message);
    error_label->show();
}

void LoginView::set_checking(bool checking) {
    // The casts give the list a single element type; a braced list of different pointer types
    // would not compile in this loop.
    for (QWidget* w : {static_cast<QWidget*>(username_input), static_cast<QWidget*>(password_input),
                       static_cast<QWidget*>(signin_btn), static_cast<QWidget*>(signup_btn),
                       static_cast<QWidget*>(forgot_btn), static_cast<QWidget*>(remember_cb)})
        w->setEnabled(!checking);
    signin_btn->setText(checking ? QStringLiteral("Signing In...") : QStringLiteral("Sign In"));
    progress_bar->setVisible(checking);
}

void LoginView::handle_signin() {
    // Enter in a field can arrive while a check is pending; one check at a time.
    if (_auth_future) return;
    const QString username = username_input->text().trimmed();
    const QString password = password_input->text();
    if (username.isEmpty() || password.isEmpty()) {
        show_error(QStringLiteral("Please enter both username and password."));
        return;
    }
    // Set only after the empty check, so pressing Sign In on an empty page does not cancel the
    // automatic sign-in that may still be waiting for the store.
    sign_in_started_ = true;
    set_checking(true);
    error_label->hide();
    // The arguments are copied into the task, so the worker does not touch the widgets. From here
    // until the reset in _check_auth_result the optional holds a value, and handle_signin turns
    // further calls away.
    _auth_future = QtConcurrent::run(_get_executor(), &LoginView::_run_auth, username, password);
    _poll_timer->start();
}

// The static local is initialised once, at the first call, and later calls return the same pool.
QThreadPool* LoginView::_get_executor() {
    // Owned by the application, so the worker thread ends (and closes its database connection) with it.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(1);
        // A negative timeout keeps the idle thread from expiring, so later checks find the same
        // thread and whatever is tied to it.
        p->setExpiryTimeout(-1);
        return p;
    }();
    return pool;
}

auth::SignInResult LoginView::_run_auth(const QString& username, const QString& password) {
    return auth::run_sign_in_check(username, password);
}

// Runs on every tick of the poll timer and returns at once while the worker is busy, so a finished
// check is noticed about 50 ms later at most when the event loop is free.
void LoginView::_check_auth_result() {
    if (!_auth_future || !_auth_future->isFinished()) return;
    _poll_timer->stop();
    auth::SignInResult result;
    try {
        // result() also rethrows an exception that ended the worker's task, so a failed check
        // surfaces here on the GUI thread. The detail goes to stderr and the user gets a general
        // message, by the same route as a refused sign-in.
        result = _auth_future->result();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Sign-in check failed: %s\n", e.what());
        result = auth::SignInResult{};
        result.message = QStringLiteral("The sign-in check failed.");
    } catch (...) {
        result = auth::SignInResult{};
        result.message = QStringLiteral("The sign-in check failed.");
    }
    // Must come before on_login_finished: it shows errors or emits login_success, and a new
    // sign-in started from there would be refused while the optional still holds the old future.
    _auth_future.reset();
    on_login_finished(result);
}

void LoginView::remember_sign_in(const QString& username, const QString& password) {
    if (!remember_cb->isChecked()) {
        // An unchecked box also removes what an earlier sign-in stored, so clearing the tick takes
        // effect at the next successful sign-in.
        remembered_login::forget(*store_);
        return;
    }
    // The store may take a while to start and ask its own questions: the sign-in goes on at once and
    // the user hears of the store only when it has answered with a failure, after the hand-over.
    QPointer<LoginView> self(this);
    // The callback holds the QPointer instead of `this`, because the page may be gone by the time
    // the store answers; the pointer is then null and the answer is dropped.
    remembered_login::store_async(*store_, username, password, [self](bool stored) {
        if (stored || !self) return;
        // The zero delay moves the dialog out of the store's callback and into the event loop.
        QTimer::singleShot(0, self, [self] {
            if (!self || self->store_warning_shown_) return;
            // Set before the dialog opens, so a second failure that arrives while it is on screen
            // does not open another.
            self->store_warning_shown_ = true;
            dialogs::information(self, QStringLiteral("Remember Password"),
                                 QStringLiteral("This computer has no protected credential store available, so your "
                                                "password was not remembered. You will need to type it at the next "
                                                "sign-in."));
        });
    });
}

// A refused sign-in keeps both fields, so the user can correct a typing error.
void LoginView::on_login_finished(const auth::SignInResult& result) {
    set_checking(false);
    if (!result.success) {
        show_error(result.message);
        return;
    }
    const User user = auth::user_from_sign_in(result.fields);
    // Must precede the two clear() calls, since it reads the fields. They still hold the checked
    // values: set_checking disabled them during the check, and sign_in_started_ keeps a late store
    // answer from refilling them.
    remember_sign_in(username_input->text().trimmed(), password_input->text());
    username_input->clear();
    password_input->clear();
    log_action(user, QStringLiteral("Login"), QStringLiteral("Security"),
               QStringLiteral("User '%1' logged in successfully.").arg(user.username));
    // Comes last, so listeners find the password field already empty and the login already logged.
    emit login_success(user);
}

}  // namespace orva::views
