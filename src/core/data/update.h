// The installer update: the server's Last-Modified time of the installer stands for its version;
// a download goes into a private folder of its own and is accepted only when it is complete, its
// published SHA-256 digest matches and its detached signature checks against the publisher's key.
#pragma once
#include <QDateTime>
#include <QString>
#include <QThread>
#include <functional>
#include <optional>

namespace orva::update {

// Platform settings store, organisation "OrvaSystem", application "Updates".
struct UpdateSettings {
    QString download_url;  // the installer
    QString digest_url;    // its SHA-256 digest, hexadecimal (a "sha256sum" line will do)
    QString public_key;    // the publisher's public key, PEM; without one no update is offered
    QString signature_url() const { return download_url + QStringLiteral(".sig"); }
};
UpdateSettings update_settings();

inline constexpr const char* kAutoKey = "Updates/auto_check";
inline constexpr const char* kInstalledKey = "Updates/installed_version_date";
bool auto_check_enabled();
void set_auto_check(bool on);
// The stored installed version, else the executable's modification time (UTC), else none.
std::optional<QDateTime> get_install_time();
void store_installed_version(const QDateTime& server_time_utc);

// True when `signature` is a valid signature by `public_key_pem` over the file's bytes (SHA-256 for
// RSA and EC keys, the key's own scheme for Ed25519).
bool verify_signature(const QString& file, const QByteArray& signature, const QString& public_key_pem);
QByteArray sha256_of(const QString& file);

struct CheckResult {
    std::optional<QDateTime> server_time;  // UTC
    QString error;
};
CheckResult check_server(const UpdateSettings& cfg);

struct DownloadResult {
    QString path;  // empty on failure
    QString error;
};
// Downloads into a new private folder under the temporary folder and verifies the file there.
DownloadResult download_installer(const UpdateSettings& cfg, const std::function<void(int)>& progress = {});

class UpdateCheckWorker : public QThread {
    Q_OBJECT
public:
    explicit UpdateCheckWorker(QObject* parent = nullptr) : QThread(parent), cfg_(update_settings()) {}
signals:
    void result(const QDateTime& remote_dt, const QString& error);

protected:
    void run() override;

private:
    UpdateSettings cfg_;
};

class DownloadWorker : public QThread {
    Q_OBJECT
public:
    explicit DownloadWorker(QObject* parent = nullptr) : QThread(parent), cfg_(update_settings()) {}
signals:
    void progress(int pct);
    void result_ready(const QString& path, const QString& error);

protected:
    void run() override;

private:
    UpdateSettings cfg_;
};

}  // namespace orva::update
