/*
 * Stores audit entries, one AuditLog row per call. The two log_action() overloads settle the
 * actor's name, user id and company, then hand them to write_entry(), which opens a session of its
 * own and commits it, so the caller passes no session and has nothing to commit for the entry.
 */
#include "core/common/audit.h"

#include "core/db/database.h"

#include <cstdio>

namespace orva {
namespace {
void write_entry(Id user_id, const QString& username, const QString& action, const QString& module,
                 const QString& details, Id company_id) {
    try {
        Session s;
        AuditLog entry;
        entry.user_id = user_id;
        entry.username = username;
        entry.action = action;
        entry.module = module;
        entry.details = details;
        entry.company_id = company_id;
        database::insert(s, entry);
        s.commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Failed to write audit log: %s\n", e.what());
    }
}

// Folds 0 and null into null, so "no company" has a single form: 0 gives null, 7 stays 7.
Id given(std::optional<qint64> company_id) {
    if (company_id && *company_id != 0) return company_id;
    return std::nullopt;
}
}  // namespace

void log_action(const std::optional<User>& user, const QString& action, const QString& module,
                const QString& details, std::optional<qint64> company_id) {
    Id user_id;
    QString name = QStringLiteral("System");
    Id company = given(company_id);
    if (user) {
        user_id = user->id;
        // Username first, then full name; a user with neither is written as "System" but keeps the
        // user id.
        if (!user->username.isEmpty()) name = user->username;
        else if (!user->full_name.isEmpty()) name = user->full_name;
        // A company passed by the caller wins; the user's own only fills the gap.
        if (!company && user->company_id) company = user->company_id;
    }
    write_entry(user_id, name, action, module, details, company);
}

void log_action(const QString& actor, const QString& action, const QString& module, const QString& details,
                std::optional<qint64> company_id) {
    write_entry(std::nullopt, actor.isEmpty() ? QStringLiteral("System") : actor, action, module, details,
                given(company_id));
}

}  // namespace orva
