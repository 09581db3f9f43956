// A supplier's shared invoice from one company's file to another's through the fake document store:
// the seller shares a stored invoice, the buyer fetches it and imports it as a purchase invoice. The
// stored records field by field, a second import, the sender and addressee checks, the value checks,
// the rights, and that a refusal or failure part-way leaves the buyer's file as it was.
#include "core/purchases/shared_invoice_import.h"

#include "core/purchases/purchase_save.h"
#include "core/cloud/firebase_service.h"
#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/sales/invoice_share.h"
#include "fakes/fake_firestore.h"
#include "support/role_users.h"
#include "support/stored_invoices.h"
#include "support/table_rows.h"
#include "support/temp_db.h"

using namespace orva;
using namespace orva::testing;
using orva::purchases::import_shared_invoice;

namespace {

// Carries one invoice from a seller's database file, through a fake document store, into a buyer's
// file and checks the purchase records that result. The fixture shares the invoice while the
// seller's file is current, then switches to the buyer's file, where each test body runs.
// fetched() reads the document back as a map, tests alter that map to play a faulty or older
// sender, and import() passes it on with a callback that logs questions and gives a preset answer.
// Refusals are judged by comparing snapshot() before and after. A last test checks date parsing by
// itself.
const QDateTime kNow(QDate(2026, 12, 26), QTime(11, 15, 0));

QVariant scalar(const QString& sql, const QVariantList& params = {}) {
    Session s(Session::Access::Read);
    return s.scalar(sql, params);
}
void exec(const QString& sql, const QVariantList& params = {}) {
    Session s;
    s.exec(sql, params);
    s.commit();
}
// Works for a table whose name and company_id are enough for a row. The table name is spliced into
// the SQL because identifiers cannot be bound as parameters, so pass literals only.
qint64 named(const char* table, const QString& name, qint64 company) {
    Session s;
    QSqlQuery q = s.exec(QString("INSERT INTO \"%1\" (name, company_id) VALUES (?, ?)").arg(table), {name, company});
    s.commit();
    return q.lastInsertId().toLongLong();
}

// Every row of the tables an import may write, as text: equal before and after means nothing changed.
QString snapshot() {
    // If the import starts writing to another table, add it here, or rows left behind by a refusal
    // go unnoticed. audit_log is included, so a refused import may not leave an entry either.
    return table_rows({"purchaseinvoice", "purchaseinvoiceitem", "product", "productmultiunit", "unit", "category",
                       "productcompany", "scheme", "schemeproduct", "audit_log"});
}

// Holds two database files, of which one is current at a time. Helpers such as exec() and scalar()
// take no file argument and act on the current one, so ids from the seller's file mean nothing
// once SetUp has switched.
class SharedInvoiceImport : public FakeFirestoreTest {
protected:
    void SetUp() override {
        // Comes first, since sharing the seller's invoice below needs the fake store.
        FakeFirestoreTest::SetUp();
        fix_clock(kNow);
        // The order is fixed: the invoice has to be in the store before the buyer's file becomes
        // current, because sharing reads the seller's tables.
        database::use_database_file(seller_db.path());
        share_seller_invoice();
        database::use_database_file(buyer_db.path());
        const auto b = seed_company("buyer", "Buyer Mart");
        buyer = b.company_id;
        owner = b.owner;
        // The same code and GSTIN that the seller keeps on its customer record; the import
        // compares them to tell whether the invoice is addressed to this company.
        exec("UPDATE company SET company_code = '7654321', gstin = '29AAACB2222B1Z6' WHERE id = ?", {buyer});
        supplier = *add_record<Supplier>([&](Supplier& x) {
                        x.name = "Seller & Sons";
                        // The spaces are deliberate. The import still has to match this supplier
                        // to the seller's code 1234567.
                        x.orva_code = " 1234567 ";
                        x.company_id = buyer;
                    }).id;
        // The buyer already keeps the sugar, counted in KG.
        kg = named("unit", "KG", buyer);
        // Shares only the code SUG1 with the seller's sugar. Name and purchase rate differ, so a
        // match by name or an overwritten record would show.
        sugar = add_product(buyer, [&](Product& p) {
            p.name = "Sugar (local name)";
            p.code = "SUG1";
            p.base_unit_id = kg;
            p.purchase_rate = 40;
        });
    }

    // The seller's file: a customer that is the buyer (its code and GSTIN), and an invoice of two lines.
    void share_seller_invoice() {
        // The ampersand and angle brackets test the escaping in the success box.
        const auto s = seed_company("seller", "Seller & Sons <Pvt>");
        const qint64 c = s.company_id;
        // The code becomes the first part of the shared document's id and is what the buyer
        // fetches by.
        exec("UPDATE company SET company_code = '1234567' WHERE id = ?", {c});
        const qint64 pcs = scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {c}).toLongLong();
        const qint64 box = named("unit", "BOX", c), kg_s = named("unit", "KG", c);
        const qint64 tea_cat = named("category", "Beverages", c);
        const qint64 maker = named("productcompany", "Tata", c);
        const qint64 tea = add_product(c, [&](Product& p) {
            p.name = "Tea <250g>";
            p.code = "T250";
            p.hsn_code = "0902";
            p.tax_percentage = 5;
            p.mrp = 120;
            p.sale_rate = 110;
            p.sale_rate_ex_gst = 104.76;
            p.purchase_rate = 95;
            p.purchase_rate_ex_gst = 90.48;
            p.category_id = tea_cat;
            p.product_company_id = maker;
            p.base_unit_id = pcs;
        });
        // The box of 12 has its own sale rate. The buyer has no BOX unit, so the import must
        // create the unit before this conversion can be stored.
        add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
            m.product_id = tea;
            m.unit_id = box;
            m.conversion_rate = 12;
            m.sale_rate = 1300;
            m.sale_rate_ex_gst = 1238.1;
            m.company_id = c;
        });
        // Active at the seller, which makes the inactive copy at the buyer a real change and not a
        // value carried over.
        const qint64 fest = *add_record<Scheme>([&](Scheme& sc) {
                                 sc.name = "Tea Fest";
                                 sc.is_active = true;
                                 sc.discount_type = "flat";
                                 sc.discount_value = 25;
                                 sc.min_invoice_value = 500;
                                 sc.company_id = c;
                             }).id;
        // Ties the scheme to the tea, the product that the buyer lacks and the import creates.
        add_record<SchemeProduct>([&](SchemeProduct& l) {
            l.scheme_id = fest;
            l.product_id = tea;
        });
        const qint64 sugar_s = add_product(c, [&](Product& p) {
            p.name = "Sugar";
            p.code = "SUG1";
            p.base_unit_id = kg_s;
        });
        const qint64 customer = add_customer(c, "Buyer Mart (Bengaluru)");
        // The GSTIN is in lower case here and in upper case at the buyer, so the addressee check
        // has to ignore case.
        exec("UPDATE customer SET orva_code = '7654321', gstin = '29aaacb2222b1z6' WHERE id = ?", {customer});
        // The total is subtotal plus tax, 2510.71 + 125.54 = 2636.25. The discount of 10 and the
        // charge of 5 are not worked into it, and the buyer is expected to store the figures as
        // sent.
        const qint64 inv = add_invoice(c, "INV/0042", customer, 2636.25, [](Invoice& i) {
            // The 250 milliseconds are there to be dropped: the buyer's pi_date is expected at
            // 18:40:05 exactly.
            i.invoice_date = QDateTime(QDate(2026, 12, 24), QTime(18, 40, 5, 250));
            i.due_date = QDateTime(QDate(2027, 1, 8), QTime(0, 0));
            i.subtotal = 2510.71;
            i.tax = 125.54;
            i.cgst = 62.77;
            i.sgst = 62.77;
            i.tax_type = "CGST_SGST";
            // Payment and status belong to the seller's books. The import has to replace 500 and
            // "Partial" with 0 and "Created".
            i.paid_amount = 500;
            i.previous_balance = 12.5;
            i.manual_discount = 10;
            i.additional_charges = 5;
            i.status = "Partial";
        });
        // 2 × 1200 less 1% is 2376 with tax; divided by 1.05 that is 2262.86, and the tax splits
        // into twice 56.57.
        add_invoice_line(inv, tea, box, 2, 1200, [](InvoiceItem& l) {
            l.discount_percent = 1;
            l.taxable_amount = 2262.86;
            l.tax_rate = 5;
            l.cgst_rate = 2.5;
            l.cgst_amount = 56.57;
            l.sgst_rate = 2.5;
            l.sgst_amount = 56.57;
            l.total = 2376;
        });
        add_invoice_line(inv, sugar_s, kg_s, 5.5, 47.5, [](InvoiceItem& l) {
            l.taxable_amount = 247.85;
            l.tax_rate = 5;
            l.total = 261.25;
        });
        const auto shared = sales::share_invoice(inv, c, orva::testing::owner_of(c));
        ASSERT_EQ(shared.status, sales::ShareOutcome::Status::Shared) << shared.error.toStdString();
    }

    // What the download dialog hands over for the shared invoice, fetched through the client.
    QVariantMap fetched(std::optional<qint64> chosen = std::nullopt) {
        // Fetched by the number as printed, slash included, although the document's id holds a
        // hyphen in its place.
        const auto got = firebase::fetch_invoice_from_firebase("1234567", "INV/0042");
        EXPECT_TRUE(got.has_value());
        // A function that returns a value cannot use ASSERT, so the check above does not stop it.
        // Without this return an empty result would be dereferenced.
        if (!got) return {};
        return {{"header", got->header}, {"items", got->items}, {"supplier_id", chosen.value_or(supplier)}};
    }

    purchases::SharedImportOutcome import(const QVariantMap& data, const std::optional<User>& user) {
        // Reads answer when the question is asked, so a test may change it between two imports.
        // asked shows whether the question came up and which name it carried.
        return import_shared_invoice(data, buyer, user, [this](const QString& name) {
            asked << name;
            return answer;
        });
    }

    TempDb seller_db;
    TempDb buyer_db;
    qint64 buyer = 0;
    User owner;
    qint64 supplier = 0, kg = 0, sugar = 0;
    QStringList asked;
    bool answer = true;
};

}  // namespace

TEST_F(SharedInvoiceImport, StoresTheInvoiceItsLinesAndTheNewProductFieldByField) {
    const auto out = import(fetched(), owner);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_TRUE(asked.isEmpty());  // addressed to this company by code and GSTIN: nothing to ask

    Session s(Session::Access::Read);
    // value() throws when the record is missing, which ends the test here and not in a misleading
    // comparison further down.
    const auto pi = database::get_in_company<PurchaseInvoice>(s, out.invoice_id, buyer).value();
    EXPECT_EQ(pi.pi_number, "INV/0042");
    EXPECT_EQ(pi.supplier_id, supplier);
    EXPECT_EQ(pi.pi_date, QDateTime(QDate(2026, 12, 24), QTime(18, 40, 5)));
    EXPECT_EQ(pi.due_date, QDateTime(QDate(2027, 1, 8), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(pi.subtotal, 2510.71);
    EXPECT_DOUBLE_EQ(pi.tax, 125.54);
    EXPECT_DOUBLE_EQ(pi.cgst, 62.77);
    EXPECT_DOUBLE_EQ(pi.sgst, 62.77);
    EXPECT_DOUBLE_EQ(pi.igst, 0);
    EXPECT_DOUBLE_EQ(pi.total, 2636.25);
    EXPECT_DOUBLE_EQ(pi.manual_discount, 10);
    EXPECT_DOUBLE_EQ(pi.additional_charges, 5);
    EXPECT_DOUBLE_EQ(pi.previous_balance, 12.5);
    EXPECT_DOUBLE_EQ(pi.paid_amount, 0);  // the seller's payment record is not the buyer's
    EXPECT_EQ(pi.tax_type, "CGST_SGST");
    EXPECT_EQ(pi.status, "Created");
    EXPECT_EQ(pi.created_at, kNow);
    EXPECT_FALSE(pi.po_id);

    // Ids are looked up in the buyer's file, since the import has to translate the seller's units
    // by name. BOX did not exist here before.
    const qint64 pcs = s.scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {buyer}).toLongLong();
    const qint64 box = s.scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'BOX'", {buyer}).toLongLong();
    const auto tea = database::first<Product>(s, "company_id = ? AND code = 'T250'", {buyer}).value();
    EXPECT_EQ(tea.name, "Tea <250g>");
    EXPECT_EQ(tea.hsn_code, "0902");
    EXPECT_DOUBLE_EQ(tea.tax_percentage, 5);
    EXPECT_DOUBLE_EQ(tea.mrp, 120);
    EXPECT_DOUBLE_EQ(tea.sale_rate, 110);
    EXPECT_DOUBLE_EQ(tea.sale_rate_ex_gst, 104.76);
    EXPECT_DOUBLE_EQ(tea.purchase_rate, 95);
    EXPECT_DOUBLE_EQ(tea.purchase_rate_ex_gst, 90.48);
    EXPECT_EQ(tea.base_unit_id, pcs);
    EXPECT_EQ(tea.category_id, s.scalar("SELECT id FROM category WHERE company_id = ? AND name = 'Beverages'", {buyer}));
    EXPECT_EQ(tea.product_company_id, s.scalar("SELECT id FROM productcompany WHERE company_id = ? AND name = 'Tata'", {buyer}));
    const auto mu = database::first<ProductMultiUnit>(s, "product_id = ?", {*tea.id}).value();
    EXPECT_EQ(mu.unit_id, box);
    EXPECT_DOUBLE_EQ(mu.conversion_rate, 12);
    EXPECT_DOUBLE_EQ(mu.sale_rate, 1300);
    EXPECT_EQ(mu.company_id, buyer);
    // Lists the tea alone, as name and code. The sugar was matched, not created.
    EXPECT_EQ(out.created_products, QStringList{"Tea <250g> [T250]"});

    // The supplier's scheme arrives inactive, with the product linked to it.
    const auto fest = database::first<Scheme>(s, "company_id = ? AND name = 'Tea Fest'", {buyer}).value();
    EXPECT_FALSE(fest.is_active);
    EXPECT_EQ(fest.discount_type, "flat");
    EXPECT_DOUBLE_EQ(fest.discount_value, 25);
    EXPECT_DOUBLE_EQ(fest.min_invoice_value, 500);
    // The seller's scheme names no category; the imported one is expected to take that of the new
    // product.
    EXPECT_EQ(fest.category_id, tea.category_id);
    EXPECT_EQ(s.scalar("SELECT product_id FROM schemeproduct WHERE scheme_id = ?", {*fest.id}).toLongLong(), *tea.id);

    const auto lines = database::select<PurchaseInvoiceItem>(s, "pi_id = ?", {out.invoice_id});
    // ASSERT, because the checks below index both lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].product_id, *tea.id);
    EXPECT_EQ(lines[0].unit_id, box);
    EXPECT_DOUBLE_EQ(lines[0].quantity, 2);
    EXPECT_DOUBLE_EQ(lines[0].rate, 1200);
    EXPECT_DOUBLE_EQ(lines[0].discount_percent, 1);
    EXPECT_DOUBLE_EQ(lines[0].taxable_amount, 2262.86);
    EXPECT_DOUBLE_EQ(lines[0].tax_rate, 5);
    EXPECT_DOUBLE_EQ(lines[0].cgst_rate, 2.5);
    EXPECT_DOUBLE_EQ(lines[0].cgst_amount, 56.57);
    EXPECT_DOUBLE_EQ(lines[0].sgst_amount, 56.57);
    EXPECT_DOUBLE_EQ(lines[0].total, 2376);
    // An imported line names neither warehouse nor batch, unlike one stored by the purchase form's
    // save.
    EXPECT_FALSE(lines[0].warehouse_id);
    EXPECT_TRUE(lines[0].batch_number.isEmpty());
    // The buyer's own sugar is found by its code, in the buyer's KG, and left as it was.
    EXPECT_EQ(lines[1].product_id, sugar);
    EXPECT_EQ(lines[1].unit_id, kg);
    EXPECT_DOUBLE_EQ(lines[1].quantity, 5.5);
    EXPECT_DOUBLE_EQ(lines[1].total, 261.25);
    EXPECT_EQ(database::get<Product>(s, sugar)->name, "Sugar (local name)");
    EXPECT_DOUBLE_EQ(database::get<Product>(s, sugar)->purchase_rate, 40);

    // Ordered by id descending to read the newest entry, which is the invoice's own.
    EXPECT_EQ(s.scalar("SELECT username || ' ' || action || ' ' || module FROM audit_log WHERE company_id = ? "
                       "ORDER BY id DESC LIMIT 1", {buyer}),
              "buyer Create Purchase Invoices");

    // The success box escapes what the seller wrote.
    const QString html = purchases::import_success_html(out);
    // Shows the sender's company name with its "<Pvt>", not the buyer's supplier record, which is
    // plain "Seller & Sons".
    EXPECT_TRUE(html.contains("Supplier: Seller &amp; Sons &lt;Pvt&gt; &nbsp;|&nbsp; Total: <b>₹2636.25</b><br>Items: 2"))
        << html.toStdString();
    EXPECT_TRUE(html.contains("&nbsp;&nbsp;• Tea &lt;250g&gt; [T250]")) << html.toStdString();
}

TEST_F(SharedInvoiceImport, ASecondImportIsRefusedAndChangesNothing) {
    ASSERT_TRUE(import(fetched(), owner).ok);
    const QString before = snapshot();
    // Fetches the document again, as a user repeating the download would.
    const auto again = import(fetched(), owner);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.error, "Invoice INV/0042 of Seller & Sons has already been imported.");
    EXPECT_EQ(snapshot(), before);
}

// Two supplier records with the seller's partner code: the document is imported through the first and
// refused through the second, also when the first import was made before the document's id was kept.
TEST_F(SharedInvoiceImport, TheSameDocumentIsImportedOnceWhateverSupplierRecordIsChosen) {
    // Its code has no spaces, unlike the first supplier's, yet both stand for the same sender.
    const qint64 twin = *add_record<Supplier>([&](Supplier& x) {
                            x.name = "Seller Twin";
                            x.orva_code = "1234567";
                            x.company_id = buyer;
                        }).id;
    const auto first = import(fetched(), owner);
    ASSERT_TRUE(first.ok);
    // The id is the seller's code, an underscore and the number with its slash turned into a
    // hyphen.
    EXPECT_EQ(scalar("SELECT shared_doc_id FROM purchaseinvoice WHERE id = ?", {first.invoice_id}).toString(),
              "1234567_INV-0042");
    for (const bool older : {false, true}) {
        // Second round: with the id blanked, the refusal cannot rest on it and has to find the
        // first import by other stored data.
        if (older) exec("UPDATE purchaseinvoice SET shared_doc_id = NULL");
        // Taken after the blanking, so that this update does not count as a change made by the
        // import.
        const QString kept = snapshot();
        const auto again = import(fetched(twin), owner);
        EXPECT_FALSE(again.ok) << older;
        // The message names the supplier record chosen now, not the one the invoice was stored
        // under.
        EXPECT_EQ(again.error, "Invoice INV/0042 of Seller Twin has already been imported.") << older;
        EXPECT_EQ(snapshot(), kept) << older;
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM purchaseinvoice").toInt(), 1);
}

// A file made before the document's id was kept gets the column in place and imports as before.
TEST_F(SharedInvoiceImport, AnOlderFileWithoutTheColumnStillImports) {
    // SQLite refuses to drop a column that an index still uses, so the index goes first.
    exec("DROP INDEX IF EXISTS ax_purchaseinvoice_company_id_shared_doc_id");
    exec("ALTER TABLE purchaseinvoice DROP COLUMN shared_doc_id");
    // Run again on the existing file to bring the column back before the import writes to it.
    database::create_db_and_tables();
    const auto out = import(fetched(), owner);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(scalar("SELECT shared_doc_id FROM purchaseinvoice WHERE id = ?", {out.invoice_id}).toString(),
              "1234567_INV-0042");
}

TEST_F(SharedInvoiceImport, RefusalsLeaveTheFileAsItWas) {
    const qint64 other_supplier = *add_record<Supplier>([&](Supplier& x) {
                                      x.name = "Other Co";
                                      x.orva_code = "5555555";
                                      x.company_id = buyer;
                                  }).id;
    // May create purchase invoices but has no right on products, so this user fails at the tea
    // line, which needs a new product.
    const auto clerk = add_role_user(buyer, "clerk", {{"purchase_invoices", {"create", "download"}}});
    const auto viewer = add_role_user(buyer, "viewer", {{"purchase_invoices", {"view"}}});
    // toMap() returns a copy, so the changed header has to be put back into the map. Each call
    // fetches anew, which keeps the cases independent.
    auto with_header = [&](const QString& key, const QVariant& value) {
        QVariantMap d = fetched();
        QVariantMap h = d["header"].toMap();
        h[key] = value;
        d["header"] = h;
        return d;
    };
    // The same copying applies at each level here: the line goes back into the list and the list
    // into the map. The index counts from 0, while the error messages count lines from 1.
    auto with_line = [&](int index, const QString& key, const QVariant& value) {
        QVariantMap d = fetched();
        QVariantList items = d["items"].toList();
        QVariantMap line = items[index].toMap();
        if (value.isValid()) line[key] = value;
        else line.remove(key);
        items[index] = line;
        d["items"] = items;
        return d;
    };
    struct Case {
        const char* what;
        QVariantMap data;
        std::optional<User> user;
        QString error;
    };
    // The figures past a bound are ten times the limit: 1e10 against a quantity of 1e9, 1e13
    // against a rate of 1e12, 1e14 against a total of 1e13. Exact messages are compared, so a case
    // refused for some other reason fails.
    const std::vector<Case> cases = {
        {"another supplier chosen", fetched(other_supplier), owner,
         "This invoice was shared by the company with code 1234567, not by Other Co (code 5555555)."},
        {"made out to another code", with_header("customer_orva_code", "1111111"), owner,
         "This invoice was made out to another company (code 1111111)."},
        {"made out to another GSTIN", with_header("customer_gstin", "07AAACX9999X1Z1"), owner,
         "This invoice was made out to another company (GSTIN 07AAACX9999X1Z1)."},
        {"empty tax type", with_header("tax_type", ""), owner, "The shared invoice names no tax type."},
        {"unknown tax type", with_header("tax_type", "VAT"), owner, "The shared invoice names an unknown tax type \"VAT\"."},
        {"quantity not a number", with_line(0, "quantity", "two"), owner, "Line 1: quantity is not a number."},
        {"quantity zero", with_line(1, "quantity", 0.0), owner, "Line 2: quantity must be greater than zero."},
        {"quantity past the bound", with_line(1, "quantity", 1e10), owner,
         "Quantity must be at most 1,000,000,000 on line 2."},
        {"rate past the bound", with_line(0, "rate", 1e13), owner, "Rate must be at most 1,000,000,000,000 on line 1."},
        {"total past the bound", with_header("total", 1e14), owner,
         "The total must lie between -₹10,000,000,000,000 and ₹10,000,000,000,000."},
        {"dated in year 1", with_header("invoice_date", "0001-01-01 00:00:00"), owner,
         "Invoice Date must lie in the years 1900 to 9999."},
        {"no unit at all",
         [&] {
             // Blanks base_unit as well as unit, so that the line offers no unit name in either
             // field.
             QVariantMap d = with_line(1, "unit", "");
             QVariantList items = d["items"].toList();
             QVariantMap l = items[1].toMap();
             l["base_unit"] = "";
             items[1] = l;
             d["items"] = items;
             return d;
         }(),
         owner, "Line 2 names no unit."},
        // The first line has created its product, units and scheme by then: all of it goes again.
        {"unit that is none of the product's", with_line(1, "unit", "BAG"), owner,
         "Line 2: the unit \"BAG\" is not a unit of the product \"Sugar (local name)\"."},
        {"no right on purchase invoices", fetched(), viewer, "You do not have permission to create purchase invoices."},
        {"no right to create the product", fetched(), clerk,
         "Line 1 needs a new product, and you do not have permission to create products."},
        {"no user", fetched(), std::nullopt, "Please sign in again to make this change."},
    };
    // Taken once for all cases. Rows left by one refusal would fail that case and the ones after
    // it.
    const QString before = snapshot();
    for (const Case& c : cases) {
        const auto out = import(c.data, c.user);
        EXPECT_FALSE(out.ok) << c.what;
        EXPECT_EQ(out.error, c.error) << c.what;
        EXPECT_EQ(snapshot(), before) << c.what;
    }
}

TEST_F(SharedInvoiceImport, ADatabaseFailurePartWayStoresNothing) {
    // Fires on the sugar, the second line, when the tea's product, units, scheme and line have
    // been written. All of that has to be rolled back too.
    exec("CREATE TRIGGER fail BEFORE INSERT ON purchaseinvoiceitem WHEN NEW.quantity = 5.5 "
         "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const QString before = snapshot();
    const auto out = import(fetched(), owner);
    EXPECT_FALSE(out.ok);
    // A general message: the database's own "disk full" text does not reach the user.
    EXPECT_EQ(out.error, "The invoice could not be imported. Nothing was changed.");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SharedInvoiceImport, AnOlderSendersInvoiceIsImportedOnlyWhenTheUserConfirmsTheBuyer) {
    QVariantMap d = fetched();
    QVariantMap h = d["header"].toMap();
    // With code and GSTIN both gone, only the customer's name is left to identify the buyer, and
    // that is what the user is asked about.
    h.remove("customer_orva_code");
    h.remove("customer_gstin");
    d["header"] = h;
    const QString before = snapshot();
    answer = false;
    const auto declined = import(d, owner);
    EXPECT_FALSE(declined.ok);
    // Tells a declined question apart from an error.
    EXPECT_TRUE(declined.cancelled);
    EXPECT_EQ(asked, QStringList{"Buyer Mart (Bengaluru)"});
    EXPECT_EQ(snapshot(), before);

    answer = true;
    EXPECT_TRUE(import(d, owner).ok);
    // Asked a second time: the earlier answer is not remembered.
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(SharedInvoiceImport, AnExistingSchemeOfTheSameNameIsNeverLinked) {
    const qint64 own = *add_record<Scheme>([&](Scheme& sc) {
                            sc.name = "Tea Fest";
                            sc.is_active = true;
                            // Differs from the 25 of the shared scheme, so an overwrite would show
                            // in the last check.
                            sc.discount_value = 3;
                            sc.company_id = buyer;
                        }).id;
    ASSERT_TRUE(import(fetched(), owner).ok);
    EXPECT_EQ(scalar("SELECT count(*) FROM schemeproduct WHERE scheme_id = ?", {own}).toInt(), 0);
    // Still one scheme: the shared one is not added beside the buyer's own under the same name.
    EXPECT_EQ(scalar("SELECT count(*) FROM scheme WHERE company_id = ?", {buyer}).toInt(), 1);
    EXPECT_DOUBLE_EQ(scalar("SELECT discount_value FROM scheme WHERE id = ?", {own}).toDouble(), 3);
}

TEST_F(SharedInvoiceImport, TwoSuppliersMayShareANumberAndTheInvoicesStayEditable) {
    const auto first = import(fetched(), owner);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    // Another supplier's invoice that happens to carry the same number.
    const qint64 other = *add_record<Supplier>([&](Supplier& x) {
                             x.name = "Other Co";
                             x.orva_code = "5555555";
                             x.company_id = buyer;
                         }).id;
    QVariantMap d = fetched(other);
    QVariantMap h = d["header"].toMap();
    // The document still comes from the first seller. Changing its sender code makes it pass as
    // the other supplier's invoice with the same number.
    h["company_code"] = "5555555";
    d["header"] = h;
    const auto second = import(d, owner);
    ASSERT_TRUE(second.ok) << second.error.toStdString();

    // Saving the first one again through the purchase form's save keeps its number.
    purchases::PurchaseDraft draft;
    // An edit of the first import. By now another invoice of the company carries its number, and
    // the check for duplicates must not block an invoice that keeps the number it has.
    draft.document_id = first.invoice_id;
    draft.company_id = buyer;
    draft.supplier_id = supplier;
    draft.number = "INV/0042";
    purchases::PurchaseLineDraft line;
    // The buyer's own sugar in its base unit, so the draft passes the form's checks on product and
    // unit.
    line.product_id = sugar;
    line.unit_id = kg;
    line.texts = {"5.5", "47.5", "0", "0", "0"};
    draft.lines = {line};
    const auto saved = purchases::save_purchase_invoice(draft, owner);
    EXPECT_TRUE(saved.ok) << saved.message.toStdString();
    // Both invoices keep the number: the save neither renumbered the edited one nor touched the
    // other.
    EXPECT_EQ(scalar("SELECT count(*) FROM purchaseinvoice WHERE pi_number = 'INV/0042'").toInt(), 2);
}

// Uses no fixture, so it has to set the clock and clear it again itself.
TEST(SharedInvoiceDates, ReadAsTheSellerWroteThemElseNowInLocalTime) {
    clock::set_fixed_now(QDateTime(QDate(2026, 12, 26), QTime(7, 0)));
    // Fractions of a second are cut off and a date without time means midnight. Empty text and a
    // day-first date cannot be read and fall back to the fixed current time.
    const std::pair<const char*, QDateTime> cases[] = {
        {"2024-05-03 10:20:30.123456", QDateTime(QDate(2024, 5, 3), QTime(10, 20, 30))},
        {"2024-05-03", QDateTime(QDate(2024, 5, 3), QTime(0, 0))},
        {"", QDateTime(QDate(2026, 12, 26), QTime(7, 0))},
        {"03-05-2024", QDateTime(QDate(2026, 12, 26), QTime(7, 0))},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(purchases::_parse_date(text), expected) << text;
    clock::set_fixed_now({});
}
