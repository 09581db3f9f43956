// The list pages worked from the keyboard alone: Tab into the table and out again, the arrow keys to a
// row, Enter to edit it, Delete to delete it, and the row's other buttons reached in the Actions column;
// every press goes through the button's own question and right.
#include "core/accounts/expenses.h"
#include "core/catalog/masters.h"
#include "core/db/database.h"
#include "core/parties/customer_types.h"
#include "support/qt_print.h"
#include "support/role_users.h"
#include "support/stored_invoices.h"
#include "support/temp_db.h"
#include "support/views/typing.h"
#include "views/accounts/expense_categories_view.h"
#include "views/admin/users_view.h"
#include "views/catalog/tax_rates_view.h"
#include "views/catalog/units_view.h"
#include "views/catalog/warehouses_view.h"
#include "views/parties/customer_types_view.h"
#include "views/parties/customers_view.h"
#include "views/sales/invoices_view.h"
#include "views/shell/dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace orva;
using namespace orva::testing;
using namespace orva::views;
namespace acc = orva::accounts;

namespace {

// Each test here starts from a freshly seeded company, builds a list page on it, sends key presses
// to the widget and checks the outcome in up to three places: the page's signals, the dialogs
// caught by a Recorder, and the stored rows.
class ListKeys : public DbTest {
protected:
    void SetUp() override {
        seeded = seed_company();
        company = seeded.company_id;
    }
    // A role of the company with only these rights on every module.
    User clerk(bool edit, bool del) {
        // The role is inserted before its id is read into the user, since the id is what ties the
        // two together. The user is a copy of the seeded owner with the owner flag cleared, so it
        // stands on the role alone; it is not stored here, only handed to the page.
        Session s;
        Role r;
        r.name = "Clerk";
        r.company_id = company;
        r.can_view = r.can_print = true;
        r.can_edit = edit;
        r.can_delete = del;
        database::insert(s, r);
        s.commit();
        User u = seeded.owner;
        u.is_owner = false;
        u.role_id = r.id;
        return u;
    }
    // Counts in a session of its own, so a test compares against what the database holds and not
    // against what the table happens to show.
    static qint64 customers_stored(qint64 company_id) {
        Session s;
        return database::count<Customer>(s, "company_id = ?", {company_id});
    }
    // A null button, which is how the table reports that nothing is marked, becomes "(none)", so a
    // test can compare names without checking the pointer first.
    static QString object_name(const QAbstractButton* b) { return b ? b->objectName() : QStringLiteral("(none)"); }

    // Both are filled in SetUp; company repeats the seeded company's id and is 0 until then.
    SeededCompany seeded;
    qint64 company = 0;
};

// The user is set before the load and the window is activated last, because key presses and focus
// checks need an active window. The caller owns the page and must keep it alive while it uses the
// table.
std::unique_ptr<CustomersView> customers_page(qint64 company, const std::optional<User>& user) {
    auto page = std::make_unique<CustomersView>();
    page->set_user(user);
    page->load_customers(company);
    show_active(page.get());
    return page;
}

// Matches the whole cell text, skips cells that hold no item and gives the first match. The -1 for
// no match serves both as proof that a row is gone and as a guard before a row is made current.
int row_named(const QTableWidget* table, int column, const QString& text) {
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, column) && table->item(r, column)->text() == text) return r;
    return -1;
}

}  // namespace

TEST_F(ListKeys, ARowIsPickedEditedAndDeletedByKeys) {
    std::vector<qint64> ids;
    // The names are added in alphabetical order, so ids[1] is Bala Traders and also the second row
    // of the list.
    for (const char* name : {"Asha Stores", "Bala Traders", "Chand Agencies"}) ids.push_back(add_customer(company, name));
    auto page = customers_page(company, seeded.owner);
    QSignalSpy edits(page.get(), &CustomersView::edit_customer_clicked);

    // Tab from the search box lands on the list with its first row showing as current.
    page->search_input->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->search_input, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page->table);
    ASSERT_EQ(page->table->currentRow(), 0);
    EXPECT_TRUE(page->table->selectionModel()->isRowSelected(0, {}));

    // From row 0, Down makes row 1 current, so Enter must announce ids[1] and no other customer.
    QTest::keyClick(page->table, Qt::Key_Down);
    QTest::keyClick(page->table, Qt::Key_Return);
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits[0][0].toLongLong(), ids[1]);

    // Delete asks the row button's question; No keeps the customer, Yes deletes it.
    dialogs::Recorder rec;
    // No is answered first: the customer and the current row must both survive it, or the second
    // Delete below would act on a different row.
    rec.answer_yes = false;
    QTest::keyClick(page->table, Qt::Key_Delete);
    EXPECT_EQ(rec.texts(), QStringList{"Are you sure you want to delete this customer?"});
    EXPECT_EQ(customers_stored(company), 3);
    rec.answer_yes = true;
    QTest::keyClick(page->table, Qt::Key_Delete);
    EXPECT_EQ(customers_stored(company), 2);
    // The count alone would not tell which customer went; this ties the deletion to the row picked
    // with Down.
    EXPECT_EQ(row_named(page->table, page->data_col(0), "Bala Traders"), -1);
    // The list keeps the focus and a current row, so the next key acts at once.
    EXPECT_EQ(QApplication::focusWidget(), page->table);
    // Which row becomes current after a deletion is left open; what matters is that there is one
    // for the next key.
    EXPECT_GE(page->table->currentRow(), 0);

    // Tab leaves the list at once rather than walking its cells.
    QTest::keyClick(page->table, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), page->table);
    // The check above would also pass if Tab had landed on a button inside the table, so the
    // table's descendants are ruled out as well.
    EXPECT_FALSE(page->table->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(ListKeys, TheActionsColumnStepsThroughTheEnabledButtonsOfTheRow) {
    const qint64 asha = add_customer(company, "Asha Stores");
    const qint64 first = add_invoice(company, "INV-0001", asha, 100.0);
    const qint64 second = add_invoice(company, "INV-0002", asha, 200.0);
    InvoicesView page;
    page.set_user(seeded.owner);
    page.load_invoices(company);
    show_active(&page);
    ListTable* table = page.table;
    table->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(table->rowCount(), 2);
    // The order of the two invoices is read from the table and not assumed. If the top row carries
    // the id of INV-0002, below becomes the id of INV-0001, and the other way round.
    const qint64 top = table->item(0, page.data_col(0))->data(Qt::UserRole).toLongLong();
    const qint64 below = top == first ? second : first;
    QSignalSpy prints(&page, &InvoicesView::print_preview_clicked);

    // End goes to the Actions column and marks the row's first button; the e-invoice and e-way buttons
    // are off in a new company and are stepped over.
    QTest::keyClick(table, Qt::Key_End);
    EXPECT_EQ(object_name(table->marked_action()), "edit_btn");
    EXPECT_TRUE(table->marked_action()->property("marked").toBool());
    // Starting on edit, three Rights reach delete and the fourth stays there, so the mark does not
    // wrap round. Two Lefts then bring it back to print, which is where the Enter below needs it.
    std::vector<std::pair<Qt::Key, QString>> steps = {
        {Qt::Key_Right, "print_btn"}, {Qt::Key_Right, "upload_btn"}, {Qt::Key_Right, "delete_btn"},
        {Qt::Key_Right, "delete_btn"}, {Qt::Key_Left, "upload_btn"}, {Qt::Key_Left, "print_btn"}};
    for (const auto& [key, expected] : steps) {
        QAbstractButton* before = table->marked_action();
        QTest::keyClick(table, key);
        EXPECT_EQ(object_name(table->marked_action()), expected);
        // When the key could not move the mark, as with the fourth Right, before is still the
        // marked button and must keep its property, so only a button that was left is checked.
        if (before && before != table->marked_action()) {
            EXPECT_FALSE(before->property("marked").toBool());
        }
    }
    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_EQ(prints.count(), 1);
    EXPECT_EQ(prints[0][0].toLongLong(), top);

    // Down keeps the place on the next row; Space presses as Enter does.
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->marked_action(), table->named_action(1, "print"));
    QTest::keyClick(table, Qt::Key_Space);
    ASSERT_EQ(prints.count(), 2);
    EXPECT_EQ(prints[1][0].toLongLong(), below);

    // Left past the first button goes back to the row's cells and marks nothing.
    QTest::keyClick(table, Qt::Key_Left);
    // The first Left goes from print to edit; this one steps off edit onto the cell just before
    // the Actions column.
    QTest::keyClick(table, Qt::Key_Left);
    EXPECT_EQ(table->currentColumn(), page.actions_col() - 1);
    EXPECT_EQ(table->marked_action(), nullptr);
    // Leaving the list takes the mark away too.
    QTest::keyClick(table, Qt::Key_End);
    // Without a mark at this point, the null check after the focus moves would prove nothing.
    ASSERT_NE(table->marked_action(), nullptr);
    page.search_input->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(table->marked_action(), nullptr);
}

TEST_F(ListKeys, KeysPressOnlyWhatTheUserMayDo) {
    add_customer(company, "Asha Stores");
    struct Case {
        const char* what;
        bool edit, del;
    };
    // Neither clerk may delete, so in both cases the Delete key must leave the customer in place;
    // only Enter differs between them.
    for (const Case& c : {Case{"view only", false, false}, Case{"edit, no delete", true, false}}) {
        SCOPED_TRACE(c.what);
        auto page = customers_page(company, clerk(c.edit, c.del));
        QSignalSpy edits(page.get(), &CustomersView::edit_customer_clicked);
        dialogs::Recorder rec;
        page->table->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page->table, Qt::Key_Return);
        QTest::keyClick(page->table, Qt::Key_Delete);
        EXPECT_EQ(edits.count(), c.edit ? 1 : 0);
        // Any question would be recorded whatever its answer, so an empty list shows that the key
        // stopped before asking.
        EXPECT_TRUE(rec.shown.empty());
        EXPECT_EQ(customers_stored(company), 1);
        // The mark skips what is disabled; with nothing enabled it marks nothing.
        QTest::keyClick(page->table, Qt::Key_End);
        EXPECT_EQ(object_name(page->table->marked_action()), c.edit ? "edit_row_btn" : "(none)");
    }
}

TEST_F(ListKeys, AMasterThatDeletesAtOnceAsksBeforeTheDeleteKeyDoes) {
    const auto owner = owner_of(company);
    struct Case {
        const char* what;
        // Makes a page already loaded for the company. It returns a bare pointer, which the loop
        // takes over in a unique_ptr, so each page lives only for its own case.
        std::function<MasterListPage*()> page;
        // The text as the list shows it, used both to search and to build the expected question.
        // The unit is entered as "crate" but listed as "CRATE".
        QString listed;
        std::function<bool()> stored;
    };
    masters::save_name(masters::NameKind::Unit, std::nullopt, company, "crate", owner);
    masters::save_tax_rate(std::nullopt, company, "Cess Levy", 1.0, owner);
    customer_types::save_type(std::nullopt, company, "Hawker", owner);
    const auto unit_stored = [this] {
        return !masters::list_names(masters::NameKind::Unit, company, "CRATE").empty();
    };
    const auto rate_stored = [this] { return !masters::list_tax_rates(company, "Cess Levy").empty(); };
    const auto type_stored = [this] { return !customer_types::list_types(company, "Hawker").empty(); };
    const qint64 cid = company;
    std::vector<Case> cases = {
        {"units", [cid] { auto* p = new UnitsView; p->load_units(cid); return p; }, "CRATE", unit_stored},
        {"tax rates", [cid] { auto* p = new TaxRatesView; p->load_rates(cid); return p; }, "Cess Levy", rate_stored},
        {"customer types", [cid] { auto* p = new CustomerTypesView; p->load_types(cid); return p; }, "Hawker", type_stored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<MasterListPage> page(c.page());
        // The page was loaded before it had a user; setting the owner first means the reload
        // started by the search text runs with the owner in place.
        page->set_user(seeded.owner);
        page->search_input->setText(c.listed);  // the search reloads the page for its company
        show_active(page.get());
        // With the search narrowed to one row, the Delete key has just one possible target.
        ASSERT_EQ(page->table->rowCount(), 1);
        page->table->setFocus(Qt::TabFocusReason);
        dialogs::Recorder rec;
        rec.answer_yes = false;
        QTest::keyClick(page->table, Qt::Key_Delete);
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].title, "Confirm Delete");
        EXPECT_EQ(rec.shown[0].text, QString("Delete '%1'?").arg(c.listed));
        EXPECT_TRUE(c.stored());
        rec.answer_yes = true;
        QTest::keyClick(page->table, Qt::Key_Delete);
        EXPECT_FALSE(c.stored());
        // One question from the No round and one from the Yes round make two; a second question
        // from the button would make it three.
        EXPECT_EQ(rec.shown.size(), 2u);  // the button itself asks nothing more
    }

    // A master whose button asks its own question is asked once, by the button.
    acc::HeadInput head;
    head.company_id = company;
    head.category = "Office";
    head.expense_name = "Tea";
    head.opening_balance_text = "0";
    ASSERT_TRUE(acc::save_head(head, owner).ok);
    ExpenseCategoriesView heads;
    heads.set_user(seeded.owner);
    heads.load_data(company);
    show_active(&heads);
    // Looked up by name in column 1, so the test does not depend on where the expense is listed.
    // Any column of that row will do for the current cell, and column 0 is used.
    const int tea = row_named(heads.table, 1, "Tea");
    ASSERT_GE(tea, 0);
    heads.table->setFocus(Qt::TabFocusReason);
    heads.table->setCurrentCell(tea, 0);
    dialogs::Recorder rec;
    rec.answer_yes = false;
    QTest::keyClick(heads.table, Qt::Key_Delete);
    // The list must hold exactly this text: a general "Delete 'Tea'?" asked beforehand would add
    // an entry and fail the comparison.
    EXPECT_EQ(rec.texts(), QStringList{"Delete expense 'Tea'?"});
}

TEST_F(ListKeys, RowButtonsOfAListThatTakesNoFocusAreInTheTabOrder) {
    masters::save_warehouse(std::nullopt, company, {QStringLiteral("North Godown")}, owner_of(company));
    WarehousesView page;
    page.set_user(seeded.owner);
    page.load_warehouses(company);
    show_active(&page);
    // One warehouse was saved above, so the other row is one the seeded company already has.
    ASSERT_EQ(page.table->rowCount(), 2);
    page.search_input->setFocus(Qt::TabFocusReason);
    // The order runs along a row and then down: edit and delete of row 0, then edit of row 1. The
    // loop ends with the focus on that last button, which the Enter below presses.
    for (QAbstractButton* expected : {static_cast<QAbstractButton*>(page.edit_button(0)),
                                      static_cast<QAbstractButton*>(page.delete_button(0)),
                                      static_cast<QAbstractButton*>(page.edit_button(1))}) {
        // Tab goes to whatever holds the focus now, so each step continues from where the previous
        // one really landed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    dialogs::Recorder rec;
    QStringList titles;
    // Takes the place of running the dialog: it notes the title and answers Rejected, so the test
    // neither waits for input nor saves a change.
    rec.on_exec = [&](QDialog* d) {
        titles << d->windowTitle();
        return int(QDialog::Rejected);
    };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(titles, QStringList{"Edit Warehouse"});
}

TEST_F(ListKeys, TheUsersListIsWorkedTheSameWay) {
    add_role_user(company, "clerk", {{"invoices", {"view"}}});
    UsersView page;
    page.set_user(seeded.owner);
    page.load_users(company);
    show_active(&page);
    const int clerk = row_named(page.table, 0, "clerk");
    ASSERT_GE(clerk, 0);
    page.table->setFocus(Qt::TabFocusReason);
    // The row is picked after the focus arrives, so that taking the focus cannot change which user
    // the keys act on.
    page.table->setCurrentCell(clerk, 0);
    dialogs::Recorder rec;
    rec.answer_yes = false;
    QStringList titles;
    rec.on_exec = [&](QDialog* d) {
        titles << d->windowTitle();
        return int(QDialog::Rejected);
    };
    QTest::keyClick(page.table, Qt::Key_Return);
    EXPECT_EQ(titles, QStringList{"Edit User"});
    QTest::keyClick(page.table, Qt::Key_Delete);
    // Only the delete question is listed; the edit dialog opened just before went through on_exec
    // and added no text.
    EXPECT_EQ(rec.texts(), QStringList{"Are you sure you want to delete this user?"});
    // The owner's own row has no delete button: the key does nothing there.
    rec.shown.clear();
    // The recorder was emptied first, so an earlier question cannot be mistaken for one asked on
    // the owner's row.
    page.table->setCurrentCell(row_named(page.table, 0, seeded.owner.username), 0);
    QTest::keyClick(page.table, Qt::Key_Delete);
    EXPECT_TRUE(rec.shown.empty());
}

TEST_F(ListKeys, TheRowTheArrowsPickShowsAsPickedInAListWithTickBoxes) {
    const qint64 asha = add_customer(company, "Asha Stores");
    for (const char* number : {"INV-0001", "INV-0002", "INV-0003"}) add_invoice(company, number, asha, 100.0);
    InvoicesView page;
    page.set_user(seeded.owner);
    page.load_invoices(company);
    show_active(&page);
    page.search_input->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page.search_input, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page.table);
    ASSERT_EQ(page.table->currentRow(), 0);
    EXPECT_TRUE(page.table->selectionModel()->isRowSelected(0, {}));
    // Down and Up move the shown row with the current one, the tick-box cell being current or not.
    for (const auto& [key, row] : std::vector<std::pair<Qt::Key, int>>{{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}}) {
        QTest::keyClick(page.table, key);
        ASSERT_EQ(page.table->currentRow(), row);
        EXPECT_TRUE(page.table->selectionModel()->isRowSelected(row, {})) << "row " << row;
        // A single selected row shows that the one left behind was dropped, not merely that the
        // new one was added.
        EXPECT_EQ(page.table->selectionModel()->selectedRows(page.data_col(0)).size(), 1) << "row " << row;
    }
}
