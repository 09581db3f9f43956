#include "fakes/fake_download.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QLocale>
#include <QSettings>
#include <atomic>
#include <chrono>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <stdexcept>
#include <thread>

namespace orva::testing {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

Key make_key() { return Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free); }

QString public_pem(EVP_PKEY* key) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_PUBKEY(bio.get(), key);
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, which has no terminating zero. The length is
    // therefore passed on, and the text is copied before the BIO is freed.
    const long n = BIO_get_mem_data(bio.get(), &data);
    return QString::fromLatin1(data, int(n));
}

QByteArray sign(EVP_PKEY* key, const QByteArray& bytes) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t len = 0;
    EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key);
    // With a null output buffer this call only reports the largest possible signature size, which
    // sizes the buffer for the second call.
    EVP_DigestSign(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()));
    QByteArray out(int(len), '\0');
    EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                   reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()));
    // A DER-encoded P-256 signature varies in length, at most 72 bytes and often 70 or 71, so the
    // unused tail must be cut off.
    out.resize(int(len));
    return out;
}

}  // namespace

struct FakeDownload::State {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    Failure failure = Failure::None;
    QByteArray installer;
    QDateTime last_modified = QDateTime(QDate(2026, 12, 20), QTime(14, 30, 5), Qt::UTC);
    Key key = make_key();
    Key other = make_key();
    // Atomic because installer_requests() reads it without taking the mutex.
    std::atomic<int> installer_requests{0};
};

FakeDownload::FakeDownload(QByteArray installer) : d(std::make_unique<State>()) {
    d->installer = std::move(installer);
    d->server.Get("/OrvaSystemSetup.exe", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(d->mutex);
        // Counted before the failure checks, so a request answered with 404 counts too.
        ++d->installer_requests;
        if (d->failure == Failure::NotFound) {
            res.status = 404;
            res.set_content("Not Found", "text/plain");
            return;
        }
        // HTTP dates need English day and month names, hence the C locale. The default time gives
        // "Sun, 20 Dec 2026 14:30:05 GMT".
        if (d->failure != Failure::NoLastModified)
            res.set_header("Last-Modified", QLocale::c()
                                                .toString(d->last_modified.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
                                                .toStdString());
        const std::string body = d->installer.toStdString();
        if (d->failure == Failure::Truncated) {
            // The provider runs after this handler has returned and released the lock, so it holds
            // its own copy of the body. With 200000 bytes, that length is announced, 100000 are
            // sent, and the next call at offset 100000 returns false, which ends the transfer.
            res.set_content_provider(body.size(), "application/octet-stream",
                                     [body](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset >= body.size() / 2) return false;
                                         sink.write(body.data(), body.size() / 2);
                                         return true;
                                     });
            return;
        }
        // Byte ranges are answered by the server itself (206 with the asked part).
        res.set_content(body, "application/octet-stream");
    });
    d->server.Get("/OrvaSystemSetup.exe.sha256", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(d->mutex);
        const QByteArray over = d->failure == Failure::WrongDigest ? d->installer + "tampered" : d->installer;
        res.set_content((QCryptographicHash::hash(over, QCryptographicHash::Sha256).toHex() + "  OrvaSystemSetup.exe\n")
                            .toStdString(),
                        "text/plain");
    });
    d->server.Get("/OrvaSystemSetup.exe.sig", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(d->mutex);
        // The signature stays well formed and comes from the right key, so a client has to verify
        // it against the bytes to notice.
        const QByteArray over = d->failure == Failure::BadSignature ? d->installer + "tampered" : d->installer;
        res.set_content(sign(d->key.get(), over).toStdString(), "application/octet-stream");
    });
    d->port = d->server.bind_to_any_port("127.0.0.1");
    // Thrown before the thread starts, so there is nothing to join.
    if (d->port <= 0) throw std::runtime_error("fake download: cannot bind a loopback port");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    while (!d->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeDownload::~FakeDownload() {
    // Stopping makes listen_after_bind() return; without it the join would wait forever.
    d->server.stop();
    if (d->thread.joinable()) d->thread.join();
}

QString FakeDownload::installer_url() const { return QStringLiteral("http://127.0.0.1:%1/OrvaSystemSetup.exe").arg(d->port); }
QString FakeDownload::digest_url() const { return installer_url() + QStringLiteral(".sha256"); }
QString FakeDownload::public_key_pem() const { return public_pem(d->key.get()); }
QString FakeDownload::other_public_key_pem() const { return public_pem(d->other.get()); }

void FakeDownload::install(bool with_key) const {
    QSettings s(QStringLiteral("OrvaSystem"), QStringLiteral("Updates"));
    s.setValue("Updates/download_url", installer_url());
    s.setValue("Updates/digest_url", digest_url());
    // QSettings outlives the process, so a key left by an earlier call has to be removed
    // explicitly.
    if (with_key) s.setValue("Updates/public_key", public_key_pem());
    else s.remove("Updates/public_key");
}

// The failure stays in force until the next call; Failure::None restores normal answers.
void FakeDownload::fail(Failure f) {
    std::lock_guard lock(d->mutex);
    d->failure = f;
}
void FakeDownload::set_last_modified(const QDateTime& utc) {
    std::lock_guard lock(d->mutex);
    d->last_modified = utc;
}
QByteArray FakeDownload::installer() const {
    std::lock_guard lock(d->mutex);
    return d->installer;
}
int FakeDownload::installer_requests() const { return d->installer_requests; }

}  // namespace orva::testing
