// Entry point: the database file is created or upgraded before any page exists; a file that cannot
// be used is told in a message box and ends the run.
#include "views/shell/keychain_store.h"
#include "views/shell/main_window.h"
#include "views/shell/startup.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("OrvaSystem"));
    QApplication::setApplicationName(QStringLiteral("Orva System"));
    if (!orva::views::open_database_at_start()) return 1;
    // The program's secrets (remembered password, service credentials) live in the platform's store.
    orva::views::default_credential_store();
    orva::views::MainWindow window;
    window.show();
    const int status = QApplication::exec();
    // A close-time backup abandoned at its time cap may still be running; end without waiting for it.
    std::fflush(nullptr);
    std::_Exit(status);
}
