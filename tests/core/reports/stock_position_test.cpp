// The stock position as of a day over a small shop: every column against sums worked out here from
// the fixture's own movements, the closing stock against the shared stock figure, the day's edges, the
// warehouse rule, the company's scope, the largest unit, batch rows, the filter and the export.
#include "core/reports/stock_position.h"

#include "core/catalog/workbook.h"
#include "core/common/money.h"
#include "core/stock/batchsystem.h"
#include "support/records.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

#include <map>

using namespace orva;
using namespace orva::reports;
using namespace orva::testing;

namespace {

// Runs the stock position against a temporary database filled with a small shop, and checks the
// result against a second, simpler calculation. The fixture stores documents through `doc` and, in
// the same call, notes their lines in memory; `expected` later sums those notes with the
// conversion rates kept by `further`, so the report's figures are compared with sums that never
// touch its queries. Products must exist before a document names them, and their conversion rates
// must be in place before the figures are compared. The later tests use fixed numbers instead, for
// the largest unit, batch rows, scattered ids, filters, the exported book and the company's lists.
enum class Doc { Sale, Purchase, CreditIn, DebitOut, AmountNote, SaleOrder, PurchaseOrder };

// One item row of a document. The quantity is in `unit`, not in base units. A null `batch` leaves
// the item's batch number unset, while an empty string is stored as such; BatchRows needs both
// forms.
struct Line {
    qint64 product = 0;
    qint64 unit = 0;
    double qty = 0.0;
    Id warehouse{};
    QString batch{};
};

// A stored line as the fixture remembers it, with the date of its document, since the as-of day is
// judged by the document.
struct Move {
    Doc doc;
    QDateTime at;
    Line line;
};

// The members are initialised in the order they are declared: `cid` has to stay first because the
// units, warehouses, category and customer are stored under it.
class StockShop : public DbTest {
protected:
    qint64 cid = *add_record<Company>([](Company& c) { c.name = "Stock Traders"; }).id;
    qint64 other = *add_record<Company>([](Company& c) { c.name = "Next Door"; }).id;
    qint64 pcs = unit("PCS"), box = unit("BOX"), pack = unit("PACK"), half = unit("HALF");
    qint64 w1 = warehouse("Main", cid), w2 = warehouse("North", cid);
    qint64 fruit = *add_record<Category>([&](Category& c) {
                        c.name = "Fruit";
                        c.company_id = cid;
                    }).id;
    qint64 party = *add_record<Customer>([&](Customer& c) {
                        c.name = "Ravi";
                        c.company_id = cid;
                    }).id;
    // Filled by `doc` for documents of `cid` alone, so another company's documents never reach
    // `expected`.
    std::vector<Move> moves;
    // Keyed by product and unit, because the same unit may convert differently per product: BOX is
    // 12 for one product and has no rate at all for another.
    std::map<std::pair<qint64, qint64>, double> rates;  // the fixture's own conversion table

    qint64 unit(const char* name) {
        return *add_record<Unit>([&](Unit& u) {
                    u.name = name;
                    u.company_id = cid;
                }).id;
    }
    // Takes the company, unlike `unit`, so that a test can also give the second company a
    // warehouse of its own.
    static qint64 warehouse(const char* name, qint64 company) {
        return *add_record<Warehouse>([&](Warehouse& w) {
                    w.name = name;
                    w.company_id = company;
                }).id;
    }
    // The base unit is PCS for every product made here, so a line in PCS needs no conversion row.
    // The opening quantity is in that unit and belongs to the warehouse `wh`, or to none.
    qint64 product(const QString& name, const QString& code, double opening, Id wh, Id category = {}) {
        return add_product(cid, [&](Product& p) {
            p.name = name;
            p.code = code;
            p.opening_stock_qty = opening;
            p.warehouse_id = wh;
            p.base_unit_id = pcs;
            p.category_id = category;
        });
    }
    // Stores the conversion row and mirrors it in `rates`; `rate` is how many base units one
    // `unit` holds, so 12 for a BOX of twelve and 0.5 for a HALF. Going round this helper would
    // leave `expected` counting the unit as 1.
    void further(qint64 product, qint64 unit, double rate, Id company) {
        add_record<ProductMultiUnit>([&](ProductMultiUnit& m) {
            m.product_id = product;
            m.unit_id = unit;
            m.conversion_rate = rate;
            m.company_id = company;
        });
        rates[{product, unit}] = rate;
    }

    // Stores a head with its items. `parent` is the item's field that points back at its head,
    // which lets one body serve invoices, purchases, notes and orders.
    template <class Head, class Item>
    void write(Head& h, std::vector<Line> lines, qint64 Item::*parent) {
        Session s;
        // The head goes in first: the insert gives `h` the id that the items below refer to.
        database::insert(s, h);
        for (const Line& l : lines) {
            Item it;
            it.*parent = *h.id;
            it.product_id = l.product;
            it.unit_id = l.unit;
            it.quantity = l.qty;
            it.warehouse_id = l.warehouse;
            // The item types need not all have a batch number; for one without the field this
            // branch is not compiled. A null batch is skipped so that the field keeps its default
            // instead of becoming an empty string.
            if constexpr (requires(Item x) { x.batch_number; })
                if (!l.batch.isNull()) it.batch_number = l.batch;
            database::insert(s, it);
        }
        s.commit();
    }

    // Stores one document of the given kind and remembers its lines for `expected`. A `company` of
    // 0 means `cid`.
    void doc(Doc d, const QDateTime& at, std::vector<Line> lines, qint64 company = 0) {
        company = company ? company : cid;
        // Static, so the numbers run on through the whole test process and no two documents made
        // here share one.
        static int n = 0;
        const QString number = QStringLiteral("D-%1").arg(++n);
        switch (d) {
            case Doc::Sale: {
                Invoice h;
                h.invoice_number = number;
                h.customer_id = party;
                h.invoice_date = at;
                h.company_id = company;
                write(h, lines, &InvoiceItem::invoice_id);
                break;
            }
            case Doc::Purchase: {
                PurchaseInvoice h;
                h.pi_number = number;
                h.supplier_id = 1;
                h.pi_date = at;
                h.company_id = company;
                write(h, lines, &PurchaseInvoiceItem::pi_id);
                break;
            }
            // Three kinds share the credit note table: the voucher type tells stock coming in from
            // stock going out, and the note type tells a note over goods from one over an amount.
            case Doc::CreditIn:
            case Doc::DebitOut:
            case Doc::AmountNote: {
                CreditNote h;
                h.cn_number = number;
                h.voucher_type = d == Doc::DebitOut ? QStringLiteral("Debit Note") : QStringLiteral("Credit Note");
                h.note_type = d == Doc::AmountNote ? QStringLiteral("Amount") : QStringLiteral("Products");
                h.party_type = QStringLiteral("Customer");
                h.party_id = party;
                h.party_name = QStringLiteral("Ravi");
                h.cn_date = at;
                h.company_id = company;
                // A note over an amount is stored without items, whatever lines the caller passed.
                write(h, d == Doc::AmountNote ? std::vector<Line>{} : lines, &CreditNoteItem::cn_id);
                break;
            }
            case Doc::SaleOrder: {
                SalesOrder h;
                h.so_number = number;
                h.customer_id = party;
                h.so_date = at;
                h.company_id = company;
                write(h, lines, &SalesOrderItem::so_id);
                break;
            }
            case Doc::PurchaseOrder: {
                PurchaseOrder h;
                h.po_number = number;
                h.supplier_id = 1;
                h.po_date = at;
                h.company_id = company;
                write(h, lines, &PurchaseOrderItem::po_id);
                break;
            }
        }
        // Orders are remembered too; `expected` passes over them by their kind, so the test shows
        // that the report ignores them rather than that they were never noted.
        if (company == cid)
            for (const Line& l : lines) moves.push_back({d, at, l});
    }

    // What the report must show, worked out from the movements kept above.
    struct Expected {
        // All figures are in base units, with both directions held as positive sums; the sign is
        // applied in `closing`.
        double opening = 0, purchase = 0, sales = 0, cn_in = 0, dn_out = 0;
        double closing() const { return opening + purchase + cn_in - sales - dn_out; }
    };
    // Recomputes one product's row for a day and, if `wh` is set, for one warehouse. `own_wh` is
    // the warehouse the product was created with.
    Expected expected(qint64 product_id, double opening, Id own_wh, const QDate& as_of, Id wh = {}) const {
        Expected e;
        // Opening stock is not split: it counts in full in the product's own warehouse and as zero
        // in another. Apple's 10 in `w1` reads as 10 for `w1` or for no choice, and 0 for `w2`.
        e.opening = !wh || own_wh == wh ? opening : 0.0;
        // The end is the first moment of the next day and is excluded. For 15 April it is 16 April
        // 00:00, so a sale at 18:00 on the 15th is in and one at exactly midnight is out.
        const QDateTime end(as_of.addDays(1), QTime(0, 0));
        for (const Move& m : moves) {
            if (m.line.product != product_id || !(m.at < end)) continue;
            // A line without a warehouse differs from any chosen one, so it counts only when no
            // warehouse is chosen. The warehouse figures therefore need not add up to the overall
            // one.
            if (wh && m.line.warehouse != wh) continue;
            auto r = rates.find({m.line.product, m.line.unit});
            // A unit with no rate for this product counts one for one, which covers the base unit
            // as well as a unit never set up for the product.
            const double q = m.line.qty * (r == rates.end() ? 1.0 : r->second);
            switch (m.doc) {
                case Doc::Purchase: e.purchase += q; break;
                case Doc::Sale: e.sales += q; break;
                case Doc::CreditIn: e.cn_in += q; break;
                case Doc::DebitOut: e.dn_out += q; break;
                // Orders and amount notes move no stock.
                default: break;
            }
        }
        return e;
    }

    static QDateTime at(int month, int day, int h = 10) { return QDateTime(QDate(2026, month, day), QTime(h, 0)); }
    // The code must be among the rows, since the search result is dereferenced unchecked; callers
    // ask for products they created themselves.
    static const StockRow& row_of(const std::vector<StockRow>& rows, const QString& code) {
        return *std::find_if(rows.begin(), rows.end(), [&](const StockRow& r) { return r.code == code; });
    }
};

TEST_F(StockShop, ColumnsAgreeWithTheMovementsAndTheSharedStockFigure) {
    struct P {
        QString name, code;
        double opening;
        Id wh;
        qint64 id = 0;
    };
    // The names mix capitals, a small letter and an accented one to test the order; banana has
    // neither opening stock nor a warehouse, and Écru has a fractional opening.
    std::vector<P> products = {{"Apple", "A1", 10, w1}, {"Zebra", "Z1", 5, w2}, {"banana", "B1", 0, {}}, {"Écru", "E1", 7.5, w1}};
    for (P& p : products) p.id = product(p.name, p.code, p.opening, p.wh);
    const qint64 apple = products[0].id, zebra = products[1].id, banana = products[2].id, ecru = products[3].id;
    further(apple, box, 12, cid);
    further(apple, pack, 6, std::nullopt);  // rows saved without a company count too
    further(banana, half, 0.5, cid);
    const qint64 foreign = add_product(other, [](Product& p) { p.name = "Foreign"; });

    // Traced for Apple on 15 April over all warehouses: opening 10, purchase 3 × 12 = 36, sales 7
    // + 12 = 19, credit note 2, debit note 1 × 6 = 6, so closing is 10 + 36 + 2 − 19 − 6 = 23.
    doc(Doc::Purchase, at(4, 2), {{apple, box, 3, w1}, {zebra, pcs, 40, w2}, {banana, half, 9, {}}, {ecru, pcs, 2.25, w2}});
    // Apple's BOX is sold from `w2`, where none came in, so that warehouse alone closes at −12
    // while `w1` closes at 35. Zebra's 4 name no warehouse: they show in the overall sales but in
    // neither warehouse's.
    doc(Doc::Sale, at(4, 5), {{apple, pcs, 7, w1}, {apple, box, 1, w2}, {zebra, pcs, 4, {}}, {banana, pcs, 1, w1}});
    doc(Doc::CreditIn, at(4, 9), {{apple, pcs, 2, w1}, {ecru, pcs, 1, w1}});
    doc(Doc::DebitOut, at(4, 11), {{zebra, pcs, 6, w2}, {apple, pack, 1, w1}});
    doc(Doc::AmountNote, at(4, 12), {});
    // Orders never move stock; another company's documents are not ours, whatever product they name.
    doc(Doc::SaleOrder, at(4, 6), {{apple, pcs, 100, w1}});
    doc(Doc::PurchaseOrder, at(4, 6), {{apple, pcs, 100, w1}});
    // This sale names our own Apple under the other company. It must leave Apple's sales alone,
    // while the 5 of Foreign must appear when the other company's report is read at the end.
    doc(Doc::Sale, at(4, 7), {{apple, pcs, 50, w1}, {foreign, pcs, 5, w1}}, other);
    // The reverse case: our document buys the other company's product. It adds no row to our
    // report and no purchase to theirs.
    doc(Doc::Purchase, at(4, 7), {{foreign, pcs, 5, w1}});
    // The as-of day's edges: 18:00 counts, 00:00 of the next day does not.
    doc(Doc::Sale, QDateTime(QDate(2026, 4, 15), QTime(18, 0)), {{zebra, pcs, 1, w2}});
    doc(Doc::Sale, QDateTime(QDate(2026, 4, 16), QTime(0, 0)), {{zebra, pcs, 2, w2}});
    // Dated after the first three days checked below, so these purchases enter the figures for 31
    // December alone.
    doc(Doc::Purchase, at(5, 1), {{apple, box, 2, w1}, {ecru, pcs, 4, w1}});

    // By name, code point by code point: capitals, then small letters, then "É".
    const auto all = stock_position(cid, {QDate(2026, 4, 15)});
    QStringList order;
    for (const auto& r : all) order << r.name;
    // An order that ignored case would put banana second; by code point "Z" comes before "b", and
    // "É" lies beyond both.
    EXPECT_EQ(order, (QStringList{"Apple", "Zebra", "banana", "Écru"}));

    // The first day precedes every document and so shows opening stock alone; the second falls
    // between the sale and the credit note; the third is the day with the edge cases; the last
    // takes in everything.
    for (const QDate& day : {QDate(2026, 4, 1), QDate(2026, 4, 8), QDate(2026, 4, 15), QDate(2026, 12, 31)}) {
        for (const Id wh : {Id(), Id(w1), Id(w2)}) {
            // Names the day and the warehouse in a failure message, as the same checks run for
            // twelve combinations.
            SCOPED_TRACE(day.toString(Qt::ISODate).toStdString() + (wh ? " in " + std::to_string(*wh) : " all"));
            StockQuery q;
            q.as_of = day;
            q.warehouse_id = wh;
            const auto rows = stock_position(cid, q);
            // A product has a row even with no movement or no stock in the chosen warehouse. It is
            // an ASSERT because the lookups by code below rely on the rows being there.
            ASSERT_EQ(rows.size(), products.size());
            for (const P& p : products) {
                const StockRow& r = row_of(rows, p.code);
                const Expected e = expected(p.id, p.opening, p.wh, day, wh);
                EXPECT_DOUBLE_EQ(r.opening, e.opening) << p.code.toStdString();
                EXPECT_DOUBLE_EQ(r.purchase, e.purchase) << p.code.toStdString();
                EXPECT_DOUBLE_EQ(r.sales, e.sales) << p.code.toStdString();
                EXPECT_DOUBLE_EQ(r.cn_in, e.cn_in) << p.code.toStdString();
                EXPECT_DOUBLE_EQ(r.dn_out, e.dn_out) << p.code.toStdString();
                EXPECT_DOUBLE_EQ(r.closing, e.closing()) << p.code.toStdString();
                // With nothing dated after the day, the shared stock figure is the same.
                if (day == QDate(2026, 12, 31)) { EXPECT_DOUBLE_EQ(r.closing, batchsystem::get_product_stock(p.id, cid, wh)); }
            }
        }
    }
    // The 18:00 sale on the day counts, the one at midnight after it does not.
    const auto mid = stock_position(cid, {QDate(2026, 4, 15)});
    // The 4 without a warehouse and the 1 sold at 18:00; the query for the 16th then adds the 2
    // sold at midnight, giving 7.
    EXPECT_DOUBLE_EQ(row_of(mid, "Z1").sales, 5.0);
    EXPECT_DOUBLE_EQ(row_of(stock_position(cid, {QDate(2026, 4, 16)}), "Z1").sales, 7.0);
    // Another company sees only its own product, none of our movements.
    const auto theirs = stock_position(other, {QDate(2026, 12, 31)});
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_DOUBLE_EQ(theirs[0].sales, 5.0);
    EXPECT_DOUBLE_EQ(theirs[0].purchase, 0.0);
}

TEST_F(StockShop, LargestUnitCases) {
    // Rates 12 ("BOX") and 6 with 30 base units: 2.50 BOX. Without further units: the base unit.
    // A single row of rate 0.5: twice the figures under that unit. A line of 2 BOX counts 24 base units.
    const qint64 boxed = product("Boxed", "X1", 6, w1), plain = product("Plain", "X2", 4, w1), halves = product("Halves", "X3", 3, w1);
    further(boxed, box, 12, cid);
    further(boxed, pack, 6, cid);
    further(halves, half, 0.5, cid);
    // The same line of 2 BOX on two products: Boxed has a rate, so it gains 24 and closes at 30,
    // while Plain has none, so it gains 2 and closes at 6.
    doc(Doc::Purchase, at(4, 2), {{boxed, box, 2, w1}, {plain, box, 2, w1}});
    const auto rows = stock_position(cid, {QDate(2026, 4, 30)});
    struct Case {
        const char* code;
        double closing;
        const char* unit;
        const char* shown;
    } cases[] = {{"X1", 30, "BOX", "2.50"}, {"X2", 6, "PCS", "6.00"}, {"X3", 3, "HALF", "6.00"}};
    for (const Case& c : cases) {
        const StockRow& r = row_of(rows, c.code);
        // Closing stays in base units in the row itself; the conversion happens when it is shown.
        // Halves closes at 3 and is shown as 3 / 0.5 = 6.00 HALF.
        EXPECT_DOUBLE_EQ(r.closing, c.closing) << c.code;
        EXPECT_EQ(shown_unit(r, true), QString::fromLatin1(c.unit)) << c.code;
        EXPECT_EQ(shown_unit(r, false), QStringLiteral("PCS"));
        EXPECT_EQ(fmt_dash(shown_quantity(r, r.closing, true)), QString::fromLatin1(c.shown)) << c.code;
    }
    EXPECT_DOUBLE_EQ(row_of(rows, "X1").purchase, 24.0);
    // Base quantities of different products are simply added: 30 + 6 + 3 = 39. With no rows the
    // total is zero and is written as a dash.
    EXPECT_EQ(stock_status(rows), QStringLiteral("3 product(s)   |   Total Closing Stock Value: 39.00 (in respective base units)"));
    EXPECT_EQ(stock_status({}), QStringLiteral("0 product(s)   |   Total Closing Stock Value: \u2014 (in respective base units)"));
}

TEST_F(StockShop, BatchRows) {
    // Both products have opening stock, which belongs to no batch; the row count and the zero
    // opening checked below depend on its being left out.
    const qint64 tea = product("Tea", "T1", 50, w1), rice = product("Rice", "R1", 20, w1);
    further(tea, box, 12, cid);
    add_record<ProductBatch>([&](ProductBatch& b) {
        b.product_id = tea;
        b.batch_number = "B-OLD";
        b.mfg_date = QDateTime(QDate(2025, 1, 2), QTime(0, 0));
        b.expiry_date = QDateTime(QDate(2027, 1, 2), QTime(0, 0));
        b.company_id = cid;
    });
    add_record<ProductBatch>([&](ProductBatch& b) {  // a record without any line
        b.product_id = tea;
        b.batch_number = "A-IDLE";
        b.company_id = cid;
    });
    // B-OLD is bought in two units and two warehouses: 2 × 12 + 5 = 29. The 4 sold on 3 April
    // bring it to 25, and the sale in May falls after the day asked for.
    doc(Doc::Purchase, at(4, 2), {{tea, box, 2, w1, "B-OLD"}, {tea, pcs, 5, w2, "B-OLD"}, {tea, pcs, 3, w1, "9Z"}});
    // The last two lines carry an empty batch number and none at all; they must fall into one row,
    // −6 − 1 = −7.
    doc(Doc::Sale, at(4, 3), {{tea, pcs, 4, w2, "B-OLD"}, {tea, pcs, 6, w1, ""}, {tea, pcs, 1, w1}});
    // Credit notes stay out of batch rows. If this one counted, the row without a number would
    // close at 93 instead of −7.
    doc(Doc::CreditIn, at(4, 4), {{tea, pcs, 100, w1}});
    doc(Doc::Sale, at(5, 3), {{tea, pcs, 1, w1, "B-OLD"}});

    for (const Id wh : {Id(), Id(w2)}) {  // the warehouse choice does not narrow batch rows
        StockQuery q;
        q.as_of = QDate(2026, 4, 30);
        q.batches = true;
        q.warehouse_id = wh;
        const auto rows = stock_position(cid, q);
        // Tea's batches by number, "—" after letters and digits; Rice has opening stock only: no row.
        ASSERT_EQ(rows.size(), 4u);
        // The order is checked first because the checks that follow pick rows by position.
        QStringList numbers;
        for (const auto& r : rows) numbers << r.batch_no;
        EXPECT_EQ(numbers, (QStringList{"9Z", "A-IDLE", "B-OLD", "\u2014"}));
        const StockRow& old = rows[2];
        EXPECT_TRUE(old.is_batch);
        EXPECT_EQ(old.name, QStringLiteral("Tea"));
        EXPECT_EQ(old.mfg_date, QStringLiteral("02-01-2025"));
        EXPECT_EQ(old.expiry_date, QStringLiteral("02-01-2027"));
        EXPECT_DOUBLE_EQ(old.purchase, 29.0);
        EXPECT_DOUBLE_EQ(old.sales, 4.0);
        // Had the choice of `w2` narrowed the batches, this would be 5 − 4 = 1 on the second pass.
        EXPECT_DOUBLE_EQ(old.closing, 25.0);
        EXPECT_DOUBLE_EQ(old.opening + old.cn_in + old.dn_out, 0.0);
        EXPECT_EQ(rows[1].mfg_date, EM_DASH);
        EXPECT_DOUBLE_EQ(rows[1].closing, 0.0);
        EXPECT_DOUBLE_EQ(rows[3].closing, -7.0);  // lines without a batch number, empty or none
        EXPECT_EQ(rows[3].mfg_date, EM_DASH);
    }
    (void)rice;

    // The page finds a batch row by its number; the export does not.
    const auto rows = stock_position(cid, {QDate(2026, 4, 30), {}, true});
    StockFilter f;
    // The space and the small letters are deliberate: the search is trimmed and ignores case.
    // Neither the name Tea nor the code T1 contains this text, so the batch number is what
    // matches.
    f.search = QStringLiteral(" b-old");
    EXPECT_EQ(filter_stock(rows, f).size(), 1u);
    f.match_batch_number = false;
    EXPECT_TRUE(filter_stock(rows, f).empty());
}

TEST_F(StockShop, LinesFindTheirDocumentsWhateverTheIdsAndTheirOrder) {
    // Documents whose ids lie far apart, another company's document between them, and lines stored out
    // of their documents' order: each line still counts once, in its own document's direction.
    const qint64 tea = product("Tea", "T1", 0, w1), rice = product("Rice", "R1", 0, w1);
    further(tea, box, 12, cid);
    // Heads with ids set by hand. The ids follow neither the dates nor the order of storing, so a
    // lookup that relied on neighbouring or rising ids would go wrong.
    struct Head {
        Doc doc;
        qint64 id;
        qint64 company;
        QDateTime at;
    } heads[] = {{Doc::Purchase, 9000000, cid, at(4, 2)}, {Doc::Sale, 3, cid, at(4, 3)},   {Doc::Sale, 5000000, other, at(4, 3)},
                 {Doc::Sale, 7000000, cid, at(5, 9)},     {Doc::CreditIn, 11, cid, at(4, 4)}, {Doc::DebitOut, 8000000, cid, at(4, 5)}};
    // One session serves the heads and the lines, and the helpers below write through it; it has
    // to be committed before the report is read.
    Session s;
    for (const Head& h : heads) {
        if (h.doc == Doc::Purchase) {
            PurchaseInvoice p;
            p.id = h.id;
            p.pi_number = QStringLiteral("P-%1").arg(h.id);
            p.pi_date = h.at;
            p.company_id = h.company;
            database::insert(s, p);
        } else if (h.doc == Doc::Sale) {
            Invoice i;
            i.id = h.id;
            i.invoice_number = QStringLiteral("S-%1").arg(h.id);
            i.customer_id = party;
            i.invoice_date = h.at;
            i.company_id = h.company;
            database::insert(s, i);
        } else {
            CreditNote n;
            n.id = h.id;
            n.cn_number = QStringLiteral("N-%1").arg(h.id);
            n.voucher_type = h.doc == Doc::CreditIn ? QStringLiteral("Credit Note") : QStringLiteral("Debit Note");
            n.note_type = QStringLiteral("Products");
            n.party_type = QStringLiteral("Customer");
            n.party_id = party;
            n.party_name = QStringLiteral("Ravi");
            n.cn_date = h.at;
            n.company_id = h.company;
            database::insert(s, n);
        }
    }
    // The lines go in one by one rather than through `write`, so that lines of different documents
    // can be mixed. They have no warehouse and are not noted in `moves`, so the expected figures
    // are written out by hand.
    auto sale = [&](qint64 invoice, qint64 product_id, qint64 unit_id, double qty, const char* batch) {
        InvoiceItem it;
        it.invoice_id = invoice;
        it.product_id = product_id;
        it.unit_id = unit_id;
        it.quantity = qty;
        it.batch_number = QString::fromLatin1(batch);
        database::insert(s, it);
    };
    // Purchases all belong to the single purchase invoice with id 9000000.
    auto bought = [&](qint64 product_id, qint64 unit_id, double qty, const char* batch) {
        PurchaseInvoiceItem it;
        it.pi_id = 9000000;
        it.product_id = product_id;
        it.unit_id = unit_id;
        it.quantity = qty;
        it.batch_number = QString::fromLatin1(batch);
        database::insert(s, it);
    };
    auto noted = [&](qint64 note, qint64 product_id, double qty) {
        CreditNoteItem it;
        it.cn_id = note;
        it.product_id = product_id;
        it.unit_id = pcs;
        it.quantity = qty;
        database::insert(s, it);
    };
    sale(3, tea, pcs, 2, "B1");
    sale(5000000, tea, pcs, 40, "B1");  // another company's invoice
    bought(tea, box, 1, "B1");
    sale(3, rice, pcs, 1, "B1");  // the same batch number on another product is another batch
    sale(7000000, tea, pcs, 5, "B1");  // after the day
    bought(rice, pcs, 9, "B1");
    sale(3, tea, box, 0.5, "B2");
    // The invoice id matches no head, so the line has neither a company nor a date to count under
    // and must be dropped.
    sale(12345678, tea, pcs, 30, "B1");  // no such invoice
    noted(8000000, tea, 1);
    noted(11, rice, 2);
    noted(8000000, rice, 3);
    s.commit();

    const auto rows = stock_position(cid, {QDate(2026, 4, 30)});
    const StockRow &t = row_of(rows, "T1"), &r = row_of(rows, "R1");
    EXPECT_DOUBLE_EQ(t.purchase, 12.0);
    // 2 PCS plus half a BOX, 0.5 × 12 = 6. The 40 of the other company, the 5 dated in May and the
    // 30 without an invoice are left out. With 12 bought and 1 sent back, closing is 12 − 8 − 1 =
    // 3.
    EXPECT_DOUBLE_EQ(t.sales, 8.0);
    EXPECT_DOUBLE_EQ(t.dn_out, 1.0);
    EXPECT_DOUBLE_EQ(t.closing, 3.0);
    EXPECT_DOUBLE_EQ(r.purchase, 9.0);
    EXPECT_DOUBLE_EQ(r.sales, 1.0);
    EXPECT_DOUBLE_EQ(r.cn_in, 2.0);
    EXPECT_DOUBLE_EQ(r.dn_out, 3.0);
    // 9 bought + 2 returned in − 1 sold − 3 returned out = 7.
    EXPECT_DOUBLE_EQ(r.closing, 7.0);

    const auto batches = stock_position(cid, {QDate(2026, 4, 30), {}, true});
    QStringList got;
    for (const StockRow& b : batches) got << QStringLiteral("%1 %2 %3").arg(b.code, b.batch_no).arg(b.closing);
    // B1 of Tea is 12 − 2 = 10 and B1 of Rice is 9 − 1 = 8; the notes are not in these sums. Tea
    // comes before Rice, so batch rows do not follow the product names as product rows do.
    EXPECT_EQ(got, (QStringList{"T1 B1 10", "T1 B2 -6", "R1 B1 8"}));
}

TEST_F(StockShop, FilterRules) {
    // The three products end up on the three sides of the stock rules: Apple at 5, Bolt at 0 and,
    // after the sale below, Cable at −3.
    const qint64 a = product("Apple", "FR-1", 5, w1, fruit), b = product("Bolt", "HW-1", 0, w1), c = product("Cable", "HW-2", 0, w1);
    doc(Doc::Sale, at(4, 2), {{c, pcs, 3, w1}});
    (void)a;
    (void)b;
    const auto rows = stock_position(cid, {QDate(2026, 4, 30)});
    // The conditions combine, so a row must pass each one set. Text is found in the name ("APP" in
    // Apple) or the code (" hw" in HW-1); low stock takes in both zero and negative stock; the
    // last case asks for stock among two products that have none and gets nothing.
    struct Case {
        QString search;
        Id category;
        StockShow show;
        bool in_stock;
        QStringList codes;
    } cases[] = {
        {"", {}, StockShow::All, false, {"FR-1", "HW-1", "HW-2"}},
        {" hw", {}, StockShow::All, false, {"HW-1", "HW-2"}},
        {"APP", {}, StockShow::All, false, {"FR-1"}},
        {"", fruit, StockShow::All, false, {"FR-1"}},
        {"", {}, StockShow::LowStock, false, {"HW-1", "HW-2"}},
        {"", {}, StockShow::InStock, false, {"FR-1"}},
        {"hw", {}, StockShow::All, true, {}},
    };
    for (const Case& k : cases) {
        StockFilter f;
        f.search = k.search;
        f.category_id = k.category;
        f.show = k.show;
        f.in_stock_only = k.in_stock;
        QStringList got;
        for (const auto& r : filter_stock(rows, f)) got << r.code;
        EXPECT_EQ(got, k.codes) << k.search.toStdString();
    }
}

TEST_F(StockShop, ExportReadsBackWithTheWarehouseColumnAndTotals) {
    // One product closes above zero and one below, because the colour of the closing cell depends
    // on the sign.
    const qint64 boxed = product("Boxed", "X1", 6, w1), neg = product("Short", "X2", 0, w2);
    further(boxed, box, 12, cid);
    doc(Doc::Purchase, at(4, 2), {{boxed, box, 2, w1}});
    doc(Doc::Sale, at(4, 3), {{neg, pcs, 1, w2}});
    const auto rows = stock_position(cid, {QDate(2026, 4, 30)});
    // A fixed moment, so that the "Generated" line on the info sheet can be compared exactly.
    const QDateTime generated(QDate(2026, 5, 1), QTime(9, 15));
    for (const bool largest : {false, true}) {
        SCOPED_TRACE(largest);
        // The flag becomes 0 or 1 in the file name, giving each pass a book of its own.
        const QString path = db.dir() + QStringLiteral("/stock_%1.xlsx").arg(largest);
        ASSERT_TRUE(write_book(path, stock_position_sheets(rows, largest, true, QDate(2026, 4, 30), generated)));
        const auto book = workbook::read_workbook(path);
        ASSERT_TRUE(book);
        const auto* sh = book->sheet(QStringLiteral("Stock Position"));
        ASSERT_TRUE(sh);
        EXPECT_EQ(sh->text(0, 3), largest ? QStringLiteral("Display Unit") : QStringLiteral("Base Unit"));
        // The warehouse column is asked for in the call above and sits before the quantities, so
        // opening is column 5, purchase 6, sales 7 and closing 10.
        EXPECT_EQ(sh->text(0, 4), QStringLiteral("Warehouse"));
        EXPECT_EQ(sh->text(0, 10), QStringLiteral("Closing Stock"));
        EXPECT_EQ(sh->cell(0, 10)->style.fill_color, QStringLiteral("1A237E"));
        EXPECT_EQ(sh->frozen_rows, 1);
        EXPECT_NEAR(sh->column_widths.at(0), 32.0, 1.0);
        EXPECT_NEAR(sh->column_widths.at(8), 16.0, 1.0);
        EXPECT_EQ(sh->text(1, 3), largest ? QStringLiteral("BOX") : QStringLiteral("PCS"));
        EXPECT_EQ(sh->text(1, 4), QStringLiteral("Main"));
        // 6 + 24 = 30 PCS, or 30 / 12 = 2.5 BOX; the opening 6 likewise becomes 0.5.
        EXPECT_DOUBLE_EQ(sh->value(1, 10).toDouble(), largest ? 2.5 : 30.0);
        EXPECT_DOUBLE_EQ(sh->value(1, 5).toDouble(), largest ? 0.5 : 6.0);
        EXPECT_EQ(sh->cell(1, 10)->style.font_color, QStringLiteral("1B5E20"));
        EXPECT_EQ(sh->cell(2, 10)->style.font_color, QStringLiteral("C62828"));
        // The format shows at least two decimals and up to four, so fractional quantities are not
        // cut to two.
        EXPECT_EQ(sh->cell(2, 5)->style.number_format, QStringLiteral("#,##0.00##"));
        // TOTAL under each quantity column; the warehouse cell stays empty.
        EXPECT_EQ(sh->text(3, 0), QStringLiteral("TOTAL"));
        EXPECT_TRUE(sh->text(3, 4).isEmpty());
        EXPECT_DOUBLE_EQ(sh->value(3, 6).toDouble(), 24.0 / (largest ? 12 : 1));
        EXPECT_DOUBLE_EQ(sh->value(3, 7).toDouble(), 1.0);
        // The total adds the figures as shown, each in its product's own unit: 2.5 BOX and −1 PCS
        // give 1.5, against 30 − 1 = 29 in base units.
        EXPECT_DOUBLE_EQ(sh->value(3, 10).toDouble(), largest ? 1.5 : 29.0);
        const auto* info = book->sheet(QStringLiteral("Report Info"));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->text(0, 0), QStringLiteral("Stock Position Summary"));
        EXPECT_EQ(info->text(1, 0), QStringLiteral("Generated: 01-05-2026 09:15"));
        EXPECT_EQ(info->text(2, 0), QStringLiteral("As of Date: 30-04-2026"));
        EXPECT_EQ(info->text(3, 0), largest ? QStringLiteral("Quantities shown in: Largest Unit per product")
                                            : QStringLiteral("Quantities shown in: Base Unit"));
        EXPECT_EQ(info->text(4, 0), QStringLiteral("Products shown: 2"));
    }
}

TEST_F(StockShop, ListsAndSettingsAreTheCompanys) {
    // Must run before the settings row is added below, as it checks that a company without one
    // counts as having warehouses switched off.
    EXPECT_FALSE(warehouses_enabled(cid));  // no settings row
    add_record<InvoiceSettings>([&](InvoiceSettings& s) {
        s.company_id = cid;
        s.warehouse_enabled = true;
    });
    EXPECT_TRUE(warehouses_enabled(cid));
    EXPECT_FALSE(warehouses_enabled(other));
    warehouse("Theirs", other);
    // Inactive, so it must be missing from the list of names, as must the other company's
    // warehouse stored just before.
    const qint64 closed = *add_record<Warehouse>([&](Warehouse& w) {
                              w.name = "Closed";
                              w.is_active = false;
                              w.company_id = cid;
                          }).id;
    (void)closed;
    QStringList names;
    for (const auto& c : active_warehouses(cid)) names << c.text;
    EXPECT_EQ(names, (QStringList{"Main", "North"}));
    EXPECT_EQ(active_warehouses(other).size(), 1u);
    // The fixture's Fruit is the one category stored, and it belongs to `cid`.
    ASSERT_EQ(stock_categories(cid).size(), 1u);
    EXPECT_TRUE(stock_categories(other).empty());
}

}  // namespace
