// The users and roles pages driven through their dialogs: refusals shown in the dialog with nothing
// stored, a salesman's cloud account made on save, the permission grid's rules.
#include "core/admin/roles.h"
#include "core/db/database.h"
#include "fakes/fake_firestore.h"
#include "support/qt_print.h"
#include "support/role_users.h"
#include "support/temp_db.h"
#include "support/views/layout_check.h"
#include "support/views/typing.h"
#include "views/admin/roles_view.h"
#include "views/admin/users_view.h"
#include "views/shell/dialogs.h"
#include "views/widgets/check_combo_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::add_role_user;
using orva::testing::seed_company;

namespace {

// Answers the page's dialog of type D with `fill`, which may press Save.
template <class D>
void answer(dialogs::Recorder& rec, std::function<void(D*)> fill) {
    // Captured by value, since the handler runs later, when the page opens its dialog, and by then
    // this function has returned. It stays installed until the next call replaces it.
    rec.on_exec = [fill](QDialog* d) {
        auto* dialog = qobject_cast<D*>(d);
        // ASSERT_NE cannot stand here, because it returns void from a lambda that must return int.
        // So the failure is recorded and the null case leaves by hand, as a rejected dialog.
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return int(QDialog::Rejected);
        fill(dialog);
        // The page receives what the script left behind: a Save that was refused never accepts the
        // dialog, so its result stays Rejected.
        return dialog->result();
    };
}

// Gives the first row whose first cell has exactly this text, or -1. Cells without an item are
// skipped, so check the result before using it as a row index.
int row_of(QTableWidget* t, const QString& first_cell) {
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, 0) && t->item(r, 0)->text() == first_cell) return r;
    return -1;
}

class UsersPageTest : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        company = seed_company();
        Session s;
        auto co = database::get<Company>(s, company.company_id);
        co->company_code = "7654321";
        database::update(s, *co);
        Zone z;
        z.name = "North";
        z.company_id = company.company_id;
        database::insert(s, z);
        s.commit();
    }
    // A member, so it is constructed with the fixture and already exists when SetUp seeds the
    // company.
    orva::testing::TempDb db;
    orva::testing::SeededCompany company;
};

}  // namespace

// One salesman is followed through add, edit and delete. Each step presses a button on the page,
// waits for the uploads to drain and then compares three places: the fake cloud, the local user
// record and the page's table. The row and uid found after the add are reused by the later steps.
TEST_F(UsersPageTest, ASalesmanAddedOnThePageGetsHisCloudAccountAndItsIdentifier) {
    UsersView page;
    page.set_user(company.owner);
    page.load_users(company.company_id);
    dialogs::Recorder rec;
    answer<UserDialog>(rec, [](UserDialog* d) {
        QTest::keyClicks(d->username_input, "ravi");
        QTest::keyClicks(d->full_name_input, "Ravi Kumar");
        QTest::keyClicks(d->email_input, "ravi@acme.in");
        // Three characters, so the first Save is refused. The dialog stays open, and typing "def"
        // after them makes "abcdef", which has exactly the six characters required.
        QTest::keyClicks(d->password_input, "abc");
        d->salesman_check->setChecked(true);
        QTest::mouseClick(d->zone_select, Qt::LeftButton);
        // The only zone the fixture adds is North, so the first box is expected to be that one;
        // the closed combo must then show its name.
        d->zone_select->boxes().first()->setChecked(true);
        d->zone_select->close_popup();
        EXPECT_EQ(d->zone_select->text(), "▾  North");
        QTest::mouseClick(d->save_btn, Qt::LeftButton);
        EXPECT_EQ(d->error_label->text(), "Password must be at least 6 characters.");
        QTest::keyClicks(d->password_input, "def");
        QTest::mouseClick(d->save_btn, Qt::LeftButton);
    });
    QTest::mouseClick(page.add_btn, Qt::LeftButton);
    // The upload finishes after the click has returned. The macro keeps the event loop running
    // until none is pending, for at most ten seconds; reading the fake cloud before that would
    // race with the upload.
    QTRY_COMPARE_WITH_TIMEOUT(page.pending_uploads(), 0, 10000);
    ASSERT_EQ(fake.accounts().size(), 1);
    // The same identifier must name the cloud account, key the salesmen document and be stored as
    // firebase_uid on the local user.
    const QString uid = fake.accounts().first().uid;
    EXPECT_EQ(fake.values("salesmen", uid)->value("zone_name"), "North");
    EXPECT_EQ(rec.shown.back().title, "Upload Successful");
    Session s;
    EXPECT_EQ(database::first<User>(s, "username = 'ravi'")->firebase_uid, uid);
    const int row = row_of(page.table, "ravi");
    ASSERT_GE(row, 0);
    EXPECT_EQ(page.table->item(row, 4)->text(), "✓");
    ASSERT_NE(page.row_button(row, "upload_btn"), nullptr);
    EXPECT_EQ(page.row_button(row, "upload_btn")->toolTip(), "Re-upload to Orva Network (sync changes)");
    // A null button means the row offers no such action: the owner, signed in here, gets no delete
    // button on his own row.
    EXPECT_EQ(page.row_button(row_of(page.table, "owner"), "delete_btn"), nullptr);

    // A new password changes the profile only, and the page says the account kept the old one.
    answer<UserDialog>(rec, [](UserDialog* d) {
        QTest::keyClicks(d->password_input, "newpass9");
        QTest::mouseClick(d->save_btn, Qt::LeftButton);
    });
    QTest::mouseClick(page.row_button(row, "edit_btn"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(page.pending_uploads(), 0, 10000);
    // Still one account: saving the edit must reuse the existing one and not sign up a second.
    EXPECT_EQ(fake.accounts().size(), 1);
    EXPECT_TRUE(rec.shown.back().text.contains("The password of the cloud account was not changed"));

    // Deleting him disables his cloud profile.
    QTest::mouseClick(page.row_button(row, "delete_btn"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(page.pending_uploads(), 0, 10000);
    // The profile document is kept and only marked as disabled, while the user's row leaves the
    // table.
    EXPECT_EQ(fake.values("salesmen", uid)->value("disabled"), true);
    EXPECT_EQ(row_of(page.table, "ravi"), -1);
}

TEST_F(UsersPageTest, AnEditorIsRefusedInTheDialogAndNothingIsStored) {
    const User editor = add_role_user(company.company_id, "editor", {{"users", {"view", "edit"}}});
    UsersView page;
    page.set_user(editor);
    page.load_users(company.company_id);
    // The role holds view and edit but not create, so adding is closed while the edit button below
    // still opens the dialog.
    EXPECT_FALSE(page.add_btn->isEnabled());
    const int owner_row = row_of(page.table, "owner");
    EXPECT_EQ(page.table->item(owner_row, 3)->text(), "Owner (Administrator)");
    dialogs::Recorder rec;
    QString shown;
    // Capturing by reference works because the script runs inside the click below, while shown is
    // still alive. The message is copied out so that it can be compared after the dialog has
    // closed.
    answer<UserDialog>(rec, [&](UserDialog* d) {
        EXPECT_FALSE(d->username_input->isEnabled());
        orva::testing::retype(d->email_input, "mine@now.in");
        QTest::mouseClick(d->save_btn, Qt::LeftButton);
        shown = d->error_label->text();
    });
    QTest::mouseClick(page.row_button(owner_row, "edit_btn"), Qt::LeftButton);
    EXPECT_EQ(shown, "Only an owner can edit an owner's account.");
    Session s;
    EXPECT_EQ(database::get<User>(s, *company.owner.id)->email, company.owner.email);
    // The refusal must come before any cloud call, so the fake has seen no request at all.
    EXPECT_TRUE(fake.requests().isEmpty());
}

// Row 0 of the grid is the "All" row and rows 1 to 42 are the modules. Columns 1 to 9 are the
// actions, starting with View, and column 10 is the row's own "All".
TEST(RolesPage, TheGridKeepsItsAllBoxesInStepAndSavesEveryModule) {
    orva::testing::TempDb db;
    const auto c = seed_company();
    RolesView page;
    page.set_user(c.owner);
    page.load_roles(c.company_id);
    dialogs::Recorder rec;
    answer<RoleDialog>(rec, [](RoleDialog* d) {
        QCheckBox* print_column = d->box(0, 5);
        print_column->setChecked(true);
        for (int r = 1; r <= 42; ++r) EXPECT_TRUE(d->box(r, 5)->isChecked());
        // Print alone is ticked in this row, and a row's All needs every action.
        EXPECT_FALSE(d->box(1, 10)->isChecked());
        d->box(14, 10)->setChecked(true);  // the whole Invoices row
        EXPECT_TRUE(d->box(14, 1)->isChecked());
        d->box(14, 1)->setChecked(false);  // one box clears its row's All and nothing else
        EXPECT_FALSE(d->box(14, 10)->isChecked());
        EXPECT_TRUE(d->box(0, 5)->isChecked());
        EXPECT_TRUE(d->box(14, 2)->isChecked());
        QTest::mouseClick(d->save_btn, Qt::LeftButton);
        EXPECT_EQ(d->error_label->text(), "Role Name is required.");
        QTest::keyClicks(d->name_input, "Printing");
        QTest::mouseClick(d->save_btn, Qt::LeftButton);
    });
    QTest::mouseClick(page.add_btn, Qt::LeftButton);
    const int row = row_of(page.table, "Printing");
    ASSERT_GE(row, 0);
    // The cell joins the actions granted on any module. Print comes from the whole column and the
    // other seven from row 14 alone; View is missing because its box there was cleared again.
    EXPECT_EQ(page.table->item(row, 1)->text(), "Create, Edit, Delete, Print, Import, Export, Download, Upload");
    Session s;
    const auto role = database::first<Role>(s, "name = 'Printing'");
    // One record is stored for each module row, including the 41 that hold nothing but Print.
    EXPECT_EQ(database::count<RolePermission>(s, "role_id = ?", {*role->id}), 42);

    // A clerk with the edit right on roles cannot widen his own role from the page.
    const User clerk = add_role_user(c.company_id, "clerk", {{"roles", {"view", "edit"}}});
    page.set_user(clerk);
    // Without an argument the page reloads the company it was given earlier, now with the clerk's
    // rights.
    page.load_roles();
    QString shown;
    answer<RoleDialog>(rec, [&](RoleDialog* d) {
        d->box(0, 1)->setChecked(true);
        QTest::mouseClick(d->save_btn, Qt::LeftButton);
        shown = d->error_label->text();
    });
    QTest::mouseClick(page.edit_button(row_of(page.table, "Clerk")), Qt::LeftButton);
    EXPECT_EQ(shown, "You cannot edit your own role.");
    // The clerk's role began with a single record, for the roles module. A save that got through
    // would have written the full grid, as the 42 above show.
    EXPECT_EQ(database::count<RolePermission>(s, "role_id = ?", {*clerk.role_id}), 1);
}

TEST(RolesPage, TheDialogShowsEveryTextWholeAtItsDefaultSize) {
    // The program's style sets the grid's titles in bold: the action columns must take their widest title.
    orva::testing::TempDb db;
    const auto c = seed_company();
    for (bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "Edit Role" : "Add Role");
        std::optional<qint64> role;
        if (editing) role = add_role_user(c.company_id, "clerk", {{"invoices", {"view", "download"}}}).role_id;
        RoleDialog dialog(role, c.company_id, *c.owner.id);
        // Styled before it is shown, so that the column widths are worked out with the bold
        // titles.
        orva::testing::apply_program_style(&dialog);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(50);
        QHeaderView* header = dialog.grid->horizontalHeader();
        for (int col = 0; col < header->count(); ++col) {
            SCOPED_TRACE(dialog.grid->horizontalHeaderItem(col)->text().toStdString());
            // The size hint is the width a title needs in the current style; a narrower section
            // would cut it off.
            EXPECT_GE(header->sectionSize(col), header->sectionSizeHint(col));
        }
        // Every column is in view, the "All" column too.
        EXPECT_EQ(dialog.grid->horizontalScrollBar()->maximum(), 0);
        const QStringList unreadable = orva::testing::unreadable_texts(&dialog);
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join('\n').toStdString();
    }
}
