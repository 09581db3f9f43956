#include "fakes/fake_firestore.h"

#include <httplib.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTimeZone>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace orva::testing {

QStringList FakeRequest::values_of(const QString& name) const {
    QStringList out;
    for (const auto& [key, value] : query)
        if (key == name) out << value;
    return out;
}

namespace {

// The fields keep their type wrappers, for example an integerValue object around a number. They go
// out in replies unchanged and are compared in that form by queries.
struct StoredDoc {
    QJsonObject fields;
    QString create_time;
    QString update_time;
};

// The filter is the rule's own copy, and its times member doubles as the counter of remaining uses
// that failure_for lowers.
struct Rule {
    FakeFirestore::Failure mode;
    FakeFirestore::Filter filter;
};

// Plus signs become spaces before the percent escapes are resolved. The order matters: a plus sent
// as %2B must come out as a plus, and swapping the steps would turn it into a space.
QString decode(const std::string& text) {
    QByteArray bytes = QByteArray::fromStdString(text);
    bytes.replace('+', ' ');
    return QUrl::fromPercentEncoding(bytes);
}

std::string json_text(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }
std::string json_text(const QJsonArray& a) { return QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString(); }

// The code goes into the JSON body only. The HTTP status is set separately by reply, so callers
// pass the same number to both.
QJsonObject error_object(int code, const QString& message, const QString& status) {
    return {{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code},
                                                  {QStringLiteral("message"), message},
                                                  {QStringLiteral("status"), status}}}};
}

// The clock gives milliseconds, and three literal zeros pad them to six fractional digits, so
// 12:00:00.123 ends in .123000Z.
QString now_text() {
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz000'Z'"));
}

}  // namespace

struct FakeFirestore::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    // Guards docs, log, rules, accounts and page_size. Since it is not recursive, code that holds
    // it must not call another method that locks it, or the thread blocks on itself.
    mutable std::mutex mutex;
    // Collection name, then document id, then document. Paging in list relies on the ids being
    // sorted.
    std::map<QString, std::map<QString, StoredDoc>> docs;
    QList<FakeRequest> log;
    QList<Rule> rules;
    QList<FakeAccount> accounts;
    int page_size = 300;

    // Separate from the data mutex, so that a request left hanging on purpose does not block other
    // requests or the test's own calls.
    std::mutex hang_mutex;
    std::condition_variable hang_cv;
    bool releasing = false;

    QString doc_prefix() const {
        return QStringLiteral("projects/%1/databases/(default)/documents").arg(QString::fromLatin1(kProject));
    }
    // Builds the wire form of one document. The caller holds the mutex when the document comes
    // from docs. A document without fields has no fields key at all, rather than an empty object.
    QJsonObject document_json(const QString& collection, const QString& id, const StoredDoc& doc) const {
        QJsonObject out{{QStringLiteral("name"), doc_prefix() + QLatin1Char('/') + collection + QLatin1Char('/') + id},
                        {QStringLiteral("createTime"), doc.create_time},
                        {QStringLiteral("updateTime"), doc.update_time}};
        if (!doc.fields.isEmpty()) out.insert(QStringLiteral("fields"), doc.fields);
        return out;
    }

    static void reply(httplib::Response& res, int status, const std::string& body,
                      const char* type = "application/json; charset=UTF-8") {
        res.status = status;
        res.set_content(body, type);
    }

    // The failure that applies to this request, if any; consumes one use of its rule.
    Failure failure_for(const FakeRequest& r) {
        // Rules are tried in the order they were added and the first match wins. A negative times
        // means no limit, and 0 means used up, so the search goes on to later rules. With times 2,
        // two matching requests fail, the counter goes 2, 1, 0, and the third request passes this
        // rule by. Empty filter texts match everything.
        std::lock_guard lock(mutex);
        for (Rule& rule : rules) {
            if (rule.filter.times == 0) continue;
            if (!rule.filter.method.isEmpty() && rule.filter.method.compare(r.method, Qt::CaseInsensitive) != 0) continue;
            if (!rule.filter.path_contains.isEmpty() && !r.path.contains(rule.filter.path_contains)) continue;
            if (rule.filter.times > 0) --rule.filter.times;
            return rule.mode;
        }
        return Failure::None;
    }

    // Runs on a server thread for each request. The order of the stages decides what tests can
    // observe: logging comes before the key check, so refused requests are logged too, and the key
    // check comes before the failure rules, so a request with a bad key uses up no rule.
    void handle(const httplib::Request& req, httplib::Response& res) {
        FakeRequest r;
        r.method = QString::fromStdString(req.method);
        // Works from the target as sent, because the still escaped path is needed below to split
        // the segments. Without a question mark, q is npos and substr returns the whole target.
        const std::string target = req.target;
        const auto q = target.find('?');
        r.raw_path = QString::fromStdString(target.substr(0, q));
        r.path = decode(target.substr(0, q));
        if (q != std::string::npos) {
            const QString query = QString::fromStdString(target.substr(q + 1));
            for (const QString& part : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
                // For a part without an equals sign eq is -1, and left(-1) returns the whole part.
                // The name is then complete and the value stays null.
                const qsizetype eq = part.indexOf(QLatin1Char('='));
                r.query.append({decode(part.left(eq).toStdString()),
                                eq < 0 ? QString() : decode(part.mid(eq + 1).toStdString())});
            }
        }
        r.body = QByteArray::fromStdString(req.body);
        {
            // The lock ends with this block. failure_for and the request methods take the same
            // mutex, so holding it any longer would deadlock.
            std::lock_guard lock(mutex);
            log << r;
        }

        // No key at all answers 403. A wrong key, or the key given more than once, answers 400.
        const QStringList keys = r.values_of(QStringLiteral("key"));
        if (keys.isEmpty())
            return reply(res, 403, json_text(error_object(403, QStringLiteral("Missing or insufficient permissions."),
                                                          QStringLiteral("PERMISSION_DENIED"))));
        if (keys.size() != 1 || keys.first() != QLatin1String(kApiKey))
            return reply(res, 400,
                         json_text(error_object(400, QStringLiteral("API key not valid. Please pass a valid API key."),
                                                QStringLiteral("INVALID_ARGUMENT"))));

        switch (failure_for(r)) {
        case Failure::None:
            break;
        case Failure::Http500:
            return reply(res, 500, "Internal Server Error", "text/plain");
        case Failure::Http404:
            return reply(res, 404, json_text(error_object(404, QStringLiteral("Not found."), QStringLiteral("NOT_FOUND"))));
        case Failure::Http400:
            return reply(res, 400,
                         json_text(error_object(400, QStringLiteral("Invalid request"), QStringLiteral("INVALID_ARGUMENT"))));
        case Failure::NotJson:
            return reply(res, 200, "<html><body>gateway page</body></html>", "text/html");
        case Failure::Redirect:
            res.set_header("Location", "http://127.0.0.2:9/elsewhere");
            return reply(res, 302, "moved", "text/plain");
        case Failure::Http201:
            return reply(res, 201, "{}");
        case Failure::PretendExists:
            // A GET is told that the document exists, with a name and no fields, whatever is
            // stored. Dropping four characters removes the leading /v1/ from the path. Other
            // methods continue to the normal handling, although the rule has been used once all
            // the same.
            if (r.method == QLatin1String("GET")) {
                const QJsonObject doc{{QStringLiteral("name"), r.path.mid(4)}};
                return reply(res, 200, json_text(doc));
            }
            break;
        case Failure::NoAnswer: {
            // Holds the reply back until the destructor sets releasing, or for two minutes at
            // most. The predicate guards against spurious wakeups and returns at once if releasing
            // was set before the wait began.
            std::unique_lock lock(hang_mutex);
            hang_cv.wait_for(lock, std::chrono::minutes(2), [this] { return releasing; });
            return reply(res, 503, "gone", "text/plain");
        }
        }

        if (r.path == QLatin1String("/v1/accounts:signUp") && r.method == QLatin1String("POST")) return sign_up(r, res);
        // The prefix is compared with the decoded path, so it matches whether the client sends the
        // parentheses of (default) plainly or escaped.
        const QString prefix = QLatin1Char('/') + QStringLiteral("v1/") + doc_prefix();
        if (!r.path.startsWith(prefix))
            return reply(res, 404, json_text(error_object(404, QStringLiteral("Unknown path."), QStringLiteral("NOT_FOUND"))));
        // Takes what follows /documents, which is 10 characters long, from the raw path. Splitting
        // before decoding keeps an escaped slash inside its id: /products/A%2FB gives the segments
        // products and A/B, where the decoded path would give three.
        const QString raw_rest = r.raw_path.mid(r.raw_path.indexOf(QStringLiteral("/documents")) + 10);
        if (raw_rest == QLatin1String(":runQuery") && r.method == QLatin1String("POST")) return run_query(r, res);
        QStringList segments = raw_rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (QString& s : segments) s = decode(s.toStdString());
        // One segment names a collection and two name a document. Deeper paths, and methods that
        // do not fit, fall through to the 400 at the end.
        if (segments.size() == 1 && r.method == QLatin1String("GET")) return list(segments[0], r, res);
        if (segments.size() == 2) {
            if (r.method == QLatin1String("GET")) return get(segments[0], segments[1], res);
            if (r.method == QLatin1String("PATCH")) return patch(segments[0], segments[1], r, res);
            if (r.method == QLatin1String("DELETE")) return remove(segments[0], segments[1], res);
        }
        reply(res, 400, json_text(error_object(400, QStringLiteral("Unsupported request."), QStringLiteral("INVALID_ARGUMENT"))));
    }

    void get(const QString& collection, const QString& id, httplib::Response& res) {
        std::lock_guard lock(mutex);
        // Uses find rather than the index operator, so that reading an unknown collection does not
        // create it.
        const auto c = docs.find(collection);
        if (c == docs.end() || !c->second.count(id))
            return reply(res, 404,
                         json_text(error_object(404, QStringLiteral("Document \"%1/%2/%3\" not found.")
                                                         .arg(doc_prefix(), collection, id),
                                                QStringLiteral("NOT_FOUND"))));
        reply(res, 200, json_text(document_json(collection, id, c->second.at(id))));
    }

    // Creates or updates one document. The body is parsed before the lock is taken. Both
    // preconditions are checked under the same lock as the write, so no other request can create
    // or delete the document in between.
    void patch(const QString& collection, const QString& id, const FakeRequest& r, httplib::Response& res) {
        QJsonParseError parse{};
        const QJsonDocument body = QJsonDocument::fromJson(r.body, &parse);
        if (parse.error != QJsonParseError::NoError || !body.isObject())
            return reply(res, 400, json_text(error_object(400, QStringLiteral("Invalid JSON payload received."),
                                                          QStringLiteral("INVALID_ARGUMENT"))));
        // A body without fields counts as an empty set of fields. Without a mask that empties the
        // document.
        const QJsonObject fields = body.object().value(QStringLiteral("fields")).toObject();
        const QStringList mask = r.values_of(QStringLiteral("updateMask.fieldPaths"));
        const QStringList exists = r.values_of(QStringLiteral("currentDocument.exists"));
        std::lock_guard lock(mutex);
        auto& collection_docs = docs[collection];
        const bool present = collection_docs.count(id) > 0;
        if (!exists.isEmpty() && exists.first() == QLatin1String("false") && present)
            return reply(res, 409, json_text(error_object(409, QStringLiteral("Document already exists."),
                                                          QStringLiteral("ALREADY_EXISTS"))));
        if (!exists.isEmpty() && exists.first() == QLatin1String("true") && !present)
            return reply(res, 404, json_text(error_object(404, QStringLiteral("No document to update."),
                                                          QStringLiteral("NOT_FOUND"))));
        // Inserts the document if it is missing, so this must come after the precondition checks.
        // A refused request would otherwise leave an empty document behind.
        StoredDoc& doc = collection_docs[id];
        const QString now = now_text();
        if (!present) doc.create_time = now;
        doc.update_time = now;
        // Without a mask the body replaces all fields. With mask a, b and a body holding only a
        // and c, a is set, b is removed, c is ignored and other stored fields stay. Each mask path
        // is taken as one top-level field name and is not split at dots.
        if (mask.isEmpty()) {
            doc.fields = fields;
        } else {
            // Masked paths take the body's value, or are removed when the body lacks them.
            for (const QString& path : mask) {
                if (fields.contains(path))
                    doc.fields.insert(path, fields.value(path));
                else
                    doc.fields.remove(path);
            }
        }
        reply(res, 200, json_text(document_json(collection, id, doc)));
    }

    // Answers 200 with an empty object whether or not the document existed, so deleting twice
    // succeeds.
    void remove(const QString& collection, const QString& id, httplib::Response& res) {
        std::lock_guard lock(mutex);
        docs[collection].erase(id);
        reply(res, 200, "{}");
    }

    // Returns one page of a collection in id order. The page token is the last id of the previous
    // page, and upper_bound resumes just after it, which works even if that document has since
    // been deleted.
    void list(const QString& collection, const FakeRequest& r, httplib::Response& res) {
        std::lock_guard lock(mutex);
        const QStringList sizes = r.values_of(QStringLiteral("pageSize"));
        // A pageSize in the request overrides the configured one. The minimum of 1 also covers
        // text that is not a number, which toInt turns into 0.
        const int size = sizes.isEmpty() ? page_size : qMax(1, sizes.first().toInt());
        const QStringList tokens = r.values_of(QStringLiteral("pageToken"));
        QJsonArray page;
        QString next;
        const auto c = docs.find(collection);
        if (c != docs.end()) {
            auto it = tokens.isEmpty() ? c->second.begin() : c->second.upper_bound(tokens.first());
            for (; it != c->second.end(); ++it) {
                // The token is set only when a further document exists. With size 2 and ids a, b,
                // c, the first page holds a and b, and reaching c sets the token to b; the next
                // page holds c and has no token. Since size is at least 1, something has been
                // appended by now, so std::prev stays within the map.
                if (page.size() == size) {
                    next = std::prev(it)->first;
                    break;
                }
                page.append(document_json(collection, it->first, it->second));
            }
        }
        QJsonObject out;
        if (!page.isEmpty()) out.insert(QStringLiteral("documents"), page);
        if (!next.isEmpty()) out.insert(QStringLiteral("nextPageToken"), next);
        reply(res, 200, json_text(out));
    }

    // Only the filters the client sends: a field filter with EQUAL, or an AND of such filters.
    static bool matches(const QJsonObject& filter, const QJsonObject& fields, bool& understood) {
        if (filter.contains(QStringLiteral("fieldFilter"))) {
            const QJsonObject f = filter.value(QStringLiteral("fieldFilter")).toObject();
            if (f.value(QStringLiteral("op")).toString() != QLatin1String("EQUAL")) {
                understood = false;
                return false;
            }
            const QString path = f.value(QStringLiteral("field")).toObject().value(QStringLiteral("fieldPath")).toString();
            // Compares the whole typed objects, so the type counts as well as the value: an
            // integerValue of 5 does not equal a doubleValue of 5. A missing field gives an empty
            // object, which differs from any value that carries a type.
            return fields.value(path).toObject() == f.value(QStringLiteral("value")).toObject();
        }
        if (filter.contains(QStringLiteral("compositeFilter"))) {
            const QJsonObject f = filter.value(QStringLiteral("compositeFilter")).toObject();
            if (f.value(QStringLiteral("op")).toString() != QLatin1String("AND")) {
                understood = false;
                return false;
            }
            // Stops at the first sub-filter that does not match. An empty list of filters matches
            // every document.
            for (const QJsonValue& sub : f.value(QStringLiteral("filters")).toArray())
                if (!matches(sub.toObject(), fields, understood)) return false;
            return true;
        }
        understood = false;
        return false;
    }

    // Scans one collection in id order and returns the matches up to the limit. Of the query only
    // from, where and limit are read.
    void run_query(const FakeRequest& r, httplib::Response& res) {
        const QJsonObject query = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("structuredQuery")).toObject();
        const QJsonArray from = query.value(QStringLiteral("from")).toArray();
        if (from.size() != 1)
            return reply(res, 400, json_text(error_object(400, QStringLiteral("Query needs one collection."),
                                                          QStringLiteral("INVALID_ARGUMENT"))));
        const QString collection = from.first().toObject().value(QStringLiteral("collectionId")).toString();
        // Here -1 stands for no limit, which keeps an explicit limit of 0 distinct: that one
        // returns no documents.
        const int limit = query.contains(QStringLiteral("limit")) ? query.value(QStringLiteral("limit")).toInt() : -1;
        const QJsonObject where = query.value(QStringLiteral("where")).toObject();
        const QString read_time = now_text();
        QJsonArray out;
        std::lock_guard lock(mutex);
        const auto c = docs.find(collection);
        if (c != docs.end()) {
            for (const auto& [id, doc] : c->second) {
                if (limit >= 0 && out.size() >= limit) break;
                bool understood = true;
                const bool hit = where.isEmpty() || matches(where, doc.fields, understood);
                if (!understood)
                    return reply(res, 400, json_text(error_object(400, QStringLiteral("Unsupported filter."),
                                                                  QStringLiteral("INVALID_ARGUMENT"))));
                if (hit)
                    out.append(QJsonObject{{QStringLiteral("document"), document_json(collection, id, doc)},
                                           {QStringLiteral("readTime"), read_time}});
            }
        }
        // A query without matches still answers an array with one entry, which carries a readTime
        // but no document. Clients have to check for the document key instead of counting entries.
        if (out.isEmpty()) out.append(QJsonObject{{QStringLiteral("readTime"), read_time}});
        reply(res, 200, json_text(out));
    }

    // Registers an account. The checks run in a fixed order and the first to fail decides the
    // message, so a request lacking both email and password reports MISSING_EMAIL. The password is
    // checked but not kept.
    void sign_up(const FakeRequest& r, httplib::Response& res) {
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        const QString email = body.value(QStringLiteral("email")).toString();
        const QString password = body.value(QStringLiteral("password")).toString();
        // Takes no lock itself, so it can also be called further down while the mutex is held.
        auto refuse = [&](const QString& message) {
            reply(res, 400, json_text(error_object(400, message, QStringLiteral("INVALID_ARGUMENT"))));
        };
        if (email.isEmpty()) return refuse(QStringLiteral("MISSING_EMAIL"));
        if (!email.contains(QLatin1Char('@'))) return refuse(QStringLiteral("INVALID_EMAIL"));
        if (password.isEmpty()) return refuse(QStringLiteral("MISSING_PASSWORD"));
        if (password.size() < 6) return refuse(QStringLiteral("WEAK_PASSWORD : Password should be at least 6 characters"));
        // Held from the search for duplicates to the insertion, so two simultaneous sign-ups with
        // the same address cannot both succeed. Addresses that differ only in case count as the
        // same.
        std::lock_guard lock(mutex);
        for (const FakeAccount& a : accounts)
            if (a.email.compare(email, Qt::CaseInsensitive) == 0) return refuse(QStringLiteral("EMAIL_EXISTS"));
        FakeAccount account{new_uid(), email, body.value(QStringLiteral("displayName")).toString()};
        accounts << account;
        reply(res, 200,
              json_text(QJsonObject{{QStringLiteral("kind"), QStringLiteral("identitytoolkit#SignupNewUserResponse")},
                                    {QStringLiteral("idToken"), QStringLiteral("fake-id-token")},
                                    {QStringLiteral("email"), email},
                                    {QStringLiteral("displayName"), account.display_name},
                                    {QStringLiteral("refreshToken"), QStringLiteral("fake-refresh-token")},
                                    {QStringLiteral("expiresIn"), QStringLiteral("3600")},
                                    {QStringLiteral("localId"), account.uid}}));
    }

    // Draws 28 letters and digits. bounded excludes its upper limit, so the index stays inside the
    // alphabet. It uses no member state, which lets add_account call it while holding the mutex.
    static QString new_uid() {
        static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
        QString uid;
        for (int i = 0; i < 28; ++i) uid += alphabet.at(QRandomGenerator::global()->bounded(alphabet.size()));
        return uid;
    }
};

FakeFirestore::FakeFirestore() : d(std::make_unique<Impl>()) {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { d->handle(req, res); };
    // The patterns match every path, which leaves the routing to handle. A method not registered
    // here, such as PUT, does not reach handle and is not logged.
    d->server.Get(".*", handler);
    d->server.Post(".*", handler);
    d->server.Patch(".*", handler);
    d->server.Delete(".*", handler);
    // Binding happens before the thread starts, so the port is known at once and a failed bind can
    // throw while there is no thread to join yet. The constructor returns only when the server
    // reports that it is running, so a test can send requests straight away.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    if (d->port <= 0) throw std::runtime_error("fake document store: no free loopback port");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    while (!d->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The order matters. Hanging requests are released first, since the server thread cannot finish
// while a handler still waits; then the server is stopped and its thread joined. Only after that
// is the state the handlers use destroyed.
FakeFirestore::~FakeFirestore() {
    {
        // The flag is set under hang_mutex so that a handler between testing the predicate and
        // going to sleep cannot miss the notification.
        std::lock_guard lock(d->hang_mutex);
        d->releasing = true;
    }
    d->hang_cv.notify_all();
    d->server.stop();
    if (d->thread.joinable()) d->thread.join();
}

int FakeFirestore::port() const { return d->port; }
QString FakeFirestore::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(d->port); }

// Both address fields get the same origin, because the one server answers sign-up and document
// requests alike.
firebase::FirebaseSettings FakeFirestore::settings() const {
    return {QString::fromLatin1(kProject), QString::fromLatin1(kApiKey), origin(), origin()};
}

firebase::FirebaseSettings FakeFirestore::unreachable_settings() {
    // Bind a port, then let it go: nothing listens there afterwards.
    int port = 0;
    {
        QTcpServer probe;
        // Given no port, listen lets the system choose a free one. The number has to be read
        // before probe goes out of scope and closes the socket.
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
    }
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
    return {QString::fromLatin1(kProject), QString::fromLatin1(kApiKey), origin, origin};
}

// Turns the outcome of a call into text a test can compare. Only FirebaseError is caught, and
// other exceptions reach the test. The fixed text for success differs from an error whose message
// is empty.
QString cloud_error(const std::function<void()>& call) {
    try {
        call();
    } catch (const firebase::FirebaseError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

void FakeFirestore::install() const { firebase::set_firebase_settings(settings()); }

// Writes straight into the store, so it appears in no request log and no failure rule touches it.
// An existing document is replaced as a whole, including its creation time.
void FakeFirestore::seed_raw(const QString& collection, const QString& id, const QJsonObject& typed_fields) {
    std::lock_guard lock(d->mutex);
    const QString now = now_text();
    d->docs[collection][id] = StoredDoc{typed_fields, now, now};
}

void FakeFirestore::seed(const QString& collection, const QString& id, const QVariantMap& values) {
    QJsonObject fields;
    for (auto it = values.begin(); it != values.end(); ++it) fields.insert(it.key(), typed(it.value()));
    seed_raw(collection, id, fields);
}

// The map is taken by value, so the changes below stay out of the caller's copy. The company_code
// argument overrides one already in the map.
void FakeFirestore::seed_partner_product(const QString& company_code, QVariantMap fields) {
    fields.insert(QStringLiteral("company_code"), company_code);
    if (fields.contains(QStringLiteral("multi_units")))
        fields.insert(QStringLiteral("multi_units_json"), firebase::to_json_text(fields.take(QStringLiteral("multi_units"))));
    seed(QStringLiteral("products"),
         firebase::clean_doc_id(company_code + QLatin1Char('_') + fields.value(QStringLiteral("code")).toString()), fields);
}

// Follows the same pattern as seed_partner_product, with product_codes as the list turned into
// text and name as the second part of the id.
void FakeFirestore::seed_partner_scheme(const QString& company_code, QVariantMap fields) {
    fields.insert(QStringLiteral("company_code"), company_code);
    if (fields.contains(QStringLiteral("product_codes")))
        fields.insert(QStringLiteral("product_codes_json"), firebase::to_json_text(fields.take(QStringLiteral("product_codes"))));
    seed(QStringLiteral("schemes"),
         firebase::clean_doc_id(company_code + QLatin1Char('_') + fields.value(QStringLiteral("name")).toString()), fields);
}

// The company code and name are inserted last, so they win over entries of the same key in extra,
// and the stored fields agree with the id.
void FakeFirestore::seed_partner_master(const QString& collection, const QString& company_code, const QString& name,
                                        QVariantMap extra) {
    extra.insert(QStringLiteral("company_code"), company_code);
    extra.insert(QStringLiteral("name"), name);
    seed(collection, firebase::clean_doc_id(company_code + QLatin1Char('_') + name), extra);
}

// The document id is the company code exactly as given, without the clean_doc_id step that the
// partner documents go through.
void FakeFirestore::seed_company_profile(const QString& company_code, const QVariantMap& fields) {
    QVariantMap values = fields;
    values.insert(QStringLiteral("company_code"), company_code);
    seed(QStringLiteral("company_codes"), company_code, values);
}

void FakeFirestore::remove(const QString& collection, const QString& id) {
    std::lock_guard lock(d->mutex);
    d->docs[collection].erase(id);
}

// Drops the documents only. Logged requests, failure rules and accounts have their own state and
// stay.
void FakeFirestore::clear() {
    std::lock_guard lock(d->mutex);
    d->docs.clear();
}

bool FakeFirestore::contains(const QString& collection, const QString& id) const {
    return raw_fields(collection, id).has_value();
}

// Returns a copy, which stays valid after the lock is released. A missing document gives nullopt,
// while a stored document without fields gives an empty object.
std::optional<QJsonObject> FakeFirestore::raw_fields(const QString& collection, const QString& id) const {
    std::lock_guard lock(d->mutex);
    const auto c = d->docs.find(collection);
    if (c == d->docs.end()) return std::nullopt;
    const auto it = c->second.find(id);
    if (it == c->second.end()) return std::nullopt;
    return it->second.fields;
}

// Takes no lock here: raw_fields locks for itself and hands back a copy, which is then converted
// field by field.
std::optional<QVariantMap> FakeFirestore::values(const QString& collection, const QString& id) const {
    const auto fields = raw_fields(collection, id);
    if (!fields) return std::nullopt;
    QVariantMap out;
    for (auto it = fields->begin(); it != fields->end(); ++it) out.insert(it.key(), plain(it.value().toObject()));
    return out;
}

// The ids come out sorted, not in order of insertion. An unknown collection gives an empty list.
QStringList FakeFirestore::ids(const QString& collection) const {
    std::lock_guard lock(d->mutex);
    QStringList out;
    const auto c = d->docs.find(collection);
    if (c != d->docs.end())
        for (const auto& entry : c->second) out << entry.first;
    return out;
}

// A collection whose documents have all been removed may remain in the map as an empty entry, but
// it adds nothing here.
QStringList FakeFirestore::paths() const {
    std::lock_guard lock(d->mutex);
    QStringList out;
    for (const auto& [collection, docs] : d->docs)
        for (const auto& entry : docs) out << collection + QLatin1Char('/') + entry.first;
    return out;
}

int FakeFirestore::count(const QString& collection) const { return static_cast<int>(ids(collection).size()); }

// Returns a snapshot in order of arrival, including requests that were refused or made to fail.
QList<FakeRequest> FakeFirestore::requests() const {
    std::lock_guard lock(d->mutex);
    return d->log;
}

// The method is compared exactly, so it must be given in upper case as it is sent, unlike the
// method in a failure filter.
QList<FakeRequest> FakeFirestore::requests(const QString& method) const {
    QList<FakeRequest> out;
    for (const FakeRequest& r : requests())
        if (r.method == method) out << r;
    return out;
}

void FakeFirestore::clear_requests() {
    std::lock_guard lock(d->mutex);
    d->log.clear();
}

void FakeFirestore::fail(Failure mode) { fail(mode, Filter{}); }

// Rules accumulate and a new one goes to the end. It therefore takes effect only for requests that
// no earlier, still active rule matches.
void FakeFirestore::fail(Failure mode, Filter filter) {
    std::lock_guard lock(d->mutex);
    d->rules << Rule{mode, filter};
}

void FakeFirestore::clear_failures() {
    std::lock_guard lock(d->mutex);
    d->rules.clear();
}

// Applies to listings that send no pageSize of their own. The minimum of 1 is needed because list
// steps back from the current document to form the token.
void FakeFirestore::set_page_size(int size) {
    std::lock_guard lock(d->mutex);
    d->page_size = qMax(1, size);
}

QList<FakeAccount> FakeFirestore::accounts() const {
    std::lock_guard lock(d->mutex);
    return d->accounts;
}

// Adds the account without checking for duplicates or validity. A later sign-up with the same
// address then gets EMAIL_EXISTS.
void FakeFirestore::add_account(const QString& email) {
    std::lock_guard lock(d->mutex);
    d->accounts << FakeAccount{Impl::new_uid(), email, {}};
}

// Wraps a value in an object whose single key names its type, calling itself for lists and maps.
// Invalid and null values are settled first; an invalid one would otherwise reach the default
// branch and become an empty string.
QJsonObject FakeFirestore::typed(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return {{QStringLiteral("nullValue"), QJsonValue::Null}};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return {{QStringLiteral("booleanValue"), value.toBool()}};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Integers travel as decimal text, so 42 becomes the string 42. A JSON number read as a
        // double would lose precision above 2 to the power of 53.
        return {{QStringLiteral("integerValue"), QString::number(value.toLongLong())}};
    case QMetaType::Double:
    case QMetaType::Float:
        return {{QStringLiteral("doubleValue"), value.toDouble()}};
    case QMetaType::QDateTime:
        // Converted to UTC before formatting, because the Z is a literal in the pattern and not
        // derived from the value. Fractions of a second are dropped.
        return {{QStringLiteral("timestampValue"),
                 value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"))}};
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray values;
        for (const QVariant& item : value.toList()) values.append(typed(item));
        return {{QStringLiteral("arrayValue"), QJsonObject{{QStringLiteral("values"), values}}}};
    }
    case QMetaType::QVariantMap: {
        QJsonObject fields;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) fields.insert(it.key(), typed(it.value()));
        return {{QStringLiteral("mapValue"), QJsonObject{{QStringLiteral("fields"), fields}}}};
    }
    // Strings end up here, and so does any type without a case above, stored as whatever text
    // toString gives.
    default:
        return {{QStringLiteral("stringValue"), value.toString()}};
    }
}

// Undoes typed by looking for the type key. Integers of any width come back as 64-bit values, and
// timestamps come back as text, not as QDateTime, so tests compare them as strings.
QVariant FakeFirestore::plain(const QJsonObject& v) {
    if (v.contains(QStringLiteral("booleanValue"))) return v.value(QStringLiteral("booleanValue")).toBool();
    if (v.contains(QStringLiteral("integerValue"))) return v.value(QStringLiteral("integerValue")).toString().toLongLong();
    if (v.contains(QStringLiteral("doubleValue"))) return v.value(QStringLiteral("doubleValue")).toDouble();
    if (v.contains(QStringLiteral("stringValue"))) return v.value(QStringLiteral("stringValue")).toString();
    if (v.contains(QStringLiteral("timestampValue"))) return v.value(QStringLiteral("timestampValue")).toString();
    // Gives a variant that is valid but null, which typed turns into a nullValue again. The field
    // thus stays in the map and can be told from a missing one.
    if (v.contains(QStringLiteral("nullValue"))) return QVariant::fromValue(nullptr);
    if (v.contains(QStringLiteral("arrayValue"))) {
        QVariantList out;
        for (const QJsonValue& item : v.value(QStringLiteral("arrayValue")).toObject().value(QStringLiteral("values")).toArray())
            out << plain(item.toObject());
        return out;
    }
    if (v.contains(QStringLiteral("mapValue"))) {
        QVariantMap out;
        const QJsonObject fields = v.value(QStringLiteral("mapValue")).toObject().value(QStringLiteral("fields")).toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it) out.insert(it.key(), plain(it.value().toObject()));
        return out;
    }
    // An object with none of the known type keys is converted as ordinary JSON, so an empty object
    // gives an empty map.
    return v.toVariantMap();
}

}  // namespace orva::testing
