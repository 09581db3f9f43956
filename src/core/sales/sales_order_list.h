// What the sales order pages read and delete: one page of a company's orders newest first, searched
// by number or customer name, with the texts of its cells; a stored order with its lines for the
// form; and the one delete of orders, with its audit entries, in one transaction.
#pragma once
#include "core/common/list_query.h"
#include "core/db/models.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace orva::sales {

struct SalesOrderListRow {
    qint64 id = 0;
    QString so_number;
    QString source;      // "Manual" (also for none) or "Orva Force"
    QString salesman;    // "—" without a name
    QString customer;    // "Unknown" when the customer record is missing
    QString date_text;   // creation time, else order date, as "05-Mar-2025 02:30 PM"; "—" without either
    QString total_text;  // two decimals, no separators, no sign
    QString status;
    double total = 0.0;
};

list_query::Query sales_order_list_query(qint64 company_id);
list_query::Page<SalesOrderListRow> sales_order_list_page(qint64 company_id, const QString& search, int page,
                                                          int rows_per_page);

// A stored order of the company with its lines in stored order; nullopt when there is none.
// Throws database::DbError.
struct StoredSalesOrder {
    SalesOrder header;
    std::vector<SalesOrderItem> lines;
};
std::optional<StoredSalesOrder> load_stored_sales_order(qint64 so_id, qint64 company_id);

// Deletes the company's orders among `ids` with their lines (ids of other companies and missing ones
// are skipped), writing a "Delete" entry for each under the acting user, and returns how many were
// deleted. An invoice converted from an order stays. Throws database::DbError; then nothing is changed.
int delete_sales_orders(const QList<qint64>& ids, qint64 company_id, const std::optional<User>& user,
                        QString* refusal = nullptr);

}  // namespace orva::sales
