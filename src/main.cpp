// Entry point: the database file is created or upgraded before any Qt object exists.
#include "core/db/database.h"
#include "views/shell/keychain_store.h"
#include "views/shell/main_window.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    try {
        orva::database::create_db_and_tables();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Cannot prepare the database file %s: %s\n", qPrintable(orva::database::DB_FILE()), e.what());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("OrvaSystem"));
    QApplication::setApplicationName(QStringLiteral("Orva System"));
    // The program's secrets (remembered password, service credentials) live in the platform's store.
    orva::views::default_credential_store();
    orva::views::MainWindow window;
    window.show();
    const int status = QApplication::exec();
    // A close-time backup abandoned at its time cap may still be running; end without waiting for it.
    std::fflush(nullptr);
    std::_Exit(status);
}
