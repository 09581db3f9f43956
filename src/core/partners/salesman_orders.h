// Orders that the company's salesmen enter in the companion app, taken over as local sales orders:
// the list order, the checks of each order, the sales order written in one transaction, and the
// cloud document marked as downloaded afterwards.
#pragma once
#include "core/db/models.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace orva::partners {

inline constexpr const char* ORVA_FORCE_SOURCE = "Orva Force";

// The company's partner code, trimmed; empty when the company has none (or is missing).
QString company_code_of(qint64 company_id);

// Newest first by `order_date` compared as text (an absent date counts as empty, so last); orders
// with the same date keep their fetched order.
void sort_orders(QList<QVariantMap>& orders);
bool is_downloaded(const QVariantMap& order);

// The order's time in local time: a "Z" or an offset is converted, a time without zone is taken as
// written, a date alone is its midnight; nullopt for an absent or unreadable text.
std::optional<QDateTime> local_order_time(const QString& iso);

struct OrderImport {
    bool ok = false;
    QString so_number;  // the local sales order's number, new or (on a retried mark) the earlier one
    bool retried_mark = false;  // the order had been taken over before and only its mark was repeated
    QString error;              // why not, for the user
};

// Takes one fetched order over as a sales order of the company, then marks the cloud document as
// downloaded. Refuses an order of another company code or of a salesman who is not one of the
// company's salesman accounts, a customer, product or unit not found within the company, and values
// of the wrong kind, writing nothing. An order already taken over (by its cloud document id) is not
// written again: only the mark is repeated. Needs the user's "create" right on sales orders.
OrderImport import_order_to_db(const QVariantMap& order, qint64 company_id, const std::optional<User>& user);

}  // namespace orva::partners
