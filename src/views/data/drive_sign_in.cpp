/*
 * Signs the user in to the cloud drive through the browser and offers small helpers to the drive
 * pages. start_oauth creates the verifier and state, starts a listener and opens the browser; the
 * code the listener receives goes to on_auth_code_received, which trades it for tokens, stores
 * them and emits connected or failed. The verifier and redirect address set at the start must stay
 * unchanged until that exchange. The listener's finished signal only restores the button. The free
 * functions read backup times, style widgets and wait for threads.
 */
#include "views/data/drive_sign_in.h"

#include "core/cloud/gdrive.h"
#include "core/cloud/net.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVariantMap>

namespace orva::views {

DriveSignIn::DriveSignIn(QWidget* page, QPushButton* connect_btn, Texts texts)
    : QObject(page), page_(page), connect_btn_(connect_btn), texts_(std::move(texts)) {}

DriveSignIn::~DriveSignIn() = default;

// Returns a reference to one static function object, so assigning to the result replaces the
// opener for every DriveSignIn in the process, not just for one page.
std::function<void(const QUrl&)>& DriveSignIn::open_browser() {
    static std::function<void(const QUrl&)> open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return open;
}

void DriveSignIn::start_oauth() {
    // The button stays disabled while a sign-in runs, because a second click would replace the
    // verifier, state and listener that the first one still needs.
    connect_btn_->setEnabled(false);
    connect_btn_->setText(QStringLiteral("Connecting..."));
    const auto [v, challenge] = gdrive::generate_pkce_pair();
    // Only the challenge derived from the verifier goes into the browser address. The verifier
    // itself is kept back until exchange_code sends it, which ties the code to this sign-in.
    verifier = v;
    state = gdrive::new_state();
    const gdrive::DriveSettings cfg = gdrive::drive_settings();
    // The browser is sent only to the provider's secure address.
    if (!net::is_secure_address(QUrl(cfg.auth_url))) {
        dialogs::critical(page_, QStringLiteral("Error"),
                          texts_.error_prefix + QStringLiteral("the Google sign-in address is not configured."));
        // No listener is started on this path, so no finished signal will come to restore the
        // button; the slot is called directly instead.
        on_oauth_thread_finished();
        emit failed();
        return;
    }
    // Assigning here destroys the listener of an earlier attempt. Both signals are connected
    // before start(), so that a finished emitted by a failed start still reaches this object.
    listener_ = std::make_unique<gdrive::OAuthServerThread>(state, cfg.redirect_port);
    connect(listener_.get(), &gdrive::OAuthServerThread::code_received, this, &DriveSignIn::on_auth_code_received);
    connect(listener_.get(), &gdrive::OAuthServerThread::finished, this, &DriveSignIn::on_oauth_thread_finished);
    // Without a listener the browser's redirect would find nothing; only `finished` follows then.
    if (!listener_->start()) return;
    // Built from the port the listener reports once started, not from cfg.redirect_port. It is
    // kept in a member because OAuth expects the code exchange to name the same redirect address
    // as the authorisation request.
    redirect_ = gdrive::redirect_uri(listener_->port());
    open_browser()(QUrl(gdrive::authorization_url(cfg, redirect_, challenge, state), QUrl::StrictMode));
}

void DriveSignIn::on_auth_code_received(const QString& code) {
    try {
        const gdrive::DriveSettings cfg = gdrive::drive_settings();
        const QVariantMap reply = gdrive::exchange_code(cfg, code, verifier, redirect_);
        const QString refresh = reply.value(QStringLiteral("refresh_token")).toString();
        const QString access = reply.value(QStringLiteral("access_token")).toString();
        // Both tokens are needed: the access token looks up the e-mail address right away, and the
        // refresh token is what gets stored for later use.
        if (refresh.isEmpty() || access.isEmpty()) {
            // The provider's description is preferred, then its short error code, then a fixed
            // text. A reply holding only error = invalid_grant therefore shows "invalid_grant". An
            // access token that came alone overrides all three, since the cause is then the absent
            // refresh token.
            QString details = reply.value(QStringLiteral("error_description")).toString();
            if (details.isEmpty()) details = reply.value(QStringLiteral("error")).toString();
            if (details.isEmpty()) details = QStringLiteral("Unknown error");
            if (!access.isEmpty())
                details = QStringLiteral("Received access token but no refresh token (offline access might be "
                                         "restricted or already authorized).");
            dialogs::critical(page_, QStringLiteral("Connection Error"),
                              texts_.tokens_failed + QStringLiteral("\n\nDetails: ") + details);
            emit failed();
            return;
        }
        const QString email = gdrive::get_user_email(cfg, access);
        // Storing comes before connected is emitted, so a slot never hears of a connection that
        // was not kept. The throw lands in the handler below, which shows the message and emits
        // failed.
        if (!gdrive::store_connection(refresh, email))
            throw std::runtime_error("the credential store could not keep the connection");
        emit connected(refresh, email);
        dialogs::information(page_, QStringLiteral("Success"), QStringLiteral("Google Drive connected successfully!"));
    } catch (const std::exception& e) {
        dialogs::critical(page_, QStringLiteral("Error"), texts_.error_prefix + QString::fromUtf8(e.what()));
        emit failed();
    }
}

// Says nothing about success, which connected and failed report; it only makes the button usable
// again.
void DriveSignIn::on_oauth_thread_finished() {
    connect_btn_->setEnabled(true);
    connect_btn_->setText(QStringLiteral("Connect Google Drive"));
}

void DriveSignIn::disconnect_account(const QString& refresh_token, const QString& title) {
    // An empty token counts as revoked: the || stops there, so the provider is not called and no
    // warning appears.
    const bool revoked = refresh_token.isEmpty() || gdrive::revoke_token(gdrive::drive_settings(), refresh_token);
    gdrive::forget_connection();
    if (!revoked)
        dialogs::warning(page_, title,
                         QStringLiteral("Google Drive could not be reached to revoke this app's access. The connection "
                                        "was removed from this computer; you can also remove the app's access in your "
                                        "Google account."));
}

std::optional<QDateTime> time_in_backup_name(const QString& name) {
    const QString prefix = QString::fromLatin1(gdrive::kBackupPrefix);
    if (!name.contains(prefix)) return std::nullopt;
    // The name is copied because remove() edits in place. A remainder of 20240131_174500 splits
    // into two pieces, which joined as 20240131174500 parse to 31 January 2024, 17:45:00. Further
    // pieces are ignored, and fewer than two give no time.
    const QStringList pieces = QString(name).remove(prefix).remove(QStringLiteral(".ov")).split(QLatin1Char('_'));
    if (pieces.size() < 2) return std::nullopt;
    const QDateTime t = QDateTime::fromString(pieces[0] + pieces[1], QStringLiteral("yyyyMMddHHmmss"));
    if (!t.isValid()) return std::nullopt;
    return t;
}

std::optional<QDateTime> backup_created_time(const QVariantMap& file) {
    const QString text = file.value(QStringLiteral("createdTime")).toString();
    if (text.isEmpty()) return std::nullopt;
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid()) t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid()) return std::nullopt;
    // An offset in the text is taken into account: 2024-01-31T17:45:00+05:30 becomes 12:15 UTC.
    // Names carry local time instead, so convert one of the two before showing or comparing them
    // together.
    return t.toUTC();
}

QPushButton* coloured_button(const QString& text, const char* colour, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                    " padding: 8px 16px; font-weight: 600; }"
                                    "QPushButton:disabled { background: #9ca3af; color: #f3f4f6; }")
                         .arg(QLatin1String(colour)));
    return b;
}

void show_connection_icon(QLabel* icon, bool connected) {
    icon->setPixmap((connected ? fa_icon(QStringLiteral("fa5s.check-circle"), QColor(0x16, 0xa3, 0x4a))
                               : fa_icon(QStringLiteral("fa5s.exclamation-triangle"), QColor(0xd9, 0x77, 0x06)))
                        .pixmap(18, 18));
}

// The search goes through all descendants of owner, so a thread has to be parented somewhere below
// it to be found. Disconnecting first keeps results from reaching a page that is going away.
// wait() then blocks the caller without a time limit, which is needed because destroying a running
// QThread aborts the program.
void finish_workers(QObject* owner) {
    for (QThread* t : owner->findChildren<QThread*>()) {
        t->disconnect(owner);
        t->wait();
    }
}

}  // namespace orva::views
