// A loopback stand-in for the cloud document store and identity service: the REST paths and JSON
// shapes the client uses, documents kept in memory, and failures on demand.
//
//   FakeFirestore fake;            // listens on 127.0.0.1, a random port, its own thread
//   fake.install();                // points the client's settings at it
//   fake.seed("company_codes", "1234567", {{"company_name", "Acme"}});
//   ... call the client ...
//   fake.values("company_codes", "1234567")->value("company_name");
//   fake.fail(FakeFirestore::Failure::Http500, FakeFirestore::only("PATCH", "/products/"));
#pragma once
#include "core/common/clock.h"
#include "core/cloud/firebase_service.h"

#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orva::testing {

struct FakeRequest {
    QString method;
    QString raw_path;  // as sent, percent-encoding kept, without the query
    QString path;      // decoded
    QList<std::pair<QString, QString>> query;  // decoded, in the order sent
    QByteArray body;
    QStringList values_of(const QString& name) const;
};

struct FakeAccount {
    QString uid;
    QString email;
    QString display_name;
};

class FakeFirestore {
public:
    static constexpr const char* kProject = "orva-test";
    static constexpr const char* kApiKey = "AIzaSyFAKE-key-for-tests-000000000000000";  // 39 characters

    enum class Failure {
        None,
        Http500,   // status 500 with a plain-text body
        Http404,   // status 404 with the store's JSON error object
        Http400,   // status 400 with a JSON error object whose message is "Invalid request"
        NotJson,   // status 200 with a body that is not JSON
        NoAnswer,  // reads the request and never answers (until the fake is destroyed)
        Redirect,  // status 302 pointing at another host
        // Not failures, but answers the client must also cope with:
        Http201,        // status 201 with an empty JSON object; nothing is stored
        PretendExists,  // a read answers 200 with a document of no fields, whether stored or not
    };
    struct Filter {
        QString method;         // "GET", "PATCH", ... ; empty for every method
        QString path_contains;  // matched against the decoded path; empty for every path
        int times = -1;         // how many matching requests fail; -1 for all
    };
    // fake.fail(Failure::Http500, FakeFirestore::only("PATCH", "/products/"));
    static Filter only(const QString& method, const QString& path_contains = {}, int times = -1) {
        return Filter{method, path_contains, times};
    }

    FakeFirestore();
    ~FakeFirestore();
    FakeFirestore(const FakeFirestore&) = delete;
    FakeFirestore& operator=(const FakeFirestore&) = delete;

    int port() const;
    QString origin() const;  // "http://127.0.0.1:<port>"
    firebase::FirebaseSettings settings() const;
    // The same settings with both endpoints on a loopback port nobody listens on ("no connection").
    static firebase::FirebaseSettings unreachable_settings();
    // Puts settings() in force for the client.
    void install() const;

    // Stores a document with the given typed fields, replacing any earlier one.
    void seed_raw(const QString& collection, const QString& id, const QJsonObject& typed_fields);
    // Stores a document from plain values: bool, integers ("integerValue"), doubles, texts, date-times
    // (as "timestampValue" in UTC), lists ("arrayValue"), maps ("mapValue") and null or invalid ("nullValue").
    void seed(const QString& collection, const QString& id, const QVariantMap& values);
    void remove(const QString& collection, const QString& id);
    // A partner's catalogue as its uploads write it, under "<code>_<key>" (cleaned): a product (key its
    // code; a "multi_units" list becomes multi_units_json), a scheme (key its name; "product_codes"
    // becomes product_codes_json), a master name of categories, units, product_companies or tax_rates.
    void seed_partner_product(const QString& company_code, QVariantMap fields);
    void seed_partner_scheme(const QString& company_code, QVariantMap fields);
    void seed_partner_master(const QString& collection, const QString& company_code, const QString& name,
                             QVariantMap extra = {});
    // A public company profile in company_codes.
    void seed_company_profile(const QString& company_code, const QVariantMap& fields);
    void clear();

    bool contains(const QString& collection, const QString& id) const;
    // The typed fields as stored.
    std::optional<QJsonObject> raw_fields(const QString& collection, const QString& id) const;
    // The fields decoded to plain values (integers as qint64, time stamps as text).
    std::optional<QVariantMap> values(const QString& collection, const QString& id) const;
    QStringList ids(const QString& collection) const;  // in store order
    QStringList paths() const;                         // "collection/id" of every document
    int count(const QString& collection) const;

    // Requests received so far (every path, every method).
    QList<FakeRequest> requests() const;
    QList<FakeRequest> requests(const QString& method) const;
    void clear_requests();

    void fail(Failure mode);  // every request
    void fail(Failure mode, Filter filter);
    void clear_failures();
    // Page size of collection listings when the request names none.
    void set_page_size(int size);

    QList<FakeAccount> accounts() const;
    void add_account(const QString& email);

    // Typed value of a plain value, as seed() stores it.
    static QJsonObject typed(const QVariant& value);
    static QVariant plain(const QJsonObject& typed_value);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The message of the cloud error the call fails with, or "<no error>".
QString cloud_error(const std::function<void()>& call);

// Fixture for tests of the cloud client and of pages that call it: a fresh fake in force per test;
// fix_clock() fixes "now" until the test ends.
class FakeFirestoreTest : public ::testing::Test {
protected:
    void SetUp() override { fake.install(); }
    void TearDown() override {
        clock::set_fixed_now({});
        firebase::set_timeout_scale_for_tests(1.0);
        firebase::reload_firebase_settings();
    }
    void fix_clock(const QDateTime& local_now) { clock::set_fixed_now(local_now); }
    // The cloud time stamp of the fixed "now".
    static QString stamp() { return firebase::utc_stamp(clock::now_utc()); }
    FakeFirestore fake;
};

}  // namespace orva::testing
