// What the backup and restore pages share: the browser sign-in to the cloud drive (listener,
// PKCE verifier and state, code exchange, storing the connection), and reading a backup's time.
#pragma once
#include "core/cloud/oauth_listener.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QWidget;

namespace orva::views {

class DriveSignIn : public QObject {
    Q_OBJECT
public:
    struct Texts {
        QString tokens_failed;  // "Failed to retrieve access tokens..."
        QString error_prefix;   // "An error occurred...: "
    };
    DriveSignIn(QWidget* page, QPushButton* connect_btn, Texts texts);
    ~DriveSignIn() override;

    // Opens the authorisation address; the default browser in the program, a stand-in in tests.
    static std::function<void(const QUrl&)>& open_browser();

    void start_oauth();
    void on_auth_code_received(const QString& code);
    void on_oauth_thread_finished();

    // Revokes the token at the provider and forgets the connection here, whatever the provider
    // said; the user is told when the provider could not be reached.
    void disconnect_account(const QString& refresh_token, const QString& title);

    QString verifier, state;
    gdrive::OAuthServerThread* listener() const { return listener_.get(); }

signals:
    // The token and e-mail are stored.
    void connected(const QString& refresh_token, const QString& email);
    void failed();

private:
    QWidget* page_;
    QPushButton* connect_btn_;
    Texts texts_;
    QString redirect_;
    std::unique_ptr<gdrive::OAuthServerThread> listener_;
};

// The upload time a backup's name carries ("OrvaSystem_Backup_<date>_<time>.ov", local time).
std::optional<QDateTime> time_in_backup_name(const QString& name);
// The drive's creation time (ISO 8601, "Z" read as UTC), in UTC.
std::optional<QDateTime> backup_created_time(const QVariantMap& file);

// A filled button of the drive pages, greyed while disabled.
QPushButton* coloured_button(const QString& text, const char* colour, QWidget* parent);
// The status row's icon: a green check when connected, an amber warning when not.
void show_connection_icon(QLabel* icon, bool connected);

// Waits for every worker still running when a page goes away.
void finish_workers(QObject* owner);

}  // namespace orva::views
