// Uploading and downloading products, the four masters and schemes.
#include "core/common/clock.h"
#include "core/cloud/firebase_service.h"
#include "fakes/fake_firestore.h"


using namespace orva;
using namespace orva::firebase;
using orva::testing::FakeFirestore;
using Failure = FakeFirestore::Failure;

namespace {

class CatalogueCloudTest : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        // With the clock fixed, uploaded_at, and updated_at where a record lacks one, can be
        // compared with stamp().
        fix_clock(QDateTime(QDate(2026, 12, 21), QTime(11, 0, 0)));
    }
};

// A complete product record. purchase_rate is deliberately an integer among doubles, which lets
// the tests follow its number kind through upload and download. updated_at is set, so a test that
// wants the fallback to the upload time has to remove it.
QVariantMap product(qint64 id, const QString& code, const QString& name = "Biscuit") {
    return {{"id", id},
            {"name", name},
            {"code", code},
            {"category_name", "Snacks"},
            {"base_unit_name", "PCS"},
            {"sale_rate", 10.0},
            {"sale_rate_ex_gst", 8.47},
            {"purchase_rate", 8},
            {"mrp", 12.0},
            {"hsn_code", "1905"},
            {"tax_percentage", 18.0},
            {"opening_stock_qty", 100.0},
            {"updated_at", "2026-12-01T09:30:00.123456"}};
}

// Field name to the kind member of its stored value ("stringValue", "doubleValue", ...).
QMap<QString, QString> kinds(const QJsonObject& raw) {
    // Each raw field is an object with one member named after its kind, so {"mrp": {"doubleValue":
    // 12}} gives "mrp" mapped to "doubleValue". A field without such a member yields an empty
    // string, which fails the comparison instead of reading past the end of the list.
    QMap<QString, QString> out;
    for (auto it = raw.begin(); it != raw.end(); ++it) out.insert(it.key(), it.value().toObject().keys().value(0));
    return out;
}

}  // namespace

TEST_F(CatalogueCloudTest, ProductDocumentLayout) {
    // The code is padded on purpose: it must be trimmed both in the stored field and in the
    // document id, which becomes 1234567_A1.
    QVariantMap p = product(7, "  A1 ");
    p["multi_units"] = QVariantList{QVariantMap{{"unit_name", "BOX"}, {"conversion_rate", 12.0}, {"sale_rate", 115.0},
                                                {"sale_rate_ex_gst", 97.46}}};
    const UploadResult r = upload_products_to_firebase({p}, "1234567");
    EXPECT_EQ(r.uploaded, 1);
    EXPECT_EQ(r.uploaded_ids, QList<qint64>{7});
    EXPECT_TRUE(r.errors.isEmpty());
    // The units are stored as one JSON text, not as a nested value. Qt's JSON objects sort their
    // keys and print whole doubles without a fraction, hence conversion_rate first and 12 for
    // 12.0. Fields the record lacks are filled in: product_company_name with "" and
    // purchase_rate_ex_gst with 0.0. The local id is not stored; it only comes back in
    // uploaded_ids.
    const QVariantMap expected{
        {"company_code", "1234567"}, {"name", "Biscuit"},       {"code", "A1"},
        {"category_name", "Snacks"}, {"base_unit_name", "PCS"}, {"product_company_name", ""},
        {"sale_rate", 10.0},         {"sale_rate_ex_gst", 8.47}, {"purchase_rate", 8LL},
        {"purchase_rate_ex_gst", 0.0}, {"mrp", 12.0},           {"hsn_code", "1905"},
        {"tax_percentage", 18.0},    {"opening_stock_qty", 100.0},
        {"multi_units_json", R"([{"conversion_rate":12,"sale_rate":115,"sale_rate_ex_gst":97.46,"unit_name":"BOX"}])"},
        {"multi_unit_count", 1LL},   {"updated_at", "2026-12-01T09:30:00.123456"}, {"uploaded_at", stamp()}};
    EXPECT_EQ(fake.values("products", "1234567_A1").value(), expected);
    // Numbers keep the kind the caller gave them; the count is an integer.
    const QMap<QString, QString> kind = kinds(fake.raw_fields("products", "1234567_A1").value());
    // Comparing values alone could miss a change of kind, since Qt can treat 12 and 12.0 as equal,
    // so the kinds are checked on the raw document. purchase_rate_ex_gst was not in the record,
    // and its default must be a double as well.
    for (const char* n : {"sale_rate", "sale_rate_ex_gst", "purchase_rate_ex_gst", "mrp", "tax_percentage",
                          "opening_stock_qty"})
        EXPECT_EQ(kind.value(n), "doubleValue") << n;
    EXPECT_EQ(kind.value("purchase_rate"), "integerValue");
    EXPECT_EQ(kind.value("multi_unit_count"), "integerValue");
    for (const char* n : {"company_code", "name", "code", "hsn_code", "multi_units_json", "updated_at", "uploaded_at"})
        EXPECT_EQ(kind.value(n), "stringValue") << n;
}

TEST_F(CatalogueCloudTest, ProductEdgeCases) {
    // This record has neither id nor change time. Its code holds a space and a slash, and a slash
    // would split a Firestore document path, so the id has to be built from a cleaned form.
    QVariantMap no_id = product(0, "ACME 12/B");
    no_id.remove("id");
    no_id.remove("updated_at");
    // The code arrives as a number instead of text. It must be turned into text and accepted, not
    // taken for a missing code.
    QVariantMap numeric_code = product(9, "");
    numeric_code["code"] = 123456789;
    // A code of blanks counts as no code. With the name gone too, the error line puts '?' in its
    // place.
    QVariantMap nameless = product(5, "   ");
    nameless.remove("name");
    const UploadResult r =
        upload_products_to_firebase({no_id, product(4, "", "Tea"), nameless, numeric_code}, "1234567");
    // The two figures differ because a record without an id is uploaded and counted, but has no id
    // to report. Callers cannot take uploaded_ids.size() as the number of documents written.
    EXPECT_EQ(r.uploaded, 2);
    EXPECT_EQ(r.uploaded_ids, QList<qint64>{9});
    EXPECT_EQ(r.errors, (QStringList{"Product 'Tea' has no code — skipped.", "Product '?' has no code — skipped."}));
    // In the document id the space became an underscore and the slash a dash, so "ACME 12/B" is
    // stored as 1234567_ACME_12-B. The code field keeps the original spelling.
    const QVariantMap doc = fake.values("products", "1234567_ACME_12-B").value();
    EXPECT_EQ(doc.value("code"), "ACME 12/B");
    EXPECT_EQ(doc.value("multi_units_json"), "[]");
    EXPECT_EQ(doc.value("multi_unit_count"), 0LL);
    // The record had no updated_at, so the upload time stands in for it.
    EXPECT_EQ(doc.value("updated_at"), stamp());
    EXPECT_TRUE(fake.contains("products", "1234567_123456789"));
    EXPECT_EQ(fake.count("products"), 2);
}

// A thousand products, some refused by the store and some without a code: every other one is
// written and each refusal is one line, in list order.
TEST_F(CatalogueCloudTest, BulkUploadReportsEachFailureAndGoesOn) {
    QVariantList products;
    // Every 250th product gets no code: 250, 500, 750 and 1000. The others are padded to four
    // digits, as in P0007, so no code is the beginning of another and each path filter below
    // matches a single product.
    for (int i = 1; i <= 1000; ++i)
        products << product(i, i % 250 == 0 ? QString() : QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')),
                            QStringLiteral("Item %1").arg(i));
    fake.fail(Failure::Http500, FakeFirestore::only("PATCH", "/products/1234567_P0007"));
    fake.fail(Failure::Http400, FakeFirestore::only("PATCH", "/products/1234567_P0501"));
    fake.fail(Failure::NotJson, FakeFirestore::only("PATCH", "/products/1234567_P0999"));  // a 200: written
    const UploadResult r = upload_products_to_firebase(products, "1234567");

    // That makes 994. Product 999 is among them because the 200 status alone decides success; the
    // unreadable body is not held against the write.
    EXPECT_EQ(r.uploaded, 1000 - 4 - 2);  // four without a code, two refused
    EXPECT_EQ(r.uploaded_ids.size(), r.uploaded);
    // Ids of refused and skipped products must stay out of the list, so a caller can use it to
    // tell which records went up and which are still to be sent.
    EXPECT_FALSE(r.uploaded_ids.contains(7));
    EXPECT_FALSE(r.uploaded_ids.contains(250));
    EXPECT_TRUE(r.uploaded_ids.contains(999));
    EXPECT_EQ(r.errors, (QStringList{"Product 'Item 7': Firebase write error (500): Internal Server Error",
                                     "Product 'Item 250' has no code — skipped.",
                                     "Product 'Item 500' has no code — skipped.",
                                     "Product 'Item 501': Firebase write error (400): Invalid request",
                                     "Product 'Item 750' has no code — skipped.",
                                     "Product 'Item 1000' has no code — skipped."}));
    // One less than r.uploaded: 994 were reported as written, but the fake kept no document for
    // product 999.
    EXPECT_EQ(fake.count("products"), 993);  // the unreadable 200 stored nothing
    EXPECT_TRUE(fake.contains("products", "1234567_P0008"));
}

TEST_F(CatalogueCloudTest, UploadWithoutNetworkGivesOneLinePerRecord) {
    set_firebase_settings(FakeFirestore::unreachable_settings());
    // Losing the network does not end the batch with an exception. Each record is tried and gets
    // its own line, so the caller receives a result even when nothing went up.
    const UploadResult r = upload_products_to_firebase({product(1, "A"), product(2, "B")}, "1234567");
    EXPECT_EQ(r.uploaded, 0);
    EXPECT_EQ(r.errors, (QStringList{"Product 'Biscuit': No internet connection. Please check your network.",
                                     "Product 'Biscuit': No internet connection. Please check your network."}));
    // Master data follows the same rule. The three empty lists add no lines, so the category is
    // the only one reported.
    const UploadResult m = upload_master_data_to_firebase("1234567", {"Snacks"}, {}, {}, {});
    EXPECT_EQ(m.errors, QStringList{"Category 'Snacks': No internet connection. Please check your network."});
}

TEST_F(CatalogueCloudTest, MastersRoundTrip) {
    // Six writes are expected: two categories, one unit, one product company and two tax rates.
    // The empty category name and the rate without a name are uploaded as well, whereas a product
    // without a code or a scheme without a name is skipped with an error line.
    const UploadResult r = upload_master_data_to_firebase(
        "1234567", {"Snacks / Namkeen", ""}, {"PCS"}, {"Parle"},
        {QVariantMap{{"name", "GST 18"}, {"percentage", 18}}, QVariantMap{{"percentage", 5.0}}});
    EXPECT_EQ(r.uploaded, 6);
    EXPECT_TRUE(r.errors.isEmpty());
    // The id is cleaned in the same way as for products, with spaces as underscores and the slash
    // as a dash, while the name field keeps the text as given.
    EXPECT_EQ(fake.values("categories", "1234567_Snacks_-_Namkeen").value(),
              (QVariantMap{{"company_code", "1234567"}, {"name", "Snacks / Namkeen"}, {"uploaded_at", stamp()}}));
    // An empty name leaves just the company code and the underscore as the id, so several empty
    // names in one collection would share a document.
    EXPECT_TRUE(fake.contains("categories", "1234567_"));
    EXPECT_TRUE(fake.contains("tax_rates", "1234567_"));  // a rate without a name is not skipped
    // The percentage keeps the number kind the caller used: 18 is stored as an integer and 5.0 as
    // a double.
    EXPECT_EQ(kinds(fake.raw_fields("tax_rates", "1234567_GST_18").value()).value("percentage"), "integerValue");
    EXPECT_EQ(kinds(fake.raw_fields("tax_rates", "1234567_").value()).value("percentage"), "doubleValue");
    // This unit belongs to another company, so it must not turn up in the download below.
    fake.seed("units", "7654321_KG", {{"company_code", "7654321"}, {"name", "KG"}});

    const MasterData m = fetch_master_data_from_firebase("1234567");
    EXPECT_EQ(m.categories, QStringList{"Snacks / Namkeen"});  // the empty name is left out
    EXPECT_EQ(m.units, QStringList{"PCS"});
    EXPECT_EQ(m.product_companies, QStringList{"Parle"});
    // Two rates were stored but one comes back, because the rate without a name is left out on
    // reading, just like the empty category.
    ASSERT_EQ(m.tax_rates.size(), 1);
    EXPECT_EQ(m.tax_rates[0].value("name"), "GST 18");
    // The rate was stored as an integer. Reading turns it into a double, so callers meet one type
    // whichever kind the document holds.
    EXPECT_EQ(m.tax_rates[0].value("percentage").typeId(), QMetaType::Double);
    EXPECT_EQ(m.tax_rates[0].value("percentage").toDouble(), 18.0);
    const QStringList order{"categories", "units", "product_companies", "tax_rates"};
    QStringList asked;
    // Uploads go out as PATCH and queries as POST, so this list holds just the download's
    // requests: one query for each collection, in a fixed order.
    for (const auto& q : fake.requests("POST"))
        asked << QJsonDocument::fromJson(q.body)["structuredQuery"]["from"][0]["collectionId"].toString();
    EXPECT_EQ(asked, order);
}

TEST_F(CatalogueCloudTest, MasterFailureLines) {
    // The filter names the collection and no document, so both units fail. The category and the
    // product company still go through, which gives the count of two below.
    fake.fail(Failure::Http500, FakeFirestore::only("PATCH", "/units/"));
    fake.fail(Failure::Http400, FakeFirestore::only("PATCH", "/tax_rates/"));
    const UploadResult r = upload_master_data_to_firebase("1234567", {"Snacks"}, {"PCS", "BOX"}, {"Parle"},
                                                          {QVariantMap{{"name", "GST 5"}, {"percentage", 5.0}}});
    EXPECT_EQ(r.uploaded, 2);
    EXPECT_EQ(r.errors, (QStringList{"Unit 'PCS': Firebase write error (500): Internal Server Error",
                                     "Unit 'BOX': Firebase write error (500): Internal Server Error",
                                     "TaxRate 'GST 5': Firebase write error (400): Invalid request"}));
    // The earlier failures are dropped first, so that the next message can come only from the
    // product company write.
    fake.clear_failures();
    fake.fail(Failure::Http500, FakeFirestore::only("PATCH", "/product_companies/"));
    EXPECT_EQ(upload_master_data_to_firebase("1234567", {}, {}, {"Parle"}, {}).errors,
              QStringList{"ProductCompany 'Parle': Firebase write error (500): Internal Server Error"});
    // The product company failure was not cleared, but this upload carries a single category and
    // sends nothing to that collection.
    fake.fail(Failure::Http500, FakeFirestore::only("PATCH", "/categories/"));
    EXPECT_EQ(upload_master_data_to_firebase("1234567", {"Tea"}, {}, {}, {}).errors,
              QStringList{"Category 'Tea': Firebase write error (500): Internal Server Error"});
}

TEST_F(CatalogueCloudTest, SchemesRoundTrip) {
    // Three records for three paths: a padded name with whole-number amounts and most fields
    // absent, a scheme with its own type, flag and product codes, and a blank name that must be
    // skipped.
    const QVariantList schemes{
        QVariantMap{{"name", "  Diwali 10% "}, {"min_invoice_value", 500}, {"discount_value", 10}},
        QVariantMap{{"name", "Flat off"},
                    {"is_active", false},
                    {"discount_type", "flat"},
                    {"discount_value", 25.5},
                    {"category_name", "Snacks"},
                    {"product_codes", QVariantList{"A1", 123}}},
        QVariantMap{{"name", "   "}},
    };
    const UploadResult r = upload_schemes_to_firebase(schemes, "1234567");
    EXPECT_EQ(r.uploaded, 2);
    EXPECT_EQ(r.errors, QStringList{"Scheme name is empty — skipped."});
    // The name is trimmed before the id is built. Its inner space becomes an underscore, while the
    // percent sign stays as it is.
    const QVariantMap doc = fake.values("schemes", "1234567_Diwali_10%").value();
    // Absent fields get their defaults here: the scheme is active, its discount is a percentage,
    // and the text fields are empty. The list of product codes is stored as JSON text under
    // product_codes_json, "[]" when there are none.
    EXPECT_EQ(doc, (QVariantMap{{"company_code", "1234567"},
                                {"name", "Diwali 10%"},
                                {"is_active", true},
                                {"category_name", ""},
                                {"customer_type_name", ""},
                                {"min_invoice_value", 500.0},
                                {"discount_type", "percentage"},
                                {"discount_value", 10.0},
                                {"product_codes_json", "[]"},
                                {"uploaded_at", stamp()}}));
    // Whole-number amounts are still written as doubles, the flag as a boolean.
    const QMap<QString, QString> kind = kinds(fake.raw_fields("schemes", "1234567_Diwali_10%").value());
    EXPECT_EQ(kind.value("min_invoice_value"), "doubleValue");
    EXPECT_EQ(kind.value("discount_value"), "doubleValue");
    EXPECT_EQ(kind.value("is_active"), "booleanValue");

    const QList<QVariantMap> back = fetch_schemes_from_firebase("1234567");
    // The blank scheme was never written, so only two come back.
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].value("name"), "Diwali 10%");
    EXPECT_EQ(back[0].value("is_active"), true);
    // On the way back the JSON text is turned into a list again, under the name the upload took it
    // from, so a downloaded scheme has the same shape as an uploaded one.
    EXPECT_EQ(back[0].value("product_codes").toList(), QVariantList{});
    EXPECT_EQ(back[1].value("is_active"), false);
    EXPECT_EQ(back[1].value("discount_type"), "flat");
    // The second code went in as the number 123 and comes back as text. Code that compares product
    // codes after a download has to compare strings.
    EXPECT_EQ(back[1].value("product_codes").toList(), (QVariantList{"A1", "123"}));
    EXPECT_EQ(back[1].value("category_name"), "Snacks");
}

TEST_F(CatalogueCloudTest, SchemeDefaultsWhenReadingSparseDocuments) {
    // The document lacks nearly everything, and its code list is not valid JSON. The reader must
    // fall back to the upload's defaults and take the broken list as empty, so one bad document
    // does not spoil the whole download.
    fake.seed("schemes", "1234567_S", {{"company_code", "1234567"}, {"name", "S"}, {"product_codes_json", "{oops"}});
    const QVariantMap s = fetch_schemes_from_firebase("1234567").value(0);
    EXPECT_EQ(s.value("is_active"), true);
    EXPECT_EQ(s.value("discount_type"), "percentage");
    EXPECT_EQ(s.value("min_invoice_value").toDouble(), 0.0);
    EXPECT_EQ(s.value("product_codes").toList(), QVariantList{});
    fake.fail(Failure::Http500, FakeFirestore::only("PATCH"));
    // The error line shows the trimmed name, 'S' for " S ".
    EXPECT_EQ(upload_schemes_to_firebase({QVariantMap{{"name", " S "}}}, "1234567").errors,
              QStringList{"Scheme 'S': Firebase write error (500): Internal Server Error"});
}

TEST_F(CatalogueCloudTest, ProductsDownload) {
    upload_products_to_firebase({product(1, "A1")}, "1234567");
    // A sparse document from another source: an integer rate, no mrp or hsn_code, and unit text
    // that is not JSON.
    fake.seed("products", "1234567_Z9", {{"company_code", "1234567"}, {"name", "Odd"}, {"code", "Z9"},
                                         {"sale_rate", 120}, {"multi_units_json", "not json"}});
    // The query must filter by company, so two of the three stored products come back.
    fake.seed("products", "7654321_A1", {{"company_code", "7654321"}, {"name", "Other company"}});
    const QList<QVariantMap> got = fetch_products_from_firebase("1234567");
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].value("name"), "Biscuit");
    // The upload stored this rate as the integer 8. Rates are converted on reading, so the caller
    // gets a double here and for the integer 120 of the second product.
    EXPECT_EQ(got[0].value("purchase_rate").typeId(), QMetaType::Double);
    EXPECT_EQ(got[0].value("purchase_rate").toDouble(), 8.0);
    // The exact size guards the set of fields a download hands over. Opening stock is uploaded but
    // left out here, so a round trip does not return it.
    EXPECT_EQ(got[0].size(), 13);
    EXPECT_FALSE(got[0].contains("opening_stock_qty"));
    EXPECT_EQ(got[1].value("sale_rate").typeId(), QMetaType::Double);
    EXPECT_EQ(got[1].value("sale_rate").toDouble(), 120.0);
    // Missing numbers read as zero and missing text as an empty string. Unreadable unit text gives
    // an empty list, not an error.
    EXPECT_EQ(got[1].value("mrp").toDouble(), 0.0);
    EXPECT_EQ(got[1].value("hsn_code"), "");
    EXPECT_EQ(got[1].value("multi_units").toList(), QVariantList{});
}

TEST_F(CatalogueCloudTest, DownloadFailsWhole) {
    fake.fail(Failure::Http500, FakeFirestore::only("POST", "", 1));
    // A failed query must throw. An empty list would look just like a company that has no
    // products.
    EXPECT_THROW(fetch_products_from_firebase("1234567"), FirebaseError);
    fake.fail(Failure::Http500, FakeFirestore::only("POST", "", 1));
    try {
        fetch_master_data_from_firebase("1234567");
        // Without this line the test would pass when the call throws nothing at all, because the
        // check on the message sits in the handler.
        ADD_FAILURE() << "no error";
    } catch (const FirebaseError& e) {
        EXPECT_EQ(e.message(), "Firebase query error (500): Internal Server Error");
    }
}
