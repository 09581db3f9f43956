/*
 * Saves changes to a user's own account and prepares small pieces of text for showing it. A save
 * checks the typed fields, reads the stored record, checks any password change against it, and
 * writes everything in one update. Because every refusal returns before that update, a wrong
 * password also keeps the new name and e-mail from being saved.
 */
#include "core/access/profile.h"

#include "core/access/auth.h"
#include "core/db/database.h"

#include <QLocale>
#include <cstdio>

namespace orva::profile {

namespace {
// Leaves database_failed false and user empty, which lets a caller tell a refused input from a
// database error.
SaveResult refuse(const QString& message) {
    SaveResult r;
    r.message = message;
    return r;
}
}  // namespace

SaveResult save_profile(qint64 user_id, Id company_id, const QString& full_name, const QString& email,
                        const QString& current_password, const QString& new_password,
                        const QString& confirmation) {
    const QString name = full_name.trimmed();
    const QString mail = email.trimmed();
    if (name.isEmpty()) return refuse(QStringLiteral("Full name is required."));
    if (mail.isEmpty()) return refuse(QStringLiteral("Email is required."));
    // One filled field is enough to ask for a change: with only the confirmation typed, the empty
    // current password still goes to the check against the stored hash.
    const bool change_password = !current_password.isEmpty() || !new_password.isEmpty() || !confirmation.isEmpty();
    try {
        database::Session s;
        auto user = database::get<User>(s, user_id);
        if (!user || user->company_id != company_id) return refuse(QStringLiteral("User not found."));
        if (change_password) {
            // The stored hash, not the one handed over at sign-in: the password may have changed since.
            if (!auth::verify_password(current_password, user->hashed_password))
                return refuse(QStringLiteral("Current password is incorrect."));
            // Five characters are refused and six pass. The new password is not trimmed, so spaces
            // count.
            if (new_password.size() < kMinPasswordLength)
                return refuse(QStringLiteral("New password must be at least 6 characters."));
            if (new_password != confirmation)
                return refuse(QStringLiteral("New password and confirmation do not match."));
            user->hashed_password = auth::hash_password(new_password);
        }
        user->full_name = name;
        user->email = mail;
        database::update(s, *user);
        s.commit();
        SaveResult out;
        out.ok = true;
        database::Session r;
        out.user = database::get<User>(r, user_id);
        // Should the row not be found on reading back, the record just written stands in, so a
        // result with ok set always carries a user.
        if (!out.user) out.user = user;
        return out;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Profile save failed: %s\n", e.what());
        SaveResult out;
        out.database_failed = true;
        out.message = QStringLiteral("The profile could not be saved. Please try again.");
        return out;
    }
}

std::optional<User> stored_user(qint64 user_id) {
    try {
        database::Session s;
        return database::get<User>(s, user_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Profile read failed: %s\n", e.what());
        return std::nullopt;
    }
}

QString member_since_text(const QDateTime& created_at) {
    if (!created_at.isValid()) return QString();
    // The fixed English locale keeps the month name in the same language as the words before it,
    // whatever the system's language.
    return QStringLiteral("Member since ") +
           QLocale(QLocale::English).toString(created_at.date(), QStringLiteral("dd MMMM yyyy"));
}

// "anna" gives "A". Names stored by save_profile are trimmed and never empty, so they do not reach
// the fallback.
QString avatar_letter(const QString& full_name) {
    if (full_name.isEmpty()) return QStringLiteral("U");
    return full_name.left(1).toUpper();
}

}  // namespace orva::profile
