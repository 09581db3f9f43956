// The REST client of the cloud document store and identity service: the company directory, salesman
// accounts and profiles, customers, shared invoices, the catalogue and the salesman app's orders.
// Every call blocks its thread until the answer or the time-out; callers on the interface thread
// disable their buttons meanwhile, longer work calls it from a worker thread.
#pragma once
#include "core/cloud/firebase_config.h"
#include "core/db/models.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <stdexcept>
#include <utility>

namespace orva::firebase {

// Every failure of the client. message() is meant for the user and reaches him unchanged.
class FirebaseError : public std::runtime_error {
public:
    enum class Kind {
        NoConnection,  // the service could not be reached
        TimedOut,      // connected, but the answer did not come in time
        Status,        // the service answered with a status outside the successes
        BadAnswer,     // a success status whose body is not the JSON expected
        Transport,     // any other failure of the HTTP client
        NotConfigured,  // the settings do not name a usable service
        Conflict        // registration found its code or id taken
    };
    FirebaseError(Kind kind, const QString& message, int status = 0);
    Kind kind() const { return kind_; }
    int status() const { return status_; }
    QString message() const { return message_; }

private:
    Kind kind_;
    int status_;
    QString message_;
};

// The two messages of an unreachable service and a late answer.
inline constexpr const char* NO_CONNECTION_MESSAGE = "No internet connection. Please check your network.";
inline constexpr const char* TIMED_OUT_MESSAGE = "Firebase request timed out. Please try again.";

// Time-outs in milliseconds; each bounds the connection set-up and, separately, each wait for data.
inline constexpr int READ_TIMEOUT_MS = 8000;
inline constexpr int DELETE_TIMEOUT_MS = 8000;
inline constexpr int WRITE_TIMEOUT_MS = 10000;
inline constexpr int SIGNUP_TIMEOUT_MS = 10000;
inline constexpr int LIST_TIMEOUT_MS = 20000;
inline constexpr int QUERY_TIMEOUT_MS = 30000;
// Tests shorten every time-out by this factor (1.0 outside tests).
void set_timeout_scale_for_tests(double scale);

inline constexpr int _INVOICE_TTL_DAYS = 3;
inline constexpr int QUERY_LIMIT = 10000;
inline constexpr const char* APP_VERSION = "1.4.0";

// A flat document body in the order its fields are written.
using FieldList = QList<std::pair<QString, QVariant>>;

// ---- value encoding and transport

// UTC time stamp text "%Y-%m-%dT%H:%M:%SZ" of the given naive UTC time, or of now.
QString utc_stamp(const QDateTime& utc);
QString utc_stamp_now();
// "YYYY-MM-DD HH:MM:SS", with ".ffffff" only when the time has a fraction of a second.
QString datetime_text(const QDateTime& dt);
// A stored date-time text in ISO form: "2024-05-01 10:20:30.000000" -> "2024-05-01T10:20:30"; the
// fraction stays when it is not zero. Empty for none.
QString iso_of_stored_time(const QVariant& raw);
// Joins nothing; turns "/" into "-" and " " into "_".
QString clean_doc_id(QString id);
// The id of the shared document of a seller's invoice: the seller's company code and the number.
QString invoice_doc_id(const QString& company_code, const QString& invoice_number);
// Standard JSON text of a list or map; date-times among the values are written as their text.
QString to_json_text(const QVariant& value);

QJsonObject _to_firestore_value(const QVariant& value);
QByteArray _build_document(const FieldList& fields);
QString _doc_url(const QString& collection, const QString& doc_id);
std::optional<QJsonObject> _get_doc(const QString& collection, const QString& doc_id);
void _patch_doc(const QString& collection, const QString& doc_id, const FieldList& fields);
void _delete_doc(const QString& collection, const QString& doc_id);
QList<QJsonObject> _query_by_company_code(const QString& collection, const QString& company_code);
QVariantMap _extract_fields(const QJsonObject& doc);
QVariant _from_firestore_val(const QJsonValue& value);
// Last "/"-separated segment of a document's "name".
QString doc_id_of(const QJsonObject& doc);

// ---- company registration and directory

QString _random_suffix(int length = 6);
QString generate_company_code();
QString generate_registration_id();
// Both answer false on any failure.
bool check_registration_exists(const QString& registration_id);
bool check_company_code_taken(const QString& company_code);

// The public profile written under the registration id and the company code.
struct CompanyProfile {
    QString company_code;
    QString user_email;
    QString company_name;
    QString registration_id;
    QString address;
    QString city;
    QString state;
    QString pin_code;
    QString country = QStringLiteral("India");
    QString phone;
    QString mobile;
    QString email;
    QString website;
    QString gstin;
    QString pan;
    QString logo_base64;
};
// The profile of a company record; "India" for an empty country.
CompanyProfile company_profile(const Company& company, const QString& user_email = {});

// Returns (registration id, company code).
std::pair<QString, QString> register_company_in_firebase(const CompanyProfile& profile);
void update_company_in_firebase(const CompanyProfile& profile);
std::optional<QVariantMap> fetch_company_by_code(const QString& company_code);
QList<QVariantMap> fetch_all_companies_from_firebase();

// ---- identity accounts, salesmen and customers

QString create_firebase_auth_user(const QString& email, const QString& password, const QString& display_name = {});

struct SalesmanProfile {
    QString uid;
    QString username;
    QString full_name;
    QString email;
    QString phone;
    bool is_salesman = false;
    QString company_code;
    QString company_name;
    QString zone_name;  // names joined by ", "
    QString area_name;
    QString beat_name;
};
void upload_user_to_firestore(const SalesmanProfile& profile);
void update_user_in_firestore(const SalesmanProfile& profile);
// Marks the profile salesmen/{uid} as disabled (fields `disabled` and `disabled_at` only), so the
// salesman app refuses the account. The identity account itself needs credentials this client lacks.
void disable_user_in_firestore(const QString& uid);

struct CustomerUpload {
    qint64 customer_id = 0;
    QString name;
    QString email;
    QString phone;
    QString address;
    QString city;
    QString state;
    QString gstin;
    QString pan;
    QString customer_type;
    QString beat_name;
    QString area_name;
    QString zone_name;
    QString company_code;
    QString company_name;
    QString updated_at;  // the record's last change; the write's time stamp when empty
};
void upload_customer_to_firestore(const CustomerUpload& customer);

// ---- shared invoices

// Returns the document identifier.
QString upload_invoice_to_firebase(const QVariantMap& invoice, const QVariantList& items, const QString& company_code,
                                   const QString& customer_name = {}, const QString& company_name = {});
// The same with the item list already written as its JSON text (whose member order the caller keeps).
QString upload_invoice_to_firebase(const QVariantMap& invoice, const QString& items_json, qint64 item_count,
                                   const QString& company_code, const QString& customer_name,
                                   const QString& company_name);

struct SharedInvoice {
    // Besides the invoice's own fields, the buyer's "customer_orva_code" and "customer_gstin" as the
    // seller keeps them; "" from an older sender that did not write them.
    QVariantMap header;
    QVariantList items;
    QString expires_at;
    bool expired = false;
};
std::optional<SharedInvoice> fetch_invoice_from_firebase(const QString& supplier_orva_code,
                                                         const QString& invoice_number);
// True when the stamp has exactly the form of utc_stamp and now (UTC) is later than it.
bool stamp_expired(const QString& expires_at, const QDateTime& now_utc);

// ---- products, masters and schemes

struct UploadResult {
    int uploaded = 0;
    QList<qint64> uploaded_ids;  // products only
    QStringList errors;          // one complete line per record that was not written
    QString first_failure;       // the client's message of the first failed write, empty when none
};
UploadResult upload_products_to_firebase(const QVariantList& products, const QString& company_code);
UploadResult upload_master_data_to_firebase(const QString& company_code, const QStringList& categories,
                                            const QStringList& units, const QStringList& product_companies,
                                            const QVariantList& tax_rates);
// A scheme map's `expiry_date` ("YYYY-MM-DD") is written only when it has one; the fetch gives ""
// for a document without it, which means no expiry.
UploadResult upload_schemes_to_firebase(const QVariantList& schemes, const QString& company_code);

struct MasterData {
    QStringList categories;
    QStringList units;
    QStringList product_companies;
    QList<QVariantMap> tax_rates;  // name, percentage
};
QList<QVariantMap> fetch_products_from_firebase(const QString& company_code);
MasterData fetch_master_data_from_firebase(const QString& company_code);
QList<QVariantMap> fetch_schemes_from_firebase(const QString& company_code);

// ---- salesman orders

QList<QVariantMap> fetch_salesman_orders_from_firebase(const QString& company_code);
void mark_salesman_order_as_downloaded(const QString& doc_id, bool downloaded = true);

}  // namespace orva::firebase
