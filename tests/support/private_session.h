// Runs one test of this test program again inside a private desktop session: its own D-Bus session
// bus and, when asked, its own gnome-keyring with an unlocked keyring, all started here and ended
// with the run. Under CI=true a session that cannot be had fails the test instead of skipping it.
#pragma once
#include <QProcessEnvironment>
#include <QString>

namespace orva::testing {

struct SessionRun {
    bool started = false;  // false: the session could not be had; `reason` says why
    QString reason;
    int exit_code = -1;
    QString output;
};

// True inside the re-run.
bool in_private_session();
// Re-runs the test named `gtest_filter` with a fresh HOME and XDG folders under `home`. Without a
// keyring the bus starts no service on demand, so no secret service answers at all. The filter goes
// to the program as `--gtest_filter=<filter>` (a program of another kind may read it its own way).
SessionRun run_in_private_session(const QString& gtest_filter, const QString& home, bool with_keyring,
                                  int timeout_ms);
// Under CI=true the missing tool or daemon is a failure; elsewhere the test is skipped.
bool must_not_skip();

// The test outcome of a session run: passed, skipped inside, or failed with the output.
#define ORVA_EXPECT_SESSION_PASSED(run)                                                                   \
    do {                                                                                                   \
        const auto& r_ = (run);                                                                            \
        if (!r_.started) {                                                                                 \
            if (::orva::testing::must_not_skip()) FAIL() << r_.reason.toStdString();                       \
            GTEST_SKIP() << r_.reason.toStdString();                                                       \
        }                                                                                                  \
        if (r_.output.contains(QLatin1String("[  SKIPPED ]")) && !::orva::testing::must_not_skip())        \
            GTEST_SKIP() << r_.output.toStdString();                                                       \
        EXPECT_EQ(r_.exit_code, 0) << r_.output.toStdString();                                             \
        EXPECT_TRUE(r_.output.contains(QLatin1String("[  PASSED  ] 1 test"))) << r_.output.toStdString();  \
    } while (0)

}  // namespace orva::testing
