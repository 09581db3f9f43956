/*
 * Leads the user through password recovery in three boxes on one card, of which show_stage leaves
 * one visible at a time. Each step's handler gives the typed text to the shared PasswordRecovery
 * object and gets back an ok flag with a message: a failure shows the message and keeps the stage,
 * a success moves on. That object carries its state from step to step, so a handler passes only
 * what its own stage asked for. A saved password and the back button both go through clear_fields
 * before back_to_login is emitted, which leaves the page at stage 1 for its next use.
 */
#include "views/access/forgot_password_view.h"

#include "views/access/auth_widgets.h"
#include "views/shell/dialogs.h"
#include "views/access/signup_view.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orva::views {

using auth_widgets::label;

namespace {
// Shared by the constructor and clear_fields, so a restarted recovery reads like a fresh page.
const QString kStartSubtitle = QStringLiteral("Verify your identity with SMS OTP");

// Returns the box and, through `layout`, its new layout; whatever the caller's pointer held is
// overwritten. The name is both the object name and the style selector, so "otp_container" gives
// "QWidget#otp_container { ... }" and the two cannot drift apart.
QWidget* stage_box(QWidget* parent, const char* name, QVBoxLayout*& layout) {
    auto* box = new QWidget(parent);
    box->setObjectName(QLatin1String(name));
    // Only the box itself: a bare rule would reach its buttons and hide their colours.
    box->setStyleSheet(QStringLiteral("QWidget#%1 { background: transparent; }").arg(QLatin1String(name)));
    layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    return box;
}
}  // namespace

ForgotPasswordView::ForgotPasswordView(QWidget* parent) : QWidget(parent) {
    QFrame* card = nullptr;
    QVBoxLayout* layout = auth_widgets::centred_card(this, 420, 30, 40, 30, 40, 12, &card);

    layout->addWidget(auth_widgets::logo(80, card));
    title_label = label(QStringLiteral("Reset Password"), "title_label", card);
    title_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(title_label);
    subtitle_label = label(kStartSubtitle, "subtitle_label", card);
    subtitle_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(subtitle_label);
    layout->addSpacing(10);

    auto field = [](QVBoxLayout* box, QWidget* parent, const QString& caption, const QString& placeholder, bool masked) {
        QLabel* caption_label = label(caption, "form_label", parent);
        caption_label->setWordWrap(true);
        box->addWidget(caption_label);
        auto* edit = new QLineEdit(parent);
        edit->setPlaceholderText(placeholder);
        if (masked) edit->setEchoMode(QLineEdit::Password);
        box->addWidget(edit);
        return edit;
    };
    auto button = [](QVBoxLayout* box, QWidget* parent, const QString& text) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(QStringLiteral("primary_btn"));
        box->addWidget(b);
        return b;
    };

    // One variable serves all three stages: each stage_box call points it at the new box, so a
    // stage's fields and button must be added before the next call.
    QVBoxLayout* box = nullptr;
    req_container = stage_box(card, "req_container", box);
    username_input = field(box, req_container, QStringLiteral("Username"), QStringLiteral("Enter your username"), false);
    phone_input = field(box, req_container,
                        QStringLiteral("Mobile Number (with country code, e.g. %1)").arg(QString::fromLatin1(kExampleMobile)),
                        QStringLiteral("Enter mobile number to receive OTP"), false);
    req_btn = button(box, req_container, QStringLiteral("Send OTP"));
    layout->addWidget(req_container);

    otp_container = stage_box(card, "otp_container", box);
    otp_input = field(box, otp_container, QStringLiteral("Enter OTP Code"), QStringLiteral("Enter verification code"), false);
    verify_btn = button(box, otp_container, QStringLiteral("Verify Code"));
    layout->addWidget(otp_container);

    reset_container = stage_box(card, "reset_container", box);
    pass_input = field(box, reset_container, QStringLiteral("New Password"), QStringLiteral("Enter new password"), true);
    confirm_input = field(box, reset_container, QStringLiteral("Confirm New Password"),
                          QStringLiteral("Confirm new password"), true);
    reset_btn = button(box, reset_container, QStringLiteral("Save Password"));
    layout->addWidget(reset_container);

    info_label = label(QString(), "error_label", card);
    info_label->setAlignment(Qt::AlignCenter);
    info_label->setWordWrap(true);
    info_label->hide();
    layout->addWidget(info_label);

    back_btn = new QPushButton(QStringLiteral("Back to Sign In"), card);
    back_btn->setObjectName(QStringLiteral("secondary_btn"));
    layout->addWidget(back_btn);

    connect(req_btn, &QPushButton::clicked, this, &ForgotPasswordView::send_otp);
    connect(verify_btn, &QPushButton::clicked, this, &ForgotPasswordView::verify_otp);
    connect(reset_btn, &QPushButton::clicked, this, &ForgotPasswordView::reset_password);
    connect(back_btn, &QPushButton::clicked, this, &ForgotPasswordView::handle_back);

    // Needs all three containers, so it can run only after they have been built.
    show_stage(1);
}

// Exactly one box is visible for 1, 2 or 3; any other number would hide them all. The titles, the
// info line and the back button lie outside the boxes and are not affected.
void ForgotPasswordView::show_stage(int stage) {
    req_container->setVisible(stage == 1);
    otp_container->setVisible(stage == 2);
    reset_container->setVisible(stage == 3);
}

// The back button is included, so the page cannot be left halfway through a step.
void ForgotPasswordView::set_busy(bool busy) {
    for (QPushButton* b : {req_btn, verify_btn, reset_btn, back_btn}) b->setEnabled(!busy);
}

// One label carries both kinds of message, so the colour is set anew on each call: red for a
// failure, green for a success.
void ForgotPasswordView::show_info(const QString& text, bool is_error) {
    info_label->setText(text);
    info_label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: bold; background: transparent;")
                                  .arg(is_error ? QStringLiteral("#b71c1c") : QStringLiteral("#1b5e20")));
    info_label->show();
}

void ForgotPasswordView::send_otp() {
    info_label->hide();
    set_busy(true);
    const PasswordRecovery::Step step = recovery.send_otp(username_input->text(), phone_input->text());
    set_busy(false);
    if (!step.ok) {
        show_info(step.message);
        return;
    }
    // The number comes from the recovery object, not from the field, and is masked before it is
    // put on the page.
    subtitle_label->setText(QStringLiteral("OTP sent to ") + mask_phone(recovery.phone()));
    show_stage(2);
    otp_input->setFocus();
    // Shown last because the handler hid the info line at its start; `false` picks the green
    // style.
    show_info(step.message, false);
}

void ForgotPasswordView::verify_otp() {
    info_label->hide();
    set_busy(true);
    const PasswordRecovery::Step step = recovery.verify_otp(otp_input->text());
    set_busy(false);
    if (!step.ok) {
        show_info(step.message);
        return;
    }
    subtitle_label->setText(QStringLiteral("Set your new password"));
    show_stage(3);
    pass_input->setFocus();
    show_info(step.message, false);
}

void ForgotPasswordView::reset_password() {
    info_label->hide();
    const PasswordRecovery::Step step = recovery.reset_password(pass_input->text(), confirm_input->text());
    if (!step.ok) {
        show_info(step.message);
        return;
    }
    dialogs::information(this, QStringLiteral("Success"), step.message);
    // The typed passwords and the recovery state are gone before any listener of back_to_login
    // runs.
    clear_fields();
    emit back_to_login();
}

void ForgotPasswordView::handle_back() {
    set_busy(true);
    // Has to come before clear_fields, which also clears the recovery object: cancel_pending takes
    // no arguments and can work only from what that object still holds.
    recovery.cancel_pending();
    set_busy(false);
    clear_fields();
    emit back_to_login();
}

// Empties the fields of the hidden stages too, so a code or password typed in an abandoned attempt
// does not turn up in the next one.
void ForgotPasswordView::clear_fields() {
    for (QLineEdit* f : {username_input, phone_input, otp_input, pass_input, confirm_input}) f->clear();
    recovery.clear();
    subtitle_label->setText(kStartSubtitle);
    show_stage(1);
    info_label->hide();
}

}  // namespace orva::views
