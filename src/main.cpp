// Entry point: the database file is created or upgraded before any page exists; a file that cannot
// be used is told in a message box and ends the run.
#include "views/shell/keychain_store.h"
#include "views/shell/main_window.h"
#include "views/shell/startup.h"

#include <QApplication>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <csignal>
#include <unistd.h>

namespace {

int g_term_pipe[2] = {-1, -1};

void on_term(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_term_pipe[1], &byte, 1);
}

// With ORVA_CLOSE_ON_SIGTERM set (the desktop tests set it), SIGTERM asks the window to close, as the
// user closing it would, close-time backup included; otherwise the signal keeps its usual effect.
void close_on_sigterm(QWidget* window) {
    if (!qEnvironmentVariableIsSet("ORVA_CLOSE_ON_SIGTERM") || ::pipe(g_term_pipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_term_pipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char byte;
        [[maybe_unused]] const auto got = ::read(g_term_pipe[0], &byte, 1);
        window->close();
    });
    std::signal(SIGTERM, on_term);
}

}  // namespace
#endif

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("OrvaSystem"));
    QApplication::setApplicationName(QStringLiteral("Orva System"));
    if (!orva::views::open_database_at_start()) return 1;
    // The program's secrets (remembered password, service credentials) live in the platform's store,
    // asked for at once on its own thread; nothing waits for its answer.
    orva::views::default_credential_store();
    orva::views::MainWindow window;
#ifdef Q_OS_UNIX
    close_on_sigterm(&window);
#endif
    window.show();
    const int status = QApplication::exec();
    // A close-time backup abandoned at its time cap may still be running; end without waiting for it.
    std::fflush(nullptr);
    std::_Exit(status);
}
