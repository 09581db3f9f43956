// The party forms' rules: signed opening balances, the state field, and the saves with their rights,
// company scope, beat switch and audit entry.
#include "core/parties/party_form.h"

#include "core/db/database.h"
#include "support/records.h"
#include "support/temp_db.h"

#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace orva;
using namespace orva::parties;
using orva::testing::add_record;
using orva::testing::DbTest;
using orva::testing::seed_company;

// The amount gives only the size; the stored sign is plus when the chosen side is the party's
// usual one and minus otherwise. "2500" on Dr is stored as -2500 for a supplier, whose usual side
// is Cr. Empty text counts as zero, while text that is not a finite number is refused with no
// value.
TEST(PartyBalance, SignFollowsTheChosenSideAndTheKindOfParty) {
    struct Case {
        const char* text;
        Side chosen;
        Side usual;
        std::optional<double> stored;
    };
    const Case cases[] = {
        {"1234.5", Side::Cr, Side::Dr, -1234.5},  // customer, credit
        {"-500", Side::Dr, Side::Dr, 500.0},       // the typed sign is ignored
        {" 250 ", Side::Dr, Side::Dr, 250.0},
        {"", Side::Cr, Side::Dr, 0.0},
        {"0", Side::Cr, Side::Dr, 0.0},
        {"2500", Side::Cr, Side::Cr, 2500.0},  // supplier, the usual payable
        {"2500", Side::Dr, Side::Cr, -2500.0},
        {"1,000.25", Side::Dr, Side::Cr, std::nullopt},  // a comma is never part of a number
        {"abc", Side::Dr, Side::Dr, std::nullopt},
        {"12x", Side::Cr, Side::Cr, std::nullopt},
        {"inf", Side::Dr, Side::Dr, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = signed_balance(c.text, c.chosen, c.usual);
        EXPECT_EQ(got, c.stored) << c.text;
        // Negative zero equals zero, so the comparison above cannot tell them apart. Negating "0"
        // for a Cr choice against a usual Dr would produce it.
        if (got && *got == 0.0) { EXPECT_FALSE(std::signbit(*got)) << c.text; }
    }
    struct Shown {
        double stored;
        Side usual;
        const char* amount;
        Side side;
    };
    // The way back from storage to the form: the sign becomes a side and the amount is shown
    // without it, to two decimals. With a usual side of Dr, -1234.5 shows as "1234.50" on Cr. Zero
    // has no sign to go by and shows the usual side, and 99.999 rounds up to "100.00".
    const Shown shown[] = {{-1234.5, Side::Dr, "1234.50", Side::Cr}, {0.0, Side::Dr, "0.00", Side::Dr},
                           {0.0, Side::Cr, "0.00", Side::Cr},        {-2500, Side::Cr, "2500.00", Side::Dr},
                           {99.999, Side::Dr, "100.00", Side::Dr}};
    for (const Shown& s : shown) {
        const BalanceView v = balance_view(s.stored, s.usual);
        EXPECT_EQ(v.amount, s.amount) << s.stored;
        EXPECT_EQ(v.side, s.side) << s.stored;
    }
}

TEST(PartyState, FieldTextGivesStateAndCode) {
    struct Case {
        QString text;
        QString state;  // null: no value
        QString code;
        QString error;
    };
    // Text with a separator must pair a code with its own state, so an empty code as in " - Assam"
    // is an error although the bare name is accepted. An error leaves both state and code empty,
    // so a caller never gets half a value.
    const Case cases[] = {
        {"18 - Assam", "Assam", "18", {}},
        {"07 - Delhi", "Delhi", "07", {}},                       // typed by hand, never picked
        {" 27 -  Maharashtra ", "Maharashtra", "27", {}},       // parts are trimmed
        {"18 - Delhi", {}, {}, STATE_MISMATCH},                 // a code of another state
        {"99 - Atlantis", {}, {}, STATE_MISMATCH},
        {" - Assam", {}, {}, STATE_MISMATCH},
        {"Assam", "Assam", "18", {}},                           // a bare name takes its own code
        {"Atlantis", "Atlantis", {}, {}},                       // not in the table: no code
        {BLANK_STATE, {}, {}, {}},
        {"", {}, {}, {}},
    };
    for (const Case& c : cases) {
        const StateValue v = state_from_field(c.text);
        EXPECT_EQ(v.error, c.error) << c.text.toStdString();
        EXPECT_EQ(v.state, c.state) << c.text.toStdString();
        // QString treats null and empty as equal, so the check above would pass for either; "no
        // value" has to be a null string.
        EXPECT_EQ(v.state.isNull(), c.state.isNull()) << c.text.toStdString();
        EXPECT_EQ(v.state_code, c.code) << c.text.toStdString();
    }
    EXPECT_EQ(state_display("Assam"), std::make_pair(QString("18 - Assam"), QString("18")));
    EXPECT_EQ(state_display("Atlantis"), std::make_pair(QString("Atlantis"), QString()));
    EXPECT_EQ(state_display(""), std::make_pair(QString(), QString()));
    EXPECT_EQ(code_of_entry("07 - Delhi"), "07");
    EXPECT_EQ(code_of_entry(BLANK_STATE), "");
}

namespace {

// Two companies let the tests try records across the company border, and the clerk is a user of
// the first company who is not an owner and whose role is given just the view right.
class PartySave : public DbTest {
protected:
    void SetUp() override {
        first = seed_company("owner", "First Traders");
        second = seed_company("owner2", "Second Traders");
        clerk = add_record<User>([&](User& u) {
            u.username = "clerk";
            u.email = "c@x.in";
            u.hashed_password = "x";
            u.full_name = "Clerk";
            u.company_id = first.company_id;
            u.is_owner = false;
            // The role is added while the user is still being filled in, because the user needs
            // the role's id.
            u.role_id = *add_record<Role>([&](Role& r) {
                              r.name = "Viewer";
                              r.company_id = first.company_id;
                              r.can_view = true;
                          }).id;
        });
    }
    // The smallest form the save accepts: a name and a zero amount. Tests change single fields
    // from here, so a refusal can be traced to the field that was changed.
    CustomerInput input(const QString& name) {
        CustomerInput in;
        in.name = name;
        in.amount_text = "0.00";
        return in;
    }
    // Counts over all companies, so entries from saves in the second company are included.
    qint64 audit_count(const QString& action) {
        Session s;
        return database::count<AuditLog>(s, "action = ? AND module = 'Customers'", {action});
    }
    orva::testing::SeededCompany first, second;
    User clerk;
};

}  // namespace

TEST_F(PartySave, CustomerStoresTrimmedFieldsMarksForUploadAndWritesTheAudit) {
    // Fixes the clock so that updated_at can be compared exactly.
    clock::set_fixed_now(QDateTime(QDate(2026, 3, 5), QTime(14, 30, 0)));
    CustomerInput in = input("  Ravi Stores ");
    in.email = "  ";
    in.phone = " 98450 ";
    in.country = " ";
    in.state_text = "29 - Karnataka";
    in.amount_text = "1234.5";
    in.side = Side::Cr;
    in.orva_code = " 1234567 ";
    const SaveResult r = save_customer(in, std::nullopt, first.company_id, first.owner);
    // Released before the first assertion: a failing ASSERT leaves the test at once and would
    // otherwise keep the fixed time for the tests that follow.
    clock::set_fixed_now({});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const Customer c = *read_customer(*r.id, first.company_id);
    EXPECT_EQ(c.name, "Ravi Stores");
    // Blank optional text is stored as null rather than as an empty string, while a blank country
    // falls back to India.
    EXPECT_TRUE(c.email.isNull());
    EXPECT_EQ(c.phone, "98450");
    EXPECT_EQ(c.country, "India");
    EXPECT_EQ(c.state, "Karnataka");
    EXPECT_EQ(c.state_code, "29");
    // Credit is not a customer's usual side, so 1234.5 is stored as negative.
    EXPECT_EQ(c.opening_balance, -1234.5);
    EXPECT_EQ(c.orva_code, "1234567");
    EXPECT_FALSE(c.orva_uploaded);
    EXPECT_EQ(c.updated_at, QDateTime(QDate(2026, 3, 5), QTime(14, 30, 0)));
    Session s;
    const auto entry = database::first<AuditLog>(s, "module = 'Customers'", {});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->action, "Create");
    EXPECT_EQ(entry->details, "Customer 'Ravi Stores' was created successfully.");
    EXPECT_EQ(entry->username, "owner");
}

TEST_F(PartySave, RefusalsStoreNothing) {
    const qint64 other = *save_customer(input("Other"), std::nullopt, second.company_id, second.owner).id;
    struct Case {
        const char* what;
        CustomerInput in;
        // Empty means create; a value means update that record.
        Id id;
        std::optional<User> user;
        QString message;
    };
    CustomerInput blank = input("   ");
    CustomerInput bad_amount = input("A");
    bad_amount.amount_text = "12 rupees";
    CustomerInput bad_state = input("A");
    bad_state.state_text = "18 - Delhi";
    const Case cases[] = {
        {"blank name", blank, std::nullopt, first.owner, "Customer Name is required."},
        {"amount", bad_amount, std::nullopt, first.owner, BALANCE_NOT_A_NUMBER},
        {"state", bad_state, std::nullopt, first.owner, STATE_MISMATCH},
        {"no create right", input("A"), std::nullopt, clerk, "You do not have permission to create customers."},
        {"no user", input("A"), std::nullopt, std::nullopt, "Please sign in again to make this change."},
        {"another company's customer", input("A"), other, first.owner, CUSTOMER_NOT_FOUND},
    };
    for (const Case& c : cases) {
        const SaveResult r = save_customer(c.in, c.id, first.company_id, c.user);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
    }
    Session s;
    EXPECT_EQ(database::count<Customer>(s, "company_id = ?", {first.company_id}), 0);
    // The refused update carried the name "A", so the old name shows that the record was not
    // touched.
    EXPECT_EQ(read_customer(other, second.company_id)->name, "Other");
    EXPECT_EQ(audit_count("Create"), 1);  // the other company's customer only
}

// Goes through one create and three updates of the same customer, each building on what the last
// one stored.
TEST_F(PartySave, BeatIsKeptOnlyWhileTheBeatRouteIsOn) {
    const qint64 beat = *add_record<Beat>([&](Beat& b) {
                            b.name = "Monday";
                            b.company_id = first.company_id;
                        }).id;
    const qint64 foreign_beat = *add_record<Beat>([&](Beat& b) {
                                    b.name = "Elsewhere";
                                    b.company_id = second.company_id;
                                }).id;
    CustomerInput in = input("A");
    in.beat_id = beat;
    in.beat_route_enabled = true;
    const qint64 id = *save_customer(in, std::nullopt, first.company_id, first.owner).id;
    EXPECT_EQ(read_customer(id, first.company_id)->beat_id, beat);
    in.beat_id = foreign_beat;
    // A beat of another company does not refuse the save; the customer is stored without a beat.
    ASSERT_TRUE(save_customer(in, id, first.company_id, first.owner).ok);
    EXPECT_FALSE(read_customer(id, first.company_id)->beat_id);
    // Gives the customer its beat again, so that the switch below has something to remove. The
    // input still names the beat then, which shows that the switch alone decides.
    in.beat_id = beat;
    ASSERT_TRUE(save_customer(in, id, first.company_id, first.owner).ok);
    in.beat_route_enabled = false;  // switched off: a customer that had a beat loses it
    ASSERT_TRUE(save_customer(in, id, first.company_id, first.owner).ok);
    EXPECT_FALSE(read_customer(id, first.company_id)->beat_id);
    // The two updates that dropped the beat are counted along with the one that set it.
    EXPECT_EQ(audit_count("Update"), 3);
}

// The usual side of a supplier is Cr, the opposite of a customer, so 2500 on Dr is stored as -2500
// and the same amount on Cr as 2500.
TEST_F(PartySave, SupplierUsesTheCreditSideAndWritesNoAudit) {
    PartyInput in;
    in.name = "Mill";
    in.amount_text = "2500";
    in.side = Side::Dr;
    const SaveResult r = save_supplier(in, std::nullopt, first.company_id, first.owner);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(read_supplier(*r.id, first.company_id)->opening_balance, -2500.0);
    in.side = Side::Cr;
    ASSERT_TRUE(save_supplier(in, r.id, first.company_id, first.owner).ok);
    EXPECT_EQ(read_supplier(*r.id, first.company_id)->opening_balance, 2500.0);
    // Within the company the missing right is reported; an owner of the other company is told that
    // the supplier does not exist.
    EXPECT_EQ(save_supplier(in, r.id, first.company_id, clerk).message, "You do not have permission to edit suppliers.");
    EXPECT_EQ(save_supplier(in, r.id, second.company_id, second.owner).message, SUPPLIER_NOT_FOUND);
    in.name = " ";
    EXPECT_EQ(save_supplier(in, std::nullopt, first.company_id, first.owner).message, "Supplier Name is required.");
    Session s;
    // Checked last, so that it covers the create, the update and the refusals above.
    EXPECT_EQ(database::count<AuditLog>(s, "module = 'Suppliers'", {}), 0);
}

TEST_F(PartySave, LookupsAreInNameOrderWithTheBeatsOwnZone) {
    auto zone = [&](const char* n) {
        return *add_record<Zone>([&](Zone& z) {
                    z.name = n;
                    z.company_id = first.company_id;
                }).id;
    };
    const qint64 north = zone("North"), south = zone("South");
    const qint64 area = *add_record<Area>([&](Area& a) {
                            a.name = "Central";
                            a.zone_id = north;
                            a.company_id = first.company_id;
                        }).id;
    add_record<Beat>([&](Beat& b) {
        b.name = "tuesday";
        b.area_id = area;
        // The beat's own zone differs from its area's zone, North, so the result shows which of
        // the two the lookup reads.
        b.zone_id = south;  // copied when the area was still in the south
        b.company_id = first.company_id;
    });
    add_record<Beat>([&](Beat& b) {
        b.name = "Wednesday";
        // No area has this id. The beat must still be listed, with an empty area name, and not
        // fall out of the result.
        b.area_id = 999;
        b.company_id = first.company_id;
    });
    const CustomerLookups l = customer_lookups(first.company_id);
    ASSERT_EQ(l.beats.size(), 2u);
    // "W" is 87 and "t" is 116 in byte order, so Wednesday comes before tuesday; an order that
    // ignored case would turn them round.
    EXPECT_EQ(l.beats[0].name, "Wednesday");  // byte order: capitals first
    EXPECT_EQ(l.beats[0].area, "");
    EXPECT_EQ(l.beats[1].area, "Central");
    EXPECT_EQ(l.beats[1].zone, "South");
    QStringList types;
    for (const auto& t : l.types) types << t.name;
    // The test adds no customer types itself, so these names are there without being entered, and
    // they too come in name order.
    EXPECT_EQ(types, (QStringList{"Distributor", "Retail", "Wholesale"}));
}
