// The audit log's selection: whole days from the first to the last, the filters, a search that binds
// its text, pages, and an export of every matching entry.
#include "core/admin/audit_log.h"
#include "core/catalog/workbook.h"
#include "core/db/database.h"
#include "support/qt_print.h"
#include "support/temp_db.h"

using namespace orva;
using orva::testing::DbTest;

namespace {

void entry(qint64 company, const QDateTime& when, const QString& user, const QString& action, const QString& module,
           const QString& details) {
    Session s;
    AuditLog e;
    e.timestamp = when;
    e.username = user;
    e.action = action;
    e.module = module;
    e.details = details;
    e.company_id = company;
    database::insert(s, e);
    s.commit();
}

audit_log::Filter week(qint64 company = 1) {
    audit_log::Filter f;
    f.company_id = company;
    f.from = QDate(2026, 12, 8);
    f.to = QDate(2026, 12, 15);
    return f;
}

QStringList details_of(const audit_log::Filter& f) {
    QStringList out;
    for (const auto& e : audit_log::fetch_page(f, 0, 1000).entries) out << e.details;
    return out;
}

}  // namespace

TEST_F(DbTest, TheSelectionHoldsWholeDaysAndFiltersByModuleActionAndText) {
    entry(1, QDateTime(QDate(2026, 12, 7), QTime(23, 59, 59, 999)), "asha", "Login", "Security", "before");
    entry(1, QDateTime(QDate(2026, 12, 8), QTime(0, 0)), "asha", "Login", "Security", "first moment");
    entry(1, QDateTime(QDate(2026, 12, 15), QTime(23, 59, 59, 999)), {}, "Create", "Invoices", "last moment");
    entry(1, QDateTime(QDate(2026, 12, 16), QTime(0, 0)), "asha", "Create", "Invoices", "after");
    entry(1, QDateTime(QDate(2026, 12, 10), QTime(12, 0)), "ravi", "Delete", "Products", "Deleted 50% off soap");
    entry(2, QDateTime(QDate(2026, 12, 10), QTime(12, 0)), "other", "Login", "Security", "another company");

    EXPECT_EQ(details_of(week()), (QStringList{"last moment", "Deleted 50% off soap", "first moment"}));
    const struct {
        const char* module;
        const char* action;
        const char* search;
        QStringList found;
    } cases[] = {
        {"Security", "All Actions", "", {"first moment"}},
        {"All Modules", "Delete", "", {"Deleted 50% off soap"}},
        {"Roles", "All Actions", "", {}},
        {"All Modules", "All Actions", "  LOGIN ", {"first moment"}},   // the action, any case
        {"All Modules", "All Actions", "RAVI", {"Deleted 50% off soap"}},  // the username
        {"All Modules", "All Actions", "50%", {"Deleted 50% off soap"}},   // a wildcard is a plain character
        {"All Modules", "All Actions", "_", {}},
        {"All Modules", "All Actions", "security", {}},  // the module is not searched
    };
    for (const auto& k : cases) {
        audit_log::Filter f = week();
        f.module = k.module;
        f.action = k.action;
        f.search = k.search;
        EXPECT_EQ(details_of(f), k.found) << k.module << " " << k.action << " " << k.search;
    }
    audit_log::Filter backwards = week();
    backwards.from = QDate(2026, 12, 16);
    EXPECT_TRUE(details_of(backwards).isEmpty());
}

TEST_F(DbTest, PagesAndTheExportCoverEveryMatchingEntry) {
    const QDateTime base(QDate(2026, 12, 10), QTime(9, 0));
    for (int i = 0; i < 250; ++i)
        entry(1, base.addSecs(i), i % 2 ? "asha" : QString(), "Update", "Products", QString("change %1").arg(i));
    const auto first = audit_log::fetch_page(week(), 0);
    EXPECT_EQ(first.total, 250);
    ASSERT_EQ(int(first.entries.size()), audit_log::PAGE_SIZE);
    EXPECT_EQ(first.entries.front().details, "change 249");
    const auto last = audit_log::fetch_page(week(), 200);
    ASSERT_EQ(last.entries.size(), 50u);
    EXPECT_EQ(last.entries.back().details, "change 0");
    EXPECT_EQ(audit_log::table_time(last.entries.back().timestamp), "2026-12-10  09:00:00 AM");

    const QString path = db.dir() + "/logs.xlsx";
    QString error;
    ASSERT_TRUE(audit_log::export_logs(week(), path, &error)) << error.toStdString();
    const auto book = workbook::read_workbook(path);
    ASSERT_TRUE(book.has_value());
    const workbook::Sheet* sheet = book->sheet("Audit Logs");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->row_count, 251);
    EXPECT_EQ(sheet->text(0, 4), "Details");
    EXPECT_EQ(sheet->text(1, 0), "2026-12-10 09:04:09 AM");
    EXPECT_EQ(sheet->text(250, 1), "-");
    EXPECT_EQ(sheet->text(250, 4), "change 0");
    EXPECT_TRUE(sheet->cell(0, 0)->style.bold);
    EXPECT_EQ(sheet->cell(0, 0)->style.fill_color, "1E3A8A");
    EXPECT_NEAR(sheet->column_widths.at(0), 25.0, 0.75);  // 22 characters + 3 (the file adds its padding)
    EXPECT_NEAR(sheet->column_widths.at(1), 12.0, 0.75);  // at least 12

    EXPECT_FALSE(audit_log::export_logs(week(), db.dir() + "/no/such/folder/logs.xlsx", &error));
    EXPECT_FALSE(error.isEmpty());
}
