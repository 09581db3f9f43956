// Sign-in accounts of a company: the save and delete rules (who may change whom), the salesman's
// cloud account and profile, and the check that keeps a removed salesman's orders out.
#pragma once
#include "core/cloud/firebase_service.h"
#include "core/db/models.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

namespace orva::users {

// What the user dialog gathered.
struct UserInput {
    QString username;
    QString full_name;
    QString email;
    QString phone;
    QString password;  // empty: keep the stored one
    bool is_salesman = false;
    std::optional<qint64> role_id;
    QList<qint64> zone_ids;
    QList<qint64> area_ids;
    QList<qint64> beat_ids;
};

struct Outcome {
    bool saved = false;
    QString error;
    std::optional<qint64> id;
    QString password;  // the typed password when one was typed
};

inline constexpr const char* NOT_SIGNED_IN = "Please sign in again to make this change.";
inline constexpr const char* NO_RIGHT = "You do not have permission to make this change.";
inline constexpr const char* OWNER_ONLY = "Only an owner can edit an owner's account.";
inline constexpr const char* PASSWORD_OWNER_ONLY = "Only an owner can change another user's password.";
inline constexpr const char* OWN_ROLE = "You cannot change your own role.";
inline constexpr const char* ROLE_NOT_HELD = "You cannot assign a role with rights you do not hold yourself.";
inline constexpr const char* SHORT_PASSWORD = "Password must be at least 6 characters.";

// The company's users ordered by username.
std::vector<User> list_users(qint64 company_id);

// Checks and writes one user in one transaction; a new user belongs to the company and is no owner.
// The actor is read again from the database: he needs "create" or "edit" on users; only owners edit
// owner accounts and other users' passwords; nobody changes his own role; a role is assigned only
// when the actor holds every right it grants.
Outcome save_user(qint64 actor_id, qint64 company_id, std::optional<qint64> user_id, const UserInput& input);

struct DeleteOutcome {
    bool deleted = false;
    QString error;
    QString firebase_uid;  // the removed salesman's cloud account, to be disabled
};
// Deletes a user of the company (never an owner, never the actor himself).
DeleteOutcome delete_user(qint64 actor_id, qint64 company_id, qint64 user_id);

// Everything a cloud upload of one user needs, gathered on the interface thread.
struct UploadJob {
    qint64 user_id = 0;
    firebase::SalesmanProfile profile;  // uid empty when the user has no account yet
    QString password;                   // for a new account
    bool password_changed = false;      // a new password typed for a user who has an account
};
// The job of a salesman of a company that has a cloud code; nothing for anyone else or when the user
// is gone. The user needs an account already or a password for a new one.
std::optional<UploadJob> upload_job(qint64 company_id, qint64 user_id, const QString& password);

// The worker's body: creates the account when the job has none (reporting its identifier at once
// through `account_created`, so a failed profile write is retried alone), then writes the profile.
// Returns the account identifier; throws firebase::FirebaseError.
QString run_upload(const UploadJob& job, const std::function<void(const QString&)>& account_created);

// Stores the cloud account identifier on the user of the company; false when the user is gone or the
// actor (read again from the file) lacks "upload" on users.
bool store_firebase_uid(qint64 actor_id, qint64 company_id, qint64 user_id, const QString& uid);

// True when a salesman order names a salesman who is still a salesman of the company: by the account
// identifier the order carries ("salesman_uid"), else by its e-mail ("salesman_email").
bool salesman_order_allowed(qint64 company_id, const QVariantMap& order);

// The names of the records behind identifiers, skipping the missing ones.
QStringList zone_names(qint64 company_id, const QList<qint64>& ids);
QStringList area_names(qint64 company_id, const QList<qint64>& ids);
QStringList beat_names(qint64 company_id, const QList<qint64>& ids);

}  // namespace orva::users
