// The note list page over a real database: typing the search and choosing the filters, the footer,
// the four add buttons and the row signals, the rights, and bulk delete with its lines and audit.
#include "support/role_users.h"
#include "support/stored_notes.h"
#include "support/temp_db.h"
#include "views/sales/credit_notes_view.h"
#include "views/shell/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace orva;
using namespace orva::testing;
using namespace orva::views;

namespace {

// Checks the note list page over four stored notes: how search and filters narrow it, which
// signals its buttons send, what the user's rights allow and what a deletion leaves behind. SetUp
// stores the notes and keeps their ids in the order they were added, which differs from the order
// the page lists them in. A test adds further records first and then calls page(), which loads the
// list for the given user and shows it. Rows are compared through numbers(), which reads the note
// numbers from top to bottom.
class NotesPage : public DbTest {
protected:
    void SetUp() override {
        seeded = seed_company();
        company = seeded.company_id;
        // The last value decides the place in the list, highest first: 5, 3, 2, 1 gives DN0003,
        // DN0001, DN0002, CN0001. A braced list is evaluated from left to right, so ids[0] is
        // CN0001 and ids[3] is DN0003.
        ids = {add_note(company, {"CN0001", "Credit Note", "Amount", "Customer", "Metro Traders", 1000.0, 1}),
               add_note(company, {"DN0001", "Debit Note", "Products", "Supplier", "Apex Supply", 500.0, 3}),
               add_note(company, {"DN0002", "Debit Note", "Products", "Customer", "Metro Traders", 250.0, 2}),
               add_note(company, {"DN0003", "Debit Note", "Amount", "Supplier", "Apex Supply", 10.0, 5})};
    }
    std::unique_ptr<CreditNotesView> page(const std::optional<User>& user) {
        auto v = std::make_unique<CreditNotesView>();
        // The user is set before the notes are loaded, so the rows are filled with the rights
        // already known. The page is shown because isVisible is false for widgets of an unshown
        // window.
        v->set_user(user);
        v->load_notes(company);
        v->show();
        return v;
    }
    static QStringList numbers(CreditNotesView* v) {
        QStringList out;
        for (int r = 0; r < v->table->rowCount(); ++r) out << v->table->item(r, 1)->text();
        return out;
    }
    SeededCompany seeded;
    qint64 company = 0;
    QList<qint64> ids;
};

}  // namespace

TEST_F(NotesPage, TypedSearchAndChosenFiltersNarrowTheListAndFooter) {
    auto v = page(seeded.owner);
    EXPECT_EQ(numbers(v.get()), (QStringList{"DN0003", "DN0001", "DN0002", "CN0001"}));
    // The footer sums the listed notes: 1,000 + 500 + 250 + 10 = 1,760.
    EXPECT_EQ(v->footer_label->text(), "4 record(s)   Total Net: ₹1,760.00");
    // Row 3 is the credit note and row 0 a debit note, so the two type colours are both covered.
    EXPECT_EQ(v->table->item(3, 2)->foreground().color(), QColor(Qt::darkBlue));
    EXPECT_EQ(v->table->item(0, 2)->foreground().color(), QColor(Qt::darkRed));
    EXPECT_EQ(v->table->item(3, 7)->text(), "₹1,000.00");
    EXPECT_EQ(v->table->item(3, 6)->text(), "01-Mar-2025 02:30 PM");

    // The surrounding spaces and the lower case must not matter; "cn0" then fits CN0001 alone, as
    // the other numbers begin with DN.
    QTest::keyClicks(v->search_input, "  cn0  ");
    EXPECT_EQ(numbers(v.get()), QStringList{"CN0001"});
    EXPECT_EQ(v->footer_label->text(), "1 record(s)   Total Net: ₹1,000.00");

    // The search combines with the filters, so it is emptied first. Debit Note leaves three notes,
    // Products leaves DN0001 and DN0002, and Supplier leaves DN0001.
    v->search_input->clear();
    v->type_filter->setCurrentText("Debit Note");
    v->subtype_filter->setCurrentText("Products");
    v->party_filter->setCurrentText("Supplier");
    EXPECT_EQ(numbers(v.get()), QStringList{"DN0001"});
    EXPECT_EQ(v->footer_label->text(), "1 record(s)   Total Net: ₹500.00");

    v->party_filter->setCurrentText("All Parties");
    // The search also looks at the party name. Metro Traders has two notes, but CN0001 is shut out
    // by the type and subtype filters that are still set.
    QTest::keyClicks(v->search_input, "METRO");
    EXPECT_EQ(numbers(v.get()), QStringList{"DN0002"});
    // Products is still chosen and the one credit note is of subtype Amount, so nothing is left;
    // the footer then shows a zero total and not an empty text.
    v->type_filter->setCurrentText("Credit Note");
    EXPECT_EQ(v->table->rowCount(), 0);
    EXPECT_EQ(v->footer_label->text(), "0 record(s)   Total Net: ₹0.00");
}

TEST_F(NotesPage, AddButtonsAndRowButtonsEmitTheirSignals) {
    auto v = page(seeded.owner);
    QSignalSpy add(v.get(), &CreditNotesView::add_clicked);
    const std::pair<QPushButton*, QStringList> buttons[] = {{v->cn_amount_btn, {"Credit Note", "Amount"}},
                                                             {v->cn_products_btn, {"Credit Note", "Products"}},
                                                             {v->dn_amount_btn, {"Debit Note", "Amount"}},
                                                             {v->dn_products_btn, {"Debit Note", "Products"}}};
    for (const auto& [button, expected] : buttons) {
        QTest::mouseClick(button, Qt::LeftButton);
        // takeFirst needs a non-empty list. It also removes the emission, so the next button is
        // judged by its own signal.
        ASSERT_FALSE(add.isEmpty());
        const QList<QVariant> args = add.takeFirst();
        EXPECT_EQ((QStringList{args[0].toString(), args[1].toString()}), expected);
    }
    QSignalSpy edit(v.get(), &CreditNotesView::edit_clicked);
    QSignalSpy print(v.get(), &CreditNotesView::print_clicked);
    QTest::mouseClick(v->row_button(3, "edit_btn"), Qt::LeftButton);
    QTest::mouseClick(v->row_button(0, "print_btn"), Qt::LeftButton);
    ASSERT_EQ(edit.size(), 1);
    ASSERT_EQ(print.size(), 1);
    // The signals carry the note's id and not its row: row 3 is the note added first and row 0 the
    // one added last.
    EXPECT_EQ(edit[0][0].toLongLong(), ids[0]);
    EXPECT_EQ(print[0][0].toLongLong(), ids[3]);
}

TEST_F(NotesPage, WithoutTheDeleteRightNothingCanBeDeleted) {
    auto none = page(std::nullopt);
    for (QPushButton* b : {none->cn_amount_btn, none->cn_products_btn, none->dn_amount_btn, none->dn_products_btn})
        EXPECT_FALSE(b->isEnabled());
    for (const char* b : {"edit_btn", "print_btn", "delete_btn"}) EXPECT_FALSE(none->row_button(0, b)->isEnabled()) << b;

    // The role has the other rights on credit notes but not delete, so a disabled delete button
    // can come from that right alone.
    const User clerk = add_role_user(company, "clerk", {{"credit_notes", {"view", "create", "edit", "print"}}});
    auto v = page(clerk);
    EXPECT_TRUE(v->cn_amount_btn->isEnabled());
    EXPECT_TRUE(v->row_button(0, "edit_btn")->isEnabled());
    EXPECT_FALSE(v->row_button(0, "delete_btn")->isEnabled());
    EXPECT_TRUE(v->table->isColumnHidden(0));
    // The check column is hidden, so the box is ticked from code; even then the controls for bulk
    // deletion must stay away.
    v->table->item(0, 0)->setCheckState(Qt::Checked);
    EXPECT_FALSE(v->select_all_check->isVisible());
    EXPECT_FALSE(v->delete_selected_btn->isVisible());
    dialogs::Recorder rec;
    // The methods are called directly, past the disabled buttons. They must stop before asking,
    // for the recorder would answer Yes and the notes would be gone.
    v->delete_selected();
    v->delete_note(ids[0]);
    EXPECT_TRUE(rec.shown.empty());
    EXPECT_EQ(v->table->rowCount(), 4);
}

TEST_F(NotesPage, BulkDeleteTakesTheCheckedNotesWithTheirLines) {
    // The lines belong to DN0001 and DN0002, both of which are deleted below, so a line count of
    // zero shows that they go with their notes.
    add_note_line(company, ids[1]);
    add_note_line(company, ids[2]);
    auto v = page(seeded.owner);
    EXPECT_FALSE(v->table->isColumnHidden(0));
    // Rows 0 to 2 are DN0003, DN0001 and DN0002. Ticking a box brings up the bulk controls and the
    // count on the button.
    for (int r : {0, 1, 2}) v->table->item(r, 0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(v->select_all_check->isVisible());
    EXPECT_EQ(v->delete_selected_btn->text(), "Delete Selected (3)");

    dialogs::Recorder rec;
    QTest::mouseClick(v->delete_selected_btn, Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Confirm Delete");
    EXPECT_EQ(numbers(v.get()), QStringList{"CN0001"});
    EXPECT_FALSE(v->delete_selected_btn->isVisible());
    EXPECT_EQ(v->footer_label->text(), "1 record(s)   Total Net: ₹1,000.00");
    Session s;
    EXPECT_EQ(s.scalar("SELECT count(*) FROM creditnoteitem").toInt(), 0);
    // One question covers the three notes, but the audit log gets an entry for each of them under
    // the user's name.
    EXPECT_EQ(s.scalar("SELECT count(*) FROM audit_log WHERE action = 'Delete' AND module = 'Credit Notes' AND username = ?",
                       {seeded.owner.username})
                  .toInt(),
              3);

    // One row's Delete asks its own question; No keeps the note.
    rec.answer_yes = false;
    // Row 0 is now CN0001, the one note left. The recorder keeps the earlier question, so this one
    // is the second.
    QTest::mouseClick(v->row_button(0, "delete_btn"), Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 2u);
    EXPECT_EQ(rec.shown[1].text, "Delete this credit/debit note?");
    EXPECT_EQ(v->table->rowCount(), 1);
}
