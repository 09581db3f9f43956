/*
 * Checks stock figures, batch counters, stock texts and first-expiry allocation against documents
 * written to a test database. `Shop` writes the masters and documents, and the tests then compare
 * what the stock functions derive from those lines with hand-worked numbers or with a second
 * function that must agree. Stock computed from document lines and the counter stored on a batch
 * record are separate figures: writing an invoice here does not move the counter, so tests that
 * need both in step call the counter functions as well. Functions that accept a session work
 * inside the caller's transaction and throw on failure, while without one they return a neutral
 * value and print a console line.
 */
#include "core/stock/batchsystem.h"
#include "support/temp_db.h"

#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::batchsystem;
using orva::testing::DbTest;

namespace {

// Lines in the base unit name a unit without any conversion row.
constexpr qint64 BASE = 0;

// One document line, shared by all the document builders. The defaults mean base unit, no
// warehouse and a null batch number, so a test names only what matters to it.
struct Line {
    qint64 product = 0;
    qint64 unit = 0;
    double qty = 0.0;
    Id warehouse = {};
    QString batch = {};
    double rate = 0.0;
};

// Small builder of masters and documents on the test file; every write commits at once.
struct Shop {
    // Owner of the records this builder writes, unless a method is given another company for them.
    qint64 company = 0;

    // Each `Shop` inserts a company of its own, so a second one in the same test serves as the
    // foreign company on the same database.
    Shop() {
        Session s;
        Company c;
        c.name = QStringLiteral("Shop");
        company = database::insert(s, c);
        s.commit();
    }

    qint64 unit(const QString& name) {
        Session s;
        Unit u;
        u.name = name;
        u.company_id = company;
        database::insert(s, u);
        s.commit();
        return *u.id;
    }
    qint64 warehouse(const QString& name, bool is_default = false, bool active = true) {
        Session s;
        Warehouse w;
        w.name = name;
        w.is_default = is_default;
        w.is_active = active;
        w.company_id = company;
        database::insert(s, w);
        s.commit();
        return *w.id;
    }
    // Stores a product whose opening stock belongs to `warehouse`, or to none if that is left out.
    // Name and code are the same for all products, so tests tell them apart by id.
    qint64 product(double opening = 0.0, Id base_unit = {}, Id warehouse = {}, double mrp = 0.0, double sale = 0.0,
                   double purchase = 0.0) {
        Session s;
        Product p;
        p.name = QStringLiteral("Item");
        p.code = QStringLiteral("C1");
        p.opening_stock_qty = opening;
        p.base_unit_id = base_unit;
        p.warehouse_id = warehouse;
        p.mrp = mrp;
        p.sale_rate = sale;
        p.purchase_rate = purchase;
        p.company_id = company;
        database::insert(s, p);
        s.commit();
        return *p.id;
    }
    // A further unit; `own_company` false stores it without a company, as the product form does.
    void further_unit(qint64 product, qint64 unit, double rate, bool own_company = true, Id other_company = {}) {
        Session s;
        ProductMultiUnit m;
        m.product_id = product;
        m.unit_id = unit;
        m.conversion_rate = rate;
        // A given `other_company` wins over `own_company`; without it the row gets this shop's
        // company or, if `own_company` is false, none at all.
        m.company_id = other_company ? other_company : own_company ? Id(company) : std::nullopt;
        database::insert(s, m);
        s.commit();
    }

    // Copies the fields that the item types of all these documents share. The batch number is not
    // among them; `sale` and `purchase` set it themselves.
    template <class Item>
    static void fill(Item& item, const Line& l) {
        item.product_id = l.product;
        item.unit_id = l.unit;
        item.quantity = l.qty;
        item.warehouse_id = l.warehouse;
        item.rate = l.rate;
    }

    // Writes one invoice with its lines. With `in` the rows go into the caller's open transaction
    // and stay uncommitted, so they vanish if the caller rolls back; otherwise a session of its
    // own commits them.
    qint64 sale(const std::vector<Line>& lines, qint64 customer = 1, const QDateTime& date = {},
                Session* in = nullptr, Id header_company = {}) {
        auto work = [&](Session& s) {
            Invoice inv;
            // Counting through the same session includes invoices not yet committed, so several
            // sales inside one transaction still get different numbers.
            inv.invoice_number = QStringLiteral("INV-%1").arg(database::count<Invoice>(s) + 1);
            inv.customer_id = customer;
            if (date.isValid()) inv.invoice_date = date;
            // Only the header takes the foreign company. The lines carry none, so a stock figure
            // has to look at the header to tell whose document it is.
            inv.company_id = header_company ? header_company : Id(company);
            database::insert(s, inv);
            for (const Line& l : lines) {
                InvoiceItem item;
                item.invoice_id = *inv.id;
                fill(item, l);
                item.batch_number = l.batch;
                database::insert(s, item);
            }
            return *inv.id;
        };
        if (in) return work(*in);
        Session s;
        const qint64 id = work(s);
        s.commit();
        return id;
    }
    qint64 purchase(const std::vector<Line>& lines, const QDateTime& date = {}, Id header_company = {}) {
        Session s;
        PurchaseInvoice pi;
        pi.pi_number = QStringLiteral("PI");
        pi.supplier_id = 1;
        if (date.isValid()) pi.pi_date = date;
        pi.company_id = header_company ? header_company : Id(company);
        database::insert(s, pi);
        for (const Line& l : lines) {
            PurchaseInvoiceItem item;
            item.pi_id = *pi.id;
            fill(item, l);
            item.batch_number = l.batch;
            database::insert(s, item);
        }
        s.commit();
        return *pi.id;
    }
    // `voucher_type` is stored exactly as given, because its spelling decides whether the lines
    // add or subtract stock. A batch number in a line is ignored here.
    void note(const QString& voucher_type, const std::vector<Line>& lines) {
        Session s;
        CreditNote cn;
        cn.cn_number = QStringLiteral("CN");
        cn.voucher_type = voucher_type;
        cn.note_type = QStringLiteral("By Products");
        cn.party_type = QStringLiteral("Customer");
        cn.party_name = QStringLiteral("Party");
        cn.company_id = company;
        database::insert(s, cn);
        for (const Line& l : lines) {
            CreditNoteItem item;
            item.cn_id = *cn.id;
            fill(item, l);
            database::insert(s, item);
        }
        s.commit();
    }
    int orders_made = 0;
    // Writes the same lines to a sales order and a purchase order, so a figure that wrongly
    // counted only one of the two kinds would change.
    void orders(const std::vector<Line>& lines) {
        Session s;
        // Order numbers are unique within the company.
        ++orders_made;
        SalesOrder so;
        so.so_number = QStringLiteral("SO%1").arg(orders_made);
        so.company_id = company;
        database::insert(s, so);
        PurchaseOrder po;
        po.po_number = QStringLiteral("PO");
        po.company_id = company;
        database::insert(s, po);
        for (const Line& l : lines) {
            SalesOrderItem a;
            a.so_id = *so.id;
            fill(a, l);
            database::insert(s, a);
            PurchaseOrderItem b;
            b.po_id = *po.id;
            fill(b, l);
            database::insert(s, b);
        }
        s.commit();
    }
    // Inserts the batch record directly, without going through `create_or_update_batch`, so its
    // stock counter keeps the record's default while number and expiry are set.
    void batch_record(qint64 product, const QString& number, const QDateTime& expiry = {}) {
        Session s;
        ProductBatch b;
        b.product_id = product;
        b.batch_number = number;
        b.expiry_date = expiry;
        b.company_id = company;
        database::insert(s, b);
        s.commit();
    }
};

QDateTime at(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); }

// Reads the counter stored on the batch record, not the stock summed from lines. A missing record
// gives NaN, which equals no number, so a comparison with an expected value fails instead of
// passing as zero.
double counter(qint64 product, const QString& number, qint64 company) {
    auto b = get_batch_by_number(product, number, company);
    return b ? b->stock_qty : std::nan("");
}

}  // namespace

TEST_F(DbTest, StockFromDocumentsFollowsTheMovementAndConversionRules) {
    struct Case {
        const char* name;
        std::function<qint64(Shop&)> build;  // returns the product to check
        double expected;
    };
    // Expected values are in the base unit: opening stock plus purchases and credit notes, minus
    // sales and other notes, with each quantity multiplied by its unit's conversion rate.
    const std::vector<Case> cases = {
        {"sale in a unit of the company",
         [](Shop& s) {
             // 10 opening minus 2 boxes of 12 gives 10 - 24 = -14; stock may go below zero here.
             const qint64 pcs = s.unit("PCS"), box = s.unit("BOX");
             const qint64 p = s.product(10, pcs);
             s.further_unit(p, box, 12);
             s.sale({{p, box, 2}});
             return p;
         },
         -14.0},
        {"unit row without a company converts too",
         [](Shop& s) {
             const qint64 box = s.unit("BOX");
             const qint64 p = s.product(10);
             s.further_unit(p, box, 12, false);
             s.sale({{p, box, 2}});
             return p;
         },
         -14.0},
        {"unit row of another company does not convert",
         [](Shop& s) {
             // The only conversion row belongs to another company, so the box counts as one base
             // unit: 10 - 2 = 8.
             const qint64 box = s.unit("BOX");
             const qint64 p = s.product(10);
             Shop other;
             s.further_unit(p, box, 12, true, other.company);
             s.sale({{p, box, 2}});
             return p;
         },
         8.0},
        {"rate 0 makes the line count nothing",
         [](Shop& s) {
             // A stored rate of 0 is used as it is, unlike a missing row, which counts as 1. Both
             // lines become 0 and the opening 10 remains.
             const qint64 box = s.unit("BOX");
             const qint64 p = s.product(10);
             s.further_unit(p, box, 0);
             s.sale({{p, box, 2}});
             s.purchase({{p, box, 5}});
             return p;
         },
         10.0},
        {"credit notes add, every other note type subtracts",
         [](Shop& s) {
             // The type is compared exactly: 7 - 3 - 1 - 1 = 2. Lower case and a trailing space
             // both turn a credit note into a subtraction.
             const qint64 p = s.product(0);
             s.note(QStringLiteral("Credit Note"), {{p, BASE, 7}});
             s.note(QStringLiteral("Debit Note"), {{p, BASE, 3}});
             s.note(QStringLiteral("credit note"), {{p, BASE, 1}});
             s.note(QStringLiteral("Credit Note "), {{p, BASE, 1}});
             return p;
         },
         2.0},
        {"orders move nothing",
         [](Shop& s) {
             // 1 opening plus 5 purchased gives 6; counting the sales order would give 2 and the
             // purchase order 10.
             const qint64 p = s.product(1);
             s.purchase({{p, BASE, 5}});
             s.orders({{p, BASE, 4}});
             return p;
         },
         6.0},
        {"documents of another company do not count",
         [](Shop& s) {
             const qint64 p = s.product(1);
             Shop other;
             s.purchase({{p, BASE, 5}}, {}, other.company);
             s.sale({{p, BASE, 2}}, 1, {}, nullptr, other.company);
             return p;
         },
         1.0},
    };
    for (const Case& c : cases) {
        // Records of earlier cases stay in the database. A new company per case keeps them out of
        // the next result.
        Shop shop;
        const qint64 p = c.build(shop);
        // The one-product and the all-products figure must agree in each case, since they are
        // separate functions with the same rules.
        EXPECT_DOUBLE_EQ(get_product_stock(p, shop.company), c.expected) << c.name;
        const auto all = get_all_products_stock(shop.company);
        ASSERT_TRUE(all.contains(p)) << c.name;
        EXPECT_DOUBLE_EQ(all.value(p), c.expected) << c.name;
    }
    // A product asked for under a company that does not own it reads as 0, and the whole-company
    // map has no entry for it rather than a zero.
    Shop stranger;
    Shop owner;
    const qint64 p = owner.product(5);
    EXPECT_EQ(get_product_stock(p, stranger.company), 0.0);
    EXPECT_FALSE(get_all_products_stock(stranger.company).contains(p));
}

TEST_F(DbTest, StockPerWarehouseCountsOpeningOnlyInTheProductsOwnWarehouse) {
    Shop s;
    const qint64 w1 = s.warehouse("North"), w2 = s.warehouse("South"), w3 = s.warehouse("Empty");
    const qint64 p = s.product(10, {}, w1);
    s.purchase({{p, BASE, 5, w1}, {p, BASE, 3, w2}, {p, BASE, 2}});
    s.sale({{p, BASE, 1, w2}, {p, BASE, 4}});
    // Without a warehouse all lines count: 10 + 5 + 3 + 2 - 1 - 4 = 15. North has the opening 10
    // plus 5, also 15, and South 3 - 1 = 2. The two lines without a warehouse, +2 and -4, show up
    // only in the overall figure.
    const std::vector<std::pair<std::optional<qint64>, double>> cases = {
        {std::nullopt, 15.0}, {w1, 15.0}, {w2, 2.0}, {w3, 0.0}};
    for (const auto& [warehouse, expected] : cases)
        EXPECT_DOUBLE_EQ(get_product_stock(p, s.company, warehouse), expected) << warehouse.value_or(-1);
}

TEST_F(DbTest, StockTextsInAllUnitsAndInTheLargestUnit) {
    Shop s;
    const qint64 kg = s.unit("KG"), box = s.unit("BOX"), cs = s.unit("CASE"), half = s.unit("HALF");
    const qint64 plain = s.product();
    const qint64 two = s.product();
    s.further_unit(two, box, 12, false);
    // In the texts a rate of 0 is treated as 1, so 24 pieces show as 24.00 CASE, whereas in the
    // stock figures the same rate makes a line count nothing.
    s.further_unit(two, cs, 0);
    s.further_unit(two, 999999, 6);  // unit record missing: no part, never the largest
    // Two units with the same rate: the first one entered, BOX, is taken as the largest.
    const qint64 equal = s.product(0, kg);
    s.further_unit(equal, box, 12);
    s.further_unit(equal, cs, 12);
    // A rate below 1 makes the unit smaller than the base: 6 KG are 6 / 0.5 = 12 HALF, and the
    // largest unit stays KG.
    const qint64 small = s.product(0, kg);
    s.further_unit(small, half, 0.5);
    const qint64 missing_base = s.product(0, 999998);

    struct Case {
        qint64 product;
        double qty;
        const char* all_units;
        const char* largest;
    };
    // Parts are the quantity divided by the rate, as in 30 / 12 = 2.50. A missing base unit, or
    // one whose record does not exist, shows as PCS, while an unknown product gives the bare
    // number. 1.005 prints as 1.00 because the nearest double lies slightly below it.
    const std::vector<Case> cases = {
        {plain, 12, "12.00 PCS", "12.00 PCS"},
        {two, 24, "24.00 PCS (2.00 BOX, 24.00 CASE)", "2.00 BOX"},
        {two, -6, "-6.00 PCS (-0.50 BOX, -6.00 CASE)", "-0.50 BOX"},
        {equal, 30, "30.00 KG (2.50 BOX, 2.50 CASE)", "2.50 BOX"},
        {small, 6, "6.00 KG (12.00 HALF)", "6.00 KG"},
        {missing_base, 1.005, "1.00 PCS", "1.00 PCS"},
        {123456, 12.5, "12.50", "12.50"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_stock_in_all_units(c.product, s.company, c.qty), c.all_units) << c.product;
        EXPECT_EQ(get_product_stock_in_largest_unit(c.product, s.company, c.qty), c.largest) << c.product;
    }
    // The whole-company texts: one per product of the company, the same as one by one.
    for (size_t skip : {1u, 2u}) {
        // Cases 1 and 2 are the same product with different quantities, and a hash holds one
        // quantity per product. Each round therefore leaves one of them out.
        QHash<qint64, double> stock;
        for (size_t i = 0; i < cases.size(); ++i)
            if (i != skip) stock.insert(cases[i].product, cases[i].qty);
        const auto bulk = get_all_products_stock_in_largest_unit(s.company, stock);
        // The five products of the company. The unknown id 123456 is in the stock map too but gets
        // no text.
        EXPECT_EQ(bulk.size(), 5);
        for (size_t i = 0; i + 1 < cases.size(); ++i)
            if (i != skip) {
                EXPECT_EQ(bulk.value(cases[i].product), cases[i].largest) << cases[i].product;
            }
    }
    // A product missing from the stock map is still listed, with a stock of zero.
    EXPECT_EQ(get_all_products_stock_in_largest_unit(s.company, {}).value(two), "0.00 BOX");
    // A stock below zero keeps its minus sign in every part, however small.
    EXPECT_EQ(format_stock_in_all_units(two, s.company, -0.001), "-0.00 PCS (-0.00 BOX, -0.00 CASE)");
    EXPECT_EQ(get_product_stock_in_largest_unit(two, s.company, -0.001), "-0.00 BOX");
    EXPECT_EQ(get_all_products_stock_in_largest_unit(s.company, {{plain, -0.004}}).value(plain), "-0.00 PCS");
    EXPECT_EQ(format_stock_in_all_units(123456, s.company, -0.004), "-0.00");
}

TEST_F(DbTest, LastSaleRateTakesTheNewestInvoiceOfTheCustomerInThatUnit) {
    Shop s;
    const qint64 p = s.product(), box = s.unit("BOX");
    const QDateTime noon = at("2026-03-01T12:00:00");
    s.sale({{p, BASE, 1, {}, {}, 10.0}}, 7, at("2026-01-01T09:00:00"));
    s.sale({{p, BASE, 1, {}, {}, 11.0}}, 7, noon);
    s.sale({{p, BASE, 1, {}, {}, 12.0}, {p, box, 1, {}, {}, 99.0}}, 7, noon);  // same time, larger id
    s.sale({{p, BASE, 1, {}, {}, 50.0}}, 8, at("2026-06-01T09:00:00"));       // another customer
    s.sale({{p, box, 1, {}, {}, 98.0}}, 7, at("2025-01-01T09:00:00"));
    // The invoice date decides first and the larger id breaks a tie: 11.0 and 12.0 share the same
    // noon, and the later record wins.
    EXPECT_EQ(get_last_sale_rate(7, p, BASE), 12.0);
    // 98.0 was entered last but is dated a year earlier, so 99.0 stands.
    EXPECT_EQ(get_last_sale_rate(7, p, box), 99.0);
    EXPECT_EQ(get_last_sale_rate(8, p, BASE), 50.0);
    EXPECT_EQ(get_last_sale_rate(9, p, BASE), std::nullopt);
    EXPECT_EQ(get_last_sale_rate(7, p + 1, BASE), std::nullopt);
}

TEST_F(DbTest, DefaultWarehouseIsTheFirstMarkedOneActiveOrNot) {
    Shop s;
    s.warehouse("A");
    // An unmarked warehouse is no fallback, even when it is the only one.
    EXPECT_EQ(get_default_warehouse_id(s.company), std::nullopt);
    const qint64 inactive = s.warehouse("B", true, false);
    s.warehouse("C", true);
    EXPECT_EQ(get_default_warehouse_id(s.company), inactive);

    Shop fresh;
    Session caller;
    Warehouse w;
    w.name = "Pending";
    w.is_default = true;
    w.company_id = fresh.company;
    database::insert(caller, w);
    // The row exists only in the open transaction of `caller`. Finding it shows that the lookup
    // reads through the session it is given.
    EXPECT_EQ(get_default_warehouse_id(fresh.company, &caller), w.id);
}

TEST_F(DbTest, BatchStockComesFromItsLinesAndTheCounterFollowsTheSaves) {
    Shop s;
    const qint64 box = s.unit("BOX");
    const qint64 p = s.product();
    s.further_unit(p, box, 12);
    // Batch numbers are compared exactly, so B1, b1 and B1 with a trailing space are three batches
    // of 120, 4 and 2 base units.
    s.purchase({{p, box, 10, {}, "B1"}, {p, BASE, 4, {}, "b1"}, {p, BASE, 2, {}, "B1 "}});
    // The counter is kept in base units, so the 10 boxes are passed as 120.
    ASSERT_TRUE(create_or_update_batch(p, "B1", {}, {}, 5.0, 0.0, 120, s.company));
    s.sale({{p, BASE, 30, {}, "B1"}});
    ASSERT_TRUE(deduct_batch_stock(p, "B1", 30, s.company));
    // More is sold than was bought. The stock from lines stops at 0, while the counter goes on to
    // 3 - 5 = -2.
    s.purchase({{p, BASE, 3, {}, "OVER"}});
    s.sale({{p, BASE, 5, {}, "OVER"}});
    ASSERT_TRUE(create_or_update_batch(p, "OVER", {}, {}, 1.0, 0.0, 3, s.company));
    ASSERT_TRUE(deduct_batch_stock(p, "OVER", 5, s.company));

    // B1 has 120 - 30 = 90 left, and neither b1 nor the number with the space is touched by that
    // sale. Empty and unknown numbers read as 0.
    const std::vector<std::pair<QString, double>> cases = {
        {"B1", 90.0}, {"b1", 4.0}, {"B1 ", 2.0}, {"OVER", 0.0}, {"", 0.0}, {"NONE", 0.0}};
    for (const auto& [number, expected] : cases)
        EXPECT_DOUBLE_EQ(get_batch_available_stock(p, number, s.company), expected) << number.toStdString();
    EXPECT_DOUBLE_EQ(counter(p, "B1", s.company), 90.0);
    EXPECT_DOUBLE_EQ(counter(p, "OVER", s.company), -2.0);
    Shop other;
    EXPECT_EQ(get_batch_available_stock(p, "B1", other.company), 0.0);
}

TEST_F(DbTest, BatchListHeadsWithTheGeneralRowAndListsEveryNumber) {
    Shop s;
    const qint64 box = s.unit("BOX");
    const qint64 wa = s.warehouse("Alpha"), wb = s.warehouse("Beta");
    Shop other;
    const qint64 foreign = other.warehouse("Foreign");

    // Even without any line or batch record the list has its general row, holding the opening
    // stock.
    const qint64 only_opening = s.product(5);
    auto rows = get_product_batches_with_realtime_stock(only_opening, s.company);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].is_general);
    EXPECT_EQ(rows[0].batch_number, "General Stock (No Batch)");
    EXPECT_EQ(rows[0].stock_qty, 5.0);
    EXPECT_EQ(rows[0].stock_str, "5.00 PCS");
    EXPECT_EQ(rows[0].warehouse, "—");

    const qint64 p = s.product(2, {}, {}, 50.0, 0.0, 30.0);
    s.further_unit(p, box, 10);
    // The last line has an empty batch number and counts as general stock. A1 is bought in two
    // warehouses, one of them owned by the other company.
    s.purchase({{p, BASE, 3, wb}, {p, box, 1, wb, "Z9"}, {p, BASE, 4, wa, "A1"}, {p, BASE, 1, foreign, "A1"}, {p, BASE, 2, wa, ""}});
    s.sale({{p, BASE, 20}, {p, BASE, 2, {}, "A1"}});
    // The record's counter is set to 5 on purpose: the lines give A1 a stock of 4 + 1 - 2 = 3, and
    // the list must show that figure.
    ASSERT_TRUE(create_or_update_batch(p, "A1", at("2026-01-01T00:00:00"), at("2027-01-01T00:00:00"), 20.0, 45.0, 5,
                                       s.company, 48.0));
    s.batch_record(p, "GONE");
    s.batch_record(p, "");

    rows = get_product_batches_with_realtime_stock(p, s.company);
    // General stock, Z9, A1 and GONE. The record with an empty number makes no row of its own.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].stock_qty, 0.0);  // 2 + 3 + 2 - 20 shows as 0
    EXPECT_EQ(rows[0].warehouse, "Alpha, Beta");
    EXPECT_EQ(rows[0].mrp, 50.0);
    EXPECT_EQ(rows[0].sale_rate, 50.0);  // no sale rate: the MRP
    EXPECT_EQ(rows[0].purchase_rate, 30.0);

    // Z9 comes before A1, as in the purchase, so the rows are not sorted by number. It has no
    // batch record and thus no expiry; the MRP comes from the product, but the purchase rate stays
    // 0 instead of the product's 30.
    EXPECT_EQ(rows[1].batch_number, "Z9");
    EXPECT_EQ(rows[1].stock_qty, 10.0);
    EXPECT_EQ(rows[1].stock_str, "1.00 BOX");
    EXPECT_EQ(rows[1].warehouse, "Beta");
    EXPECT_FALSE(rows[1].expiry_date.isValid());
    EXPECT_EQ(rows[1].mrp, 50.0);
    EXPECT_EQ(rows[1].purchase_rate, 0.0);

    EXPECT_EQ(rows[2].batch_number, "A1");
    EXPECT_EQ(rows[2].stock_qty, 3.0);
    EXPECT_EQ(rows[2].warehouse, "Alpha");  // another company's warehouse adds no name
    EXPECT_EQ(rows[2].expiry_date, at("2027-01-01T00:00:00"));
    // Where a batch record exists, its own rates win over the product's 50 and 30.
    EXPECT_EQ(rows[2].mrp, 48.0);
    EXPECT_EQ(rows[2].sale_rate, 45.0);
    EXPECT_EQ(rows[2].purchase_rate, 20.0);

    EXPECT_EQ(rows[3].batch_number, "GONE");  // record without lines still listed
    EXPECT_EQ(rows[3].stock_qty, 0.0);
    EXPECT_EQ(rows[3].warehouse, "—");
}

TEST_F(DbTest, FefoDrawsNamedDatedEarliestExpiryFirstAndEndsWithTheShortfall) {
    // One expected part of an allocation. A null batch with a warehouse is stock outside batches;
    // a null batch without one is the shortfall in the cases below.
    struct Expect {
        QString batch;
        std::optional<qint64> warehouse;
        double qty;
    };
    Shop s;
    const qint64 w1 = s.warehouse("W1"), w2 = s.warehouse("W2");

    const qint64 p = s.product(100);  // opening stock makes no bucket
    // Stock outside batches, bought before everything else, to show that an early purchase does
    // not move it ahead of the named batches.
    s.purchase({{p, BASE, 1, w1}}, at("2026-01-01T00:00:00"));
    s.purchase({{p, BASE, 2, w1, "C"}, {p, BASE, 3, w1, "A"}, {p, BASE, 4, w1, "B"}}, at("2026-02-01T00:00:00"));
    s.batch_record(p, "A", at("2027-03-01T00:00:00"));
    s.batch_record(p, "B", at("2027-01-01T00:00:00"));
    s.batch_record(p, "C");

    // With equal expiry the purchase date settles it here: the April purchase in W1 is drawn
    // before the May one in W2, although it was entered second.
    const qint64 q = s.product();  // one batch in two warehouses, equal expiry
    s.purchase({{q, BASE, 5, w2, "X"}}, at("2026-05-01T00:00:00"));
    s.purchase({{q, BASE, 5, w1, "X"}}, at("2026-04-01T00:00:00"));
    s.batch_record(q, "X", at("2027-01-01T00:00:00"));

    const qint64 r = s.product();  // buckets of 10 and 3 after sales
    // A bucket is a pair of batch and warehouse. R in W1 holds 12 - 2 = 10; the 4 sold from R in
    // W2 have no purchase there and do not reduce the W1 bucket.
    s.purchase({{r, BASE, 12, w1, "R"}, {r, BASE, 3, w2}});
    s.sale({{r, BASE, 2, w1, "R"}, {r, BASE, 4, w2, "R"}});  // sales under a key never bought are ignored

    const qint64 only_opening = s.product(50);

    struct Case {
        qint64 product;
        double need;
        std::vector<Expect> expected;
    };
    // For a need of 10, B (January) gives 4, A (March) 3, C without expiry 2 and unbatched stock
    // the last 1. For 15 of `r`, 10 + 3 are found and 2 end as the shortfall. A need as small as
    // 1e-10 counts as nothing.
    const std::vector<Case> cases = {
        {p, 10, {{"B", w1, 4}, {"A", w1, 3}, {"C", w1, 2}, {QString(), w1, 1}}},
        {p, 5, {{"B", w1, 4}, {"A", w1, 1}}},
        {q, 7, {{"X", w1, 5}, {"X", w2, 2}}},
        {r, 15, {{"R", w1, 10}, {QString(), w2, 3}, {QString(), std::nullopt, 2}}},
        {only_opening, 8, {{QString(), std::nullopt, 8}}},
        {p, 0, {}},
        {p, 1e-10, {}},
    };
    for (const Case& c : cases) {
        const auto got = allocate_stock_fefo(c.product, s.company, c.need);
        ASSERT_EQ(got.size(), c.expected.size()) << c.product << " need " << c.need;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].batch_number, c.expected[i].batch) << c.product << " #" << i;
            // A null and an empty QString compare equal, so the check above cannot tell them
            // apart. Callers use null to recognise stock without a batch.
            EXPECT_EQ(got[i].batch_number.isNull(), c.expected[i].batch.isNull()) << c.product << " #" << i;
            EXPECT_EQ(got[i].warehouse_id, c.expected[i].warehouse) << c.product << " #" << i;
            EXPECT_DOUBLE_EQ(got[i].qty, c.expected[i].qty) << c.product << " #" << i;
        }
    }
}

TEST_F(DbTest, CallersUncommittedLinesCountAndItsRollbackUndoesTheCounters) {
    Shop s;
    const qint64 w = s.warehouse("W", true);
    const qint64 p = s.product();
    s.purchase({{p, BASE, 6, w, "E1"}, {p, BASE, 6, w, "E2"}});
    s.batch_record(p, "E1", at("2027-01-01T00:00:00"));
    s.batch_record(p, "E2", at("2027-06-01T00:00:00"));
    // Deducting a negative quantity adds to the counter, which brings it in line with the 6
    // purchased.
    ASSERT_TRUE(deduct_batch_stock(p, "E1", -6, s.company));  // counters start at 6 each
    ASSERT_TRUE(deduct_batch_stock(p, "E2", -6, s.company));
    {
        // Converting an order with two lines of the product in one transaction.
        Session conversion;
        // The first line takes 4 from E1. The second finds 2 left there and takes the other 2 from
        // E2, but only because the first sale is already visible in this transaction.
        for (double line_qty : {4.0, 4.0}) {
            const auto parts = allocate_stock_fefo(p, s.company, line_qty, &conversion);
            std::vector<Line> lines;
            for (const auto& a : parts) {
                lines.push_back({p, BASE, a.qty, a.warehouse_id, a.batch_number});
                // Parts without a batch have no record and no counter to deduct from.
                if (!a.batch_number.isNull()) {
                    ASSERT_TRUE(deduct_batch_stock(p, a.batch_number, a.qty, s.company, &conversion));
                }
            }
            // The sale has to be written before the next allocation, which works from the lines;
            // without it the second line would draw the same 4 of E1 again.
            s.sale(lines, 1, {}, &conversion);
        }
        // Of the 12 purchased 8 are sold, so E2 still holds 4 and the fifth unit is the shortfall.
        const auto third = allocate_stock_fefo(p, s.company, 5, &conversion);
        ASSERT_EQ(third.size(), 2u);
        EXPECT_EQ(third[0].batch_number, "E2");
        EXPECT_DOUBLE_EQ(third[0].qty, 4.0);
        EXPECT_TRUE(third[1].batch_number.isNull());
        EXPECT_DOUBLE_EQ(third[1].qty, 1.0);
        EXPECT_DOUBLE_EQ(get_product_stock(p, s.company, {}, &conversion), 4.0);
        ASSERT_TRUE(create_or_update_batch(p, "NEW", {}, {}, 1, 1, 9, s.company, 0.0, &conversion));
        // `counter` is not given the session, yet it must show the deductions not committed so
        // far: 6 - 4 - 2 = 0 and 6 - 2 = 4.
        EXPECT_DOUBLE_EQ(counter(p, "E1", s.company), 0.0);
        EXPECT_DOUBLE_EQ(counter(p, "E2", s.company), 4.0);
        // `conversion` rolls back here: the caller never committed.
    }
    // After the rollback the counters, the new batch and the invoice lines are all back to the
    // state before the conversion, so counter and lines still agree.
    EXPECT_DOUBLE_EQ(counter(p, "E1", s.company), 6.0);
    EXPECT_DOUBLE_EQ(counter(p, "E2", s.company), 6.0);
    EXPECT_FALSE(get_batch_by_number(p, "NEW", s.company));
    EXPECT_DOUBLE_EQ(get_product_stock(p, s.company), 12.0);
}

// The conversion reads a product once and draws every line of it from that read: each draw must be
// what a fresh allocation would give after the lines written so far, shortfalls included.
TEST_F(DbTest, OneReadDrawsAsFreshAllocationsAfterEachWrittenLine) {
    // A fixed seed repeats the same documents on each run, so a failure can be reproduced.
    QRandomGenerator rng(20261226);
    Shop s;
    const qint64 w1 = s.warehouse("W1", true), w2 = s.warehouse("W2");
    const Id houses[] = {Id(), Id(w1), Id(w2)};
    const QString batches[] = {QString(), "A", "B", "C"};
    // The opening 3 counts in `stock()` but makes no bucket, so the total can be positive while an
    // allocation already reports a shortfall.
    const qint64 p = s.product(3);
    for (int doc = 0; doc < 12; ++doc) {
        // Quantities are thirds, which a double cannot hold exactly in general. That is why the
        // quantities further down are compared within 1e-9.
        std::vector<Line> lines;
        for (int i = 0; i < 3; ++i)
            lines.push_back({p, BASE, rng.bounded(1, 30) / 3.0, houses[rng.bounded(3)], batches[rng.bounded(4)]});
        // Documents 2, 5, 8 and 11 are sales and the other eight purchases, dated a day apart so
        // that purchase dates can decide the order.
        if (doc % 3 == 2) s.sale(lines);
        else s.purchase(lines, at("2026-01-01T00:00:00").addDays(doc));
    }
    s.batch_record(p, "A", at("2027-03-01T00:00:00"));
    s.batch_record(p, "B", at("2027-01-01T00:00:00"));

    Session conversion;
    FefoDraw draw(conversion, p, s.company);
    EXPECT_EQ(draw.stock(), get_product_stock(p, s.company, {}, &conversion));
    // The needs run in sequence on the same `draw`, so an error in one step carries into the next.
    // Zero must draw nothing, and 40 is large enough to strain the remaining stock.
    for (double need : {5.5, 0.0, 11.0, 2.0 / 3.0, 40.0, 7.0}) {
        const auto fresh = allocate_stock_fefo(p, s.company, need, &conversion);
        const auto drawn = draw.allocate(need);
        ASSERT_EQ(drawn.size(), fresh.size()) << need;
        std::vector<Line> written;
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].batch_number, fresh[i].batch_number) << need << " #" << i;
            EXPECT_EQ(drawn[i].warehouse_id, fresh[i].warehouse_id) << need << " #" << i;
            EXPECT_NEAR(drawn[i].qty, fresh[i].qty, 1e-9) << need << " #" << i;
            // As the conversion writes them: stock outside batches and the shortfall to the default.
            const Id house = drawn[i].warehouse_id || !drawn[i].batch_number.isEmpty() ? Id(drawn[i].warehouse_id) : Id(w1);
            written.push_back({p, BASE, drawn[i].qty, house, drawn[i].batch_number});
            // The draw is told the warehouse the line is written to, not the one it was taken
            // from. A shortfall has no warehouse but is written to W1, so it must reduce the
            // unbatched bucket there just as the stored line does for a fresh read.
            draw.record_sale(drawn[i].batch_number, house, drawn[i].qty);
        }
        // A need of 0 yields no parts, and skipping the call avoids an invoice without lines.
        if (!written.empty()) s.sale(written, 1, {}, &conversion);
        EXPECT_NEAR(draw.stock(), get_product_stock(p, s.company, {}, &conversion), 1e-9) << need;
    }
}

TEST_F(DbTest, ReceivingAndDeductingBatchCounters) {
    Shop s;
    const qint64 p = s.product(0, {}, {}, 50.0, 40.0);
    const QDateTime mfg = at("2026-01-01T00:00:00"), exp = at("2027-01-01T00:00:00");

    // An empty number is refused, since general stock has no batch record.
    EXPECT_FALSE(create_or_update_batch(p, "", mfg, exp, 1, 1, 1, s.company));
    // The sale rate of 0 and the omitted MRP are filled from the product, 40 and 50. The purchase
    // rate is taken as given.
    ASSERT_TRUE(create_or_update_batch(p, "B", mfg, exp, 30.0, 0.0, 10, s.company));
    auto b = get_batch_by_number(p, "B", s.company);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->mrp, 50.0);
    EXPECT_EQ(b->sale_rate, 40.0);
    EXPECT_EQ(b->purchase_rate, 30.0);
    EXPECT_EQ(b->stock_qty, 10.0);
    EXPECT_EQ(b->expiry_date, exp);

    // A second receipt adds to the counter, 10 + 5 = 15. Invalid dates leave the stored ones
    // alone, but a purchase rate of 0 does overwrite the 30.
    ASSERT_TRUE(create_or_update_batch(p, "B", {}, {}, 0.0, 44.0, 5, s.company, 55.0));
    b = get_batch_by_number(p, "B", s.company);
    EXPECT_EQ(b->mfg_date, mfg);
    EXPECT_EQ(b->expiry_date, exp);
    EXPECT_EQ(b->purchase_rate, 0.0);
    EXPECT_EQ(b->sale_rate, 44.0);
    EXPECT_EQ(b->mrp, 55.0);
    EXPECT_EQ(b->stock_qty, 15.0);

    // Without product, the MRP given stands in for the sale rate.
    ASSERT_TRUE(create_or_update_batch(987654, "N", {}, {}, 1.0, 0.0, 1, s.company, 70.0));
    EXPECT_EQ(get_batch_by_number(987654, "N", s.company)->sale_rate, 70.0);

    // The counter may go below zero, 15 - 20 = -5, and the call still reports success.
    EXPECT_TRUE(deduct_batch_stock(p, "B", 20, s.company));
    EXPECT_EQ(counter(p, "B", s.company), -5.0);
    // False means that no record matched: different case, empty number or another company. The
    // last check of the test confirms that these calls left the counter at -5.
    EXPECT_FALSE(deduct_batch_stock(p, "b", 1, s.company));
    EXPECT_FALSE(deduct_batch_stock(p, "", 1, s.company));
    Shop other;
    EXPECT_FALSE(deduct_batch_stock(p, "B", 1, other.company));
    EXPECT_FALSE(get_batch_by_number(p, "B", other.company));
    EXPECT_EQ(counter(p, "B", s.company), -5.0);
}

TEST_F(DbTest, FailuresGiveTheNeutralValueAndOneConsoleLine) {
    Shop s;
    const qint64 p = s.product(3);
    s.purchase({{p, BASE, 2, {}, "B"}});
    s.sale({{p, BASE, 1}});
    ASSERT_TRUE(create_or_update_batch(p, "B", {}, {}, 1, 1, 2, s.company));
    {
        // The note lines are the last table the all-products figure reads.
        Session d;
        d.exec("DROP TABLE creditnoteitem");
        d.commit();
    }
    // `line` is only the start of the expected console line; the rest of the text is left open.
    struct Case {
        std::function<void()> call;
        const char* line;
    };
    const std::vector<Case> cases = {
        {[&] { EXPECT_TRUE(get_all_products_stock(s.company).isEmpty()); }, "Error fetching all products stock: "},
        {[&] { EXPECT_EQ(get_product_stock(p, s.company), 0.0); },
         "Error calculating stock for product " },
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        c.call();
        const std::string out = ::testing::internal::GetCapturedStdout();
        // `rfind` with position 0 can match only at the very start, so this checks that the output
        // begins with the expected text.
        EXPECT_EQ(out.rfind(c.line, 0), 0u) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
    {
        // The tables go in stages, so the group above fails on the note lines alone, while these
        // calls meet missing units or invoice lines.
        Session d;
        d.exec("DROP TABLE unit");
        d.exec("DROP TABLE invoiceitem");
        d.commit();
    }
    // The neutral value depends on the caller's need: a stock text falls back to the bare number,
    // a rate to no value, a list to empty.
    const std::vector<Case> more = {
        {[&] { EXPECT_TRUE(get_all_products_stock_in_largest_unit(s.company, {{p, 1.0}}).isEmpty()); },
         "Error bulk formatting stock: "},
        {[&] { EXPECT_EQ(format_stock_in_all_units(p, s.company, 1.5), "1.50"); }, "Error formatting stock for product "},
        {[&] { EXPECT_EQ(get_product_stock_in_largest_unit(p, s.company, -2), "-2.00"); },
         "Error resolving largest unit stock for product "},
        {[&] { EXPECT_EQ(get_last_sale_rate(1, p, BASE), std::nullopt); }, "Error fetching last sale rate: "},
        {[&] { EXPECT_EQ(get_batch_available_stock(p, "B", s.company), 0.0); }, "Error calculating batch available stock: "},
        {[&] { EXPECT_TRUE(get_product_batches_with_realtime_stock(p, s.company).empty()); },
         "Error fetching real-time product batches: "},
        {[&] {
             // A failed allocation still covers the whole need, as a single shortfall of 4, so a
             // caller adding up the parts gets the full quantity.
             const auto a = allocate_stock_fefo(p, s.company, 4);
             ASSERT_EQ(a.size(), 1u);
             EXPECT_TRUE(a[0].batch_number.isNull());
             EXPECT_FALSE(a[0].warehouse_id);
             EXPECT_EQ(a[0].qty, 4.0);
         },
         "Error allocating stock (FEFO): "},
    };
    for (const Case& c : more) {
        ::testing::internal::CaptureStdout();
        c.call();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind(c.line, 0), 0u) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
    {
        Session d;
        d.exec("DROP TABLE productbatch");
        d.exec("DROP TABLE warehouse");
        d.commit();
    }
    const std::vector<Case> batches = {
        {[&] { EXPECT_FALSE(get_batch_by_number(p, "B", s.company)); }, "Error fetching batch by number: "},
        {[&] { EXPECT_FALSE(create_or_update_batch(p, "B", {}, {}, 1, 1, 1, s.company)); }, "Error updating batch: "},
        {[&] { EXPECT_FALSE(deduct_batch_stock(p, "B", 1, s.company)); }, "Error deducting batch stock: "},
        {[&] { EXPECT_EQ(get_default_warehouse_id(s.company), std::nullopt); }, "Error resolving default warehouse: "},
    };
    // This round checks the start of the output but not the number of lines.
    for (const Case& c : batches) {
        ::testing::internal::CaptureStdout();
        c.call();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind(c.line, 0), 0u) << out;
    }
}

// Random documents of two companies: the whole-company figure equals the one-product figure everywhere.
TEST_F(DbTest, AllProductsStockAgreesWithProductStockOnRandomDocuments) {
    QRandomGenerator rng(20261221);
    Shop s, other;
    // Index 0 is the base unit, which has no conversion row; the loop that adds further units
    // therefore starts at 1.
    std::vector<qint64> units{BASE};
    for (const char* n : {"BOX", "CASE", "DOZ"}) units.push_back(s.unit(n));
    const qint64 w1 = s.warehouse("W1"), w2 = s.warehouse("W2");
    std::vector<qint64> products;
    for (int i = 0; i < 40; ++i) {
        const Id wh = rng.bounded(3) == 0 ? Id() : Id(rng.bounded(2) ? w1 : w2);
        products.push_back(s.product(rng.bounded(50) / 2.0, {}, wh));
        for (size_t u = 1; u < units.size(); ++u) {
            // Each unit gets no row, a row of this company, a row without a company or one of the
            // other company, in equal shares. The first and the last must both count as rate 1.
            switch (rng.bounded(4)) {
                case 0: break;
                case 1: s.further_unit(products.back(), units[u], double(rng.bounded(1, 25))); break;
                case 2: s.further_unit(products.back(), units[u], double(rng.bounded(1, 25)), false); break;
                default: s.further_unit(products.back(), units[u], 6, true, other.company); break;
            }
        }
    }
    products.push_back(other.product(7));  // lines of another company's product on our documents
    auto random_lines = [&] {
        std::vector<Line> lines;
        const int n = rng.bounded(1, 5);
        for (int i = 0; i < n; ++i) {
            const int wh = rng.bounded(3);
            // Values in a braced list are evaluated from left to right, so the random draws happen
            // in a fixed order and the seed gives the same documents.
            lines.push_back({products[rng.bounded(int(products.size()))], units[rng.bounded(int(units.size()))],
                             rng.bounded(1, 40) / 4.0, wh == 0 ? Id() : Id(wh == 1 ? w1 : w2)});
        }
        return lines;
    };
    const QString note_types[] = {"Credit Note", "Debit Note", "Credit note"};
    for (int doc = 0; doc < 300; ++doc) {
        // Two of the six outcomes are sales. Foreign purchases and orders are mixed in because
        // they must leave both figures unchanged.
        switch (rng.bounded(6)) {
            case 0: s.purchase(random_lines()); break;
            case 1: s.purchase(random_lines(), {}, other.company); break;
            case 2: s.note(note_types[rng.bounded(3)], random_lines()); break;
            case 3: s.orders(random_lines()); break;
            default: s.sale(random_lines()); break;
        }
    }
    const auto all = get_all_products_stock(s.company);
    // The 40 own products; the other company's product is missing although lines on this company's
    // documents name it.
    EXPECT_EQ(all.size(), 40);
    for (size_t i = 0; i + 1 < products.size(); ++i) {
        const qint64 p = products[i];
        ASSERT_TRUE(all.contains(p));
        const double one = get_product_stock(p, s.company);
        EXPECT_EQ(all.value(p), one) << p;  // the same sums added in the same order
        // The conversion's reader, `FefoDraw`, must give the same total as the other two before
        // anything is drawn from it.
        Session read(Session::Access::Read);
        EXPECT_EQ(FefoDraw(read, p, s.company).stock(), one) << p;
    }
}

// The streaming reader under the whole-company figure: rows in record order, and a failing callback
// fails the statement instead of passing for a complete read.
TEST_F(DbTest, StreamedRowsArriveInOrderAndACallbackFailureIsAnError) {
    Shop s;
    const qint64 a = s.unit("A"), b = s.unit("B");
    Session session;
    std::vector<std::pair<qint64, QString>> rows;
    // The row view is read by position, so 0 and 1 follow the order of the column list.
    database::for_each_row(session, "id, name", "FROM unit WHERE company_id = ?", {s.company},
                           [&](const database::RowView& r) { rows.emplace_back(r.integer(0), r.text(1)); });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], std::make_pair(a, QString("A")));
    EXPECT_EQ(rows[1], std::make_pair(b, QString("B")));
    // The callback's own exception does not come through as it is: the caller gets a `DbError`,
    // the same type as for a failing statement.
    EXPECT_THROW(database::for_each_row(session, "id", "FROM unit", {},
                                        [](const database::RowView&) { throw std::runtime_error("stop"); }),
                 database::DbError);
}

TEST_F(DbTest, InsideTheCallersTransactionAFailureIsThrownToTheCaller) {
    Shop s;
    const qint64 p = s.product(3);
    {
        Session d;
        d.exec("DROP TABLE productbatch");
        d.exec("DROP TABLE invoiceitem");
        d.exec("DROP TABLE warehouse");
        d.commit();
    }
    // The three dropped tables are chosen so that each of these calls meets at least one of them.
    const std::vector<std::function<void(Session*)>> calls = {
        [&](Session* in) { deduct_batch_stock(p, "B", 1, s.company, in); },
        [&](Session* in) { create_or_update_batch(p, "B", {}, {}, 1, 1, 1, s.company, 0.0, in); },
        [&](Session* in) { get_batch_available_stock(p, "B", s.company, in); },
        [&](Session* in) { get_product_stock(p, s.company, std::nullopt, in); },
        [&](Session* in) { get_all_products_stock(s.company, in); },
        [&](Session* in) { get_default_warehouse_id(s.company, in); },
        [&](Session* in) { allocate_stock_fefo(p, s.company, 2, in); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        // Each call gets a new session, so a failure in one transaction cannot influence the next.
        Session caller;
        ::testing::internal::CaptureStdout();
        // The exception lets the caller give up its whole transaction. A neutral value here could
        // pass for a real result and be committed with the rest.
        EXPECT_THROW(calls[i](&caller), database::DbError) << i;
        EXPECT_NO_THROW(calls[i](nullptr)) << i;  // on a session of its own: the neutral value and a console line
        ::testing::internal::GetCapturedStdout();
    }
}
