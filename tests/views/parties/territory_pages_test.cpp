// The territory and customer type pages clicked through: name order, the "—" for a reference the
// file lacks, a beat keeping its copied zone, dialogs that refuse and save, and refused deletes.
#include "views/parties/areas_view.h"
#include "views/parties/beats_view.h"
#include "views/parties/customer_types_view.h"
#include "views/parties/zones_view.h"

#include "core/db/database.h"
#include "support/qt_print.h"
#include "support/records.h"
#include "support/temp_db.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::add_record;

namespace {

// Clicks through the zones, areas, beats and customer types pages on a temporary database. Tests
// put records straight into the database, then load a page and compare whole columns, which this
// helper reads from top to bottom as text. The add and delete buttons are pressed for real, while
// a Recorder collects the messages and hands each opened dialog to the test's on_exec function,
// which fills it in. Pages show what was there at the load, so records and changes have to be
// committed first.
QStringList column(QTableWidget* table, int col) {
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r) out << table->item(r, col)->text();
    return out;
}

class TerritoryPages : public orva::testing::DbTest {
protected:
    void SetUp() override {
        seeded = orva::testing::seed_company();
        company = seeded.company_id;
    }
    // Stores a record under the test's company and returns its id. The name and company are set
    // first and the extra function runs last, so it can fill further fields or override these two.
    // An empty function is skipped.
    template <class R>
    qint64 add(const QString& name, const std::function<void(R&)>& more = {}) {
        return *add_record<R>([&](R& r) {
                    r.name = name;
                    r.company_id = company;
                    if (more) more(r);
                }).id;
    }
    orva::testing::SeededCompany seeded;
    qint64 company = 0;
};

}  // namespace

TEST_F(TerritoryPages, ListsShowNamesInByteOrderAndADashForAMissingReference) {
    const qint64 north = add<Zone>("North");
    // Lower case on purpose: in byte order capitals come before small letters, so "east" sorts
    // after "South".
    add<Zone>("east");
    const qint64 south = add<Zone>("South");
    const qint64 central = add<Area>("Central", [&](Area& a) { a.zone_id = north; });
    add<Area>("Orphan", [&](Area& a) { a.zone_id = 4242; });  // written into the file directly
    add<Beat>("Monday", [&](Beat& b) {
        b.area_id = central;
        b.zone_id = north;
    });
    // The area doesn't exist but the zone does, which shows that a beat's zone is read from the
    // beat itself and not through its area.
    add<Beat>("Lost", [&](Beat& b) {
        b.area_id = 999;
        b.zone_id = south;
    });

    ZonesView zones;
    EXPECT_EQ(zones.table->rowCount(), 0);  // not loaded before it is opened
    zones.set_user(seeded.owner);
    zones.load_zones(company);
    EXPECT_EQ(column(zones.table, 0), (QStringList{"North", "South", "east"}));
    QTest::keyClicks(zones.search_input, "TH");
    // "TH" matches inside North and South whatever the case. "east" has no "th".
    EXPECT_EQ(column(zones.table, 0), (QStringList{"North", "South"}));

    AreasView areas;
    // No user is set here: the list still fills, as a missing user affects the buttons and not the
    // rows.
    areas.load_areas(company);
    // Central names North, and Orphan points at zone 4242, which isn't there, so the dash stands
    // in and the row is kept.
    EXPECT_EQ(column(areas.table, 1), (QStringList{"North", "—"}));
    // Moving the area to another zone leaves its beat's zone where it was copied.
    {
        Session s;
        s.exec("UPDATE area SET zone_id = ? WHERE id = ?", {south, central});
        s.commit();
    }
    BeatsView beats;
    beats.load_beats(company);
    EXPECT_EQ(column(beats.table, 0), (QStringList{"Lost", "Monday"}));
    EXPECT_EQ(column(beats.table, 1), (QStringList{"—", "Central"}));
    // Lost keeps South although its area is missing, and Monday keeps North although Central now
    // belongs to South.
    EXPECT_EQ(column(beats.table, 2), (QStringList{"South", "North"}));
    // Without a user every row button is disabled.
    EXPECT_FALSE(beats.edit_button(0)->isEnabled());
    EXPECT_FALSE(beats.add_btn->isEnabled());
}

// A beat can't be saved without an area, and the zone is never typed: it follows from the area
// chosen.
TEST_F(TerritoryPages, BeatDialogTakesItsAreasZoneAndRefusesWithoutAnArea) {
    const qint64 north = add<Zone>("North");
    add<Area>("Central", [&](Area& a) { a.zone_id = north; });
    BeatsView beats;
    beats.set_user(seeded.owner);
    beats.load_beats(company);
    dialogs::Recorder rec;
    QStringList errors;
    // Runs in place of the dialog's own event loop, inside the click on the add button. When that
    // click returns, the dialog is done and the page has reloaded.
    rec.on_exec = [&](QDialog* d) {
        auto* dialog = qobject_cast<BeatDialog*>(d);
        EXPECT_EQ(dialog->windowTitle(), "Add Beat");
        QTest::keyClicks(dialog->name_input, " Monday Route A ");
        // No area is chosen yet, so this save is refused and the dialog stays open for a second
        // try.
        QTest::mouseClick(dialog->save_btn, Qt::LeftButton);
        errors << dialog->error_label->text();
        dialog->parent_combo->setCurrentIndex(dialog->parent_combo->findText("Central"));
        EXPECT_EQ(dialog->zone_input->text(), "North");
        QTest::mouseClick(dialog->save_btn, Qt::LeftButton);
        return dialog->result();
    };
    QTest::mouseClick(beats.add_btn, Qt::LeftButton);
    EXPECT_EQ(errors, (QStringList{"Please select an area."}));
    // The spaces typed around the name are trimmed before it is stored.
    EXPECT_EQ(column(beats.table, 0), (QStringList{"Monday Route A"}));
    EXPECT_EQ(column(beats.table, 2), (QStringList{"North"}));
}

// A zone in use is refused with a count, and a free one is deleted only after a Yes.
TEST_F(TerritoryPages, DeletesAreRefusedWithTheCountBeforeTheQuestion) {
    const qint64 north = add<Zone>("North");
    const qint64 area = add<Area>("Central", [&](Area& a) { a.zone_id = north; });
    add<Zone>("Spare");
    ZonesView zones;
    zones.set_user(seeded.owner);
    zones.load_zones(company);
    dialogs::Recorder rec;
    // Rows are in name order: 0 is North, which Central uses, and 1 is Spare, which nothing uses.
    QTest::mouseClick(zones.delete_button(0), Qt::LeftButton);
    EXPECT_EQ(rec.texts(), (QStringList{"This zone is used by 1 area.\nUpdate those records before deleting it."}));
    rec.shown.clear();
    rec.answer_yes = false;
    QTest::mouseClick(zones.delete_button(1), Qt::LeftButton);
    EXPECT_EQ(rec.texts(), (QStringList{"Delete this zone? Areas linked to it will lose their zone."}));
    // After a No both zones must still be listed.
    EXPECT_EQ(zones.table->rowCount(), 2);
    rec.answer_yes = true;
    QTest::mouseClick(zones.delete_button(1), Qt::LeftButton);
    EXPECT_EQ(column(zones.table, 0), (QStringList{"North"}));
    Session s;
    // Deleting the spare zone leaves the area of the other one untouched.
    EXPECT_TRUE(database::get<Area>(s, area));
}

TEST_F(TerritoryPages, CustomerTypesRefuseDuplicatesAndTypesThatCustomersCarry) {
    CustomerTypesView types;
    types.set_user(seeded.owner);
    types.load_types(company);
    // These types come with the seeded company. They are not sorted by name, since Distributor
    // would then be first.
    EXPECT_EQ(column(types.table, 0), (QStringList{"Retail", "Wholesale", "Distributor"}));
    dialogs::Recorder rec;
    QStringList errors;
    rec.on_exec = [&](QDialog* d) {
        auto* dialog = qobject_cast<CustomerTypeDialog*>(d);
        // Trimming comes before the duplicate check, so "  Retail " counts as the existing
        // "Retail".
        QTest::keyClicks(dialog->name_input, "  Retail ");
        QTest::mouseClick(dialog->save_btn, Qt::LeftButton);
        errors << dialog->error_label->text();
        // The check is case-sensitive: "retail" is a different name and is accepted, which makes
        // four types.
        dialog->name_input->setText("retail");
        QTest::mouseClick(dialog->save_btn, Qt::LeftButton);
        return dialog->result();
    };
    QTest::mouseClick(types.add_btn, Qt::LeftButton);
    EXPECT_EQ(errors, (QStringList{"A customer type with this name already exists."}));
    EXPECT_EQ(types.table->rowCount(), 4);

    add_record<Customer>([&](Customer& c) {
        c.name = "Shop";
        // A customer holds its type as text and not as an id, so the use check compares names.
        c.customer_type = "Retail";
        c.company_id = company;
    });
    QTest::mouseClick(types.delete_button(0), Qt::LeftButton);
    // One message in total: the add dialog went through on_exec and is not counted among the shown
    // ones.
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "Cannot Delete");
    EXPECT_EQ(rec.shown[0].text, "\"Retail\" is used by one or more customers.\nReassign them before deleting this type.");
    QTest::mouseClick(types.delete_button(1), Qt::LeftButton);  // no question for a free type
    // Wholesale in row 1 is gone. The others keep their order, with the added type at the end.
    EXPECT_EQ(column(types.table, 0), (QStringList{"Retail", "Distributor", "retail"}));
}
