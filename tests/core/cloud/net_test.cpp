/*
 * Checks which addresses may receive credentials, first through the rule itself and then through
 * the drive client that has to obey it. Https passes for any host, plain http only for this
 * machine, and an address without a host fails. The second test points the token and upload
 * addresses at a foreign http host and expects an exception from each call.
 */
#include "core/cloud/gdrive.h"
#include "core/cloud/net.h"

#include <QSettings>
#include <QTemporaryFile>
#include <gtest/gtest.h>

using namespace orva;

TEST(Net, AddressesThatMayCarryCredentials) {
    const std::pair<const char*, bool> cases[] = {
        {"https://service.example/path", true}, {"http://127.0.0.1:8080/x", true}, {"http://localhost/x", true},
        {"http://[::1]:9/x", true},             {"http://127.1.2.3/x", true},      {"http://service.example/x", false},
        {"ftp://127.0.0.1/x", false},           {"", false},                       {"https://", false},
    };
    for (auto [url, secure] : cases) EXPECT_EQ(net::is_secure_address(QUrl(url)), secure) << url;
}

TEST(Drive, TokensAreNeverSentInTheClearToAnotherMachine) {
    QSettings backup("OrvaSystem", "Backup");
    backup.setValue("token_url", "http://drive.example/token");
    EXPECT_THROW(gdrive::refresh_access_token(gdrive::drive_settings(), "refresh-1"), std::runtime_error);
    backup.setValue("upload_url", "http://drive.example/upload");
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("db");
    file.flush();
    try {
        gdrive::upload_db_to_drive(gdrive::drive_settings(), "access-1", file.fileName());
        ADD_FAILURE() << "an upload to a plain-http address went ahead";
    } catch (const std::runtime_error& e) {
        // The text is checked too, so that an unrelated runtime_error does not pass for the
        // refusal.
        EXPECT_NE(std::string(e.what()).find("secure"), std::string::npos) << e.what();
    }
    backup.remove("");
}
