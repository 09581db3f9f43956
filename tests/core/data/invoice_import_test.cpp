// Sales invoices from workbooks: the sample's figures within and across states, grouping, dates in
// local time, replacing only what an import wrote, and the invoices refused with their reasons.
#include "core/data/invoice_import.h"

#include "core/common/clock.h"
#include "support/import_fixture.h"
#include "support/records.h"
#include "support/temp_db.h"

using namespace orva;
using namespace orva::testing;

namespace {

// Imports invoice sheets for one company and compares the stored invoices and lines with figures
// worked out beforehand. The fixture provides three products, three units and a fixed clock, and
// the tests add the parties they need. Rows written under these headers are matched by position,
// and a row may stop early, leaving its last cells empty. Most tests go from a written sheet
// through the reader to the import, then look an invoice up by number and its lines by invoice id.
// Preview calls come before the import they describe, because storing an invoice changes what a
// preview would say of it.
const QStringList HEAD = {"Date", "Due Date", "Invoice No.", "Party Name", "Item Code", "Unit", "Qty", "Rate", "Tax %"};

class InvoiceImport : public DbTest {
protected:
    void SetUp() override {
        company = seed_company().company_id;
        {
            Session s;
            auto c = database::get<Company>(s, company);
            c->state = "Delhi";
            database::update(s, *c);
            // The company's state decides whether a sale stays within the state, so it has to be
            // stored before any import runs.
            s.commit();
        }
        // With a local zone 5:30 ahead of UTC, 01:15 on the 26th is 19:45 on the 25th. A default
        // date taken in UTC would differ in both day and time, and the checks would show it.
        clock::set_fixed_now(QDateTime(QDate(2026, 12, 26), QTime(1, 15)));  // 25 Dec in UTC
        pcs = *add_record<Unit>([&](Unit& u) {
                   u.name = "PCS";
                   u.company_id = company;
               }).id;
        mtr = *add_record<Unit>([&](Unit& u) {
                   u.name = "MTR";
                   u.company_id = company;
               }).id;
        box = *add_record<Unit>([&](Unit& u) {
                   u.name = "BOX";
                   u.company_id = company;
               }).id;
        // This code is the first ten digits of the bottle's eleven-digit code, so matching a
        // product by the start of its code would pick the wrong one.
        cloth = add_product(company, [&](Product& p) {
            p.name = "Cotton Cloth";
            p.code = "8901234567";
            p.base_unit_id = mtr;
        });
        bottle = add_product(company, [&](Product& p) {
            p.name = "Steel Bottle";
            p.code = "89012345678";
            p.base_unit_id = pcs;
            // The tax and the rate are set here to be told apart from what a sheet row says: they
            // are the values expected when a row has no usable tax or rate.
            p.tax_percentage = 12;
            p.sale_rate = 224;
        });
        tea = add_product(company, [&](Product& p) {
            p.name = "Tea Pack";
            p.code = "89087654321";
            p.base_unit_id = pcs;
        });
        // The tea is kept in PCS and also sold in BOX, ten to the box. That makes BOX valid for
        // the tea, while MTR, a unit of the same company, is not.
        add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
            m.product_id = tea;
            m.unit_id = box;
            m.conversion_rate = 10;
        });
    }
    // The fixed time is held outside the fixture, so it is taken back here; otherwise tests run
    // later in the same process would still see December 2026.
    void TearDown() override { clock::set_fixed_now({}); }
    // Stores the code just as given and does not go through the customer import, which pads it.
    // That is how a code "7" can be on record for the test across states.
    qint64 add_party(const QString& name, const QString& code) {
        return *add_record<Customer>([&](Customer& c) {
                    c.name = name;
                    c.state_code = code;
                    c.company_id = company;
                }).id;
    }
    imports::Records read(const QStringList& headers, const std::vector<QVariantList>& rows) {
        const QString path = db.dir() + "/invoices.xlsx";
        EXPECT_TRUE(write_sheet(path, headers, rows));
        return *imports::read_records(path, imports::invoice_layout()).records;
    }
    // Takes the sample through the file as a user would, so its writer and the reader are tested
    // together.
    imports::Records sample() {
        const QString path = db.dir() + "/sample.xlsx";
        EXPECT_TRUE(imports::write_invoice_sample(path));
        return *imports::read_records(path, imports::invoice_layout()).records;
    }
    // Empty when no invoice of this company has the number, so tests check the result before using
    // it where a failed import is likely.
    std::optional<Invoice> numbered(const QString& n) {
        Session s;
        return database::first<Invoice>(s, "company_id = ? AND invoice_number = ?", {company, n});
    }
    std::vector<InvoiceItem> lines(qint64 invoice) {
        Session s;
        return database::select<InvoiceItem>(s, "invoice_id = ?", {invoice});
    }
    qint64 company = 0, pcs = 0, mtr = 0, box = 0, cloth = 0, bottle = 0, tea = 0;
};

}  // namespace

TEST_F(InvoiceImport, TheSampleWithinAndAcrossStates) {
    struct Case {
        const char* party_code;  // as stored on the customer
        bool inter;
        double line1_tax, line2_tax, line2_total, tax, total;
    };
    // A code stored as "7" is Delhi's "07": the sale stays within the state.
    const Case cases[] = {{"07", false, 41.70, 21.42, 199.99, 63.12, 528.38},
                          {"7", false, 41.70, 21.42, 199.99, 63.12, 528.38},
                          {"", false, 41.70, 21.42, 199.99, 63.12, 528.38},
                          {"27", true, 41.70, 21.43, 200.00, 63.13, 528.39}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.party_code);
        {
            Session s;
            // The cases share one database. Without this the second case would find invoices 95
            // and 96 already there and the preview would report no creates. Lines go first, then
            // the invoices they belong to, then the customers.
            s.exec("DELETE FROM invoiceitem");
            s.exec("DELETE FROM invoice");
            s.exec("DELETE FROM customer");
            s.commit();
        }
        add_party("Sharma Stores", c.party_code);
        // The second party stays within the state in all cases, so invoice 96 has the same figures
        // each time.
        add_party("Gupta Traders", "07");
        const auto records = sample();
        ASSERT_EQ(records.size(), 3u);
        const auto pv = imports::preview_invoices(company, records);
        EXPECT_EQ(pv.creates, 2);
        EXPECT_EQ(pv.rows[0].action, "CREATE");
        // The preview holds a plain date, while the stored invoice below holds a date and time.
        EXPECT_EQ(pv.rows[0].due_date, QDate(2021, 11, 10));
        const auto run = imports::import_invoices(records, company, orva::testing::owner_of(company));
        EXPECT_EQ(run.result.successes, 2) << run.result.reasons.join("\n").toStdString();
        const auto inv = numbered("95");
        ASSERT_TRUE(inv);
        EXPECT_EQ(inv->tax_type, c.inter ? "IGST" : "CGST_SGST");
        // The sum of the taxable amounts of the two lines: 231.69 + 178.57 = 410.26.
        EXPECT_NEAR(inv->subtotal, 410.26, 1e-9);
        EXPECT_NEAR(inv->tax, c.tax, 1e-9);
        EXPECT_NEAR(inv->total, c.total, 1e-9);
        EXPECT_EQ(inv->invoice_date, QDateTime(QDate(2021, 11, 3), QTime(0, 0)));
        EXPECT_EQ(inv->due_date, QDateTime(QDate(2021, 11, 10), QTime(0, 0)));
        EXPECT_DOUBLE_EQ(inv->paid_amount, 100);
        // This mark lets a later import replace the invoice; without it the invoice counts as made
        // in the program.
        EXPECT_EQ(inv->source, imports::IMPORTED_SOURCE);
        const auto items = lines(*inv->id);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_NEAR(items[0].taxable_amount, 231.69, 1e-9);
        // The three parts are added up so that one check serves both kinds of sale, whether the
        // tax is in two halves or in one piece.
        EXPECT_NEAR(items[0].cgst_amount + items[0].sgst_amount + items[0].igst_amount, c.line1_tax, 1e-9);
        EXPECT_NEAR(items[0].total, 273.39, 1e-9);
        EXPECT_EQ(items[0].unit_id, mtr);
        EXPECT_NEAR(items[1].taxable_amount, 178.57, 1e-9);
        EXPECT_NEAR(items[1].cgst_amount + items[1].sgst_amount + items[1].igst_amount, c.line2_tax, 1e-9);
        EXPECT_NEAR(items[1].total, c.line2_total, 1e-9);
        const auto other = numbered("96");
        EXPECT_NEAR(lines(*other->id)[0].taxable_amount, 190.68, 1e-9);
        // Half the tax at 18% on 190.68 is 17.1612, stored as 17.16; twice that is 34.32, and
        // 190.68 + 34.32 = 225.00.
        EXPECT_NEAR(other->total, 225.00, 1e-9);
    }
}

TEST_F(InvoiceImport, GroupingDatesAndDefaults) {
    const qint64 asha = add_party("Asha", "07");
    add_party("Bina", "07");
    // Five rows with four numbers. The first and third are both A1 with a row of B1 between them,
    // and they disagree on the party and the date. Only the third row fills the added flat scheme
    // column.
    const auto records = read(HEAD + QStringList{"Scheme Flat"},
                              {{"3/11/21", "garbled", "A1", "Asha", "89012345678", QVariant(), QVariant(), QVariant(), "18%"},
                               {"", "", "B1", "Bina", "8901234567", "MTR", 2.0, 100.0, 0.0},
                               {QVariant(), QVariant(), "A1", "Bina", "8901234567", QVariant(), 1.0, 100.0, 18.0, 500.0},
                               {QDateTime(QDate(2021, 5, 1), QTime(14, 30)), QVariant(), "C1", "Asha", "8901234567", QVariant(), 1.0, 10.0},
                               {"2021/11/03", QVariant(), "D1", "Asha", "8901234567", QVariant(), 1.0, 10.0}});
    const auto pv = imports::preview_invoices(company, records);
    EXPECT_EQ(pv.creates, 4);
    const auto run = imports::import_invoices(records, company, orva::testing::owner_of(company));
    EXPECT_EQ(run.result.successes, 4);
    const auto a1 = numbered("A1");
    // The first row of a number speaks for the invoice: the third row names Bina, yet the customer
    // stays Asha.
    EXPECT_EQ(a1->customer_id, asha);
    // "3/11/21" is read day first with a two-digit year, so it is 3 November and not 11 March.
    EXPECT_EQ(a1->invoice_date, QDateTime(QDate(2021, 11, 3), QTime(0, 0)));
    EXPECT_EQ(a1->due_date, a1->invoice_date);  // an unreadable due date is the invoice date
    const auto a1_lines = lines(*a1->id);
    ASSERT_EQ(a1_lines.size(), 2u);  // rows of one number apart still form one invoice
    EXPECT_DOUBLE_EQ(a1_lines[0].rate, 224);  // empty rate: the product's sale rate
    EXPECT_DOUBLE_EQ(a1_lines[0].tax_rate, 12);  // "18%": the product's tax
    EXPECT_DOUBLE_EQ(a1_lines[0].quantity, 1);
    EXPECT_EQ(a1_lines[0].unit_id, pcs);
    // The line is worth 1 x 100 and the flat scheme is 500. The result stops at zero and does not
    // become -400, and no tax is charged on it.
    EXPECT_DOUBLE_EQ(a1_lines[1].taxable_amount, 0.0);  // a flat amount above the value
    EXPECT_DOUBLE_EQ(a1_lines[1].cgst_amount, 0.0);
    EXPECT_DOUBLE_EQ(lines(*numbered("B1")->id)[0].quantity, 2.0);
    // Blank and unreadable dates are the local now, not UTC's.
    EXPECT_EQ(numbered("B1")->invoice_date, QDateTime(QDate(2026, 12, 26), QTime(1, 15)));
    // The text "2021/11/03" has the year first, which is not read as a date, so the row falls back
    // to the clock.
    EXPECT_EQ(numbered("D1")->invoice_date, QDateTime(QDate(2026, 12, 26), QTime(1, 15)));
    // A real date cell keeps its time of day, unlike a date typed as text, which is stored at
    // midnight.
    EXPECT_EQ(numbered("C1")->invoice_date, QDateTime(QDate(2021, 5, 1), QTime(14, 30)));
}

TEST_F(InvoiceImport, RefusedInvoicesSayWhyAndStoreNothing) {
    const qint64 asha = add_party("Asha", "07");
    // This invoice has no import mark, so an import must not touch it even though the number
    // matches.
    const qint64 made = *add_record<Invoice>([&](Invoice& i) {
                             i.invoice_number = "M1";
                             i.customer_id = asha;
                             i.company_id = company;
                             i.total = 99;
                         }).id;
    const qint64 e_invoiced = *add_record<Invoice>([&](Invoice& i) {
                                   i.invoice_number = "E1";
                                   i.customer_id = asha;
                                   i.company_id = company;
                                   // The mark alone would allow a replacement, so this invoice can
                                   // be refused only for its e-way bill number.
                                   i.source = imports::IMPORTED_SOURCE;
                                   i.eway_bill_no = "EWB123";
                               }).id;
    // The reason is a part of the message, not all of it, except where the table gives a longer
    // text to pin down the sheet row as well.
    struct Case {
        QVariantList row;
        const char* reason;
    };
    const Case cases[] = {
        {{"01/12/2026", QVariant(), "X1", "Nobody", "8901234567"}, "Customer 'Nobody' does not exist."},
        {{"01/12/2026", QVariant(), "X2", "Asha", "000"}, "Product '000' does not exist."},
        {{"01/12/2026", QVariant(), "X3", "Asha", "89087654321", "MTR"}, "unit 'MTR' is not a unit of product '89087654321'"},
        {{"01/12/2026", QVariant(), "X4", "Asha", "8901234567", QVariant(), "2 kg"}, "Qty '2 kg' is not a number."},
        // A typed 0 sells nothing: the whole invoice is refused by the row that holds it.
        {{"01/12/2026", QVariant(), "X5", "Asha", "8901234567", QVariant(), 0.0, 100.0},
         "Invoice X5: Quantity must be greater than zero on sheet row 2."},
        {{"01/12/2026", QVariant(), "M1", "Asha", "8901234567"}, "made in the program, not imported"},
        {{"01/12/2026", QVariant(), "E1", "Asha", "8901234567"}, "e-invoice or e-way bill details"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // A sheet of one row is written for each case, so that row is sheet row 2, below the
        // headers.
        const auto run = imports::import_invoices(read(HEAD, {c.row}), company, orva::testing::owner_of(company));
        EXPECT_EQ(run.result.successes, 0);
        // Must hold before the first reason is read, hence ASSERT.
        ASSERT_EQ(run.result.reasons.size(), 1);
        EXPECT_TRUE(run.result.reasons[0].contains(QLatin1String(c.reason))) << run.result.reasons[0].toStdString();
    }
    Session s;
    // The two invoices added above are all there is: none of the seven refused rows stored one.
    EXPECT_EQ(database::count<Invoice>(s, "company_id = ?", {company}), 2);
    // The total and the bill number show that the refused rows did not alter the invoices they
    // matched either.
    EXPECT_DOUBLE_EQ(database::get<Invoice>(s, made)->total, 99);
    EXPECT_EQ(database::get<Invoice>(s, e_invoiced)->eway_bill_no, "EWB123");
    // A unit the product sells in is taken: the tea's box.
    const auto ok = imports::import_invoices(read(HEAD, {{"01/12/2026", QVariant(), "T1", "Asha", "89087654321", "BOX", 2.0, 50.0}}), company, orva::testing::owner_of(company));
    EXPECT_EQ(ok.result.successes, 1);
    // The line keeps BOX as its unit and is not turned into PCS.
    EXPECT_EQ(lines(*numbered("T1")->id)[0].unit_id, box);
}

TEST_F(InvoiceImport, ASecondImportReplacesItsOwnInvoiceWithoutTcs) {
    add_party("Asha", "07");
    // Two rows with one number, so that lines doubled by a second import would show as four.
    const auto records = read(HEAD, {{"01/12/2026", QVariant(), "R1", "Asha", "8901234567", QVariant(), 2.0, 100.0},
                                     {"01/12/2026", QVariant(), "R1", "Asha", "89012345678", QVariant(), 1.0, 50.0}});
    EXPECT_EQ(imports::import_invoices(records, company, orva::testing::owner_of(company)).result.successes, 1);
    {
        Session s;
        auto inv = numbered("R1");
        // Stands for a value put on the invoice after its import. The sheet has no such column, so
        // the second import has nothing to set it from.
        inv->tcs_amount = 5;
        database::update(s, *inv);
        s.commit();
    }
    // An update and not a create, because the number is found in the company.
    EXPECT_EQ(imports::preview_invoices(company, records).updates, 1);
    EXPECT_EQ(imports::import_invoices(records, company, orva::testing::owner_of(company)).result.successes, 1);
    Session s;
    EXPECT_EQ(database::count<Invoice>(s, "invoice_number = 'R1'"), 1);
    const auto inv = numbered("R1");
    // Two lines, not four: the lines of the first import do not stay beside the new ones.
    EXPECT_EQ(lines(*inv->id).size(), 2u);
    // The invoice is replaced as a whole, so an amount that the sheet does not give falls back to
    // zero and does not survive.
    EXPECT_DOUBLE_EQ(inv->tcs_amount, 0.0);
}
