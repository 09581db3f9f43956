/*
 * Builds the sign-in page as one column: the user name field above a password field whose typed
 * characters are masked.
 */
#include "views/login_view.h"

#include <QVBoxLayout>

namespace orva::views {
LoginView::LoginView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    username_input = new QLineEdit(this);
    password_input = new QLineEdit(this);
    password_input->setEchoMode(QLineEdit::Password);
    layout->addWidget(username_input);
    layout->addWidget(password_input);
}
}  // namespace orva::views
