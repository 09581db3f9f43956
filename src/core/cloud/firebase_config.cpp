/*
 * Keeps one process-wide copy of the cloud settings behind a mutex and builds the service
 * addresses from it. The copy is filled from the platform store on first use, replaced by
 * set_firebase_settings and emptied by reload_firebase_settings. Readers receive their own copy,
 * so a later change does not alter one already handed out.
 */
#include "core/cloud/firebase_config.h"

#include <QSettings>
#include <QUrl>
#include <mutex>
#include <optional>

namespace orva::firebase {
namespace {
std::mutex g_mutex;
std::optional<FirebaseSettings> g_settings;

QString origin(QString text) {
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('/'))) text.chop(1);
    return text;
}
}  // namespace

FirebaseSettings load_firebase_settings() {
    QSettings store(QStringLiteral("OrvaSystem"), QStringLiteral("Firebase"));
    FirebaseSettings s;
    s.project_id = store.value(QStringLiteral("project_id")).toString().trimmed();
    s.api_key = store.value(QStringLiteral("api_key")).toString().trimmed();
    s.firestore_endpoint = store.value(QStringLiteral("firestore_endpoint")).toString();
    s.identity_endpoint = store.value(QStringLiteral("identity_endpoint")).toString();
    return s;
}

FirebaseSettings firebase_settings() {
    std::lock_guard lock(g_mutex);
    if (!g_settings) g_settings = load_firebase_settings();
    // Cleaning works on the copy, so endpoints set by set_firebase_settings are normalised too.
    FirebaseSettings s = *g_settings;
    s.firestore_endpoint = origin(s.firestore_endpoint);
    s.identity_endpoint = origin(s.identity_endpoint);
    return s;
}

void set_firebase_settings(const FirebaseSettings& settings) {
    std::lock_guard lock(g_mutex);
    g_settings = settings;
}

void reload_firebase_settings() {
    std::lock_guard lock(g_mutex);
    g_settings.reset();
}

QString PROJECT_ID() { return firebase_settings().project_id; }
QString API_KEY() { return firebase_settings().api_key; }

QString FIRESTORE_BASE_URL() {
    // One snapshot supplies both origin and project, so they belong to the same settings.
    const FirebaseSettings s = firebase_settings();
    return s.firestore_endpoint + QStringLiteral("/v1/projects/") +
           QString::fromLatin1(QUrl::toPercentEncoding(s.project_id)) + QStringLiteral("/databases/(default)/documents");
}

QString _AUTH_SIGNUP_URL() {
    const FirebaseSettings s = firebase_settings();
    return s.identity_endpoint + QStringLiteral("/v1/accounts:signUp?key=") +
           QString::fromLatin1(QUrl::toPercentEncoding(s.api_key));
}

}  // namespace orva::firebase
