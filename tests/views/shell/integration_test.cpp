// The joined program as a shop owner uses it: the real main window on a fresh database, driven
// through its own fields and buttons from sign-up to sign-out, and a second company beside the first.
#include "core/access/auth.h"
#include "core/db/database.h"
#include "support/qt_print.h"
#include "support/temp_db.h"
#include "support/views/typing.h"
#include "views/catalog/categories_view.h"
#include "views/catalog/companies_view.h"
#include "views/reports/dashboard_content_view.h"
#include "views/shell/dialogs.h"
#include "views/access/login_view.h"
#include "views/shell/main_window.h"
#include "views/catalog/name_master_view.h"
#include "views/catalog/product_form_view.h"
#include "views/catalog/products_view.h"
#include "views/access/profile_view.h"
#include "views/access/signup_view.h"
#include "views/catalog/tax_rates_view.h"
#include "views/catalog/units_view.h"
#include "views/catalog/warehouses_view.h"
#include "views/shell/workspace_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::DbTest;
using orva::testing::retype;
using orva::testing::show_active;
using orva::testing::type_and_leave;

namespace {

// The password of each account made here: sign_up types it, sign_in uses it by default, and the
// clerk's stored hash is made from it.
const QString PASSWORD = QStringLiteral("Kirana@2026");

// Presses a button as a user would, and refuses a missing or disabled one. A failed ASSERT here
// ends only this helper, not the test that called it, so the caller runs on to its own next check.
void click(QAbstractButton* b) {
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();
    // A check box reacts only on its indicator and label, and the centre of a stretched one can
    // lie to the right of both. The press therefore goes 8 px from the left edge, at half the
    // height.
    if (qobject_cast<QCheckBox*>(b)) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    else QTest::mouseClick(b, Qt::LeftButton);
}

void sign_up(MainWindow& w, const QString& company, const QString& full_name, const QString& username) {
    click(w.login_view->signup_btn);
    ASSERT_EQ(w.stacked_widget->currentWidget(), w.signup_view);
    SignupView* v = w.signup_view;
    retype(v->company_input, company);
    retype(v->fullname_input, full_name);
    retype(v->username_input, username);
    retype(v->email_input, username + QStringLiteral("@example.in"));
    retype(v->phone_input, QStringLiteral("9876543210"));
    retype(v->password_input, PASSWORD);
    retype(v->confirm_input, PASSWORD);
    // A click toggles the box, so it is pressed only when it is not ticked yet; otherwise the
    // click would take the consent away.
    if (!v->agree_checkbox->isChecked()) click(v->agree_checkbox);
    click(v->signup_btn);
    ASSERT_EQ(w.stacked_widget->currentWidget(), w.login_view) << v->error_label->text().toStdString();
    EXPECT_EQ(w.login_view->username_input->text(), username);
}

// Signs in through the sign-in page's fields and waits for the worker to hand the user over.
// With `by_enter` the password field's Enter key signs in instead of the button.
void sign_in(MainWindow& w, const QString& username, bool by_enter = false, const QString& password = PASSWORD) {
    // The sign-in page must be the current one, so a signed-in user has to be signed out before
    // the next call.
    ASSERT_EQ(w.stacked_widget->currentWidget(), w.login_view);
    retype(w.login_view->username_input, username);
    retype(w.login_view->password_input, password);
    if (by_enter) QTest::keyClick(w.login_view->password_input, Qt::Key_Return);
    else click(w.login_view->signin_btn);
    // The dashboard pointer is tested before it is compared, so a workspace that does not exist
    // yet cannot count as shown. The wait ends as soon as the page appears; 20 seconds is only the
    // upper limit.
    QTRY_VERIFY_WITH_TIMEOUT(w.dashboard_view && w.stacked_widget->currentWidget() == w.dashboard_view, 20000);
    ASSERT_TRUE(w.dashboard_view->current_user);
    EXPECT_EQ(w.dashboard_view->current_user->username, username);
    EXPECT_EQ(w.dashboard_view->current_index(), Page::Dashboard);
}

// Looks an entry up by iconText, which Qt derives from the action's text without the mnemonic "&"
// when none is set, so callers pass the plain label. An unknown label records a failure and
// returns null, which callers must check before they trigger it.
QAction* menu_action(WorkspaceView* ws, const QString& menu, const QString& label) {
    for (QAction* a : ws->menus.at(menu)->actions())
        if (a->iconText() == label) return a;
    ADD_FAILURE() << "no menu entry " << label.toStdString();
    return nullptr;
}

// Triggers the action directly, without popping the menu up, then demands that the page really
// changed. It therefore suits only pages the user may open; a refused entry has to be triggered by
// hand, as the clerk's test does.
void open_from_menu(WorkspaceView* ws, const QString& menu, const QString& label, Page page) {
    QAction* a = menu_action(ws, menu, label);
    ASSERT_NE(a, nullptr);
    a->trigger();
    ASSERT_EQ(ws->current_index(), page) << label.toStdString();
}

// Cells without an item are left out, so the list can be shorter than the table and an index in it
// need not be the row number. Callers use it to look for names, not positions.
QStringList column(const QTableWidget* t, int col) {
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        if (const auto* item = t->item(r, col)) out << item->text();
    return out;
}

// Answers the page's own add dialog: types `name` (and whatever `more` fills) and presses Save.
template <class D>
void answer_dialog(dialogs::Recorder& rec, const QString& name, std::function<void(D*)> more = {}) {
    // The handler runs later, when the page opens its dialog after the add button is pressed. It
    // captures the name and the extra step by value, because this function's arguments are gone by
    // then. Setting it again replaces the previous handler, so each answer is given just before
    // its click.
    rec.on_exec = [name, more](QDialog* d) {
        auto* dialog = qobject_cast<D*>(d);
        EXPECT_NE(dialog, nullptr);
        // A dialog of another type is reported above and then answered like a cancelled one, so
        // the page goes on without a null pointer being used.
        if (!dialog) return int(QDialog::Rejected);
        // Shown without a modal loop of its own, so the lines below can type into it and press
        // Save in plain sequence.
        dialog->show();
        retype(dialog->name_input, name);
        if (more) more(dialog);
        QTest::mouseClick(dialog->save_btn, Qt::LeftButton);
        // Read straight after the press: Accepted means the dialog took the input. If it refused,
        // its own error text becomes the failure message. The result is handed back to the page as
        // if the user had closed the dialog.
        const int result = dialog->result();
        EXPECT_EQ(result, int(QDialog::Accepted)) << dialog->error_label->text().toStdString();
        dialog->hide();
        return result;
    };
}

// Serves categories, units and product companies, which share NameMasterDialog. Tax rates and
// warehouses have dialogs of their own and go through answer_dialog directly.
void answer_name_dialog(dialogs::Recorder& rec, const QString& name) { answer_dialog<NameMasterDialog>(rec, name); }

// The row's buttons sit together in a cell widget in the last column and are told apart by object
// name. The result is null when the cell or the button is missing, which click() reports as a
// failure.
QPushButton* row_button(QTableWidget* t, int row, const char* name) {
    QWidget* cell = t->cellWidget(row, t->columnCount() - 1);
    return cell ? cell->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
}

// The title is compared without regard to case, so a card that draws its title in capitals is
// still found. Null means there is no such card.
KPICard* card(WorkspaceView* ws, const QString& title) {
    for (KPICard* c : ws->dashboard_content->kpi_cards)
        if (c->title_label->text().compare(title, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

// Gives a readable text instead of null for a missing card, so the function can be polled in a
// QTRY comparison and a failure says what was wrong.
QString card_value(WorkspaceView* ws, const QString& title) {
    KPICard* c = card(ws, title);
    return c ? c->value_label->text() : QStringLiteral("<no card>");
}

void refresh_dashboard(WorkspaceView* ws) {
    click(ws->dashboard_btn);
    ASSERT_EQ(ws->current_index(), Page::Dashboard);
    // The read of the sign-in may still run; the button comes back when it ends.
    QTRY_VERIFY_WITH_TIMEOUT(ws->dashboard_content->refresh_btn->isEnabled(), 10000);
    // The spy is made only after the earlier read has ended, so that read's signal cannot be taken
    // for the answer to the click below.
    QSignalSpy refreshed(ws->dashboard_content, &DashboardContentView::refreshed);
    click(ws->dashboard_content->refresh_btn);
    // Waits for both the signal and the end of loading; after that the cards hold figures read
    // after the click, and the caller may compare them at once.
    QTRY_VERIFY_WITH_TIMEOUT(refreshed.count() >= 1 && !ws->dashboard_content->is_loading(), 10000);
}

}  // namespace

// One long run in which each step builds on the one before: the masters feed the product form, the
// stored product feeds the dashboard, and the changed password is needed to sign in again.
TEST_F(DbTest, ShopOwnerRunsTheMastersAndProductsFromSignUpToSignOut) {
    MainWindow w;
    show_active(&w);
    sign_up(w, QStringLiteral("Asha Kirana Stores"), QStringLiteral("Asha Rao"), QStringLiteral("asha"));
    sign_in(w, QStringLiteral("asha"));
    WorkspaceView* ws = w.dashboard_view;
    const qint64 company = ws->company_id;
    ASSERT_NE(company, 0);

    // Every master page of the menu opens for the new company.
    open_from_menu(ws, "Masters", "Categories", Page::Categories);
    open_from_menu(ws, "Masters", "Units", Page::Units);
    open_from_menu(ws, "Masters", "Product Companies", Page::Companies);
    open_from_menu(ws, "Masters", "Tax Master", Page::TaxRates);
    ws->on_menu_item_triggered(Page::Warehouses);  // warehouses: its menu entry is switched off by default
    EXPECT_EQ(ws->current_index(), Page::Warehouses);
    // Pages opened earlier and now hidden behind another must still belong to the new company.
    EXPECT_EQ(ws->categories_view->page_company(), company);
    EXPECT_EQ(ws->units_view->page_company(), company);

    {
        // The recorder lives only in this block. Its handler is set anew before each add button,
        // because both dialogs have the same type and would otherwise receive the same name.
        dialogs::Recorder rec;
        open_from_menu(ws, "Masters", "Categories", Page::Categories);
        answer_name_dialog(rec, QStringLiteral("Grocery"));
        click(ws->categories_view->add_btn);
        EXPECT_TRUE(column(ws->categories_view->table, 0).contains("Grocery"));

        open_from_menu(ws, "Masters", "Units", Page::Units);
        answer_name_dialog(rec, QStringLiteral("box"));
        click(ws->units_view->add_btn);
        // Typed as "box" but listed as "BOX": unit names end up in capitals, so later steps must
        // use the capital form.
        EXPECT_TRUE(column(ws->units_view->table, 0).contains("BOX"));
    }

    // A product with a further unit, through the form opened from the list's add button.
    open_from_menu(ws, "Masters", "Products", Page::Products);
    ProductsView* list = ws->products_view;
    EXPECT_EQ(list->table->rowCount(), 0);
    click(list->add_btn);
    ASSERT_EQ(ws->current_index(), Page::ProductForm);
    ProductFormView* form = ws->product_form_view;
    EXPECT_EQ(form->company_id, company);
    retype(form->name_input, QStringLiteral("Basmati Rice 1kg"));
    retype(form->code_input, QStringLiteral("RICE1"));
    type_and_leave(form->base_unit_combo, QStringLiteral("PCS"), form->sale_rate_input);
    type_and_leave(form->category_combo, QStringLiteral("Grocery"), form->sale_rate_input);
    retype(form->sale_rate_input, QStringLiteral("120"));
    retype(form->purchase_rate_input, QStringLiteral("100"));
    retype(form->mrp_input, QStringLiteral("130"));
    click(form->add_unit_btn);
    ASSERT_EQ(form->multi_unit_rows.size(), 1u);
    MultiUnitRowWidget* row = form->multi_unit_rows[0];
    type_and_leave(row->unit_combo, QStringLiteral("BOX"), row->conversion_input);
    retype(row->conversion_input, QStringLiteral("10"));
    // Ten pieces at 120 would come to 1200. Typing 1150 instead lets the database check below tell
    // a rate kept as typed from one worked out from the base rate.
    retype(row->rate_input, QStringLiteral("1150"));
    click(form->save_btn);
    // On a refused save the form stays open, and its error text is printed as the reason.
    ASSERT_EQ(ws->current_index(), Page::Products) << form->error_label->text().toStdString();
    ASSERT_EQ(list->table->rowCount(), 1);
    EXPECT_EQ(list->table->item(0, 1)->text(), "Basmati Rice 1kg");
    EXPECT_EQ(list->table->item(0, 3)->text(), "Grocery");
    qint64 product_id = 0;
    {
        // Reads the tables through a session of its own, which ends with this block before the
        // form writes again. The product's id is kept for the check after the delete, when it can
        // no longer be looked up.
        Session s;
        auto products = database::select<Product>(s, "company_id = ?", {company});
        ASSERT_EQ(products.size(), 1u);
        product_id = *products[0].id;
        auto units = database::select<ProductMultiUnit>(s, "product_id = ?", {product_id});
        // Just one row: the base unit PCS is not stored among the further units, only BOX is.
        ASSERT_EQ(units.size(), 1u);
        EXPECT_DOUBLE_EQ(units[0].conversion_rate, 10.0);
        EXPECT_DOUBLE_EQ(units[0].sale_rate, 1150.0);
    }

    // Edit: the form comes back with the stored product and its further unit.
    click(row_button(list->table, 0, "edit_row_btn"));
    ASSERT_EQ(ws->current_index(), Page::ProductForm);
    EXPECT_EQ(form->name_input->text(), "Basmati Rice 1kg");
    ASSERT_EQ(form->multi_unit_rows.size(), 1u);
    EXPECT_EQ(form->multi_unit_rows[0]->unit_combo->currentText(), "BOX");
    retype(form->name_input, QStringLiteral("Basmati Rice Premium 1kg"));
    click(form->save_btn);
    ASSERT_EQ(ws->current_index(), Page::Products) << form->error_label->text().toStdString();
    // Still one row, so saving an edited product changed the stored one and did not add a second.
    ASSERT_EQ(list->table->rowCount(), 1);
    EXPECT_EQ(list->table->item(0, 1)->text(), "Basmati Rice Premium 1kg");

    // Search narrows the list and clearing it brings the row back.
    retype(list->search_input, QStringLiteral("sugar"));
    // Polled, since the list need not have filtered by the time the typing returns. "sugar"
    // matches nothing; "premium" then finds "Basmati Rice Premium 1kg" although the case differs.
    QTRY_COMPARE(list->table->rowCount(), 0);
    retype(list->search_input, QStringLiteral("premium"));
    QTRY_COMPARE(list->table->rowCount(), 1);

    {
        dialogs::Recorder rec;
        // The recorder supplies the path in place of a file chooser. The file goes into the test
        // database's own folder, away from the user's files.
        rec.save_path = QDir(db.dir()).filePath("products.xlsx");
        click(list->export_btn);
        EXPECT_TRUE(QFile::exists(rec.save_path));
        // Must be fatal: back() on an empty list is undefined. The kind tells a success message
        // from a warning, whose text would then be printed.
        ASSERT_FALSE(rec.shown.empty());
        EXPECT_EQ(rec.shown.back().kind, dialogs::Kind::Information) << rec.shown.back().text.toStdString();
    }
    // Clears the filter, so that the row counts further down speak of the whole list and not of a
    // search.
    retype(list->search_input, QString());

    refresh_dashboard(ws);
    EXPECT_EQ(card_value(ws, "Total Products"), "1");
    EXPECT_EQ(card_value(ws, "Total Customers"), "0");

    // Profile: the new name shows in the bar.
    click(ws->profile_pic);
    ASSERT_EQ(ws->current_index(), Page::Profile);
    {
        // The page asks for the current password and the new one twice. Exactly one message is
        // expected, so an extra warning would fail the comparison as well.
        dialogs::Recorder rec;
        retype(ws->profile_view->full_name_input, QStringLiteral("Asha Devi Rao"));
        retype(ws->profile_view->current_pw, PASSWORD);
        retype(ws->profile_view->new_pw, QStringLiteral("Chawal@2027"));
        retype(ws->profile_view->confirm_pw, QStringLiteral("Chawal@2027"));
        click(ws->profile_view->save_btn);
        EXPECT_EQ(rec.texts(), QStringList{"Profile updated successfully."});
    }
    EXPECT_EQ(ws->user_name_label->text(), "Asha Devi Rao");

    // Out and in again: the one workspace, its pages loaded for the company again.
    click(ws->logout_btn);
    ASSERT_EQ(w.stacked_widget->currentWidget(), w.login_view);
    {
        // The old password no longer opens the account.
        retype(w.login_view->username_input, QStringLiteral("asha"));
        retype(w.login_view->password_input, PASSWORD);
        click(w.login_view->signin_btn);
        QTRY_VERIFY_WITH_TIMEOUT(w.login_view->error_label->isVisible(), 20000);
        EXPECT_EQ(w.login_view->error_label->text(), "Invalid username or password.");
        // The next sign-in presses or bypasses this same button. Waiting until it is enabled again
        // makes sure the failed attempt has ended before another one begins.
        QTRY_VERIFY(w.login_view->signin_btn->isEnabled());
    }
    sign_in(w, QStringLiteral("asha"), true, QStringLiteral("Chawal@2027"));
    // The same object serves the second sign-in, which is why the list and form pointers taken
    // earlier may still be used below.
    EXPECT_EQ(w.dashboard_view, ws);
    EXPECT_EQ(ws->user_name_label->text(), "Asha Devi Rao");
    EXPECT_EQ(ws->company_id, company);
    // No refresh is pressed here: the figure must arrive through the read that the sign-in itself
    // starts, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(card_value(ws, "Total Products"), QStringLiteral("1"), 10000);
    // A double click on the low-stock row opens the product; Back shows the list loaded for the company.
    {
        QTableWidget* low = ws->dashboard_content->low_stock_table;
        // The product was saved without any stock being entered, so it is the one row of the
        // low-stock table.
        ASSERT_EQ(low->rowCount(), 1);
        // The rectangle is in viewport coordinates, so the clicks must go to the viewport and not
        // to the table, whose header would shift them.
        const QRect cell = low->visualItemRect(low->item(0, 0));
        // An item view takes a double click only after the press of its first click.
        QTest::mouseClick(low->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(low->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(ws->current_index(), Page::ProductForm);
        EXPECT_EQ(form->name_input->text(), "Basmati Rice Premium 1kg");
        click(form->back_btn);
        ASSERT_EQ(ws->current_index(), Page::Products);
        ASSERT_EQ(list->table->rowCount(), 1);
        // Back to the dashboard first; if the products page were still open, the shortcut check
        // below would pass without the key doing anything.
        click(ws->dashboard_btn);
    }
    // The workspace holds the keyboard at once: M opens the products.
    QTRY_VERIFY(QApplication::focusWidget() != nullptr);
    // The key is sent to whichever widget holds the focus, not to a chosen one, so the test fails
    // if the focus rests somewhere that swallows the letter.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M);
    ASSERT_EQ(ws->current_index(), Page::Products);
    ASSERT_EQ(list->table->rowCount(), 1);

    {
        dialogs::Recorder rec;
        // Agrees to the question the delete button asks; without it the row would stay.
        rec.answer_yes = true;
        click(row_button(list->table, 0, "delete_row_btn"));
        EXPECT_EQ(list->table->rowCount(), 0);
        Session s;
        EXPECT_EQ(database::count<Product>(s, "company_id = ?", {company}), 0);
        // The further unit must go with its product; a row left behind would point to an id that
        // no longer exists. It is looked up by the id saved earlier.
        EXPECT_EQ(database::count<ProductMultiUnit>(s, "product_id = ?", {product_id}), 0);
    }
    refresh_dashboard(ws);
    EXPECT_EQ(card_value(ws, "Total Products"), "0");
}

// Both companies use one window in turn, so the test covers the stored rows as well as whatever
// the reused pages, lists and forms still hold from the first company.
TEST_F(DbTest, SecondCompanyNeverSeesTheFirstCompanysRecords) {
    MainWindow w;
    show_active(&w);
    sign_up(w, QStringLiteral("Asha Kirana Stores"), QStringLiteral("Asha Rao"), QStringLiteral("asha"));
    sign_in(w, QStringLiteral("asha"));
    WorkspaceView* ws = w.dashboard_view;
    const qint64 first = ws->company_id;
    {
        dialogs::Recorder rec;
        open_from_menu(ws, "Masters", "Categories", Page::Categories);
        answer_name_dialog(rec, QStringLiteral("Asha Only Category"));
        click(ws->categories_view->add_btn);
        open_from_menu(ws, "Masters", "Units", Page::Units);
        // Entered in capitals because units are stored that way ("box" became "BOX"). The later
        // search compares whole names exactly, so a lower-case spelling would never be found and
        // the check would prove nothing.
        answer_name_dialog(rec, QStringLiteral("ASHABOX"));
        click(ws->units_view->add_btn);
        open_from_menu(ws, "Masters", "Product Companies", Page::Companies);
        answer_name_dialog(rec, QStringLiteral("Asha Brands"));
        click(ws->companies_view->add_btn);
        open_from_menu(ws, "Masters", "Tax Master", Page::TaxRates);
        // A tax rate needs more than a name, so the extra step fills the percentage before Save is
        // pressed.
        answer_dialog<TaxRateDialog>(rec, QStringLiteral("Asha Cess"),
                                     [](TaxRateDialog* d) { d->percentage_input->setValue(7.5); });
        click(ws->tax_rates_view->add_btn);
        EXPECT_TRUE(column(ws->tax_rates_view->table, 0).contains("Asha Cess")) << column(ws->tax_rates_view->table, 0).join(", ").toStdString();
        ws->on_menu_item_triggered(Page::Warehouses);
        answer_dialog<WarehouseDialog>(rec, QStringLiteral("Asha Godown"));
        click(ws->warehouses_view->add_btn);
        EXPECT_TRUE(column(ws->warehouses_view->table, 0).contains("Asha Godown"));
    }
    open_from_menu(ws, "Masters", "Products", Page::Products);
    click(ws->products_view->add_btn);
    ProductFormView* form = ws->product_form_view;
    retype(form->name_input, QStringLiteral("Asha Only Soap"));
    retype(form->code_input, QStringLiteral("SOAP1"));
    type_and_leave(form->base_unit_combo, QStringLiteral("ASHABOX"), form->sale_rate_input);
    retype(form->sale_rate_input, QStringLiteral("40"));
    click(form->save_btn);
    ASSERT_EQ(ws->current_index(), Page::Products) << form->error_label->text().toStdString();
    ASSERT_EQ(ws->products_view->table->rowCount(), 1);
    // The first company's product form stays where the user left it, and so do its lists.
    click(row_button(ws->products_view->table, 0, "edit_row_btn"));
    ASSERT_EQ(ws->current_index(), Page::ProductForm);
    // Leaves an unsaved further-unit row naming the first company's unit in the form. After the
    // change of user, both the row and the unit must be gone.
    click(form->add_unit_btn);
    type_and_leave(form->multi_unit_rows.at(0)->unit_combo, QStringLiteral("ASHABOX"), form->name_input);

    click(ws->logout_btn);
    sign_up(w, QStringLiteral("Bharat Traders"), QStringLiteral("Bharat Kumar"), QStringLiteral("bharat"));
    sign_in(w, QStringLiteral("bharat"));
    // The second company works in the very same workspace object, so its pages must be loaded anew
    // and not merely created empty.
    ASSERT_EQ(w.dashboard_view, ws);
    const qint64 second = ws->company_id;
    ASSERT_NE(second, first);
    QTRY_COMPARE_WITH_TIMEOUT(card_value(ws, "Total Products"), QStringLiteral("0"), 10000);
    EXPECT_EQ(ws->user_name_label->text(), "Bharat Kumar");

    // One name for each kind of record the first company made: a category, a unit, a product
    // company, a product, a tax rate and a warehouse. A new master added above needs its name here
    // too.
    const QStringList foreign = {"Asha Only Category", "ASHABOX", "Asha Brands", "Asha Only Soap", "Asha Cess", "Asha Godown"};
    auto check_clean = [&](const QStringList& shown, const char* where) {
        // On a string list, contains() matches whole entries, not parts of them, so the names must
        // be written just as the tables show them. The place is printed with a failure.
        for (const QString& name : foreign) EXPECT_FALSE(shown.contains(name)) << where << ": " << name.toStdString();
    };
    open_from_menu(ws, "Masters", "Categories", Page::Categories);
    check_clean(column(ws->categories_view->table, 0), "categories");
    open_from_menu(ws, "Masters", "Units", Page::Units);
    check_clean(column(ws->units_view->table, 0), "units");
    open_from_menu(ws, "Masters", "Product Companies", Page::Companies);
    check_clean(column(ws->companies_view->table, 0), "product companies");
    open_from_menu(ws, "Masters", "Tax Master", Page::TaxRates);
    check_clean(column(ws->tax_rates_view->table, 0), "tax rates");
    ws->on_menu_item_triggered(Page::Warehouses);
    check_clean(column(ws->warehouses_view->table, 0), "warehouses");
    open_from_menu(ws, "Masters", "Products", Page::Products);
    EXPECT_EQ(ws->products_view->table->rowCount(), 0);

    // The product form opened from the new company's list offers only its own lookups.
    click(ws->products_view->add_btn);
    ASSERT_EQ(ws->current_index(), Page::ProductForm);
    // The pointer was taken while the first company was signed in. The form has to carry the new
    // company's id and have dropped the old name and the unsaved unit row.
    EXPECT_EQ(form->company_id, second);
    EXPECT_TRUE(form->name_input->text().isEmpty());
    EXPECT_TRUE(form->multi_unit_rows.empty());
    QStringList offered;
    // The casts give the braced list a single element type, which the loop needs; tax_combo
    // already has that type. All offered texts go into one list and are checked together.
    for (auto* combo : {static_cast<QComboBox*>(form->base_unit_combo), static_cast<QComboBox*>(form->category_combo),
                        static_cast<QComboBox*>(form->company_combo), form->tax_combo,
                        static_cast<QComboBox*>(form->warehouse_combo)})
        for (int i = 0; i < combo->count(); ++i) offered << combo->itemText(i);
    check_clean(offered, "product form");
    click(form->add_unit_btn);
    QStringList further;
    for (int i = 0; i < form->multi_unit_rows.at(0)->unit_combo->count(); ++i)
        further << form->multi_unit_rows.at(0)->unit_combo->itemText(i);
    // Guards the check below, which an empty list would also pass. The test never creates PCS
    // itself, so a new company is offered it from the start.
    EXPECT_TRUE(further.contains("PCS"));
    check_clean(further, "further unit");
    click(form->cancel_btn);
    EXPECT_EQ(ws->current_index(), Page::Products);
    EXPECT_EQ(ws->products_view->table->rowCount(), 0);

    // A product code is the company's own: the second company may use the first one's code.
    click(ws->products_view->add_btn);
    retype(form->name_input, QStringLiteral("Bharat Soap"));
    // The same code the first company gave its soap. The save must go through, which it would not
    // if codes had to be unique across companies.
    retype(form->code_input, QStringLiteral("SOAP1"));
    type_and_leave(form->base_unit_combo, QStringLiteral("PCS"), form->sale_rate_input);
    retype(form->sale_rate_input, QStringLiteral("35"));
    click(form->save_btn);
    ASSERT_EQ(ws->current_index(), Page::Products) << form->error_label->text().toStdString();
    EXPECT_EQ(column(ws->products_view->table, 1), QStringList{"Bharat Soap"});
    Session s;
    // Counted in the database because the second company's pages cannot show it: the first
    // company's soap is still there, and was not overwritten by the one with the same code.
    EXPECT_EQ(database::count<Product>(s, "company_id = ?", {first}), 1);
}

// The owner signs in first on purpose: the clerk then gets the same workspace, so buttons and
// pages enabled for the owner have to be restricted again.
TEST_F(DbTest, AClerkAfterTheOwnerGetsOnlyTheRightsOfTheRole) {
    MainWindow w;
    show_active(&w);
    sign_up(w, QStringLiteral("Asha Kirana Stores"), QStringLiteral("Asha Rao"), QStringLiteral("asha"));
    sign_in(w, QStringLiteral("asha"));
    WorkspaceView* ws = w.dashboard_view;
    const qint64 company = ws->company_id;
    open_from_menu(ws, "Masters", "Products", Page::Products);
    click(ws->products_view->add_btn);
    retype(ws->product_form_view->name_input, QStringLiteral("Toor Dal"));
    type_and_leave(ws->product_form_view->base_unit_combo, QStringLiteral("PCS"), ws->product_form_view->sale_rate_input);
    retype(ws->product_form_view->sale_rate_input, QStringLiteral("90"));
    click(ws->product_form_view->save_btn);
    ASSERT_EQ(ws->current_index(), Page::Products);
    click(ws->logout_btn);

    {
        // Role and user are written straight to the tables, not through the pages. The order
        // matters: insert fills in the role's id, which the permission and the user then refer to.
        Session s;
        Role role;
        role.name = QStringLiteral("Counter");
        role.company_id = company;
        database::insert(s, role);
        RolePermission p;
        p.role_id = *role.id;
        p.module_name = QStringLiteral("products");
        // The only right that is set: viewing products. Adding, editing, deleting and the other
        // modules are left at their defaults, and the checks below expect them to be refused.
        p.can_view = true;
        database::insert(s, p);
        User u;
        u.username = QStringLiteral("ravi");
        u.email = QStringLiteral("ravi@example.in");
        // Stored as a hash, since the clerk signs in through the normal page, which is given the
        // plain password.
        u.hashed_password = auth::hash_password(PASSWORD);
        u.full_name = QStringLiteral("Ravi Counter");
        u.company_id = company;
        u.is_owner = false;
        u.role_id = *role.id;
        database::insert(s, u);
        // Committed before the sign-in, which reads through another session and would not see
        // pending rows.
        s.commit();
    }
    sign_in(w, QStringLiteral("ravi"));
    ASSERT_EQ(w.dashboard_view, ws);
    EXPECT_EQ(ws->company_id, company);
    {
        // A card of a page the role may not view is refused like its menu entry; one it may view opens.
        dialogs::Recorder rec;
        QTest::mouseClick(card(ws, "Total Customers"), Qt::LeftButton);
        // The whole list is compared, so exactly one message may appear. The page must also stay
        // on the dashboard, where the second card is then pressed.
        EXPECT_EQ(rec.texts(), QStringList{"You do not have permission to view Customers."});
        EXPECT_EQ(ws->current_index(), Page::Dashboard);
        QTest::mouseClick(card(ws, "Total Products"), Qt::LeftButton);
        EXPECT_EQ(ws->current_index(), Page::Products);
        // The clerk sees the product the owner saved, because both users belong to the same
        // company.
        EXPECT_EQ(ws->products_view->table->rowCount(), 1);
        click(ws->dashboard_btn);
    }
    {
        dialogs::Recorder rec;
        QAction* categories = menu_action(ws, "Masters", "Categories");
        ASSERT_NE(categories, nullptr);
        // Triggered directly because open_from_menu demands that the page opens, while here it
        // must not.
        categories->trigger();
        EXPECT_EQ(rec.texts(), QStringList{"You do not have permission to view Categories."});
        EXPECT_EQ(ws->current_index(), Page::Dashboard);
    }
    open_from_menu(ws, "Masters", "Products", Page::Products);
    ASSERT_EQ(ws->products_view->table->rowCount(), 1);
    // Accepts either way of withholding the button: hidden or disabled. Only one that is both
    // visible and enabled fails.
    EXPECT_FALSE(ws->products_view->add_btn->isVisible() && ws->products_view->add_btn->isEnabled());
    QPushButton* edit = row_button(ws->products_view->table, 0, "edit_row_btn");
    QPushButton* del = row_button(ws->products_view->table, 0, "delete_row_btn");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(del, nullptr);
    // The row buttons are still present for the clerk but disabled, so the null checks above have
    // to come first.
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(del->isEnabled());
}
