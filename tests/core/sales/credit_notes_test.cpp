// Notes by amount: numbering within the company's series, the figures and their texts, and the save.
#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/sales/credit_notes.h"
#include "support/role_users.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using namespace orva::database;
using orva::testing::DbTest;
namespace cn = orva::credit_notes;

namespace {

// The row is committed in a session of its own, so the sessions opened later by the save and the
// checks can read it. insert fills in the id on the object, which is why it can be returned after
// the commit. An empty state_code is stored as given, and the note then counts as one within the
// company's state.
qint64 add_customer(qint64 company, const QString& name, const QString& state_code) {
    Session s;
    Customer c;
    c.name = name;
    c.state_code = state_code;
    c.company_id = company;
    insert(s, c);
    s.commit();
    return *c.id;
}

qint64 add_supplier(qint64 company, const QString& name) {
    Session s;
    Supplier p;
    p.name = name;
    p.company_id = company;
    insert(s, p);
    s.commit();
    return *p.id;
}

void set_company_state(qint64 company, const QString& state) {
    Session s;
    // Changes the state of a company that is already seeded. The save compares this state with the
    // customer's code to choose between CGST/SGST and IGST.
    s.exec(QStringLiteral("UPDATE company SET state = ? WHERE id = ?"), {state, company});
    s.commit();
}

// Sets both TCS switches and the rate in one statement. It is an UPDATE, so it relies on the
// seeding having made the settings row: for a company without one it would change nothing and
// raise no error.
void set_tcs(qint64 company, bool enabled, bool for_notes, double pct) {
    Session s;
    s.exec(QStringLiteral("UPDATE invoicesettings SET tcs_enabled = ?, tcs_cn_dn_enabled = ?, tcs_percentage = ? WHERE company_id = ?"),
           {enabled ? 1 : 0, for_notes ? 1 : 0, pct, company});
    s.commit();
}

// Builds a new customer note that would save as it stands, for a test to alter. The amount is
// passed as text because the save does the parsing. cn_id and tcs_text are left alone, and
// party_type is fixed to Customer, so a test with a supplier's id must change that field too.
cn::AmountNoteInput note_for(qint64 company, qint64 party, const QString& amount, double pct,
                             const QString& type = QStringLiteral("Credit Note")) {
    cn::AmountNoteInput in;
    in.company_id = company;
    in.voucher_type = type;
    in.party_type = QStringLiteral("Customer");
    in.party_id = party;
    in.party_name = QStringLiteral("Asha Stores");
    in.date = QDate(2026, 12, 26);
    in.gst_percentage = pct;
    in.amount_text = amount;
    return in;
}

}  // namespace

TEST(AmountNoteFigures, WorkedCasesAddUpToThePaisa) {
    // tcs_pct is the automatic rate and typed_tcs the amount used when there is no rate: with 25
    // typed and no rate the TCS is 25.
    struct Case {
        double amount, pct;
        bool intra;
        std::optional<double> tcs_pct;
        double typed_tcs;
        double tax, cgst, sgst, igst, tcs, net;
        const char* breakdown;
    };
    // TCS is taken on the amount with its tax: 1000 at 5% gives 50, 0.1% of 1050 is 1.05, and the
    // net is 1051.05. Where the tax is an odd number of paise, SGST holds the extra one, as 0.03
    // splits into 0.01 and 0.02.
    const Case cases[] = {
        // The two halves add up to the tax: 0.07 + 0.08 = 0.15.
        {3.00, 5, true, std::nullopt, 0, 0.15, 0.07, 0.08, 0, 0, 3.15, "CGST 2.5%: \u20b90.07   +   SGST 2.5%: \u20b90.08"},
        {1000, 5, true, 0.1, 0, 50, 25, 25, 0, 1.05, 1051.05,
         "CGST 2.5%: \u20b925.00   +   SGST 2.5%: \u20b925.00   TCS (0.1%): \u20b91.05"},
        {1000, 18, false, std::nullopt, 25, 180, 0, 0, 180, 25, 1205, "IGST 18%: \u20b9180.00   TCS: \u20b925.00"},
        {500, 0, true, std::nullopt, 0, 0, 0, 0, 0, 0, 500, "No GST"},
        {0.60, 5, true, std::nullopt, 0, 0.03, 0.01, 0.02, 0, 0, 0.63, "CGST 2.5%: \u20b90.01   +   SGST 2.5%: \u20b90.02"},
    };
    for (const Case& c : cases) {
        // The rows share the same EXPECT lines, so the breakdown text tells which row failed.
        SCOPED_TRACE(c.breakdown);
        const auto f = cn::amount_figures(c.amount, c.pct, c.intra, c.tcs_pct, c.typed_tcs);
        EXPECT_DOUBLE_EQ(f.tax, c.tax);
        EXPECT_DOUBLE_EQ(f.cgst, c.cgst);
        EXPECT_DOUBLE_EQ(f.sgst, c.sgst);
        EXPECT_DOUBLE_EQ(f.igst, c.igst);
        EXPECT_DOUBLE_EQ(f.tcs, c.tcs);
        EXPECT_DOUBLE_EQ(f.net, c.net);
        // The label of the TCS part depends on where it came from: "TCS (0.1%)" for a rate and
        // plain "TCS" for a typed amount.
        EXPECT_EQ(cn::breakdown_text(c.pct, c.intra, f, c.tcs_pct), QString::fromUtf8(c.breakdown));
    }
    EXPECT_EQ(cn::net_text(1051.05), QStringLiteral("Net Amount:  \u20b91,051.05"));
    // A whole number keeps one decimal, while 0.075 keeps its three digits and is not rounded to
    // paise.
    EXPECT_EQ(cn::shortest_decimal(18), "18.0");
    EXPECT_EQ(cn::shortest_decimal(0.075), "0.075");
}

TEST(AmountNoteFigures, IntraStateRule) {
    // A missing code on either side counts as the same state, and blanks around a code are
    // ignored. It takes two different codes, such as 27 and 29, to make the sale inter-state.
    EXPECT_TRUE(cn::is_intra_state("", "29"));
    EXPECT_TRUE(cn::is_intra_state("29", ""));
    EXPECT_TRUE(cn::is_intra_state(" 29", "29 "));
    EXPECT_FALSE(cn::is_intra_state("27", "29"));
}

TEST_F(DbTest, NoteNumbersNeverComeBackAndStayWithinTheCompany) {
    const auto a = orva::testing::seed_company("asha", "Asha Traders");
    const auto b = orva::testing::seed_company("bala", "Bala Traders");
    const qint64 cust = add_customer(a.company_id, "Asha Stores", "");
    // Asking for the next number does not reserve it: the first save below still gets CN0001.
    EXPECT_EQ(cn::next_cn_number("Credit Note", a.company_id), "CN0001");
    QStringList numbers;
    for (int i = 0; i < 3; ++i) {
        const auto r = cn::save_amount_note(note_for(a.company_id, cust, "100", 0), a.owner);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        numbers << r.number;
    }
    EXPECT_EQ(numbers, (QStringList{"CN0001", "CN0002", "CN0003"}));
    {
        Session s;
        // Removing the middle note leaves two rows, so numbering by row count would hand out
        // CN0003 a second time. The next number has to follow the highest one used, which gives
        // CN0004.
        s.exec(QStringLiteral("DELETE FROM creditnote WHERE cn_number = 'CN0002'"));
        s.commit();
    }
    EXPECT_EQ(cn::next_cn_number("Credit Note", a.company_id), "CN0004");
    // A debit note keeps its own series; another company starts at 1.
    EXPECT_EQ(cn::next_cn_number("Debit Note", a.company_id), "DN0001");
    EXPECT_EQ(cn::next_cn_number("Credit Note", b.company_id), "CN0001");
    // A credit note turned into a debit note keeps its number, and still holds the credit series' place.
    {
        Session s;
        // After this change CN0001 is the one row still typed as a credit note. Looking at
        // voucher_type alone would give CN0002, which was used before.
        s.exec(QStringLiteral("UPDATE creditnote SET voucher_type = 'Debit Note' WHERE cn_number = 'CN0003'"));
        s.commit();
    }
    EXPECT_EQ(cn::next_cn_number("Credit Note", a.company_id), "CN0004");
}

TEST_F(DbTest, SavedNoteStoresItsFiguresAndAuditEntry) {
    const auto a = orva::testing::seed_company();
    // The company holds a state name and the customers hold codes, so the save has to match
    // Karnataka with 29 before it can compare them.
    set_company_state(a.company_id, "Karnataka");
    set_tcs(a.company_id, true, true, 0.1);
    const qint64 same_state = add_customer(a.company_id, "Asha Stores", "29");
    const qint64 other_state = add_customer(a.company_id, "Bala Stores", "27");

    // The blanks around the amount must not make it invalid.
    auto r = cn::save_amount_note(note_for(a.company_id, same_state, " 1000 ", 5), a.owner);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    Session s;
    auto n = get_in_company<CreditNote>(s, *r.id, a.company_id);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->note_type, "Amount");
    EXPECT_EQ(n->tax_type, "CGST_SGST");
    EXPECT_DOUBLE_EQ(n->tax_amount, 50.0);
    EXPECT_DOUBLE_EQ(n->cgst + n->sgst, 50.0);
    EXPECT_DOUBLE_EQ(n->tcs_amount, 1.05);
    EXPECT_DOUBLE_EQ(n->net_amount, 1051.05);
    EXPECT_EQ(n->cn_date.date(), QDate(2026, 12, 26));
    // Newest entry first, so the one read belongs to the note just saved.
    auto log = first<AuditLog>(s, QStringLiteral("module = 'Credit Notes'"), {}, QStringLiteral("id DESC"));
    ASSERT_TRUE(log);
    EXPECT_EQ(log->username, a.owner.username);
    EXPECT_EQ(log->details, QStringLiteral("Credit/Debit Note 'CN0001' (Amount, Total: \u20b91051.05) was created successfully."));

    // Only one of the two TCS switches: no TCS; another state: IGST.
    set_tcs(a.company_id, true, false, 0.1);
    // Code 27 differs from the company's 29, so the whole tax of 50 goes to IGST. With TCS off for
    // notes the net is 1000 + 50.
    r = cn::save_amount_note(note_for(a.company_id, other_state, "1000", 5), a.owner);
    ASSERT_TRUE(r.ok);
    n = get_in_company<CreditNote>(s, *r.id, a.company_id);
    EXPECT_EQ(n->tax_type, "IGST");
    EXPECT_DOUBLE_EQ(n->igst, 50.0);
    EXPECT_DOUBLE_EQ(n->cgst, 0.0);
    EXPECT_DOUBLE_EQ(n->tcs_amount, 0.0);
    EXPECT_DOUBLE_EQ(n->net_amount, 1050.0);
}

TEST_F(DbTest, RefusedNotesStoreNothing) {
    const auto a = orva::testing::seed_company("asha", "Asha Traders");
    const auto b = orva::testing::seed_company("bala", "Bala Traders");
    const qint64 cust = add_customer(a.company_id, "Asha Stores", "");
    const qint64 foreign = add_customer(b.company_id, "Foreign Stores", "");
    const qint64 supplier = add_supplier(a.company_id, "Chetan Supplies");
    // The clerk may view credit notes but not create them, which is the case the permission row
    // needs.
    const User clerk = orva::testing::add_role_user(a.company_id, "clerk", {{"credit_notes", {"view"}}});

    struct Case {
        cn::AmountNoteInput in;
        std::optional<User> user;
        const char* error;
    };
    auto supplier_note = note_for(a.company_id, supplier, "100", 0);
    // The party type has to change with the id, so that the supplier is looked up among suppliers
    // and the check reached is the one on the typed TCS.
    supplier_note.party_type = "Supplier";
    supplier_note.tcs_text = "abc";
    auto no_party = note_for(a.company_id, cust, "100", 0);
    no_party.party_id.reset();
    auto gone = note_for(a.company_id, cust, "100", 0);
    // An id makes the input an edit, and no note has this one.
    gone.cn_id = 999;
    // A row spoils one thing in a note that would otherwise save, so its error shows which check
    // stopped it. Another company's customer gets the same message as no party at all.
    const Case cases[] = {
        {note_for(a.company_id, cust, "abc", 5), a.owner, "Invalid amount."},
        {note_for(a.company_id, cust, "0.00", 5), a.owner, "Amount must be greater than zero."},
        {note_for(a.company_id, cust, "-3", 5), a.owner, "Amount must be greater than zero."},
        {no_party, a.owner, "Please select a party."},
        {note_for(a.company_id, foreign, "100", 5), a.owner, "Please select a party."},
        {supplier_note, a.owner, "Invalid TCS amount."},
        {note_for(a.company_id, cust, "100", 5), clerk, "You do not have permission to create notes."},
        {gone, a.owner, "Record not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const auto r = cn::save_amount_note(c.in, c.user);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QString::fromUtf8(c.error));
    }
    Session s;
    // Counts notes of both companies, so a note stored under the wrong one would show up as well.
    EXPECT_EQ(count<CreditNote>(s), 0);
}

TEST_F(DbTest, AnEditKeepsNumberAndTypeAndTakesTheNewFigures) {
    const auto a = orva::testing::seed_company();
    const qint64 supplier = add_supplier(a.company_id, "Chetan Supplies");
    auto in = note_for(a.company_id, supplier, "200", 18);
    in.party_type = "Supplier";
    in.tcs_text = "25";
    in.narration = "  short supply  ";
    auto r = cn::save_amount_note(in, a.owner);
    ASSERT_TRUE(r.ok);
    // With the id set, the same input now edits the stored note instead of adding one.
    in.cn_id = r.id;
    in.voucher_type = "Debit Note";
    in.amount_text = "300";
    // A narration of blanks alone is stored as null, not as an empty text.
    in.narration = "   ";
    r = cn::save_amount_note(in, a.owner);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    Session s;
    const auto n = get_in_company<CreditNote>(s, *r.id, a.company_id);
    // The number was given at the first save and stays CN0001, although the voucher type is now
    // Debit Note.
    EXPECT_EQ(n->cn_number, "CN0001");
    EXPECT_EQ(n->voucher_type, "Debit Note");
    // 18% of the new 300 is 54, and the typed TCS of 25 is added as it is.
    EXPECT_DOUBLE_EQ(n->net_amount, 300 + 54 + 25);
    EXPECT_TRUE(n->narration.isNull());
    EXPECT_EQ(count<CreditNote>(s), 1);
}
