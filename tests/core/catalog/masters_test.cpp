/*
 * Exercises the rules for a company's master records: names of categories, units and product
 * companies, tax rates and warehouses. A database test seeds one or two companies, which already
 * brings tax rates and a default warehouse, adds rows with the builders below, then calls the
 * save, list and delete functions and reads the result back. The builders insert records without
 * going through the save functions, so they can set up references and duplicates freely. Raw SQL
 * produces states the save functions would not leave behind, and it is committed in a block of its
 * own before the next call looks at the data.
 */
#include "core/catalog/masters.h"

#include "core/catalog/products.h"
#include "core/db/database.h"
#include "support/records.h"
#include "support/temp_db.h"

#include <functional>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::masters;
using orva::testing::add_product;
using orva::testing::add_record;
using orva::testing::DbTest;
using orva::testing::seed_company;

namespace {

// Works for any record type with name and company_id. It inserts through add_record and not
// save_name, so trimming and the blank check play no part and the name is stored as given.
template <class R>
qint64 add_named(qint64 company_id, const QString& name) {
    return *add_record<R>([&](R& r) {
                r.name = name;
                r.company_id = company_id;
            }).id;
}

// One sales invoice of the company with one line, shaped by `set`.
void add_invoice_line(qint64 company_id, const std::function<void(InvoiceItem&)>& set) {
    // The counter is static and runs on over all calls in the process, so no two invoices share a
    // number: the first is INV-1, the next INV-2, whatever the company.
    static int numbered = 0;
    // The invoice has to be stored first because its line needs the id.
    const qint64 inv = *add_record<Invoice>([&](Invoice& i) {
                            i.invoice_number = QStringLiteral("INV-%1").arg(++numbered);
                            i.company_id = company_id;
                        }).id;
    add_record<InvoiceItem>([&](InvoiceItem& l) {
        // Set before the caller's function runs, so callers fill in just the product and the unit.
        l.invoice_id = inv;
        set(l);
    });
}

// Every call uses the number PI-1. The warehouse delete test calls this twice for one company, so
// it depends on purchase invoices with equal numbers being storable.
void add_purchase_line(qint64 company_id, const std::function<void(PurchaseInvoiceItem&)>& set) {
    const qint64 pi = *add_record<PurchaseInvoice>([&](PurchaseInvoice& p) {
                           p.pi_number = QStringLiteral("PI-1");
                           p.company_id = company_id;
                       }).id;
    add_record<PurchaseInvoiceItem>([&](PurchaseInvoiceItem& l) {
        l.pi_id = pi;
        set(l);
    });
}

// Keeps the order and the duplicates of the rows, so a comparison with an expected list checks
// both as well as the names.
QStringList names(const std::vector<NamedRow>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.name;
    return out;
}

}  // namespace

// ---- name masters

TEST(MastersNames, StoredNameTrimsAndUnitsGoUpperCase) {
    // Trimming covers tabs as well as spaces. The kind decides the case: "Box" as a unit becomes
    // "BOX", while "Acme Ltd" as a product company keeps its letters. Blank input comes out as an
    // empty string.
    struct Case {
        NameKind kind;
        const char* typed;
        const char* stored;
    } cases[] = {
        {NameKind::Category, "  Soaps  ", "Soaps"},
        {NameKind::Unit, " kg ", "KG"},
        {NameKind::Unit, "Box", "BOX"},
        {NameKind::ProductCompany, "\tAcme Ltd ", "Acme Ltd"},
        {NameKind::Category, "   ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(stored_name(c.kind, c.typed), c.stored) << c.typed;
}

// Name masters may repeat within a company, unlike tax rates. The optional id chooses the
// operation: nullopt adds a record, an id renames that one.
TEST_F(DbTest, NameSaveRefusesBlankAllowsTwinsAndRenamesWithinTheCompany) {
    auto a = seed_company(QStringLiteral("asha"), QStringLiteral("Asha Stores"));
    auto b = seed_company(QStringLiteral("binu"), QStringLiteral("Binu Traders"));

    // Three spaces are trimmed to nothing before the check, so they count as a missing name.
    EXPECT_EQ(save_name(NameKind::Category, std::nullopt, a.company_id, QStringLiteral("   "), a.owner).error, NAME_REQUIRED);
    auto first = save_name(NameKind::Category, std::nullopt, a.company_id, QStringLiteral(" Soaps "), a.owner);
    auto twin = save_name(NameKind::Category, std::nullopt, a.company_id, QStringLiteral("Soaps"), a.owner);
    // Both saves must have worked before their ids are dereferenced below.
    ASSERT_TRUE(first.saved && twin.saved);
    EXPECT_NE(*first.id, *twin.id);
    // " Soaps " was stored trimmed, so the two entries look the same in the list and differ by id
    // alone.
    EXPECT_EQ(names(list_names(NameKind::Category, a.company_id)), QStringList({"Soaps", "Soaps"}));

    EXPECT_TRUE(save_name(NameKind::Category, first.id, a.company_id, QStringLiteral("Detergents"), a.owner).saved);
    EXPECT_EQ(read_name(NameKind::Category, *first.id, a.company_id), QStringLiteral("Detergents"));

    // Another company neither reads nor renames the record: to it the record does not exist.
    EXPECT_FALSE(read_name(NameKind::Category, *first.id, b.company_id));
    auto foreign = save_name(NameKind::Category, first.id, b.company_id, QStringLiteral("Stolen"), b.owner);
    EXPECT_FALSE(foreign.saved);
    EXPECT_EQ(foreign.error, RECORD_GONE);
    // The refused rename must also have left the owner's record untouched.
    EXPECT_EQ(read_name(NameKind::Category, *first.id, a.company_id), QStringLiteral("Detergents"));
}

// The search text is trimmed and compared without regard to case, and an empty text lists all
// names of the company.
TEST_F(DbTest, NameSearchIsASubstringMatchWithWildcardsTakenLiterally) {
    auto a = seed_company();
    // The names come in pairs that tell a literal match from a pattern: with "_" as a wildcard
    // "h_s" would find BathXSoap too, and with "%" as one "0%" would find "100 Cotton" too.
    for (const char* n : {"Bath_Soap", "BathXSoap", "Hair Oil", "100% Cotton", "100 Cotton", "back\\slash"})
        add_named<ProductCompany>(a.company_id, QString::fromLatin1(n));
    // The expected lists follow the order of insertion, not the alphabet: "100% Cotton" comes
    // after "Hair Oil". The C++ literal "k\\s" is the three characters k, backslash, s, so a
    // backslash has to match itself as well.
    struct Case {
        const char* search;
        QStringList found;
    } cases[] = {
        {"", {"Bath_Soap", "BathXSoap", "Hair Oil", "100% Cotton", "100 Cotton", "back\\slash"}},
        {"bath", {"Bath_Soap", "BathXSoap"}},
        {"  OIL ", {"Hair Oil"}},
        {"h_s", {"Bath_Soap"}},
        {"0%", {"100% Cotton"}},
        {"k\\s", {"back\\slash"}},
        {"nothing", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(list_names(NameKind::ProductCompany, a.company_id, c.search)), c.found) << c.search;
}

// Sets up uses of one category, one unit and one product company in several tables, then checks
// that a delete counts them by table and refuses.
TEST_F(DbTest, NameRecordsInUseCannotBeDeletedAndTheCountIsTold) {
    auto a = seed_company();
    auto other = seed_company(QStringLiteral("other"), QStringLiteral("Other Co"));
    const qint64 cat = add_named<Category>(a.company_id, QStringLiteral("Soaps"));
    const qint64 unit = add_named<Unit>(a.company_id, QStringLiteral("DOZ"));
    const qint64 maker = add_named<ProductCompany>(a.company_id, QStringLiteral("Acme"));

    // This product refers to all three records, so it alone is enough to block each delete.
    const qint64 p1 = add_product(a.company_id, [&](Product& p) {
        p.category_id = cat;
        p.base_unit_id = unit;
        p.product_company_id = maker;
    });
    add_product(a.company_id, [&](Product& p) { p.category_id = cat; });
    {
        // References held outside the product row: a further unit of a product and a scheme on a
        // category. They are committed before the deletes below count them.
        Session s;
        ProductMultiUnit mu;
        mu.product_id = p1;
        mu.unit_id = unit;
        database::insert(s, mu);
        Scheme sc;
        sc.name = QStringLiteral("Monsoon");
        sc.category_id = cat;
        sc.company_id = a.company_id;
        database::insert(s, sc);
        s.commit();
    }
    add_invoice_line(a.company_id, [&](InvoiceItem& l) {
        l.product_id = p1;
        l.unit_id = unit;
    });
    // References from another company's records do not count.
    add_product(other.company_id, [&](Product& p) { p.category_id = cat; });

    // Category: 2 products + 1 scheme = 3; the other company's product would make it 4 if it were
    // counted. Unit: 1 base unit + 1 further unit + 1 invoice line = 3. With a single use the
    // message names it directly, without a total and a breakdown in brackets.
    struct Case {
        NameKind kind;
        qint64 id;
        qint64 total;
        const char* message;
    } cases[] = {
        {NameKind::Category, cat, 3,
         "This category is used by 3 records (2 products, 1 scheme).\nUpdate those records before deleting it."},
        {NameKind::Unit, unit, 3,
         "This unit is used by 3 records (1 product, 1 further unit of a product, 1 sales invoice line).\n"
         "Update those records before deleting it."},
        {NameKind::ProductCompany, maker, 1,
         "This product company is used by 1 product.\nUpdate those records before deleting it."},
    };
    for (const auto& c : cases) {
        auto outcome = delete_name(c.kind, c.id, a.company_id, a.owner);
        EXPECT_EQ(outcome.status, DeleteStatus::InUse);
        EXPECT_EQ(outcome.usage.total(), c.total);
        EXPECT_EQ(outcome.message, c.message);
        // A refusal must leave the record readable, not just report the right status.
        EXPECT_TRUE(read_name(c.kind, c.id, a.company_id)) << c.message;
    }

    // Once nothing uses it, the record goes; a second delete finds nothing.
    {
        Session s;
        // Clears the reference in all products at once, which takes away the one use counted for
        // the product company.
        s.exec(QStringLiteral("UPDATE product SET product_company_id = NULL"));
        s.commit();
    }
    EXPECT_EQ(delete_name(NameKind::ProductCompany, maker, a.company_id, a.owner).status, DeleteStatus::Deleted);
    EXPECT_EQ(delete_name(NameKind::ProductCompany, maker, a.company_id, a.owner).status, DeleteStatus::Gone);
    // Another company cannot delete the record.
    EXPECT_EQ(delete_name(NameKind::Category, cat, other.company_id, other.owner).status, DeleteStatus::Gone);
}

// ---- tax rates

TEST(MastersTax, PercentageTexts) {
    // percentage_text writes whole numbers without decimals and others with two; 12.125 is exact
    // in binary, and the tie goes to the even digit, giving 12.12. percentage_short keeps the
    // digits needed and at least one decimal, so 18 becomes "18.0".
    struct Case {
        double pct;
        const char* text;
        const char* shortest;
    } cases[] = {
        {18.0, "18%", "18.0"}, {5.0, "5%", "5.0"},      {0.0, "0%", "0.0"},
        {2.5, "2.50%", "2.5"}, {0.25, "0.25%", "0.25"}, {12.125, "12.12%", "12.125"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percentage_text(c.pct), c.text);
        EXPECT_EQ(percentage_short(c.pct), c.shortest);
    }
}

// A name is proposed only when the present one is blank or has the automatic form "GST <number>%".
// The form is matched exactly, so "gst 5%", "IGST 12%" and a bare "GST" count as chosen by the
// user and give no proposal.
TEST(MastersTax, AutomaticNameFollowsOnlyEmptyAndGstNames) {
    EXPECT_EQ(automatic_tax_name(QString(), 12.0), QStringLiteral("GST 12%"));
    // The old name need not agree with the new percentage; its form is enough for it to be
    // replaced. The number is written as percentage_text writes it.
    EXPECT_EQ(automatic_tax_name(QStringLiteral("GST 12%"), 12.5), QStringLiteral("GST 12.50%"));
    EXPECT_EQ(automatic_tax_name(QStringLiteral("  "), 0.0), QStringLiteral("GST 0%"));
    EXPECT_FALSE(automatic_tax_name(QStringLiteral("IGST 12%"), 18.0));
    EXPECT_FALSE(automatic_tax_name(QStringLiteral("gst 5%"), 18.0));
    EXPECT_FALSE(automatic_tax_name(QStringLiteral("GST"), 18.0));
}

// The seeded company already has a "GST 18%", so the very first save here clashes.
TEST_F(DbTest, TaxRateNamesAreUniqueExactlyWithinACompany) {
    auto a = seed_company();
    auto b = seed_company(QStringLiteral("other"), QStringLiteral("Other Co"));
    const QString dup = QStringLiteral("A tax rate with this name already exists.");
    EXPECT_EQ(save_tax_rate(std::nullopt, a.company_id, QStringLiteral("GST 18%"), 18.0, a.owner).error, dup);
    // Names are trimmed before they are compared, so outer spaces do not get round the check.
    EXPECT_EQ(save_tax_rate(std::nullopt, a.company_id, QStringLiteral(" GST 18% "), 18.0, a.owner).error, dup);
    // The comparison is case-sensitive: "gst 18%" is a different name from "GST 18%".
    EXPECT_TRUE(save_tax_rate(std::nullopt, a.company_id, QStringLiteral("gst 18%"), 18.0, a.owner).saved);
    EXPECT_TRUE(save_tax_rate(std::nullopt, a.company_id, QStringLiteral("IGST 18%"), 18.0, a.owner).saved);
    EXPECT_TRUE(save_tax_rate(std::nullopt, b.company_id, QStringLiteral("IGST 18%"), 18.0, b.owner).saved);
    EXPECT_EQ(save_tax_rate(std::nullopt, a.company_id, QString(), 18.0, a.owner).error, NAME_REQUIRED);

    auto rates = list_tax_rates(a.company_id, QStringLiteral("GST 5"));
    // rates[0] is used below, so the search must have found exactly the seeded "GST 5%".
    ASSERT_EQ(rates.size(), 1u);
    // Saving a rate under its own name is no clash; renaming onto another's name is.
    EXPECT_TRUE(save_tax_rate(rates[0].id, a.company_id, QStringLiteral("GST 5%"), 5.0, a.owner).saved);
    // "GST 3%" is another seeded rate, so the rename clashes although the rate being saved keeps
    // its own percentage.
    EXPECT_EQ(save_tax_rate(rates[0].id, a.company_id, QStringLiteral("GST 3%"), 5.0, a.owner).error, dup);
}

// The added names would sort to the very front and the very end by name, so the expected list
// shows that the percentage decides: 0.25 falls between 0 and 3.
TEST_F(DbTest, TaxRatesListByPercentageWhateverTheNames) {
    auto a = seed_company();
    save_tax_rate(std::nullopt, a.company_id, QStringLiteral("Aaa quarter"), 0.25, a.owner);
    save_tax_rate(std::nullopt, a.company_id, QStringLiteral("Zzz five"), 5.0, a.owner);
    QStringList shown;
    for (const auto& r : list_tax_rates(a.company_id)) shown << r.name + '=' + percentage_text(r.percentage);
    // At 5% the seeded rate comes first. Name order and order of creation agree here, so this line
    // does not settle which of them breaks a tie.
    EXPECT_EQ(shown, QStringList({"GST 0%=0%", "Aaa quarter=0.25%", "GST 3%=3%", "GST 5%=5%", "Zzz five=5%",
                                  "GST 12%=12%", "GST 18%=18%", "GST 28%=28%"}));
}

// Use is judged by the percentage stored on products, not by the tax rate id they carry.
TEST_F(DbTest, TaxRateDeleteIsRefusedWhileProductsCarryItsPercentage) {
    auto a = seed_company();
    // Takes the first match of a substring search. "GST 18%" is also part of "IGST 18%", so the
    // ids have to be looked up before that rate is added below.
    auto rate_named = [&](const char* name) { return *list_tax_rates(a.company_id, QString::fromLatin1(name))[0].id; };
    const qint64 gst18 = rate_named("GST 18%");
    const qint64 gst0 = rate_named("GST 0%");
    const qint64 other18 = *save_tax_rate(std::nullopt, a.company_id, QStringLiteral("IGST 18%"), 18.0, a.owner).id;
    // Three products saved with the other 18% slab, and one with no slab at all (it stores 0).
    for (int i = 0; i < 3; ++i)
        add_product(a.company_id, [&](Product& p) {
            p.tax_percentage = 18.0;
            // The products point at the other rate, so the refusal for gst18 below can come only
            // from the equal percentage.
            p.tax_rate_id = other18;
        });
    add_product(a.company_id);

    // No product has gst18 as its tax_rate_id, yet all three with 18% count against it.
    auto refused = delete_tax_rate(gst18, a.company_id, a.owner);
    EXPECT_EQ(refused.status, DeleteStatus::InUse);
    EXPECT_EQ(refused.message,
              "Tax rate 18.0% is used by one or more products. 3 products carry this percentage.\n"
              "Update those products before deleting this rate.");
    // The product without a rate stores 0 and so blocks the 0% rate; the message switches to the
    // singular "1 product carries".
    EXPECT_EQ(delete_tax_rate(gst0, a.company_id, a.owner).message,
              "Tax rate 0.0% is used by one or more products. 1 product carries this percentage.\n"
              "Update those products before deleting this rate.");

    // Moved to 12%, which no product carries, the slab can go although products still carry 18%.
    ASSERT_TRUE(save_tax_rate(gst18, a.company_id, QStringLiteral("GST 12.00"), 12.0, a.owner).saved);
    EXPECT_EQ(delete_tax_rate(gst18, a.company_id, a.owner).status, DeleteStatus::Deleted);
    EXPECT_EQ(delete_tax_rate(gst18, a.company_id, a.owner).status, DeleteStatus::Gone);
    // Changing and deleting the rate did not rewrite the percentage stored on the products.
    EXPECT_EQ(products_with_tax_percentage(a.company_id, 18.0), 3);
}

// ---- warehouses

namespace {

// Asks the table directly, independent of the functions under test. With several defaults stored
// it returns just one of them, so the tests check default_warehouse_count as well.
qint64 default_of(qint64 company_id) {
    Session s;
    return s.scalar(QStringLiteral("SELECT id FROM warehouse WHERE company_id = ? AND is_default = 1"), {company_id})
        .toLongLong();
}

// The tick defaults to false, so fields("Second") on an existing default warehouse is a request to
// untick it. Text fields other than the name stay unset.
WarehouseFields fields(const char* name, bool is_default = false, bool active = true) {
    WarehouseFields f;
    f.name = QString::fromUtf8(name);
    f.is_default = is_default;
    f.is_active = active;
    return f;
}

}  // namespace

// Follows the default from the seeded warehouse to a new one and checks after each save that the
// company still has exactly one.
TEST_F(DbTest, WarehouseDefaultMovesAndIsNeverLost) {
    auto a = seed_company();
    auto b = seed_company(QStringLiteral("other"), QStringLiteral("Other Co"));
    const qint64 main_wh = default_of(a.company_id);
    ASSERT_GT(main_wh, 0);

    // A new warehouse without the tick leaves the default where it is.
    const qint64 north = *save_warehouse(std::nullopt, a.company_id, fields("North"), a.owner).id;
    EXPECT_EQ(default_of(a.company_id), main_wh);
    EXPECT_EQ(default_warehouse_count(a.company_id), 1);

    // Ticking it on another makes that the only default; the other company keeps its own.
    const qint64 b_default = default_of(b.company_id);
    ASSERT_TRUE(save_warehouse(north, a.company_id, fields("North", true), a.owner).saved);
    EXPECT_EQ(default_of(a.company_id), north);
    // Setting the tick on North has to clear it on the main warehouse in the same save, otherwise
    // the count would be 2.
    EXPECT_EQ(default_warehouse_count(a.company_id), 1);
    EXPECT_EQ(default_of(b.company_id), b_default);

    // The only default cannot be unticked; the record stays as it was.
    auto refused = save_warehouse(north, a.company_id, fields("North renamed", false), a.owner);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.error, DEFAULT_REQUIRED);
    // The new name came in the same call as the refused untick, so the save must be all or
    // nothing.
    EXPECT_EQ(read_warehouse(north, a.company_id)->name, QStringLiteral("North"));
    EXPECT_TRUE(read_warehouse(north, a.company_id)->is_default);

    // The default may be inactive and is listed with both tags.
    ASSERT_TRUE(save_warehouse(north, a.company_id, fields("North", true, false), a.owner).saved);
    EXPECT_EQ(warehouse_name_cell(*read_warehouse(north, a.company_id)), QStringLiteral("North (Default, Inactive)"));
    // The former default has lost its tag; an active warehouse that is not the default shows its
    // plain name.
    EXPECT_EQ(warehouse_name_cell(*read_warehouse(main_wh, a.company_id)), QStringLiteral("Main Warehouse"));
    EXPECT_EQ(default_warehouse_count(a.company_id), 1);
}

// Brings about two defaults, all defaults and none in turn, and checks that an ordinary save leads
// back to exactly one.
TEST_F(DbTest, WarehouseDefaultsRepairFromOlderData) {
    auto a = seed_company();
    const qint64 main_wh = default_of(a.company_id);
    const qint64 second = *save_warehouse(std::nullopt, a.company_id, fields("Second"), a.owner).id;
    const qint64 third = *save_warehouse(std::nullopt, a.company_id, fields("Third"), a.owner).id;
    {
        Session s;
        // Written with SQL because save_warehouse would move the tick instead of setting a second
        // one.
        s.exec(QStringLiteral("UPDATE warehouse SET is_default = 1 WHERE id = ?"), {second});
        s.commit();
    }
    // Confirms the starting point; with one default only, the untick below would be refused with
    // DEFAULT_REQUIRED.
    ASSERT_EQ(default_warehouse_count(a.company_id), 2);
    // With two defaults stored, unticking one is accepted because another stays.
    EXPECT_TRUE(save_warehouse(second, a.company_id, fields("Second", false), a.owner).saved);
    EXPECT_EQ(default_warehouse_count(a.company_id), 1);
    {
        Session s;
        // No WHERE clause: all three warehouses become defaults, so the save has to clear two
        // others and not just one.
        s.exec(QStringLiteral("UPDATE warehouse SET is_default = 1"));
        s.commit();
    }
    // Ticking the default on any warehouse brings the company back to one.
    EXPECT_TRUE(save_warehouse(third, a.company_id, fields("Third", true), a.owner).saved);
    EXPECT_EQ(default_warehouse_count(a.company_id), 1);
    EXPECT_EQ(default_of(a.company_id), third);
    {
        Session s;
        s.exec(QStringLiteral("UPDATE warehouse SET is_default = 0"));
        s.commit();
    }
    // A company left with no default at all gets the next saved warehouse as its default.
    EXPECT_TRUE(save_warehouse(main_wh, a.company_id, fields("Main Warehouse"), a.owner).saved);
    // The fields carried no tick, yet the warehouse became the default. DEFAULT_REQUIRED does not
    // apply here because it was not the default before the save.
    EXPECT_EQ(default_of(a.company_id), main_wh);
    EXPECT_EQ(default_warehouse_count(a.company_id), 1);
}

// Text fields are trimmed, and what is then blank is stored as NULL, both for typed spaces
// (address) and for a field left unset (email).
TEST_F(DbTest, WarehouseBlankFieldsAreStoredAsNull) {
    auto a = seed_company();
    WarehouseFields f = fields("  Depot  ");
    f.address = QStringLiteral("   ");
    f.phone = QStringLiteral(" 98450 12345 ");
    auto saved = save_warehouse(std::nullopt, a.company_id, f, a.owner);
    ASSERT_TRUE(saved.saved);
    Session s;
    // IS NULL is asked in SQL because a NULL and an empty string would look the same through
    // toString().
    auto q = s.exec(QStringLiteral("SELECT name, address IS NULL, phone, email IS NULL FROM warehouse WHERE id = ?"),
                    {*saved.id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "Depot");
    EXPECT_TRUE(q.value(1).toBool());
    // Only the outer spaces go; the one inside the number stays.
    EXPECT_EQ(q.value(2).toString(), "98450 12345");
    EXPECT_TRUE(q.value(3).toBool());
    EXPECT_EQ(save_warehouse(std::nullopt, a.company_id, fields(" "), a.owner).error, NAME_REQUIRED);
}

// The default warehouse is refused for being the default, others for being in use, and each
// refusal has its own status and message.
TEST_F(DbTest, WarehouseDeleteRefusesTheDefaultAndWarehousesInUse) {
    auto a = seed_company();
    const qint64 main_wh = default_of(a.company_id);
    const qint64 used = *save_warehouse(std::nullopt, a.company_id, fields("Used"), a.owner).id;
    const qint64 idle = *save_warehouse(std::nullopt, a.company_id, fields("Idle"), a.owner).id;
    // One product and two purchase lines refer to the warehouse, which makes the 3 records in the
    // message below.
    const qint64 p = add_product(a.company_id, [&](Product& pr) { pr.warehouse_id = used; });
    add_purchase_line(a.company_id, [&](PurchaseInvoiceItem& l) {
        l.product_id = p;
        l.warehouse_id = used;
    });
    add_purchase_line(a.company_id, [&](PurchaseInvoiceItem& l) {
        l.product_id = p;
        l.warehouse_id = used;
    });

    // The check gives the verdict without deleting anything; delete_warehouse reaches the same
    // verdict for itself below.
    auto def = check_warehouse_delete(main_wh, a.company_id);
    EXPECT_EQ(def.status, DeleteStatus::IsDefault);
    EXPECT_EQ(def.message,
              "This is the company's default warehouse and cannot be deleted. Set a different "
              "warehouse as default first.");
    EXPECT_EQ(delete_warehouse(main_wh, a.company_id, a.owner).status, DeleteStatus::IsDefault);

    auto in_use = delete_warehouse(used, a.company_id, a.owner);
    EXPECT_EQ(in_use.status, DeleteStatus::InUse);
    EXPECT_EQ(in_use.message,
              "This warehouse is used by 3 records (1 product, 2 purchase invoice lines).\n"
              "Update those records before deleting it.");
    EXPECT_TRUE(read_warehouse(used, a.company_id));

    // Allowed is the answer of the check alone; the delete that follows reports Deleted.
    EXPECT_EQ(check_warehouse_delete(idle, a.company_id).status, DeleteStatus::Allowed);
    EXPECT_EQ(delete_warehouse(idle, a.company_id, a.owner).status, DeleteStatus::Deleted);
    EXPECT_EQ(delete_warehouse(idle, a.company_id, a.owner).status, DeleteStatus::Gone);
    // Saving the deleted one writes nothing and says nothing; the dialog just stays open.
    auto gone = save_warehouse(idle, a.company_id, fields("Idle", true), a.owner);
    EXPECT_FALSE(gone.saved);
    EXPECT_TRUE(gone.error.isEmpty());
    // The save carried the default tick. If it cleared the old default before finding the
    // warehouse gone, the company would be left with none.
    EXPECT_EQ(default_of(a.company_id), main_wh);
    EXPECT_EQ(default_warehouse_count(a.company_id), 1);
}

// Deleting a master record writes one audit entry under the acting user: "Delete", the module of its
// page and its name; a delete refused because the record is in use writes none.
TEST_F(DbTest, DeletingAMasterRecordWritesAnAuditEntryAndARefusedOneNone) {
    auto a = seed_company();
    const qint64 cat = add_named<Category>(a.company_id, QStringLiteral("Soaps"));
    const qint64 used_cat = add_named<Category>(a.company_id, QStringLiteral("Oils"));
    const qint64 unit = add_named<Unit>(a.company_id, QStringLiteral("DOZ"));
    const qint64 maker = add_named<ProductCompany>(a.company_id, QStringLiteral("Acme"));
    // Inserted directly because the seeded company already has a "GST 12%", which save_tax_rate
    // would refuse as a duplicate. No product here carries 12%, so the rate can be deleted.
    const qint64 rate = *add_record<TaxRate>([&](TaxRate& t) {
                             t.name = QStringLiteral("GST 12%");
                             t.percentage = 12;
                             t.company_id = a.company_id;
                         }).id;
    // Saved without the default tick, since a default warehouse could not be deleted.
    const qint64 house = *save_warehouse(std::nullopt, a.company_id, fields("Back Room"), a.owner).id;
    const qint64 rice = add_product(a.company_id, [&](Product& p) { p.name = QStringLiteral("Rice"); });
    // Keeps the category "Oils" in use for the refused delete at the end.
    add_product(a.company_id, [&](Product& p) { p.category_id = used_cat; });
    auto deleted = [](const DeleteOutcome& o) { return o.status == DeleteStatus::Deleted; };
    // The delete functions differ in arguments and result, so each case wraps its call in a
    // function that returns whether the record went.
    struct Case {
        QString module, details;
        std::function<bool()> remove;
    };
    const Case cases[] = {
        {"Categories", "Category 'Soaps' was deleted.", [&] { return deleted(delete_name(NameKind::Category, cat, a.company_id, a.owner)); }},
        {"Units", "Unit 'DOZ' was deleted.", [&] { return deleted(delete_name(NameKind::Unit, unit, a.company_id, a.owner)); }},
        {"Product Companies", "Product company 'Acme' was deleted.",
         [&] { return deleted(delete_name(NameKind::ProductCompany, maker, a.company_id, a.owner)); }},
        {"Tax Master", "Tax rate 'GST 12%' was deleted.", [&] { return deleted(delete_tax_rate(rate, a.company_id, a.owner)); }},
        {"Warehouses", "Warehouse 'Back Room' was deleted.", [&] { return deleted(delete_warehouse(house, a.company_id, a.owner)); }},
        {"Products", "Product 'Rice' was deleted.",
         [&] { return products::delete_products({rice}, a.company_id, a.owner).deleted == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module.toStdString());
        ASSERT_TRUE(c.remove());
        Session s(Session::Access::Read);
        // Filtering by module leaves out the entries written by earlier rounds of the loop, so
        // exactly one entry must be found each time.
        const auto entries = database::select<AuditLog>(s, "action = 'Delete' AND module = ?", {c.module});
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].details, c.details);
        EXPECT_EQ(entries[0].username, a.owner.username);
        EXPECT_EQ(entries[0].user_id, a.owner.id);
        EXPECT_EQ(entries[0].company_id, a.company_id);
    }
    EXPECT_EQ(delete_name(NameKind::Category, used_cat, a.company_id, a.owner).status, DeleteStatus::InUse);
    Session s(Session::Access::Read);
    // Looks for the name in any Delete entry, whatever its module, so a stray entry under another
    // page would be noticed too.
    EXPECT_EQ(database::count<AuditLog>(s, "action = 'Delete' AND details LIKE '%Oils%'"), 0);
}
