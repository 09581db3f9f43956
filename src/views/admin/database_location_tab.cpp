/*
 * Shows which database file is in use and lets the user point the program at another one or back
 * at the default. Both actions ask db_location to change the configuration and then redraw the
 * path and status from the database module. A move asks first whether the data should be copied
 * and ends by calling the restart hook, while a reset leaves the restart to the user. The flag
 * custom_, set at each redraw, decides whether a reset is on offer.
 */
#include "views/admin/database_location_tab.h"

#include "core/admin/db_location.h"
#include "core/db/database.h"
#include "views/shell/dialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace orva::views {

// Hands out a reference to one shared function, so assigning to restart() replaces the action for
// the whole program. An empty function is allowed: choose_new_location tests for it before
// calling.
std::function<void()>& DatabaseLocationTab::restart() {
    static std::function<void()> hook = [] {
        // Started detached, so the new process outlives this one. The first argument is the
        // program's own name and is dropped: a list of name and "--x" passes on just "--x".
        QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
        // Asks the event loop to end and returns, so the caller still runs to its end before the
        // program quits.
        QCoreApplication::exit(0);
    };
    return hook;
}

DatabaseLocationTab::DatabaseLocationTab(QWidget* parent) : SettingsTab(parent) {
    column()->addWidget(_section_title(QStringLiteral("Database File Location"), this));
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("card"));
    auto* inner = new QVBoxLayout(card);
    auto* intro = new QLabel(QStringLiteral("By default, your Orva System local database (<b>database.ov</b>) is saved in your local "
                                            "user data folder. If you want to store your database in a shared drive, external disk, "
                                            "or specific folder, you can change it here."),
                             card);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    inner->addWidget(intro);
    auto* path_row = new QHBoxLayout;
    path_line = new QLineEdit(card);
    path_line->setReadOnly(true);
    path_line->setStyleSheet(QStringLiteral("font-family: monospace; background: #f3f4f6;"));
    path_row->addWidget(path_line, 1);
    change_btn = new QPushButton(QStringLiteral("Change Location..."), card);
    change_btn->setObjectName(QStringLiteral("primary_btn"));
    path_row->addWidget(change_btn);
    inner->addLayout(path_row);
    auto* status_row = new QHBoxLayout;
    status_label = new QLabel(card);
    status_row->addWidget(status_label, 1);
    reset_btn = new QPushButton(QStringLiteral("Reset to Default"), card);
    reset_btn->setObjectName(QStringLiteral("secondary_btn"));
    status_row->addWidget(reset_btn);
    inner->addLayout(status_row);
    column()->addWidget(card);

    auto* warning = new QFrame(this);
    // QLabel derives from QFrame, so the first rule would also draw a box around each line of
    // text; the second takes it away again.
    warning->setStyleSheet(QStringLiteral("QFrame { background: #fef2f2; border: 1px solid #dc2626; border-radius: 6px; }"
                                          " QLabel { border: none; background: transparent; }"));
    auto* wl = new QVBoxLayout(warning);
    auto* title = new QLabel(QStringLiteral("⚠️ Important Security Notice"), warning);
    title->setStyleSheet(QStringLiteral("font-weight: bold; color: #991b1b;"));
    wl->addWidget(title);
    for (const char* line :
         {"• Closing or restarting the application is required for the new database path to take effect.",
          "• If you choose to copy your data, your existing billing, customer, and product records will be duplicated to the new file.",
          "• Ensure the target folder remains accessible. If the file path becomes invalid or disconnected, the app will fallback "
          "to the default database location."}) {
        auto* l = new QLabel(QString::fromUtf8(line), warning);
        l->setWordWrap(true);
        wl->addWidget(l);
    }
    column()->addWidget(warning);
    column()->addStretch();
    connect(change_btn, &QPushButton::clicked, this, &DatabaseLocationTab::choose_new_location);
    connect(reset_btn, &QPushButton::clicked, this, &DatabaseLocationTab::reset_to_default);
}

// A reset needs a custom location as well as the right to edit. custom_ must therefore be up to
// date before permissions are applied, as refresh_path_display sees to.
void DatabaseLocationTab::gate(bool can_edit, bool) {
    change_btn->setEnabled(can_edit);
    reset_btn->setEnabled(can_edit && custom_);
}

// The company id is only adopted; the path shown doesn't depend on it.
void DatabaseLocationTab::load(std::optional<qint64> id) {
    adopt(id);
    refresh_path_display();
}

// Rereads the location instead of trusting what was last shown, so it suits any moment after a
// change, whether that worked or failed.
void DatabaseLocationTab::refresh_path_display() {
    path_line->setText(database::get_db_path());
    custom_ = database::get_custom_db_path().has_value();
    if (custom_) {
        status_label->setText(QStringLiteral("Currently using a custom database location."));
        status_label->setStyleSheet(QStringLiteral("color: #16a34a;"));
    } else {
        status_label->setText(QStringLiteral("Currently using the default database location."));
        status_label->setStyleSheet(QStringLiteral("color: #6b7280;"));
    }
    reset_btn->setEnabled(custom_);
    apply_permissions();
}

// Runs in steps that can each stop the move: pick a file, compare it with the present ones, ask
// about copying, relocate. Nothing is changed before relocate is called, so backing out earlier
// has no effect.
void DatabaseLocationTab::choose_new_location() {
    const QString current = database::get_db_path();
    // Offers the present file name, so that choosing another folder is enough: for a path ending
    // in data/database.ov it suggests database.ov.
    const QString chosen = dialogs::save_file(this, QStringLiteral("Select New Database File Destination"),
                                              QFileInfo(current).fileName(), QStringLiteral("Orva Database Files (*.ov)"));
    if (chosen.isEmpty()) return;
    // Made absolute because the comparison below is between path texts, and both sides need the
    // same form.
    const QString target = QFileInfo(chosen).absoluteFilePath();
    // The file in use is the one this run opened, whatever the location file says now.
    if (target == QFileInfo(current).absoluteFilePath() || target == QFileInfo(database::DB_FILE()).absoluteFilePath()) {
        dialogs::information(this, QStringLiteral("No Change"), QStringLiteral("The selected path is same as the current database location."));
        return;
    }
    const QMessageBox::StandardButton answer = dialogs::ask(
        this, QStringLiteral("Copy Data?"),
        QStringLiteral("Would you like to copy your current database file to the new location?\n\n"
                       "• Click 'Yes' to preserve all your existing settings, billing data, products, and customers.\n"
                       "• Click 'No' to initialize a fresh, empty database at the new location."),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // Cancel, or any answer other than Yes and No, ends the move here. The code below can then
    // treat "not Yes" as a plain No, meaning a start without the old data.
    if (answer != QMessageBox::Yes && answer != QMessageBox::No) return;
    const db_location::Outcome outcome = db_location::relocate(target, answer == QMessageBox::Yes);
    if (!outcome.ok) {
        dialogs::critical(this, answer == QMessageBox::Yes ? QStringLiteral("Copy Failed") : QStringLiteral("Relocation Failed"),
                          (answer == QMessageBox::Yes ? QStringLiteral("Could not copy database file to new location:\n")
                                                      : QStringLiteral("Could not change the database location:\n")) +
                              outcome.error);
        // Shows the location as it stands after the failed attempt.
        refresh_path_display();
        return;
    }
    // Redrawn before the message opens, so the new path is already visible behind it.
    refresh_path_display();
    dialogs::information(this, QStringLiteral("Database Relocated"),
                         QStringLiteral("The database location has been updated successfully.\n\n"
                                        "The application restarts now so that this change takes effect."));
    // Anything saved from here on would go to the old file: restart at once.
    if (restart()) restart()();
}

// Changes the configured location without asking first. On failure it reports the error and
// returns, leaving the display as it was.
void DatabaseLocationTab::reset_to_default() {
    const db_location::Outcome outcome = db_location::reset_location();
    if (!outcome.ok) {
        dialogs::critical(this, QStringLiteral("Reset Failed"), QStringLiteral("Could not reset database configuration:\n") + outcome.error);
        return;
    }
    dialogs::information(this, QStringLiteral("Database Reset"),
                         QStringLiteral("Database path has been reset to default.\n\nPlease restart the application now for this "
                                        "change to take effect."));
    // Also clears custom_ when no custom path is left, which turns the reset button off.
    refresh_path_display();
}

}  // namespace orva::views
