/*
 * Reads a company's audit entries by the page or one by one, and writes them to a workbook.
 * where_of turns a Filter into a WHERE clause with its bound values, and both readers build on it,
 * so a page, its total and an export follow the same selection rules. export_logs fills its sheet
 * through for_each_entry and turns exceptions into its error text.
 */
#include "core/admin/audit_log.h"

#include "core/catalog/workbook.h"
#include "core/db/database.h"

#include <algorithm>

namespace orva::audit_log {

// The first entry must stay first: where_of compares the filter's module with front() and adds no
// condition when they match.
const QStringList& MODULES() {
    // Every module an entry is written under, by the name it is written with, each beside its kin.
    static const QStringList list = {"All Modules", "Security", "Products", "Categories", "Units", "Product Companies",
                                     "Tax Master", "Warehouses", "Customers", "Customer Types", "Zones", "Areas",
                                     "Beats", "Suppliers", "Invoices", "Sales Orders", "Purchase Orders",
                                     "Purchase Invoices", "Payments", "Cash & Bank", "Credit Notes", "Fund Transfers",
                                     "Expenses", "Expense Master", "Schemes", "Settings", "Roles", "Users"};
    return list;
}

// Here too front() is the entry that means no filter, so new actions go after it.
const QStringList& ACTIONS() {
    static const QStringList list = {"All Actions", "Login", "Logout", "Create", "Update", "Delete",
                                     "Sync", "Import", "Export", "Download", "Upload"};
    return list;
}

namespace {

// The WHERE clause of the selection with its bound values; nothing typed is ever put into the text.
QString where_of(const Filter& f, QVariantList* params) {
    // Values are appended in the order of the question marks, and each later condition has to keep
    // that pairing. The end is the midnight after the last day, itself excluded: with from and to
    // both 2026-12-15, the range runs from 2026-12-15 00:00 up to 2026-12-16 00:00, the whole day.
    QString where = QStringLiteral("company_id = ? AND timestamp >= ? AND timestamp < ?");
    *params << f.company_id << db::datetime_to_text(QDateTime(f.from, QTime(0, 0)))
            << db::datetime_to_text(QDateTime(f.to.addDays(1), QTime(0, 0)));
    if (!f.module.isEmpty() && f.module != MODULES().front()) {
        where += QStringLiteral(" AND module = ?");
        *params << f.module;
    }
    if (!f.action.isEmpty() && f.action != ACTIONS().front()) {
        where += QStringLiteral(" AND action = ?");
        *params << f.action;
    }
    const QString text = f.search.trimmed().toLower();
    if (!text.isEmpty()) {
        // One pattern serves three columns and so is bound three times; the brackets around the OR
        // keep it from loosening the company and day conditions.
        const QString pattern = database::like_contains(text);
        where += QStringLiteral(" AND (username LIKE ? ESCAPE '\\' OR action LIKE ? ESCAPE '\\' OR details LIKE ? ESCAPE '\\')");
        *params << pattern << pattern << pattern;
    }
    return where;
}

// entry_of reads these by position, 0 to 4, so a change of order has to be made in both places.
const QString COLUMNS = QStringLiteral("timestamp, username, module, action, details");

Entry entry_of(const QSqlQuery& q) {
    return {db::datetime_from_text(q.value(0).toString()), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString(), q.value(4).toString()};
}

}  // namespace

QString table_time(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd  hh:mm:ss AP")); }
QString workbook_time(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss AP")); }

Page fetch_page(const Filter& filter, qint64 offset, int limit) {
    Page page;
    // A reversed range gives no entries and a total of 0 without a query.
    if (filter.from > filter.to) return page;
    QVariantList params;
    const QString where = where_of(filter, &params);
    Session s(Session::Access::Read);
    page.total = s.scalar(QStringLiteral("SELECT count(*) FROM audit_log WHERE ") + where, params).toLongLong();
    QVariantList with_page = params;
    // LIMIT and OFFSET are the last placeholders, so their values follow those of the WHERE
    // clause; a negative offset counts as 0.
    with_page << limit << std::max<qint64>(0, offset);
    // id settles the order of entries with the same timestamp; without it such entries could
    // repeat or go missing between pages.
    QSqlQuery q = s.exec(QStringLiteral("SELECT %1 FROM audit_log WHERE %2 ORDER BY timestamp DESC, id DESC LIMIT ? OFFSET ?")
                             .arg(COLUMNS, where),
                         with_page);
    while (q.next()) page.entries.push_back(entry_of(q));
    return page;
}

// The callback runs while the query is still open, and the entries are not gathered in a list
// first, however many there are.
void for_each_entry(const Filter& filter, const std::function<void(const Entry&)>& each) {
    if (filter.from > filter.to) return;
    QVariantList params;
    const QString where = where_of(filter, &params);
    Session s;
    QSqlQuery q = s.exec(QStringLiteral("SELECT %1 FROM audit_log WHERE %2 ORDER BY timestamp DESC, id DESC").arg(COLUMNS, where),
                         params);
    while (q.next()) each(entry_of(q));
}

bool export_logs(const Filter& filter, const QString& path, QString* error) {
    try {
        workbook::Writer w(path);
        w.add_sheet(QStringLiteral("Audit Logs"));
        workbook::Style head;
        head.bold = true;
        head.font_size = 11;
        head.font_color = QStringLiteral("FFFFFF");
        head.fill_color = QStringLiteral("1E3A8A");
        head.vcenter = true;
        head.border = true;
        head.border_color = QStringLiteral("CBD5E1");
        workbook::Style cell;
        cell.font_size = 10;
        cell.vcenter = true;
        cell.border = true;
        cell.border_color = QStringLiteral("CBD5E1");
        const int head_style = w.style(head);
        const int cell_style = w.style(cell);
        const QStringList headers = {"Timestamp", "User", "Module", "Action", "Details"};
        std::vector<int> widths;
        for (int c = 0; c < headers.size(); ++c) {
            w.write_text(0, c, headers[c], head_style);
            widths.push_back(int(headers[c].size()));
        }
        int row = 1;
        for_each_entry(filter, [&](const Entry& e) {
            const QStringList values = {workbook_time(e.timestamp), e.username.isEmpty() ? QStringLiteral("-") : e.username,
                                        e.module, e.action, e.details};
            for (int c = 0; c < values.size(); ++c) {
                w.write_text(row, c, values[c], cell_style);
                widths[size_t(c)] = std::max(widths[size_t(c)], int(values[c].size()));
            }
            ++row;
        });
        // The width is the longest text plus 3, held between 12 and 60: a longest text of 80
        // characters gives 83 and is cut to 60, one of 5 gives 8 and is raised to 12.
        for (int c = 0; c < int(widths.size()); ++c) w.set_column_width(c, std::clamp(widths[size_t(c)] + 3, 12, 60));
        return w.close(error);
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
}

}  // namespace orva::audit_log
