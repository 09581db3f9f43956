// The note list's query over a real database: the three filters with the search, the footer's count
// and total over every match, and the delete with its lines, its audit entry and its right.
#include "core/sales/credit_note_list.h"

#include "support/role_users.h"
#include "support/stored_notes.h"
#include "support/temp_db.h"

using namespace orva;
using namespace orva::testing;

namespace {

// Each test starts with five notes in one company and a note in a second one. The last value of a
// note is its day in March 2025, and it deliberately disagrees with the insertion order for DN0001
// (day 3) and DN0002 (day 2), so a list sorted by id instead of date gives a different result.
class NoteList : public DbTest {
protected:
    void SetUp() override {
        seeded = seed_company();
        company = seeded.company_id;
        // A braced list is evaluated from left to right, so ids[0] is CN0001, ids[1] is DN0001 and
        // ids[2] is DN0002. The tests address notes by these positions, so a new note belongs at
        // the end.
        ids = {add_note(company, {"CN0001", "Credit Note", "Amount", "Customer", "Metro Traders", 1000.0, 1}),
               add_note(company, {"DN0001", "Debit Note", "Products", "Supplier", "Apex Supply", 500.0, 3}),
               add_note(company, {"DN0002", "Debit Note", "Products", "Customer", "metro traders", 250.5, 2}),
               add_note(company, {"CN0002", "Credit Note", "Products", "Supplier", "Apex Supply", 1234567.25, 4}),
               add_note(company, {"DN0003", "Debit Note", "Amount", "Supplier", "Apex Supply", 10.0, 5})};
        other = seed_company("other", "Other Co").company_id;
        // This note fits the searches "cn0" and "TRADERS" used below, so it would turn up in the
        // expected lists if the query lost its company condition.
        add_note(other, {"CN0009", "Credit Note", "Amount", "Customer", "Metro Traders", 99.0, 6});
    }
    // Reads page 1 only and keeps the order of the rows, so a comparison with an expected list
    // checks the sorting as well as the selection.
    QStringList numbers(const credit_notes::ListFilter& f, const QString& search, int per_page = 50) {
        QStringList out;
        for (const auto& r : credit_notes::list_page(company, f, search, 1, per_page).rows) out << r.cn_number;
        return out;
    }
    SeededCompany seeded;
    qint64 company = 0, other = 0;
    QList<qint64> ids;
};

}  // namespace

TEST_F(NoteList, FiltersAndSearchCombineNewestDateFirst) {
    struct Case {
        credit_notes::ListFilter filter;
        const char* search;
        QStringList expected;
    };
    // An empty filter text means no restriction. The search is trimmed ("  cn0  " finds two
    // notes), ignores case ("TRADERS" finds "metro traders") and looks at both number and party
    // name. A "%" is taken literally, so it finds nothing here instead of matching every row.
    const Case cases[] = {
        {{}, "", {"DN0003", "CN0002", "DN0001", "DN0002", "CN0001"}},
        {{"Debit Note", "Products", "Supplier"}, "", {"DN0001"}},
        {{"Debit Note", "", ""}, "", {"DN0003", "DN0001", "DN0002"}},
        {{"", "Amount", ""}, "", {"DN0003", "CN0001"}},
        {{"", "", "Customer"}, "", {"DN0002", "CN0001"}},
        {{}, "  cn0  ", {"CN0002", "CN0001"}},
        {{}, "TRADERS", {"DN0002", "CN0001"}},
        {{"Debit Note", "", ""}, "traders", {"DN0002"}},
        {{"Credit Note", "Amount", "Supplier"}, "", {}},
        {{}, "%", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(numbers(c.filter, c.search), c.expected) << c.search;
}

TEST_F(NoteList, RowsCarryTheirTextsAndTheFooterCountsEveryMatch) {
    // Three supplier notes match but a page holds two, so rows and window.total must differ. By
    // date the page is DN0003 (day 5), then CN0002 (day 4), which makes rows[1] the note of
    // 1,234,567.25.
    const auto page = credit_notes::list_page(company, {"", "", "Supplier"}, "", 1, 2);
    ASSERT_EQ(page.rows.size(), 2u);
    EXPECT_EQ(page.window.total, 3);
    EXPECT_EQ(page.rows[1].net_text, "₹1,234,567.25");
    EXPECT_EQ(page.rows[1].date_text, "04-Mar-2025 02:30 PM");
    EXPECT_EQ(page.rows[1].party_name, "Apex Supply");

    struct Case {
        credit_notes::ListFilter filter;
        const char* search;
        const char* footer;
    };
    const Case cases[] = {
        {{}, "cn0001", "1 record(s)   Total Net: ₹1,000.00"},
        {{"Credit Note", "Amount", ""}, "", "1 record(s)   Total Net: ₹1,000.00"},
        {{"", "", "Supplier"}, "", "3 record(s)   Total Net: ₹1,235,077.25"},
        {{"", "", "Customer"}, "", "2 record(s)   Total Net: ₹1,250.50"},
        {{}, "nobody", "0 record(s)   Total Net: ₹0.00"},
    };
    // list_totals takes no page, so the footer covers all matches: for the suppliers 500.00 +
    // 1,234,567.25 + 10.00 = 1,235,077.25.
    for (const Case& c : cases)
        EXPECT_EQ(credit_notes::footer_text(credit_notes::list_totals(company, c.filter, c.search)), c.footer) << c.search;
    // A credit note of 1,000.00 and a debit note of 500.00 add alike.
    EXPECT_EQ(credit_notes::footer_text({2, 1500.0}), "2 record(s)   Total Net: ₹1,500.00");
}

// A note stored before creation times were kept has an empty creation time.
TEST_F(NoteList, NoteWithoutCreationTimeShowsItsDate) {
    Session s;
    s.exec("UPDATE creditnote SET created_at = '' WHERE id = ?", {ids[0]});
    s.commit();
    const auto rows = credit_notes::list_page(company, {}, "CN0001", 1, 10).rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].date_text, "01-Mar-2025 10:00 AM");
}

TEST_F(NoteList, DeleteTakesLinesAndWritesOneAuditEntryEach) {
    add_note_line(company, ids[1]);
    add_note_line(company, ids[2]);
    const qint64 foreign = add_note(other, {"CN0010", "Credit Note", "Products", "Customer", "X", 5.0, 7});
    add_note_line(other, foreign);

    // Four ids go in and 2 comes back: the other company's note and the unknown id 999999 are
    // passed over without stopping the deletion of the rest.
    EXPECT_EQ(credit_notes::delete_notes({ids[1], ids[2], foreign, 999999}, company, seeded.owner), 2);
    Session s;
    EXPECT_EQ(s.scalar("SELECT count(*) FROM creditnoteitem WHERE cn_id IN (?, ?)", {ids[1], ids[2]}).toInt(), 0);
    EXPECT_EQ(s.scalar("SELECT count(*) FROM creditnote WHERE id = ?", {foreign}).toInt(), 1);
    EXPECT_EQ(s.scalar("SELECT count(*) FROM creditnoteitem WHERE cn_id = ?", {foreign}).toInt(), 1);
    const auto log = database::select<AuditLog>(s, "action = 'Delete' AND company_id = ?", {company});
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].module, "Credit Notes");
    EXPECT_EQ(log[0].username, seeded.owner.username);
    // The entry names the note by voucher type, number, note type and net amount, since the row
    // itself can no longer be looked up.
    EXPECT_EQ(log[0].details, "Debit Note 'DN0001' (Products, Net: ₹500.00) was deleted.");
}

TEST_F(NoteList, DeleteNeedsTheRight) {
    // The clerk holds the view, create, edit and print rights but not delete, so the refusal below
    // depends on that one right.
    const User clerk = add_role_user(company, "clerk", {{"credit_notes", {"view", "create", "edit", "print"}}});
    const User remover = add_role_user(company, "remover", {{"credit_notes", {"view", "delete"}}}, "Remover");
    EXPECT_EQ(credit_notes::delete_notes({ids[0]}, company, clerk), 0);
    // No user at all is refused like a user without the right: the result is 0 and the note stays,
    // as the next check shows.
    EXPECT_EQ(credit_notes::delete_notes({ids[0]}, company, std::nullopt), 0);
    EXPECT_EQ(numbers({}, "CN0001"), QStringList{"CN0001"});
    EXPECT_EQ(credit_notes::delete_notes({ids[0]}, company, remover), 1);
    EXPECT_TRUE(numbers({}, "CN0001").isEmpty());
}
