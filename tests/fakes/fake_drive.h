// A loopback stand-in for the cloud drive's provider: the authorisation step (as a browser would
// walk it), the token endpoint (code exchange with the PKCE check, refresh), user info, revocation,
// the drive's files endpoint (folder search and creation, listing, download) and the multipart
// upload. Files live in memory.
//
//   FakeDrive drive;            // 127.0.0.1, a random port, its own thread
//   drive.install();            // endpoints and client into the settings, the secret into the store
//   drive.browse(auth_url);     // consents and sends the redirect to the loopback listener
//   drive.fail(FakeDrive::Failure::NoRefreshToken);
#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace orva::testing {

struct DriveFile {
    QString id, name, parent, mime, created_time;
    QByteArray content;
    QString description;
    QByteArray metadata{};  // the upload's metadata part as it came
};

struct DriveRequest {
    QString method, path, query, authorization;
    QMap<QString, QString> form;  // decoded form body, in order of the body
    QStringList form_order;
};

class FakeDrive {
public:
    static constexpr const char* kClientId = "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.example";
    static constexpr const char* kClientSecret = "GOCSPX-fakeSecretForLoopbackTests00";
    static constexpr const char* kEmail = "owner@example.com";

    enum class Failure {
        None,
        NoRefreshToken,   // the exchange answers an access token only
        TokenError,       // the exchange answers 400 with error and error_description
        UserInfo500,      // user info fails
        ListError,        // the listing answers 500
        CutDownload,      // the download breaks off half-way
        Download404,      // the download answers 404
        RevokeDown,       // the revocation endpoint answers 503
    };

    FakeDrive();
    ~FakeDrive();
    FakeDrive(const FakeDrive&) = delete;
    FakeDrive& operator=(const FakeDrive&) = delete;

    QString origin() const;
    // Settings "Backup": endpoints, client id, scopes, redirect port 0; the client secret into the
    // credential store in force.
    void install() const;
    void fail(Failure f);

    // Walks the authorisation address as a consenting browser: checks the parameters, issues a code
    // bound to the challenge and follows the redirect to the loopback listener, whose page it
    // returns. `state_override` replaces the state sent back (a forged redirect).
    QString browse(const QString& auth_url, const QString* state_override = nullptr);
    // The parameters of the last authorisation address, in the order received.
    QStringList last_auth_parameter_names() const;
    QMap<QString, QString> last_auth_parameters() const;

    // A valid refresh token of the account, as if connected earlier.
    QString issue_refresh_token();
    bool is_revoked(const QString& refresh_token) const;
    QVector<DriveRequest> requests(const QString& path = {}) const;

    // The backup folder (created when missing) and files in it.
    QString folder_id();
    QString add_file(const QString& name, const QByteArray& content, const QString& created_time = {},
                     const QString& parent = {});
    QVector<DriveFile> files() const;
    QVector<DriveFile> uploads() const;  // files uploaded through the upload endpoint

private:
    struct State;
    std::unique_ptr<State> d;
};

}  // namespace orva::testing
