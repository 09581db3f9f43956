/*
 * Decides whether a user may make a write to company data, judging by the user and role read from
 * the database at that moment. Both overloads end in the same check, which returns either the
 * stored user or a refusal text. Each call also leaves its operation name in a process-wide set
 * guarded by a mutex.
 */
#include "core/access/guard.h"

#include "core/access/user_permission.h"
#include "core/db/database.h"

#include <QMutex>
#include <cstdio>

namespace orva::access {

namespace {
QMutex asked_mutex;
std::set<std::string>& asked() {
    static std::set<std::string> names;
    return names;
}
}  // namespace

std::set<std::string> asked_operations() {
    QMutexLocker lock(&asked_mutex);
    return asked();
}

Acting guard(const char* operation, std::optional<qint64> user_id, std::optional<qint64> company_id,
             const char* module, const char* action, const QString& what) {
    {
        QMutexLocker lock(&asked_mutex);
        asked().insert(operation);
    }
    // A fresh Acting converts to true because its error is empty, so every path that refuses must
    // fill the error before returning.
    Acting out;
    try {

        Session s;
        std::optional<User> stored;
        if (user_id && *user_id > 0) stored = database::get<User>(s, *user_id);
        // A company missing on either side refuses, so two missing ones never pass as a match.
        if (!stored || !company_id || !stored->company_id || *stored->company_id != *company_id) {
            out.error = QString::fromLatin1(SIGN_IN_AGAIN);
            return out;
        }
        if (!stored->is_owner && stored->role_id) {
            // Clearing the role changes only this copy, which is also the one handed back in
            // out.user; the database row stays as it is.
            const auto role = database::get<Role>(s, *stored->role_id);
            if (!role || role->company_id != stored->company_id) stored->role_id.reset();
        }
        if (!UserPermission::can(&*stored, QString::fromLatin1(module), QString::fromLatin1(action))) {
            out.error = QStringLiteral("You do not have permission to %1.").arg(what);
            return out;
        }
        out.user = std::move(stored);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error checking the acting user of %s: %s\n", operation, e.what());
        out.error = QString::fromLatin1(SIGN_IN_AGAIN);
    }
    return out;
}

Acting guard(const char* operation, const std::optional<User>& user, std::optional<qint64> company_id,
             const char* module, const char* action, const QString& what) {
    return guard(operation, user ? user->id : std::nullopt, company_id, module, action, what);
}

}  // namespace orva::access
