// The audit trail writer. An entry records an action that has already succeeded, so writing it
// never raises: failures go to standard error only.
#pragma once
#include "core/db/models.h"

#include <optional>

namespace orva {

// `user` null writes "System"; company_id null or 0 takes the user's company.
void log_action(const std::optional<User>& user, const QString& action, const QString& module,
                const QString& details, std::optional<qint64> company_id = std::nullopt);
// An actor known only by name: the entry keeps a null user id.
void log_action(const QString& actor, const QString& action, const QString& module, const QString& details,
                std::optional<qint64> company_id = std::nullopt);

}  // namespace orva
