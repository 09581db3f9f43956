// Roles of a company: the permission grid of one role, its save in one transaction, its delete, and
// the rules that keep a user from raising his own rights through a role.
#pragma once
#include "core/db/models.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace orva::roles {

// The nine action flags of one module, in the order of permission_actions().
using Flags = std::array<bool, 9>;
// One entry per module key, in the order of module_keys().
using Grid = std::vector<Flags>;

Grid empty_grid();
Flags flags_of(const Role& role);
Flags flags_of(const RolePermission& row);

// The role's rights as the permission check reads them: each module's own row, or the role-wide
// flags for a module without one. Throws database::DbError.
Grid effective_grid(qint64 role_id);

// What the actor holds himself, module by module (an owner holds everything).
Grid held_grid(const User& actor);

// "View, Print" from the role-wide flags; "No Access" when none is set.
QString access_text(const Role& role);

// The company's roles ordered by name.
std::vector<Role> list_roles(qint64 company_id);

struct Outcome {
    bool saved = false;
    QString error;  // the refusal, for the dialog's error line or a message box
    std::optional<qint64> id;
};

// Refusal texts.
inline constexpr const char* NOT_SIGNED_IN = "Please sign in again to make this change.";
inline constexpr const char* NO_RIGHT = "You do not have permission to make this change.";
inline constexpr const char* OWN_ROLE = "You cannot edit your own role.";
inline constexpr const char* ROLE_GONE = "This role no longer exists.";
// "You cannot grant a right you do not hold yourself (Users: Edit)."
QString grant_refusal(int module, int action);

// Checks what the actor (read again from the database) may do to a role, before anything is written:
// the create or edit right on roles, nobody but an owner edits his own role, and no right the actor
// lacks is newly granted. Empty when allowed.
QString check_role_change(qint64 actor_id, qint64 company_id, std::optional<qint64> role_id, const Grid& grid);

// Writes the role, its role-wide flags (each the OR over the modules) and one permission row per
// module, replacing its old rows, in one transaction. A new role belongs to the company.
Outcome save_role(qint64 actor_id, qint64 company_id, std::optional<qint64> role_id, const QString& name,
                  const Grid& grid);

// Deletes the role of the company with its rows; a missing role is no error. Needs the delete right on
// roles, and nobody but an owner deletes his own role.
Outcome delete_role(qint64 actor_id, qint64 company_id, qint64 role_id);

}  // namespace orva::roles
