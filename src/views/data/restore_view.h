// Restore page (stand-in until the cloud-drive restore lands): the calls the main window makes.
#pragma once
#include <QWidget>

namespace orva::views {

class RestoreView : public QWidget {
    Q_OBJECT
public:
    explicit RestoreView(QWidget* parent = nullptr) : QWidget(parent) {}
    void load_settings() {}
signals:
    void back_to_login();
};

}  // namespace orva::views
