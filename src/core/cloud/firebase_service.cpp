/*
 * Talks to the document store and the identity service over blocking HTTP requests and converts
 * between program values and the store's typed JSON. Upload functions build an ordered field list,
 * which patch turns into a body and send transmits; fetch functions go through _get_doc,
 * _query_by_company_code or a paged listing and decode the returned fields. Failures surface as
 * FirebaseError, except in the catalogue uploads, which collect them per item, and in the two
 * existence checks. Addresses and the key come from the settings in force at the time of each
 * call.
 */
#include "core/cloud/firebase_service.h"

#include "core/cloud/net.h"
#include "core/cloud/remote_values.h"

#include "core/common/clock.h"

#include <limits>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <initializer_list>

namespace orva::firebase {

// The base class gets a UTF-8 copy for what(), while message_ keeps the QString for callers that
// catch this type. A status of 0 means that no HTTP status belongs to the failure.
FirebaseError::FirebaseError(Kind kind, const QString& message, int status)
    : std::runtime_error(message.toStdString()), kind_(kind), status_(status), message_(message) {}

namespace {

// Atomic because requests on several threads may read it while set_timeout_scale_for_tests stores
// a new value.
std::atomic<double> g_timeout_scale{1.0};

// With a scale of 0.01 a limit of 20000 ms becomes 200 ms. A limit of 50 ms would become 0.5 and
// is raised to 1, because a zero timer would fire as soon as the event loop runs.
int scaled(int timeout_ms) {
    const double ms = timeout_ms * g_timeout_scale.load();
    return ms < 1.0 ? 1 : static_cast<int>(ms);
}

// The key travels in every address; it must never reach a message the user sees or copies.
QString redacted(QString text, const QString& key) {
    // An empty search text matches at every position, so without this test a missing key would
    // scatter the marker through the whole message.
    if (!key.isEmpty()) {
        text.replace(key, QStringLiteral("[key]"));
        // Addresses carry the key percent-encoded, so a key such as "a+b" may appear in an error
        // text as "a%2Bb". Both spellings have to be replaced; for a key of plain letters and
        // digits they are the same and the second pass is skipped.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(key));
        if (encoded != key) text.replace(encoded, QStringLiteral("[key]"));
    }
    return text;
}

// Removes the key from the message before the exception exists, so new failure paths that include
// server or network text should throw through here and not construct FirebaseError directly.
[[noreturn]] void fail(FirebaseError::Kind kind, const QString& message, int status = 0) {
    throw FirebaseError(kind, redacted(message, firebase_settings().api_key), status);
}

// Escapes everything except letters, digits and "-._~". A slash inside a document id becomes "%2F"
// and stays part of one path segment, and an ampersand in a value cannot start a new query
// parameter.
QString enc(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

// The key is sent in the query of every request, so it goes only over TLS, or to this machine.
void ensure_usable(const QString& endpoint) {
    const FirebaseSettings s = firebase_settings();
    // The endpoint is a parameter because sign-up uses the identity origin and the other requests
    // the store origin. Key and project are required for both, so sign-up is refused as well while
    // no project is set.
    if (endpoint.isEmpty() || s.api_key.isEmpty() || s.project_id.isEmpty())
        fail(FirebaseError::Kind::NotConfigured,
             QStringLiteral("The cloud service is not set up on this computer. Please contact your administrator."));
    if (!net::is_secure_address(QUrl(endpoint)))
        fail(FirebaseError::Kind::NotConfigured,
             QStringLiteral("The cloud service address is not a secure (https) address. Please contact your "
                            "administrator."));
}

// send returns any answer that has an HTTP status, including 404 and 500, so each caller decides
// which statuses count as success.
struct Answer {
    int status = 0;
    QByteArray body;
    QString text() const { return QString::fromUtf8(body); }
};

// The two wordings for a request that got no complete answer: the first when no connection came
// about, the second when the connection stood but the wait ran out.
struct WaitTexts {
    const char* no_connection;
    const char* timed_out;
};
constexpr WaitTexts kStoreTexts{NO_CONNECTION_MESSAGE, TIMED_OUT_MESSAGE};
constexpr WaitTexts kSignUpTexts{"No internet connection.", "Firebase request timed out."};

// Consulted only when no HTTP status arrived. It separates "the network or host cannot be
// reached", which gets the plain no-connection text, from other failures, which are reported with
// Qt's own error text.
bool unreachable(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        // Every proxy failure lies in 101..199.
        return error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError;
    }
}

// One blocking request. A fresh manager per call: managers are not shared across threads, and a
// failed TLS handshake would spoil a kept one for every later request.
Answer send(const QByteArray& verb, const QString& address, const QByteArray* body, int timeout_ms,
            const QString& endpoint, const WaitTexts& texts = kStoreTexts) {
    ensure_usable(endpoint);
    QNetworkAccessManager nam;
    // StrictMode takes the address as already encoded and does no repair, so every variable part
    // must have gone through enc or toPercentEncoding before it reaches this point.
    QNetworkRequest request(QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode));
    // The key is in the address: a redirect would hand it to whatever host the answer names.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (body) request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // A null body pointer means a request without content, as for GET and DELETE; an empty
    // QByteArray would still count as a body and carry the JSON content type.
    QNetworkReply* reply = body ? nam.sendCustomRequest(request, verb, *body) : nam.sendCustomRequest(request, verb);

    // Until the request has gone out the timer bounds the connection set-up; afterwards it bounds
    // each wait for more of the answer.
    const int wait = scaled(timeout_ms);
    // Decides which failure an expired timer is reported as: NoConnection while false, TimedOut
    // once true.
    bool connected = false;
    bool expired = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire up to 5% early
    // abort() makes the reply emit finished, which quits the loop below, so a timeout leaves the
    // wait by the same path as a normal answer. The expired flag is needed afterwards because the
    // reply itself then only reports a cancelled operation.
    QObject::connect(&timer, &QTimer::timeout, reply, [&] {
        expired = true;
        reply->abort();
    });
    // Each sign of progress starts the full wait again. With a wait of 10 s, an answer arriving in
    // pieces 6 s apart is received whole although it takes longer than 10 s in total; only a
    // silent gap of 10 s ends it.
    const auto restart = [&] { timer.start(wait); };
    const auto standing = [&] {
        connected = true;
        timer.start(wait);
    };
    // A finished TLS handshake means the connection stands, whatever the protocol does next.
    QObject::connect(reply, &QNetworkReply::encrypted, &timer, standing);
    QObject::connect(reply, &QNetworkReply::requestSent, &timer, standing);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, standing);
    QObject::connect(reply, &QNetworkReply::readyRead, &timer, standing);
    // Upload progress extends the wait but does not set connected; that is left to the handshake,
    // the sent request and the arriving answer.
    QObject::connect(reply, &QNetworkReply::uploadProgress, &timer, restart);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(wait);
    // A reply that is already finished may have no further signal to send, and entering the loop
    // would then wait until the timer fired.
    if (!reply->isFinished()) loop.exec();
    timer.stop();

    Answer answer;
    // Without an HTTP response the attribute is missing and converts to 0, which is the mark
    // tested further down.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply is closed, and reading from a closed device only produces a warning and no
    // data.
    if (reply->isOpen()) answer.body = reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    const QString error_text = reply->errorString();
    // Body, status and error details have been copied out by now, which matters because the checks
    // below may throw.
    delete reply;

    // Tested before the status: if the wait ran out after the headers came, the status may be 200
    // while the body is cut short, and that must not be returned as an answer.
    if (expired) {
        fail(connected ? FirebaseError::Kind::TimedOut : FirebaseError::Kind::NoConnection,
             QString::fromUtf8(connected ? texts.timed_out : texts.no_connection));
    }
    // Qt also sets an error for HTTP statuses such as 404, so the missing status, not the error
    // code, tells that the request itself failed. Only then is the error code examined.
    if (answer.status == 0) {
        if (unreachable(error)) fail(FirebaseError::Kind::NoConnection, QString::fromUtf8(texts.no_connection));
        fail(FirebaseError::Kind::Transport, QStringLiteral("Firebase request failed: ") + error_text);
    }
    return answer;
}

// "message" of "error" when the answer is a JSON object holding one, else the raw answer text.
QString error_message(const Answer& answer) {
    // A body that is not JSON, such as a proxy's HTML page, gives a null document here and so
    // falls through to the raw text. {"error":{"message":"EMAIL_EXISTS"}} gives just EMAIL_EXISTS.
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body);
    if (doc.isObject()) {
        const QJsonValue error = doc.object().value(QStringLiteral("error"));
        if (error.isObject() && error.toObject().value(QStringLiteral("message")).isString())
            return error.toObject().value(QStringLiteral("message")).toString();
    }
    return answer.text();
}

// With the prefix "Firebase read error", status 403 and detail "denied" the message reads
// "Firebase read error (403): denied". The status also travels as a number, so callers need not
// parse it out of the text.
[[noreturn]] void fail_status(const char* prefix, const Answer& answer, const QString& detail) {
    fail(FirebaseError::Kind::Status,
         QString::fromUtf8(prefix) + QStringLiteral(" (") + QString::number(answer.status) + QStringLiteral("): ") +
             detail,
         answer.status);
}

// Marks an answer whose HTTP status was fine but whose content does not have the expected shape,
// as distinct from the Status kind, where the server itself refused.
[[noreturn]] void fail_unreadable() {
    fail(FirebaseError::Kind::BadAnswer, QStringLiteral("Firebase sent an answer that could not be read."));
}

// For answers that must be a JSON object. Valid JSON of another shape, such as an array, is
// rejected like broken JSON, so callers can look up members without checking the type again.
QJsonObject object_answer(const Answer& answer) {
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) fail_unreadable();
    return doc.object();
}

QString store_origin() { return firebase_settings().firestore_endpoint; }

// PATCH of a document address (with any mask already in it).
void patch(const QString& address, const FieldList& fields, const char* error_prefix) {
    // Without an update mask in the address the store replaces the whole document, so members
    // absent from the list are gone afterwards. With a mask only the named paths change. The
    // choice therefore lies with whoever builds the address.
    const QByteArray body = _build_document(fields);
    const Answer answer = send("PATCH", address, &body, WRITE_TIMEOUT_MS, store_origin());
    if (answer.status != 200 && answer.status != 201) fail_status(error_prefix, answer, error_message(answer));
}

// Appending with "&" works because _doc_url already ends in a query. The paths disabled and
// disabled_at give "?key=...&updateMask.fieldPaths=disabled&updateMask.fieldPaths=disabled_at".
// The store deletes a path that is in the mask but not in the body, so mask and field list must
// name the same members.
QString masked_address(const QString& collection, const QString& doc_id, const QStringList& paths) {
    QString address = _doc_url(collection, doc_id);
    for (const QString& path : paths) address += QStringLiteral("&updateMask.fieldPaths=") + enc(path);
    return address;
}

// The store wraps a document's members in "fields". A document without any yields an empty object,
// so the readers below see missing fields and not an error.
QJsonObject fields_of(const QJsonObject& doc) { return doc.value(QStringLiteral("fields")).toObject(); }

// The stored text, empty when the field is missing or holds another kind.
QString text_field(const QJsonObject& fields, const QString& name) {
    // Each step on a missing or differently typed member gives an empty object or text, so no
    // checks are needed: {"stringValue":"Box"} gives "Box", while {"integerValue":"5"} gives an
    // empty text.
    return fields.value(name).toObject().value(QStringLiteral("stringValue")).toString();
}

// The store sends 64-bit integers as JSON strings. Converting "9007199254740993" directly keeps
// its last digit, which a detour through double would lose. Text that is not a number gives 0.
qint64 integer_of(const QJsonValue& v) {
    if (v.isString()) return v.toString().toLongLong();
    return static_cast<qint64>(v.toDouble());
}

// A number stored as either kind, as a double; 0 when missing or of another kind.
double number_field(const QJsonObject& fields, const QString& name) {
    // Uploads keep the number kind of the caller's value, so one field may be stored as
    // integerValue "18" in one document and as doubleValue 18.5 in another. Both are read here, as
    // 18.0 and 18.5.
    const QJsonObject value = fields.value(name).toObject();
    if (value.contains(QStringLiteral("doubleValue"))) return value.value(QStringLiteral("doubleValue")).toDouble();
    if (value.contains(QStringLiteral("integerValue")))
        return static_cast<double>(integer_of(value.value(QStringLiteral("integerValue"))));
    return 0.0;
}

// A JSON text field parsed; an empty list when missing, empty or not valid JSON.
QVariant json_text_field(const QJsonObject& fields, const QString& name) {
    const QString text = text_field(fields, name);
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parse);
    if (text.isEmpty() || parse.error != QJsonParseError::NoError) return QVariantList{};
    if (doc.isArray()) return doc.array().toVariantList();
    if (doc.isObject()) return doc.object().toVariantMap();
    return QVariantList{};
}

// A JSON object is valid text but no list, and is turned into an empty list here so that callers
// can iterate without checking what was stored.
QVariantList json_list_field(const QJsonObject& fields, const QString& name) {
    const QVariant parsed = json_text_field(fields, name);
    return parsed.typeId() == QMetaType::QVariantList ? parsed.toList() : QVariantList{};
}

using remote::is_integer_type;

// The caller's number with the kind it has; 0.0 when missing.
QVariant number_or_zero(const QVariantMap& map, const QString& key) {
    // The variant is passed on unconverted because its type selects integerValue or doubleValue in
    // _to_firestore_value. A missing amount is therefore stored as the double 0.0, not left out.
    const QVariant v = map.value(key);
    if (!v.isValid() || v.isNull()) return 0.0;
    return v;
}

// Lets uploads write a field even when the caller's map lacks it. Surrounding blanks are kept, so
// callers that use the text as a key trim it themselves.
QString text_or_empty(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    if (!v.isValid() || v.isNull()) return {};
    return v.toString();
}

// Converts nested values recursively for the fields that are stored as JSON text. A null stays
// JSON null here, whereas _to_firestore_value turns a null of a non-numeric kind into an empty
// string.
QJsonValue to_json(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QJsonValue::Null;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QDateTime:
        return datetime_text(v.toDateTime());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray array;
        for (const QVariant& item : v.toList()) array.append(to_json(item));
        return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QJsonObject object;
        // toMap accepts a hash as well, so both container kinds share one loop. The original order
        // of a hash is not kept.
        const QVariantMap map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) object.insert(it.key(), to_json(it.value()));
        return object;
    }
    default:
        // Integers stay in integer form and do not pass through double. A type with no case of its
        // own is written as its text form.
        if (is_integer_type(v.typeId())) return v.toLongLong();
        return v.toString();
    }
}

// ".ffffff" of a time with milliseconds (the finest a QTime holds).
QString micro_fraction(const QTime& t) {
    // 7 ms gives ".007000" and 250 ms gives ".250000". The padding to three digits matters:
    // without it 7 ms would read as seven tenths of a second.
    return QLatin1Char('.') + QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0')) + QStringLiteral("000");
}

// Text of a date-time field of a shared invoice: a date-time in its text form, text unchanged.
QString date_field_text(const QVariant& v) {
    // A plain date has no time part to write, so 1 May 2024 becomes "2024-05-01", while a
    // date-time goes through datetime_text and is separated by a space, not by "T".
    if (!v.isValid() || v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return datetime_text(v.toDateTime());
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

// ISO 8601 without zone, microseconds only when the time has a fraction.
QString iso_text(const QVariant& v) {
    // A date-time of 09:30:00.250 on 1 May 2024 becomes "2024-05-01T09:30:00.250000". Text is
    // passed through as it is, and a missing value gives an empty text, which the product upload
    // replaces with its own time stamp.
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        QString text = dt.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
        if (dt.time().msec() != 0) text += micro_fraction(dt.time());
        return text;
    }
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

QList<QJsonObject> query_documents(const QString& collection, const QString& company_code) {
    return _query_by_company_code(collection, company_code);
}

// Keeps the order of the answer and any repeated names; only documents whose name is missing,
// empty or not stored as text are left out.
QStringList names_of(const QList<QJsonObject>& docs) {
    QStringList names;
    for (const QJsonObject& doc : docs) {
        const QString name = text_field(fields_of(doc), QStringLiteral("name"));
        if (!name.isEmpty()) names << name;
    }
    return names;
}

}  // namespace

// Zero and negative factors would make every wait expire almost at once, so they restore the
// normal limits. The factor applies to requests on all threads that start after the call.
void set_timeout_scale_for_tests(double scale) { g_timeout_scale = scale > 0 ? scale : 1.0; }

// ---- value encoding and transport

QString utc_stamp(const QDateTime& utc) { return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")); }
// utc_stamp writes the "Z" as literal text and converts nothing, so whatever is passed to it must
// already hold UTC.
QString utc_stamp_now() { return utc_stamp(clock::now_utc()); }

// The digits are written as the value holds them, with no zone conversion and no zone mark. 09:30
// on 1 May 2024 becomes "2024-05-01 09:30:00", with a fraction added only when there are
// milliseconds.
QString datetime_text(const QDateTime& dt) {
    QString text = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dt.time().msec() != 0) text += micro_fraction(dt.time());
    return text;
}

QString iso_of_stored_time(const QVariant& raw) {
    if (raw.isNull()) return {};
    QString t = raw.toString().trimmed();
    // Index 10 is the character right after a "yyyy-MM-dd" date, so "2024-05-01 09:30:00" gets its
    // "T" there. A bare date is exactly ten long and stays as it is.
    if (t.size() > 10 && t[10] == ' ') t[10] = 'T';
    const int dot = t.indexOf('.');
    if (dot > 0) {
        const QString frac = t.mid(dot + 1);
        // Only a fraction made entirely of zeros is cut: "09:30:00.000000" loses it,
        // "09:30:00.250000" keeps all six digits. A lone trailing dot has no digits to judge and
        // is left in place.
        bool all_zero = !frac.isEmpty();
        for (QChar c : frac)
            if (c != '0') all_zero = false;
        if (all_zero) t.truncate(dot);
    }
    return t;
}

// "1000001_INV/24 7" becomes "1000001_INV-24_7". The store does not accept a slash in a document
// id. Writers and readers must apply the same cleaning, or they address different documents.
QString clean_doc_id(QString id) {
    id.replace(QLatin1Char('/'), QLatin1Char('-'));
    id.replace(QLatin1Char(' '), QLatin1Char('_'));
    return id;
}

// QJsonDocument can hold only an array or an object at its top, which is why the two containers
// are written directly and everything else takes the detour below.
QString to_json_text(const QVariant& value) {
    const QJsonValue json = to_json(value);
    if (json.isArray()) return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    if (json.isObject()) return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    // A lone scalar: wrap and unwrap so it is written as JSON too.
    const QByteArray wrapped = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
    // Drops the brackets around the single element: "[true]" has six characters, and the four from
    // index 1 are "true". A text keeps its quotes and escapes.
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// The variant's type, not its content, picks the label, so the text "5" is stored as a string.
// Lists and maps have no branch here and their toString is empty; callers turn them into text with
// to_json_text first.
QJsonObject _to_firestore_value(const QVariant& value) {
    const int type = value.typeId();
    if (type == QMetaType::Bool) return {{QStringLiteral("booleanValue"), value.toBool()}};
    if (is_integer_type(type)) {
        // The service stores signed 64-bit integers; a larger unsigned value would arrive negative.
        if ((type == QMetaType::ULongLong || type == QMetaType::ULong) &&
            value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw FirebaseError(FirebaseError::Kind::Transport, QStringLiteral("A number is too large to be sent."));
        // The number is sent as decimal text, as the store's JSON form expects for 64-bit
        // integers: 42 becomes {"integerValue":"42"}. integer_of reverses this on reading.
        return {{QStringLiteral("integerValue"), QString::number(value.toLongLong())}};
    }
    if (type == QMetaType::Double || type == QMetaType::Float)
        return {{QStringLiteral("doubleValue"), value.toDouble()}};
    if (type == QMetaType::QDateTime) return {{QStringLiteral("stringValue"), datetime_text(value.toDateTime())}};
    if (!value.isValid() || value.isNull()) return {{QStringLiteral("stringValue"), QString()}};
    return {{QStringLiteral("stringValue"), value.toString()}};
}

// One field disabled = true produces {"fields":{"disabled":{"booleanValue":true}}}. An empty list
// produces a document with no fields, which is still valid JSON.
QByteArray _build_document(const FieldList& fields) {
    // Written by hand so that the members keep the caller's order.
    QByteArray body = "{\"fields\":{";
    bool first = true;
    for (const auto& [name, value] : fields) {
        if (!first) body += ',';
        first = false;
        // Putting the name through a one-element array gives it correct JSON quotes and escapes;
        // the slice then removes the surrounding brackets.
        const QByteArray key = QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact);
        body += key.mid(1, key.size() - 2);
        body += ':';
        body += QJsonDocument(_to_firestore_value(value)).toJson(QJsonDocument::Compact);
    }
    body += "}}";
    return body;
}

// The address always ends in a query, so callers can add further parameters with "&". The
// collection is inserted unescaped and must therefore be a plain name, while the id may hold any
// characters.
QString _doc_url(const QString& collection, const QString& doc_id) {
    return FIRESTORE_BASE_URL() + QLatin1Char('/') + collection + QLatin1Char('/') + enc(doc_id) +
           QStringLiteral("?key=") + enc(API_KEY());
}

// Keeps "not there" apart from "could not be found out": only 404 gives an empty result, and any
// other status than 200 throws. The registration checks depend on this, since a failed read must
// not look like a free code.
std::optional<QJsonObject> _get_doc(const QString& collection, const QString& doc_id) {
    const Answer answer = send("GET", _doc_url(collection, doc_id), nullptr, READ_TIMEOUT_MS, store_origin());
    if (answer.status == 404) return std::nullopt;
    if (answer.status != 200) fail_status("Firebase read error", answer, answer.text());
    return object_answer(answer);
}

// Replaces the whole document or creates it. To change some members and keep the others, use patch
// with masked_address.
void _patch_doc(const QString& collection, const QString& doc_id, const FieldList& fields) {
    patch(_doc_url(collection, doc_id), fields, "Firebase write error");
}

// A 404 counts as success because the document is gone either way, so a deletion can be repeated
// without an error.
void _delete_doc(const QString& collection, const QString& doc_id) {
    const Answer answer = send("DELETE", _doc_url(collection, doc_id), nullptr, DELETE_TIMEOUT_MS, store_origin());
    if (answer.status != 200 && answer.status != 204 && answer.status != 404)
        fail_status("Firebase delete error", answer, error_message(answer));
}

QList<QJsonObject> _query_by_company_code(const QString& collection, const QString& company_code) {
    // The comparison is exact and against a stored string, so documents that lack company_code or
    // hold it as a number do not match. The code is not trimmed here.
    const QJsonObject filter{
        {QStringLiteral("fieldFilter"),
         QJsonObject{{QStringLiteral("field"), QJsonObject{{QStringLiteral("fieldPath"), QStringLiteral("company_code")}}},
                     {QStringLiteral("op"), QStringLiteral("EQUAL")},
                     {QStringLiteral("value"), QJsonObject{{QStringLiteral("stringValue"), company_code}}}}}};
    // One request without paging: at most QUERY_LIMIT documents come back, and nothing in the
    // result tells that more existed.
    const QJsonObject query{
        {QStringLiteral("structuredQuery"),
         QJsonObject{{QStringLiteral("from"), QJsonArray{QJsonObject{{QStringLiteral("collectionId"), collection}}}},
                     {QStringLiteral("where"), filter},
                     {QStringLiteral("limit"), QUERY_LIMIT}}}};
    const QByteArray body = QJsonDocument(query).toJson(QJsonDocument::Compact);
    // The method name is joined to the documents path by a colon, not by a slash, so this address
    // cannot be built with _doc_url.
    const QString address = FIRESTORE_BASE_URL() + QStringLiteral(":runQuery?key=") + enc(API_KEY());
    const Answer answer = send("POST", address, &body, QUERY_TIMEOUT_MS, store_origin());
    if (answer.status != 200) fail_status("Firebase query error", answer, answer.text());
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isArray()) fail_unreadable();
    QList<QJsonObject> documents;
    // The answer is an array of entries, and an entry may carry only a read time and no document,
    // as happens when nothing matched. Such entries are passed over, so no match gives an empty
    // list.
    for (const QJsonValue& entry : doc.array()) {
        const QJsonValue document = entry.toObject().value(QStringLiteral("document"));
        if (document.isObject()) documents << document.toObject();
    }
    return documents;
}

// Flattens one level: {"qty":{"integerValue":"5"}} becomes qty = 5 as an integer. Kinds other than
// the four scalars are kept as compact JSON text; _from_firestore_val is the one that unpacks
// arrays and maps.
QVariantMap _extract_fields(const QJsonObject& doc) {
    QVariantMap out;
    const QJsonObject fields = fields_of(doc);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QJsonObject value = it.value().toObject();
        if (value.contains(QStringLiteral("booleanValue")))
            out.insert(it.key(), value.value(QStringLiteral("booleanValue")).toBool());
        else if (value.contains(QStringLiteral("integerValue")))
            out.insert(it.key(), integer_of(value.value(QStringLiteral("integerValue"))));
        else if (value.contains(QStringLiteral("doubleValue")))
            out.insert(it.key(), value.value(QStringLiteral("doubleValue")).toDouble());
        else if (value.contains(QStringLiteral("stringValue")))
            out.insert(it.key(), value.value(QStringLiteral("stringValue")).toString());
        else
            out.insert(it.key(), QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)));
    }
    return out;
}

// Unpacks a typed value to any depth by calling itself for array items and map members. Presence
// of the label is tested, not its value, so false, 0 and an empty string are decoded like other
// values. Time stamps stay text, and an unknown label yields its raw object as a map.
QVariant _from_firestore_val(const QJsonValue& value) {
    if (!value.isObject()) return value.toVariant();
    const QJsonObject v = value.toObject();
    if (v.contains(QStringLiteral("booleanValue"))) return v.value(QStringLiteral("booleanValue")).toBool();
    if (v.contains(QStringLiteral("integerValue"))) return integer_of(v.value(QStringLiteral("integerValue")));
    if (v.contains(QStringLiteral("doubleValue"))) return v.value(QStringLiteral("doubleValue")).toDouble();
    if (v.contains(QStringLiteral("stringValue"))) return v.value(QStringLiteral("stringValue")).toString();
    if (v.contains(QStringLiteral("timestampValue"))) return v.value(QStringLiteral("timestampValue")).toString();
    if (v.contains(QStringLiteral("nullValue"))) return QVariant::fromValue(nullptr);
    if (v.contains(QStringLiteral("arrayValue"))) {
        QVariantList list;
        // An empty array may come without "values"; the chained conversions then give an empty
        // array and the result is an empty list.
        for (const QJsonValue& item : v.value(QStringLiteral("arrayValue")).toObject().value(QStringLiteral("values")).toArray())
            list << _from_firestore_val(item);
        return list;
    }
    if (v.contains(QStringLiteral("mapValue"))) {
        QVariantMap map;
        const QJsonObject fields = v.value(QStringLiteral("mapValue")).toObject().value(QStringLiteral("fields")).toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it) map.insert(it.key(), _from_firestore_val(it.value()));
        return map;
    }
    return v.toVariantMap();
}

// The store's "name" is a full path, so ".../documents/company_codes/1234567" gives "1234567". A
// missing name splits into a single empty part, so last() is still valid and the result is empty.
QString doc_id_of(const QJsonObject& doc) {
    return doc.value(QStringLiteral("name")).toString().split(QLatin1Char('/')).last();
}

// ---- company registration and directory

QString _random_suffix(int length) {
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString out;
    out.reserve(length);
    // bounded excludes its upper limit, so with 36 characters the index runs from 0 to 35. A
    // length of zero gives an empty text.
    for (int i = 0; i < length; ++i) out += alphabet.at(QRandomGenerator::system()->bounded(alphabet.size()));
    return out;
}

// The draw runs from 0 to 8999999, so the code lies between 1000000 and 9999999 and has seven
// digits with no leading zero. Uniqueness is not checked here; register_company_in_firebase does
// that.
QString generate_company_code() { return QString::number(1000000 + QRandomGenerator::system()->bounded(9000000)); }

// On 1 May 2024 UTC this gives something like "ORVA20240501K7Q2ZD": the prefix, eight date digits
// and six random characters.
QString generate_registration_id() {
    return QStringLiteral("ORVA") + clock::now_utc().date().toString(QStringLiteral("yyyyMMdd")) + _random_suffix(6);
}

// False means either that no such record exists or that the lookup failed, for instance offline.
// Registration does not rely on this function but calls _get_doc itself, where a failure throws.
bool check_registration_exists(const QString& registration_id) {
    try {
        return _get_doc(QString::fromLatin1(REGISTRATION_COLLECTION), registration_id).has_value();
    } catch (const FirebaseError&) {
        return false;
    }
}

// Answers false on a failed lookup too, so false is only a hint; the binding check is made during
// registration.
bool check_company_code_taken(const QString& company_code) {
    try {
        return _get_doc(QString::fromLatin1(CODE_INDEX_COLLECTION), company_code).has_value();
    } catch (const FirebaseError&) {
        return false;
    }
}

CompanyProfile company_profile(const Company& company, const QString& user_email) {
    CompanyProfile p;
    p.company_code = company.company_code;
    p.user_email = user_email;
    p.company_name = company.name;
    p.registration_id = company.registration_id;
    p.address = company.address;
    p.city = company.city;
    p.state = company.state;
    p.pin_code = company.pin_code;
    // A country of blanks counts as missing, but one with text is copied without trimming.
    p.country = company.country.trimmed().isEmpty() ? QStringLiteral("India") : company.country;
    p.phone = company.phone;
    p.mobile = company.mobile;
    p.email = company.email;
    p.website = company.website;
    p.gstin = company.gstin;
    p.pan = company.pan;
    p.logo_base64 = company.logo_base64;
    return p;
}

namespace {
// The public part of the profile, shared by registration and update, in writing order.
FieldList public_profile(const CompanyProfile& p) {
    // Registration id, company code and user email are left out on purpose of this list's use in
    // updates: update_company_in_firebase builds its mask from it, so those members stay
    // untouched. A field added here reaches both registration and update. The country default is
    // applied again for profiles not built by company_profile.
    return {{QStringLiteral("company_name"), p.company_name},
            {QStringLiteral("address"), p.address},
            {QStringLiteral("city"), p.city},
            {QStringLiteral("state"), p.state},
            {QStringLiteral("pin_code"), p.pin_code},
            {QStringLiteral("country"), p.country.isEmpty() ? QStringLiteral("India") : p.country},
            {QStringLiteral("phone"), p.phone},
            {QStringLiteral("mobile"), p.mobile},
            {QStringLiteral("email"), p.email},
            {QStringLiteral("website"), p.website},
            {QStringLiteral("gstin"), p.gstin},
            {QStringLiteral("pan"), p.pan},
            {QStringLiteral("logo_base64"), p.logo_base64}};
}
}  // namespace

// Settles the code first, then the registration id, and only then writes. The same fields go to
// two documents: one under the registration id and one under the code, which is where lookups by
// code read. The returned pair is what was stored, and both parts may differ from the profile, so
// the caller must use them in place of its own. Any failed read or write throws.
std::pair<QString, QString> register_company_in_firebase(const CompanyProfile& profile) {
    const QString codes = QString::fromLatin1(CODE_INDEX_COLLECTION);
    const QString registrations = QString::fromLatin1(REGISTRATION_COLLECTION);
    QString code = profile.company_code.trimmed();
    QString registration_id =
        profile.registration_id.trimmed().isEmpty() ? generate_registration_id() : profile.registration_id.trimmed();
    const QString now = utc_stamp_now();

    // Remembered before the loop fills code, because the write at the end treats a drawn code
    // differently from one the caller supplied.
    const bool drawn = code.isEmpty();
    if (drawn) {
        // Draws until a code has no index document, at most ten times. A read that fails throws
        // out of the loop and does not use up an attempt.
        for (int attempt = 0; attempt < 10 && code.isEmpty(); ++attempt) {
            const QString candidate = generate_company_code();
            if (!_get_doc(codes, candidate)) code = candidate;
        }
        if (code.isEmpty())
            fail(FirebaseError::Kind::Conflict,
                 QStringLiteral("Could not generate a unique Company Code. Please try again."));
    }

    if (const auto existing = _get_doc(codes, code)) {
        // A code may be registered again by the registration that already holds it. An index
        // document without a registration id gives an empty owner, which differs from the
        // non-empty id and counts as taken.
        const QString owner = text_field(fields_of(*existing), QStringLiteral("registration_id"));
        if (owner != registration_id)
            fail(FirebaseError::Kind::Conflict, QStringLiteral("Company code '") + code +
                                                  QStringLiteral("' is already taken by another registration.\n"
                                                                 "Please try generating again."));
    }

    // An id already in use is exchanged once for a fresh one; if that is taken as well,
    // registration stops before anything has been written.
    if (_get_doc(registrations, registration_id)) {
        registration_id = generate_registration_id();
        if (_get_doc(registrations, registration_id))
            fail(FirebaseError::Kind::Conflict,
                 QStringLiteral("Could not generate a unique Registration ID. Please try again."));
    }

    FieldList fields{{QStringLiteral("registration_id"), registration_id},
                     {QStringLiteral("company_code"), code},
                     {QStringLiteral("user_email"), profile.user_email}};
    fields += public_profile(profile);
    fields += FieldList{{QStringLiteral("created_at"), now}, {QStringLiteral("app_version"), QString::fromLatin1(APP_VERSION)}};

    // The registration record goes first, so by the time the code can be looked up the record it
    // refers to has been written.
    _patch_doc(registrations, registration_id, fields);
    // A freshly drawn code is written only if nobody took it since it was found free, so two
    // installations registering at the same moment cannot both end up under one code.
    QString code_address = _doc_url(codes, code);
    // The condition makes the store refuse the write if the document has appeared meanwhile. It is
    // left out for a supplied code, whose document may already exist under the same registration
    // and is then overwritten.
    if (drawn) code_address += QStringLiteral("&currentDocument.exists=false");
    patch(code_address, fields, "Firebase write error");
    return {registration_id, code};
}

void update_company_in_firebase(const CompanyProfile& profile) {
    FieldList fields = public_profile(profile);
    fields += FieldList{{QStringLiteral("updated_at"), utc_stamp_now()}};
    QStringList paths;
    // The mask is derived from the very list that forms the body, so the two cannot drift apart.
    // Members outside it, such as created_at and user_email, survive the update.
    for (const auto& field : fields) paths << field.first;
    // The same change goes to both copies of the company, in two separate requests; a failure of
    // the first throws before the second is sent.
    patch(masked_address(QString::fromLatin1(REGISTRATION_COLLECTION), profile.registration_id, paths), fields,
          "Firebase write error");
    patch(masked_address(QString::fromLatin1(CODE_INDEX_COLLECTION), profile.company_code, paths), fields,
          "Firebase write error");
}

std::optional<QVariantMap> fetch_company_by_code(const QString& company_code) {
    const QString code = company_code.trimmed();
    const auto doc = _get_doc(QString::fromLatin1(CODE_INDEX_COLLECTION), code);
    if (!doc) return std::nullopt;
    const QJsonObject fields = fields_of(*doc);
    QVariantMap out;
    // Each listed name ends up in the map, with an empty text when the document lacks it, so
    // callers need not test for keys. The code is added from the trimmed argument, not from the
    // stored field.
    for (const char* name : {"company_name", "address", "city", "state", "pin_code", "country", "phone", "mobile",
                             "email", "website", "gstin", "pan", "logo_base64", "registration_id"})
        out.insert(QString::fromLatin1(name), text_field(fields, QString::fromLatin1(name)));
    out.insert(QStringLiteral("company_code"), code);
    return out;
}

QList<QVariantMap> fetch_all_companies_from_firebase() {
    // The store answers a listing in pages; the directory is every page, not only the first.
    QList<QVariantMap> entries;
    QString token;
    QSet<QString> seen_tokens;
    do {
        // The first round has no token and asks for the first page; later rounds repeat the same
        // address with the token of the page before.
        QString address = FIRESTORE_BASE_URL() + QLatin1Char('/') + QString::fromLatin1(CODE_INDEX_COLLECTION) +
                          QStringLiteral("?key=") + enc(API_KEY());
        if (!token.isEmpty()) address += QStringLiteral("&pageToken=") + enc(token);
        const Answer answer = send("GET", address, nullptr, LIST_TIMEOUT_MS, store_origin());
        // A missing collection is no error: on the first page this returns an empty directory.
        if (answer.status == 404) return entries;
        if (answer.status != 200) fail_status("Firebase fetch error", answer, answer.text());
        const QJsonObject page = object_answer(answer);
        for (const QJsonValue& value : page.value(QStringLiteral("documents")).toArray()) {
            const QJsonObject doc = value.toObject();
            const QVariantMap flat = _extract_fields(doc);
            const QString code = doc_id_of(doc);
            // The code is taken from the document's id, and an entry without a code or a company
            // name is left out of the directory.
            if (code.isEmpty() || flat.value(QStringLiteral("company_name")).toString().isEmpty()) continue;
            QVariantMap entry{{QStringLiteral("company_code"), code}};
            for (const char* name : {"company_name", "user_email", "address", "city", "state", "pin_code", "country",
                                     "phone", "mobile", "email", "website", "gstin", "pan", "logo_base64"}) {
                const QString key = QString::fromLatin1(name);
                // Fills in an empty text for a missing field, so each entry has the same set of
                // keys.
                entry.insert(key, flat.contains(key) ? flat.value(key) : QVariant(QString()));
            }
            entries << entry;
        }
        // The last page has no token; the lookup then gives an empty text and the loop condition
        // ends the listing.
        token = page.value(QStringLiteral("nextPageToken")).toString();
        // A store that hands out the same token twice would otherwise keep this loop going for ever.
        if (seen_tokens.contains(token)) break;
        seen_tokens.insert(token);
    } while (!token.isEmpty());
    return entries;
}

// ---- identity accounts, salesmen and customers

QString create_firebase_auth_user(const QString& email, const QString& password, const QString& display_name) {
    const QJsonObject request{{QStringLiteral("email"), email},
                              {QStringLiteral("password"), password},
                              {QStringLiteral("displayName"), display_name},
                              {QStringLiteral("returnSecureToken"), true}};
    const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
    // Uses the identity origin and its own pair of messages, unlike the store requests, which take
    // the default texts.
    const Answer answer =
        send("POST", _AUTH_SIGNUP_URL(), &body, SIGNUP_TIMEOUT_MS, firebase_settings().identity_endpoint, kSignUpTexts);
    if (answer.status != 200)
        fail(FirebaseError::Kind::Status, QStringLiteral("Firebase Auth error: ") + error_message(answer), answer.status);
    const QString uid = object_answer(answer).value(QStringLiteral("localId")).toString();
    // A success answer without an id is treated as unreadable, so callers do not receive an empty
    // uid. SalesmanProfile's uid is used as a document id, where an empty one could not address a
    // document.
    if (uid.isEmpty()) fail_unreadable();
    return uid;
}

// Written without a mask under the uid, so a repeated upload replaces the document. Members not
// listed here do not survive, including disabled and disabled_at as set by
// disable_user_in_firestore.
void upload_user_to_firestore(const SalesmanProfile& p) {
    const FieldList fields{{QStringLiteral("uid"), p.uid},
                           {QStringLiteral("username"), p.username},
                           {QStringLiteral("full_name"), p.full_name},
                           {QStringLiteral("email"), p.email},
                           {QStringLiteral("phone"), p.phone},
                           {QStringLiteral("is_salesman"), p.is_salesman},
                           {QStringLiteral("company_code"), p.company_code},
                           {QStringLiteral("company_name"), p.company_name},
                           {QStringLiteral("zone_name"), p.zone_name},
                           {QStringLiteral("area_name"), p.area_name},
                           {QStringLiteral("beat_name"), p.beat_name},
                           {QStringLiteral("uploaded_at"), utc_stamp_now()}};
    _patch_doc(QString::fromLatin1(SALESMAN_COLLECTION), p.uid, fields);
}

void update_user_in_firestore(const SalesmanProfile& profile) { upload_user_to_firestore(profile); }

void disable_user_in_firestore(const QString& uid) {
    const FieldList fields{{QStringLiteral("disabled"), true}, {QStringLiteral("disabled_at"), utc_stamp_now()}};
    // The mask limits the write to these two members, so the rest of the salesman's document
    // stays. Without it the document would be reduced to the two fields.
    patch(masked_address(QString::fromLatin1(SALESMAN_COLLECTION), uid,
                         {QStringLiteral("disabled"), QStringLiteral("disabled_at")}),
          fields, "Firebase update error");
}

void upload_customer_to_firestore(const CustomerUpload& c) {
    // Read once, so that a customer without its own updated_at gets exactly the same stamp in
    // updated_at and uploaded_at.
    const QString now = utc_stamp_now();
    // Customer 42 of company 1000001 is stored as "1000001_cust_42". The code in front keeps equal
    // customer numbers of different companies apart, and a repeated upload overwrites the same
    // document.
    const QString doc_id = c.company_code + QStringLiteral("_cust_") + QString::number(c.customer_id);
    const FieldList fields{{QStringLiteral("customer_id"), c.customer_id},
                           {QStringLiteral("name"), c.name},
                           {QStringLiteral("email"), c.email},
                           {QStringLiteral("phone"), c.phone},
                           {QStringLiteral("address"), c.address},
                           {QStringLiteral("city"), c.city},
                           {QStringLiteral("state"), c.state},
                           {QStringLiteral("gstin"), c.gstin},
                           {QStringLiteral("pan"), c.pan},
                           {QStringLiteral("customer_type"), c.customer_type},
                           {QStringLiteral("beat_name"), c.beat_name},
                           {QStringLiteral("area_name"), c.area_name},
                           {QStringLiteral("zone_name"), c.zone_name},
                           {QStringLiteral("company_code"), c.company_code},
                           {QStringLiteral("company_name"), c.company_name},
                           {QStringLiteral("updated_at"), c.updated_at.isEmpty() ? now : c.updated_at},
                           {QStringLiteral("uploaded_at"), now}};
    _patch_doc(QString::fromLatin1(CUSTOMER_COLLECTION), doc_id, fields);
}

// ---- shared invoices

namespace {
// Shared by upload and fetch, so an amount added here is both written and read back. Missing ones
// are stored as 0.0 and read as 0.
const char* const kInvoiceAmounts[] = {"subtotal", "manual_discount", "additional_charges", "tax",   "cgst",
                                       "sgst",     "igst",            "total",              "paid_amount",
                                       "previous_balance"};

}  // namespace

// Both sides of a share compute the id from the supplier's code and the invoice number. " 1000001
// " and "INV/24 7" give "1000001_INV-24_7"; trimming happens first, since a leftover blank would
// otherwise turn into an underscore.
QString invoice_doc_id(const QString& company_code, const QString& invoice_number) {
    return clean_doc_id(company_code.trimmed() + QLatin1Char('_') + invoice_number.trimmed());
}

// Serialises the items and takes their count, then hands over to the overload that accepts ready
// JSON text.
QString upload_invoice_to_firebase(const QVariantMap& invoice, const QVariantList& items, const QString& company_code,
                                   const QString& customer_name, const QString& company_name) {
    return upload_invoice_to_firebase(invoice, to_json_text(items), qint64(items.size()), company_code, customer_name,
                                      company_name);
}

QString upload_invoice_to_firebase(const QVariantMap& invoice, const QString& items_json, qint64 item_count,
                                   const QString& company_code, const QString& customer_name,
                                   const QString& company_name) {
    // Read once, so uploaded_at and expires_at come from the same moment and lie _INVOICE_TTL_DAYS
    // apart.
    const QDateTime now = clock::now_utc();
    // Trimmed exactly as the fetch trims what the buyer types, so both name the same document.
    const QString number = text_or_empty(invoice, QStringLiteral("invoice_number")).trimmed();
    const QString doc_id = invoice_doc_id(company_code, number);

    FieldList fields{{QStringLiteral("doc_id"), doc_id},
                     {QStringLiteral("company_code"), company_code.trimmed()},
                     {QStringLiteral("company_name"), company_name},
                     {QStringLiteral("customer_name"), customer_name},
                     // The buyer's own partner code and GSTIN, so that the buyer can check the invoice
                     // was made out to it; readers treat both as optional (older senders lack them).
                     {QStringLiteral("customer_orva_code"), text_or_empty(invoice, QStringLiteral("customer_orva_code"))},
                     {QStringLiteral("customer_gstin"), text_or_empty(invoice, QStringLiteral("customer_gstin"))},
                     {QStringLiteral("invoice_number"), number},
                     {QStringLiteral("invoice_date"), date_field_text(invoice.value(QStringLiteral("invoice_date")))},
                     {QStringLiteral("due_date"), date_field_text(invoice.value(QStringLiteral("due_date")))},
                     {QStringLiteral("status"), text_or_empty(invoice, QStringLiteral("status"))},
                     {QStringLiteral("tax_type"), text_or_empty(invoice, QStringLiteral("tax_type"))}};
    // Each amount keeps the number kind the caller supplied, and number_field accepts both kinds
    // on the way back.
    for (const char* amount : kInvoiceAmounts)
        fields.emplace_back(QString::fromLatin1(amount), number_or_zero(invoice, QString::fromLatin1(amount)));
    fields += FieldList{{QStringLiteral("items_json"), items_json},
                        {QStringLiteral("item_count"), item_count},
                        {QStringLiteral("uploaded_at"), utc_stamp(now)},
                        {QStringLiteral("expires_at"), utc_stamp(now.addDays(_INVOICE_TTL_DAYS))},
                        {QStringLiteral("ttl_days"), qint64(_INVOICE_TTL_DAYS)}};
    // A whole-document write replaces an earlier share by itself; deleting first would lose the
    // earlier share whenever the write then fails.
    _patch_doc(QString::fromLatin1(INVOICE_COLLECTION), doc_id, fields);
    return doc_id;
}

bool stamp_expired(const QString& expires_at, const QDateTime& now_utc) {
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    // A stamp that is missing or in another form counts as not expired, so an invoice without a
    // usable expiry stays usable.
    if (!form.match(expires_at).hasMatch()) return false;
    // The first 19 characters are the date and time without the "Z". A text of the right form can
    // still be an impossible date, such as 30 February, which the next check treats as not
    // expired.
    const QDateTime read = QDateTime::fromString(expires_at.left(19), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    if (!read.isValid()) return false;
    // Both sides as UTC, so no daylight-saving rule of this machine takes part.
    return QDateTime(now_utc.date(), now_utc.time(), Qt::UTC) > QDateTime(read.date(), read.time(), Qt::UTC);
}

std::optional<SharedInvoice> fetch_invoice_from_firebase(const QString& supplier_orva_code,
                                                         const QString& invoice_number) {
    // Looks the document up directly by its computed id, with no query. No such document gives an
    // empty result, while network and server failures throw.
    const auto doc =
        _get_doc(QString::fromLatin1(INVOICE_COLLECTION), invoice_doc_id(supplier_orva_code, invoice_number));
    if (!doc) return std::nullopt;
    const QJsonObject fields = fields_of(*doc);
    SharedInvoice out;
    out.expires_at = text_field(fields, QStringLiteral("expires_at"));
    // An expired invoice is still returned in full with this flag set; what to do with it is up to
    // the caller. At exactly the stamped second it is not expired yet, since the comparison is
    // strict.
    out.expired = stamp_expired(out.expires_at, clock::now_utc());
    // Unreadable item text gives an empty list and no error, so the header can still be used.
    out.items = json_list_field(fields, QStringLiteral("items_json"));
    for (const char* name : {"invoice_number", "invoice_date", "due_date", "status", "tax_type", "company_name",
                             "customer_name", "company_code", "uploaded_at", "customer_orva_code", "customer_gstin"})
        out.header.insert(QString::fromLatin1(name), text_field(fields, QString::fromLatin1(name)));
    for (const char* amount : kInvoiceAmounts)
        out.header.insert(QString::fromLatin1(amount), number_field(fields, QString::fromLatin1(amount)));
    out.header.insert(QStringLiteral("expires_at"), out.expires_at);
    return out;
}

// ---- products, masters and schemes

namespace {
// One catalogue write: counted when it succeeds, one error line when it fails; the upload goes on.
bool catalogue_write(UploadResult& result, const char* collection, const QString& company_code, const QString& key,
                     const FieldList& fields, const QString& error_lead) {
    // Only FirebaseError is absorbed, which includes a number too large to encode; other
    // exceptions leave the upload. The id is built from company code and key, so uploading the
    // same item again overwrites its document.
    try {
        _patch_doc(QString::fromLatin1(collection), clean_doc_id(company_code + QLatin1Char('_') + key), fields);
    } catch (const FirebaseError& e) {
        result.errors << error_lead + e.message();
        // Keeps the plain message of the first failure, without the item's name in front, while
        // errors holds one line for each failed item.
        if (result.first_failure.isEmpty()) result.first_failure = e.message();
        return false;
    }
    ++result.uploaded;
    return true;
}
}  // namespace

UploadResult upload_products_to_firebase(const QVariantList& products, const QString& company_code) {
    // One stamp for the whole run, so the products of one upload share the same uploaded_at.
    const QString now = utc_stamp_now();
    UploadResult result;
    for (const QVariant& item : products) {
        const QVariantMap p = item.toMap();
        // Used for messages only. The question mark stands in when the key is absent; a name that
        // is present but null shows as empty.
        const QString shown_name = p.contains(QStringLiteral("name")) ? text_or_empty(p, QStringLiteral("name"))
                                                                      : QStringLiteral("?");
        const QString code = text_or_empty(p, QStringLiteral("code")).trimmed();
        // The code is part of the document id, so a product without one cannot be addressed. It is
        // reported and skipped, and the remaining products go on.
        if (code.isEmpty()) {
            result.errors << QStringLiteral("Product '") + shown_name + QStringLiteral("' has no code — skipped.");
            continue;
        }
        // Stored as JSON text, since _to_firestore_value writes no arrays. A value that is missing
        // or not a list gives an empty list and is stored as "[]" with a count of 0.
        const QVariantList multi_units = p.value(QStringLiteral("multi_units")).toList();
        const QString updated_at = iso_text(p.value(QStringLiteral("updated_at")));
        FieldList fields{{QStringLiteral("company_code"), company_code},
                         {QStringLiteral("name"), text_or_empty(p, QStringLiteral("name"))},
                         {QStringLiteral("code"), code},
                         {QStringLiteral("category_name"), text_or_empty(p, QStringLiteral("category_name"))},
                         {QStringLiteral("base_unit_name"), text_or_empty(p, QStringLiteral("base_unit_name"))},
                         {QStringLiteral("product_company_name"), text_or_empty(p, QStringLiteral("product_company_name"))}};
        for (const char* n : {"sale_rate", "sale_rate_ex_gst", "purchase_rate", "purchase_rate_ex_gst", "mrp"})
            fields.emplace_back(QString::fromLatin1(n), number_or_zero(p, QString::fromLatin1(n)));
        fields += FieldList{{QStringLiteral("hsn_code"), text_or_empty(p, QStringLiteral("hsn_code"))},
                            {QStringLiteral("tax_percentage"), number_or_zero(p, QStringLiteral("tax_percentage"))},
                            {QStringLiteral("opening_stock_qty"), number_or_zero(p, QStringLiteral("opening_stock_qty"))},
                            {QStringLiteral("multi_units_json"),
                             multi_units.isEmpty() ? QStringLiteral("[]") : to_json_text(multi_units)},
                            {QStringLiteral("multi_unit_count"), qint64(multi_units.size())},
                            {QStringLiteral("updated_at"), updated_at.isEmpty() ? now : updated_at},
                            {QStringLiteral("uploaded_at"), now}};
        // A failed product must not reach uploaded_ids, so that the list names only products that
        // were really written.
        if (!catalogue_write(result, PRODUCTS_COLLECTION, company_code, code, fields,
                             QStringLiteral("Product '") + shown_name + QStringLiteral("': ")))
            continue;
        const qint64 id = p.value(QStringLiteral("id")).toLongLong();
        // A product without an id is still counted in uploaded, so that count can be larger than
        // the number of ids.
        if (id != 0) result.uploaded_ids << id;
    }
    return result;
}

UploadResult upload_master_data_to_firebase(const QString& company_code, const QStringList& categories,
                                            const QStringList& units, const QStringList& product_companies,
                                            const QVariantList& tax_rates) {
    const QString now = utc_stamp_now();
    UploadResult result;
    // The success flag of catalogue_write is not needed here: counts and error lines gather in the
    // one result shared by all four kinds, and the label tells them apart in the messages.
    auto write = [&](const char* collection, const char* label, const QString& name, const FieldList& fields) {
        catalogue_write(result, collection, company_code, name, fields,
                        QString::fromLatin1(label) + QStringLiteral(" '") + name + QStringLiteral("': "));
    };
    auto named = [&](const QString& name) {
        return FieldList{{QStringLiteral("company_code"), company_code},
                         {QStringLiteral("name"), name},
                         {QStringLiteral("uploaded_at"), now}};
    };
    // The groups are written one after another, one request for each name, so error lines follow
    // this order. A failed name does not hold back later ones.
    for (const QString& name : categories) write(CATEGORIES_COLLECTION, "Category", name, named(name));
    for (const QString& name : units) write(UNITS_COLLECTION, "Unit", name, named(name));
    for (const QString& name : product_companies)
        write(PRODUCT_COMPANIES_COLLECTION, "ProductCompany", name, named(name));
    for (const QVariant& item : tax_rates) {
        const QVariantMap rate = item.toMap();
        const QString name = text_or_empty(rate, QStringLiteral("name"));
        // Tax rates carry a percentage besides the name, so they build their own field list and do
        // not use named.
        write(TAX_RATES_COLLECTION, "TaxRate", name,
              {{QStringLiteral("company_code"), company_code},
               {QStringLiteral("name"), name},
               {QStringLiteral("percentage"), number_or_zero(rate, QStringLiteral("percentage"))},
               {QStringLiteral("uploaded_at"), now}});
    }
    return result;
}

UploadResult upload_schemes_to_firebase(const QVariantList& schemes, const QString& company_code) {
    const QString now = utc_stamp_now();
    UploadResult result;
    for (const QVariant& item : schemes) {
        const QVariantMap s = item.toMap();
        const QString name = text_or_empty(s, QStringLiteral("name")).trimmed();
        // The trimmed name is the key of the scheme's document, so an empty one is reported and
        // skipped, as with a product without a code.
        if (name.isEmpty()) {
            result.errors << QStringLiteral("Scheme name is empty — skipped.");
            continue;
        }
        // A missing or null flag means active; only an explicit false value switches the scheme
        // off. fetch_schemes_from_firebase applies the same default when the field is absent.
        const QVariant active = s.value(QStringLiteral("is_active"));
        QStringList codes;
        // Codes are stored as texts, so a numeric 101 becomes "101" and the JSON reads ["101"].
        for (const QVariant& code : s.value(QStringLiteral("product_codes")).toList()) codes << code.toString();
        // The default applies only when the key is absent; a key that is present but null is
        // stored as an empty text.
        const QString discount_type = s.contains(QStringLiteral("discount_type"))
                                          ? text_or_empty(s, QStringLiteral("discount_type"))
                                          : QStringLiteral("percentage");
        FieldList fields{
            {QStringLiteral("company_code"), company_code},
            {QStringLiteral("name"), name},
            {QStringLiteral("is_active"), active.isValid() && !active.isNull() ? active.toBool() : true},
            {QStringLiteral("category_name"), text_or_empty(s, QStringLiteral("category_name"))},
            {QStringLiteral("customer_type_name"), text_or_empty(s, QStringLiteral("customer_type_name"))},
            {QStringLiteral("min_invoice_value"), s.value(QStringLiteral("min_invoice_value")).toDouble()},
            {QStringLiteral("discount_type"), discount_type},
            {QStringLiteral("discount_value"), s.value(QStringLiteral("discount_value")).toDouble()},
            {QStringLiteral("product_codes_json"), codes.isEmpty() ? QStringLiteral("[]") : to_json_text(codes)},
            {QStringLiteral("uploaded_at"), now}};
        // Optional for readers: a document without it (an older sender) is a scheme without expiry.
        const QString expiry = text_or_empty(s, QStringLiteral("expiry_date")).trimmed();
        if (!expiry.isEmpty()) fields.emplace_back(QStringLiteral("expiry_date"), expiry);
        catalogue_write(result, SCHEMES_COLLECTION, company_code, name, fields,
                        QStringLiteral("Scheme '") + name + QStringLiteral("': "));
    }
    return result;
}

namespace {
// Downloaded texts are the stored values as text; numbers are doubles whatever kind they were stored as.
void put_texts(QVariantMap& out, const QVariantMap& flat, std::initializer_list<const char*> names) {
    // A name missing from the document gives an invalid variant, whose text is empty, so each
    // requested key is set in the result.
    for (const char* n : names) out.insert(QString::fromLatin1(n), flat.value(QString::fromLatin1(n)).toString());
}
// Reads the typed fields, not the flattened map, because number_field needs the labels to tell an
// integer from a double. A missing number becomes 0.
void put_numbers(QVariantMap& out, const QJsonObject& fields, std::initializer_list<const char*> names) {
    for (const char* n : names) out.insert(QString::fromLatin1(n), number_field(fields, QString::fromLatin1(n)));
}
}  // namespace

QList<QVariantMap> fetch_products_from_firebase(const QString& company_code) {
    QList<QVariantMap> out;
    for (const QJsonObject& doc : query_documents(QString::fromLatin1(PRODUCTS_COLLECTION), company_code)) {
        // Both views of the document are needed: the flattened one for texts of whatever kind, the
        // typed one for numbers and JSON text.
        const QJsonObject fields = fields_of(doc);
        const QVariantMap flat = _extract_fields(doc);
        QVariantMap product;
        put_texts(product, flat, {"name", "code", "category_name", "base_unit_name", "product_company_name", "hsn_code"});
        put_numbers(product, fields,
                    {"sale_rate", "sale_rate_ex_gst", "purchase_rate", "purchase_rate_ex_gst", "mrp", "tax_percentage"});
        // Turns the JSON text written by upload_products_to_firebase back into a list; a document
        // without it yields an empty list.
        product.insert(QStringLiteral("multi_units"), json_list_field(fields, QStringLiteral("multi_units_json")));
        out << product;
    }
    return out;
}

MasterData fetch_master_data_from_firebase(const QString& company_code) {
    // Four queries run one after another. If any of them fails the exception leaves the function,
    // so callers get the full set or nothing.
    MasterData out;
    out.categories = names_of(query_documents(QString::fromLatin1(CATEGORIES_COLLECTION), company_code));
    out.units = names_of(query_documents(QString::fromLatin1(UNITS_COLLECTION), company_code));
    out.product_companies = names_of(query_documents(QString::fromLatin1(PRODUCT_COMPANIES_COLLECTION), company_code));
    for (const QJsonObject& doc : query_documents(QString::fromLatin1(TAX_RATES_COLLECTION), company_code)) {
        const QJsonObject fields = fields_of(doc);
        const QString name = text_field(fields, QStringLiteral("name"));
        // Follows the rule of names_of: a tax rate without a name is dropped.
        if (name.isEmpty()) continue;
        out.tax_rates << QVariantMap{{QStringLiteral("name"), name},
                                     {QStringLiteral("percentage"), number_field(fields, QStringLiteral("percentage"))}};
    }
    return out;
}

QList<QVariantMap> fetch_schemes_from_firebase(const QString& company_code) {
    QList<QVariantMap> out;
    for (const QJsonObject& doc : query_documents(QString::fromLatin1(SCHEMES_COLLECTION), company_code)) {
        const QJsonObject fields = fields_of(doc);
        const QVariantMap flat = _extract_fields(doc);
        QVariantMap scheme;
        put_texts(scheme, flat, {"name", "category_name", "customer_type_name"});
        // Older or partial documents may lack the flag and then count as active.
        scheme.insert(QStringLiteral("is_active"), flat.contains(QStringLiteral("is_active"))
                                                       ? flat.value(QStringLiteral("is_active")).toBool()
                                                       : true);
        put_numbers(scheme, fields, {"min_invoice_value", "discount_value"});
        scheme.insert(QStringLiteral("discount_type"), flat.contains(QStringLiteral("discount_type"))
                                                           ? flat.value(QStringLiteral("discount_type")).toString()
                                                           : QStringLiteral("percentage"));
        scheme.insert(QStringLiteral("product_codes"), json_list_field(fields, QStringLiteral("product_codes_json")));
        // An empty text tells the reader that the scheme has no expiry, since the upload leaves
        // the field out in that case.
        scheme.insert(QStringLiteral("expiry_date"), text_field(fields, QStringLiteral("expiry_date")));
        out << scheme;
    }
    return out;
}

// ---- salesman orders

QList<QVariantMap> fetch_salesman_orders_from_firebase(const QString& company_code) {
    QList<QVariantMap> out;
    for (const QJsonObject& doc : query_documents(QString::fromLatin1(SALESMAN_ORDERS_COLLECTION), company_code)) {
        // This "name" is the document's own path, not a field of the order. Without it there is no
        // id, and the order could not be marked as downloaded later.
        if (!doc.value(QStringLiteral("name")).isString()) continue;
        const QString id = doc_id_of(doc);
        if (id.isEmpty()) continue;
        QVariantMap order;
        const QJsonObject fields = fields_of(doc);
        // Orders may hold nested lists and maps, so each field is decoded to its full depth; the
        // flat decoder would leave those as JSON text.
        for (auto it = fields.begin(); it != fields.end(); ++it) order.insert(it.key(), _from_firestore_val(it.value()));
        // Set after the stored fields, so the document's id wins over any field that is itself
        // called id. This is the value mark_salesman_order_as_downloaded expects.
        order.insert(QStringLiteral("id"), id);
        out << order;
    }
    return out;
}

void mark_salesman_order_as_downloaded(const QString& doc_id, bool downloaded) {
    // The mask names only downloaded, so the order's other fields stay as they are. Passing false
    // sets the flag back, which makes the change reversible.
    const QString address = FIRESTORE_BASE_URL() + QStringLiteral("/salesman_orders/") + enc(doc_id) +
                            QStringLiteral("?updateMask.fieldPaths=downloaded&key=") + enc(API_KEY());
    patch(address, {{QStringLiteral("downloaded"), downloaded}}, "Firebase update error");
}

}  // namespace orva::firebase
