/*
 * Asks the configured server when its installer was last changed, and fetches that installer for
 * running. Both network paths build their requests with request() and start them through get(),
 * which decides on redirects, then block in net::wait_idle(), so the two QThread workers call them
 * from run(). Results come back as a value plus an error text, where empty text means success.
 * Settings are read from the platform store, and the workers act on a copy taken when they were
 * constructed. A download passes through size, digest and signature in that order, and the first
 * failure ends it.
 */
#include "core/data/update.h"

#include "core/cloud/net.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace orva::update {
namespace {

// QSettings cannot be copied: the returned temporary is built directly in the caller's variable,
// so each call opens its own object on the same store.
QSettings updates_store() { return QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Updates")); }

// Under this redirect policy a redirect waits until redirectAllowed() is emitted, so a request
// built here has to be started through get().
QNetworkRequest request(const QString& url) {
    QNetworkRequest req{QUrl(url)};
    req.setRawHeader("User-Agent", "Mozilla/5.0");
    // A redirect is followed only to an address this client would have asked itself.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    return req;
}

// As every other client: https, or plain http to this machine alone.
const QString kInsecure = QStringLiteral("The update location is not a secure (https) address.");

// The caller owns the reply. Callers declare the manager before the reply, so that the reply is
// destroyed first.
QNetworkReply* get(QNetworkAccessManager& nam, const QNetworkRequest& req) {
    QNetworkReply* reply = nam.get(req);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (net::is_secure_address(target)) emit reply->redirectAllowed();
        else reply->abort();
    });
    return reply;
}

// The status is looked at before error(), because Qt also reports an error for a 4xx or 5xx reply:
// a missing file then reads "404 Not Found" instead of Qt's longer text. Without any response the
// status is 0 and Qt's own text is used.
QString status_error(QNetworkReply* reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400)
        return QStringLiteral("%1 %2").arg(status).arg(
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    if (reply->error() != QNetworkReply::NoError) return reply->errorString();
    return {};
}

// A small whole reply (the digest, the signature), waiting at most `idle_ms` for each piece.
QByteArray fetch_small(const QString& url, int idle_ms, QString& error) {
    if (!net::is_secure_address(QUrl(url))) {
        error = kInsecure;
        return {};
    }
    QNetworkAccessManager nam;
    std::unique_ptr<QNetworkReply> reply(get(nam, request(url)));
    if (net::wait_idle(reply.get(), idle_ms)) {
        error = QStringLiteral("the request timed out");
        return {};
    }
    error = status_error(reply.get());
    // Keeps the first 1,048,576 bytes; a longer reply is cut, not refused.
    return error.isEmpty() ? reply->readAll().left(1 << 20) : QByteArray();
}

}  // namespace

UpdateSettings update_settings() {
    QSettings s = updates_store();
    return {s.value(QStringLiteral("Updates/download_url")).toString(), s.value(QStringLiteral("Updates/digest_url")).toString(),
            s.value(QStringLiteral("Updates/public_key")).toString()};
}

bool auto_check_enabled() { return updates_store().value(QLatin1String(kAutoKey), false).toBool(); }
void set_auto_check(bool on) { updates_store().setValue(QLatin1String(kAutoKey), on); }

// A stored text that does not parse counts as absent and falls through to the executable's time.
std::optional<QDateTime> get_install_time() {
    const QString stored = updates_store().value(QLatin1String(kInstalledKey)).toString();
    if (!stored.isEmpty()) {
        QDateTime t = QDateTime::fromString(stored, Qt::ISODate);
        if (t.isValid()) return t.toUTC();
    }
    // applicationFilePath() needs a living application object.
    const QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QFileInfo info(exe);
    if (!exe.isEmpty() && info.exists() && info.lastModified().isValid()) return info.lastModified().toUTC();
    return std::nullopt;
}

// The offset in the format is literal text, so the time must be converted to UTC first: 12:30 at
// +05:30 is stored as 07:00:00+00:00, which get_install_time() reads back as the same instant.
void store_installed_version(const QDateTime& server_time_utc) {
    QSettings s = updates_store();
    s.setValue(QLatin1String(kInstalledKey), server_time_utc.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss+00:00")));
    s.sync();
}

// Gives 32 raw bytes, or an empty array when the file cannot be opened or read.
QByteArray sha256_of(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f)) return {};
    return h.result();
}

bool verify_signature(const QString& file, const QByteArray& signature, const QString& public_key_pem) {
    if (signature.isEmpty() || public_key_pem.trimmed().isEmpty()) return false;
    const QByteArray pem = public_key_pem.toLatin1();
    // The BIO reads from pem's memory without copying it, so pem has to outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
    // Null when the text holds no readable PEM public key.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr),
                                                            EVP_PKEY_free);
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    QFile f(file);
    if (!ctx || !f.open(QIODevice::ReadOnly)) return false;
    const auto* sig = reinterpret_cast<const unsigned char*>(signature.constData());
    const int type = EVP_PKEY_get_base_id(key.get());
    if (type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448) {
        // These schemes sign the message whole.
        const QByteArray all = f.readAll();
        if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
        // Only 1 means a match; 0 and negative values are a mismatch or an error.
        return EVP_DigestVerify(ctx.get(), sig, size_t(signature.size()),
                                reinterpret_cast<const unsigned char*>(all.constData()), size_t(all.size())) == 1;
    }
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) return false;
    while (!f.atEnd()) {
        const QByteArray piece = f.read(65536);
        // An empty piece before the end is a read error; going on would loop without advancing.
        if (piece.isEmpty() && !f.atEnd()) return false;
        if (EVP_DigestVerifyUpdate(ctx.get(), piece.constData(), size_t(piece.size())) != 1) return false;
    }
    return EVP_DigestVerifyFinal(ctx.get(), sig, size_t(signature.size())) == 1;
}

CheckResult check_server(const UpdateSettings& cfg) {
    if (cfg.download_url.isEmpty()) return {std::nullopt, QStringLiteral("No download location is configured.")};
    if (!net::is_secure_address(QUrl(cfg.download_url))) return {std::nullopt, kInsecure};
    QNetworkAccessManager nam;
    QNetworkRequest req = request(cfg.download_url);
    // Asks for the first byte only, so a server that honours ranges does not send the installer.
    req.setRawHeader("Range", "bytes=0-0");
    std::unique_ptr<QNetworkReply> reply(get(nam, req));
    // Only the headers matter: stop reading as soon as they are in.
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [r = reply.get()] {
        // Replies of 400 and above are left to finish. The abort itself sets an error on a good
        // reply, which is why the code below judges by status and not by error().
        if (r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() < 400) r->abort();
    });
    const bool timed_out = net::wait_idle(reply.get(), 10000);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A time-out after the status has arrived is ignored, as the headers may already be there.
    if (timed_out && status == 0) return {std::nullopt, QStringLiteral("the request timed out")};
    if (status == 0) return {std::nullopt, reply->errorString()};
    if (status >= 400) return {std::nullopt, status_error(reply.get())};
    const QByteArray header = reply->rawHeader("Last-Modified");
    if (header.trimmed().isEmpty()) return {std::nullopt, QStringLiteral("Could not read version info from server.")};
    const QDateTime t = reply->header(QNetworkRequest::LastModifiedHeader).toDateTime();
    if (!t.isValid()) return {std::nullopt, QStringLiteral("Unreadable Last-Modified date: ") + QString::fromLatin1(header)};
    return {t.toUTC(), {}};
}

DownloadResult download_installer(const UpdateSettings& cfg, const std::function<void(int)>& progress) {
    if (cfg.public_key.trimmed().isEmpty())
        return {{}, QStringLiteral("No publisher key is configured, so the installer cannot be verified.")};
    for (const QString& url : {cfg.download_url, cfg.digest_url, cfg.signature_url()})
        if (!net::is_secure_address(QUrl(url))) return {{}, kInsecure};
    // Removes itself with its contents on every early return below, so a failed attempt leaves no
    // file behind.
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("OrvaSystemUpdate-XXXXXX")));
    if (!folder.isValid()) return {{}, QStringLiteral("Cannot create a private download folder.")};
    const QString path = QDir(folder.path()).filePath(QStringLiteral("OrvaSystemSetup.exe"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return {{}, out.errorString()};
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QNetworkAccessManager nam;
    std::unique_ptr<QNetworkReply> reply(get(nam, request(cfg.download_url)));
    qint64 total = 0, done = 0;
    bool total_known = false;
    QString write_error;
    const bool timed_out = net::wait_idle(reply.get(), 30000, [&](QNetworkReply* r) {
        if (!total_known) {
            // Gives 0 when the server sends no length; progress and the size check are then
            // skipped.
            total = r->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            total_known = true;
        }
        if (r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400) {
            // An error page is drained so that it never reaches the installer file.
            r->readAll();
            return;
        }
        while (r->bytesAvailable() > 0) {
            const QByteArray piece = r->read(65536);
            if (out.write(piece) != piece.size()) {
                write_error = out.errorString();
                r->abort();
                return;
            }
            done += piece.size();
            // The product is computed in 64 bits before narrowing: 3,000,000 of 4,000,000 bytes
            // gives 75.
            if (total > 0 && progress) progress(int(done * 100 / total));
        }
    });
    // Flushes what is still buffered, so that the digest below reads the whole file.
    out.close();
    // Tested first, since a failed write aborts the reply and would otherwise show up as a
    // cancelled request.
    if (!write_error.isEmpty()) return {{}, write_error};
    if (timed_out) return {{}, QStringLiteral("the download timed out")};
    if (const QString e = status_error(reply.get()); !e.isEmpty()) return {{}, e};
    if (total > 0 && done != total)
        return {{}, QStringLiteral("The download was incomplete (%1 of %2 bytes).").arg(done).arg(total)};

    const QString failed = QStringLiteral("The installer failed its integrity check: ");
    QString error;
    const QByteArray digest_text = fetch_small(cfg.digest_url, 30000, error);
    if (!error.isEmpty()) return {{}, failed + QStringLiteral("its digest could not be fetched (") + error + ')'};
    // Takes the first word: "AB12...  setup.exe" becomes "ab12...", in lower case to match
    // toHex().
    const QByteArray published = digest_text.trimmed().split(' ').value(0).split('\t').value(0).toLower();
    // The length test matters when hashing fails: sha256_of() is then empty and would equal an
    // empty published digest.
    if (published.size() != 64 || published != sha256_of(path).toHex())
        return {{}, failed + QStringLiteral("its digest does not match.")};
    // Used byte for byte, without trimming, since a binary signature may end in a byte that looks
    // like white space.
    const QByteArray signature = fetch_small(cfg.signature_url(), 30000, error);
    if (!error.isEmpty()) return {{}, failed + QStringLiteral("its signature could not be fetched (") + error + ')'};
    if (!verify_signature(path, signature, cfg.public_key))
        return {{}, failed + QStringLiteral("its signature is not the publisher's.")};
    // When the length was unknown, this is the only progress reported.
    if (progress) progress(100);
    // The verified file stays where it is until the installer has run.
    folder.setAutoRemove(false);
    return {path, {}};
}

void UpdateCheckWorker::run() {
    const CheckResult r = check_server(cfg_);
    // A failed check sends an invalid QDateTime along with the error text.
    emit result(r.server_time.value_or(QDateTime()), r.error);
}

void DownloadWorker::run() {
    const DownloadResult r = download_installer(cfg_, [this](int pct) { emit progress(pct); });
    emit result_ready(r.path, r.error);
}

}  // namespace orva::update
