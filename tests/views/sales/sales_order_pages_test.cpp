// The sales order pages over a real database: the form typed at the keyboard (no batch, stock or
// warehouse; every line on the default warehouse), its refusals and a converted order edited; the
// list with its sources, rights and deletes; the conversion from the workspace; the print as PDF
// with its parts of 25 lines and its escaped texts.
#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "core/sales/sales_order_print.h"
#include "core/sales/sales_order_save.h"
#include "core/stock/batchsystem.h"
#include "support/qt_print.h"
#include "support/records.h"
#include "support/role_users.h"
#include "support/temp_db.h"
#include "support/views/typing.h"
#include "views/catalog/stock_warning_dialog.h"
#include "views/sales/sales_order_form_view.h"
#include "views/sales/sales_order_print_preview_view.h"
#include "views/sales/sales_orders_view.h"
#include "views/sales/so_item_row_widget.h"
#include "views/shell/dialogs.h"
#include "views/shell/page_registry.h"
#include "views/shell/workspace_view.h"
#include "views/widgets/mui_combo_box.h"
#include "views/widgets/paginated_preview.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::add_record;
using orva::testing::retype;
using orva::testing::type_and_leave;

namespace {

// True when the focus is on the widget itself or on a child of it. The second half matters for an
// editable combo, where an inner line edit may hold the focus, and the first is needed because
// isAncestorOf is false for the widget itself.
bool focused(QWidget* w) {
    QWidget* f = QApplication::focusWidget();
    return f && (f == w || w->isAncestorOf(f));
}

// Activates the window first, because a widget gets the keyboard focus only in the active window.
// The wait runs the event loop so that whatever the focus change set off is handled before the
// typing starts, and the focus then moves on to `next`.
void pick(QComboBox* combo, const QString& text, QWidget* next) {
    QApplication::setActiveWindow(combo->window());
    combo->setFocus(Qt::TabFocusReason);
    QTest::qWait(120);
    type_and_leave(combo, text, next);
}

// Gives each test a company, its owner, one customer and one product sold in PCS and in BOX. The
// figures in the tests rest on these: 30 PCS in stock, 12 PCS to a BOX, 118 a PCS and 1416 a BOX,
// so changing one here shifts expected texts and totals further down.
class SalesOrderPages : public orva::testing::DbTest {
protected:
    void SetUp() override {
        // Stored order dates and the list's "26-Dec-2026 09:15 AM" are compared with this exact
        // time, so it is set before anything is saved.
        clock::set_fixed_now(QDateTime(QDate(2026, 12, 26), QTime(9, 15)));
        auto seeded = orva::testing::seed_company();
        company = seeded.company_id;
        owner = seeded.owner;
        Session s;
        s.exec("UPDATE company SET state = 'Maharashtra' WHERE id = ?", {company});
        // Every feature an invoice form shows; an order shows none of them.
        s.exec("UPDATE invoicesettings SET warehouse_enabled = 1, batch_system_enabled = 1, show_stock_column = 1 "
               "WHERE company_id = ?",
               {company});
        pcs = s.scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {company}).toLongLong();
        s.commit();
        box = *add_record<Unit>([&](Unit& u) { u.name = "BOX"; u.company_id = company; }).id;
        // State code 27 is Maharashtra, the state given to the company above, so the customer and
        // the company are in the same state.
        local = *add_record<Customer>([&](Customer& c) {
                     c.name = "Local Stores";
                     c.state_code = "27";
                     c.company_id = company;
                 }).id;
        // The expected totals are plain quantity times rate, such as 2 x 118 = 236.00, so the 18
        // percent tax is not added on top of the sale rate.
        soap = orva::testing::add_product(company, [&](Product& p) {
            p.name = "Soap";
            p.tax_percentage = 18;
            p.sale_rate = 118;
            p.mrp = 130;
            p.base_unit_id = pcs;
            p.opening_stock_qty = 30;
        });
        // One BOX is 12 PCS and costs 12 x 118 = 1416, so the opening stock of 30 PCS reads as 30
        // / 12 = 2.50 BOX.
        add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
            m.product_id = soap;
            m.unit_id = box;
            m.conversion_rate = 12;
            m.sale_rate = 1416;
        });
        // Kept to compare with the warehouse stored on an order line, since the form offers no
        // field to choose one.
        warehouse = *batchsystem::get_default_warehouse_id(company);
    }
    // Replaces the fixed time with a null one, so the date set above does not carry over into a
    // later test in the same process.
    void TearDown() override { clock::set_fixed_now(QDateTime()); }

    // Changes rows behind the core's back, for states that a normal save refuses or that
    // stored_order does not produce. It commits in a session of its own, so pages opened or
    // reloaded afterwards read the change.
    void exec_sql(const QString& sql, const QVariantList& params = {}) {
        Session s;
        s.exec(sql, params);
        s.commit();
    }
    // Callers index the result in order of creation: [0] is the first order stored and [1] the
    // second.
    std::vector<SalesOrder> orders() {
        Session s;
        return database::select<SalesOrder>(s, "company_id = ?", {company});
    }
    std::vector<SalesOrderItem> lines_of(qint64 id) {
        Session s;
        return database::select<SalesOrderItem>(s, "so_id = ?", {id});
    }
    // An order saved through the core: `n` lines of 2 PCS at 118.
    qint64 stored_order(int n = 1, const QString& qty = "2") {
        // The draft names no order number and no warehouse. The save hands out the numbers, so
        // successive calls in a test give SO0001, SO0002 and so on. The total is n x qty x 118,
        // which is 236 with the defaults.
        sales::SalesOrderDraft d;
        d.company_id = company;
        d.customer_id = local;
        d.so_date = QDate(2026, 12, 20);
        d.due_date = QDate(2027, 1, 4);
        d.footer = {"0", "0", "0", "0"};
        for (int i = 0; i < n; ++i) {
            sales::SalesOrderLineDraft l;
            l.product_id = soap;
            l.unit_id = pcs;
            l.texts = {qty, "118", "0", "0", "0"};
            d.lines.push_back(l);
        }
        // EXPECT is used because the fatal ASSERT macros need a function returning void. After a
        // failed save the test therefore runs on with whatever id came back.
        const auto out = sales::save_sales_order(d, owner);
        EXPECT_TRUE(out.ok) << out.message.toStdString();
        return out.so_id;
    }
    // The page is shown active because the tests type into it and wait for its focus. No order is
    // loaded here: each test calls load_so itself, with an id to edit or nullopt for a new order.
    std::unique_ptr<SalesOrderFormView> form_page() {
        auto f = std::make_unique<SalesOrderFormView>();
        f->current_user = owner;
        f->resize(1600, 900);
        orva::testing::show_active(f.get());
        return f;
    }
    // The user is set before the orders are loaded, since the row buttons depend on that user's
    // rights, and the view is shown because some tests ask whether a button is visible.
    std::unique_ptr<SalesOrdersView> list_page(const std::optional<User>& user) {
        auto v = std::make_unique<SalesOrdersView>();
        v->set_user(user);
        v->load_orders(company);
        v->show();
        return v;
    }
    // A missing cell reads as an empty text, so a wrong row or column fails the comparison instead
    // of crashing on a null item.
    static QString cell(SalesOrdersView* v, int row, int col) {
        auto* item = v->table->item(row, col);
        return item ? item->text() : QString();
    }

    qint64 company = 0, pcs = 0, box = 0, local = 0, soap = 0, warehouse = 0;
    User owner;
};

}  // namespace

TEST_F(SalesOrderPages, ANewOrderTypedAtTheKeyboardIsStoredOnTheDefaultWarehouseWithoutBatches) {
    auto form = form_page();
    dialogs::Recorder rec;
    form->load_so(std::nullopt, company);
    EXPECT_EQ(form->title_label->text(), "Add Sales Order");
    EXPECT_EQ(form->save_btn->text(), "Create Sales Order");
    EXPECT_EQ(form->num_input->text(), "SO0001");
    EXPECT_EQ(form->product_header->width(), 500);
    // SetUp switched batches, stock column and warehouses on for this company, so the hidden
    // headers show that the order form ignores those settings, not that they are off.
    EXPECT_FALSE(form->batch_header->isVisible());
    EXPECT_FALSE(form->stock_header->isVisible());
    EXPECT_FALSE(form->warehouse_header->isVisible());
    ASSERT_EQ(form->line_rows.size(), 1);
    SOItemRowWidget* row = form->row_at(0);
    EXPECT_EQ(row->product_combo->width(), 500);
    EXPECT_FALSE(row->warehouse_combo->isVisible());
    // The focus may reach the customer field only after events have run. Typing before it settles
    // could send keys to the wrong field, so the test stops here if it does not arrive within ten
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(form->customer_combo); }, 10000));

    pick(form->customer_combo, "local", form->due_input);
    // Leaving the due date with Tab must lead into the product field of the first line, so that an
    // order can be entered without the mouse.
    QTest::keyClick(form->due_input, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(row->product_combo); }, 10000));
    pick(row->product_combo, "soap", row->unit_combo);
    // The picker's text carries the stock; no batch is offered and no dialog opens.
    EXPECT_EQ(row->product_combo->itemText(row->product_combo->currentIndex()),
              "Soap (123456789) - MRP: ₹130 | Stock: 2.50 BOX");
    // Gives a dialog opened from a delayed event the time to appear. Without the wait the check
    // below could pass too early.
    QTest::qWait(100);
    EXPECT_TRUE(rec.shown.empty());
    row->unit_combo->setFocus();
    // One step down goes from PCS to BOX, and the rate follows the unit: 1416.00 instead of 118.
    QTest::keyClick(row->unit_combo, Qt::Key_Down);
    EXPECT_EQ(row->rate_input->text(), "1416.00");
    retype(row->qty_input, "5");  // more than the stock: an order checks none
    retype(form->paid_input, "100");

    QSignalSpy saved(form.get(), &SalesOrderFormView::save_success);
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    // If nothing was saved, the failure message shows the text of the last recorded dialog, which
    // is normally the reason for the refusal.
    ASSERT_EQ(saved.count(), 1) << (rec.texts().isEmpty() ? std::string() : rec.texts().last().toStdString());
    const auto stored = orders();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].so_number, "SO0001");
    EXPECT_EQ(stored[0].so_date, QDateTime(QDate(2026, 12, 26), QTime(9, 15)));
    EXPECT_EQ(stored[0].source, "Manual");
    EXPECT_EQ(stored[0].paid_amount, 100.0);
    // 5 BOX x 1416 = 7080. The 100 paid is stored beside the total and does not lower it.
    EXPECT_EQ(stored[0].total, 7080.0);
    const auto items = lines_of(*stored[0].id);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].unit_id, box);
    EXPECT_EQ(items[0].quantity, 5.0);
    // The warehouse field was hidden and never touched, so the save itself must have filled in the
    // default one.
    EXPECT_EQ(items[0].warehouse_id, warehouse);
    Session s;
    const auto entry = database::first<AuditLog>(s, "module = 'Sales Orders'");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->username, "owner");
    EXPECT_EQ(entry->details, QStringLiteral("Sales Order 'SO0001' (Total: ₹7080.00) was created successfully."));
}

// The number the form was given is issued elsewhere while it stands open (another window or program
// on the same file): the save takes the next free number and keeps what was typed.
TEST_F(SalesOrderPages, AProposedNumberTakenMeanwhileMovesOnAtSave) {
    auto form = form_page();
    dialogs::Recorder rec;
    form->load_so(std::nullopt, company);
    ASSERT_EQ(form->num_input->text(), "SO0001");
    pick(form->customer_combo, "local", form->due_input);
    pick(form->row_at(0)->product_combo, "soap", form->row_at(0)->qty_input);
    retype(form->row_at(0)->qty_input, "3");
    // Stored after the form was loaded and filled, so that it takes SO0001 while the open form
    // still shows that number.
    stored_order();
    ASSERT_EQ(orders().at(0).so_number, "SO0001");

    QSignalSpy saved(form.get(), &SalesOrderFormView::save_success);
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    ASSERT_EQ(saved.count(), 1) << (rec.texts().isEmpty() ? std::string() : rec.texts().last().toStdString());
    const auto stored = orders();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].so_number, "SO0002");
    EXPECT_EQ(lines_of(*stored[1].id).at(0).quantity, 3.0);
    Session s;
    // Two orders were stored, so the counter must stand at 3. A save that moved its number on
    // without advancing the counter would fail here.
    EXPECT_EQ(s.scalar("SELECT next_so_number FROM invoicesettings WHERE company_id = ?", {company}).toInt(), 3);
}

TEST_F(SalesOrderPages, TheFormRefusesLinesItCannotStore) {
    auto form = form_page();
    form->load_so(std::nullopt, company);
    pick(form->customer_combo, "local", form->due_input);
    pick(form->row_at(0)->product_combo, "soap", form->row_at(0)->qty_input);
    struct Case {
        QString qty;
        bool add_empty_row;
        QString message;
    };
    // The cases share one form, and a refused save leaves the typed values in place. The case with
    // the empty row comes last because the added row stays, and its quantity of 2 makes row 1
    // valid so that row 2 is the one refused. 1e10 is read as a number, ten times the limit.
    const Case cases[] = {{"0", false, "Quantity must be greater than zero on row 1."},
                          {"-1", false, "Quantity must be greater than zero on row 1."},
                          {"1e10", false, "Quantity must be at most 1,000,000,000 on row 1."},
                          {"2", true, "Product not selected on row 2."}};
    for (const Case& c : cases) {
        retype(form->row_at(0)->qty_input, c.qty);
        if (c.add_empty_row) QTest::mouseClick(form->add_btn, Qt::LeftButton);
        // A new recorder for each case, so that the count of one dialog covers this click alone.
        dialogs::Recorder rec;
        QTest::mouseClick(form->save_btn, Qt::LeftButton);
        ASSERT_EQ(rec.shown.size(), 1u) << c.message.toStdString();
        EXPECT_EQ(rec.shown[0].title, "Validation Error");
        EXPECT_EQ(rec.shown[0].text, c.message);
    }
    EXPECT_TRUE(orders().empty());
}

// An order an earlier version stored with a negative rate and an infinite total opens as stored, and
// saving it again asks for the field out of bounds; the date field offers no year outside the bounds.
TEST_F(SalesOrderPages, AnOrderStoredOutOfBoundsShowsAsStoredAndAsksForTheField) {
    const qint64 id = stored_order();
    // Written by SQL because the save refuses a negative rate, as the end of this test shows.
    exec_sql("UPDATE salesorderitem SET rate = -5 WHERE so_id = ?", {id});
    // 9e999 is beyond the range of a double and is stored as infinity, which the isinf check below
    // confirms.
    exec_sql("UPDATE salesorder SET total = 9e999 WHERE id = ?", {id});
    auto form = form_page();
    EXPECT_EQ(form->date_input->minimumDate(), QDate(1900, 1, 1));
    EXPECT_EQ(form->date_input->maximumDate(), QDate(9999, 12, 31));
    form->load_so(id, company);
    // The form must show the stored value as it is. Turning it into 0 on loading would hide the
    // bad figure and let the next save change it unnoticed.
    EXPECT_EQ(form->row_at(0)->rate_input->text(), "-5.0");
    dialogs::Recorder rec;
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, "Rate must be a number of 0 or more on row 1.");
    Session s(Session::Access::Read);
    // Still infinite, so the refused save wrote nothing to the order's header.
    EXPECT_TRUE(std::isinf(database::get<SalesOrder>(s, id)->total));
    EXPECT_EQ(money_text(database::get<SalesOrder>(s, id)->total), QStringLiteral("₹inf"));
}

TEST_F(SalesOrderPages, AConvertedOrderFromTheSalesmanAppOpensAsStoredAndStaysConverted) {
    const qint64 id = stored_order(2);
    exec_sql("UPDATE salesorder SET status = 'Converted', source = 'Orva Force', salesman_name = 'Ravi', "
             "previous_balance = 12.5 WHERE id = ?",
             {id});
    exec_sql("UPDATE salesorderitem SET scheme_disc_pct = 6.9 WHERE so_id = ?", {id});
    auto form = form_page();
    form->load_so(id, company);
    EXPECT_EQ(form->title_label->text(), "Edit Sales Order");
    EXPECT_EQ(form->save_btn->text(), "Save Changes");
    EXPECT_EQ(form->num_input->text(), "SO0001");
    EXPECT_EQ(form->date_input->date(), QDate(2026, 12, 20));
    EXPECT_EQ(form->prev_input->text(), "12.5");
    ASSERT_EQ(form->line_rows.size(), 2);
    EXPECT_EQ(form->row_at(1)->qty_input->text(), "2.0");
    EXPECT_EQ(form->row_at(1)->rate_input->text(), "118.0");
    EXPECT_EQ(form->row_at(1)->sch_disc_input->text(), "6.9");
    // Only this quantity changes. The status, source and salesman checked after the save are not
    // typed anywhere, so the save has to carry them over from the stored order.
    retype(form->row_at(1)->qty_input, "3");
    QSignalSpy saved(form.get(), &SalesOrderFormView::save_success);
    QTest::mouseClick(form->save_btn, Qt::LeftButton);
    ASSERT_EQ(saved.count(), 1);
    const SalesOrder h = orders()[0];
    EXPECT_EQ(h.status, "Converted");
    EXPECT_EQ(h.source, "Orva Force");
    EXPECT_EQ(h.salesman_name, "Ravi");
    EXPECT_EQ(lines_of(id)[1].quantity, 3.0);

    // Another company's order opens nothing.
    const qint64 other = orva::testing::seed_company("other", "Other Co").company_id;
    const qint64 theirs = *add_record<SalesOrder>([&](SalesOrder& o) { o.so_number = "THEIRS"; o.company_id = other; }).id;
    // The id exists but belongs to another company, so the lookup has to respect the company
    // passed in. The form still held the two lines of the order before, and they must be cleared
    // too.
    form->load_so(theirs, company);
    EXPECT_TRUE(form->line_rows.isEmpty());
    EXPECT_NE(form->num_input->text(), "THEIRS");
}

TEST_F(SalesOrderPages, TheListShowsSourcesAndRightsAndDeletesWithAnAuditEntry) {
    const qint64 typed = stored_order();
    const qint64 app = stored_order();
    const qint64 done = stored_order();
    exec_sql("UPDATE salesorder SET source = 'Orva Force', salesman_name = 'Ravi' WHERE id = ?", {app});
    // No customer has the id 999, so the list has to show "Unknown" for this order and still keep
    // its row.
    exec_sql("UPDATE salesorder SET status = 'Converted', customer_id = 999 WHERE id = ?", {done});
    auto list = list_page(owner);
    ASSERT_EQ(list->table->rowCount(), 3);
    ASSERT_EQ(list->table->columnCount(), 9);
    // Newest first: the converted one, the app's, the typed one.
    const QStringList want[] = {{"SO0003", "Manual", "—", "Unknown", "26-Dec-2026 09:15 AM", "236.00", "Converted"},
                                {"SO0002", "Orva Force", "Ravi", "Local Stores", "26-Dec-2026 09:15 AM", "236.00", "Created"},
                                {"SO0001", "Manual", "—", "Local Stores", "26-Dec-2026 09:15 AM", "236.00", "Created"}};
    // The dates expected above are the fixed time of saving, not the 20 December that stored_order
    // puts on the order. As the three rows show the same time, newest first cannot rest on the
    // shown time alone. data_col turns the index of a data column into the table's own column.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 7; ++c) EXPECT_EQ(cell(list.get(), r, list->data_col(c)), want[r][c]) << r << " " << c;
    QToolButton* convert_done = list->row_button(0, "convert_btn");
    EXPECT_FALSE(convert_done->isEnabled());
    EXPECT_EQ(convert_done->toolTip(), "Already converted to Invoice");
    EXPECT_TRUE(list->row_button(0, "edit_btn")->isEnabled());
    EXPECT_TRUE(list->row_button(1, "convert_btn")->isEnabled());
    EXPECT_EQ(list->row_button(1, "convert_btn")->toolTip(), "Convert to Invoice");

    QSignalSpy edits(list.get(), &SalesOrdersView::edit_so_clicked);
    QSignalSpy prints(list.get(), &SalesOrdersView::print_preview_clicked);
    QSignalSpy converts(list.get(), &SalesOrdersView::convert_to_invoice_clicked);
    QTest::mouseClick(list->row_button(1, "edit_btn"), Qt::LeftButton);
    QTest::mouseClick(list->row_button(1, "print_btn"), Qt::LeftButton);
    QTest::mouseClick(list->row_button(1, "convert_btn"), Qt::LeftButton);
    // value() gives an empty result when the signal never came, so a missing emission reads as 0
    // and fails the comparison without an out-of-range access.
    EXPECT_EQ(edits.value(0).value(0).toLongLong(), app);
    EXPECT_EQ(prints.value(0).value(0).toLongLong(), app);
    EXPECT_EQ(converts.value(0).value(0).toLongLong(), app);

    // Converting needs the invoices' create right as well as the orders' edit.
    const User clerk = orva::testing::add_role_user(company, "clerk", {{"sales_orders", {"view", "edit", "print"}}});
    auto limited = list_page(clerk);
    EXPECT_FALSE(limited->row_button(1, "convert_btn")->isEnabled());
    EXPECT_FALSE(limited->row_button(1, "delete_btn")->isEnabled());
    EXPECT_FALSE(limited->add_btn->isEnabled());
    EXPECT_TRUE(limited->table->isColumnHidden(limited->check_col()));

    // The salesman app's button follows the beat-route switch.
    EXPECT_TRUE(list->salesman_btn->isVisible());
    list->set_salesman_orders_enabled(false);
    EXPECT_FALSE(list->salesman_btn->isVisible());
    list->set_salesman_orders_enabled(true);
    EXPECT_TRUE(list->salesman_btn->isVisible());

    dialogs::Recorder rec;
    rec.answer_yes = true;
    // Row 2 is the oldest order, SO0001. The list is not reloaded by the test, so the drop to two
    // rows shows that the view refreshes itself after the delete, and the order's lines must go
    // with it.
    QTest::mouseClick(list->row_button(2, "delete_btn"), Qt::LeftButton);
    EXPECT_EQ(rec.shown.at(0).text, "Delete this Sales Order?");
    EXPECT_EQ(list->table->rowCount(), 2);
    EXPECT_TRUE(lines_of(typed).empty());
    Session s;
    const auto entry = database::first<AuditLog>(s, "module = 'Sales Orders' AND action = 'Delete'");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->username, "owner");
    EXPECT_EQ(entry->details, QStringLiteral("Sales Order 'SO0001' (Total: ₹236.00) was deleted."));
}

TEST_F(SalesOrderPages, TheWorkspaceConvertsAnOrderOnceAndShowsTheStockWarningWithItsFigures) {
    WorkspaceView w;
    w.set_user(owner);
    w.on_menu_item_triggered(Page::SalesOrders);
    SalesOrdersView* list = w.sales_orders_view;
    // Each line of 20 would fit into the 30 in stock, but the two together do not, so the check
    // has to add up the lines of the same product. 40 PCS is 40 / 12 = 3.33 BOX.
    const qint64 short_order = stored_order(2, "20");  // 40 of 30 in stock
    const qint64 fine = stored_order(1, "3");
    // The page was opened before these orders were stored, so it needs a reload to show them.
    list->load_orders(company);
    {
        dialogs::Recorder rec;
        QString texts;
        // The label texts are collected while the dialog is being executed, as it may be gone once
        // the signal returns. The cast skips dialogs of another kind, and Accepted stands for the
        // user closing the warning.
        rec.on_exec = [&](QDialog* d) {
            if (qobject_cast<StockWarningDialog*>(d))
                for (QLabel* l : d->findChildren<QLabel*>()) texts += l->text() + '|';
            return int(QDialog::Accepted);
        };
        emit list->convert_to_invoice_clicked(short_order);
        EXPECT_TRUE(texts.contains("Soap")) << texts.toStdString();
        EXPECT_TRUE(texts.contains("30.00 PCS (2.50 BOX)")) << texts.toStdString();
        EXPECT_TRUE(texts.contains("40.00 PCS (3.33 BOX)")) << texts.toStdString();
        EXPECT_TRUE(texts.contains(WorkspaceView::STOCK_CONVERT_MESSAGE));
        // The warning was accepted and still the workspace stays on the orders: accepting it does
        // not force the conversion.
        EXPECT_EQ(w.current_index(), Page::SalesOrders);
    }
    {
        dialogs::Recorder rec;
        // Row 0 is the newest order, the one of 3 PCS, which the stock of 30 covers, so no warning
        // comes before the success message.
        QTest::mouseClick(list->row_button(0, "convert_btn"), Qt::LeftButton);
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].title, "Converted");
        EXPECT_EQ(rec.shown[0].text, "Sales Order converted to Invoice INV0001 successfully.");
        EXPECT_EQ(w.current_index(), Page::Invoices);
    }
    list->load_orders(company);
    EXPECT_EQ(cell(list, 0, list->data_col(6)), "Converted");
    EXPECT_FALSE(list->row_button(0, "convert_btn")->isEnabled());
    dialogs::Recorder rec;
    // Sends the signal directly, past the disabled button, so the refusal has to come from the
    // conversion itself.
    emit list->convert_to_invoice_clicked(fine);  // a stale button, or the daybook
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Conversion Failed");
    EXPECT_EQ(rec.shown[0].text, "SO0002 has already been converted to an Invoice.");
    Session s;
    // One invoice from three attempts: neither the order short of stock nor the repeated
    // conversion left one behind.
    EXPECT_EQ(database::count<Invoice>(s), 1);
}

namespace {

// A program that is not installed or does not finish within 60 seconds raises no error here; the
// output is then empty or cut short. Error output is dropped.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page each numbered item row of the PDF stands on, read back from the file's text.
QMap<int, int> row_pages(const QString& pdf) {
    // Without a page count the loop below does not run and the map stays empty, so a missing tool
    // shows up as a failed row count in the test.
    auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {pdf}));
    const int pages = m.hasMatch() ? m.captured(1).toInt() : 0;
    QMap<int, int> out;
    // Matches a line that begins with a row number followed by the product name, such as "26
    // Soap". This ties the helper to the product set up by the fixture.
    const QRegularExpression item(QStringLiteral("^\\s*(\\d+)\\s+Soap\\b"), QRegularExpression::MultilineOption);
    for (int p = 1; p <= pages; ++p) {
        // Reads one page at a time so that each match is known to belong to page p; the final "-"
        // sends the text to standard output.
        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(p),
                                                               QStringLiteral("-l"), QString::number(p), pdf, QStringLiteral("-")});
        // insert replaces an earlier entry, so a row number found on two pages keeps the later
        // page.
        for (auto it = item.globalMatch(text); it.hasNext();) out.insert(it.next().captured(1).toInt(), p);
    }
    return out;
}

}  // namespace

TEST_F(SalesOrderPages, ThePrintRunsInPartsOfTwentyFiveEachOpeningAPage) {
    struct Case {
        int lines;
        std::vector<int> openers;  // rows that must start a page of their own part
    };
    // 60 lines make parts of 25, 25 and 10, so rows 26 and 51 open a part. 26 lines leave a single
    // row for the second part, and 25 fill one part exactly with nothing to follow.
    const Case cases[] = {{60, {26, 51}}, {26, {26}}, {25, {}}};
    QTemporaryDir dir;
    dialogs::Recorder rec;  // answers the "Saved" box
    for (const Case& c : cases) {
        const qint64 id = stored_order(c.lines);
        SalesOrderPrintPreviewView view;
        view.load_so(id, company);
        const QString pdf = dir.filePath(QStringLiteral("order%1.pdf").arg(c.lines));
        ASSERT_TRUE(write_pdf(&view, pdf, QStringLiteral("A4"), [&](QPrinter* p) { return view._paint_to_device(p); }));
        const QMap<int, int> page = row_pages(pdf);
        // Must hold before the pages are compared: a row missing from the map would read as page 0
        // and make the checks below meaningless.
        ASSERT_EQ(page.size(), c.lines) << c.lines;
        for (int n : c.openers) {
            EXPECT_GT(page[n], page[n - 1]) << c.lines << " row " << n;
            // Nothing of an earlier part shares the page.
            for (int earlier = 1; earlier < n; ++earlier) EXPECT_LT(page[earlier], page[n]) << c.lines << " row " << n;
        }
        // The second part is row 26 alone, so no other row may stand on its page.
        if (c.lines == 26) { EXPECT_EQ(page.keys(page[26]), QList<int>{26}); }
        // A part ends with a forced break only where another part follows.
        const auto data = sales::read_sales_order_print(id, company);
        ASSERT_TRUE(data);
        // Integer division gives the breaks between the parts: 59 / 25 = 2, 25 / 25 = 1 and 24 /
        // 25 = 0. Dividing the full count instead would expect a break after exactly 25 lines, and
        // with it an empty last page.
        EXPECT_EQ(sales::sales_order_print_html(*data).count("page-break-before"), (c.lines - 1) / 25) << c.lines;
    }
}

TEST_F(SalesOrderPages, ThePrintShowsTheOrderOfTheCompanyOnlyWithEveryStoredTextEscaped) {
    exec_sql("UPDATE customer SET name = '<b>Asha</b> & Co', address = '4 <i>Lane</i>', city = 'Pune', gstin = "
             "'27AAAAA0000A1Z5', phone = '98', email = 'a@b.example' WHERE id = ?",
             {local});
    const qint64 id = stored_order(1);
    exec_sql("UPDATE salesorder SET status = 'Converted' WHERE id = ?", {id});
    SalesOrderPrintPreviewView view;
    view.load_so(id, company);
    EXPECT_EQ(view.document_number(), "SO0001");
    // Unescaped tags would be taken as formatting and vanish from the plain text. Finding them
    // there letter for letter is what proves the escaping.
    const QString text = view.preview->document()->toPlainText();
    EXPECT_TRUE(text.contains("<b>Asha</b> & Co")) << text.toStdString();
    EXPECT_TRUE(text.contains("4 <i>Lane</i>"));
    EXPECT_FALSE(text.contains("Pune"));   // the address field alone
    EXPECT_FALSE(text.contains("GSTIN"));
    EXPECT_TRUE(text.contains("a@b.example"));
    EXPECT_EQ(text.count("Status: Converted"), 2);  // under the title and in the details
    EXPECT_TRUE(text.contains("SALES ORDER"));
    EXPECT_TRUE(text.contains("Sales Order Summary"));
    EXPECT_FALSE(text.contains("Disc%"));
    EXPECT_FALSE(text.contains("Sch%"));

    view.load_so(std::nullopt, company);
    EXPECT_EQ(view.preview->document()->toPlainText().trimmed(), "No sales order selected.");
    const qint64 other = orva::testing::seed_company("other", "Other Co").company_id;
    const qint64 theirs = *add_record<SalesOrder>([&](SalesOrder& o) { o.so_number = "THEIRS"; o.company_id = other; }).id;
    // The same view has already shown an order, so its old content must give way to the message
    // and nothing of the other company's order may appear.
    view.load_so(theirs, company);
    EXPECT_EQ(view.preview->document()->toPlainText().trimmed(), "Sales Order not found.");
    // The number stays that of the last order actually loaded; neither the empty selection nor the
    // order that was not found changes it.
    EXPECT_EQ(view.document_number(), "SO0001");
}
