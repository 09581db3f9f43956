// Texts a user meets in the workspace at the size the program opens at, under its own style sheet:
// search boxes that show their hint whole, and the roles grid keeping its last column readable after
// scrolling.
#include "support/temp_db.h"
#include "support/views/layout_check.h"
#include "views/admin/audit_log_view.h"
#include "views/admin/roles_view.h"
#include "views/reports/stock_position_report_view.h"
#include "views/sales/invoices_view.h"
#include "views/shell/workspace_view.h"

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;

namespace {

class DefaultSize : public orva::testing::DbTest {
protected:
    void SetUp() override {
        seeded = orva::testing::seed_company(QStringLiteral("ravi"), QStringLiteral("Ravi Traders"));
        w = std::make_unique<WorkspaceView>();
        orva::testing::show_at_the_default_size(w.get());
        w->set_user(seeded.owner);
    }
    orva::testing::SeededCompany seeded;
    std::unique_ptr<WorkspaceView> w;
};

// Whether the edit draws its placeholder cut short. A twin far wider, styled alike, draws the same
// pixels over the edit's width when the hint fits, and others (where the edit puts its "…") when not.
bool placeholder_cut(QLineEdit* edit) {
    edit->clearFocus();
    QLineEdit twin(edit->parentWidget());
    twin.setObjectName(edit->objectName());
    twin.setPlaceholderText(edit->placeholderText());
    twin.setClearButtonEnabled(edit->isClearButtonEnabled());
    twin.setFixedSize(edit->width() + 400, edit->height());
    twin.show();
    QTest::qWait(10);
    const QImage mine = edit->grab().toImage(), wide = twin.grab().toImage();
    for (int y = 0; y < mine.height(); ++y)
        for (int x = 0; x < mine.width() - 2; ++x)
            if (mine.pixel(x, y) != wide.pixel(x, y)) return true;
    return false;
}

}  // namespace

TEST_F(DefaultSize, SearchBoxesShowTheirHintWhole) {
    const std::pair<Page, std::function<QLineEdit*()>> pages[] = {
        {Page::Invoices, [&] { return w->invoices_view->search_input; }},
        {Page::StockPositionReport, [&] { return w->stock_position_view->search_input; }},
        {Page::AuditLog, [&] { return w->audit_log_view->search_input; }},
    };
    for (const auto& [page, search] : pages) {
        w->on_menu_item_triggered(page);
        ASSERT_EQ(w->current_index(), page);
        QTest::qWait(20);
        QLineEdit* edit = search();
        SCOPED_TRACE(edit->placeholderText().toStdString());
        ASSERT_TRUE(edit->isVisible());
        EXPECT_FALSE(placeholder_cut(edit)) << "at " << edit->width() << " px";
        const QStringList cramped = orva::testing::cramped_widgets(w->page(page));
        EXPECT_TRUE(cramped.isEmpty()) << cramped.join('\n').toStdString();
    }
}

TEST_F(DefaultSize, TheRolesGridKeepsItsAllColumnWholeWhenScrolledSideways) {
    RoleDialog dialog(std::nullopt, seeded.company_id, *seeded.owner.id, w.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(50);
    // The long module names further down are scrolled into view, then the grid as far right as it goes.
    dialog.grid->scrollToBottom();
    QTest::qWait(50);
    QScrollBar* sideways = dialog.grid->horizontalScrollBar();
    EXPECT_EQ(sideways->maximum(), 0) << "the module names push the grid sideways";
    sideways->setValue(sideways->maximum());
    QTest::qWait(50);
    QHeaderView* header = dialog.grid->horizontalHeader();
    const int all = header->count() - 1;
    ASSERT_EQ(dialog.grid->horizontalHeaderItem(all)->text(), "All");
    EXPECT_GE(header->sectionSize(all), header->sectionSizeHint(all));
    const int left = header->sectionViewportPosition(all);
    EXPECT_GE(left, 0);
    EXPECT_LE(left + header->sectionSize(all), header->viewport()->width()) << "the \"All\" title runs past the header";
    EXPECT_LE(left + header->sectionSize(all), dialog.grid->viewport()->width()) << "the \"All\" boxes run past the grid";
    // Every module name in view reads whole.
    const int top = dialog.grid->rowAt(0), bottom = dialog.grid->rowAt(dialog.grid->viewport()->height() - 1);
    for (int r = top; r <= bottom && r >= 0; ++r)
        EXPECT_GE(header->sectionSize(0), dialog.grid->sizeHintForIndex(dialog.grid->model()->index(r, 0)).width())
            << dialog.grid->item(r, 0)->text().toStdString();
}
