/*
 * Words the audit entry of a saved record and passes it to log_action(), with one flag choosing
 * both the action and the sentence's ending.
 */
#include "core/common/record_save.h"

#include "core/common/audit.h"

namespace orva::record_save {

void log_saved(const std::optional<User>& user, bool updated, const QString& module, const QString& what,
               qint64 company_id) {
    log_action(user, updated ? QStringLiteral("Update") : QStringLiteral("Create"), module,
               what + (updated ? QStringLiteral(" was updated successfully.") : QStringLiteral(" was created successfully.")),
               company_id);
}

}  // namespace orva::record_save
