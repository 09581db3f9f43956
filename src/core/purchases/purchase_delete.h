// The one delete of purchase invoices, used by the purchase invoice list and by every other place
// that deletes one: the lines and the header go, the batch counters lose what the invoice brought
// in, the purchase order it was converted from is open again, payment links to it are released,
// and an audit entry is written; all of one call in one transaction. A delete that would leave a
// batch with more sold than received is refused, or asked about where negative stock billing is on.
#pragma once
#include "core/db/models.h"

#include <QList>
#include <QString>
#include <optional>

namespace orva::purchases {

struct PurchaseDeleteOutcome {
    int deleted = 0;
    // Nothing was deleted because a batch would be left below zero: `refusal` where the company does
    // not allow negative stock billing, `question` where it does and the caller has not confirmed.
    // Both name each such batch and how much of it is sold beyond what would remain.
    QString refusal;
    QString question;
};

// Deletes the company's purchase invoices among `ids` (ids of other companies and missing ones are
// skipped). Each batch their lines received is judged on what the delete would leave, all its
// receipts less all its sales; `oversold_confirmed` lets the delete leave such a batch below zero
// where negative stock billing is allowed (the user answered `question`). Throws database::DbError;
// on a throw, a refusal or a question nothing is changed. A user who may not delete them deletes none
// and gets the sentence as the refusal.
PurchaseDeleteOutcome delete_purchase_invoices(const QList<qint64>& ids, qint64 company_id,
                                               const std::optional<User>& user, bool oversold_confirmed = false);

// Deletes the company's purchase orders among `ids` with their lines; an invoice converted from one
// keeps its lines and loses only the link. Throws database::DbError; then nothing is changed.
int delete_purchase_orders(const QList<qint64>& ids, qint64 company_id, const std::optional<User>& user,
                           QString* refusal = nullptr);


}  // namespace orva::purchases
