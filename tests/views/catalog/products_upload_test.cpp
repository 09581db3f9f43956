// The product list's cloud uploads against the loopback document store: the documents written,
// the upload marks, and failures that leave the marks unset.
#include "core/db/database.h"
#include "fakes/fake_firestore.h"
#include "support/temp_db.h"
#include "views/shell/dialogs.h"
#include "views/catalog/products_view.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;

namespace {

// Seeds a temporary company with three products, uploads them through the page's buttons to a fake
// document store, then checks the message shown, the documents stored and the orva_uploaded marks.
// SetUp stores the data before it builds the page; run_upload clicks, waits for the finish signal
// and checks the button on both sides of the run; uploaded reads a mark back from the database.
// Each test creates a dialogs::Recorder before it starts an upload and reads the messages from it
// afterwards.
class ProductUpload : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        seeded = orva::testing::seed_company();
        Session s;
        // The company code is the prefix of every document id checked here, as in 1234567_T1, and
        // an upload without one is refused.
        s.exec("UPDATE company SET company_code = '1234567' WHERE id = ?", {seeded.company_id});
        Category c;
        // The slash and spaces test the id: the document becomes 1234567_Snacks_-_Namkeen, while
        // the category_name field keeps the name as typed.
        c.name = "Snacks / Namkeen";
        c.company_id = seeded.company_id;
        database::insert(s, c);
        const qint64 box = *database::first<Unit>(s, "company_id = ? AND name = 'BOX'", {seeded.company_id})->id;
        // The spaces around T1 must be trimmed before the code goes into the document and its id.
        tea = add(s, "Tea", " T1 ", *c.id);
        ProductMultiUnit m;
        m.product_id = tea;
        m.unit_id = box;
        m.conversion_rate = 12;
        m.sale_rate = 1416;
        m.sale_rate_ex_gst = 1200;
        database::insert(s, m);
        salt = add(s, "Salt", "S1", std::nullopt);
        // A code of blanks only counts as no code, so this product is skipped and reported.
        nocode = add(s, "Loose Sugar", "  ", std::nullopt);
        s.commit();
        page = std::make_unique<ProductsView>();
        page->set_user(seeded.owner);
        page->load_products(seeded.company_id);
    }
    // Inserts through the caller's session and leaves the commit to it. The rates agree with the
    // tax: 100 plus 18% is 118.
    qint64 add(Session& s, const QString& name, const QString& code, Id category) {
        Product p;
        p.name = name;
        p.code = code;
        p.company_id = seeded.company_id;
        p.category_id = category;
        p.sale_rate = 118;
        p.sale_rate_ex_gst = 100;
        p.tax_percentage = 18;
        database::insert(s, p);
        return *p.id;
    }
    // Opens a new session so the mark comes from what was committed. The id must exist, as the
    // result is dereferenced.
    bool uploaded(qint64 id) {
        Session s;
        return database::get<Product>(s, id)->orva_uploaded;
    }
    void run_upload() {
        // The spy is connected before the click, so a quick finish cannot be missed.
        QSignalSpy done(page.get(), &ProductsView::upload_finished);
        QTest::mouseClick(page->upload_btn, Qt::LeftButton);
        EXPECT_FALSE(page->upload_btn->isEnabled());
        EXPECT_EQ(page->upload_btn->text(), " Uploading...");
        // Waiting runs the event loop, for 30 seconds at most. A timeout returns from this helper
        // only, and the calling test goes on.
        ASSERT_TRUE(done.wait(30000));
        EXPECT_TRUE(page->upload_btn->isEnabled());
        EXPECT_EQ(page->upload_btn->text(), " Upload");
    }

    orva::testing::TempDb db;
    orva::testing::SeededCompany seeded;
    qint64 tea = 0, salt = 0, nocode = 0;
    std::unique_ptr<ProductsView> page;
};

}  // namespace

TEST_F(ProductUpload, TheBackgroundUploadWritesMastersAndProductsAndMarksThem) {
    dialogs::Recorder rec;
    run_upload();
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Upload Complete");
    // Masters: 1 category, 6 units, no product companies, 6 tax rates.
    EXPECT_EQ(rec.shown[0].text,
              "✅ Upload Complete\n\nProducts uploaded/updated: 2\nMaster data uploaded: 13\n"
              "  (categories, units, companies, tax rates)\n\n⚠️ 1 error(s):\n"
              "Product 'Loose Sugar' has no code — skipped.");
    auto doc = fake.values("products", "1234567_T1");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->value("code"), "T1");
    EXPECT_EQ(doc->value("category_name"), "Snacks / Namkeen");
    EXPECT_EQ(doc->value("multi_unit_count").toLongLong(), 1);
    // The further units travel as JSON text inside one field, with the unit's name in place of its
    // local id.
    EXPECT_TRUE(doc->value("multi_units_json").toString().contains("\"unit_name\":\"BOX\""));
    EXPECT_DOUBLE_EQ(doc->value("sale_rate_ex_gst").toDouble(), 100.0);
    EXPECT_TRUE(fake.contains("products", "1234567_S1"));
    EXPECT_TRUE(fake.contains("categories", "1234567_Snacks_-_Namkeen"));
    EXPECT_EQ(fake.count("units"), 6);
    EXPECT_EQ(fake.count("tax_rates"), 6);
    EXPECT_TRUE(uploaded(tea));
    EXPECT_TRUE(uploaded(salt));
    EXPECT_FALSE(uploaded(nocode));

    // Unchanged products are not sent again.
    fake.clear_requests();
    // Loose Sugar is still unmarked, so there is something left to send and the second run starts.
    run_upload();
    for (const auto& r : fake.requests("PATCH")) EXPECT_FALSE(r.path.contains("/products/1234567_T1"));
}

TEST_F(ProductUpload, FailedProductWritesLeaveTheMarksUnset) {
    // Only Salt's write fails. The two errors are this one and the missing code of Loose Sugar,
    // and Tea is still marked because marks are set per product.
    fake.fail(orva::testing::FakeFirestore::Failure::Http500,
              orva::testing::FakeFirestore::only("PATCH", "/products/1234567_S1"));
    dialogs::Recorder rec;
    run_upload();
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_TRUE(rec.shown[0].text.contains("Products uploaded/updated: 1\n"));
    EXPECT_TRUE(rec.shown[0].text.contains("⚠️ 2 error(s):\nProduct 'Salt': ")) << rec.shown[0].text.toStdString();
    EXPECT_TRUE(uploaded(tea));
    EXPECT_FALSE(uploaded(salt));
}

TEST_F(ProductUpload, WithoutAConnectionNothingIsMarked) {
    firebase::set_timeout_scale_for_tests(0.05);
    // The settings change after the page was built, so the upload has to read them when it runs.
    firebase::set_firebase_settings(orva::testing::FakeFirestore::unreachable_settings());
    dialogs::Recorder rec;
    run_upload();
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_TRUE(rec.shown[0].text.contains("Products uploaded/updated: 0\nMaster data uploaded: 0\n"));
    EXPECT_FALSE(uploaded(tea));
    EXPECT_FALSE(uploaded(salt));
}

TEST_F(ProductUpload, OneProductFromItsRow) {
    dialogs::Recorder rec;
    // The results are read straight after the click without a wait, so a single upload must be
    // over when the click returns.
    auto row_upload = [&](int row) {
        auto* cell = page->table->cellWidget(row, page->table->columnCount() - 1);
        QTest::mouseClick(cell->findChild<QPushButton*>("upload_row_btn"), Qt::LeftButton);
    };
    row_upload(1);  // Salt
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Upload Successful");
    EXPECT_EQ(rec.shown[0].text, "Product 'Salt' uploaded successfully to Orva Force!");
    EXPECT_TRUE(uploaded(salt));
    EXPECT_FALSE(uploaded(tea));
    EXPECT_EQ(fake.count("categories"), 0);  // no masters with a single product

    row_upload(2);  // no code
    EXPECT_EQ(rec.shown.back().kind, dialogs::Kind::Critical);
    EXPECT_EQ(rec.shown.back().text, "Error uploading product:\nProduct 'Loose Sugar' has no code — skipped.");
    EXPECT_FALSE(uploaded(nocode));
}

TEST_F(ProductUpload, ThePageMayCloseWhileItsUploadRuns) {
    fake.fail(orva::testing::FakeFirestore::Failure::NoAnswer, orva::testing::FakeFirestore::only("PATCH", "/products/"));
    firebase::set_timeout_scale_for_tests(0.02);
    dialogs::Recorder rec;
    // Clicks directly, because run_upload would wait for the end and the page has to go while the
    // worker is busy.
    QTest::mouseClick(page->upload_btn, Qt::LeftButton);
    ASSERT_TRUE(page->upload_running());
    page.reset();  // waits for the worker instead of leaving a running thread behind
    EXPECT_TRUE(rec.shown.empty());
    EXPECT_FALSE(uploaded(tea));
}
