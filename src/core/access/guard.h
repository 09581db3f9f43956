// The one check every write of company data goes through: who acts, with which right, for which company.
#pragma once
#include "core/db/models.h"

#include <QString>
#include <optional>
#include <set>
#include <string>


namespace orva::access {

inline constexpr const char* SIGN_IN_AGAIN = "Please sign in again to make this change.";

struct Acting {
    std::optional<User> user;  // the acting user as the file holds him; set when the write may go on
    QString error;             // the refusal; empty when the write may go on
    explicit operator bool() const { return error.isEmpty(); }
};

// `operation` names the public write that asks (the suite matches these names against the core's
// headers, so every write is seen to come here). The user is read again by id from the file: the
// caller's record is trusted for nothing but its id. Nobody, a user gone from the file, or a user of a
// company other than `company_id` gets SIGN_IN_AGAIN; a user without `action` on `module` gets "You do
// not have permission to <what>.". A role of another company counts as no role.
Acting guard(const char* operation, std::optional<qint64> user_id, std::optional<qint64> company_id,
             const char* module, const char* action, const QString& what);
Acting guard(const char* operation, const std::optional<User>& user, std::optional<qint64> company_id,
             const char* module, const char* action, const QString& what);

// The names of the operations that have asked the guard in this process, so that the suite can
// compare them with the writes the core's headers declare.
std::set<std::string> asked_operations();

// The right of a stored or new record: "edit" when it has an id, "create" otherwise.
inline const char* create_or_edit(bool stored) { return stored ? "edit" : "create"; }

}  // namespace orva::access
