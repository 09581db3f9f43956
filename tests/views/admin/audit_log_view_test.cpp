// The audit log page: the export right, a search read once typing pauses, pages, and an export of the
// selection as it stands.
#include "core/catalog/workbook.h"
#include "core/common/clock.h"
#include "core/db/database.h"
#include "support/qt_print.h"
#include "support/role_users.h"
#include "support/temp_db.h"
#include "support/views/layout_check.h"
#include "views/admin/audit_log_view.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;

namespace {
// Tests the audit log page against 130 entries written one second apart, with the clock held at
// the following day. The page shows the newest entries first, a hundred at a time, and narrows
// them by a delayed text search and by a module box that acts at once. The tests compare table
// cells, the page label and the rows of an exported workbook with figures that follow from the
// loop in SetUp. A second test checks that long module names fit into the filter box under the
// program's style.
class AuditLogPageTest : public orva::testing::DbTest {
protected:
    void SetUp() override {
        company = orva::testing::seed_company();
        orva::clock::set_fixed_now(QDateTime(QDate(2026, 12, 15), QTime(18, 0)));
        Session s;
        for (int i = 0; i < 130; ++i) {
            AuditLog e;
            e.timestamp = QDateTime(QDate(2026, 12, 14), QTime(10, 0)).addSecs(i);
            // Entry 0 has no user, which the table and the export must both show as a dash.
            e.username = i == 0 ? QString() : QStringLiteral("asha");
            // Every tenth entry is a login: 0, 10, up to 120, which makes 13 of the 130.
            e.action = i % 10 == 0 ? QStringLiteral("Login") : QStringLiteral("Update");
            e.module = i % 10 == 0 ? QStringLiteral("Security") : QStringLiteral("Products");
            e.details = QStringLiteral("entry %1").arg(i);
            e.company_id = company.company_id;
            database::insert(s, e);
        }
        s.commit();
    }
    // The fixed time is shared by the whole process, so it is cleared for the tests that follow.
    void TearDown() override { orva::clock::set_fixed_now({}); }
    orva::testing::SeededCompany company;
};
}  // namespace

TEST_F(AuditLogPageTest, PagesSearchesWhenTypingPausesAndExportsTheSelection) {
    AuditLogView page;
    // This role may view the log but not export it, so the list fills while the export button
    // stays closed.
    page.set_user(orva::testing::add_role_user(company.company_id, "viewer", {{"audit_log", {"view"}}}));
    page.load_logs(company.company_id);
    EXPECT_FALSE(page.export_btn->isEnabled());
    EXPECT_EQ(page.table->rowCount(), 100);
    EXPECT_EQ(page.table->item(0, 4)->text(), "entry 129");
    // Entry 129 lies 129 seconds after ten o'clock, which is 10:02:09.
    EXPECT_EQ(page.table->item(0, 0)->text(), "2026-12-14  10:02:09 AM");
    EXPECT_EQ(page.page_label->text(), "Page 1 of 2  (130 entries)");
    QTest::mouseClick(page.next_btn, Qt::LeftButton);
    EXPECT_EQ(page.table->rowCount(), 30);
    // The second page holds entries 29 down to 0, so its last row is the one without a user.
    EXPECT_EQ(page.table->item(29, 1)->text(), "-");
    EXPECT_FALSE(page.next_btn->isEnabled());

    // Typed in capitals although the entries say "Login", so the search must ignore case.
    QTest::keyClicks(page.search_input, "LOGIN");
    EXPECT_EQ(page.table->rowCount(), 30);  // not yet: the search waits for a pause
    EXPECT_TRUE(page.search_timer->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.table->rowCount() == 13; }, 30000)) << page.table->rowCount();
    EXPECT_EQ(page.page_label->text(), "Page 1 of 1  (13 entries)");

    page.set_user(company.owner);
    // Called without a company, the page goes on with the one loaded before.
    page.load_logs();
    EXPECT_TRUE(page.export_btn->isEnabled());
    page.module_combo->setCurrentText("Roles");
    EXPECT_EQ(page.table->rowCount(), 0);
    page.module_combo->setCurrentText("All Modules");
    page.search_input->clear();
    // Clearing the box would apply only after the typing pause. The direct call brings the full
    // list back at once, so the export does not run on the old search.
    page.on_filter_changed();
    dialogs::Recorder rec;
    rec.save_path = db.dir() + "/audit.xlsx";
    QTest::mouseClick(page.export_btn, Qt::LeftButton);
    ASSERT_EQ(rec.shown.back().title, "Export Successful");
    const auto book = workbook::read_workbook(rec.save_path);
    ASSERT_TRUE(book.has_value());
    // The 130 entries and one heading row. Rows count from zero, so row 130 is the last one, the
    // oldest entry.
    EXPECT_EQ(book->sheet("Audit Logs")->row_count, 131);  // every entry, not the page shown
    EXPECT_EQ(book->sheet("Audit Logs")->text(130, 1), "-");
}

TEST_F(AuditLogPageTest, EveryModuleChoiceReadsWholeInTheFilter) {
    AuditLogView page;
    // The style is applied before the page is sized and shown, because the room a text needs
    // depends on it.
    orva::testing::apply_program_style(&page);
    page.resize(1200, 700);
    page.show();
    for (const QString& module : {QStringLiteral("Product Companies"), QStringLiteral("Purchase Invoices")}) {
        SCOPED_TRACE(module.toStdString());
        page.module_combo->setCurrentText(module);
        ASSERT_EQ(page.module_combo->currentText(), module);
        EXPECT_GE(page.module_combo->width(), page.module_combo->sizeHint().width());
        EXPECT_GE(page.module_combo->width(), 135);
        // Keeps just the reports that name a combo box, so other narrow widgets do not fail this
        // test.
        EXPECT_TRUE(orva::testing::cramped_widgets(&page).filter("QComboBox").isEmpty())
            << orva::testing::cramped_widgets(&page).join("\n").toStdString();
    }
}
