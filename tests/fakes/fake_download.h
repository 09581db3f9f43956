// A loopback stand-in for the installer download location: the installer with its Last-Modified
// time (and byte ranges), its published SHA-256 digest and its detached signature ("<address>.sig"),
// signed by a key pair the fake makes itself. Failures on demand.
#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>

namespace orva::testing {

class FakeDownload {
public:
    enum class Failure {
        None,
        NotFound,        // the installer answers 404
        NoLastModified,  // no Last-Modified header
        BadSignature,    // a signature over other bytes
        WrongDigest,     // a digest of other bytes
        Truncated,       // the body breaks off half-way
    };

    explicit FakeDownload(QByteArray installer = QByteArray(200000, 'x'));
    ~FakeDownload();
    FakeDownload(const FakeDownload&) = delete;
    FakeDownload& operator=(const FakeDownload&) = delete;

    QString installer_url() const;
    QString digest_url() const;
    QString public_key_pem() const;      // the key that signed the installer
    QString other_public_key_pem() const;  // a key that did not
    // Settings "Updates": addresses and the publisher's key (an empty key leaves none).
    void install(bool with_key = true) const;
    void fail(Failure f);
    void set_last_modified(const QDateTime& utc);
    QByteArray installer() const;
    int installer_requests() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

}  // namespace orva::testing
