// main() of every test program: settings in a private folder, a QApplication on the offscreen
// platform, an in-memory credential store, page reads shown when asked for, then GoogleTest.
#include "views/shell/keychain_store.h"
#include "views/widgets/page_worker.h"

#include <QApplication>
#include <QThreadPool>
#include <QTemporaryDir>
#include <ctime>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Local times are those of an Indian shop, whatever the machine's zone.
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Asia/Kolkata");
    tzset();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tests never read or write the real user's settings.
    QTemporaryDir config_home;
    qputenv("XDG_CONFIG_HOME", config_home.path().toLocal8Bit());
    QApplication app(argc, argv);
    // Nor the real user's credential store: pages get an in-memory one unless a test says otherwise.
    orva::views::set_default_credential_store(std::make_shared<orva::MemoryCredentialStore>());
    // A page asked for its rows shows them before the call returns (the read still runs on a worker);
    // the tests of stale and failed reads turn this off and wait for the page's signals.
    orva::views::PageWorker::set_wait_for_results(true);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // Before the application goes: pages a test handed to deleteLater() are deleted (each waits for
    // its own reads), and every read still on a worker ends and its thread quits, closing that
    // thread's database connection while the SQL driver is still loaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThreadPool::globalInstance()->waitForDone();
    return status;
}
