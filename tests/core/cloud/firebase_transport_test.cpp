// Settings, addresses, typed values, the four document requests and every way a request can fail.
#include "core/cloud/firebase_service.h"
#include "fakes/fake_firestore.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTcpServer>
#include <functional>
#include <thread>

using namespace orva;
using namespace orva::firebase;
using orva::testing::FakeFirestore;
using Failure = FakeFirestore::Failure;
using orva::testing::FakeRequest;

namespace {

using TransportTest = orva::testing::FakeFirestoreTest;
using orva::testing::cloud_error;

// Runs the call and returns the kind of the FirebaseError it throws. If nothing is thrown the test
// is marked as failed, and Transport is returned only because a value is needed. Other exception
// types pass through to the test framework.
FirebaseError::Kind kind_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const FirebaseError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no error";
    return FirebaseError::Kind::Transport;
}

// Text that does not parse gives an empty object, so a typing mistake in an expected value appears
// as a failed comparison.
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(json).object(); }

}  // namespace

TEST(FirebaseValues, EncodesEachKind) {
    struct Row {
        QVariant value;
        const char* expected;
    };
    // Integers travel as text because a JSON number read as a double loses digits beyond 2^53:
    // 9007199254740993 would come back as 9007199254740992. A bool must not be taken for an
    // integer, the text "5" stays text, and a null QString is written as an empty text.
    const Row rows[] = {
        {true, R"({"booleanValue":true})"},
        {false, R"({"booleanValue":false})"},
        {5, R"({"integerValue":"5"})"},
        {-7, R"({"integerValue":"-7"})"},
        {qint64(9007199254740993LL), R"({"integerValue":"9007199254740993"})"},
        {5.5, R"({"doubleValue":5.5})"},
        {QStringLiteral("5"), R"({"stringValue":"5"})"},
        {QString(), R"({"stringValue":""})"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(_to_firestore_value(row.value), obj(row.expected)) << row.expected;
}

TEST(FirebaseValues, WriteBodyKeepsTheCallersOrder) {
    // "z" comes before "a" on purpose: a body built through QJsonObject would be sorted and put
    // "a" first. The quote inside the second value checks that the text is escaped.
    const QByteArray body = _build_document({{QStringLiteral("z"), 1}, {QStringLiteral("a"), QStringLiteral("x\"y")}});
    EXPECT_EQ(body, QByteArray(R"({"fields":{"z":{"integerValue":"1"},"a":{"stringValue":"x\"y"}}})"));
}

TEST(FirebaseValues, FlatReading) {
    const QJsonObject doc = obj(R"({"name":"a/b","fields":{
        "n":{"integerValue":"42"},"d":{"doubleValue":2.5},"b":{"booleanValue":true},"s":{"stringValue":"t"},
        "m":{"mapValue":{}}}})");
    // The flat reading unpacks the simple kinds only, and a nested map becomes text. The recursive
    // reading in the next test is the one that keeps structure.
    const QVariantMap flat = _extract_fields(doc);
    EXPECT_EQ(flat.value("n").typeId(), QMetaType::LongLong);
    EXPECT_EQ(flat.value("n").toLongLong(), 42);
    EXPECT_EQ(flat.value("d").typeId(), QMetaType::Double);
    EXPECT_EQ(flat.value("b"), QVariant(true));
    EXPECT_EQ(flat.value("s"), QVariant(QStringLiteral("t")));
    EXPECT_EQ(flat.value("m").typeId(), QMetaType::QString);  // some text rendering
    // A document without a "fields" member reads as an empty map, not as an error.
    EXPECT_TRUE(_extract_fields(obj(R"({"name":"x"})")).isEmpty());
}

TEST(FirebaseValues, RecursiveReading) {
    // The second line holds an array without a "values" member, which has to read as an empty
    // list. A map without "fields" likewise reads as an empty map further down.
    const QJsonObject lines = obj(R"({"arrayValue":{"values":[
        {"mapValue":{"fields":{"qty":{"integerValue":"2"},"rate":{"doubleValue":9.5}}}},
        {"mapValue":{"fields":{"tags":{"arrayValue":{}}}}}]}})");
    const QVariantList list = _from_firestore_val(lines).toList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toMap().value("qty").typeId(), QMetaType::LongLong);
    EXPECT_EQ(list[0].toMap().value("rate").toDouble(), 9.5);
    EXPECT_EQ(list[1].toMap().value("tags").toList(), QVariantList{});
    EXPECT_EQ(_from_firestore_val(obj(R"({"mapValue":{}})")).toMap(), QVariantMap{});
    // A stored null gives a variant that is valid but null. A default QVariant is invalid, so the
    // two checks together keep a stored null apart from no value at all.
    const QVariant null = _from_firestore_val(obj(R"({"nullValue":null})"));
    EXPECT_TRUE(null.isValid());
    EXPECT_TRUE(null.isNull());
    // Timestamps stay text. QDateTime holds milliseconds only, so converting this one would cut
    // .123456 down to .123.
    EXPECT_EQ(_from_firestore_val(obj(R"({"timestampValue":"2026-01-02T03:04:05.123456Z"})")).toString(),
              QStringLiteral("2026-01-02T03:04:05.123456Z"));
    // A kind the reader does not know is handed on as the whole object, so nothing is lost and
    // nothing throws.
    const QJsonObject odd = obj(R"({"geoPointValue":{"latitude":1}})");
    EXPECT_EQ(_from_firestore_val(odd).toMap(), odd.toVariantMap());
    EXPECT_EQ(_from_firestore_val(QJsonValue(3)).toInt(), 3);  // not an object: unchanged
}

TEST(FirebaseValues, StampsAndIdentifiers) {
    // The 890 ms are cut off, not rounded: rounding would give 08 seconds.
    EXPECT_EQ(utc_stamp(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890))), QStringLiteral("2026-03-04T05:06:07Z"));
    // Only the blank and the slash are replaced here. A "#" stays in the identifier and is encoded
    // when the address is built.
    EXPECT_EQ(clean_doc_id(QStringLiteral("1234567_ACME 12/B")), QStringLiteral("1234567_ACME_12-B"));
    EXPECT_EQ(clean_doc_id(QStringLiteral(" a#b ")), QStringLiteral("_a#b_"));  // nothing trimmed
    EXPECT_EQ(datetime_text(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))), QStringLiteral("2026-01-02 03:04:05"));
    // The fraction is written only when there is one, and then with six digits: 250 ms becomes
    // .250000.
    EXPECT_EQ(datetime_text(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 250))),
              QStringLiteral("2026-01-02 03:04:05.250000"));
}

TEST_F(TransportTest, SettingsShapeTheAddresses) {
    const QString base = fake.origin() + "/v1/projects/orva-test/databases/(default)/documents";
    EXPECT_EQ(FIRESTORE_BASE_URL(), base);
    EXPECT_EQ(_AUTH_SIGNUP_URL(), fake.origin() + "/v1/accounts:signUp?key=" + FakeFirestore::kApiKey);
    // Blank, slash, question mark and hash are all encoded, so the identifier stays one path
    // segment and the only bare "?" is the one before the key.
    EXPECT_EQ(_doc_url("products", "a b/c?d#e"),
              base + "/products/a%20b%2Fc%3Fd%23e?key=" + FakeFirestore::kApiKey);
}

TEST_F(TransportTest, IdentifiersTravelAsOneEncodedSegment) {
    // Each identifier holds something an address could misread: a fragment mark, a query, a
    // percent sign, a path separator or characters outside ASCII. Writing and then reading back
    // under the same identifier shows that both directions encode alike.
    const QStringList ids{"1234567_A#1", "what?x=1", "50%off", "a/b", "caf\u00e9 \u20b9"};
    for (const QString& id : ids) {
        _patch_doc("things", id, {{"v", id}});
        EXPECT_TRUE(fake.contains("things", id)) << id.toStdString();
        const auto doc = _get_doc("things", id);
        ASSERT_TRUE(doc) << id.toStdString();
        EXPECT_EQ(_extract_fields(*doc).value("v").toString(), id);
    }
    // The first PATCH belongs to the first identifier, the one with the "#".
    const FakeRequest first = fake.requests("PATCH").first();
    EXPECT_TRUE(first.raw_path.endsWith("/things/1234567_A%231")) << first.raw_path.toStdString();
    // The key follows the identifier in the address, so an unencoded "#" would cut it off along
    // with the rest. Here it arrives exactly once.
    EXPECT_EQ(first.values_of("key"), QStringList{FakeFirestore::kApiKey});
}

TEST_F(TransportTest, WriteReplacesTheWholeDocument) {
    _patch_doc("c", "d", {{"a", 1}, {"b", 2.5}});
    // The second write leaves out "b" and gives "a" another kind. The result holds only the new
    // "a", so a caller must always pass the full set of fields, unlike the masked update that
    // marks an order.
    _patch_doc("c", "d", {{"a", true}});
    EXPECT_EQ(fake.raw_fields("c", "d").value(), obj(R"({"a":{"booleanValue":true}})"));
}

TEST_F(TransportTest, AbsentDocumentsAreNoFailure) {
    EXPECT_FALSE(_get_doc("c", "missing"));
    EXPECT_NO_THROW(_delete_doc("c", "missing"));
    // The 404 is forced, so the tolerance for it is tested whatever the fake itself answers for a
    // document it does not have.
    fake.fail(Failure::Http404, FakeFirestore::only("DELETE"));
    EXPECT_NO_THROW(_delete_doc("c", "missing"));
    fake.clear_failures();
    // A status of 201 has to count as success too, not only 200.
    fake.fail(Failure::Http201, FakeFirestore::only("PATCH"));
    EXPECT_NO_THROW(_patch_doc("c", "d", {{"a", 1}}));
}

TEST_F(TransportTest, DeleteRemovesTheDocument) {
    fake.seed("c", "d", {{"a", 1}});
    _delete_doc("c", "d");
    EXPECT_FALSE(fake.contains("c", "d"));
}

TEST_F(TransportTest, QuerySelectsOnCompanyCode) {
    // "b" is seeded before "a", so the check on the first result shows the order of the store and
    // not that of insertion.
    fake.seed("products", "b", {{"company_code", "1111111"}});
    fake.seed("products", "a", {{"company_code", "1111111"}});
    fake.seed("products", "c", {{"company_code", "2222222"}});
    const QList<QJsonObject> docs = _query_by_company_code("products", "1111111");
    ASSERT_EQ(docs.size(), 2);
    EXPECT_TRUE(docs[0].value("name").toString().endsWith("/products/a"));  // store order
    // No match gives an empty list and no exception.
    EXPECT_TRUE(_query_by_company_code("products", "9999999").isEmpty());

    // The last POST is the query for 9999999, which is why that code appears in the expected body.
    const FakeRequest r = fake.requests("POST").last();
    EXPECT_TRUE(r.path.endsWith("/documents:runQuery"));
    // Parsed objects are compared, so the order of the keys is free. The code is sent as a
    // stringValue, since an integer would not equal the text stored in the documents. A single
    // query returns at most 10000 documents.
    EXPECT_EQ(QJsonDocument::fromJson(r.body).object(), obj(R"({"structuredQuery":{
        "from":[{"collectionId":"products"}],
        "where":{"fieldFilter":{"field":{"fieldPath":"company_code"},"op":"EQUAL","value":{"stringValue":"9999999"}}},
        "limit":10000}})"));
}

// Every document request against every failure the fake can give.
TEST_F(TransportTest, StatusFailuresCarryTheirMessages) {
    // Reads and queries quote the whole answer in their message, so these JSON texts appear in
    // full in their rows. Writes and deletes take out only the inner "message", such as "Invalid
    // request". The 500 answer is plain text and is quoted as it is by all four.
    const QString not_found_json = R"({"error":{"code":404,"message":"Not found.","status":"NOT_FOUND"}})";
    const QString bad_json = R"({"error":{"code":400,"message":"Invalid request","status":"INVALID_ARGUMENT"}})";
    struct Row {
        const char* method;
        Failure failure;
        std::function<void()> call;
        QString expected;
    };
    // A 404 is an error for a write and a query, so both have a row for it. Reading or deleting an
    // absent document is no failure and is covered by its own test.
    const QList<Row> rows{
        {"GET", Failure::Http500, [] { _get_doc("c", "d"); }, "Firebase read error (500): Internal Server Error"},
        {"GET", Failure::Http400, [] { _get_doc("c", "d"); }, "Firebase read error (400): " + bad_json},
        {"PATCH", Failure::Http500, [] { _patch_doc("c", "d", {}); }, "Firebase write error (500): Internal Server Error"},
        {"PATCH", Failure::Http400, [] { _patch_doc("c", "d", {}); }, "Firebase write error (400): Invalid request"},
        {"PATCH", Failure::Http404, [] { _patch_doc("c", "d", {}); }, "Firebase write error (404): Not found."},
        {"DELETE", Failure::Http500, [] { _delete_doc("c", "d"); }, "Firebase delete error (500): Internal Server Error"},
        {"DELETE", Failure::Http400, [] { _delete_doc("c", "d"); }, "Firebase delete error (400): Invalid request"},
        {"POST", Failure::Http500, [] { _query_by_company_code("c", "1"); },
         "Firebase query error (500): Internal Server Error"},
        {"POST", Failure::Http404, [] { _query_by_company_code("c", "1"); }, "Firebase query error (404): " + not_found_json},
    };
    for (const Row& row : rows) {
        // Without clearing, the failure of an earlier row would still be in force when a later row
        // uses the same method.
        fake.clear_failures();
        fake.fail(row.failure, FakeFirestore::only(row.method));
        EXPECT_EQ(cloud_error(row.call), row.expected) << row.method;
    }
}

TEST_F(TransportTest, UnreadableSuccessIsAnError) {
    // The request succeeds but its body cannot be parsed. The caller sees BadAnswer, which it can
    // tell apart from a connection that failed.
    fake.fail(Failure::NotJson);
    EXPECT_EQ(kind_of([] { _get_doc("c", "d"); }), FirebaseError::Kind::BadAnswer);
    EXPECT_EQ(kind_of([] { _query_by_company_code("c", "1"); }), FirebaseError::Kind::BadAnswer);
    EXPECT_FALSE(cloud_error([] { _get_doc("c", "d"); }).isEmpty());
}

TEST_F(TransportTest, RedirectsAreNotFollowed) {
    fake.fail(Failure::Redirect);
    // The 302 is reported like any other failed status, with its body as the text. The count of
    // one request below shows that the new address was not visited.
    EXPECT_EQ(cloud_error([] { _get_doc("c", "d"); }), "Firebase read error (302): moved");
    EXPECT_EQ(fake.requests().size(), 1);
}

TEST_F(TransportTest, WrongKeyIsRefused) {
    // This is a copy, so the fake keeps its own key and refuses the changed one.
    auto settings = fake.settings();
    settings.api_key = QStringLiteral("AIzaSyWRONG-key-0000000000000000000000000");
    set_firebase_settings(settings);
    const QString message = cloud_error([] { _get_doc("c", "d"); });
    EXPECT_TRUE(message.startsWith("Firebase read error (400): ")) << message.toStdString();
    // The key is part of every request address, so a message that quoted the address would show it
    // to the user.
    EXPECT_FALSE(message.contains(settings.api_key));
}

TEST_F(TransportTest, UnreachableServiceSaysNoConnection) {
    set_firebase_settings(FakeFirestore::unreachable_settings());
    EXPECT_EQ(cloud_error([] { _get_doc("c", "d"); }), QString(NO_CONNECTION_MESSAGE));
    EXPECT_EQ(cloud_error([] { _patch_doc("c", "d", {}); }), QString(NO_CONNECTION_MESSAGE));
    EXPECT_EQ(kind_of([] { _query_by_company_code("c", "1"); }), FirebaseError::Kind::NoConnection);
    // Sign-up has its own wording for the same condition, so it is compared with a literal and not
    // with the shared constant.
    EXPECT_EQ(cloud_error([] { create_firebase_auth_user("a@b.in", "secret1"); }), QStringLiteral("No internet connection."));
}

TEST_F(TransportTest, LateAnswerSaysTimedOut) {
    set_timeout_scale_for_tests(0.02);  // a few hundred milliseconds instead of seconds
    // No method is named, so every request in this test is left without an answer. At a scale of
    // 0.02 a read gives up after 160 ms and a query after 600 ms.
    fake.fail(Failure::NoAnswer);
    EXPECT_EQ(cloud_error([] { _get_doc("c", "d"); }), QString(TIMED_OUT_MESSAGE));
    EXPECT_EQ(cloud_error([] { _patch_doc("c", "d", {}); }), QString(TIMED_OUT_MESSAGE));
    EXPECT_EQ(cloud_error([] { _delete_doc("c", "d"); }), QString(TIMED_OUT_MESSAGE));
    EXPECT_EQ(cloud_error([] { _query_by_company_code("c", "1"); }), QString(TIMED_OUT_MESSAGE));
    EXPECT_EQ(cloud_error([] { create_firebase_auth_user("a@b.in", "secret1"); }),
              QStringLiteral("Firebase request timed out."));
}

// A service that cannot even be connected to in time counts as no connection, not as a late answer.
TEST_F(TransportTest, ConnectTimeOutSaysNoConnection) {
    set_timeout_scale_for_tests(0.02);
    auto settings = fake.settings();
    settings.firestore_endpoint = QStringLiteral("https://10.255.255.1:9");  // routed nowhere
    set_firebase_settings(settings);
    EXPECT_EQ(cloud_error([] { _get_doc("c", "d"); }), QString(NO_CONNECTION_MESSAGE));

    // A listener that takes the connection but never finishes the TLS handshake: the set-up runs
    // out of time, which is still no connection.
    QTcpServer silent;
    // With no port given, the system picks a free one, which serverPort() returns below. The
    // system completes the TCP connection by itself, although this test never accepts it or sends
    // a byte.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Both endpoints point at the listener because document requests use one and sign-up uses the
    // other.
    settings.firestore_endpoint = settings.identity_endpoint = QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort());
    set_firebase_settings(settings);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(cloud_error([] { _get_doc("c", "d"); }), QString(NO_CONNECTION_MESSAGE));
    // A refused connection would give the same message at once. Waiting at least 160 ms (8000 *
    // 0.02) shows that the handshake really ran out of time.
    EXPECT_GE(clock.elapsed(), READ_TIMEOUT_MS * 0.02);
    EXPECT_EQ(cloud_error([] { create_firebase_auth_user("a@b.in", "secret1"); }), QStringLiteral("No internet connection."));
}

// Each request waits out its own time-out before it gives up on a late answer, and no longer: a
// request gives up before one whose time-out is at least twice its own.
TEST_F(TransportTest, EachRequestWaitsItsOwnTimeOut) {
    constexpr double scale = 0.02;
    set_timeout_scale_for_tests(scale);
    fake.fail(Failure::NoAnswer);
    struct Row {
        const char* what;
        int timeout_ms;
        std::function<void()> call;
        QString expected;
        // Filled in by the first loop and compared between rows by the second, so all requests
        // must have run before any pair is judged.
        qint64 waited = 0;
    };
    // The mark on an order shares the write time-out, while the directory of companies has its
    // own. Sign-up differs from the rest in the text it reports.
    QList<Row> rows{
        {"read", READ_TIMEOUT_MS, [] { _get_doc("c", "d"); }, TIMED_OUT_MESSAGE},
        {"write", WRITE_TIMEOUT_MS, [] { _patch_doc("c", "d", {}); }, TIMED_OUT_MESSAGE},
        {"delete", DELETE_TIMEOUT_MS, [] { _delete_doc("c", "d"); }, TIMED_OUT_MESSAGE},
        {"query", QUERY_TIMEOUT_MS, [] { _query_by_company_code("c", "1"); }, TIMED_OUT_MESSAGE},
        {"directory", LIST_TIMEOUT_MS, [] { fetch_all_companies_from_firebase(); }, TIMED_OUT_MESSAGE},
        {"downloaded mark", WRITE_TIMEOUT_MS, [] { mark_salesman_order_as_downloaded("o1"); }, TIMED_OUT_MESSAGE},
        {"sign-up", SIGNUP_TIMEOUT_MS, [] { create_firebase_auth_user("a@b.in", "secret1"); }, "Firebase request timed out."},
    };
    for (Row& row : rows) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(cloud_error(row.call), row.expected) << row.what;
        row.waited = clock.elapsed();
        // The lower bound is strict: giving up early is wrong on any machine, however slow.
        EXPECT_GE(row.waited, row.timeout_ms * scale) << row.what;
    }
    // Only pairs with a clear gap are compared, which leaves room for a slow machine. A read (160
    // ms) must finish before the directory (400 ms), but it is not held against a write (200 ms),
    // since 200 is less than twice 160.
    for (const Row& a : rows)
        for (const Row& b : rows)
            if (b.timeout_ms >= 2 * a.timeout_ms) { EXPECT_LT(a.waited, b.waited) << a.what << " before " << b.what; }
}

// The read time-out is eight seconds (here shortened by the same scale as its neighbours): a read
// with no answer gives up once it has passed.
TEST_F(TransportTest, ReadTimeOutIsEightSeconds) {
    constexpr double scale = 0.02;
    set_timeout_scale_for_tests(scale);
    fake.fail(Failure::NoAnswer);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(cloud_error([] { _get_doc("c", "d"); }), QString(TIMED_OUT_MESSAGE));
    EXPECT_GE(clock.elapsed(), READ_TIMEOUT_MS * scale);
    // The other tests calculate with these constants and would follow a changed value without
    // failing. The literal numbers here, in milliseconds and unscaled, are what pins them.
    EXPECT_EQ(READ_TIMEOUT_MS, 8000);
    EXPECT_EQ(DELETE_TIMEOUT_MS, 8000);
    EXPECT_EQ(WRITE_TIMEOUT_MS, 10000);
    EXPECT_EQ(SIGNUP_TIMEOUT_MS, 10000);
    EXPECT_EQ(LIST_TIMEOUT_MS, 20000);
    EXPECT_EQ(QUERY_TIMEOUT_MS, 30000);
}

TEST_F(TransportTest, MissingOrInsecureSettingsSendNothing) {
    // Empty settings have to be noticed before a request is built, and the caller gets
    // NotConfigured and not a connection error.
    set_firebase_settings({});
    EXPECT_EQ(kind_of([] { _get_doc("c", "d"); }), FirebaseError::Kind::NotConfigured);
    auto settings = fake.settings();
    // The endpoint is complete except that it uses plain http, which is refused in the same way as
    // a missing setting.
    settings.firestore_endpoint = QStringLiteral("http://example.invalid");
    set_firebase_settings(settings);
    EXPECT_EQ(kind_of([] { _get_doc("c", "d"); }), FirebaseError::Kind::NotConfigured);
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(TransportTest, SettingsComeFromTheSettingsStore) {
    QSettings store(QStringLiteral("OrvaSystem"), QStringLiteral("Firebase"));
    // The store lies outside the test and keeps its values after the run, so whatever it held is
    // remembered first. A key that was not there gives an invalid variant, which the loop at the
    // end relies on.
    const QVariantMap before{{"project_id", store.value("project_id")},
                             {"api_key", store.value("api_key")},
                             {"firestore_endpoint", store.value("firestore_endpoint")},
                             {"identity_endpoint", store.value("identity_endpoint")}};
    store.setValue("project_id", "from-store");
    store.setValue("api_key", FakeFirestore::kApiKey);
    // The trailing slash must be dropped on loading. Otherwise the address below would contain
    // "//v1".
    store.setValue("firestore_endpoint", fake.origin() + "/");
    store.setValue("identity_endpoint", fake.origin());
    store.sync();
    reload_firebase_settings();
    // EXPECT and not ASSERT: a fatal check would leave the function here, and the test values
    // would stay in the store.
    EXPECT_EQ(PROJECT_ID(), QStringLiteral("from-store"));
    EXPECT_EQ(FIRESTORE_BASE_URL(), fake.origin() + "/v1/projects/from-store/databases/(default)/documents");
    // Keys that were absent before are removed, not written back as empty values, so the store
    // ends as it began.
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (it.value().isValid())
            store.setValue(it.key(), it.value());
        else
            store.remove(it.key());
    }
}

TEST_F(TransportTest, WorkerThreadsCallAtTheSameTime) {
    std::vector<std::thread> workers;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        // The number is captured by value because the loop goes on changing it while the thread
        // runs. The counter is shared by reference, which is why it is atomic.
        workers.emplace_back([t, &failures] {
            // An exception that leaves a thread's function ends the whole program, so errors are
            // caught here and only counted.
            try {
                for (int i = 0; i < 10; ++i) {
                    // Identifiers run from w0_0 to w3_9, so no two threads touch the same document
                    // and each read should find what its own thread has just written.
                    const QString id = QStringLiteral("w%1_%2").arg(t).arg(i);
                    _patch_doc("threads", id, {{"company_code", "1"}, {"i", i}});
                    if (!_get_doc("threads", id)) ++failures;
                }
            } catch (const FirebaseError&) {
                ++failures;
            }
        });
    }
    // All threads must be joined before the counter is read, and also before the vector goes away,
    // since destroying a thread that is still joinable ends the program.
    for (auto& w : workers) w.join();
    EXPECT_EQ(failures.load(), 0);
    // Four threads with ten documents each, all under one company code, make 40. A write lost
    // along the way would lower the count.
    EXPECT_EQ(_query_by_company_code("threads", "1").size(), 40);
}
