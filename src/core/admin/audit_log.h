// Reading the audit trail of a company: the selection of the audit log page (days, module, action and a
// search text), one page of it at a time, and its export to a workbook.
#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace orva::audit_log {

// The drop-down entries; the first of each means no filter.
const QStringList& MODULES();
const QStringList& ACTIONS();

struct Filter {
    qint64 company_id = 1;
    QDate from;
    QDate to;  // inclusive: the selection ends before the next day
    QString module = QStringLiteral("All Modules");
    QString action = QStringLiteral("All Actions");
    QString search;  // matched in username, action and details, ignoring ASCII case
};

struct Entry {
    QDateTime timestamp;
    QString username;  // empty for none
    QString module;
    QString action;
    QString details;
};

// "2026-12-15  03:04:05 PM" in the table (two blanks), one blank in the workbook.
QString table_time(const QDateTime& t);
QString workbook_time(const QDateTime& t);

inline constexpr int PAGE_SIZE = 100;

struct Page {
    std::vector<Entry> entries;  // newest first
    qint64 total = 0;            // every matching entry
};
// The entries from `offset` on, at most `limit`, and the number of all matching ones.
// Throws database::DbError.
Page fetch_page(const Filter& filter, qint64 offset, int limit = PAGE_SIZE);
// Every matching entry, newest first, handed on one by one.
void for_each_entry(const Filter& filter, const std::function<void(const Entry&)>& each);

// Writes every matching entry (not only a page) to the workbook at `path`; false with *error set on failure.
bool export_logs(const Filter& filter, const QString& path, QString* error);

}  // namespace orva::audit_log
