// The settings page driven as a user does: the gate of every tab per right, the switches reaching the
// workspace at once, the cloud registration against the fake directory, and the database move.
#include "core/admin/db_location.h"
#include "core/db/database.h"
#include "fakes/fake_firestore.h"
#include "support/qt_print.h"
#include "support/role_users.h"
#include "support/temp_db.h"
#include "views/admin/billing_features_tab.h"
#include "views/admin/company_info_tab.h"
#include "views/admin/database_location_tab.h"
#include "views/admin/orva_connect_tab.h"
#include "views/admin/prefix_settings_tab.h"
#include "views/admin/print_layout_tab.h"
#include "views/admin/settings_view.h"
#include "views/admin/tax_compliance_tab.h"
#include "views/shell/dialogs.h"
#include "views/shell/workspace_view.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::add_role_user;
using orva::testing::seed_company;
using Failure = orva::testing::FakeFirestore::Failure;

namespace {

// Drives the settings page with its tabs for company, billing, tax, print, prefixes, cloud
// registration and database location. A test gives the page a user, refreshes it for a company,
// changes widgets and presses a save button, then reads the row back through a session. A recorder
// stands in for the dialogs, supplying file paths and answers and keeping the titles and texts.
// ConnectTest adds a fake directory server for the cloud tab, and LocationTabTest replaces the
// restart and the application data folder so that a database move can run inside the test.
class SettingsViewTest : public orva::testing::DbTest {
protected:
    void SetUp() override { company = seed_company(); }
    orva::testing::SeededCompany company;
};

// What a user may press on each tab.
struct Gate {
    // The order of these fields is shared by gate_of, which fills them by position, by text_of,
    // and by the strings in the cases below. A new field must go into the same place in all of
    // them.
    bool company_name, logo, billing, tax, einvoice, print, prefixes, cloud, location;
};
Gate gate_of(SettingsView& v) {
    // The name field stands for the text inputs of the company tab. The logo is read apart from
    // it, because it needs the upload right as well.
    return {v.company_tab->inputs["name"]->isEnabled(), v.company_tab->upload_logo_btn->isEnabled(),
            v.billing_tab->save_btn->isEnabled(),        v.tax_tab->save_btn->isEnabled(),
            v.tax_tab->einvoice_check->isEnabled(),      v.print_tab->save_btn->isEnabled(),
            v.prefix_tab->save_btn->isEnabled(),         v.cloud_tab->register_btn->isEnabled(),
            v.location_tab->change_btn->isEnabled()};
}
// Turns the gate into one digit for each field, so a mismatch prints as a short string. For
// example, "101111101" means all open except the logo and the cloud registration.
std::string text_of(const Gate& g) {
    std::string s;
    for (bool b : {g.company_name, g.logo, g.billing, g.tax, g.einvoice, g.print, g.prefixes, g.cloud, g.location})
        s += b ? '1' : '0';
    return s;
}

// Opens a session of its own for each call, so it sees what has been committed by then. The
// company must exist, because the result is read without a check.
QString settings_code(qint64 company_id) {
    Session s;
    return database::get<Company>(s, company_id)->company_code;
}

}  // namespace

TEST_F(SettingsViewTest, EveryTabFollowsTheUsersSettingsRights) {
    // An eligible company, so the e-invoice switch is open to an editor.
    {
        Session s;
        Invoice i;
        i.invoice_number = "INV0001";
        i.company_id = company.company_id;
        // June 2025 falls into the Indian financial year from April 2025 to March 2026, which is
        // the last full one on the date fixed below. The subtotal of 60,000,000 is 6 crore, above
        // the 5 crore limit.
        i.invoice_date = QDateTime(QDate(2025, 6, 1), QTime(10, 0));
        i.subtotal = 60000000;
        database::insert(s, i);
        s.commit();
    }
    // Fixed so that the invoice stays in last year's turnover whenever the test is run.
    orva::clock::set_fixed_now(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    const struct {
        const char* who;
        std::optional<User> user;
        const char* gate;  // name, logo, billing, tax, e-invoice, print, prefixes, cloud, location
    } cases[] = {
        {"owner without rights on his role", [&] {
             // Takes the stored rights away from the owner's role before the page is built. The
             // gate must still be fully open, which shows that being the owner counts for more
             // than the role's rights.
             User u = company.owner;
             Session s;
             s.exec("DELETE FROM rolepermission WHERE role_id = ?", {*u.role_id});
             s.exec("UPDATE role SET can_view = 0, can_edit = 0, can_upload = 0 WHERE id = ?", {*u.role_id});
             s.commit();
             return std::optional<User>(u);
         }(),
         "111111111"},
        {"view only", add_role_user(company.company_id, "viewer", {{"settings", {"view"}}}), "000000000"},
        {"edit without upload", add_role_user(company.company_id, "editor", {{"settings", {"view", "edit"}}}, "E"), "101111101"},
        {"edit and upload", add_role_user(company.company_id, "uploader", {{"settings", {"view", "edit", "upload"}}}, "U"),
         "111111111"},
    };
    for (const auto& k : cases) {
        // A new page for each case, so no button state is carried over from the user before.
        SettingsView v;
        v.set_user(k.user);
        v.refresh(company.company_id);
        EXPECT_EQ(text_of(gate_of(v)), k.gate) << k.who;
    }
    // Without a user nothing is gated.
    SettingsView v;
    v.refresh(company.company_id);
    EXPECT_TRUE(v.billing_tab->save_btn->isEnabled());
    // The clock is shared by the process and this fixture has no TearDown of its own, so the test
    // clears it.
    orva::clock::set_fixed_now({});
}

TEST_F(SettingsViewTest, BillingSaveTellsTheWorkspaceEverySwitchAtOnce) {
    // The settings page is taken from a real workspace, so its signals reach the menu actions
    // checked below.
    WorkspaceView w;
    w.set_user(company.owner);
    SettingsView* v = w.settings_view;
    v->refresh(company.company_id);
    // Signals and dialog titles go into one list, which makes their order part of the check: the
    // three signals come before the "Saved" message.
    QStringList told;
    QObject::connect(v, &SettingsView::schemes_changed, [&](bool on) { told << QString("schemes %1").arg(on); });
    QObject::connect(v, &SettingsView::warehouse_settings_changed, [&](bool on) { told << QString("warehouses %1").arg(on); });
    QObject::connect(v, &SettingsView::beat_route_settings_changed, [&](bool on) { told << QString("beats %1").arg(on); });
    dialogs::Recorder rec;
    rec.on_show = [&](const dialogs::Shown& s) { told << s.title; };

    QTest::mouseClick(v->billing_tab->save_btn, Qt::LeftButton);  // nothing changed: told all the same
    EXPECT_EQ(told, (QStringList{"schemes 0", "warehouses 0", "beats 0", "Saved"}));
    EXPECT_FALSE(w.warehouse_act->isVisible());

    told.clear();
    // The list is addressed by position. The checks after the save show that 1 is the warehouse
    // switch, 2 the beat routes and 6 the batch system.
    v->billing_tab->switches[1]->setChecked(true);
    v->billing_tab->switches[2]->setChecked(true);
    v->billing_tab->switches[6]->setChecked(false);
    QTest::mouseClick(v->billing_tab->save_btn, Qt::LeftButton);
    EXPECT_EQ(told, (QStringList{"schemes 0", "warehouses 1", "beats 1", "Saved"}));
    EXPECT_TRUE(w.warehouse_act->isVisible());
    EXPECT_TRUE(w.zone_act->isVisible());
    // The scheme switch was not touched, so its action stays hidden while the others appear.
    EXPECT_FALSE(w.scheme_act->isVisible());
    Session s;
    const auto rec_row = database::first<InvoiceSettings>(s, "company_id = ?", {company.company_id});
    EXPECT_TRUE(rec_row->warehouse_enabled);
    EXPECT_FALSE(rec_row->batch_system_enabled);

    // A load shows what is stored, and keeps the tab that was open.
    v->switch_tab(4);
    // Changed but not saved on its own tab. Saving the print tab must not carry it along, so the
    // refresh brings the stored value back.
    v->billing_tab->switches[1]->setChecked(false);
    // A footer of nothing but blanks and line breaks is stored as null and not as an empty looking
    // text.
    v->print_tab->footer->setPlainText("   \n  ");
    QTest::mouseClick(v->print_tab->save_btn, Qt::LeftButton);
    v->refresh();
    EXPECT_TRUE(v->billing_tab->switches[1]->isChecked());
    EXPECT_EQ(v->active_tab(), 4);
    EXPECT_EQ(v->tab_buttons[4]->property("active").toString(), "true");
    EXPECT_TRUE(database::first<InvoiceSettings>(s, "company_id = ?", {company.company_id})->invoice_footer.isNull());
}

TEST_F(SettingsViewTest, PrefixesAndCountersAreSavedOrRefusedWithTheirMessage) {
    SettingsView v;
    v.set_user(company.owner);
    v.refresh(company.company_id);
    dialogs::Recorder rec;
    // A blank inside the prefix is refused, while the blanks around " sal " further down are
    // trimmed and the letters raised to "SAL".
    v.prefix_tab->prefixes[0]->setText("in v");
    QTest::mouseClick(v.prefix_tab->save_btn, Qt::LeftButton);
    EXPECT_EQ(rec.texts().last(), "'Invoice' prefix must not contain spaces.");
    // Typed key by key as a user would. Of the twelve letters, the field takes no more than ten.
    QTest::keyClicks(v.prefix_tab->prefixes[1], "ABCDEFGHIJKL");
    EXPECT_EQ(v.prefix_tab->prefixes[1]->text().size(), 10);
    v.prefix_tab->prefixes[0]->setText(" sal ");
    // One button saves both parts: the prefix goes into PrefixSettings and the next order number
    // into InvoiceSettings.
    v.prefix_tab->next_so->setValue(40);
    QTest::mouseClick(v.prefix_tab->save_btn, Qt::LeftButton);
    EXPECT_EQ(rec.texts().last(), "Prefix and Sequence settings saved successfully.");
    Session s;
    EXPECT_EQ(database::first<PrefixSettings>(s, "company_id = ?", {company.company_id})->invoice_prefix, "SAL");
    EXPECT_EQ(database::first<InvoiceSettings>(s, "company_id = ?", {company.company_id})->next_so_number, 40);
}

// Builds on the fake server's fixture and not on DbTest, so it brings its own temporary database.
// As a member, that database is ready before SetUp seeds the company.
class ConnectTest : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        // The base starts first. Leaving this call out would skip the setup of the fake server
        // that the tests rely on.
        FakeFirestoreTest::SetUp();
        company = seed_company();
    }
    orva::testing::TempDb db;
    orva::testing::SeededCompany company;
};

TEST_F(ConnectTest, ARegistrationRunsOnceUntilItReportsAndStoresWhatTheDirectoryGave) {
    SettingsView v;
    v.set_user(company.owner);
    v.refresh(company.company_id);
    OrvaConnectTab* tab = v.cloud_tab;
    dialogs::Recorder rec;
    // The write to the company codes gets no answer, so the registration has to end through its
    // timeout.
    fake.fail(Failure::NoAnswer, orva::testing::FakeFirestore::only("PATCH", "/company_codes/", 1));
    // Cuts the timeouts to a twentieth, which keeps the wait for the missing answer well within
    // the ten seconds allowed below.
    firebase::set_timeout_scale_for_tests(0.05);
    QTest::mouseClick(tab->register_btn, Qt::LeftButton);
    EXPECT_FALSE(tab->register_btn->isEnabled());
    v.refresh();  // a refresh does not open the busy button again
    EXPECT_FALSE(tab->register_btn->isEnabled());
    tab->register_company();  // a second start while the first runs does nothing
    // The button opens again when the run has reported, so this wait marks the end of the
    // background work.
    QTRY_VERIFY_WITH_TIMEOUT(tab->register_btn->isEnabled(), 10000);
    // Stops the test here if no dialog came, since back() on an empty list is undefined.
    ASSERT_FALSE(rec.shown.empty());
    EXPECT_EQ(rec.shown.back().title, "Firebase Error");
    EXPECT_EQ(tab->register_btn->text(), "  Generate Registration ID");
    // A failed registration must not leave a code on the company.
    EXPECT_TRUE(settings_code(company.company_id).isEmpty());
    EXPECT_EQ(fake.count("company_registrations"), 1);  // one attempt only

    fake.clear_failures();
    // Back to the normal timeouts before the run that is meant to succeed.
    firebase::set_timeout_scale_for_tests(1.0);
    QTest::mouseClick(tab->register_btn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(tab->register_btn->isEnabled(), 10000);
    EXPECT_EQ(rec.shown.back().title, "Registered");
    // The same seven characters must be in the company row, in the text field and as the key of
    // the directory's entry.
    const QString code = settings_code(company.company_id);
    EXPECT_EQ(code.size(), 7);
    EXPECT_EQ(tab->code_line->text(), code);
    EXPECT_TRUE(fake.contains("company_codes", code));
    EXPECT_EQ(fake.values("company_codes", code)->value("user_email"), company.owner.email);
    // The page is never shown in this test, so isVisible() would be false in any case.
    // isVisibleTo() asks whether the button would appear together with its tab.
    EXPECT_TRUE(tab->update_btn->isVisibleTo(tab));
    EXPECT_EQ(tab->register_btn->text(), "  Re-generate Registration ID");

    // The profile update sends the stored record, not what is typed on the first tab.
    {
        Session s;
        // Stores a city that differs from the text typed below, so the value sent tells which of
        // the two was used.
        s.exec("UPDATE company SET city = 'Pune' WHERE id = ?", {company.company_id});
        s.commit();
    }
    v.company_tab->inputs["city"]->setText("Typed but not saved");
    QTest::mouseClick(tab->update_btn, Qt::LeftButton);
    EXPECT_FALSE(tab->update_btn->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(tab->update_btn->isEnabled(), 10000);
    EXPECT_EQ(rec.shown.back().title, "Updated");
    EXPECT_EQ(fake.values("company_codes", code)->value("city"), "Pune");
    // From here the PATCH requests end in a server error. The update must say so and leave the
    // registration code as it was.
    fake.fail(Failure::Http500, orva::testing::FakeFirestore::only("PATCH"));
    QTest::mouseClick(tab->update_btn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(tab->update_btn->isEnabled(), 10000);
    EXPECT_EQ(rec.shown.back().title, "Update Error");
    EXPECT_EQ(settings_code(company.company_id), code);
}

TEST_F(SettingsViewTest, CompanyInfoStoresTrimmedTextsAndTheLogoOnlyWithTheUploadRight) {
    QTemporaryDir files;
    // The extension is in capitals to show that such a file is accepted as well. The format is
    // named in the save call, so the content is a PNG either way.
    const QString logo_path = files.filePath("logo.PNG");
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(logo_path, "PNG"));
    SettingsView v;
    v.set_user(company.owner);
    v.refresh(company.company_id);
    CompanyInfoTab* tab = v.company_tab;
    dialogs::Recorder rec;
    rec.open_path = logo_path;
    QTest::mouseClick(tab->upload_logo_btn, Qt::LeftButton);
    // The label shows either a text or a picture, so an empty text goes with the chosen logo being
    // on display.
    EXPECT_TRUE(tab->logo_preview->text().isEmpty());
    // An emptied country is stored as null, yet the next load fills the field with "India" as its
    // default.
    tab->inputs["country"]->clear();
    tab->inputs["gstin"]->setText("  27ABCDE1234F1Z5 ");
    // The box lists the state with its code, but the company row keeps just the name, "Assam".
    tab->state_combo->setCurrentIndex(tab->state_combo->findText("18 - Assam"));
    QTest::mouseClick(tab->save_btn, Qt::LeftButton);
    EXPECT_EQ(rec.shown.back().text, "Company information saved successfully.");
    Session s;
    auto stored = database::get<Company>(s, company.company_id);
    EXPECT_TRUE(stored->logo_base64.startsWith("data:image/png;base64,"));
    EXPECT_TRUE(stored->country.isNull());
    EXPECT_EQ(stored->gstin, "27ABCDE1234F1Z5");
    EXPECT_EQ(stored->state, "Assam");
    v.refresh();
    EXPECT_EQ(tab->inputs["country"]->text(), "India");

    // An editor without the upload right changes texts but not the logo.
    v.set_user(add_role_user(company.company_id, "editor", {{"settings", {"view", "edit"}}}));
    EXPECT_FALSE(tab->remove_logo_btn->isEnabled());
    tab->remove_logo();  // as if the disabled button were pressed: the save refuses it
    tab->inputs["city"]->setText("Guwahati");
    QTest::mouseClick(tab->save_btn, Qt::LeftButton);
    EXPECT_EQ(rec.shown.back().text, "You do not have permission to change the logo.");
    // The refusal covers the whole save: the city typed along with the logo change is not stored
    // either.
    EXPECT_TRUE(database::get<Company>(s, company.company_id)->city.isNull());
    // Loading again puts the stored logo back into the form. The next save then holds no logo
    // change and goes through with the edit right alone.
    v.refresh();
    tab->inputs["city"]->setText("Guwahati");
    QTest::mouseClick(tab->save_btn, Qt::LeftButton);
    stored = database::get<Company>(s, company.company_id);
    EXPECT_EQ(stored->city, "Guwahati");
    EXPECT_FALSE(stored->logo_base64.isEmpty());
}

TEST_F(SettingsViewTest, AnIneligibleCompanyStoresTheEInvoiceSwitchOff) {
    {
        Session s;
        // Written straight into the table to set values the page would not leave standing: the
        // switch is on without the turnover for it, and the percentage is 12.
        s.exec("UPDATE invoicesettings SET einvoice_enabled = 1, tcs_percentage = 12 WHERE company_id = ?", {company.company_id});
        s.commit();
    }
    SettingsView v;
    v.set_user(company.owner);
    v.refresh(company.company_id);
    EXPECT_FALSE(v.tax_tab->einvoice_check->isChecked());
    // Even the owner cannot open the switch, because it depends on the turnover and not on rights.
    EXPECT_FALSE(v.tax_tab->einvoice_check->isEnabled());
    EXPECT_EQ(v.tax_tab->einvoice_status->text(), "Status: Ineligible (Last year turnover is below ₹5 Crore).");
    dialogs::Recorder rec;
    // Saved without touching a field, so the differences in the row come from the page itself: the
    // switch is stored as off, and 12 is brought down to 10.
    QTest::mouseClick(v.tax_tab->save_btn, Qt::LeftButton);
    Session s;
    const auto row = database::first<InvoiceSettings>(s, "company_id = ?", {company.company_id});
    EXPECT_FALSE(row->einvoice_enabled);
    EXPECT_DOUBLE_EQ(row->tcs_percentage, 10.0);
}

TEST_F(ConnectTest, WithoutAStoredNameNothingIsSent) {
    {
        Session s;
        // Empties the stored name, which the registration needs before it may send anything.
        s.exec("UPDATE company SET name = '' WHERE id = ?", {company.company_id});
        s.commit();
    }
    SettingsView v;
    v.set_user(company.owner);
    v.refresh(company.company_id);
    dialogs::Recorder rec;
    QTest::mouseClick(v.cloud_tab->register_btn, Qt::LeftButton);
    EXPECT_EQ(rec.shown.back().title, "Required");
    // The name is checked before the first request, so the fake server must have seen no traffic
    // at all.
    EXPECT_TRUE(fake.requests().isEmpty());
}

// Prepares a database move that stays inside temporary directories. A counter takes the place of
// the restart, so the test can go on after a move and see how often one was asked for.
class LocationTabTest : public SettingsViewTest {
protected:
    void SetUp() override {
        SettingsViewTest::SetUp();
        old_local = qgetenv("LOCALAPPDATA");
        // Points the application data folder to a temporary directory, so what the program keeps
        // there does not touch the real one.
        qputenv("LOCALAPPDATA", appdata.path().toLocal8Bit());
        database::set_packaged_override(true);
        DatabaseLocationTab::restart() = [this] { ++restarts; };
    }
    // The environment variable and the packaged override belong to the whole process, so both are
    // put back for later tests.
    void TearDown() override {
        qputenv("LOCALAPPDATA", old_local);
        database::set_packaged_override(std::nullopt);
    }
    QTemporaryDir appdata, elsewhere;
    QByteArray old_local;
    int restarts = 0;
};

TEST_F(LocationTabTest, AMoveCopiesTheFileRestartsAndAFailureIsSaidAsSuch) {
    SettingsView v;
    v.set_user(company.owner);
    v.refresh(company.company_id);
    DatabaseLocationTab* tab = v.location_tab;
    EXPECT_FALSE(tab->reset_btn->isEnabled());
    dialogs::Recorder rec;

    // Choosing the file already in use ends with its own message, before any copy is made.
    rec.save_path = database::DB_FILE();
    QTest::mouseClick(tab->change_btn, Qt::LeftButton);
    EXPECT_EQ(rec.shown.back().title, "No Change");

    // The target folder does not exist, so the copy must fail. The custom path stays unset and no
    // restart is asked for, which leaves the program on its present file.
    rec.save_path = elsewhere.filePath("missing/moved.ov");
    rec.choice = QMessageBox::Yes;
    QTest::mouseClick(tab->change_btn, Qt::LeftButton);
    EXPECT_EQ(rec.shown.back().title, "Copy Failed");
    EXPECT_FALSE(database::get_custom_db_path().has_value());
    EXPECT_EQ(restarts, 0);

    // Cancelling the question must leave no file at the chosen place.
    rec.choice = QMessageBox::Cancel;
    rec.save_path = elsewhere.filePath("moved.ov");
    QTest::mouseClick(tab->change_btn, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(rec.save_path));

    rec.choice = QMessageBox::Yes;
    QTest::mouseClick(tab->change_btn, Qt::LeftButton);
    EXPECT_EQ(rec.shown.back().title, "Database Relocated");
    EXPECT_EQ(restarts, 1);
    // Opens the copy and checks it as a database, since a file that merely exists could still be
    // incomplete.
    EXPECT_EQ(db_location::integrity_of(rec.save_path), "ok");
    EXPECT_EQ(tab->path_line->text(), rec.save_path);
    EXPECT_TRUE(tab->reset_btn->isEnabled());
    EXPECT_EQ(tab->status_label->text(), "Currently using a custom database location.");

    // After the reset the default location is in use again, so the reset button has nothing left
    // to undo and closes.
    QTest::mouseClick(tab->reset_btn, Qt::LeftButton);
    EXPECT_EQ(rec.shown.back().title, "Database Reset");
    EXPECT_FALSE(tab->reset_btn->isEnabled());

    // A user without the edit right sees the path but cannot move it.
    v.set_user(add_role_user(company.company_id, "viewer", {{"settings", {"view"}}}));
    // A change of user is enough to close the button. No refresh is needed, and the path stays
    // readable.
    EXPECT_FALSE(tab->change_btn->isEnabled());
    EXPECT_FALSE(tab->path_line->text().isEmpty());
}
