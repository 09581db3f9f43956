// The product form: defaults, live GST hints, the further units' rate fill, the save with its audit
// entry and the refusals, driven by key clicks on the offscreen platform.
#include "core/common/clock.h"
#include "core/db/database.h"
#include "support/records.h"
#include "support/temp_db.h"
#include "support/views/layout_check.h"
#include "support/views/typing.h"
#include "views/catalog/product_form_view.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>

using namespace orva;
using namespace orva::views;
using orva::testing::retype;
using orva::testing::type_and_leave;

namespace {

class ProductForm : public orva::testing::DbTest {
public:
    void SetUp() override {
        seeded = orva::testing::seed_company();
        form = std::make_unique<ProductFormView>();
        form->current_user = seeded.owner;
        form->load_lookups(seeded.company_id);
        form->load_product(std::nullopt, seeded.company_id);
        orva::testing::show_active(form.get());
    }
    qint64 unit_id(const QString& name) {
        Session s;
        return *database::first<Unit>(s, "company_id = ? AND name = ?", {seeded.company_id, name})->id;
    }
    qint64 tax_id(const QString& name) {
        Session s;
        return *database::first<TaxRate>(s, "company_id = ? AND name = ?", {seeded.company_id, name})->id;
    }
    void choose_gst(const QString& name) {
        form->tax_combo->setFocus();
        form->tax_combo->setCurrentIndex(form->tax_combo->findText(name, Qt::MatchStartsWith));
    }
    void click_save() { QTest::mouseClick(form->save_btn, Qt::LeftButton); }
    std::vector<Product> products() {
        Session s;
        return database::select<Product>(s, "company_id = ?", {seeded.company_id});
    }
    std::vector<ProductMultiUnit> further_units(qint64 product_id) {
        Session s;
        return database::select<ProductMultiUnit>(s, "product_id = ?", {product_id});
    }
    // A filled new product form with a name; the rest is left at its defaults.
    void name_it(const QString& name = "Tea 250g") { retype(form->name_input, name); }

    orva::testing::SeededCompany seeded;
    std::unique_ptr<ProductFormView> form;
};

}  // namespace

TEST_F(ProductForm, ANewProductStartsWithACodeTheFirstUnitAndBlankChoices) {
    const qint64 code = form->code_input->text().toLongLong();
    EXPECT_EQ(form->code_input->text().size(), 9);
    EXPECT_GE(code, 100000000);
    EXPECT_LE(code, 999999999);
    EXPECT_EQ(form->title_label->text(), "Add Product");
    EXPECT_EQ(form->base_unit_combo->currentText(), "PCS");
    EXPECT_EQ(form->category_combo->currentText(), "");
    EXPECT_EQ(form->company_combo->currentText(), "");
    EXPECT_EQ(form->tax_combo->currentIndex(), 0);
    EXPECT_FALSE(form->warehouse_combo->isVisibleTo(form.get()));
    EXPECT_FALSE(form->opening_stock_input->isReadOnly());
    EXPECT_EQ(form->opening_unit_label->text(), "(PCS)");
    EXPECT_EQ(form->tax_combo->itemText(form->tax_combo->count() - 2), "GST 18% (18%)");
    form->load_product(std::nullopt, seeded.company_id);
    EXPECT_NE(form->code_input->text().toLongLong(), code);  // drawn again at every clearing
}

TEST_F(ProductForm, GstFreeTwinsAreHintedAndStored) {
    name_it();
    choose_gst("GST 18%");
    retype(form->sale_rate_input, "118");
    retype(form->purchase_rate_input, "59");
    EXPECT_EQ(form->sale_hint->text(), "Excl. GST: ₹100.00");
    EXPECT_EQ(form->purchase_hint->text(), "Excl. GST: ₹50.00");
    retype(form->sale_rate_input, "abc");
    EXPECT_EQ(form->sale_hint->text(), "Excl. GST: ₹0.00");
    retype(form->sale_rate_input, "118");
    click_save();
    auto list = products();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_DOUBLE_EQ(list[0].sale_rate_ex_gst, 100.0);
    EXPECT_DOUBLE_EQ(list[0].purchase_rate_ex_gst, 50.0);
    EXPECT_DOUBLE_EQ(list[0].tax_percentage, 18.0);
    EXPECT_EQ(list[0].tax_rate_id, tax_id("GST 18%"));

    // With the blank GST row the twins equal the rates and no hints show.
    form->load_product(std::nullopt, seeded.company_id);
    name_it("Salt");
    retype(form->sale_rate_input, "20");
    EXPECT_EQ(form->sale_hint->text(), "");
    click_save();
    auto salt = products()[1];
    EXPECT_DOUBLE_EQ(salt.sale_rate_ex_gst, 20.0);
    EXPECT_DOUBLE_EQ(salt.tax_percentage, 0.0);
    EXPECT_FALSE(salt.tax_rate_id);
}

TEST_F(ProductForm, FurtherUnitRatesFillFromTheSaleRateAndConversion) {
    name_it();
    retype(form->sale_rate_input, "10");
    QTest::mouseClick(form->add_unit_btn, Qt::LeftButton);
    ASSERT_EQ(form->multi_unit_rows.size(), 1u);
    auto* row = form->multi_unit_rows[0];
    EXPECT_EQ(row->rate_input->text(), "0");
    EXPECT_EQ(row->base_unit_label->text(), "PCS");
    type_and_leave(row->unit_combo, "bo", row->conversion_input);
    EXPECT_EQ(row->unit_combo->currentText(), "BOX");
    EXPECT_EQ(row->conversion_label->text(), "1 BOX =");
    retype(row->conversion_input, "12");
    EXPECT_EQ(row->rate_input->text(), "120");
    // A typed rate stays until the sale rate or a conversion changes.
    retype(row->rate_input, "150");
    EXPECT_EQ(row->rate_input->text(), "150");
    retype(form->sale_rate_input, "10.5");
    EXPECT_EQ(row->rate_input->text(), "126");
    retype(form->sale_rate_input, "10.33");
    retype(row->conversion_input, "3");
    EXPECT_EQ(row->rate_input->text(), "30.99");
    choose_gst("GST 5%");
    EXPECT_EQ(row->rate_hint->text(), "Excl. GST: ₹29.51");

    // The base unit's name follows into the row while it is typed.
    type_and_leave(form->base_unit_combo, "kg", form->name_input);
    EXPECT_EQ(row->base_unit_label->text(), "KG");
    EXPECT_EQ(form->opening_unit_label->text(), "(KG)");
    click_save();
    auto list = products();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].base_unit_id, unit_id("KG"));
    auto units = further_units(*list[0].id);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].unit_id, unit_id("BOX"));
    EXPECT_DOUBLE_EQ(units[0].conversion_rate, 3.0);
    EXPECT_DOUBLE_EQ(units[0].sale_rate, 30.99);
    EXPECT_DOUBLE_EQ(units[0].sale_rate_ex_gst, 30.99 / 1.05);
    EXPECT_FALSE(units[0].company_id);
}

// A box priced apart from 12 x the base rate keeps its price through "Add Unit" and through a
// conversion typed on another row; only a change of the base sale rate fills every row again.
TEST_F(ProductForm, AddingAUnitLeavesTheOtherUnitsPricesAlone) {
    const qint64 id = orva::testing::add_product(seeded.company_id, [&](Product& p) {
        p.base_unit_id = unit_id("PCS");
        p.sale_rate = 10.0;
    });
    orva::testing::add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
        m.product_id = id;
        m.unit_id = unit_id("BOX");
        m.conversion_rate = 12.0;
        m.sale_rate = 115.0;
    });
    form->load_product(id, seeded.company_id);
    ASSERT_EQ(form->multi_unit_rows.size(), 1u);
    auto* box = form->multi_unit_rows[0];
    EXPECT_EQ(box->rate_input->text(), "115.0");

    QTest::mouseClick(form->add_unit_btn, Qt::LeftButton);
    ASSERT_EQ(form->multi_unit_rows.size(), 2u);
    auto* added = form->multi_unit_rows[1];
    EXPECT_EQ(box->rate_input->text(), "115.0");
    EXPECT_EQ(added->rate_input->text(), "0");
    type_and_leave(added->unit_combo, "KG", added->conversion_input);
    retype(added->conversion_input, "5");
    EXPECT_EQ(added->rate_input->text(), "50");
    EXPECT_EQ(box->rate_input->text(), "115.0");
    // The box's own conversion changed: its rate is filled again, the new row's stays.
    retype(added->rate_input, "48");
    retype(box->conversion_input, "10");
    EXPECT_EQ(box->rate_input->text(), "100");
    EXPECT_EQ(added->rate_input->text(), "48");
    retype(box->rate_input, "115");
    retype(box->conversion_input, "12");
    EXPECT_EQ(box->rate_input->text(), "120");
    retype(box->rate_input, "115");

    click_save();
    ASSERT_FALSE(form->error_label->isVisibleTo(form.get())) << form->error_label->text().toStdString();
    auto units = further_units(id);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].unit_id, unit_id("BOX"));
    EXPECT_DOUBLE_EQ(units[0].conversion_rate, 12.0);
    EXPECT_DOUBLE_EQ(units[0].sale_rate, 115.0);
    EXPECT_DOUBLE_EQ(units[1].sale_rate, 48.0);

    // The base sale rate is what every row derives from: changing it fills them all.
    form->load_product(id, seeded.company_id);
    retype(form->sale_rate_input, "11");
    EXPECT_EQ(form->multi_unit_rows[0]->rate_input->text(), "132");
    EXPECT_EQ(form->multi_unit_rows[1]->rate_input->text(), "55");
}

TEST_F(ProductForm, SavingWritesTheProductAndItsAuditEntry) {
    QSignalSpy saved(form.get(), &ProductFormView::save_success);
    clock::set_fixed_now(QDateTime(QDate(2026, 4, 1), QTime(9, 30)));
    name_it("Tea 250g");
    retype(form->code_input, "T250");
    retype(form->mrp_input, "130");
    retype(form->hsn_input, " 0902 ");
    retype(form->opening_stock_input, "40");
    click_save();
    ASSERT_EQ(saved.count(), 1);
    auto p = products().at(0);
    EXPECT_EQ(p.code, "T250");
    EXPECT_EQ(p.hsn_code, "0902");
    EXPECT_DOUBLE_EQ(p.opening_stock_qty, 40.0);
    EXPECT_FALSE(p.orva_uploaded);
    EXPECT_EQ(p.updated_at, QDateTime(QDate(2026, 4, 1), QTime(9, 30)));
    EXPECT_FALSE(p.category_id);
    EXPECT_FALSE(p.warehouse_id);

    // An edit keeps the opening stock, clears the upload mark and says "Update".
    {
        Session s;
        s.exec("UPDATE product SET orva_uploaded = 1 WHERE id = ?", {*p.id});
        s.commit();
    }
    form->load_product(*p.id, seeded.company_id);
    EXPECT_EQ(form->title_label->text(), "Edit Product");
    EXPECT_EQ(form->mrp_input->text(), "130.0");
    EXPECT_TRUE(form->opening_stock_input->isReadOnly());
    retype(form->opening_stock_input, "99");  // read-only: typing changes nothing
    clock::set_fixed_now(QDateTime(QDate(2026, 4, 2), QTime(10, 0)));
    click_save();
    ASSERT_EQ(saved.count(), 2);
    p = products().at(0);
    EXPECT_DOUBLE_EQ(p.opening_stock_qty, 40.0);
    EXPECT_FALSE(p.orva_uploaded);
    EXPECT_EQ(p.updated_at, QDateTime(QDate(2026, 4, 2), QTime(10, 0)));
    clock::set_fixed_now(QDateTime());

    Session s;
    auto logs = database::select<AuditLog>(s, "module = 'Products'");
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0].action, "Create");
    EXPECT_EQ(logs[0].details, "Product 'Tea 250g' (Code: T250) was created successfully.");
    EXPECT_EQ(logs[0].username, "owner");
    EXPECT_EQ(logs[0].company_id, seeded.company_id);
    EXPECT_EQ(logs[1].action, "Update");
    EXPECT_EQ(logs[1].details, "Product 'Tea 250g' (Code: T250) was updated successfully.");

    // A new product after an edit offers an editable opening stock again.
    form->load_product(std::nullopt, seeded.company_id);
    EXPECT_FALSE(form->opening_stock_input->isReadOnly());
}

TEST_F(ProductForm, RefusalsStoreNothingAndSayWhy) {
    struct Case {
        const char* what;
        std::function<void(ProductForm*)> fill;
        QString message;
    };
    auto add_row = [](ProductForm* t, const QString& unit, const QString& conversion) {
        QTest::mouseClick(t->form->add_unit_btn, Qt::LeftButton);
        auto* row = t->form->multi_unit_rows.back();
        type_and_leave(row->unit_combo, unit, row->conversion_input);
        retype(row->conversion_input, conversion);
    };
    const std::vector<Case> cases = {
        {"no name", [](ProductForm* t) { retype(t->form->name_input, "   "); }, "Product Name is required."},
        {"no code", [](ProductForm* t) { t->name_it(); retype(t->form->code_input, ""); }, "Product Code is required."},
        {"rate text", [](ProductForm* t) { t->name_it(); retype(t->form->mrp_input, "12a"); },
         "Rates and MRP must be numbers."},
        {"opening stock text", [](ProductForm* t) { t->name_it(); retype(t->form->opening_stock_input, "ten"); },
         "Opening Stock Qty must be a number."},
        {"empty conversion", [&](ProductForm* t) { t->name_it(); add_row(t, "BOX", ""); },
         "Multi Units values must be numbers."},
        {"zero conversion", [&](ProductForm* t) { t->name_it(); add_row(t, "BOX", "0"); },
         "Conversion Rate of unit 'BOX' must be greater than 0."},
        {"negative conversion", [&](ProductForm* t) { t->name_it(); add_row(t, "BOX", "-2"); },
         "Conversion Rate of unit 'BOX' must be greater than 0."},
        {"base unit again", [&](ProductForm* t) { t->name_it(); add_row(t, "PCS", "1"); },
         "Unit 'PCS' is the base unit and cannot be added as a further unit."},
        {"same unit twice",
         [&](ProductForm* t) {
             t->name_it();
             add_row(t, "BOX", "12");
             add_row(t, "box", "10");
         },
         "Unit 'BOX' is added more than once in Multi Units."},
    };
    QSignalSpy saved(form.get(), &ProductFormView::save_success);
    for (const auto& c : cases) {
        form->load_product(std::nullopt, seeded.company_id);
        EXPECT_FALSE(form->error_label->isVisible()) << c.what;
        c.fill(this);
        click_save();
        EXPECT_TRUE(form->error_label->isVisible()) << c.what;
        EXPECT_EQ(form->error_label->text(), c.message) << c.what;
        EXPECT_TRUE(products().empty()) << c.what;
    }
    EXPECT_EQ(saved.count(), 0);
}

TEST_F(ProductForm, AFailedEditKeepsTheStoredFurtherUnits) {
    name_it();
    retype(form->sale_rate_input, "10");
    QTest::mouseClick(form->add_unit_btn, Qt::LeftButton);
    auto* row = form->multi_unit_rows[0];
    type_and_leave(row->unit_combo, "BOX", row->conversion_input);
    retype(row->conversion_input, "12");
    click_save();
    const qint64 id = *products().at(0).id;

    form->load_product(id, seeded.company_id);
    ASSERT_EQ(form->multi_unit_rows.size(), 1u);
    row = form->multi_unit_rows[0];
    // Loaded rows keep their stored figures: no rate fill on loading.
    EXPECT_EQ(row->unit_combo->currentText(), "BOX");
    EXPECT_EQ(row->conversion_input->text(), "12.0");
    EXPECT_EQ(row->rate_input->text(), "120.0");
    retype(row->conversion_input, "");
    click_save();
    EXPECT_EQ(form->error_label->text(), "Multi Units values must be numbers.");
    auto units = further_units(id);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_DOUBLE_EQ(units[0].conversion_rate, 12.0);
}

TEST_F(ProductForm, CodesAreUniquePerCompanyAndExactly) {
    name_it();
    retype(form->code_input, "A1");
    click_save();
    form->load_product(std::nullopt, seeded.company_id);
    name_it("Other");
    retype(form->code_input, "A1");
    click_save();
    EXPECT_EQ(form->error_label->text(), "Product Code already exists.");
    retype(form->code_input, "a1");
    click_save();
    EXPECT_EQ(products().size(), 2u);

    auto other = orva::testing::seed_company("second", "Second Traders");
    form->load_product(std::nullopt, other.company_id);
    form->current_user = other.owner;  // the other company's own user saves there
    name_it("Elsewhere");
    retype(form->code_input, "A1");
    click_save();
    Session s;
    EXPECT_EQ(database::count<Product>(s, "company_id = ? AND code = 'A1'", {other.company_id}), 1);
}

TEST_F(ProductForm, ChoicesAreStoredByTheRowChosenEvenWhenNamesRepeat) {
    qint64 second_id = 0;
    {
        Session s;
        for (int i = 0; i < 2; ++i) {
            Category c;
            c.name = "Snacks";
            c.company_id = seeded.company_id;
            database::insert(s, c);
            second_id = *c.id;
        }
        s.commit();
    }
    form->load_product(std::nullopt, seeded.company_id);
    name_it();
    form->category_combo->setCurrentIndex(form->category_combo->findData(second_id));
    click_save();
    EXPECT_EQ(products().at(0).category_id, second_id);
}

TEST_F(ProductForm, EditingWithWarehousesOffKeepsTheStoredWarehouse) {
    qint64 wid = 0, pid = 0;
    {
        Session s;
        wid = *database::first<Warehouse>(s, "company_id = ?", {seeded.company_id})->id;
        Product p;
        p.name = "Rice";
        p.code = "R1";
        p.company_id = seeded.company_id;
        p.base_unit_id = unit_id("KG");
        p.warehouse_id = wid;
        database::insert(s, p);
        pid = *p.id;
        s.commit();
    }
    form->load_product(pid, seeded.company_id);
    EXPECT_FALSE(form->warehouse_shown());
    retype(form->sale_rate_input, "55");
    click_save();
    EXPECT_EQ(products().at(0).warehouse_id, wid);

    // With warehouses on the field is shown and the chosen row is stored, the blank one as none.
    {
        Session s;
        s.exec("UPDATE invoicesettings SET warehouse_enabled = 1 WHERE company_id = ?", {seeded.company_id});
        s.commit();
    }
    form->load_product(pid, seeded.company_id);
    ASSERT_TRUE(form->warehouse_combo->isVisibleTo(form.get()));
    EXPECT_EQ(form->warehouse_combo->currentText(), "Main Warehouse");
    type_and_leave(form->warehouse_combo, "", form->name_input);
    form->warehouse_combo->setCurrentIndex(0);
    click_save();
    EXPECT_FALSE(products().at(0).warehouse_id);
}

TEST_F(ProductForm, AProductWhoseTaxRateIsGoneLoadsTheRowOfEqualPercentage) {
    qint64 pid = 0;
    {
        Session s;
        Product p;
        p.name = "Soap";
        p.code = "S1";
        p.company_id = seeded.company_id;
        p.tax_rate_id = 9999;
        p.tax_percentage = 12.0;
        database::insert(s, p);
        pid = *p.id;
        s.commit();
    }
    form->load_product(pid, seeded.company_id);
    EXPECT_EQ(form->tax_combo->currentText(), "GST 12% (12%)");
    {
        Session s;
        s.exec("UPDATE product SET tax_percentage = 7 WHERE id = ?", {pid});
        s.commit();
    }
    form->load_product(pid, seeded.company_id);
    EXPECT_EQ(form->tax_combo->currentIndex(), 0);
    click_save();
    EXPECT_DOUBLE_EQ(products().at(0).tax_percentage, 0.0);
    EXPECT_FALSE(products().at(0).tax_rate_id);
}

TEST_F(ProductForm, BackAndCancelStoreNothing) {
    QSignalSpy cancelled(form.get(), &ProductFormView::cancelled);
    name_it();
    QTest::mouseClick(form->back_btn, Qt::LeftButton);
    QTest::mouseClick(form->cancel_btn, Qt::LeftButton);
    EXPECT_EQ(cancelled.count(), 2);
    EXPECT_TRUE(products().empty());
}

namespace {

// The widgets Tab reaches from `start` on, an editable box counted once (its edit line holds the focus).
std::vector<QWidget*> tab_walk_from(QWidget* start, size_t steps) {
    QCoreApplication::processEvents();  // a row just added shows on the next turn of the event loop
    start->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> reached;
    for (size_t i = 0; i < steps; ++i) {
        QWidget* at = start->window()->focusWidget();
        if (at && qobject_cast<QComboBox*>(at->parentWidget())) at = at->parentWidget();
        reached.push_back(at);
        QTest::keyClick(start->window()->focusWidget(), Qt::Key_Tab);
    }
    return reached;
}

std::vector<QWidget*> add_unit_then_rows(ProductFormView& form) {
    std::vector<QWidget*> order{form.add_unit_btn};
    for (auto* row : form.multi_unit_rows)
        order.insert(order.end(), {row->unit_combo, row->conversion_input, row->rate_input, row->remove_btn});
    return order;
}

}  // namespace

// Further-unit rows, added or loaded, are reached by Tab right after Add Unit and in their order, not
// after the form's Cancel and Save.
TEST_F(ProductForm, TabReachesTheFurtherUnitRowsRightAfterAddUnit) {
    name_it();
    retype(form->sale_rate_input, "10");
    QTest::mouseClick(form->add_unit_btn, Qt::LeftButton);
    auto* row = form->multi_unit_rows[0];
    type_and_leave(row->unit_combo, "BOX", row->conversion_input);
    retype(row->conversion_input, "12");
    std::vector<QWidget*> expected = add_unit_then_rows(*form);
    EXPECT_EQ(tab_walk_from(form->add_unit_btn, expected.size()), expected);

    click_save();
    ASSERT_EQ(products().size(), 1u);
    form->load_product(*products().at(0).id, seeded.company_id);
    QTest::mouseClick(form->add_unit_btn, Qt::LeftButton);
    ASSERT_EQ(form->multi_unit_rows.size(), 2u);
    expected = add_unit_then_rows(*form);
    EXPECT_EQ(tab_walk_from(form->add_unit_btn, expected.size()), expected);
}

// ---- layout with the program's style, at the window's default size

class ProductFormLayout : public ProductForm {
public:
    void SetUp() override {
        ProductForm::SetUp();
        orva::testing::apply_program_style(form.get());
        form->resize(1200, 700);
        QTest::qWait(10);
    }
    // The card's height once the layouts have taken the rows in.
    int units_card_height() {
        // The rows' own height is read fresh from their layout; the card follows it through posted events.
        const int cap = ProductFormView::kUnitsCardMaxHeight - 2 * 4 - 2;
        const bool settled = QTest::qWaitFor([&] {
            // A row put into a shown card shows a moment later.
            for (MultiUnitRowWidget* row : form->multi_unit_rows)
                if (!row->isVisible()) return false;
            // Settled: the content as wide as what shows of it, the area as tall as the rows up to the cap.
            if (form->units_scroll->viewport()->width() != form->units_scroll->widget()->width()) return false;
            return form->units_scroll->viewport()->height() ==
                   std::min(form->units_scroll->widget()->sizeHint().height(), cap);
        }, 2000);
        EXPECT_TRUE(settled) << "the further units card did not settle";
        return form->units_card->height();
    }
};

TEST_F(ProductFormLayout, TheFurtherUnitsCardGrowsWithItsRowsUpToItsGreatestHeight) {
    const int empty = units_card_height();
    int last = empty;
    for (int rows = 1; rows <= 2; ++rows) {
        SCOPED_TRACE(rows);
        QTest::mouseClick(form->add_unit_btn, Qt::LeftButton);
        const int height = units_card_height();
        EXPECT_GT(height, last);
        last = height;
        // Every row shows whole, without scrolling.
        EXPECT_EQ(form->units_scroll->verticalScrollBar()->maximum(), 0);
        for (MultiUnitRowWidget* row : form->multi_unit_rows) {
            EXPECT_GE(row->height(), row->sizeHint().height());
            const QRect shown(row->mapTo(form->units_scroll->viewport(), QPoint(0, 0)), row->size());
            EXPECT_TRUE(form->units_scroll->viewport()->rect().contains(shown));
        }
    }
    EXPECT_TRUE(orva::testing::cramped_widgets(form.get()).isEmpty())
        << orva::testing::cramped_widgets(form.get()).join('\n').toStdString();

    // Beyond its greatest height the card stops growing and its rows scroll.
    for (int i = 0; i < 10; ++i) form->add_multi_unit_row();
    EXPECT_EQ(units_card_height(), ProductFormView::kUnitsCardMaxHeight);
    EXPECT_GT(form->units_scroll->verticalScrollBar()->maximum(), 0);

    // A new product starts with the empty card again.
    form->load_product(std::nullopt, seeded.company_id);
    EXPECT_EQ(units_card_height(), empty);
}

TEST_F(ProductFormLayout, EachFurtherUnitCaptionStandsAboveItsField) {
    MultiUnitRowWidget* row = form->add_multi_unit_row();
    retype(form->sale_rate_input, "10");
    std::vector<QLabel*> captions;
    for (QLabel* l : row->findChildren<QLabel*>())
        if (l->objectName() == QLatin1String("form_label")) captions.push_back(l);
    ASSERT_EQ(captions.size(), 3u);
    const QWidget* fields[] = {row->unit_combo, row->conversion_label, row->rate_input};
    // The new row is laid out by posted layout requests; on a busy machine they may come late.
    const auto laid_out = [&] {
        for (size_t i = 0; i < 3; ++i)
            if (captions[i]->width() <= 0 || fields[i]->y() <= 0) return false;
        return row->rate_input->x() > row->unit_combo->x();
    };
    QTRY_VERIFY_WITH_TIMEOUT(laid_out(), 5000);
    QTest::qWait(20);
    std::sort(captions.begin(), captions.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(captions[i]->text().toStdString());
        EXPECT_EQ(captions[i]->y(), captions[0]->y());
        EXPECT_EQ(captions[i]->x(), fields[i]->x());
        EXPECT_LE(captions[i]->geometry().bottom(), fields[i]->y());
    }
    // The three fields and the Remove button sit on one line.
    const int centre = row->unit_combo->geometry().center().y();
    for (const QWidget* w : {static_cast<const QWidget*>(row->conversion_input), static_cast<const QWidget*>(row->rate_input),
                             static_cast<const QWidget*>(row->remove_btn)})
        EXPECT_NEAR(w->geometry().center().y(), centre, 2);
}
