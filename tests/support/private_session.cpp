/*
 * Runs selected tests again in a child copy of the test program, inside its own D-Bus session with
 * its own home folder, with or without a keyring. The child finds a flag in its environment, by
 * which a test can tell that it is already inside and must not start another session. The caller
 * gets back either a reason why the session could not be had, or the output and exit code of the
 * run.
 */
#include "support/private_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace orva::testing {
namespace {
const char* kChildFlag = "ORVA_PRIVATE_SESSION";
}

// Only the presence of the variable counts, not its value.
bool in_private_session() { return qEnvironmentVariableIsSet(kChildFlag); }

bool must_not_skip() { return qEnvironmentVariable("CI") == QLatin1String("true"); }

// When started is false, reason says what was lacking. When it is true the tests were launched,
// and exit_code is filled in only if they ended in time.
SessionRun run_in_private_session(const QString& gtest_filter, const QString& home, bool with_keyring,
                                  int timeout_ms) {
    SessionRun out;
    const QString bus = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (bus.isEmpty()) {
        out.reason = QStringLiteral("dbus-run-session is not installed");
        return out;
    }
    if (with_keyring && keyring.isEmpty()) {
        out.reason = QStringLiteral("gnome-keyring-daemon is not installed");
        return out;
    }
    QDir(home).mkpath(QStringLiteral("run"));
    // The runtime folder has to be accessible to its owner alone, as the XDG rules demand.
    QFile::setPermissions(QDir(home).filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this the child could still reach the bus of the surrounding desktop session.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir(home).filePath(QStringLiteral("run")));
    env.insert(QString::fromLatin1(kChildFlag), QStringLiteral("1"));

    QStringList bus_args;
    if (!with_keyring) {
        // A bus that starts no service on demand: nothing answers for the secret service.
        const QString config = QDir(home).filePath(QStringLiteral("bus.conf"));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) {
            out.reason = QStringLiteral("cannot write the bus configuration");
            return out;
        }
        f.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        // Closing flushes the text to disk before the bus daemon reads it.
        f.close();
        bus_args << QStringLiteral("--config-file=") + config;
    }
    // The keyring is created and unlocked with a throw-away password, then the test runs again
    // inside the session; 77 says the daemon would not start.
    const QString script =
        with_keyring ? QStringLiteral("printf 'orva-test' | \"$1\" --unlock --components=secrets >/dev/null 2>&1 || exit 77; "
                                      "exec \"$0\" --gtest_filter=\"$2\"")
                     : QStringLiteral("exec \"$0\" --gtest_filter=\"$2\"");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // After sh -c the arguments become $0, $1 and $2: test program, keyring daemon, filter. Passed
    // this way, the filter's wildcards need no quoting. The keyring keeps its place even when
    // unused, so that the filter stays $2.
    child.start(bus, bus_args + QStringList{QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                            QCoreApplication::applicationFilePath(), keyring, gtest_filter});
    if (!child.waitForStarted(10000)) {
        out.reason = QStringLiteral("dbus-run-session could not be started");
        return out;
    }
    if (!child.waitForFinished(timeout_ms)) {
        child.kill();
        child.waitForFinished();
        // A run that hangs counts as started, so it is not mistaken for a missing tool.
        out.started = true;
        out.output = QString::fromLocal8Bit(child.readAll()) + QStringLiteral("\n(the run did not end in time)");
        return out;
    }
    out.output = QString::fromLocal8Bit(child.readAll());
    // exec hands the test program's own exit code through, and GoogleTest returns 0 or 1, so 77
    // stays free for the script.
    if (child.exitCode() == 77) {
        out.reason = QStringLiteral("gnome-keyring-daemon could not start a secret service here");
        return out;
    }
    out.started = true;
    out.exit_code = child.exitCode();
    return out;
}

}  // namespace orva::testing
