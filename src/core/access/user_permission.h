// The permission check: may this user perform this action on this module key?
#pragma once
#include "core/db/models.h"

#include <QString>
#include <vector>

namespace orva {

struct ModuleKey {
    QString key;    // lower case, as stored in RolePermission.module_name
    QString label;  // the row label of the roles page's permission matrix
};

// The 42 module keys in the order of the permission matrix.
const std::vector<ModuleKey>& module_keys();
// The nine actions, each named like its flag without "can_".
const QStringList& permission_actions();

class UserPermission {
public:
    // No answer is cached: every call reads the role's row (or the role) again.
    static bool can(const User* user, const QString& module, const QString& action);
    static bool can(const std::optional<User>& user, const QString& module, const QString& action) {
        return can(user ? &*user : nullptr, module, action);
    }
};

}  // namespace orva
