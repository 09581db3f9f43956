// The workspace worked from the keyboard as a shop owner does: a master form opened from its list takes
// the typing in its first field at once (not as shortcuts), a list's rows are reached and edited by keys,
// and a letter typed on a list is still a shortcut.
#include "core/db/database.h"
#include "support/records.h"
#include "support/temp_db.h"
#include "support/views/typing.h"
#include "views/accounts/cash_banks_view.h"
#include "views/accounts/expense_categories_view.h"
#include "views/admin/roles_view.h"
#include "views/catalog/categories_view.h"
#include "views/catalog/companies_view.h"
#include "views/catalog/product_form_view.h"
#include "views/catalog/tax_rates_view.h"
#include "views/catalog/units_view.h"
#include "views/catalog/warehouses_view.h"
#include "views/parties/areas_view.h"
#include "views/parties/beats_view.h"
#include "views/parties/customer_types_view.h"
#include "views/parties/zones_view.h"
#include "views/partners/schemes_view.h"
#include "views/catalog/products_view.h"
#include "views/parties/customer_form_view.h"
#include "views/parties/customers_view.h"
#include "views/parties/supplier_form_view.h"
#include "views/parties/suppliers_view.h"
#include "views/shell/dialogs.h"
#include "views/shell/page_registry.h"
#include "views/shell/workspace_view.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

using namespace orva;
using namespace orva::views;
using orva::testing::focused;
using orva::testing::wait_until;

namespace {

// Each test starts with a seeded company and a workspace signed in as its owner. The window is
// active and the focus lies on the workspace itself, not in a field, so the first key a test sends
// is handled as a shortcut.
class KeyboardUse : public orva::testing::DbTest {
protected:
    // The company comes first because its owner signs in. The focus is set last, since a widget
    // only takes it at once in an active window.
    void SetUp() override {
        seeded = orva::testing::seed_company();
        w = std::make_unique<WorkspaceView>();
        w->set_user(seeded.owner);
        w->resize(1200, 760);
        orva::testing::show_active(w.get());
        w->setFocus();
    }
    orva::testing::SeededCompany seeded;
    // Held by pointer so that it can be built in SetUp, after the company exists. A plain member
    // would be built along with the fixture, before SetUp runs.
    std::unique_ptr<WorkspaceView> w;
};

// One master list and the form its add and edit requests open.
struct FormCase {
    // Names the failing row in the test's trace.
    const char* what;
    Qt::Key shortcut;
    // The shortcut must lead to the list, adding and editing to the form, and Cancel back to the
    // list.
    Page list, form;
    std::function<QPushButton*(QWidget*)> add_button;
    std::function<QLineEdit*(QWidget*)> first_field;
    std::function<void(WorkspaceView*, qint64)> edit;
    std::function<qint64(qint64 company)> stored;  // a record to edit, named "Stored One"
};

// The getters cast with static_cast, which checks nothing. The classes in a row must therefore be
// those the workspace returns for that row's two pages. Another master form is covered by adding a
// row here.
std::vector<FormCase> form_cases() {
    return {
        {"customers", Qt::Key_W, Page::Customers, Page::CustomerForm,
         [](QWidget* p) { return static_cast<CustomersView*>(p)->add_btn; },
         [](QWidget* p) { return static_cast<CustomerFormView*>(p)->name_input; },
         [](WorkspaceView* w, qint64 id) { w->show_edit_customer(id); },
         [](qint64 company) {
             // The id is dereferenced, so add_record has to hand back a record that already has
             // one.
             return *orva::testing::add_record<Customer>([&](Customer& c) {
                         c.name = "Stored One";
                         c.company_id = company;
                     }).id;
         }},
        {"suppliers", Qt::Key_U, Page::Suppliers, Page::SupplierForm,
         [](QWidget* p) { return static_cast<SuppliersView*>(p)->add_btn; },
         [](QWidget* p) { return static_cast<SupplierFormView*>(p)->name_input; },
         [](WorkspaceView* w, qint64 id) { w->show_edit_supplier(id); },
         [](qint64 company) {
             return *orva::testing::add_record<Supplier>([&](Supplier& s) {
                         s.name = "Stored One";
                         s.company_id = company;
                     }).id;
         }},
        {"products", Qt::Key_M, Page::Products, Page::ProductForm,
         [](QWidget* p) { return static_cast<ProductsView*>(p)->add_btn; },
         [](QWidget* p) { return static_cast<ProductFormView*>(p)->name_input; },
         [](WorkspaceView* w, qint64 id) { w->show_edit_product(id); },
         [](qint64 company) {
             // add_product returns the id itself and takes the company as an argument, so only the
             // name is set here.
             return orva::testing::add_product(company, [](Product& p) { p.name = "Stored One"; });
         }},
    };
}

}  // namespace

// One workspace serves all rounds. Each round adds, then edits, then cancels, and must end on its
// list so that the next shortcut starts outside a form.
TEST_F(KeyboardUse, AMasterFormTakesTheTypingInItsFirstFieldAtOnce) {
    for (const FormCase& c : form_cases()) {
        SCOPED_TRACE(c.what);
        // The shortcut opens the list; the add button is pressed with the space bar.
        w->setFocus();
        QTest::keyClick(w.get(), c.shortcut);
        ASSERT_EQ(w->current_index(), c.list);
        QPushButton* add = c.add_button(w->page(c.list));
        add->setFocus(Qt::TabFocusReason);
        // A push button clicks when the space bar is released; keyClick sends both the press and
        // the release.
        QTest::keyClick(add, Qt::Key_Space);
        ASSERT_EQ(w->current_index(), c.form);
        QLineEdit* name = c.first_field(w->page(c.form));
        // The focus is polled for, so a form that sets it from a queued event passes too.
        ASSERT_TRUE(wait_until([&] { return focused(name); }));
        // Letters that are shortcuts elsewhere (W, I, M) land in the field.
        QTest::keyClicks(QApplication::focusWidget(), "Wim Mills");
        // A letter taken as a shortcut would be missing from the text or would change the page, so
        // both are checked.
        EXPECT_EQ(name->text(), "Wim Mills");
        EXPECT_EQ(w->current_index(), c.form);

        // The same when a stored record is opened, with the focus left on the workspace.
        const qint64 id = c.stored(seeded.company_id);
        // The name field still has the focus from the first half. Unless it is taken away, the
        // wait below would succeed without the form having done anything.
        w->setFocus();
        c.edit(w.get(), id);
        ASSERT_TRUE(wait_until([&] { return focused(name); }));
        // The form still held the unsaved "Wim Mills", so this also shows that opening a record
        // replaces what was typed.
        EXPECT_EQ(name->text(), "Stored One");
        // The text must not be selected and the cursor must stand at its end: over a selection the
        // result would be " Ltd" alone.
        QTest::keyClicks(QApplication::focusWidget(), " Ltd");
        EXPECT_EQ(name->text(), "Stored One Ltd");

        // Leaving the form unsaved, for the next list's shortcut.
        dialogs::Recorder rec;
        // FormCase has no getter for the Cancel button, so it is found by its text. Hidden buttons
        // are passed over.
        for (QPushButton* b : w->page(c.form)->findChildren<QPushButton*>())
            if (b->text() == "Cancel" && b->isVisible()) {
                QTest::mouseClick(b, Qt::LeftButton);
                break;
            }
        // If no button matched, nothing was clicked and the round stops here.
        ASSERT_EQ(w->current_index(), c.list);
    }
}

TEST_F(KeyboardUse, AListRowIsOpenedByKeysAndALetterOnTheListIsAShortcut) {
    // Two customers, so that the Down key has a second row to reach.
    for (const char* name : {"Asha Stores", "Bala Traders"})
        orva::testing::add_record<Customer>([&](Customer& c) {
            c.name = name;
            c.company_id = seeded.company_id;
        });
    QTest::keyClick(w.get(), Qt::Key_W);
    auto* list = static_cast<CustomersView*>(w->page(Page::Customers));
    ASSERT_TRUE(wait_until([&] { return list->table->rowCount() == 2; }));
    list->search_input->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list->search_input, Qt::Key_Tab);
    // A single Tab must go from the search field to the table, with no other stop between them.
    ASSERT_EQ(QApplication::focusWidget(), list->table);
    QTest::keyClick(list->table, Qt::Key_Down);
    // The first row is expected to be current when the table takes the focus, so one Down reaches
    // index 1. The name is read from the cell, which keeps the test independent of the sort order.
    const QString picked = list->table->item(1, list->data_col(0))->text();
    QTest::keyClick(list->table, Qt::Key_Return);
    ASSERT_EQ(w->current_index(), Page::CustomerForm);
    auto* form = static_cast<CustomerFormView*>(w->page(Page::CustomerForm));
    ASSERT_TRUE(wait_until([&] { return focused(form->name_input); }));
    EXPECT_EQ(form->name_input->text(), picked);

    // Back on the list, a letter typed with the list focused opens its page as anywhere outside a field.
    QTest::mouseClick(form->cancel_btn, Qt::LeftButton);
    ASSERT_EQ(w->current_index(), Page::Customers);
    list->table->setFocus(Qt::TabFocusReason);
    // An item view by itself uses typed letters to search its rows, so the key has to get past
    // that to the workspace.
    QTest::keyClick(list->table, Qt::Key_I);
    EXPECT_EQ(w->current_index(), Page::Invoices);
}

TEST_F(KeyboardUse, AMasterDialogOpensWithTheFocusInItsFirstField) {
    // What counts as a field. Buttons and check boxes do not, so they are skipped when the first
    // field is looked for.
    const auto input = [](QWidget* x) {
        return qobject_cast<QLineEdit*>(x) || qobject_cast<QComboBox*>(x) || qobject_cast<QAbstractSpinBox*>(x) ||
               qobject_cast<QTextEdit*>(x);
    };
    struct Case {
        const char* what;
        std::function<MasterListPage*()> page;
    };
    // Factories rather than pages, so that each page is built in its own round and destroyed at
    // its end.
    const std::vector<Case> cases = {
        {"categories", [] { return new CategoriesView; }},   {"units", [] { return new UnitsView; }},
        {"companies", [] { return new CompaniesView; }},     {"tax rates", [] { return new TaxRatesView; }},
        {"warehouses", [] { return new WarehousesView; }},   {"customer types", [] { return new CustomerTypesView; }},
        {"zones", [] { return new ZonesView; }},             {"areas", [] { return new AreasView; }},
        {"beats", [] { return new BeatsView; }},             {"cash and bank", [] { return new CashBanksView; }},
        {"expense heads", [] { return new ExpenseCategoriesView; }}, {"roles", [] { return new RolesView; }},
        {"schemes", [] { return new SchemesView; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<MasterListPage> page(c.page());
        page->set_user(seeded.owner);
        orva::testing::show_active(page.get());
        dialogs::Recorder rec;
        QString first, got;
        // Runs inside the click on the add button, while the locals it captures by reference are
        // alive. It has to show the dialog itself, read the focus while the dialog is up, and hide
        // it again.
        rec.on_exec = [&](QDialog* d) {
            orva::testing::show_active(d);
            QApplication::processEvents();
            // The first input of the dialog's Tab order.
            for (QWidget* x = d->nextInFocusChain(); x != d; x = x->nextInFocusChain())
                if (input(x) && x->isVisible() && x->isEnabled() && (x->focusPolicy() & Qt::TabFocus)) {
                    // The focus chain is a ring, so the loop ends at the dialog when no field
                    // fits, and `first` stays empty.
                    first = x->objectName() + "/" + x->metaObject()->className();
                    break;
                }
            QWidget* f = QApplication::focusWidget();
            // A focused inner part that is no field itself but sits directly in one counts as that
            // field.
            if (f && !input(f) && f->parentWidget() && input(f->parentWidget())) f = f->parentWidget();
            // "(none)" has no slash, so it can never equal `first`.
            got = f ? f->objectName() + "/" + f->metaObject()->className() : QString("(none)");
            d->hide();
            return int(QDialog::Rejected);
        };
        ASSERT_TRUE(page->add_btn->isEnabled());
        QTest::mouseClick(page->add_btn, Qt::LeftButton);
        // Empty when the click opened no dialog, or the dialog had no field to reach by Tab.
        ASSERT_FALSE(first.isEmpty());
        EXPECT_EQ(got, first);
    }
}
