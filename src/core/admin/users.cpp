/*
 * Keeps the user accounts of a company and carries its salesmen over to Firebase. save_user checks
 * and stores an account and hands back the typed password; upload_job turns the stored record and
 * that password into a self-contained job, run_upload performs it without touching the database,
 * and store_firebase_uid records the resulting uid. Zones, areas and beats are each kept twice, as
 * a JSON list and as a single id holding its first entry. Non-owners are held to their own rights
 * when they assign a role.
 */
#include "core/admin/users.h"

#include "core/access/auth.h"
#include "core/access/profile.h"
#include "core/access/guard.h"
#include "core/access/user_permission.h"
#include "core/admin/roles.h"
#include "core/db/database.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orva::users {

namespace {

// An empty list gives a null string, not "[]". Ids pass through double, the number type of JSON,
// which is exact up to 2^53.
QString json_ids(const QList<qint64>& ids) {
    if (ids.isEmpty()) return {};
    QJsonArray a;
    for (qint64 id : ids) a.append(double(id));
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

Id first_of(const QList<qint64>& ids) { return ids.isEmpty() ? Id() : Id(ids.front()); }

// Only identifiers of the company's own records are kept, in the order of the list (by name).
template <class R>
QList<qint64> own_ids(Session& s, qint64 company_id, const QList<qint64>& ids) {
    // Walking the company's records instead of the given ids drops unknown, foreign and duplicate
    // ids and sorts by name at once. With 4 named North and 9 named East, {4, 9, 9} becomes {9,
    // 4}, and first_of then picks 9.
    QList<qint64> out;
    if (ids.isEmpty()) return out;
    for (const R& r : database::select<R>(s, QStringLiteral("company_id = ?"), {company_id}, QStringLiteral("name ASC, id ASC")))
        if (ids.contains(*r.id)) out << *r.id;
    return out;
}

// Names come in the order of the ids; an id that is not in the company is passed over.
template <class R>
QStringList names_of(qint64 company_id, const QList<qint64>& ids) {
    QStringList out;
    Session s;
    for (qint64 id : ids)
        if (auto r = database::get_in_company<R>(s, id, company_id)) out << r->name;
    return out;
}

// The list as stored, without the single-field fallback.
QList<qint64> stored_list(const QString& json) {
    // Empty or malformed text parses to a document that is no array, so it gives an empty list;
    // entries that are not numbers are skipped.
    QList<qint64> out;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (doc.isArray())
        for (const auto& v : doc.array())
            if (v.isDouble()) out << qint64(v.toDouble());
    return out;
}

template <class R>
QString territory(qint64 company_id, const QString& json, const Id& single) {
    QStringList names = names_of<R>(company_id, stored_list(json));
    // The single id also steps in when the list has entries but none of them exists any more.
    if (names.isEmpty() && single) names = names_of<R>(company_id, {*single});
    return names.join(QStringLiteral(", "));
}

// Looks at the whole role, since assigning it hands over all its rights at once. Both grids have
// one entry per module key, so the same index means the same module.
bool role_within(const User& actor, qint64 role_id) {
    if (actor.is_owner) return true;
    const roles::Grid wanted = roles::effective_grid(role_id);
    const roles::Grid held = roles::held_grid(actor);
    for (size_t m = 0; m < wanted.size(); ++m)
        for (size_t a = 0; a < 9; ++a)
            if (wanted[m][a] && !held[m][a]) return false;
    return true;
}

}  // namespace

std::vector<User> list_users(qint64 company_id) {
    Session s;
    return database::select<User>(s, QStringLiteral("company_id = ?"), {company_id}, QStringLiteral("username ASC"));
}

Outcome save_user(qint64 actor_id, qint64 company_id, std::optional<qint64> user_id, const UserInput& in) {
    const QString username = in.username.trimmed();
    const QString full_name = in.full_name.trimmed();
    const QString email = in.email.trimmed();
    // Spaces around the password are not part of it, and the minimum length is counted without
    // them. On an edit, a blank password means keep the present one.
    const QString password = in.password.trimmed();
    if (username.isEmpty() || full_name.isEmpty() || email.isEmpty())
        return {false, QStringLiteral("Username, Full Name, and Email are required."), {}, {}};
    if (!user_id && password.isEmpty()) return {false, QStringLiteral("Password is required for a new user."), {}, {}};
    if (!password.isEmpty() && password.size() < profile::kMinPasswordLength)
        return {false, QString::fromLatin1(SHORT_PASSWORD), {}, {}};

    Session s;
    const auto acting = access::guard("save_user", actor_id, company_id, "users", access::create_or_edit(bool(user_id)),
                                      QStringLiteral("make this change"));
    if (!acting) return {false, acting.error, {}, {}};
    const auto& actor = acting.user;

    // An edit starts from the stored record, so what the form does not carry, such as
    // firebase_uid, survives the save.
    User user;
    if (user_id) {
        auto stored = database::get_in_company<User>(s, *user_id, company_id);
        if (!stored) return {false, QStringLiteral("This user no longer exists."), {}, {}};
        user = *stored;
        const bool self = *user.id == *actor->id;
        if (user.is_owner && !actor->is_owner) return {false, QString::fromLatin1(OWNER_ONLY), {}, {}};
        // A user may set his own password here, and an owner anyone's; nobody else may set a
        // password for another user.
        if (!password.isEmpty() && !self && !actor->is_owner)
            return {false, QString::fromLatin1(PASSWORD_OWNER_ONLY), {}, {}};
        // Stops a user from changing his own rights by switching roles. An owner is exempt because
        // his role is left untouched below.
        if (self && !user.is_owner && in.role_id != user.role_id) return {false, QString::fromLatin1(OWN_ROLE), {}, {}};
    } else {
        user.company_id = company_id;
        user.is_owner = false;
    }

    // Usernames are unique across all companies, as the query has no company filter. A new user
    // binds NULL: "id IS NOT NULL" holds for each row, where "id <> NULL" would match none and let
    // duplicates through. An existing user binds his id and so does not collide with himself.
    if (database::count<User>(s, QStringLiteral("username = ? AND id IS NOT ?"),
                              {username, user.id ? QVariant(qlonglong(*user.id)) : QVariant(QMetaType(QMetaType::LongLong))}) > 0)
        return {false, QStringLiteral("Username is already taken."), {}, {}};

    if (!user.is_owner) {
        std::optional<qint64> role = in.role_id;
        // A role that was deleted or belongs to another company is treated as no role.
        if (role && !database::get_in_company<Role>(s, *role, company_id)) role.reset();
        // Only a new assignment is measured against the actor's rights, so he can still correct
        // the phone number of a user whose unchanged role exceeds his own.
        if (role != user.role_id || !user.id) {
            if (role && !role_within(*actor, *role)) return {false, QString::fromLatin1(ROLE_NOT_HELD), {}, {}};
        }
        user.role_id = role;
    }
    // An owner's username is fixed.
    if (!user.is_owner || !user.id) user.username = username;
    user.full_name = full_name;
    user.email = email;
    user.phone = in.phone.trimmed().isEmpty() ? QString() : in.phone.trimmed();
    user.is_salesman = in.is_salesman;
    const QList<qint64> zones = own_ids<Zone>(s, company_id, in.zone_ids);
    const QList<qint64> areas = own_ids<Area>(s, company_id, in.area_ids);
    const QList<qint64> beats = own_ids<Beat>(s, company_id, in.beat_ids);
    // The list and the single id are written from the same filtered ids, so they agree with each
    // other after each save.
    user.zone_ids = json_ids(zones);
    user.area_ids = json_ids(areas);
    user.beat_ids = json_ids(beats);
    user.zone_id = first_of(zones);
    user.area_id = first_of(areas);
    user.beat_id = first_of(beats);
    if (!password.isEmpty()) user.hashed_password = auth::hash_password(password);
    database::save(s, user);
    s.commit();
    // Only the hash is stored, so this is the last place where the plain password is available for
    // upload_job.
    return {true, {}, user.id, password};
}

DeleteOutcome delete_user(qint64 actor_id, qint64 company_id, qint64 user_id) {
    Session s;
    const auto acting = access::guard("delete_user", actor_id, company_id, "users", "delete", QStringLiteral("make this change"));
    if (!acting) return {false, acting.error, {}};
    const auto& actor = acting.user;
    const auto user = database::get_in_company<User>(s, user_id, company_id);
    // A user who is already gone counts as deleted, with no uid to return.
    if (!user) return {true, {}, {}};
    // Holds for owners acting on owners too, so an owner account cannot be removed by this route.
    if (user->is_owner) return {false, QStringLiteral("An owner's account cannot be deleted."), {}};
    if (*user->id == *actor->id) return {false, QStringLiteral("You cannot delete your own account."), {}};
    database::remove<User>(s, user_id);
    s.commit();
    // The uid comes from the copy loaded before the removal, as the row no longer exists.
    return {true, {}, user->firebase_uid};
}

// Gives nothing when there is nothing to upload: the user is missing or no salesman, the company
// has no code from a registration, or there is neither a uid nor a password to create an account
// with.
std::optional<UploadJob> upload_job(qint64 company_id, qint64 user_id, const QString& password) {
    Session s;
    const auto user = database::get_in_company<User>(s, user_id, company_id);
    if (!user || !user->is_salesman) return std::nullopt;
    const auto company = database::get<Company>(s, company_id);
    if (!company || company->company_code.trimmed().isEmpty()) return std::nullopt;
    const QString pw = password.trimmed();
    if (user->firebase_uid.isEmpty() && pw.isEmpty()) return std::nullopt;
    UploadJob job;
    job.user_id = user_id;
    job.password = pw;
    // True only for an account that already exists; for a new one the password goes into its
    // creation in run_upload.
    job.password_changed = !user->firebase_uid.isEmpty() && !pw.isEmpty();
    auto& p = job.profile;
    p.uid = user->firebase_uid;
    p.username = user->username;
    p.full_name = user->full_name;
    p.email = user->email;
    p.phone = user->phone;
    p.is_salesman = user->is_salesman;
    p.company_code = company->company_code.trimmed();
    p.company_name = company->name;
    p.zone_name = territory<Zone>(company_id, user->zone_ids, user->zone_id);
    p.area_name = territory<Area>(company_id, user->area_ids, user->area_id);
    p.beat_name = territory<Beat>(company_id, user->beat_ids, user->beat_id);
    return job;
}

QString run_upload(const UploadJob& job, const std::function<void(const QString&)>& account_created) {
    firebase::SalesmanProfile profile = job.profile;
    if (profile.uid.isEmpty()) {
        profile.uid = firebase::create_firebase_auth_user(profile.email, job.password, profile.full_name);
        // Reported before the profile upload, so that the uid can be stored even if that upload
        // fails. A later job then carries the uid and takes the update branch instead of creating
        // a second account.
        if (account_created) account_created(profile.uid);
        firebase::upload_user_to_firestore(profile);
    } else {
        firebase::update_user_in_firestore(profile);
    }
    return profile.uid;
}

// Needs the upload right on users, not the edit right. The record is read afresh, so edits saved
// while the upload ran are kept and only the uid changes.
bool store_firebase_uid(qint64 actor_id, qint64 company_id, qint64 user_id, const QString& uid) {
    if (!access::guard("store_firebase_uid", actor_id, company_id, "users", "upload", QStringLiteral("make this change")))
        return false;
    Session s;

    auto user = database::get_in_company<User>(s, user_id, company_id);
    if (!user) return false;
    user->firebase_uid = uid;
    database::update(s, *user);
    s.commit();
    return true;
}

bool salesman_order_allowed(qint64 company_id, const QVariantMap& order) {
    Session s;
    const QString uid = order.value(QStringLiteral("salesman_uid")).toString().trimmed();
    // A uid settles the matter alone: if it matches no salesman of the company the order is
    // refused, even when the email would match.
    if (!uid.isEmpty())
        return database::count<User>(s, QStringLiteral("company_id = ? AND is_salesman = 1 AND firebase_uid = ?"),
                                     {company_id, uid}) > 0;
    const QString email = order.value(QStringLiteral("salesman_email")).toString().trimmed();
    // An order that names no salesman is refused. Otherwise the email is compared without regard
    // to case, which SQLite's lower() does for ASCII letters only.
    if (email.isEmpty()) return false;
    return database::count<User>(s, QStringLiteral("company_id = ? AND is_salesman = 1 AND lower(email) = lower(?)"),
                                 {company_id, email}) > 0;
}

// These three take the ids as given and, unlike territory(), have no single id to fall back on.
QStringList zone_names(qint64 company_id, const QList<qint64>& ids) { return names_of<Zone>(company_id, ids); }
QStringList area_names(qint64 company_id, const QList<qint64>& ids) { return names_of<Area>(company_id, ids); }
QStringList beat_names(qint64 company_id, const QList<qint64>& ids) { return names_of<Beat>(company_id, ids); }

}  // namespace orva::users
