// Notes by products: their totals and texts, the save in one transaction within the company, the
// numbering shared with the notes by amount, and the stock the stored lines move.
#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/sales/credit_notes.h"
#include "core/stock/batchsystem.h"
#include "support/records.h"
#include "support/role_users.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using namespace orva::database;
using orva::testing::add_product;
using orva::testing::add_record;
namespace cn = orva::credit_notes;

namespace {

// Prices a line from typed texts, as a form would supply them. The rate includes tax: 2 at 118
// with 18 % gives 200 taxable and 36 tax, split 18 and 18 when intra is true and kept whole as
// IGST when it is false.
sales::LineMoney line(const char* qty, const char* rate, double tax_pct, bool intra, const char* disc = "0") {
    return sales::line_money({qty, rate, disc, "", ""}, tax_pct, intra);
}

// The setup gives a company in Maharashtra, a customer in the same state and a supplier in
// another. The tests reach both tax cases by the choice of party alone.
class ProductsNote : public orva::testing::DbTest {
protected:
    void SetUp() override {
        // The clock is fixed two days after the date used in note(), so a stored date shows which
        // part came from the input (24 December) and which from the clock (11:05).
        clock::set_fixed_now(QDateTime(QDate(2026, 12, 26), QTime(11, 5)));
        a = orva::testing::seed_company();
        company = a.company_id;
        Session s;
        // The company's state is held as a name and the parties' as a code. 27 is the GST code of
        // Maharashtra, so "Local Stores" is within the state and "Far Mills" with 29 is outside
        // it.
        s.exec("UPDATE company SET state = 'Maharashtra' WHERE id = ?", {company});
        pcs = s.scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {company}).toLongLong();
        box = s.scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'BOX'", {company}).toLongLong();
        main_wh = s.scalar("SELECT id FROM warehouse WHERE company_id = ?", {company}).toLongLong();
        s.commit();
        local = *add_record<Customer>([&](Customer& c) {
                     c.name = "Local Stores";
                     c.state_code = "27";
                     c.company_id = company;
                 }).id;
        far = *add_record<Supplier>([&](Supplier& p) {
                   p.name = "Far Mills";
                   p.state_code = "29";
                   p.company_id = company;
               }).id;
        // The sale rate of 118 contains 18 % tax, which leaves a round 100 per piece and keeps the
        // expected figures easy to follow.
        soap = add_product(company, [&](Product& p) {
            p.name = "Soap";
            p.tax_percentage = 18;
            p.sale_rate = 118;
            p.base_unit_id = pcs;
            p.opening_stock_qty = 100;
        });
        // One BOX counts as 12 PCS; the stock test relies on this rate.
        add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
            m.product_id = soap;
            m.unit_id = box;
            m.conversion_rate = 12;
        });
    }
    // The fixed time outlives the fixture object, so it is cleared here to keep it from reaching
    // later tests in the same process.
    void TearDown() override { clock::set_fixed_now(QDateTime()); }

    // Builds a note that saves without complaint: 2 PCS of soap, 200 taxable plus 36 tax. The
    // party id and name follow party_type, so a test that changes the type afterwards has to
    // change the id too.
    cn::ProductsNoteInput note(const QString& type = "Credit Note", const QString& party_type = "Customer") {
        cn::ProductsNoteInput in;
        in.company_id = company;
        in.voucher_type = type;
        in.party_type = party_type;
        in.party_id = party_type == "Customer" ? local : far;
        in.party_name = party_type == "Customer" ? "Local Stores" : "Far Mills";
        in.date = QDate(2026, 12, 24);
        // The line holds product, unit, warehouse and typed texts. An empty warehouse means none
        // was chosen, and the save then falls back to the default one.
        in.lines.push_back({soap, pcs, std::nullopt, {"2", "118", "0", "", ""}});
        return in;
    }
    void exec_sql(const QString& sql, const QVariantList& params = {}) {
        Session s;
        s.exec(sql, params);
        s.commit();
    }
    // There is no company condition, so a note written under the wrong company would also be seen
    // by the tests that expect none.
    std::vector<CreditNote> notes(const QString& where = "1 = 1") {
        Session s;
        return select<CreditNote>(s, where, {}, "id");
    }
    std::vector<CreditNoteItem> lines_of(qint64 id) {
        Session s;
        return select<CreditNoteItem>(s, "cn_id = ?", {id}, "id");
    }
    // Counts over all companies as well, so a refused save can't hide its entry under another one.
    qint64 audit_entries() {
        Session s;
        return s.scalar("SELECT COUNT(*) FROM audit_log WHERE module = 'Credit Notes'").toLongLong();
    }

    orva::testing::SeededCompany a;
    qint64 company = 0, pcs = 0, box = 0, main_wh = 0, local = 0, far = 0, soap = 0;
};

}  // namespace

TEST(ProductsNoteTotals, SumsAndTextsToThePaisa) {
    struct Case {
        std::vector<sales::LineMoney> lines;
        bool intra;
        std::optional<double> tcs_pct;
        double typed_tcs;
        double subtotal, cgst, sgst, igst, tcs, net;
        const char* tax_line;
        const char* net_line;
    };
    // TCS by percentage is taken from the total with tax: 1 % of 236 is 2.36, not 2.00 from the
    // subtotal, and the net is 238.36. Without a percentage the typed amount is used as it is: 200
    // + 36 + 25 = 261. The text names the rate only in the first case and drops the TCS part when
    // the amount is zero.
    const Case cases[] = {
        {{line("2", "118", 18, true)}, true, std::nullopt, 0, 200, 18, 18, 0, 0, 236,
         "Subtotal: \u20b9200.00   CGST: \u20b918.00  SGST: \u20b918.00", "Net Total: \u20b9236.00"},
        {{line("2", "118", 18, true)}, true, 1.0, 0, 200, 18, 18, 0, 2.36, 238.36,
         "Subtotal: \u20b9200.00   CGST: \u20b918.00  SGST: \u20b918.00   TCS (1.0%): \u20b92.36", "Net Total: \u20b9238.36"},
        {{line("2", "118", 18, false)}, false, std::nullopt, 25, 200, 0, 0, 36, 25, 261,
         "Subtotal: \u20b9200.00   IGST: \u20b936.00   TCS: \u20b925.00", "Net Total: \u20b9261.00"},
        // Two small lines: the sums are kept as added, the text shows 0.30.
        {{line("1", "0.10", 0, true), line("1", "0.20", 0, true)}, true, std::nullopt, 0, 0.1 + 0.2, 0, 0, 0, 0, 0.3,
         "Subtotal: \u20b90.30   CGST: \u20b90.00  SGST: \u20b90.00", "Net Total: \u20b90.30"},
    };
    for (const Case& c : cases) {
        const cn::ProductsTotals t = cn::products_totals(c.lines, c.tcs_pct, c.typed_tcs);
        // The comparison is exact because the sum must stay unrounded: 0.1 + 0.2 in doubles is
        // slightly more than 0.3, and a subtotal rounded to 0.3 would fail. The other figures
        // allow for the last bits of a double.
        EXPECT_EQ(t.subtotal, c.subtotal) << c.tax_line;
        EXPECT_DOUBLE_EQ(t.cgst, c.cgst) << c.tax_line;
        EXPECT_DOUBLE_EQ(t.sgst, c.sgst) << c.tax_line;
        EXPECT_DOUBLE_EQ(t.igst, c.igst) << c.tax_line;
        EXPECT_DOUBLE_EQ(t.tax, c.cgst + c.sgst + c.igst) << c.tax_line;
        EXPECT_DOUBLE_EQ(t.tcs, c.tcs) << c.tax_line;
        EXPECT_DOUBLE_EQ(t.net, c.net) << c.tax_line;
        // The labels follow the intra flag and not the amounts, so an untaxed note within the
        // state still shows CGST and SGST at 0.00.
        EXPECT_EQ(cn::products_tax_line(t, c.intra, c.tcs_pct), QString::fromUtf8(c.tax_line));
        EXPECT_EQ(cn::products_net_line(t.net), QString::fromUtf8(c.net_line));
    }
}

TEST_F(ProductsNote, CustomerNoteWithTcsStoresEveryFigureAndItsAuditEntry) {
    // With TCS switched on in general and for notes, the customer's note gets its 1 % from the
    // settings; the input carries no typed amount.
    exec_sql("UPDATE invoicesettings SET tcs_enabled = 1, tcs_cn_dn_enabled = 1, tcs_percentage = 1 WHERE company_id = ?",
             {company});
    auto in = note();
    in.narration = "  Damaged in transit  ";
    const auto r = cn::save_products_note(in, a.owner);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.number, "CN0001");
    const auto stored = notes();
    ASSERT_EQ(stored.size(), 1u);
    const CreditNote& n = stored[0];
    EXPECT_EQ(n.note_type, "Products");
    EXPECT_EQ(n.tax_type, "CGST_SGST");
    EXPECT_EQ(n.narration, "Damaged in transit");
    // The input has a date without a time, so the save adds the time of the clock.
    EXPECT_EQ(n.cn_date, QDateTime(QDate(2026, 12, 24), QTime(11, 5)));
    EXPECT_DOUBLE_EQ(n.amount, 200.0);
    EXPECT_DOUBLE_EQ(n.cgst, 18.0);
    EXPECT_DOUBLE_EQ(n.sgst, 18.0);
    EXPECT_DOUBLE_EQ(n.igst, 0.0);
    EXPECT_DOUBLE_EQ(n.tax_amount, 36.0);
    EXPECT_DOUBLE_EQ(n.tcs_amount, 2.36);
    EXPECT_DOUBLE_EQ(n.net_amount, 238.36);
    // Lines may have different tax rates, so the header of a products note holds 0 and the rate is
    // kept with each line, as items[0].tax_rate shows.
    EXPECT_DOUBLE_EQ(n.tax_percentage, 0.0);
    const auto items = lines_of(*n.id);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_DOUBLE_EQ(items[0].quantity, 2.0);
    EXPECT_DOUBLE_EQ(items[0].rate, 118.0);
    EXPECT_DOUBLE_EQ(items[0].taxable_amount, 200.0);
    EXPECT_DOUBLE_EQ(items[0].tax_rate, 18.0);
    // Within the state each half gets half of the 18 % rate, and the amounts 18 and 18 add up to
    // the header's 36.
    EXPECT_DOUBLE_EQ(items[0].cgst_rate, 9.0);
    EXPECT_DOUBLE_EQ(items[0].cgst_amount, 18.0);
    EXPECT_DOUBLE_EQ(items[0].sgst_amount, 18.0);
    EXPECT_DOUBLE_EQ(items[0].igst_amount, 0.0);
    EXPECT_DOUBLE_EQ(items[0].total, 236.0);
    EXPECT_EQ(items[0].warehouse_id, main_wh);  // warehouses off: the company's default

    Session s;
    // Reads the newest entry of the module, which is the one the save has just written.
    auto log = first<AuditLog>(s, "module = 'Credit Notes'", {}, "id DESC");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->username, a.owner.username);
    EXPECT_EQ(log->action, "Create");
    EXPECT_EQ(log->details, QStringLiteral("Credit/Debit Note 'CN0001' (Products, Total: \u20b9238.36) was created successfully."));
}

TEST_F(ProductsNote, SupplierOfAnotherStateIsInterStateWithTypedTcs) {
    auto in = note("Debit Note", "Supplier");
    // No TCS setting is switched on here; for this supplier the amount comes from the typed text
    // and is added as is: 200 + 36 + 10 = 246.
    in.tcs_text = "10";
    const auto r = cn::save_products_note(in, a.owner);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.number, "DN0001");
    // The note is copied out because the vector returned by notes() is gone at the end of this
    // statement; a reference to its element would dangle.
    const CreditNote n = notes()[0];
    EXPECT_EQ(n.tax_type, "IGST");
    EXPECT_DOUBLE_EQ(n.igst, 36.0);
    EXPECT_DOUBLE_EQ(n.cgst + n.sgst, 0.0);
    EXPECT_DOUBLE_EQ(n.tcs_amount, 10.0);
    EXPECT_DOUBLE_EQ(n.net_amount, 246.0);
    // Between states the whole rate goes to IGST, 18 and not 9.
    EXPECT_DOUBLE_EQ(lines_of(*n.id)[0].igst_rate, 18.0);
}

TEST_F(ProductsNote, NumbersNeverComeBackAndStayWithinTheCompany) {
    // Notes by amount and by products share the series; a deleted number is not given again.
    for (const char* number : {"CN0001", "CN0002", "CN0003"})
        add_record<CreditNote>([&](CreditNote& c) {
            c.cn_number = number;
            c.voucher_type = "Credit Note";
            c.note_type = "Amount";
            c.party_type = "Customer";
            c.party_name = "x";
            c.company_id = company;
        });
    // Two notes remain, CN0001 and CN0003. Counting rows would give CN0003 again and filling the
    // gap would give CN0002; going on from the highest gives CN0004.
    exec_sql("DELETE FROM creditnote WHERE cn_number = 'CN0002'");
    // Another company's CN0004 does not move this company's series.
    const auto other = orva::testing::seed_company("other", "Other Traders");
    // The number stored here is CN0009, higher than any of this company, so a lookup across
    // companies would answer CN0010.
    add_record<CreditNote>([&](CreditNote& c) {
        c.cn_number = "CN0009";
        c.voucher_type = "Credit Note";
        c.note_type = "Products";
        c.party_type = "Customer";
        c.party_name = "y";
        c.company_id = other.company_id;
    });
    // Asking for the next number doesn't use it up: the save below still gets CN0004, and only
    // then does the answer move to CN0005.
    EXPECT_EQ(cn::next_cn_number("Credit Note", company), "CN0004");
    const auto r = cn::save_products_note(note(), a.owner);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.number, "CN0004");
    EXPECT_EQ(cn::next_cn_number("Credit Note", company), "CN0005");
    // Debit notes run in a series of their own, untouched by the credit notes above.
    EXPECT_EQ(cn::next_cn_number("Debit Note", company), "DN0001");
}

TEST_F(ProductsNote, RefusalsChangeNothing) {
    const auto other = orva::testing::seed_company("other", "Other Traders");
    // The foreign product, customer and unit are real records, so their refusal proves the company
    // check and not merely a failed lookup.
    const qint64 foreign_product = add_product(other.company_id, [&](Product& p) { p.name = "Their Soap"; });
    Session read;
    const qint64 foreign_customer = *add_record<Customer>([&](Customer& c) {
                                         c.name = "Their Customer";
                                         c.company_id = other.company_id;
                                     }).id;
    const qint64 foreign_unit = read.scalar("SELECT id FROM unit WHERE company_id = ?", {other.company_id}).toLongLong();
    read.commit();
    // The clerk may view and edit but not create, so saving a new note must be refused.
    const User clerk = orva::testing::add_role_user(company, "clerk", {{"credit_notes", {"view", "edit"}}});

    // Each case applies its change to a fresh valid note, so the message can be traced to that
    // change. The last cases leave the note alone and vary only the user.
    struct Case {
        std::function<void(cn::ProductsNoteInput&)> change;
        const char* title;
        const char* message;
        std::optional<User> user;
    };
    const std::optional<User> owner = a.owner;
    // A record of another company gets the same message as a missing one, so the answer doesn't
    // reveal that it exists. Row numbers in the messages count from 1: the foreign product is
    // pushed behind the valid line and is reported on row 2.
    const Case cases[] = {
        {[](auto& in) { in.party_id.reset(); }, "Validation", "Party is required.", owner},
        {[&](auto& in) { in.party_id = foreign_customer; }, "Validation", "Party is required.", owner},
        {[](auto& in) { in.lines.clear(); }, "Validation", "At least one product is required.", owner},
        {[&](auto& in) { in.lines.push_back({foreign_product, pcs, std::nullopt, {"1", "5", "0", "", ""}}); }, "Validation",
         "Product not selected on row 2.", owner},
        {[](auto& in) { in.lines[0].unit_id.reset(); }, "Validation", "Unit not selected on row 1.", owner},
        {[&](auto& in) { in.lines[0].unit_id = foreign_unit; }, "Validation", "Unit not selected on row 1.", owner},
        {[](auto& in) { in.lines[0].texts.qty = "abc"; }, "Validation", "Quantity must be greater than zero on row 1.", owner},
        {[](auto& in) { in.lines[0].texts.rate = "-1"; }, "Validation", "Rate must be a number of 0 or more on row 1.", owner},
        {[](auto& in) {
             in.party_type = "Supplier";
             in.tcs_text = "ten";
         },
         "Validation", "Invalid TCS amount.", owner},
        {[](auto&) {}, "Access Denied", "You do not have permission to create notes.", clerk},
        {[](auto&) {}, "Access Denied", "Please sign in again to make this change.", std::nullopt},
    };
    for (const Case& c : cases) {
        auto in = note();
        c.change(in);
        // A case that switches to a supplier still holds the customer's id from note(). Without
        // the matching id the party check could refuse the note before the TCS text is looked at.
        if (in.party_type == "Supplier") in.party_id = far;
        const auto r = cn::save_products_note(in, c.user);
        EXPECT_FALSE(r.ok) << c.message;
        EXPECT_EQ(r.title, QString::fromUtf8(c.title)) << c.message;
        EXPECT_EQ(r.error, QString::fromUtf8(c.message));
    }
    // Checked once after the loop, so a single row written by any of the refused saves is enough
    // to fail.
    EXPECT_TRUE(notes().empty());
    EXPECT_EQ(audit_entries(), 0);
}

TEST_F(ProductsNote, EditReplacesTheLinesAndKeepsNumberTypeAndCompany) {
    const auto first = cn::save_products_note(note(), a.owner);
    ASSERT_TRUE(first.ok);
    auto in = note("Debit Note");
    // Setting cn_id turns the save into an edit. The voucher type changes to a debit note, yet the
    // note keeps CN0001 and doesn't move to the DN series.
    in.cn_id = first.id;
    // One BOX at 1416 is 1200 without tax. Three PCS at 118 are 300 without tax, less 10 % makes
    // 270, so the header's amount must be 1470.
    in.lines = {{soap, box, std::nullopt, {"1", "1416", "0", "", ""}}, {soap, pcs, std::nullopt, {"3", "118", "10", "", ""}}};
    const auto r = cn::save_products_note(in, a.owner);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const auto stored = notes();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].cn_number, "CN0001");
    EXPECT_EQ(stored[0].voucher_type, "Debit Note");
    EXPECT_EQ(stored[0].note_type, "Products");
    const auto items = lines_of(*stored[0].id);
    // Exactly two lines: the line of the first save has to go, or there would be three.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].unit_id, box);
    EXPECT_DOUBLE_EQ(items[1].taxable_amount, 270.0);  // 3 x 100 less 10 %
    EXPECT_DOUBLE_EQ(stored[0].amount, 1200.0 + 270.0);

    // Another company's user editing this note by its number finds nothing.
    const auto other = orva::testing::seed_company("other", "Other Traders");
    auto theirs = note();
    theirs.company_id = other.company_id;
    // Party, product and unit are replaced by the other company's own records. The note is then
    // valid for that company, and only the foreign cn_id set below can cause the refusal.
    theirs.party_id = *add_record<Customer>([&](Customer& c) {
                           c.name = "Theirs";
                           c.company_id = other.company_id;
                       }).id;
    theirs.lines = {{add_product(other.company_id), std::nullopt, std::nullopt, {"1", "1", "0", "", ""}}};
    Session s;
    theirs.lines[0].unit_id = s.scalar("SELECT id FROM unit WHERE company_id = ?", {other.company_id}).toLongLong();
    s.commit();
    theirs.cn_id = first.id;
    const auto refused = cn::save_products_note(theirs, other.owner);
    EXPECT_EQ(refused.error, "Record not found.");
    // The refused edit must stop before the old lines are removed, so both are still there.
    EXPECT_EQ(lines_of(*first.id).size(), 2u);
}

TEST_F(ProductsNote, AFailedLineWriteLeavesNoHeaderNumberOrAuditEntry) {
    // The trigger lets the first line with quantity 2 through and aborts on the second with 7, so
    // the save fails partway and its earlier writes have to be rolled back.
    exec_sql("CREATE TRIGGER fail BEFORE INSERT ON creditnoteitem WHEN NEW.quantity = 7 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    auto in = note();
    in.lines.push_back({soap, pcs, std::nullopt, {"7", "118", "0", "", ""}});
    const auto r = cn::save_products_note(in, a.owner);
    EXPECT_FALSE(r.ok);
    // The user gets a general message; the database's own text, "disk full", isn't passed on.
    EXPECT_EQ(r.error, "The note could not be saved. Nothing was changed.");
    EXPECT_TRUE(notes().empty());
    EXPECT_EQ(audit_entries(), 0);
    // The number goes back with the transaction, so a failed save leaves no gap in the series.
    EXPECT_EQ(cn::next_cn_number("Credit Note", company), "CN0001");
}

TEST_F(ProductsNote, CreditNotesBringStockInAndDebitNotesTakeItOutPerWarehouse) {
    // The line's choice of warehouse counts only with this setting on, and the back room below
    // depends on it.
    exec_sql("UPDATE invoicesettings SET warehouse_enabled = 1 WHERE company_id = ?", {company});
    const qint64 back_room = *add_record<Warehouse>([&](Warehouse& w) {
                                  w.name = "Back Room";
                                  w.is_active = true;
                                  w.company_id = company;
                              }).id;
    // Stock is measured before the notes and compared by difference, so the checks don't depend on
    // how the opening quantity is set up.
    const double before = batchsystem::get_product_stock(soap, company);
    const double main_before = batchsystem::get_product_stock(soap, company, main_wh);

    auto credit = note("Credit Note", "Supplier");  // whatever the party, a credit note brings goods in
    credit.lines = {{soap, pcs, back_room, {"5", "118", "0", "", ""}}};
    ASSERT_TRUE(cn::save_products_note(credit, a.owner).ok);
    auto debit = note("Debit Note", "Customer");
    debit.lines = {{soap, box, std::nullopt, {"1", "1416", "0", "", ""}}};  // no choice: the default warehouse
    const auto d = cn::save_products_note(debit, a.owner);
    ASSERT_TRUE(d.ok);

    // The box is converted to pieces before it moves stock. With 100 at the start this gives 100 +
    // 5 - 12 = 93, where an unconverted box would leave 104.
    EXPECT_DOUBLE_EQ(batchsystem::get_product_stock(soap, company), before + 5 - 12);
    EXPECT_DOUBLE_EQ(batchsystem::get_product_stock(soap, company, back_room), 5.0);
    // The credit note went to the back room, so the default warehouse shows only the 12 pieces of
    // the debit note.
    EXPECT_DOUBLE_EQ(batchsystem::get_product_stock(soap, company, main_wh), main_before - 12);

    // Editing the debit note down to 2 PCS moves the stock with its new lines.
    debit.cn_id = d.id;
    // This replaces the box line, so its 12 pieces must come back before 2 go out: 100 + 5 - 2 =
    // 103. If the old line still counted, the result would be 91.
    debit.lines = {{soap, pcs, std::nullopt, {"2", "118", "0", "", ""}}};
    ASSERT_TRUE(cn::save_products_note(debit, a.owner).ok);
    EXPECT_DOUBLE_EQ(batchsystem::get_product_stock(soap, company), before + 5 - 2);
}
