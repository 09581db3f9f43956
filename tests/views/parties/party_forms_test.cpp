// The customer and supplier forms typed into and clicked: what a save stores, its refusals, the beat
// switch (also as the workspace hands it over), and the partner lookup against the loopback store.
#include "views/parties/customer_form_view.h"
#include "views/parties/supplier_form_view.h"
#include "views/shell/workspace_view.h"

#include "core/db/database.h"
#include "fakes/fake_firestore.h"
#include "support/qt_print.h"
#include "support/records.h"
#include "support/temp_db.h"
#include "support/views/typing.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::add_record;

namespace {

// Sends real key events, so length limits and change signals act as they do for a user. An empty
// text just leaves the field cleared.
void type(QLineEdit* edit, const QString& text) {
    edit->clear();
    QTest::keyClicks(edit, text);
}

class PartyForms : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        first = orva::testing::seed_company("owner", "First Traders");
        second = orva::testing::seed_company("owner2", "Second Traders");
        // Zone, area and beat are stored in this order because each needs the id of the one
        // before. Only the first company gets them.
        zone = *add_record<Zone>([&](Zone& z) { z.name = "North"; z.company_id = first.company_id; }).id;
        area = *add_record<Area>([&](Area& a) { a.name = "Central"; a.zone_id = zone; a.company_id = first.company_id; }).id;
        beat = *add_record<Beat>([&](Beat& b) {
                   b.name = "Monday";
                   b.area_id = area;
                   b.zone_id = zone;
                   b.company_id = first.company_id;
               }).id;
        // Set by hand because no workspace hands over the signed-in user here; without one, a save
        // is refused.
        customer_form.current_user = first.owner;
        supplier_form.current_user = first.owner;
        // Shown, so clicks land where a user's would.
        for (QWidget* w : {static_cast<QWidget*>(&customer_form), static_cast<QWidget*>(&supplier_form)}) {
            w->resize(900, 900);
            w->show();
        }
    }
    // Returns the newest customer of the first company. At least one must be stored, since the
    // result is used without a check.
    Customer stored_customer() {
        Session s;
        return *database::first<Customer>(s, "company_id = ?", {first.company_id}, "id DESC");
    }
    // Stands before the forms because members are built in this order and destroyed in reverse, so
    // the database is there for as long as the forms are.
    orva::testing::TempDb db;
    orva::testing::SeededCompany first, second;
    qint64 zone = 0, area = 0, beat = 0;
    CustomerFormView customer_form;
    SupplierFormView supplier_form;
};

}  // namespace

TEST_F(PartyForms, CustomerTypedAndSavedLoadsBackTheSameWay) {
    customer_form.set_beat_route_enabled(true);
    // No id means a new customer. The form then starts on Dr, while the supplier form starts on
    // Cr.
    customer_form.load_customer(std::nullopt, first.company_id);
    EXPECT_EQ(customer_form.title_label->text(), "Add Customer");
    EXPECT_TRUE(customer_form.dr_radio->isChecked());
    type(customer_form.name_input, "  Ravi Stores ");
    type(customer_form.phone_input, "98450 11111");
    customer_form.type_combo->setCurrentIndex(customer_form.type_combo->findText("Wholesale"));
    // One entry carries both values: "18 - Assam" is stored as the state Assam and the code 18.
    customer_form.state_combo->setCurrentIndex(customer_form.state_combo->findText("18 - Assam"));
    EXPECT_EQ(customer_form.state_code_input->text(), "18");
    // The beat decides the other two fields: its area and zone are filled in from the stored
    // records.
    customer_form.beat_combo->setCurrentIndex(customer_form.beat_combo->findText("Monday"));
    EXPECT_EQ(customer_form.area_input->text(), "Central");
    EXPECT_EQ(customer_form.zone_input->text(), "North");
    QTest::mouseClick(customer_form.cr_radio, Qt::LeftButton);
    // The radio button alone gives the sign. Cr with -1234.5 is stored as -1234.5; multiplying the
    // typed minus by the sign of Cr would have given +1234.5.
    type(customer_form.amount_input, "-1234.5");
    // Must exist before the click, because a spy counts only what is emitted after it was made.
    QSignalSpy saved(&customer_form, &CustomerFormView::save_success);
    QTest::mouseClick(customer_form.save_btn, Qt::LeftButton);
    ASSERT_EQ(saved.count(), 1) << customer_form.error_label->text().toStdString();

    const Customer c = stored_customer();
    EXPECT_EQ(c.name, "Ravi Stores");
    EXPECT_EQ(c.customer_type, "Wholesale");
    EXPECT_TRUE(c.customer_type_id);
    EXPECT_EQ(c.state, "Assam");
    EXPECT_EQ(c.state_code, "18");
    EXPECT_EQ(c.opening_balance, -1234.5);
    EXPECT_EQ(c.beat_id, beat);
    {
        Session s;
        const auto entry = database::first<AuditLog>(s, "module = 'Customers'", {});
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->username, "owner");
    }

    customer_form.load_customer(*c.id, first.company_id);
    EXPECT_EQ(customer_form.title_label->text(), "Edit Customer");
    EXPECT_EQ(customer_form.save_btn->text(), "Save Changes");
    // The stored -1234.5 is split again on loading: the amount appears without a sign and with two
    // decimals, and Cr carries the minus. Saving unchanged therefore keeps the balance.
    EXPECT_EQ(customer_form.amount_input->text(), "1234.50");
    EXPECT_TRUE(customer_form.cr_radio->isChecked());
    EXPECT_EQ(customer_form.state_combo->currentText(), "18 - Assam");
    EXPECT_EQ(customer_form.type_combo->currentText(), "Wholesale");
    EXPECT_EQ(customer_form.beat_combo->currentText(), "Monday");
    // Text typed over the beat that names no beat stores none; the beat's name typed picks it.
    customer_form.beat_combo->setEditText("Mon");
    QTest::mouseClick(customer_form.save_btn, Qt::LeftButton);
    EXPECT_FALSE(stored_customer().beat_id);
    customer_form.load_customer(*c.id, first.company_id);
    // Setting the edit text does not move the box's current index, so the save has to go by the
    // text. Here the beat was empty after the reload, and the typed name alone brings it back.
    customer_form.beat_combo->setEditText("Monday");
    QTest::mouseClick(customer_form.save_btn, Qt::LeftButton);
    EXPECT_EQ(stored_customer().beat_id, beat);
    // Another company's form finds no such customer and stays cleared.
    customer_form.load_customer(*c.id, second.company_id);
    // The id exists but belongs to the first company; the load looks at both, so no foreign data
    // reaches the fields.
    EXPECT_EQ(customer_form.name_input->text(), "");
}

TEST_F(PartyForms, RefusedSavesShowTheirSentenceAndStoreNothing) {
    struct Case {
        const char* name;
        const char* amount;
        const char* state;
        const char* message;
    };
    // Each row breaks one rule and keeps the others: a name of spaces is empty once trimmed, "12
    // rupees" is not a number, and 18 belongs to Assam, not to Delhi.
    const Case cases[] = {
        {"   ", "0", "", "Customer Name is required."},
        {"Shop", "12 rupees", "", "Opening balance must be a number."},
        {"Shop", "0", "18 - Delhi", "State code and name do not match the state list."},
    };
    for (const Case& c : cases) {
        // Loading an empty form clears what the previous row typed, so each message comes from its
        // own row.
        customer_form.load_customer(std::nullopt, first.company_id);
        type(customer_form.name_input, c.name);
        type(customer_form.amount_input, c.amount);
        customer_form.state_combo->setEditText(c.state);
        QSignalSpy saved(&customer_form, &CustomerFormView::save_success);
        QTest::mouseClick(customer_form.save_btn, Qt::LeftButton);
        EXPECT_EQ(saved.count(), 0) << c.message;
        EXPECT_EQ(customer_form.error_label->text(), c.message);
        EXPECT_FALSE(customer_form.error_label->isHidden());
    }
    // Typing the Delhi entry by hand stores Delhi with its code.
    customer_form.load_customer(std::nullopt, first.company_id);
    type(customer_form.name_input, "Shop");
    customer_form.state_combo->setEditText("07 - Delhi");
    QTest::mouseClick(customer_form.save_btn, Qt::LeftButton);
    // The code is kept as text; as a number it would lose its leading zero.
    EXPECT_EQ(stored_customer().state_code, "07");
    Session s;
    // The one customer is the Delhi shop just saved, so the three refused saves left nothing
    // behind.
    EXPECT_EQ(database::count<Customer>(s, "company_id = ?", {first.company_id}), 1);
}

TEST_F(PartyForms, BeatSwitchOffClearsTheBeatAndFollowsTheSignedInCompany) {
    // Stored directly and not through the form, so the customer has a beat before the switch is
    // turned off.
    const qint64 id = *add_record<Customer>([&](Customer& c) {
                           c.name = "Shop";
                           c.beat_id = beat;
                           c.company_id = first.company_id;
                       }).id;
    customer_form.set_beat_route_enabled(false);
    customer_form.load_customer(id, first.company_id);
    EXPECT_TRUE(customer_form.beat_row->isHidden());
    EXPECT_EQ(customer_form.beat_combo->currentText(), "Monday");  // selected even while hidden
    QTest::mouseClick(customer_form.save_btn, Qt::LeftButton);
    // The hidden box still had Monday selected, so the switch, not the selection, decides what a
    // save stores.
    EXPECT_FALSE(stored_customer().beat_id);

    // The workspace reads the switch of each signed-in user's company.
    {
        Session s;
        // One statement sets opposite values: 1 for the second company and 0 for all others. It is
        // committed before the workspace reads it through a session of its own.
        s.exec("UPDATE invoicesettings SET beat_route_enabled = CASE company_id WHEN ? THEN 1 ELSE 0 END", {second.company_id});
        s.commit();
    }
    WorkspaceView w;
    w.set_user(second.owner);
    EXPECT_TRUE(w.customer_form_view->beat_route_enabled());
    EXPECT_TRUE(w.zone_act->isVisible());
    // The same workspace takes the next user, so the values of the second company must be replaced
    // and not kept.
    w.set_user(first.owner);
    EXPECT_FALSE(w.customer_form_view->beat_route_enabled());
    EXPECT_FALSE(w.beat_act->isVisible());
}

TEST_F(PartyForms, SupplierDefaultsToCreditAndWritesNoAudit) {
    supplier_form.load_supplier(std::nullopt, first.company_id);
    EXPECT_TRUE(supplier_form.cr_radio->isChecked());
    EXPECT_EQ(supplier_form.title_label->text(), "Add Supplier");
    type(supplier_form.name_input, "Mill");
    type(supplier_form.amount_input, "2500");
    QTest::mouseClick(supplier_form.dr_radio, Qt::LeftButton);
    type(supplier_form.code_input, "1234567");  // typed, never fetched
    QTest::mouseClick(supplier_form.save_btn, Qt::LeftButton);
    Session s;
    const auto mill = database::first<Supplier>(s, "company_id = ?", {first.company_id});
    ASSERT_TRUE(mill);
    // The signs are the reverse of the customer's: for a supplier Cr is positive, so 2500 with Dr
    // is stored as -2500.
    EXPECT_EQ(mill->opening_balance, -2500.0);
    EXPECT_EQ(mill->orva_code, "1234567");
    // Saving a customer writes an audit entry, as the first test shows; saving a supplier writes
    // none.
    EXPECT_EQ(database::count<AuditLog>(s, "module = 'Suppliers'", {}), 0);
    supplier_form.load_supplier(*mill->id, first.company_id);
    EXPECT_TRUE(supplier_form.dr_radio->isChecked());
    EXPECT_EQ(supplier_form.amount_input->text(), "2500.00");
    // The text comes from the stored code alone; nothing was looked up for it.
    EXPECT_EQ(supplier_form.status_label->text(), "✅  Linked to Orva company code 1234567");
    // Without the edit right the save is refused.
    supplier_form.current_user = std::nullopt;
    // The form still holds a supplier that was saved before, so only the missing user can be the
    // reason for the refusal.
    QTest::mouseClick(supplier_form.save_btn, Qt::LeftButton);
    EXPECT_EQ(supplier_form.error_label->text(), "Please sign in again to make this change.");
}

TEST_F(PartyForms, PartnerLookupAnswersWithThePagesTexts) {
    // The profile has neither a phone nor a country on purpose; the checks at the end show how
    // each gap is handled.
    fake.seed("company_codes", "3847291",
              {{"company_name", "Acme Foods"}, {"mobile", "99999 00000"}, {"state", "Karnataka"}, {"city", "Mysuru"},
               {"registration_id", "REG-1"}});
    // Shortens the time limits to a twentieth, so a limit of 10 seconds would end after half a
    // second and the time-out row does not hold up the run.
    firebase::set_timeout_scale_for_tests(0.05);
    struct Case {
        const char* what;
        const char* code;
        std::function<void()> arrange;
        QString status;
        // False where the code is refused on the page itself: no request is sent, so there is no
        // signal to wait for.
        bool waits;
    };
    const Case cases[] = {
        {"empty", "", [] {}, "⚠  Please enter a 7-digit Orva company code.", false},
        {"five digits", "12345", [] {}, "⚠  Code must be exactly 7 digits.", false},
        {"a letter", "12345a7", [] {}, "⚠  Code must be exactly 7 digits.", false},
        {"not found", "1111111", [] {}, "❌  No company found with code '1111111'. Check the code and try again.", true},
        {"time-out", "3847291", [this] { fake.fail(orva::testing::FakeFirestore::Failure::NoAnswer); },
         "❌  Firebase request timed out. Please try again.", true},
        {"no connection", "3847291",
         [] { firebase::set_firebase_settings(orva::testing::FakeFirestore::unreachable_settings()); },
         "❌  No internet connection. Please check your network.", true},
    };
    for (const Case& c : cases) {
        customer_form.load_customer(std::nullopt, first.company_id);
        // Stands in the name field to show that a failed lookup leaves typed data alone.
        type(customer_form.name_input, "Typed");
        c.arrange();
        QSignalSpy done(&customer_form, &CustomerFormView::lookup_done);
        type(customer_form.code_input, c.code);
        // Return in the code field starts the lookup just as the button does; the button is
        // clicked further down.
        QTest::keyClick(customer_form.code_input, Qt::Key_Return);
        if (c.waits) {
            // The form is locked while the answer is awaited, so it cannot overwrite something
            // typed in the meantime.
            EXPECT_FALSE(customer_form.fetch_btn->isEnabled()) << c.what;
            EXPECT_EQ(customer_form.fetch_btn->text(), "  Fetching...");
            EXPECT_FALSE(customer_form.name_input->isEnabled()) << c.what;
            ASSERT_TRUE(done.wait(15000)) << c.what;
        }
        EXPECT_EQ(customer_form.status_label->text(), c.status) << c.what;
        EXPECT_EQ(customer_form.name_input->text(), "Typed") << c.what;
        EXPECT_TRUE(customer_form.fetch_btn->isEnabled()) << c.what;
        EXPECT_EQ(customer_form.fetch_btn->text(), "  Fetch");
        // Both are needed to undo a row: this lifts the set failure, and the install that follows
        // points the lookup back at the fake after the unreachable settings.
        fake.clear_failures();
        fake.install();
    }
    EXPECT_EQ(customer_form.code_input->maxLength(), 7);

    customer_form.load_customer(std::nullopt, first.company_id);
    // A country is put in first, so the empty field afterwards shows that the lookup cleared it
    // and did not merely leave it.
    customer_form.country_input->setText("Nepal");
    QSignalSpy done(&customer_form, &CustomerFormView::lookup_done);
    type(customer_form.code_input, "3847291");
    QTest::mouseClick(customer_form.fetch_btn, Qt::LeftButton);
    ASSERT_TRUE(done.wait(15000));
    EXPECT_EQ(customer_form.status_label->text(), "✅  Fetched: Acme Foods  —  Reg: REG-1");
    EXPECT_EQ(customer_form.name_input->text(), "Acme Foods");
    EXPECT_EQ(customer_form.phone_input->text(), "99999 00000");  // the mobile number, no phone of its own
    EXPECT_EQ(customer_form.country_input->text(), "");           // the profile has none
    // The profile names only the state; the matching list entry adds the code 29.
    EXPECT_EQ(customer_form.state_combo->currentText(), "29 - Karnataka");
    EXPECT_EQ(customer_form.state_code_input->text(), "29");
    QTest::mouseClick(customer_form.save_btn, Qt::LeftButton);
    // An empty country is stored as India, although the field itself stayed empty.
    EXPECT_EQ(stored_customer().country, "India");
    EXPECT_EQ(stored_customer().orva_code, "3847291");
}

TEST_F(PartyForms, ALookupAnswerAfterAReloadIsDropped) {
    fake.seed("company_codes", "3847291", {{"company_name", "Acme Foods"}});
    // Without an answer the lookup stays open until its time limit, which leaves time to reload
    // the form while it is running.
    fake.fail(orva::testing::FakeFirestore::Failure::NoAnswer);
    firebase::set_timeout_scale_for_tests(0.05);
    customer_form.load_customer(std::nullopt, first.company_id);
    QSignalSpy done(&customer_form, &CustomerFormView::lookup_done);
    type(customer_form.code_input, "3847291");
    QTest::mouseClick(customer_form.fetch_btn, Qt::LeftButton);
    ASSERT_TRUE(customer_form.lookup_running());
    customer_form.load_customer(std::nullopt, first.company_id);  // the user moved on
    // The reload unlocks the form at once and does not wait for the old lookup to end.
    EXPECT_TRUE(customer_form.name_input->isEnabled());
    type(customer_form.name_input, "Mine");
    // The signal comes for a dropped answer too, so the test can wait for the real end and then
    // check that neither the status nor the name was touched.
    ASSERT_TRUE(done.wait(15000));
    EXPECT_EQ(customer_form.status_label->text(), "");
    EXPECT_EQ(customer_form.name_input->text(), "Mine");
    EXPECT_TRUE(customer_form.fetch_btn->isEnabled());

    // Leaving the page drops the answer too; the form is usable when it is shown again.
    type(customer_form.code_input, "3847291");
    QTest::mouseClick(customer_form.fetch_btn, Qt::LeftButton);
    ASSERT_TRUE(customer_form.lookup_running());
    customer_form.hide();
    // Hiding the page releases the form straight away, while the second lookup is still open; its
    // end comes only with the next signal.
    EXPECT_TRUE(customer_form.fetch_btn->isEnabled());
    ASSERT_TRUE(done.wait(15000));
    customer_form.show();
    EXPECT_EQ(customer_form.name_input->text(), "Mine");
    EXPECT_EQ(customer_form.status_label->text(), "");
}

// The address box is a several-line field, but Tab leaves it for the next field as on every other field
// of the form, and puts no tab character into the stored address.
TEST_F(PartyForms, TabMovesThroughTheAddressBoxWithoutTypingIntoIt) {
    customer_form.load_customer(std::nullopt, first.company_id);
    supplier_form.load_supplier(std::nullopt, first.company_id);
    for (PartyFormPage* form : std::initializer_list<PartyFormPage*>{&customer_form, &supplier_form}) {
        // Tab moves the focus only in the active window, so each form is brought to the front in
        // turn and hidden again at the end of its round.
        orva::testing::show_active(form);
        form->email_input->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->email_input, Qt::Key_Tab);
        ASSERT_EQ(form->focusWidget(), form->address_input);
        QTest::keyClicks(form->address_input, "12 MG Road");
        QTest::keyClick(form->address_input, Qt::Key_Tab);
        EXPECT_EQ(form->focusWidget(), form->city_input);
        EXPECT_EQ(form->address_input->toPlainText(), "12 MG Road");
        // Going back must reach the address box as well, so the order holds in both directions.
        QTest::keyClick(form->city_input, Qt::Key_Backtab);
        EXPECT_EQ(form->focusWidget(), form->address_input);
        form->hide();
    }
}

// The customer's type stands beside the name and the beat row under the state: Tab reaches them in
// that place, not after the buttons. With the beat route off, Tab passes over the hidden row.
TEST_F(PartyForms, TabReachesTheCustomersTypeAndBeatWhereTheyStand) {
    customer_form.load_customer(std::nullopt, first.company_id);
    orva::testing::show_active(&customer_form);
    // The same form goes from on to off, so the second round also shows that the switch takes the
    // row out of an order already in use.
    for (const bool beats : {true, false}) {
        customer_form.set_beat_route_enabled(beats);
        std::vector<QWidget*> expected{customer_form.name_input,    customer_form.type_combo,
                                       customer_form.phone_input,   customer_form.email_input,
                                       customer_form.address_input, customer_form.city_input,
                                       customer_form.pin_input,     customer_form.country_input,
                                       customer_form.state_combo,   customer_form.state_code_input};
        // The beat fields belong between the state code and the GSTIN, so they are added before
        // the last two: 15 fields with the beat route, 12 without.
        if (beats) expected.insert(expected.end(), {customer_form.beat_combo, customer_form.area_input, customer_form.zone_input});
        expected.insert(expected.end(), {customer_form.gstin_input, customer_form.pan_input});
        customer_form.name_input->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> reached;
        for (size_t i = 0; i < expected.size(); ++i) {
            QWidget* at = customer_form.focusWidget();
            // An editable box holds the focus in its edit line.
            if (at && qobject_cast<QComboBox*>(at->parentWidget())) at = at->parentWidget();
            reached.push_back(at);
            // The key goes to the widget that really has the focus, which may be the inner edit
            // line, and not to the box noted above.
            QTest::keyClick(customer_form.focusWidget(), Qt::Key_Tab);
        }
        // Whole lists are compared, so a skipped field, a wrong place or a focus that stands still
        // all show up.
        EXPECT_EQ(reached, expected) << "beat route " << beats;
    }
}
