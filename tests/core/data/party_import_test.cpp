// Customers and suppliers from workbooks: headers, matching, the stored fields, and the rows refused.
#include "core/data/party_import.h"

#include "core/common/clock.h"
#include "support/import_fixture.h"
#include "support/records.h"
#include "support/temp_db.h"

using namespace orva;
using namespace orva::testing;
using imports::Record;

namespace {

// Imports customer and supplier sheets and compares the stored parties field by field. A sheet
// passes through a layout, which decides the headers that are recognised, and then to the import,
// which either updates a party it can match or adds a new one. The tests turn on the difference
// between an empty cell, a cell of blanks and a zero, as each does something else to a stored
// field. The clock is fixed so that the time of an update can be compared exactly.
class PartyImport : public DbTest {
protected:
    void SetUp() override {
        company = seed_company().company_id;
        clock::set_fixed_now(QDateTime(QDate(2026, 12, 26), QTime(10, 30)));
    }
    void TearDown() override { clock::set_fixed_now({}); }
    // The flag picks the layout, and with it the columns that are read: a type column is taken for
    // customers and passed over for suppliers.
    imports::Records read(const QStringList& headers, const std::vector<QVariantList>& rows, bool customers = true) {
        const QString path = db.dir() + "/parties.xlsx";
        EXPECT_TRUE(write_sheet(path, headers, rows));
        const auto r = imports::read_records(path, customers ? imports::customer_layout() : imports::supplier_layout());
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return *r.records;
    }
    std::vector<Customer> customers() {
        Session s;
        return database::select<Customer>(s, "company_id = ?", {company});
    }
    qint64 company = 0;
};

}  // namespace

TEST_F(PartyImport, AliasHeadersPreviewAndStoredFields) {
    // Headers match in spite of outer spaces and underscores. Phone, state code and PIN are number
    // cells here, as spreadsheets often keep them, and must come out as texts without a decimal
    // part: 9876543210.0 becomes "9876543210". The 0.0 in the name column counts as no name.
    const auto records = read({" Name ", "E-mail", "Phone", "State", "State_Code", " PIN ", "Customer_Type", "Opening_Balance", "Other"},
                              {{"  Asha Stores ", "a@x.in", 9876543210.0, "Delhi", 7.0, 110001.0, "Wholesale", -1250.5, "x"},
                               {},
                               {"Bina", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 0.0},
                               {0.0, "no name"},
                               {"Asha again", QVariant(), "9876543210"}});
    ASSERT_EQ(records.size(), 3u);  // the empty row is passed over, the row without a name dropped
    EXPECT_FALSE(records[0].has("email"));  // "e-mail" is not an alias here
    // True would mean that the row matches a stored party. The preview looks at the database as it
    // is, so the third row shows as new although the import will match it to the first.
    EXPECT_EQ(imports::preview_customers(company, records), (std::vector<bool>{false, false, false}));

    const auto result = imports::import_customers(records, company, orva::testing::owner_of(company));
    // Successes count rows, not parties: the third row succeeds by updating the customer made by
    // the first.
    EXPECT_EQ(result.successes, 3);
    EXPECT_EQ(result.failures, 0);
    const auto stored = customers();
    ASSERT_EQ(stored.size(), 2u);  // the third row found the first by its phone
    const Customer& a = stored[0];
    EXPECT_EQ(a.name, "Asha again");
    EXPECT_EQ(a.phone, "9876543210");
    EXPECT_EQ(a.state, "Delhi");
    EXPECT_EQ(a.state_code, "07");  // padded and checked against the state
    EXPECT_EQ(a.pin_code, "110001");
    EXPECT_EQ(a.customer_type, "Retail");  // a blank type cell on the update sets Retail
    EXPECT_DOUBLE_EQ(a.opening_balance, -1250.5);  // no balance column cell: kept
    EXPECT_EQ(a.country, "India");
    EXPECT_FALSE(a.orva_uploaded);
    EXPECT_EQ(a.updated_at, QDateTime(QDate(2026, 12, 26), QTime(10, 30)));
    EXPECT_TRUE(a.email.isNull());  // the "E-mail" column was not read
    const Customer& b = stored[1];
    EXPECT_EQ(b.name, "Bina");
    // An empty phone is stored as null.
    EXPECT_TRUE(b.phone.isNull());
    EXPECT_DOUBLE_EQ(b.opening_balance, 0.0);
    Session s;
    // The type was made for the first row, which succeeded, so it stays even though the third row
    // then moved that customer to Retail.
    EXPECT_EQ(database::count<CustomerType>(s, "company_id = ? AND name = 'Wholesale'", {company}), 1);
    // A row without a type gets Retail both as a name and as a link to a type record of this
    // company.
    EXPECT_EQ(*b.customer_type_id, *database::first<CustomerType>(s, "company_id = ? AND name = 'Retail'", {company})->id);
}

TEST_F(PartyImport, UpdatesKeepOrClearByTheCell) {
    const Customer old = add_record<Customer>([&](Customer& c) {
        c.name = "Old";
        c.email = "old@x.in";
        c.city = "Pune";
        c.phone = "111";
        c.opening_balance = 500;
        c.company_id = company;
        c.orva_code = "1234567";
    });
    // Belongs to another company, and its id is put in the sheet below. Matching by id without
    // looking at the company would overwrite it.
    const auto other = add_record<Customer>([&](Customer& c) {
        c.name = "Elsewhere";
        c.company_id = company + 100;
    });
    // The first row sets the three kinds of cell side by side: the email is empty, the city holds
    // two blanks and the balance is a zero.
    const auto records = read({"ID", "Name", "Email", "City", "Phone", "Opening Balance"},
                              {{double(*old.id), "Old", QVariant(), "  ", "111", 0.0},
                               {double(*other.id), "New one", "n@x.in", "Agra", "222"}});
    EXPECT_EQ(imports::preview_customers(company, records), (std::vector<bool>{true, false}));
    // One update and one new customer; the id in the second row is ignored, not refused.
    EXPECT_EQ(imports::import_customers(records, company, orva::testing::owner_of(company)).successes, 2);
    Session s;
    const auto kept = database::get<Customer>(s, *old.id);
    EXPECT_EQ(kept->email, "old@x.in");   // empty cell keeps
    EXPECT_TRUE(kept->city.isNull());     // blanks clear
    // A zero is a value, so it replaces the 500.
    EXPECT_DOUBLE_EQ(kept->opening_balance, 0.0);
    // The sheet has no column for this code, and an update leaves it alone.
    EXPECT_EQ(kept->orva_code, "1234567");
    EXPECT_EQ(database::get<Customer>(s, *other.id)->name, "Elsewhere");  // another company's id matches nothing
    EXPECT_EQ(database::count<Customer>(s, "company_id = ?", {company}), 2);
}

TEST_F(PartyImport, RefusedRowsSayWhyAndLeaveNothing) {
    struct Case {
        QVariantList row;
        const char* reason;
    };
    // Four cells each: name, state, state code and balance. "27" is a real code but belongs to
    // Maharashtra, so it fails against Delhi, while "99" fails with no state given at all.
    const Case cases[] = {
        {{"A", "Delhi", "7x", QVariant()}, "not in the state list"},
        {{"B", "Delhi", "27", QVariant()}, "does not match the state 'Delhi'"},
        {{"C", QVariant(), "99", QVariant()}, "not in the state list"},
        {{"D", "Delhi", "07", "1,200"}, "'1,200' is not a number"},
        {{"E", QVariant(), QVariant(), "₹500"}, "is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        QVariantList row = c.row;
        // Added to all the rows, so that each one names a new type which has to go when the row is
        // refused.
        row << "Stockist";
        const auto records = read({"Name", "State", "State Code", "Opening Balance", "Type"}, {row});
        const auto result = imports::import_customers(records, company, orva::testing::owner_of(company));
        EXPECT_EQ(result.successes, 0);
        EXPECT_EQ(result.failures, 1);
        ASSERT_EQ(result.reasons.size(), 1);
        // The header is sheet row 1, so the first data row is reported as row 2, the number the
        // user sees in the spreadsheet.
        EXPECT_TRUE(result.reasons[0].startsWith("Row 2: "));
        EXPECT_TRUE(result.reasons[0].contains(QLatin1String(c.reason))) << result.reasons[0].toStdString();
        // Checked after each case, as all of them share one database and a party left by one would
        // blur the next.
        EXPECT_TRUE(customers().empty());
    }
    Session s;
    // The type made for a refused row goes with it.
    EXPECT_EQ(database::count<CustomerType>(s, "company_id = ? AND name = 'Stockist'", {company}), 0);
}

TEST_F(PartyImport, SuppliersIgnoreTheTypeAndKeepTheirCode) {
    // The first row below has another name, so it can reach this supplier only by the phone.
    const Supplier old = add_record<Supplier>([&](Supplier& p) {
        p.name = "Mehta";
        p.phone = "333";
        p.opening_balance = 800;
        p.orva_code = "7654321";
        p.company_id = company;
    });
    // The empty balance cell must keep the stored 800, while the second row's negative balance is
    // taken as it is.
    const auto records = read({"Name", "Phone", "Type", "Opening Balance", "State", "State Code"},
                              {{"Mehta & Sons", "333", "Retail", QVariant(), "Maharashtra", "27"}, {"Kapoor", "444", "x", -2500.0}},
                              false);
    ASSERT_EQ(records.size(), 2u);
    // "Type" is a known header for customers, but the supplier layout does not pass it on.
    EXPECT_FALSE(records[0].has("customer_type"));
    EXPECT_EQ(imports::import_suppliers(records, company, orva::testing::owner_of(company)).successes, 2);
    Session s;
    const auto m = database::get<Supplier>(s, *old.id);
    EXPECT_EQ(m->name, "Mehta & Sons");
    EXPECT_DOUBLE_EQ(m->opening_balance, 800);
    EXPECT_EQ(m->orva_code, "7654321");
    // Code and state agree here, so the pair is accepted for suppliers.
    EXPECT_EQ(m->state_code, "27");
    EXPECT_DOUBLE_EQ(database::first<Supplier>(s, "phone = '444'")->opening_balance, -2500);
}

TEST_F(PartyImport, SamplesImportAsTheyAre) {
    const QString path = db.dir() + "/sample.xlsx";
    ASSERT_TRUE(imports::write_customer_sample(path));
    auto read = imports::read_records(path, imports::customer_layout());
    // The example customer and the two parties the invoice sample bills.
    ASSERT_EQ(read.records->size(), 3u);
    EXPECT_EQ(imports::import_customers(*read.records, company, orva::testing::owner_of(company)).successes, 3);
    // The first sample customer already carries its code in the two-digit form.
    EXPECT_EQ(customers().front().state_code, "07");
    ASSERT_TRUE(imports::write_supplier_sample(path));
    // The supplier sample went to the same path, so the file is read again, now with the supplier
    // layout.
    read = imports::read_records(path, imports::supplier_layout());
    EXPECT_EQ(imports::import_suppliers(*read.records, company, orva::testing::owner_of(company)).successes, 1);
}
