// The program on a desktop with no secret service at all (a private D-Bus session that starts no
// service on demand) against the same desktop with a running gnome-keyring: from starting the real
// executable to its sign-in window on an X server, and from Sign In (Remember Password ticked) to
// the dashboard in the same main window over the platform's credential store.
#include "core/access/auth.h"
#include "core/db/database.h"
#include "support/private_session.h"
#include "timing.h"
#include "views/access/login_view.h"
#include "views/shell/keychain_store.h"
#include "views/shell/main_window.h"
#include "views/shell/dialogs.h"
#include "views/shell/workspace_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace orva;

namespace {

const QString kPassword = QStringLiteral("bench-pw-1");

bool window_shown(const QString& display) {
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree"), QStringLiteral("-display"), display});
    return info.waitForFinished(5000) && info.readAllStandardOutput().contains("\"Orva System\"");
}

// Start to window, median of a few runs of the real executable; negative when it never showed.
double start_to_window(const QString& display, const QString& work) {
    return bench::median_ms(
        [&] {
            QProcess app;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), display);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            app.setProcessEnvironment(env);
            app.setWorkingDirectory(work);
            app.start(QStringLiteral(ORVA_EXE), {});
            app.waitForStarted(10000);
            if (!QTest::qWaitFor([&] { return app.state() != QProcess::Running || window_shown(display); }, 60000))
                qWarning("The window did not show within a minute: this run's figure is the wait, not the start.");
            app.kill();
            app.waitForFinished(5000);
        },
        3);
}

// Sign In to dashboard in the main window over the platform's store, median of a few runs.
double sign_in_to_dashboard() {
    return bench::median_ms(
        [&] {
            QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Login")).clear();
            views::dialogs::Recorder quiet;
            views::MainWindow w;
            w.show();
            QSignalSpy success(w.login_view, &views::LoginView::login_success);
            w.login_view->username_input->setText(QStringLiteral("bench"));
            w.login_view->password_input->setText(kPassword);
            w.login_view->remember_cb->setChecked(true);
            QTest::mouseClick(w.login_view->signin_btn, Qt::LeftButton);
            if (!QTest::qWaitFor(
                    [&] { return w.dashboard_view && w.stacked_widget->currentWidget() == static_cast<QWidget*>(w.dashboard_view); },
                    60000))
                qWarning("The dashboard did not show within a minute: this run's figure is the wait, not the sign-in.");
        },
        3);
}

int child() {
    QTemporaryDir work;
    const QString file = QDir(work.path()).filePath(QStringLiteral("database.ov"));
    database::use_database_file(file);
    database::create_db_and_tables();
    auth::register_user(QStringLiteral("bench"), QStringLiteral("b@example.com"), kPassword, QStringLiteral("Bench"),
                        QString(), QStringLiteral("Bench Traders"));
    QProcess server;
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp")});
    QByteArray number;
    server.waitForStarted(10000);
    // A display number that never came is told just below.
    static_cast<void>(QTest::qWaitFor([&] {
        number += server.readAllStandardOutput();
        return number.contains('\n') || server.state() != QProcess::Running;
    }, 20000));
    if (!number.contains('\n')) {
        std::printf("Xvfb did not start: %s\n", server.readAllStandardError().constData());
        server.kill();
        server.waitForFinished(5000);
        return 2;
    }
    const double start = start_to_window(QStringLiteral(":") + QString::fromLatin1(number.trimmed()), work.path());
    views::set_default_credential_store(
        std::make_shared<views::KeychainCredentialStore>(QStringLiteral("OrvaSystem"), views::program_secret_keys()));
    const double sign_in = sign_in_to_dashboard();
    std::printf("figures %.2f %.2f\n", start, sign_in);
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}

// Runs the measurement in a private session; the two figures it printed, or nothing.
std::optional<std::pair<double, double>> measure(bool with_keyring) {
    QTemporaryDir home;
    const auto run = orva::testing::run_in_private_session(QStringLiteral("measure"), home.path(), with_keyring, 900000);
    const auto m = QRegularExpression(QStringLiteral("figures ([0-9.]+) ([0-9.]+)")).match(run.output);
    if (!run.started || !m.hasMatch()) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(run.reason), qPrintable(run.output));
        return std::nullopt;
    }
    return std::make_pair(m.captured(1).toDouble(), m.captured(2).toDouble());
}

}  // namespace

int main(int argc, char** argv) {
    // The window measured in-process is drawn off screen; the real program gets the X server.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (orva::testing::in_private_session()) return child();
    const auto none = measure(false);
    const auto keyring = measure(true);
    if (!none || !keyring) return 1;
    bench::line("start to sign-in window, no secret service", none->first, "with a keyring", keyring->first);
    bench::line("Sign In to dashboard, no secret service", none->second, "with a keyring", keyring->second);
    return 0;
}
