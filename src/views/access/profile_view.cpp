/*
 * Lets the signed-in user change their own details on a scrolling page. load_user fills the
 * widgets from a user record, and _save sends the fields to profile::save_profile in one call.
 * current_user ties the two together: it supplies the ids for the save and is replaced by the
 * record a successful save returns. A failure shows its message and leaves the typed text alone; a
 * success refreshes the page, empties the password fields and emits profile_updated.
 */
#include "views/access/profile_view.h"
#include "views/shell/unsaved_changes.h"

#include "core/access/profile.h"
#include "views/shell/dialogs.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orva::views {

namespace {

// Made without a parent; the line edit gets its owner when the layout it is put in becomes part of
// a card.
QLineEdit* profile_line(const QString& placeholder, bool masked) {
    auto* e = new QLineEdit;
    e->setPlaceholderText(placeholder);
    if (masked) e->setEchoMode(QLineEdit::Password);
    return e;
}

}  // namespace

ProfileView::ProfileView(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the size of the scroll area; without it the cards would keep their
    // own preferred width.
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    // Needs no parent here, because setWidget makes the scroll area its owner.
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(30, 24, 30, 24);
    layout->setSpacing(20);
    build_head(layout, content);
    build_account_card(layout);
    build_password_card(layout);
    build_actions(layout, content);
    // save_btn exists only once build_actions has run, so this connection has to follow it.
    connect(save_btn, &QPushButton::clicked, this, &ProfileView::_save);
}

// The avatar beside the page's titles and the member-since line.
void ProfileView::build_head(QVBoxLayout* layout, QWidget* content) {
    auto* head = new QHBoxLayout;
    head->setSpacing(16);
    // The letter is a placeholder until load_user sets the one that belongs to the user's name.
    avatar_lbl = new QLabel(QStringLiteral("U"), content);
    avatar_lbl->setFixedSize(72, 72);
    avatar_lbl->setAlignment(Qt::AlignCenter);
    // The radius of 36 px is half of the 72 px side, which turns the square label into a circle.
    avatar_lbl->setStyleSheet(QStringLiteral(
        "QLabel { background-color: #000080; color: white; font-size: 28px; font-weight: bold; border-radius: 36px; }"));
    head->addWidget(avatar_lbl);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    page_title = new QLabel(QStringLiteral("My Profile"), content);
    page_title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold; background: transparent;"));
    page_subtitle = new QLabel(QStringLiteral("Manage your account information"), content);
    page_subtitle->setStyleSheet(QStringLiteral("font-size: 12px; color: #555; background: transparent;"));
    joined_lbl = new QLabel(content);
    joined_lbl->setStyleSheet(QStringLiteral("font-size: 11px; color: #888; background: transparent;"));
    titles->addWidget(page_title);
    titles->addWidget(page_subtitle);
    titles->addWidget(joined_lbl);
    head->addLayout(titles);
    head->addStretch();
    layout->addLayout(head);
}

void ProfileView::build_account_card(QVBoxLayout* layout) {
    QGridLayout* grid = nullptr;
    QFrame* account = _card(QStringLiteral("Account Information"), grid);
    full_name_input = profile_line(QStringLiteral("Full name"), false);
    username_input = profile_line(QString(), false);
    // Shown for information only: _save does not send this field.
    username_input->setReadOnly(true);
    username_input->setStyleSheet(QStringLiteral("QLineEdit { background-color: #f5f5f5; color: #666; }"));
    email_input = profile_line(QStringLiteral("Email address"), false);
    grid->addLayout(_vbox(_lbl(QStringLiteral("Full Name")), full_name_input), 0, 0);
    grid->addLayout(_vbox(_lbl(QStringLiteral("Username (read-only)")), username_input), 0, 1);
    // Row 1, column 0, spanning one row and two columns, so the e-mail field is as wide as the two
    // fields above it together.
    grid->addLayout(_vbox(_lbl(QStringLiteral("Email")), email_input), 1, 0, 1, 2);
    layout->addWidget(account);
}

void ProfileView::build_password_card(QVBoxLayout* layout) {
    QGridLayout* grid = nullptr;
    QFrame* password = _card(QStringLiteral("Change Password"), grid);
    current_pw = profile_line(QStringLiteral("Current password"), true);
    new_pw = profile_line(QStringLiteral("New password"), true);
    confirm_pw = profile_line(QStringLiteral("Confirm new password"), true);
    grid->addLayout(_vbox(_lbl(QStringLiteral("Current Password")), current_pw), 0, 0);
    grid->addLayout(_vbox(_lbl(QStringLiteral("New Password")), new_pw), 1, 0);
    grid->addLayout(_vbox(_lbl(QStringLiteral("Confirm Password")), confirm_pw), 1, 1);
    auto* note = new QLabel(QStringLiteral("Leave all password fields blank to keep the current password."), password);
    note->setStyleSheet(QStringLiteral("font-size: 11px; color: #888; background: transparent;"));
    // layout() returns a plain QLayout; the cast holds because _card installs a QVBoxLayout on the
    // frame. If _card changes its layout type, this line must change too. The note lands below the
    // grid, which _card added last.
    static_cast<QVBoxLayout*>(password->layout())->addWidget(note);
    layout->addWidget(password);
}

// The error line and Save Changes.
void ProfileView::build_actions(QVBoxLayout* layout, QWidget* content) {
    error_lbl = new QLabel(content);
    error_lbl->setStyleSheet(QStringLiteral("color: red; font-weight: bold; background: transparent;"));
    error_lbl->setWordWrap(true);
    error_lbl->hide();
    layout->addWidget(error_lbl);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    save_btn = new QPushButton(QStringLiteral("Save Changes"), content);
    save_btn->setObjectName(QStringLiteral("primary_btn"));
    actions->addWidget(save_btn);
    layout->addLayout(actions);
    // Takes up the spare height, so on a tall window the cards stay at the top instead of
    // spreading out.
    layout->addStretch();
}

// Returns the frame and, through `grid`, the empty grid below its heading; the caller's pointer is
// overwritten. The frame has no parent until the caller adds it to the page's layout.
QFrame* ProfileView::_card(const QString& title, QGridLayout*& grid) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(14);
    auto* heading = new QLabel(title, card);
    heading->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold; color: #1a237e; background: transparent;"
                                          " border-bottom: 1px solid #c5cae9; padding-bottom: 6px;"));
    v->addWidget(heading);
    grid = new QGridLayout;
    grid->setSpacing(10);
    v->addLayout(grid);
    return card;
}

// The caption and the field arrive without a parent. Adding the returned layout to a card's grid
// makes the card their owner, so the result must not be left unused.
QVBoxLayout* ProfileView::_vbox(QLabel* caption, QWidget* field) {
    auto* v = new QVBoxLayout;
    v->setSpacing(4);
    v->addWidget(caption);
    v->addWidget(field);
    return v;
}

QLabel* ProfileView::_lbl(const QString& text) {
    auto* l = new QLabel(text);
    l->setObjectName(QStringLiteral("form_label"));
    return l;
}

// Without a record the line is emptied, so the date of a user shown earlier does not stay on the
// page.
void ProfileView::show_joined(const std::optional<orva::User>& stored) {
    joined_lbl->setText(stored ? profile::member_since_text(stored->created_at) : QString());
}

// With no user the widgets keep their text, but _save then does nothing because current_user is
// empty. A user without an id is shown without a member-since line, as there is nothing to look
// the stored record up by.
void ProfileView::load_user(const std::optional<orva::User>& user) {
    current_user = user;
    if (!user) return;
    full_name_input->setText(user->full_name);
    username_input->setText(user->username);
    email_input->setText(user->email);
    avatar_lbl->setText(profile::avatar_letter(user->full_name));
    // The hand-over from sign-in carries no creation time; the stored record does.
    show_joined(user->id ? profile::stored_user(*user->id) : std::nullopt);
    // Keeps a password typed for one user from being submitted for the next one loaded.
    for (QLineEdit* f : {current_pw, new_pw, confirm_pw}) f->clear();
    error_lbl->hide();
}

void ProfileView::_show_error(const QString& message) {
    error_lbl->setText(message);
    error_lbl->show();
}

void ProfileView::_save() {
    // Without an id there is no record to write to, so the click has no effect.
    if (!current_user || !current_user->id) return;
    // All texts go over as typed, blank password fields included; the page makes no check of its
    // own and relies on the returned ok flag and message.
    const profile::SaveResult r = profile::save_profile(*current_user->id, current_user->company_id, full_name_input->text(), email_input->text(),
                                                        current_pw->text(), new_pw->text(), confirm_pw->text());
    if (!r.ok) {
        _show_error(r.message);
        return;
    }
    // r.user is dereferenced below without a test, so save_profile has to return a record with
    // every ok result.
    current_user = r.user;
    avatar_lbl->setText(profile::avatar_letter(r.user->full_name));
    show_joined(r.user);
    for (QLineEdit* f : {current_pw, new_pw, confirm_pw}) f->clear();
    error_lbl->hide();
    // Comes after the last change to the fields, so the page is marked clean in the state the user
    // now sees.
    unsaved_changes::mark_clean(this);
    dialogs::information(this, QStringLiteral("Saved"), QStringLiteral("Profile updated successfully."));
    // Passes the record held in the local result, not current_user, so a slot that calls load_user
    // does not change the value it is reading.
    emit profile_updated(*r.user);
}

}  // namespace orva::views
