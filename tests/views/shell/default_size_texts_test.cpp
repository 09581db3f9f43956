// Texts a user meets in the workspace at the size the program opens at, under its own style sheet:
// search boxes that show their hint whole, the roles grid keeping its last column readable after
// scrolling, and a purchase order form whose pickers open one list at a time, the focused one.
#include "support/records.h"
#include "support/role_users.h"
#include "support/stored_purchases.h"
#include "support/temp_db.h"
#include "support/views/layout_check.h"
#include "support/views/typing.h"
#include "views/admin/audit_log_view.h"
#include "views/admin/roles_view.h"
#include "views/purchases/purchase_order_form_view.h"
#include "views/reports/stock_position_report_view.h"
#include "views/sales/invoices_view.h"
#include "views/shell/workspace_view.h"
#include "views/widgets/document_line_row.h"
#include "views/widgets/mui_combo_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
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

namespace {

std::vector<MUIComboBox*> open_lists(QWidget* form) {
    std::vector<MUIComboBox*> open;
    for (MUIComboBox* box : form->findChildren<MUIComboBox*>())
        if (box->completer() && box->completer()->popup()->isVisible()) open.push_back(box);
    return open;
}

}  // namespace

TEST_F(DefaultSize, APurchaseOrderOpensOnlyTheFocusedPickersListAndTypingGoesThere) {
    orva::testing::add_supplier(seeded.company_id, QStringLiteral("Hindustan Lever"));
    orva::testing::add_product(seeded.company_id, [](Product& p) { p.name = QStringLiteral("Soap"); });
    w->show_add_purchase_order();
    PurchaseOrderFormView* form = w->purchase_order_form_view;
    ASSERT_EQ(form->line_rows.size(), 1);
    MUIComboBox* supplier = form->supplier_combo;
    MUIComboBox* product = form->line_rows.at(0)->product_combo;

    // The new order puts the focus on the supplier: its list alone is open.
    ASSERT_TRUE(orva::testing::wait_until([&] { return orva::testing::focused(supplier); }));
    QTest::qWait(300);
    EXPECT_EQ(open_lists(form), std::vector<MUIComboBox*>{supplier});

    // The focus moved into the product picker (as a click there moves it) closes the supplier's list,
    // opens the product's, and typing goes into the product picker.
    QApplication::setActiveWindow(product->window());
    product->lineEdit()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(orva::testing::wait_until([&] { return orva::testing::focused(product); }));
    QTest::qWait(300);
    EXPECT_EQ(open_lists(form), std::vector<MUIComboBox*>{product});
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Soa"));
    EXPECT_EQ(product->lineEdit()->text(), "Soa");
    EXPECT_FALSE(supplier->lineEdit()->text().contains("Soa"));
}
