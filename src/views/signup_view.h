// SignupView (stand-in until the real page lands): the signals the main window wires.
#pragma once
#include <QWidget>

namespace orva::views {

class SignupView : public QWidget {
    Q_OBJECT
public:
    explicit SignupView(QWidget* parent = nullptr) : QWidget(parent) {}
signals:
    void signup_success(const QString& username); void switch_to_signin(); void show_terms();
};

}  // namespace orva::views
