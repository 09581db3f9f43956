/*
 * Prepares the database and turns each kind of failure into a message box and a false result. Only
 * when preparation succeeds does control reach the second part, which warns if a chosen file was
 * set aside and still returns true.
 */
#include "views/shell/startup.h"

#include "core/db/database.h"
#include "views/shell/dialogs.h"

#include <QFileInfo>
#include <cstdio>

namespace orva::views {

namespace {
const QString kTitle = QStringLiteral("Orva System");
}

bool open_database_at_start() {
    // Read before the try block so that the handlers and the later warning can name the file.
    const QString file = database::DB_FILE();
    try {
        database::create_db_and_tables();
    } catch (const database::FileRefused& e) {
        // The refusal's own text is shown to the user, with nothing written to stderr.
        dialogs::critical(nullptr, kTitle, e.text() + QStringLiteral("\n\nOrva System will now close."));
        return false;
    } catch (const database::DbError& e) {
        // The technical reason goes to stderr only; the message box names just the file.
        std::fprintf(stderr, "Cannot prepare the database file %s: %s\n", qPrintable(file), e.reason().c_str());
        dialogs::critical(nullptr, kTitle,
                          QStringLiteral("The database file %1 could not be prepared.\n\nOrva System will now close.")
                              .arg(file));
        return false;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Cannot prepare the database file %s: %s\n", qPrintable(file), e.what());
        dialogs::critical(nullptr, kTitle,
                          QStringLiteral("The database file %1 could not be prepared.\n\nOrva System will now close.")
                              .arg(file));
        return false;
    }
    const QString aside = database::set_aside_db_file();
    // An empty name means there is nothing to report, so the start goes on silently.
    if (!aside.isEmpty())
        dialogs::warning(nullptr, QStringLiteral("Database File Set Aside"),
                         QStringLiteral("The chosen database file %1 was not used because %2.\n\nThis run uses the "
                                        "default file %3 instead. The chosen file was not changed.")
                             .arg(aside, database::set_aside_reason(), QFileInfo(file).absoluteFilePath()));
    return true;
}

}  // namespace orva::views
