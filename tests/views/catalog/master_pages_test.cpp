/*
 * Drives the pages for categories, units, product companies, tax rates and warehouses with
 * simulated clicks and typing, and checks the result in the page's table, its change signal and
 * the database. A test first installs a script with answer_dialogs and then clicks a page button;
 * the script runs on the dialog while that click is still in progress, and the dialog's result
 * goes back to the page. Message boxes are collected in the recorder's shown list. The three name
 * masters share one flow, with their differences held in case structs, while tax rates and
 * warehouses have their own tests.
 */
#include "core/db/database.h"
#include "core/catalog/masters.h"
#include "support/qt_print.h"
#include "support/records.h"
#include "support/temp_db.h"
#include "support/views/layout_check.h"
#include "support/views/typing.h"
#include "views/catalog/categories_view.h"
#include "views/catalog/companies_view.h"
#include "views/shell/dialogs.h"
#include "views/widgets/no_focus_delegate.h"
#include "views/catalog/tax_rates_view.h"
#include "views/catalog/units_view.h"
#include "views/catalog/warehouses_view.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace orva;
using namespace orva::views;
using orva::testing::add_product;
using orva::testing::DbTest;
using orva::testing::retype;
using orva::testing::seed_company;

namespace {

// A cell without an item gives an empty string and is not skipped, so a position in the list is
// also the row number. row_of depends on that.
QStringList column(const QTableWidget* table, int col = 0) {
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r) out << (table->item(r, col) ? table->item(r, col)->text() : QString());
    return out;
}

// Matches the whole text of the first column and gives the first such row, or -1 when there is
// none.
int row_of(const QTableWidget* table, const QString& text) { return int(column(table).indexOf(text)); }

void click(QAbstractButton* b) {
    // A fatal assertion leaves only this helper. For a null button the test is marked as failed
    // but goes on with its next line.
    ASSERT_NE(b, nullptr);
    // A check box reacts only over its box and text, which sit at its left end.
    if (qobject_cast<QCheckBox*>(b)) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    else QTest::mouseClick(b, Qt::LeftButton);
}

// Answers every page dialog with `fill`, run on the shown dialog; the dialog's own result is returned.
template <class D>
void answer_dialogs(dialogs::Recorder& rec, std::function<void(D*)> fill) {
    // The copy of fill stays installed until the next call, so one script can answer several
    // openings, as when the same name is added twice.
    rec.on_exec = [fill](QDialog* d) {
        auto* dialog = qobject_cast<D*>(d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return int(QDialog::Rejected);
        // The scripts check isVisible() and set the focus, and both need a dialog that is really
        // on screen.
        dialog->show();
        fill(dialog);
        // Read before the dialog is hidden, so the page gets exactly the result the script left:
        // accepted after a good Save, otherwise rejected.
        const int result = dialog->result();
        dialog->hide();
        return result;
    };
}

// A user of the company whose role grants only the listed actions on the module.
User role_user(qint64 company_id, const QString& module, const QStringList& actions) {
    Session s;
    Role role;
    role.name = QStringLiteral("Clerk");
    role.company_id = company_id;
    // The insert fills in role.id, which the permission and the user below both dereference; the
    // role therefore has to go first.
    database::insert(s, role);
    RolePermission p;
    p.role_id = *role.id;
    p.module_name = module;
    // Viewing is granted whatever the list says. Only "create", "edit" and "delete" are looked up
    // in it, so any other word has no effect.
    p.can_view = true;
    p.can_create = actions.contains("create");
    p.can_edit = actions.contains("edit");
    p.can_delete = actions.contains("delete");
    database::insert(s, p);
    User u;
    // The module is part of the username, giving for example "clerk_units".
    u.username = QStringLiteral("clerk_") + module;
    u.email = u.username + QStringLiteral("@example.com");
    u.hashed_password = QStringLiteral("x");
    u.full_name = QStringLiteral("Clerk");
    u.company_id = company_id;
    u.is_owner = false;
    u.role_id = *role.id;
    database::insert(s, u);
    s.commit();
    return u;
}

template <class R>
std::vector<R> rows_of(qint64 company_id) {
    // Reads the stored rows through a session of its own, past the page and its search filter, so
    // a count here can differ from the number of rows shown.
    Session s;
    return database::select<R>(s, QStringLiteral("company_id = ?"), {company_id});
}

}  // namespace

// ---- the three name masters, one flow each

template <class T>
class NameMasterPage : public DbTest {};

// What the shared tests need to know about one master: its types, texts, load call and signal. The
// pair typed and stored states the expected clean-up, here spaces cut at both ends. A new master
// needs the same member names, since the tests reach them through TypeParam.
struct CategoriesCase {
    using View = CategoriesView;
    using Dialog = CategoryDialog;
    using Record = Category;
    static void load(View& v, qint64 c) { v.load_categories(c); }
    static constexpr auto changed = &View::categories_changed;
    static inline const QString module = QStringLiteral("categories");
    static inline const QString typed = QStringLiteral("  Soaps ");
    static inline const QString stored = QStringLiteral("Soaps");
    static inline const QString title = QStringLiteral("Categories");
    static inline const QString header = QStringLiteral("Category Name");
    static inline const QString add_title = QStringLiteral("Add Category");
    static inline const QString edit_title = QStringLiteral("Edit Category");
    // Makes a product refer to the record, which is what must block its deletion.
    static void use(Product& p, qint64 id) { p.category_id = id; }
    static inline const QString in_use = QStringLiteral("This category is used by 1 product.\nUpdate those records before deleting it.");
};
struct UnitsCase {
    using View = UnitsView;
    using Dialog = UnitDialog;
    using Record = Unit;
    static void load(View& v, qint64 c) { v.load_units(c); }
    static constexpr auto changed = &View::units_changed;
    static inline const QString module = QStringLiteral("units");
    static inline const QString typed = QStringLiteral(" doz");
    // Units are trimmed and also put in upper case, so " doz" is stored as "DOZ".
    static inline const QString stored = QStringLiteral("DOZ");
    static inline const QString title = QStringLiteral("Units");
    static inline const QString header = QStringLiteral("Unit Name");
    static inline const QString add_title = QStringLiteral("Add Unit");
    static inline const QString edit_title = QStringLiteral("Edit Unit");
    static void use(Product& p, qint64 id) { p.base_unit_id = id; }
    static inline const QString in_use = QStringLiteral("This unit is used by 1 product.\nUpdate those records before deleting it.");
};
// The record type is ProductCompany, not the Company that owns the data. The page title and the
// refusal say "product company", while the dialog titles say only "Company".
struct CompaniesCase {
    using View = CompaniesView;
    using Dialog = CompanyDialog;
    using Record = ProductCompany;
    static void load(View& v, qint64 c) { v.load_companies(c); }
    static constexpr auto changed = &View::companies_changed;
    static inline const QString module = QStringLiteral("companies");
    static inline const QString typed = QStringLiteral("Acme Ltd ");
    static inline const QString stored = QStringLiteral("Acme Ltd");
    static inline const QString title = QStringLiteral("Product Companies");
    static inline const QString header = QStringLiteral("Company Name");
    static inline const QString add_title = QStringLiteral("Add Company");
    static inline const QString edit_title = QStringLiteral("Edit Company");
    static void use(Product& p, qint64 id) { p.product_company_id = id; }
    static inline const QString in_use =
        QStringLiteral("This product company is used by 1 product.\nUpdate those records before deleting it.");
};
using NameCases = ::testing::Types<CategoriesCase, UnitsCase, CompaniesCase>;
// Each typed test below runs once for every case, so the two bodies make six tests, each with a
// fresh fixture.
TYPED_TEST_SUITE(NameMasterPage, NameCases);

// Follows two records of the same name through the page. The signal count must go 0 after the
// refusal, 2 after the adds, 3 after the rename, still 3 after the cancel and the refused delete,
// and 4 after the last delete. A step put in between shifts every later count.
TYPED_TEST(NameMasterPage, AddRenameSearchAndDeleteWithRealClicks) {
    using C = TypeParam;
    auto owner = seed_company();
    const qint64 cid = owner.company_id;
    typename C::View page;
    page.resize(800, 600);
    page.show();
    EXPECT_EQ(page.title_label->text(), C::title);
    EXPECT_EQ(page.table->horizontalHeaderItem(0)->text(), C::header);
    EXPECT_NE(qobject_cast<NoFocusDelegate*>(page.table->itemDelegate()), nullptr);
    EXPECT_FALSE(page.add_btn->isEnabled());

    page.set_user(owner.owner);
    C::load(page, cid);
    // Some masters may come with rows of their own, so all later counts are relative to this one.
    const int seeded = page.table->rowCount();
    EXPECT_TRUE(page.add_btn->isEnabled());
    // Created after the first load, so that only the changes made below are counted.
    QSignalSpy changed(&page, C::changed);
    dialogs::Recorder rec;

    // Spaces alone are refused inside the dialog, which stays open with the message.
    answer_dialogs<typename C::Dialog>(rec, [](typename C::Dialog* d) {
        EXPECT_EQ(d->windowTitle(), C::add_title);
        QTest::keyClicks(d->name_input, QStringLiteral("   "));
        click(d->save_btn);
        EXPECT_TRUE(d->error_label->isVisible());
        EXPECT_EQ(d->error_label->text(), masters::NAME_REQUIRED);
        EXPECT_EQ(d->name_input->text(), QStringLiteral("   "));
    });
    // The click returns once the script has run and the dialog is closed, so the checks can follow
    // directly.
    click(page.add_btn);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(page.table->rowCount(), seeded);

    // Added twice under the same name: both are kept and listed, trimmed (and upper-cased for units).
    answer_dialogs<typename C::Dialog>(rec, [](typename C::Dialog* d) {
        QTest::keyClicks(d->name_input, C::typed);
        click(d->save_btn);
        EXPECT_EQ(d->name_input->text(), C::typed);  // the field keeps what was typed
    });
    click(page.add_btn);
    click(page.add_btn);
    EXPECT_EQ(changed.count(), 2);
    ASSERT_EQ(page.table->rowCount(), seeded + 2);
    // The new rows stand after the seeded ones, in the order they were added. The row numbers used
    // further down rely on this.
    EXPECT_EQ(column(page.table).mid(seeded), QStringList({C::stored, C::stored}));
    auto stored = rows_of<typename C::Record>(cid);
    ASSERT_EQ(int(stored.size()), seeded + 2);
    EXPECT_EQ(stored.back().name, C::stored);

    // Searching in lower case finds the name; a rename that leaves the search drops the row.
    QTest::keyClicks(page.search_input, C::stored.toLower().left(3));
    ASSERT_EQ(page.table->rowCount(), 2);
    answer_dialogs<typename C::Dialog>(rec, [](typename C::Dialog* d) {
        EXPECT_EQ(d->windowTitle(), C::edit_title);
        EXPECT_EQ(d->name_input->text(), C::stored);
        retype(d->name_input, QStringLiteral("Zeta"));
        click(d->save_btn);
    });
    // Row 1 of the filtered table is the second of the two added records. "Zeta" holds none of the
    // three search texts, so the renamed row drops out and one remains.
    click(page.edit_button(1));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(page.table->rowCount(), 1);
    EXPECT_EQ(page.search_input->text(), C::stored.toLower().left(3));

    // A search that matches nothing shows an empty table; clearing it lists every row again.
    QTest::keyClicks(page.search_input, QStringLiteral("qqq"));
    EXPECT_EQ(page.table->rowCount(), 0);
    page.search_input->clear();
    EXPECT_EQ(page.table->rowCount(), seeded + 2);

    // Cancel changes nothing.
    answer_dialogs<typename C::Dialog>(rec, [](typename C::Dialog* d) {
        QTest::keyClicks(d->name_input, QStringLiteral("Never"));
        click(d->cancel_btn);
    });
    click(page.add_btn);
    EXPECT_EQ(changed.count(), 3);

    // A row that a product uses is refused with the count; an unused one goes at once, without a question.
    const qint64 used_id = *stored.back().id;
    add_product(cid, [&](Product& p) { C::use(p, used_id); });
    const int used_row = page.table->rowCount() - 1;
    click(page.delete_button(used_row));
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].kind, dialogs::Kind::Warning);
    EXPECT_EQ(rec.shown[0].title, QStringLiteral("Cannot Delete"));
    EXPECT_EQ(rec.shown[0].text, C::in_use);
    EXPECT_EQ(page.table->rowCount(), seeded + 2);
    EXPECT_EQ(changed.count(), 3);

    // The row above is the other added record, which no product uses. The refusal removed nothing,
    // so the index is still right.
    click(page.delete_button(used_row - 1));
    // Still the one earlier warning: neither a question nor a message was shown for this delete.
    EXPECT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(page.table->rowCount(), seeded + 1);
    EXPECT_EQ(int(rows_of<typename C::Record>(cid).size()), seeded + 1);
}

TYPED_TEST(NameMasterPage, ButtonsFollowTheUsersRights) {
    using C = TypeParam;
    auto owner = seed_company();
    // Guarantees at least one row for every master, so that the buttons of row 0 exist.
    orva::testing::add_record<typename C::Record>([&](typename C::Record& r) {
        r.name = QStringLiteral("ROW");
        r.company_id = owner.company_id;
    });
    typename C::View page;
    C::load(page, owner.company_id);
    ASSERT_GT(page.table->rowCount(), 0);
    // Before sign-in nothing may be pressed.
    EXPECT_FALSE(page.add_btn->isEnabled());
    EXPECT_FALSE(page.edit_button(0)->isEnabled());
    EXPECT_FALSE(page.delete_button(0)->isEnabled());

    // The add button follows set_user at once, but the row buttons get their rights when the table
    // is loaded. That is why each change of user is followed by a load before they are checked.
    page.set_user(role_user(owner.company_id, C::module, {"edit"}));
    EXPECT_FALSE(page.add_btn->isEnabled());
    C::load(page, owner.company_id);
    EXPECT_TRUE(page.edit_button(0)->isEnabled());
    EXPECT_FALSE(page.delete_button(0)->isEnabled());

    page.set_user(owner.owner);
    EXPECT_TRUE(page.add_btn->isEnabled());
    C::load(page, owner.company_id);
    EXPECT_TRUE(page.delete_button(0)->isEnabled());

    // Sign-out disables the add button at once; the row buttons wait for the next load.
    page.set_user(std::nullopt);
    EXPECT_FALSE(page.add_btn->isEnabled());
    EXPECT_TRUE(page.delete_button(0)->isEnabled());
    C::load(page, owner.company_id);
    EXPECT_FALSE(page.delete_button(0)->isEnabled());
}

// The underscore and the percent sign are wildcards in an SQL LIKE pattern. Unescaped, "h_s" would
// also find "BathXSoap", with the X taken by the underscore, and "%" would list every category.
TEST_F(DbTest, NameSearchTakesWildcardsLiterallyAndStaysInTheCompany) {
    auto a = seed_company();
    auto b = seed_company(QStringLiteral("other"), QStringLiteral("Other Co"));
    for (const char* n : {"Bath_Soap", "BathXSoap"}) masters::save_name(masters::NameKind::Category, std::nullopt, a.company_id, n, a.owner);
    // Contains the search text too, so it would show up if the search reached beyond the company.
    masters::save_name(masters::NameKind::Category, std::nullopt, b.company_id, QStringLiteral("Bath_Soap elsewhere"), b.owner);
    CategoriesView page;
    page.load_categories(a.company_id);
    QTest::keyClicks(page.search_input, QStringLiteral("h_s"));
    EXPECT_EQ(column(page.table), QStringList({"Bath_Soap"}));
    page.search_input->clear();
    QTest::keyClicks(page.search_input, QStringLiteral("%"));
    // No name holds a percent sign, so a literal search finds nothing.
    EXPECT_EQ(page.table->rowCount(), 0);
}

// ---- tax rates

TEST_F(DbTest, TaxRateDialogNamesItselfFromThePercentageAndEnterSaves) {
    auto owner = seed_company();
    TaxRatesView page;
    page.set_user(owner.owner);
    page.load_rates(owner.company_id);
    page.show();
    QSignalSpy changed(&page, &TaxRatesView::rates_changed);
    dialogs::Recorder rec;

    answer_dialogs<TaxRateDialog>(rec, [](TaxRateDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Add Tax Rate"));
        d->percentage_input->setFocus();
        // With the old value selected, the typed digits replace it instead of being added to it.
        d->percentage_input->selectAll();
        QTest::keyClicks(d->percentage_input, QStringLiteral("12"));
        EXPECT_EQ(d->name_input->text(), QStringLiteral("GST 12%"));
        // Continues the number already typed, making 12.5. A whole percentage is named without
        // decimals, "GST 12%", and a broken one with two, "GST 12.50%".
        QTest::keyClicks(d->percentage_input, QStringLiteral(".5"));
        EXPECT_EQ(d->name_input->text(), QStringLiteral("GST 12.50%"));
        // Return inside the spin box must save by itself; no button is pressed in this script.
        QTest::keyClick(d->percentage_input, Qt::Key_Return);
    });
    click(page.add_btn);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NE(row_of(page.table, QStringLiteral("GST 12.50%")), -1);
    EXPECT_EQ(page.table->item(row_of(page.table, QStringLiteral("GST 12.50%")), 1)->text(), QStringLiteral("12.50%"));

    // A name of the user's own stays when the percentage moves.
    answer_dialogs<TaxRateDialog>(rec, [](TaxRateDialog* d) {
        QTest::keyClicks(d->name_input, QStringLiteral("IGST 12%"));
        d->percentage_input->setFocus();
        QTest::keyClick(d->percentage_input, Qt::Key_Up);
        // One step up from the starting 0 is 0.5.
        EXPECT_EQ(d->percentage_input->value(), 0.5);
        EXPECT_EQ(d->name_input->text(), QStringLiteral("IGST 12%"));
        d->percentage_input->selectAll();
        QTest::keyClicks(d->percentage_input, QStringLiteral("0.25"));
        click(d->save_btn);
    });
    click(page.add_btn);
    EXPECT_EQ(changed.count(), 2);
    // Listed by percentage whatever the names.
    const QStringList pct = column(page.table, 1);
    // Numeric order, with the new 0.25 between the seeded 0 and 3. Sorted by name, "IGST 12%"
    // would not stand second among names that begin with "GST".
    EXPECT_EQ(pct.mid(0, 3), QStringList({"0%", "0.25%", "3%"}));
    EXPECT_EQ(column(page.table)[1], QStringLiteral("IGST 12%"));

    // The same name again is refused in the dialog.
    answer_dialogs<TaxRateDialog>(rec, [](TaxRateDialog* d) {
        // The percentage is left at 0, so it is the name alone that clashes with the seeded 18%
        // rate.
        QTest::keyClicks(d->name_input, QStringLiteral("GST 18%"));
        click(d->save_btn);
        EXPECT_EQ(d->error_label->text(), QStringLiteral("A tax rate with this name already exists."));
        EXPECT_EQ(d->result(), int(QDialog::Rejected));
    });
    click(page.add_btn);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(DbTest, FixedSizeDialogsMakeRoomForTheirErrorLine) {
    auto owner = seed_company();
    struct Case {
        const char* name;
        // A factory and not a finished dialog, so each one is built only when its turn comes and
        // is destroyed before the next.
        std::function<QDialog*()> make;
        QSize size;
    };
    const Case cases[] = {
        {"tax rate", [&] { return new TaxRateDialog(std::nullopt, nullptr, owner.company_id); }, {340, 175}},
        {"category", [&] { return new CategoryDialog(std::nullopt, owner.company_id); }, {320, 140}},
        {"warehouse", [&] { return new WarehouseDialog(std::nullopt, owner.company_id); }, {380, 420}},
    };
    dialogs::Recorder rec;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> d(c.make());
        orva::testing::apply_program_style(d.get());
        d->show();
        EXPECT_EQ(d->size(), c.size);
        auto* error = d->findChild<QLabel*>(QStringLiteral("error_label"));
        // The loop sees only a QDialog, which has no save_btn member, so the button is looked up
        // by its text and the error label by its object name.
        QPushButton* save = nullptr;
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Save")) save = b;
        ASSERT_TRUE(error && save);
        click(save);  // nothing typed: refused in the error line
        ASSERT_TRUE(error->isVisible());
        // Gives the event loop time to lay the dialog out again with the error line in it before
        // it is measured.
        QTest::qWait(10);
        EXPECT_EQ(d->width(), c.size.width());
        // The width has to stay as it was, while the height may grow to fit the message.
        EXPECT_GE(d->height(), c.size.height());
        const QStringList cramped = orva::testing::cramped_widgets(d.get());
        EXPECT_TRUE(cramped.isEmpty()) << cramped.join('\n').toStdString();
    }
}

TEST_F(DbTest, TaxRateEditRebuildsGstNamesAndDeleteIsRefusedWhileProductsCarryIt) {
    auto owner = seed_company();
    const qint64 cid = owner.company_id;
    // A name that begins with "GST " but does not fit its 7.5%, so that the rebuilding can be
    // seen.
    const qint64 odd = *masters::save_tax_rate(std::nullopt, cid, QStringLiteral("GST odd"), 7.5, orva::testing::owner_of(cid)).id;
    TaxRatesView page;
    page.set_user(owner.owner);
    page.load_rates(cid);
    page.show();
    dialogs::Recorder rec;

    // Opening a "GST " rate away from 0 shows the name rebuilt from its percentage; saving stores it.
    answer_dialogs<TaxRateDialog>(rec, [](TaxRateDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Edit Tax Rate"));
        EXPECT_EQ(d->name_input->text(), QStringLiteral("GST 7.50%"));
        click(d->save_btn);
    });
    click(page.edit_button(row_of(page.table, QStringLiteral("GST odd"))));
    EXPECT_EQ(masters::read_tax_rate(odd, cid)->name, QStringLiteral("GST 7.50%"));

    // A 0% rate keeps its name, since the spin box already stood at 0.
    {
        Session s;
        s.exec(QStringLiteral("UPDATE taxrate SET name = 'GST nil' WHERE company_id = ? AND percentage = 0"), {cid});
        s.commit();
    }
    // The name was changed directly in the table, so the page must read the rates again before the
    // row can be found by it.
    page.load_rates();
    // The script only looks and presses nothing, so the dialog ends as rejected and nothing is
    // saved.
    answer_dialogs<TaxRateDialog>(rec, [](TaxRateDialog* d) { EXPECT_EQ(d->name_input->text(), QStringLiteral("GST nil")); });
    click(page.edit_button(row_of(page.table, QStringLiteral("GST nil"))));

    // A product carries the percentage itself, not the id of a rate, so the use of the 18% rate is
    // found by comparing values.
    add_product(cid, [](Product& p) { p.tax_percentage = 18.0; });
    // Created only now, so the edit of the 7.5% rate above is not counted.
    QSignalSpy changed(&page, &TaxRatesView::rates_changed);
    const int rows = page.table->rowCount();
    click(page.delete_button(row_of(page.table, QStringLiteral("GST 18%"))));
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, QStringLiteral("Cannot Delete"));
    EXPECT_EQ(rec.shown[0].text, "Tax rate 18.0% is used by one or more products. 1 product carries this percentage.\n"
                                 "Update those products before deleting this rate.");
    EXPECT_EQ(page.table->rowCount(), rows);
    EXPECT_EQ(changed.count(), 0);

    click(page.delete_button(row_of(page.table, QStringLiteral("GST 28%"))));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(page.table->rowCount(), rows - 1);
    EXPECT_EQ(row_of(page.table, QStringLiteral("GST 28%")), -1);
}

// ---- warehouses

namespace {

// Reads the flags from the database and not from the page's labels, so the tests can compare the
// two.
std::vector<qint64> defaults(qint64 company_id) {
    std::vector<qint64> out;
    for (const auto& w : rows_of<Warehouse>(company_id))
        if (w.is_default) out.push_back(*w.id);
    return out;
}

}  // namespace

// The default starts on the main warehouse, moves to a second one and stays there through a
// refused edit and an accepted one. After each step the labels in the table and the ids from
// defaults() must agree.
TEST_F(DbTest, WarehousePageKeepsExactlyOneDefault) {
    auto owner = seed_company();
    const qint64 cid = owner.company_id;
    WarehousesView page;
    page.set_user(owner.owner);
    page.set_company_id(cid);
    page.load_warehouses();
    page.show();
    EXPECT_EQ(page.table->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(column(page.table), QStringList({"Main Warehouse (Default)"}));
    EXPECT_EQ(page.edit_button(0)->toolTip(), QStringLiteral("Edit Warehouse"));
    // at() throws on an empty list, so a company seeded without a default stops the test here.
    const qint64 main_wh = defaults(cid).at(0);
    QSignalSpy changed(&page, &WarehousesView::warehouses_changed);
    dialogs::Recorder rec;

    // A new warehouse without the tick leaves the default alone; blank fields are listed as dashes.
    answer_dialogs<WarehouseDialog>(rec, [](WarehouseDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Add Warehouse"));
        EXPECT_TRUE(d->active_check->isChecked());
        EXPECT_FALSE(d->default_check->isChecked());
        QTest::keyClicks(d->name_input, QStringLiteral("North Godown"));
        // Spaces only, which must count as blank and not be listed as an address.
        QTest::keyClicks(d->address_input, QStringLiteral("   "));
        QTest::keyClicks(d->phone_input, QStringLiteral("98450 12345"));
        click(d->save_btn);
    });
    click(page.add_btn);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(page.table->rowCount(), 2);
    EXPECT_EQ(column(page.table), QStringList({"Main Warehouse (Default)", "North Godown"}));
    EXPECT_EQ(page.table->item(1, 1)->text(), QStringLiteral("—"));
    EXPECT_EQ(page.table->item(1, 2)->text(), QStringLiteral("98450 12345"));
    EXPECT_EQ(page.table->item(1, 3)->text(), QStringLiteral("—"));
    EXPECT_EQ(defaults(cid), std::vector<qint64>{main_wh});

    // Ticked on the new one, the default moves there and only there.
    answer_dialogs<WarehouseDialog>(rec, [](WarehouseDialog* d) {
        EXPECT_EQ(d->name_input->text(), QStringLiteral("North Godown"));
        click(d->default_check);
        click(d->save_btn);
    });
    click(page.edit_button(1));
    // Moving the default changes the labels but not the order of the rows, so row 1 remains North
    // Godown for the edits that follow.
    EXPECT_EQ(column(page.table), QStringList({"Main Warehouse", "North Godown (Default)"}));
    ASSERT_EQ(defaults(cid).size(), 1u);
    const qint64 north = defaults(cid)[0];
    EXPECT_NE(north, main_wh);

    // Unticking the only default is refused and nothing changes; making it inactive is allowed.
    answer_dialogs<WarehouseDialog>(rec, [](WarehouseDialog* d) {
        EXPECT_TRUE(d->default_check->isChecked());
        click(d->default_check);
        // The name is changed together with the tick, so a save that stored only part of the form
        // would show up in the table.
        retype(d->name_input, QStringLiteral("Renamed"));
        click(d->save_btn);
        EXPECT_EQ(d->error_label->text(), masters::DEFAULT_REQUIRED);
        EXPECT_TRUE(d->error_label->isVisible());
    });
    click(page.edit_button(1));
    EXPECT_EQ(column(page.table), QStringList({"Main Warehouse", "North Godown (Default)"}));
    EXPECT_EQ(defaults(cid), std::vector<qint64>{north});
    answer_dialogs<WarehouseDialog>(rec, [](WarehouseDialog* d) {
        click(d->active_check);
        click(d->save_btn);
    });
    click(page.edit_button(1));
    EXPECT_EQ(column(page.table), QStringList({"Main Warehouse", "North Godown (Default, Inactive)"}));
    EXPECT_EQ(defaults(cid), std::vector<qint64>{north});
    // One for the add, one for moving the default and one for making it inactive; the refused edit
    // sends none.
    EXPECT_EQ(changed.count(), 3);
    // The refusal appeared in the dialog's own error line, so no message box was opened.
    EXPECT_TRUE(rec.shown.empty());
}

TEST_F(DbTest, WarehouseDeleteRefusesTheDefaultAndAsksForTheRest) {
    auto owner = seed_company();
    const qint64 cid = owner.company_id;
    // The table lists Main Warehouse, Spare and Used as rows 0, 1 and 2, and the delete buttons
    // below are picked by these numbers.
    const qint64 spare = *masters::save_warehouse(std::nullopt, cid, {QStringLiteral("Spare")}, orva::testing::owner_of(cid)).id;
    const qint64 used = *masters::save_warehouse(std::nullopt, cid, {QStringLiteral("Used")}, orva::testing::owner_of(cid)).id;
    add_product(cid, [&](Product& p) { p.warehouse_id = used; });
    WarehousesView page;
    page.set_user(owner.owner);
    page.load_warehouses(cid);
    page.show();
    QSignalSpy changed(&page, &WarehousesView::warehouses_changed);
    dialogs::Recorder rec;

    // The default: refused, no question asked.
    click(page.delete_button(0));
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].kind, dialogs::Kind::Warning);
    EXPECT_EQ(rec.shown[0].text, "This is the company's default warehouse and cannot be deleted. Set a different "
                                 "warehouse as default first.");

    // In use: refused with the count, no question asked.
    click(page.delete_button(2));
    ASSERT_EQ(rec.shown.size(), 2u);
    EXPECT_EQ(rec.shown[1].kind, dialogs::Kind::Warning);
    EXPECT_EQ(rec.shown[1].text, "This warehouse is used by 1 product.\nUpdate those records before deleting it.");

    // Another: asked first; No keeps it, Yes deletes it.
    rec.answer_yes = false;
    click(page.delete_button(1));
    ASSERT_EQ(rec.shown.size(), 3u);
    EXPECT_EQ(rec.shown[2].kind, dialogs::Kind::Question);
    EXPECT_EQ(rec.shown[2].title, QStringLiteral("Confirm Delete"));
    EXPECT_EQ(rec.shown[2].text, QStringLiteral("Are you sure you want to delete this warehouse?"));
    // Answering No leaves all three rows in place and sends no signal, so the same row index
    // serves again for the Yes.
    EXPECT_EQ(page.table->rowCount(), 3);
    EXPECT_EQ(changed.count(), 0);
    rec.answer_yes = true;
    click(page.delete_button(1));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(column(page.table), QStringList({"Main Warehouse (Default)", "Used"}));
    // Looked up by id in the database as well, so a row that only vanished from the table would
    // not pass.
    EXPECT_FALSE(masters::read_warehouse(spare, cid));
    EXPECT_EQ(defaults(cid).size(), 1u);
}
