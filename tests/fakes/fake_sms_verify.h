// A loopback stand-in for the SMS verification service: the three form-POST paths and their JSON
// replies, codes kept in memory, and failures on demand.
//
//   FakeSmsVerify fake;        // listens on 127.0.0.1, a random port, its own thread
//   fake.install();            // puts its address and credentials in force for the client
//   fake.fail(FakeSmsVerify::Failure::Http500, "/verify/json");
//   ... call the client ...
//   fake.requests().back().form.value("number");
#pragma once
#include "core/cloud/sms_verify.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace orva::testing {

struct SmsRequest {
    QString method;
    QString path;
    QString query;                // the raw query string; credentials must never appear here
    QMap<QString, QString> form;  // decoded form body
};

class FakeSmsVerify {
public:
    static constexpr const char* kApiKey = "a1b2c3d4";                      // 8 hex characters
    static constexpr const char* kApiSecret = "S3cretForTests0123456789+";  // 25 characters
    static constexpr const char* kCode = "482913";

    enum class Failure {
        None,
        ServiceError,      // 200 with a refusal status and an error_text
        ServiceErrorBare,  // 200 with a refusal status and no error_text
        Http500,           // 500 with a plain-text body
        Http401,           // 401 with a JSON body
        NotJson,           // 200 with a body that is not JSON
        NoAnswer,          // reads the request and never answers (until the fake is destroyed)
    };

    FakeSmsVerify();
    ~FakeSmsVerify();
    FakeSmsVerify(const FakeSmsVerify&) = delete;
    FakeSmsVerify& operator=(const FakeSmsVerify&) = delete;

    int port() const;
    QString origin() const;
    sms::SmsSettings settings() const;
    void install() const;

    // Requests to a path equal to `path` (empty: every path) fail as given; the last match wins.
    void fail(Failure failure, const QString& path = {});
    void clear_failures();

    QVector<SmsRequest> requests() const;
    QVector<SmsRequest> requests_to(const QString& path) const;
    // Request ids handed out and not yet checked or cancelled.
    QStringList pending() const;
    QStringList cancelled() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

}  // namespace orva::testing
