/*
 * Declares the top-level window, built without arguments or a parent.
 */
#pragma once
#include <QMainWindow>
namespace orva::views {
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
};
}
