/*
 * Collects the details of a new company account and registers them with a direct call to
 * register_user. handle_signup checks the agreement, the required fields and the matching
 * passwords in that order and stops at the first that fails, so one message is shown at a time. A
 * failure keeps what was typed; a success empties the text fields and emits signup_success with
 * the new username. Each attempt hides the error and success lines first, and showEvent removes an
 * old success line when the page is opened again.
 */
#include "views/access/signup_view.h"

#include "core/access/auth.h"
#include "views/access/auth_widgets.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace orva::views {

using auth_widgets::label;

SignupView::SignupView(QWidget* parent) : QWidget(parent) {
    QFrame* card = nullptr;
    QVBoxLayout* layout = auth_widgets::centred_card(this, 420, 30, 35, 30, 35, 10, &card);

    layout->addWidget(auth_widgets::logo(70, card));
    auto* title = label(QStringLiteral("Create Account"), "title_label", card);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* subtitle = label(QStringLiteral("Fill in the details to register your company"), "subtitle_label", card);
    subtitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(subtitle);
    layout->addSpacing(8);

    // Adds the caption and its field straight to the card, so the order of the calls below is the
    // order on the page. The captures by reference are valid because the lambda is used only
    // inside the constructor.
    auto field = [&](const QString& caption, const QString& placeholder, bool masked) {
        layout->addWidget(label(caption, "form_label", card));
        auto* edit = new QLineEdit(card);
        edit->setPlaceholderText(placeholder);
        if (masked) edit->setEchoMode(QLineEdit::Password);
        layout->addWidget(edit);
        return edit;
    };
    const QString example = QString::fromLatin1(kExampleMobile);
    company_input = field(QStringLiteral("Company / Business Name *"), QStringLiteral("e.g. Orva Trading Co."), false);
    fullname_input = field(QStringLiteral("Full Name *"), QStringLiteral("Enter your full name"), false);
    username_input = field(QStringLiteral("Username *"), QStringLiteral("Choose a username"), false);
    email_input = field(QStringLiteral("Email Address *"), QStringLiteral("Enter your email"), false);
    // The one caption without a star: handle_signup accepts an empty number.
    phone_input = field(QStringLiteral("Mobile (with country code, e.g. %1)").arg(example),
                        QStringLiteral("e.g. %1").arg(example), false);
    password_input = field(QStringLiteral("Password *"), QStringLiteral("Create a password"), true);
    confirm_input = field(QStringLiteral("Confirm Password *"), QStringLiteral("Confirm your password"), true);

    error_label = label(QString(), "error_label", card);
    error_label->setAlignment(Qt::AlignCenter);
    error_label->setWordWrap(true);
    error_label->hide();
    layout->addWidget(error_label);
    success_label = label(QString(), "success_label", card);
    success_label->setAlignment(Qt::AlignCenter);
    success_label->setWordWrap(true);
    // Hidden from the start; hidden widgets take no room in the layout, so the card grows only
    // when there is a message.
    success_label->hide();
    layout->addWidget(success_label);
    layout->addSpacing(12);

    auto* agree_row = new QHBoxLayout;
    agree_row->setSpacing(4);
    agree_row->setAlignment(Qt::AlignLeft);
    // The sentence is split between the check box and a separate button, so a click on the terms
    // opens them without changing the tick.
    agree_checkbox = new QCheckBox(QStringLiteral("I agree to the"), card);
    agree_checkbox->setStyleSheet(QStringLiteral("QCheckBox { font-size: 12px; color: #475569; }"));
    // "&&" shows one "&": a single one would turn the next letter into a keyboard mnemonic.
    terms_link = new QPushButton(QStringLiteral("Terms && Privacy Policy"), card);
    terms_link->setCursor(Qt::PointingHandCursor);
    terms_link->setStyleSheet(QStringLiteral(
        "QPushButton { color: #1e3a8a; font-weight: bold; text-decoration: underline; background: transparent;"
        " border: none; padding: 0; font-size: 12px; } QPushButton:hover { color: #172554; }"));
    agree_row->addWidget(agree_checkbox);
    agree_row->addWidget(terms_link);
    layout->addLayout(agree_row);
    layout->addSpacing(6);

    signup_btn = new QPushButton(QStringLiteral("Sign Up"), card);
    signup_btn->setObjectName(QStringLiteral("primary_btn"));
    layout->addWidget(signup_btn);
    signin_btn = new QPushButton(QStringLiteral("Already have an account? Sign In"), card);
    signin_btn->setObjectName(QStringLiteral("secondary_btn"));
    layout->addWidget(signin_btn);

    connect(signup_btn, &QPushButton::clicked, this, &SignupView::handle_signup);
    // Signal to signal, as with the terms link below: the page does not switch views itself but
    // tells whoever listens.
    connect(signin_btn, &QPushButton::clicked, this, &SignupView::switch_to_signin);
    connect(terms_link, &QPushButton::clicked, this, &SignupView::show_terms);
}

void SignupView::show_error(const QString& message) {
    error_label->setText(message);
    error_label->show();
}

void SignupView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. The user is then still on this page, so the message and the focus stay as they
    // were.
    if (event->spontaneous()) return;
    success_label->hide();
    // After the page that was shown has let go of the focus, wherever that put it.
    QTimer::singleShot(0, this, [this] {
        // The call is queued, and the page may have been hidden again before it runs; without the
        // test it could then claim the focus for a page nobody sees.
        if (isVisible()) company_input->setFocus(Qt::OtherFocusReason);
    });
}

void SignupView::show_success(const QString& message) {
    success_label->setText(message);
    success_label->show();
}

void SignupView::handle_signup() {
    const QString company = company_input->text().trimmed();
    const QString full_name = fullname_input->text().trimmed();
    const QString username = username_input->text().trimmed();
    const QString email = email_input->text().trimmed();
    const QString phone = phone_input->text().trimmed();
    // The passwords are not trimmed, unlike the other fields, because spaces can be part of them:
    // " sam " as a username becomes "sam", while " abc " as a password keeps its five characters.
    const QString password = password_input->text();
    const QString confirm = confirm_input->text();
    // Both lines are hidden before the checks, so a message from the last attempt cannot stand
    // beside the new one.
    error_label->hide();
    success_label->hide();

    if (!agree_checkbox->isChecked()) {
        show_error(QStringLiteral("You must agree to the Terms & Privacy Policy to create an account."));
        return;
    }
    // Works on the trimmed texts, so a name made only of spaces counts as missing. The mobile
    // number is left out on purpose of the list, matching its caption.
    if (company.isEmpty() || full_name.isEmpty() || username.isEmpty() || email.isEmpty() || password.isEmpty() ||
        confirm.isEmpty()) {
        show_error(QStringLiteral("Company name, full name, username, email and password are required."));
        return;
    }
    // An exact comparison, in which case and spaces count: "Abc1" and "abc1" do not match.
    if (password != confirm) {
        show_error(QStringLiteral("Passwords do not match."));
        return;
    }

    std::pair<bool, QString> result;
    try {
        // A blank number is passed as a null QString, whichever kind of empty string trimming
        // produced. The call can fail in two ways: by an exception, handled below, or by returning
        // false with a message for the user.
        result = register_user(username, email, password, full_name, phone.isEmpty() ? QString() : phone, company);
    } catch (const std::exception& e) {
        // Nothing was written; the fields keep what was typed so the user can try again.
        std::fprintf(stderr, "Sign-up failed: %s\n", e.what());
        show_error(QStringLiteral("The account could not be created because the database could not be written. "
                                  "Please try again."));
        return;
    }
    // The account was refused without an exception; the second member is shown as it is, and the
    // fields stay filled for another try.
    if (!result.first) {
        show_error(result.second);
        return;
    }
    show_success(QStringLiteral("Registration successful! Redirecting to Sign In..."));
    for (QLineEdit* f : {company_input, fullname_input, username_input, email_input, phone_input, password_input,
                         confirm_input})
        f->clear();
    // `username` is a copy taken at the top, so it still holds the name after the field has been
    // cleared.
    emit signup_success(username);
}

}  // namespace orva::views
