// The audit log's selection: whole days from the first to the last, the filters, a search that binds
// its text, pages, and an export of every matching entry.
#include "core/accounts/cash_banks.h"
#include "core/accounts/expenses.h"
#include "core/admin/audit_log.h"
#include "core/catalog/masters.h"
#include "core/catalog/workbook.h"
#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/parties/customer_types.h"
#include "core/parties/territory.h"
#include "support/qt_print.h"
#include "support/temp_db.h"

using namespace orva;
using orva::testing::DbTest;

namespace {

// Commits in a session of its own, so the entry is stored before audit_log::fetch_page, which is
// given no session, looks for it. The details text is what the tests later use to tell entries
// apart.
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

// The base filter: both end dates count as whole days, and module, action and search keep their
// defaults. Tests take a fresh copy and change only the field they are about.
audit_log::Filter week(qint64 company = 1) {
    audit_log::Filter f;
    f.company_id = company;
    f.from = QDate(2026, 12, 8);
    f.to = QDate(2026, 12, 15);
    return f;
}

// The limit of 1000 is far above what the tests using this insert, so one page from offset 0 holds
// the whole selection. The order of the page is kept, which lets callers check the sorting too.
QStringList details_of(const audit_log::Filter& f) {
    QStringList out;
    for (const auto& e : audit_log::fetch_page(f, 0, 1000).entries) out << e.details;
    return out;
}

}  // namespace

TEST_F(DbTest, TheSelectionHoldsWholeDaysAndFiltersByModuleActionAndText) {
    // The times sit right at the edges: this one is a millisecond before the first day starts and
    // must stay out, while 23:59:59.999 on the last day must be in and the midnight after it out.
    entry(1, QDateTime(QDate(2026, 12, 7), QTime(23, 59, 59, 999)), "asha", "Login", "Security", "before");
    entry(1, QDateTime(QDate(2026, 12, 8), QTime(0, 0)), "asha", "Login", "Security", "first moment");
    entry(1, QDateTime(QDate(2026, 12, 15), QTime(23, 59, 59, 999)), {}, "Create", "Invoices", "last moment");
    entry(1, QDateTime(QDate(2026, 12, 16), QTime(0, 0)), "asha", "Create", "Invoices", "after");
    entry(1, QDateTime(QDate(2026, 12, 10), QTime(12, 0)), "ravi", "Delete", "Products", "Deleted 50% off soap");
    entry(2, QDateTime(QDate(2026, 12, 10), QTime(12, 0)), "other", "Login", "Security", "another company");

    // Newest first: 15, 10, then 8 December. Of the six entries, two fall outside the days and one
    // belongs to company 2.
    EXPECT_EQ(details_of(week()), (QStringList{"last moment", "Deleted 50% off soap", "first moment"}));
    // "All Modules" and "All Actions" switch their filter off, and an empty search matches
    // everything. The "_" row is the telling one for wildcards: as a LIKE pattern it would match
    // any text of at least one character, but no entry in the week contains a real underscore.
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
    // A first day after the last gives an empty result. The dates are not swapped: from 15 to 16
    // December there would be two entries.
    audit_log::Filter backwards = week();
    backwards.from = QDate(2026, 12, 16);
    EXPECT_TRUE(details_of(backwards).isEmpty());
}

TEST_F(DbTest, PagesAndTheExportCoverEveryMatchingEntry) {
    const QDateTime base(QDate(2026, 12, 10), QTime(9, 0));
    // One second apart, so the order is certain. Even numbers have no username, odd ones do.
    for (int i = 0; i < 250; ++i)
        entry(1, base.addSecs(i), i % 2 ? "asha" : QString(), "Update", "Products", QString("change %1").arg(i));
    // Without a limit the page holds PAGE_SIZE entries, while total still counts the whole
    // selection.
    const auto first = audit_log::fetch_page(week(), 0);
    EXPECT_EQ(first.total, 250);
    ASSERT_EQ(int(first.entries.size()), audit_log::PAGE_SIZE);
    EXPECT_EQ(first.entries.front().details, "change 249");
    // The second argument is a number of entries to skip, not a page number: 250 - 200 leaves 50,
    // ending with the oldest.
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
    // One heading row plus 250 entries: the export is not cut to a page.
    EXPECT_EQ(sheet->row_count, 251);
    EXPECT_EQ(sheet->text(0, 4), "Details");
    // Row 1 is the newest entry, number 249: 09:00:00 plus 249 seconds is 09:04:09. The export
    // puts one space between date and time, where table_time puts two.
    EXPECT_EQ(sheet->text(1, 0), "2026-12-10 09:04:09 AM");
    // Entry 0 has no username, and the sheet shows a dash for it.
    EXPECT_EQ(sheet->text(250, 1), "-");
    EXPECT_EQ(sheet->text(250, 4), "change 0");
    EXPECT_TRUE(sheet->cell(0, 0)->style.bold);
    EXPECT_EQ(sheet->cell(0, 0)->style.fill_color, "1E3A8A");
    EXPECT_NEAR(sheet->column_widths.at(0), 25.0, 0.75);  // 22 characters + 3 (the file adds its padding)
    EXPECT_NEAR(sheet->column_widths.at(1), 12.0, 0.75);  // at least 12

    // The export does not create missing folders; it returns false and fills in the error text.
    EXPECT_FALSE(audit_log::export_logs(week(), db.dir() + "/no/such/folder/logs.xlsx", &error));
    EXPECT_FALSE(error.isEmpty());
}

// Each master is saved and then deleted, and the module names those deletions wrote to the log are
// compared with the list the filter offers. A module logged under a name missing from that list
// could not be picked in the filter.
TEST_F(DbTest, EveryMasterDeleteIsFoundUnderAModuleTheFilterOffers) {
    const auto seeded = orva::testing::seed_company();
    const qint64 c = seeded.company_id;
    const std::optional<User> owner = seeded.owner;
    using masters::NameKind;
    const auto name_master = [&](NameKind kind, const char* name) {
        masters::delete_name(kind, *masters::save_name(kind, std::nullopt, c, name, owner).id, c, owner);
    };
    name_master(NameKind::Category, "Spices");
    name_master(NameKind::Unit, "crate");
    name_master(NameKind::ProductCompany, "Dhara Foods");
    masters::delete_tax_rate(*masters::save_tax_rate(std::nullopt, c, "Cess Levy", 1.0, owner).id, c, owner);
    masters::delete_warehouse(*masters::save_warehouse(std::nullopt, c, {QStringLiteral("Spare")}, owner).id, c, owner);
    customer_types::delete_type(*customer_types::save_type(std::nullopt, c, "Hawker", owner).id, c, owner);
    const qint64 zone = *territory::save_entry(territory::Level::Zone, std::nullopt, c, "North", std::nullopt, owner).id;
    const qint64 area = *territory::save_entry(territory::Level::Area, std::nullopt, c, "Hills", zone, owner).id;
    const qint64 beat = *territory::save_entry(territory::Level::Beat, std::nullopt, c, "Market", area, owner).id;
    // Deleted from the bottom up, so no entry is still the parent of another when its turn comes.
    for (auto [level, id] : {std::pair{territory::Level::Beat, beat}, std::pair{territory::Level::Area, area},
                             std::pair{territory::Level::Zone, zone}})
        territory::delete_entry(level, id, c, owner);
    accounts::AccountInput account;
    account.company_id = c;
    account.name = "Petty Cash";
    account.account_type = "Cash";
    account.opening_balance_text = "0";
    accounts::delete_account(*accounts::save_account(account, owner).id, c, owner);
    accounts::HeadInput head;
    head.company_id = c;
    head.category = "Office";
    head.expense_name = "Tea";
    head.opening_balance_text = "0";
    accounts::delete_head(*accounts::save_head(head, owner).id, c, owner);

    audit_log::Filter f;
    f.company_id = c;
    // The deletions are stamped as the test runs; a day on either side keeps them selected even if
    // midnight passes meanwhile.
    f.from = clock::today().addDays(-1);
    f.to = clock::today().addDays(1);
    f.action = "Delete";
    QStringList written;
    for (const auto& e : audit_log::fetch_page(f, 0, 1000).entries) written << e.module;
    // With repeats removed and the names sorted, the comparison does not depend on the order of
    // the deletions.
    written.removeDuplicates();
    written.sort();
    EXPECT_EQ(written, QStringList({"Areas", "Beats", "Cash & Bank", "Categories", "Customer Types", "Expense Master",
                                    "Product Companies", "Tax Master", "Units", "Warehouses", "Zones"}));
    for (const QString& module : written) {
        SCOPED_TRACE(module.toStdString());
        EXPECT_TRUE(audit_log::MODULES().contains(module));
        // Chosen in the filter, the module finds its entries.
        f.module = module;
        EXPECT_FALSE(audit_log::fetch_page(f, 0, 1000).entries.empty());
    }
    EXPECT_EQ(audit_log::MODULES().front(), "All Modules");
    const QStringList& offered = audit_log::MODULES();
    // A set drops repeats, so equal sizes mean that no module is offered twice.
    EXPECT_EQ(QSet<QString>(offered.begin(), offered.end()).size(), offered.size());
}
