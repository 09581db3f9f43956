/*
 * Gives the application's top-level window its title and nothing more.
 */
#include "views/main_window.h"
namespace orva::views {
MainWindow::MainWindow() { setWindowTitle("Orva System"); }
}
