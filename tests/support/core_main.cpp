// main() of every core test program: settings in a private folder, an event loop without widgets, an
// in-memory credential store, then GoogleTest.
#include "core/access/credential_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <ctime>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Local times are those of an Indian shop, whatever the machine's zone.
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Asia/Kolkata");
    tzset();
    QTemporaryDir config_home;
    qputenv("XDG_CONFIG_HOME", config_home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    orva::set_secret_store(std::make_shared<orva::MemoryCredentialStore>());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
