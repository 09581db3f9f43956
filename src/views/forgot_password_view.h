// ForgotPasswordView (stand-in until the real page lands): the signals the main window wires.
#pragma once
#include <QWidget>

namespace orva::views {

class ForgotPasswordView : public QWidget {
    Q_OBJECT
public:
    explicit ForgotPasswordView(QWidget* parent = nullptr) : QWidget(parent) {}
signals:
    void back_to_login();
};

}  // namespace orva::views
