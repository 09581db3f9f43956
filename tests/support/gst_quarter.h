// A quarter (April to June 2026) of one company's GST documents, kept as plain rows beside the
// records it writes, so tests can work out every figure from the rows by themselves: intra- and
// inter-state sales and purchases, notes of all four kinds, expenses with and without tax, several
// rates and HSN codes (one with a leading zero), a further unit, documents at the first and last
// instants of each month and just outside the quarter, and another company's documents beside them.
#pragma once
#include "core/db/database.h"
#include "support/temp_db.h"

#include <QDateTime>
#include <vector>

namespace orva::testing::gst_quarter {

// The year is fixed at 2026 and the time is local. Leaving out the time gives midnight, so at(7,
// 1) is the first instant after the quarter.
inline QDateTime at(int m, int d, int hh = 0, int mm = 0, int ss = 0, int ms = 0) {
    return QDateTime(QDate(2026, m, d), QTime(hh, mm, ss, ms));
}

// One part of the tax on an amount: 0 CGST, 1 SGST, 2 IGST.
inline double split(double amount, double rate, bool inter, int which) {
    // The rate is a percentage and nothing is rounded: 500 at 12 gives 60, so parts 0, 1 and 2 are
    // 30, 30 and 0 within a state, and 0, 0 and 60 between states.
    const double tax = amount * rate / 100.0;
    if (inter) return which == 2 ? tax : 0.0;
    return which == 2 ? 0.0 : tax / 2.0;
}

// Document lines refer to products by position; build() fills in id, so 0 means the row is not
// written yet.
struct ProductRow {
    QString name, hsn;
    bool own = true;  // false: a product of another company
    qint64 id = 0;
};

struct LineRow {
    int product;   // index into products
    bool box;      // sold in boxes: 12 base units of product 0 each
    // rate is the tax percentage, not a price. taxable is given outright and does not follow from
    // qty, which counts boxes when box is set.
    double qty, rate, taxable;
};

// An empty gstin is left unset in the record rather than stored as an empty text; own decides
// which of the two companies gets the record.
struct PartyRow {
    QString name, gstin, state;
    bool own = true;
    qint64 id = 0;
};

struct DocRow {
    QDateTime at;
    int party;       // index into customers or suppliers; -1: a party id no record has
    // Set for each document and not derived from the party's state: Prime Dairy appears both ways,
    // in PI-001 and PI-004.
    bool inter;      // IGST rather than CGST + SGST
    double previous_balance;
    std::vector<LineRow> lines;
    QString number;
    qint64 id = 0;
    double subtotal() const {
        double t = 0;
        for (const auto& l : lines) t += l.taxable;
        return t;
    }
    double part(const LineRow& l, int which) const { return split(l.taxable, l.rate, inter, which); }
    // Sums one kind of tax line by line, since rates may differ within a document: INV-001 has
    // 1000 at 5 and 500 at 12, which makes 25 + 30 = 55 of CGST and as much SGST.
    double head(int which) const {
        double t = 0;
        for (const auto& l : lines) t += part(l, which);
        return t;
    }
    double tax() const { return head(0) + head(1) + head(2); }
    // The previous balance is in the total but is not turnover: 0042 has 350 taxable, 30.5 tax and
    // 300 previous balance, together 680.5.
    double total() const { return subtotal() + tax() + previous_balance; }
};

// customer decides which list party points into. Unlike in DocRow, party must not be negative,
// because build() uses it directly as an index.
struct NoteRow {
    QDateTime at;
    bool customer;  // else supplier
    bool credit;    // else debit
    int party;
    bool inter;
    double amount, rate;
    QString number;
    double part(int which) const { return split(amount, rate, inter, which); }
    double tax() const { return part(0) + part(1) + part(2); }
};

struct ExpenseRow {
    QDateTime at;
    // head is the expense category here, unlike DocRow::head(), which sums a kind of tax.
    QString description, head;
    bool inter;
    double amount, rate;
    QString number;
    double part(int which) const { return split(amount, rate, inter, which); }
    double tax() const { return part(0) + part(1) + part(2); }
};

struct Quarter {
    qint64 cid = 0, other = 0;
    // Lines use these positions, and build() gives the box conversion to product 0, so a further
    // product belongs at the end.
    std::vector<ProductRow> products{
        {"Toned Milk", "0401"}, {"Cough Syrup", "3004"}, {"Loose Rice", ""}, {"Foreign Cheese", "0406", false}};
    // build() takes customer 3 and supplier 2 for the other company's own documents, so those
    // positions must stay theirs.
    std::vector<PartyRow> customers{{"Mehta Stores", "27AAACM1234A1Z5", "Maharashtra"},
                                    {"Rao Traders", "", "Karnataka"},
                                    {"Nameless Shop", "", ""},
                                    {"Other Company Buyer", "29BBBCO9999B1Z1", "Karnataka", false}};
    std::vector<PartyRow> suppliers{{"Prime Dairy", "27AAAPD5555P1Z2", "Maharashtra"},
                                    {"Village Farms", "", "Karnataka"},
                                    {"Other Company Seller", "", "Goa", false}};
    // Six of these fall in the quarter, with 2520 taxable in all; INV-000 is one millisecond too
    // early and INV-007 comes at the first instant after. INV-003 has a product and INV-004 a
    // customer of the other company, yet both are this company's sales.
    std::vector<DocRow> sales{
        {at(4, 1), 0, false, 0, {{0, true, 2, 5, 1000}, {1, false, 5, 12, 500}}, "INV-001"},
        {at(4, 30, 23, 59, 59), 1, true, 300, {{0, false, 5, 5, 250}, {2, false, 1, 18, 100}}, "0042"},
        {at(5, 1), 0, false, 0, {{1, false, 3, 12, 300}, {3, false, 1, 18, 200}}, "INV-003"},
        {at(6, 1), 3, false, 0, {{1, false, 1, 12, 50}}, "INV-004"},
        {at(6, 30, 23, 59, 59, 999), -1, false, 0, {{0, false, 1, 5, 80}}, "INV-005"},
        {at(5, 20, 10), 2, true, 0, {{2, false, 4, 0, 40}}, "INV-006"},
        {at(7, 1), 0, false, 0, {{1, false, 1, 12, 1000}}, "INV-007"},
        {QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59, 999)), 0, false, 0, {{1, false, 1, 12, 700}}, "INV-000"},
    };
    // Five fall in the quarter, with 7560 taxable in all; PI-006 comes at the first instant after
    // it.
    std::vector<DocRow> purchases{
        {at(4, 1), 0, false, 0, {{0, true, 10, 5, 4000}}, "PI-001"},
        {at(5, 31, 23, 59, 59), 1, true, 0, {{1, false, 10, 12, 2000}}, "00207"},
        {at(6, 1), 1, false, 0, {{2, false, 20, 0, 500}}, "PI-003"},
        {at(6, 30, 12), 0, true, 100, {{1, false, 4, 18, 1000}}, "PI-004"},
        {at(6, 2), 2, false, 0, {{2, false, 1, 5, 60}}, "PI-005"},
        {at(7, 1), 0, false, 0, {{0, false, 1, 5, 900}}, "PI-006"},
    };
    // The first four pair customer and supplier with credit and debit, one note for each pairing;
    // CN0005 lies just after the quarter.
    std::vector<NoteRow> notes{
        {at(4, 15, 11), true, true, 0, false, 200, 12, "CN0001"},
        {at(5, 1), true, false, 1, true, 100, 5, "CN0002"},
        {at(6, 30, 23, 59, 59), false, false, 0, false, 300, 5, "CN0003"},
        {at(4, 1), false, true, 1, true, 50, 18, "CN0004"},
        {at(7, 1), true, true, 0, false, 999, 12, "CN0005"},
    };
    // Within the quarter the tax is 90 CGST and 90 SGST on the rent and 10 IGST on the courier;
    // EXP-4 comes too late to count.
    std::vector<ExpenseRow> expenses{
        {at(4, 10, 9), "Shop rent", "Rent", false, 1000, 18, "EXP-1"},
        {at(5, 20, 18), "", "Tea", false, 400, 0, "EXP-2"},
        {at(6, 30, 23, 59, 59), "", "Courier", true, 200, 5, "EXP-3"},
        {at(7, 1), "Late", "Rent", false, 500, 18, "EXP-4"},
    };
    qint64 pcs = 0, box = 0;

    // A negative index gives a fixed id instead of a lookup, as INV-005 needs. Valid ids exist
    // only once build() has written the parties.
    qint64 party_id(const std::vector<PartyRow>& parties, int i) const { return i < 0 ? 987654 : parties[size_t(i)].id; }
    // The 12 must agree with the conversion rate build() stores: the 10 boxes of PI-001 are 120
    // pieces.
    double base_qty(const LineRow& l) const { return l.box ? l.qty * 12.0 : l.qty; }
};

// Writes the quarter into the current database and returns it with the ids filled in.
inline Quarter build() {
    Quarter q;
    q.cid = seed_company(QStringLiteral("gstowner"), QStringLiteral("Gst Traders")).company_id;
    q.other = seed_company(QStringLiteral("otherowner"), QStringLiteral("Other Traders")).company_id;
    Session s;
    // The result is dereferenced at once, so seed_company must already have given the company
    // units named PCS and BOX.
    auto unit = [&](const QString& name) {
        return database::first<Unit>(s, QStringLiteral("company_id = ? AND name = ?"), {q.cid, name})->id.value();
    };
    q.pcs = unit(QStringLiteral("PCS"));
    q.box = unit(QStringLiteral("BOX"));
    // Products and parties are written before the documents, which need their ids; the loops go by
    // reference so that each id lands in the returned rows.
    for (auto& p : q.products) {
        Product rec;
        rec.name = p.name;
        rec.code = p.name.left(3).toUpper();
        // Loose Rice has no HSN code, and its field stays unset instead of holding an empty text.
        if (!p.hsn.isEmpty()) rec.hsn_code = p.hsn;
        rec.base_unit_id = q.pcs;
        rec.company_id = p.own ? q.cid : q.other;
        p.id = database::insert(s, rec);
    }
    ProductMultiUnit box_of_12;  // without a company, as the product form saves it
    box_of_12.product_id = q.products[0].id;
    box_of_12.unit_id = q.box;
    box_of_12.conversion_rate = 12;
    database::insert(s, box_of_12);
    ProductMultiUnit foreign = box_of_12;  // a later row of another company never counts here
    // The copy must go in as a row of its own, so it may not carry over an id.
    foreign.id.reset();
    // A wrong pick shows clearly: 10 boxes would become 990 pieces instead of 120.
    foreign.conversion_rate = 99;
    foreign.company_id = q.other;
    database::insert(s, foreign);

    for (auto& c : q.customers) {
        Customer rec;
        rec.name = c.name;
        if (!c.gstin.isEmpty()) rec.gstin = c.gstin;
        if (!c.state.isEmpty()) rec.state = c.state;
        rec.company_id = c.own ? q.cid : q.other;
        c.id = database::insert(s, rec);
    }
    for (auto& c : q.suppliers) {
        Supplier rec;
        rec.name = c.name;
        if (!c.gstin.isEmpty()) rec.gstin = c.gstin;
        rec.state = c.state;
        rec.company_id = c.own ? q.cid : q.other;
        c.id = database::insert(s, rec);
    }
    // Shared by sales and purchases, whose records name these fields alike. The figures come from
    // the row's own methods, so the header agrees with the lines.
    auto amounts = [](auto& rec, const DocRow& d) {
        rec.subtotal = d.subtotal();
        rec.cgst = d.head(0);
        rec.sgst = d.head(1);
        rec.igst = d.head(2);
        rec.tax = d.tax();
        rec.previous_balance = d.previous_balance;
        rec.total = d.total();
        rec.tax_type = d.inter ? QStringLiteral("IGST") : QStringLiteral("CGST_SGST");
    };
    // The blank item and the pointer to its parent field let one function write both kinds of
    // lines. The parent must be inserted first, since its id goes into each line.
    auto lines = [&](auto line_proto, auto parent, qint64 parent_id, const DocRow& d) {
        for (const LineRow& l : d.lines) {
            auto it = line_proto;
            it.*parent = parent_id;
            it.product_id = q.products[size_t(l.product)].id;
            it.unit_id = l.box ? q.box : q.pcs;
            // Stays in the line's own unit; converting boxes to pieces is left to the reader of
            // the record.
            it.quantity = l.qty;
            it.tax_rate = l.rate;
            it.taxable_amount = l.taxable;
            it.cgst_amount = d.part(l, 0);
            it.sgst_amount = d.part(l, 1);
            it.igst_amount = d.part(l, 2);
            // The previous balance belongs to the header alone: the lines of 0042 come to 262.5 +
            // 118 = 380.5, against a header total of 680.5.
            it.total = l.taxable + d.part(l, 0) + d.part(l, 1) + d.part(l, 2);
            database::insert(s, it);
        }
    };
    for (auto& d : q.sales) {
        Invoice rec;
        rec.invoice_number = d.number;
        rec.invoice_date = d.at;
        rec.customer_id = q.party_id(q.customers, d.party);
        rec.company_id = q.cid;
        amounts(rec, d);
        d.id = database::insert(s, rec);
        lines(InvoiceItem{}, &InvoiceItem::invoice_id, d.id, d);
    }
    for (auto& d : q.purchases) {
        PurchaseInvoice rec;
        rec.pi_number = d.number;
        rec.pi_date = d.at;
        rec.supplier_id = q.party_id(q.suppliers, d.party);
        rec.company_id = q.cid;
        amounts(rec, d);
        d.id = database::insert(s, rec);
        lines(PurchaseInvoiceItem{}, &PurchaseInvoiceItem::pi_id, d.id, d);
    }
    for (const auto& n : q.notes) {
        CreditNote rec;
        rec.cn_number = n.number;
        rec.voucher_type = n.credit ? QStringLiteral("Credit Note") : QStringLiteral("Debit Note");
        // These notes carry a single amount and rate, so no item rows are written for them.
        rec.note_type = QStringLiteral("Amount");
        rec.party_type = n.customer ? QStringLiteral("Customer") : QStringLiteral("Supplier");
        // Both choices are vectors of the same type, so this refers to the chosen list without
        // copying it.
        const auto& parties = n.customer ? q.customers : q.suppliers;
        rec.party_id = parties[size_t(n.party)].id;
        rec.party_name = parties[size_t(n.party)].name;
        rec.cn_date = n.at;
        rec.amount = n.amount;
        rec.tax_percentage = n.rate;
        rec.cgst = n.part(0);
        rec.sgst = n.part(1);
        rec.igst = n.part(2);
        rec.tax_amount = n.tax();
        rec.net_amount = n.amount + n.tax();
        rec.company_id = q.cid;
        database::insert(s, rec);
    }
    for (const auto& e : q.expenses) {
        Expense rec;
        rec.voucher_number = e.number;
        rec.expense_date = e.at;
        if (!e.description.isEmpty()) rec.description = e.description;
        rec.expense_category_name = e.head;
        rec.amount = e.amount;
        rec.tax_percentage = e.rate;
        rec.cgst = e.part(0);
        rec.sgst = e.part(1);
        rec.igst = e.part(2);
        rec.tax_amount = e.tax();
        rec.net_amount = e.amount + e.tax();
        rec.company_id = q.cid;
        database::insert(s, rec);
    }
    // Another company's documents in the middle of the quarter.
    Invoice foreign_sale;
    foreign_sale.invoice_number = QStringLiteral("X-1");
    foreign_sale.invoice_date = at(5, 15);
    foreign_sale.customer_id = q.customers[3].id;
    // The figures are large and need not add up; they only have to stand out if they leak into the
    // first company's results.
    foreign_sale.subtotal = foreign_sale.total = 77777;
    foreign_sale.cgst = foreign_sale.sgst = 1111;
    foreign_sale.company_id = q.other;
    database::insert(s, foreign_sale);
    CreditNote foreign_note;
    foreign_note.cn_number = QStringLiteral("X-CN");
    foreign_note.voucher_type = QStringLiteral("Credit Note");
    foreign_note.note_type = QStringLiteral("Amount");
    foreign_note.party_type = QStringLiteral("Customer");
    // No party id is set here, only a name.
    foreign_note.party_name = QStringLiteral("x");
    foreign_note.cn_date = at(5, 15);
    foreign_note.amount = foreign_note.cgst = 55;
    foreign_note.company_id = q.other;
    database::insert(s, foreign_note);
    PurchaseInvoice foreign_buy;
    foreign_buy.pi_number = QStringLiteral("X-PI");
    foreign_buy.pi_date = at(5, 15);
    foreign_buy.supplier_id = q.suppliers[2].id;
    foreign_buy.subtotal = 4444;
    foreign_buy.igst = 444;
    foreign_buy.company_id = q.other;
    database::insert(s, foreign_buy);
    // One commit covers all the inserts made through this session, so it has to come after the
    // last of them.
    s.commit();
    return q;
}

}  // namespace orva::testing::gst_quarter
