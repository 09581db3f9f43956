/*
 * Reads and deletes the stored sales orders of one company. The list goes from the query
 * description through list_query::fetch, which hands each record to a lambda that fills in the
 * cell texts and their fallbacks. Loading and deleting both look the order up within the company
 * first, because the statements that follow name only the order's id. Deleting also needs the
 * access guard to pass before a writing session is opened.
 */
#include "core/sales/sales_order_list.h"

#include "core/common/audit.h"
#include "core/common/money.h"
#include "core/access/guard.h"
#include "core/db/database.h"
#include "core/sales/invoice_list.h"

namespace orva::sales {

list_query::Query sales_order_list_query(qint64 company_id) {
    list_query::Query q;
    // Customers of the order's own company only: an id of another company reads as unknown.
    q.from = QStringLiteral("salesorder o LEFT JOIN customer c ON c.id = o.customer_id AND c.company_id = o.company_id");
    q.count_from = QStringLiteral("salesorder o");
    q.where = QStringLiteral("o.company_id = ?");
    q.params = {company_id};
    q.search_columns = {QStringLiteral("o.so_number"), QStringLiteral("c.name")};
    // The row reader in sales_order_list_page takes these by position, so a column added or moved
    // here must be moved there too. "c.id IS NULL" tells a missing customer from one whose name is
    // empty.
    q.columns = QStringLiteral("o.id, o.so_number, o.source, o.salesman_name, c.name, c.id IS NULL, o.created_at, "
                               "o.so_date, o.total, o.status");
    // The id is unique, so the order is fixed and rows do not change places between pages.
    q.order_by = QStringLiteral("o.id DESC");
    return q;
}

list_query::Page<SalesOrderListRow> sales_order_list_page(qint64 company_id, const QString& search, int page,
                                                          int rows_per_page) {
    return list_query::fetch<SalesOrderListRow>(
        sales_order_list_query(company_id), search, page, rows_per_page, [](const QSqlQuery& r) {
            SalesOrderListRow row;
            row.id = r.value(0).toLongLong();
            row.so_number = r.value(1).toString();
            const QString source = r.value(2).toString().trimmed();
            row.source = source.isEmpty() ? QStringLiteral("Manual") : source;
            const QString salesman = r.value(3).toString().trimmed();
            row.salesman = salesman.isEmpty() ? QStringLiteral("—") : salesman;
            row.customer = r.value(5).toBool() ? QStringLiteral("Unknown") : r.value(4).toString();
            row.date_text = list_date_text(db::datetime_from_text(r.value(6).toString()),
                                           db::datetime_from_text(r.value(7).toString()));
            row.total = r.value(8).toDouble();
            row.total_text = fmt2(row.total);
            row.status = r.value(9).toString();
            return row;
        });
}

std::optional<StoredSalesOrder> load_stored_sales_order(qint64 so_id, qint64 company_id) {
    Session s(Session::Access::Read);
    auto header = database::get_in_company<SalesOrder>(s, so_id, company_id);
    if (!header) return std::nullopt;
    StoredSalesOrder out;
    out.header = *header;
    // Selected by order id alone; the company check on the header above is what keeps another
    // company's lines out.
    out.lines = database::select<SalesOrderItem>(s, QStringLiteral("so_id = ?"), {so_id}, QStringLiteral("id ASC"));
    return out;
}

int delete_sales_orders(const QList<qint64>& ids, qint64 company_id, const std::optional<User>& user, QString* refusal) {
    if (auto a = access::guard("delete_sales_orders", user, company_id, "sales_orders", "delete",
                               QStringLiteral("delete sales orders"));
        !a) {
        // A caller that passes no refusal pointer sees only 0, the same result as when none of the
        // ids matched.
        if (refusal) *refusal = a.error;
        return 0;
    }
    Session s;

    int deleted = 0;
    QStringList details;
    for (qint64 id : ids) {
        // This lookup limits the deletes below to the company, and it must come first because the
        // audit text needs the number and total of the row. An id listed twice is no longer found
        // the second time, so it is counted and logged once.
        const auto order = database::get_in_company<SalesOrder>(s, id, company_id);
        if (!order) continue;
        // Lines go before their order, so no line is left pointing at an order that is gone.
        s.exec(QStringLiteral("DELETE FROM salesorderitem WHERE so_id = ?"), {id});
        s.exec(QStringLiteral("DELETE FROM salesorder WHERE id = ?"), {id});
        details << QStringLiteral("Sales Order '%1' (Total: ₹%2) was deleted.").arg(order->so_number, fmt2(order->total));
        ++deleted;
    }
    // Inside the transaction: the entries are written with the delete or not at all.
    for (const QString& text : details)
        log_action(user, QStringLiteral("Delete"), QStringLiteral("Sales Orders"), text, company_id);
    s.commit();
    return deleted;
}

}  // namespace orva::sales
