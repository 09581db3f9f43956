// The signed-in user's own account: name, e-mail and password changes, checked against the stored
// record at the moment of the change.
#pragma once
#include "core/db/models.h"

#include <QString>
#include <optional>

namespace orva::profile {

struct SaveResult {
    bool ok = false;
    QString message;           // the refusal when !ok
    bool database_failed = false;
    std::optional<User> user;  // the stored record, read back after a successful save
};

// Leaving all three password texts empty keeps the password. The user is read within the signed-in
// user's company (`company_id` as the signed-in record holds it); a user of another company reads as
// not found and nothing is written.
SaveResult save_profile(qint64 user_id, Id company_id, const QString& full_name, const QString& email,
                        const QString& current_password, const QString& new_password,
                        const QString& confirmation);

// The stored record of a user, or nothing (also when the database cannot be read).
std::optional<User> stored_user(qint64 user_id);

// "Member since 05 March 2026" from the stored creation time as stored; empty without one.
QString member_since_text(const QDateTime& created_at);
// The avatar's letter: the full name's first character in upper case, "U" for an empty name.
QString avatar_letter(const QString& full_name);

inline constexpr int kMinPasswordLength = 6;

}  // namespace orva::profile
