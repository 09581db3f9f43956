// Customer types: the company's classifications of its customers that schemes may target. Their
// list, the save with its unique-name rule, and the delete that customers naming the type refuse.
#pragma once
#include "core/catalog/masters.h"
#include "core/db/models.h"

#include <QString>
#include <optional>
#include <vector>

namespace orva::customer_types {

inline const QString DUPLICATE_NAME = QStringLiteral("A customer type with this name already exists.");

// The company's types whose name contains the search text (trimmed; case-insensitive for ASCII
// letters), in the order they were made.
std::vector<CustomerType> list_types(qint64 company_id, const QString& search = {});
std::optional<CustomerType> read_type(qint64 id, qint64 company_id);

// Adds (no id) or renames a type. The trimmed name is required and unique within the company by
// exact comparison. A rename of a type that has gone saves nothing and says so.
masters::SaveOutcome save_type(std::optional<qint64> id, qint64 company_id, const QString& typed,
                               const std::optional<User>& user);

// Deletes the type unless a customer of the company carries its name; the refusal's message is the
// text of the "Cannot Delete" warning.
masters::DeleteOutcome delete_type(qint64 id, qint64 company_id, const std::optional<User>& user);

}  // namespace orva::customer_types
