// The drive client's secret lies in the credential store; one found in the plain settings store (an
// older installation) is moved there at once and removed from the settings.
#include "core/access/credential_store.h"
#include "core/cloud/gdrive.h"

#include <QSettings>
#include <gtest/gtest.h>

using namespace orva;

TEST(DriveSettings, TheClientSecretMovesFromThePlainSettingsIntoTheCredentialStore) {
    auto store = std::make_shared<MemoryCredentialStore>();
    set_secret_store(store);
    QSettings backup(QStringLiteral("OrvaSystem"), QStringLiteral("Backup"));
    backup.setValue("client_id", "client-1");
    backup.setValue("client_secret", "s3cret");

    EXPECT_EQ(gdrive::drive_settings().client_secret, "s3cret");
    EXPECT_FALSE(backup.contains("client_secret"));
    EXPECT_EQ(store->entries.value(gdrive::kClientSecretKey), "s3cret");
    EXPECT_EQ(gdrive::drive_settings().client_secret, "s3cret");  // read from the store now
    EXPECT_EQ(gdrive::drive_settings().client_id, "client-1");

    // Without a working store the secret is used but stays where it was, so it is not lost.
    store->entries.clear();
    store->available = false;
    backup.setValue("client_secret", "other");
    EXPECT_EQ(gdrive::drive_settings().client_secret, "other");
    EXPECT_TRUE(backup.contains("client_secret"));
    backup.remove("");
}
