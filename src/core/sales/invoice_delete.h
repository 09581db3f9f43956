// The one delete of sales invoices, used by the invoice list and by every other place that deletes
// one: the lines and the header go, the batch counters get back what the invoice took, the sales order
// it was converted from is open again, payment links to it are released, and an audit entry is written;
// all of one call in one transaction.
#pragma once
#include "core/db/models.h"

#include <QList>
#include <optional>

namespace orva::sales {

// Deletes the company's invoices among `ids` (ids of other companies and missing ones are skipped)
// and returns how many were deleted. Throws database::DbError; then nothing is changed. A user who may
// not delete invoices deletes none, and `refusal` gets the sentence.
int delete_invoices(const QList<qint64>& ids, qint64 company_id, const std::optional<User>& user,
                    QString* refusal = nullptr);


}  // namespace orva::sales
