// A user of a company whose role grants exactly the listed actions on the listed modules, for tests of
// what a user may and may not do.
#pragma once
#include "core/access/auth.h"
#include "core/db/database.h"

#include <QMap>
#include <QStringList>

namespace orva::testing {

// `rights` maps a module key to its actions ("view", "edit", ...); every other module grants nothing.
inline User add_role_user(qint64 company_id, const QString& username, const QMap<QString, QStringList>& rights,
                          const QString& role_name = QStringLiteral("Clerk")) {
    Session s;
    Role role;
    role.name = role_name;
    role.company_id = company_id;
    database::insert(s, role);
    for (auto it = rights.begin(); it != rights.end(); ++it) {
        RolePermission p;
        p.role_id = *role.id;
        p.module_name = it.key();
        const QStringList& a = it.value();
        p.can_view = a.contains("view");
        p.can_create = a.contains("create");
        p.can_edit = a.contains("edit");
        p.can_delete = a.contains("delete");
        p.can_print = a.contains("print");
        p.can_import = a.contains("import");
        p.can_export = a.contains("export");
        p.can_download = a.contains("download");
        p.can_upload = a.contains("upload");
        database::insert(s, p);
    }
    User u;
    u.username = username;
    u.email = username + QStringLiteral("@example.com");
    u.full_name = username;
    u.hashed_password = auth::hash_password(QStringLiteral("secret"));
    u.company_id = company_id;
    u.is_owner = false;
    u.role_id = role.id;
    database::insert(s, u);
    s.commit();
    return u;
}

}  // namespace orva::testing
