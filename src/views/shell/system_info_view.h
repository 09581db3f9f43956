// The device page: host, operating system, processor, memory and device identifier of this computer.
#pragma once
#include <QWidget>

class QGridLayout;

namespace orva::views {

class SystemInfoView : public QWidget {
    Q_OBJECT
public:
    explicit SystemInfoView(QWidget* parent = nullptr);
    QGridLayout* grid = nullptr;

public slots:
    // Reads every value again; nothing is kept between refreshes.
    void refresh();
};

}  // namespace orva::views
