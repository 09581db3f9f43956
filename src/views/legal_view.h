// LegalView (stand-in until the real page lands): the signals the main window wires.
#pragma once
#include <QWidget>

namespace orva::views {

class LegalView : public QWidget {
    Q_OBJECT
public:
    explicit LegalView(QWidget* parent = nullptr) : QWidget(parent) {}
signals:
    void back_to_signup();
};

}  // namespace orva::views
