// The one delete of purchase invoices, used by the purchase invoice list and by every other place
// that deletes one: the lines and the header go, the batch counters lose what the invoice brought
// in, the purchase order it was converted from is open again, payment links to it are released,
// and an audit entry is written; all of one call in one transaction.
#pragma once
#include "core/db/models.h"

#include <QList>
#include <optional>

namespace orva::purchases {

// Deletes the company's purchase invoices among `ids` (ids of other companies and missing ones are
// skipped) and returns how many were deleted. Throws database::DbError; then nothing is changed. A
// user who may not delete them deletes none, and `refusal` gets the sentence (so for every delete here).
int delete_purchase_invoices(const QList<qint64>& ids, qint64 company_id, const std::optional<User>& user,
                             QString* refusal = nullptr);

// Deletes the company's purchase orders among `ids` with their lines; an invoice converted from one
// keeps its lines and loses only the link. Throws database::DbError; then nothing is changed.
int delete_purchase_orders(const QList<qint64>& ids, qint64 company_id, const std::optional<User>& user,
                           QString* refusal = nullptr);


}  // namespace orva::purchases
