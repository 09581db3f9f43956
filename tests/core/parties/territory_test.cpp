// Zones, areas and beats: name order, the names they refer to, the zone a beat copies, and deletes
// refused while records still use a level. Customer types' unique names and their delete rule.
#include "core/parties/customer_types.h"
#include "core/parties/territory.h"

#include "core/db/database.h"
#include "support/records.h"
#include "support/temp_db.h"

#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace orva;
using namespace orva::territory;
using masters::DeleteStatus;
using orva::testing::add_record;
using orva::testing::DbTest;
using orva::testing::seed_company;

namespace {

// Each test starts with two companies. The helpers work in the first one unless told otherwise,
// and the second serves to show that entries do not cross over.
class Territory : public DbTest {
protected:
    void SetUp() override {
        company = seed_company().company_id;
        other = seed_company("owner2", "Other").company_id;
    }
    // Creates an entry and returns its id. The parent is a zone for an area and an area for a
    // beat; a zone has none. Leaving in at 0 means the fixture's own company. A refused save is
    // reported with its message and gives 0, and the test goes on.
    qint64 save(Level level, const QString& name, Id parent = std::nullopt, qint64 in = 0) {
        const auto r = save_entry(level, std::nullopt, in ? in : company, name, parent, orva::testing::owner_of(in ? in : company));
        EXPECT_TRUE(r.saved) << r.error.toStdString();
        return r.id.value_or(0);
    }
    // Runs the company's list through the search filter and keeps the order, so a comparison
    // checks both what was found and how it was sorted.
    QStringList names(Level level, const QString& search = {}) {
        QStringList out;
        for (const Entry& e : filter_entries(list_level(level, company), search)) out << e.name;
        return out;
    }
    qint64 company = 0, other = 0;
};

}  // namespace

TEST_F(Territory, ListsInByteOrderAndSearchIgnoresCase) {
    for (const char* n : {"east", "North", "Éclair", "West", "central"}) save(Level::Zone, n);
    save(Level::Zone, "Hidden", std::nullopt, other);
    // Capitals sort before small letters in byte order, so West comes before central. The É begins
    // with a byte above the ASCII range in UTF-8 and therefore comes last. The other company's
    // zone is absent.
    EXPECT_EQ(names(Level::Zone), (QStringList{"North", "West", "central", "east", "Éclair"}));
    // The search text is trimmed before it is compared, and it may match anywhere in the name, as
    // the single letter below shows.
    EXPECT_EQ(names(Level::Zone, "  EA "), (QStringList{"east"}));
    EXPECT_EQ(names(Level::Zone, "t"), (QStringList{"North", "West", "central", "east"}));
    // Ignoring case has to work for accented letters too, which a comparison limited to ASCII
    // would miss.
    EXPECT_EQ(names(Level::Zone, "éc"), (QStringList{"Éclair"}));
}

TEST_F(Territory, ReferencesShowTheirNamesAndAMissingOneShowsNone) {
    const qint64 north = save(Level::Zone, "North"), south = save(Level::Zone, "South");
    const qint64 central = save(Level::Area, "Central", north);
    const qint64 monday = save(Level::Beat, "Monday", central);
    // An orphan written into the file directly: an area whose zone is not there.
    add_record<Area>([&](Area& a) {
        a.name = "Orphan";
        a.zone_id = 4242;
        a.company_id = company;
    });
    const auto areas = list_level(Level::Area, company);
    ASSERT_EQ(areas.size(), 2u);
    // The areas come in name order, Central before Orphan. The orphan stays in the list with an
    // empty zone name; joining in a way that drops unmatched rows would hide it.
    EXPECT_EQ(areas[0].zone, "North");
    EXPECT_EQ(areas[1].zone, "");

    // The beat copied the area's zone at its save; moving the area later leaves the beat's zone.
    ASSERT_TRUE(save_entry(Level::Area, central, company, "Central", south, orva::testing::owner_of(company)).saved);
    auto beat = list_level(Level::Beat, company).at(0);
    EXPECT_EQ(beat.id, monday);
    EXPECT_EQ(beat.area, "Central");
    // The area is in South by now, yet the beat still shows North, because its zone is a copy and
    // not looked up through the area.
    EXPECT_EQ(beat.zone, "North");
    // Saved again, it takes the area's zone as it now stands.
    ASSERT_TRUE(save_entry(Level::Beat, monday, company, "Monday", central, orva::testing::owner_of(company)).saved);
    EXPECT_EQ(list_level(Level::Beat, company).at(0).zone, "South");
    // This goes through the area itself and so gives the zone that a beat saved now would copy.
    EXPECT_EQ(zone_of_area(central, company).zone_name, "South");
    // An area without a zone gives its beats none.
    const qint64 loose = *add_record<Area>([&](Area& a) {
                             a.name = "Loose";
                             a.company_id = company;
                         }).id;
    // The area was written directly because save_entry refuses an area without a zone. The beat's
    // save accepts it and leaves the zone unset instead of failing.
    const qint64 tuesday = save(Level::Beat, "Tuesday", loose);
    EXPECT_FALSE(read_entry(Level::Beat, tuesday, company)->zone_id);
}

TEST_F(Territory, SavesCheckNameAndParentInTheCompany) {
    const qint64 north = save(Level::Zone, "North");
    // This zone exists but belongs to the other company, so it must be refused as a parent just
    // like one that is not there.
    const qint64 foreign_zone = save(Level::Zone, "Theirs", std::nullopt, other);
    const qint64 area = save(Level::Area, "Central", north);
    // Each case breaks a single rule and is otherwise valid, so the expected error can have just
    // one cause.
    struct Case {
        Level level;
        QString name;
        Id parent;
        QString error;
    };
    const Case cases[] = {
        {Level::Zone, "  ", std::nullopt, ZONE_NAME_REQUIRED},
        {Level::Area, "", north, AREA_NAME_REQUIRED},
        {Level::Beat, " ", area, BEAT_NAME_REQUIRED},
        {Level::Area, "A", std::nullopt, SELECT_ZONE},
        {Level::Area, "A", foreign_zone, SELECT_ZONE},
        {Level::Area, "A", 4242, SELECT_ZONE},  // a zone deleted meanwhile
        {Level::Beat, "B", std::nullopt, SELECT_AREA},
    };
    for (const Case& c : cases) EXPECT_EQ(save_entry(c.level, std::nullopt, company, c.name, c.parent, orva::testing::owner_of(company)).error, c.error);
    // Changing an entry by its id is bound to the company as well: another company's zone is
    // reported as gone and is not renamed.
    EXPECT_EQ(save_entry(Level::Zone, foreign_zone, company, "Mine", std::nullopt, orva::testing::owner_of(company)).error, masters::RECORD_GONE);
    // Duplicate names are accepted.
    save(Level::Zone, "North");
    EXPECT_EQ(names(Level::Zone), (QStringList{"North", "North"}));
}

TEST_F(Territory, DeletesAreRefusedWhileUsedAndCountTheUsers) {
    // One zone holds one area, which holds two beats. Each level is in use by the one below it,
    // and the beats are used by the customer and the user added next.
    const qint64 north = save(Level::Zone, "North");
    const qint64 area = save(Level::Area, "Central", north);
    const qint64 beat = save(Level::Beat, "Monday", area);
    const qint64 spare = save(Level::Beat, "Spare", area);
    add_record<Customer>([&](Customer& c) {
        c.name = "Shop";
        c.beat_id = beat;
        c.company_id = company;
    });
    add_record<User>([&](User& u) {
        u.username = "sales";
        u.email = "s@x.in";
        u.hashed_password = "x";
        u.full_name = "Sales";
        u.company_id = company;
        // The user names both beats in the list and one of them again in beat_id. That beat must
        // still count as used by 1 user, not 2.
        u.beat_ids = QStringLiteral("[%1, %2]").arg(spare).arg(beat);
        u.beat_id = spare;
    });
    struct Case {
        Level level;
        qint64 id;
        QString message;
    };
    // The zone counts its area and also the two beats carrying a copy of it, 1 + 2 = 3. When a
    // single kind of record is involved, the message names it directly without a total and
    // brackets.
    const Case cases[] = {
        {Level::Zone, north, "This zone is used by 3 records (1 area, 2 beats).\nUpdate those records before deleting it."},
        {Level::Area, area, "This area is used by 2 beats.\nUpdate those records before deleting it."},
        {Level::Beat, beat, "This beat is used by 2 records (1 customer, 1 user).\nUpdate those records before deleting it."},
        {Level::Beat, spare, "This beat is used by 1 user.\nUpdate those records before deleting it."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check_delete(c.level, c.id, company).message, c.message);
        // The delete checks for itself and does not depend on check_delete having been called
        // first. The entry must still be readable afterwards.
        const auto d = delete_entry(c.level, c.id, company, orva::testing::owner_of(company));
        EXPECT_EQ(d.status, DeleteStatus::InUse);
        EXPECT_TRUE(read_entry(c.level, c.id, company));
    }
    // Freed from the bottom up, each level goes, with an audit entry.
    {
        Session s;
        s.exec("DELETE FROM customer");
        // Removing this user frees both beats at once, as both stood in his list.
        s.exec("DELETE FROM user WHERE username = 'sales'");
        s.commit();
    }
    EXPECT_EQ(delete_entry(Level::Beat, beat, company, orva::testing::owner_of(company)).status, DeleteStatus::Deleted);
    EXPECT_EQ(delete_entry(Level::Beat, spare, company, orva::testing::owner_of(company)).status, DeleteStatus::Deleted);
    // The area can go only now that both its beats are gone, and the zone only after the area.
    EXPECT_EQ(delete_entry(Level::Area, area, company, orva::testing::owner_of(company)).status, DeleteStatus::Deleted);
    // Asked for by the other company, the zone is reported as gone and left in place; the next
    // line can still delete it.
    EXPECT_EQ(delete_entry(Level::Zone, north, other, orva::testing::owner_of(other)).status, DeleteStatus::Gone);
    EXPECT_EQ(delete_entry(Level::Zone, north, company, orva::testing::owner_of(company)).status, DeleteStatus::Deleted);
    Session s;
    const auto zone_entry = database::first<AuditLog>(s, "module = 'Zones'", {});
    ASSERT_TRUE(zone_entry);
    EXPECT_EQ(zone_entry->action, "Delete");
    EXPECT_EQ(zone_entry->details, "Zone 'North' was deleted.");
}

TEST_F(Territory, CustomerTypesAreUniqueByExactNameAndKeepTheirDeleteRule) {
    using namespace orva::customer_types;
    // The seeded company already has a type named Retail, so this first save is a duplicate. The
    // next one shows that names are trimmed before they are compared.
    EXPECT_EQ(save_type(std::nullopt, company, "Retail", orva::testing::owner_of(company)).error, DUPLICATE_NAME);
    EXPECT_EQ(save_type(std::nullopt, company, "  Retail ", orva::testing::owner_of(company)).error, DUPLICATE_NAME);
    EXPECT_EQ(save_type(std::nullopt, company, "  ", orva::testing::owner_of(company)).error, masters::NAME_REQUIRED);
    // Names differing only in case count as different types, although the search below finds both
    // with one text.
    const auto lower = save_type(std::nullopt, company, "retail", orva::testing::owner_of(company));
    ASSERT_TRUE(lower.saved);
    EXPECT_TRUE(save_type(lower.id, company, "retail", orva::testing::owner_of(company)).saved);  // its own unchanged name
    EXPECT_TRUE(save_type(std::nullopt, other, "Local", orva::testing::owner_of(other)).saved);
    QStringList found;
    for (const auto& t : list_types(company, "RET")) found << t.name;
    EXPECT_EQ(found, (QStringList{"Retail", "retail"}));
    EXPECT_TRUE(list_types(company, "%").empty());  // a literal %

    // The search matches both Retail and retail. The capital sorts first, so front() is the type
    // meant here.
    const qint64 retail = list_types(company, "Retail").front().id.value();
    add_record<Customer>([&](Customer& c) {
        c.name = "Shop";
        // The customer holds the type by its name and not by its id, which is what the delete rule
        // below looks at.
        c.customer_type = "Retail";
        c.company_id = company;
    });
    const auto refused = delete_type(retail, company, orva::testing::owner_of(company));
    EXPECT_EQ(refused.status, DeleteStatus::InUse);
    EXPECT_EQ(refused.message, "\"Retail\" is used by one or more customers.\nReassign them before deleting this type.");
    // Renamed, the type no longer carries the name the customer was saved with.
    ASSERT_TRUE(save_type(retail, company, "Retailers", orva::testing::owner_of(company)).saved);
    // No customer carries the name Retailers, so the delete goes through although the shop still
    // says Retail.
    EXPECT_EQ(delete_type(retail, company, orva::testing::owner_of(company)).status, DeleteStatus::Deleted);
    EXPECT_EQ(delete_type(retail, company, orva::testing::owner_of(company)).status, DeleteStatus::Gone);
    // Saving under the id of a deleted type is refused and does not bring the type back.
    EXPECT_EQ(save_type(retail, company, "Back", orva::testing::owner_of(company)).error, masters::RECORD_GONE);
}

TEST_F(Territory, ANewRecordNeverTakesAnIdentifierOthersStillHold) {
    // The zone saved last has the highest id. A plain SQLite row id would be given out again once
    // that row is deleted, and this test rules that out.
    const qint64 last_zone = save(Level::Zone, "West");
    // A salesman keeps the zone in his list; the delete does not look there.
    add_record<User>([&](User& u) {
        u.username = "sales";
        u.email = "s@x.in";
        u.hashed_password = "x";
        u.full_name = "Sales";
        u.company_id = company;
        u.zone_ids = QStringLiteral("[%1]").arg(last_zone);
    });
    ASSERT_EQ(delete_entry(Level::Zone, last_zone, company, orva::testing::owner_of(company)).status, DeleteStatus::Deleted);
    const qint64 next_zone = save(Level::Zone, "East");
    // If the number were reused, the salesman's list would suddenly point at East, a zone nobody
    // gave him.
    EXPECT_GT(next_zone, last_zone);

    // A renamed type that customers and schemes still name by identifier.
    using namespace orva::customer_types;
    const qint64 type = *save_type(std::nullopt, company, "Institutional", orva::testing::owner_of(company)).id;
    add_record<Scheme>([&](Scheme& sc) {
        sc.name = "Festive";
        // The scheme refers to the type by id. The delete is accepted all the same, because no
        // customer carries the type's name.
        sc.customer_type_id = type;
        sc.company_id = company;
    });
    ASSERT_EQ(delete_type(type, company, orva::testing::owner_of(company)).status, DeleteStatus::Deleted);
    // A reused id would turn the scheme made for Institutional into one for Hotels.
    EXPECT_GT(*save_type(std::nullopt, company, "Hotels", orva::testing::owner_of(company)).id, type);
}
