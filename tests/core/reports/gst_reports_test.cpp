// GST returns and summaries on a quarter of documents, against figures worked out here from the
// fixture's own rows; the two report families agreeing per head; the exports read back.
#include "core/reports/gst_reports.h"
#include "core/catalog/workbook.h"
#include "core/common/money.h"
#include "support/gst_quarter.h"

#include <gtest/gtest.h>
#include <map>

using namespace orva;
using namespace orva::gst;
using namespace orva::testing::gst_quarter;

namespace {

// Both days are inclusive. The name appears only in failure messages, to tell which pass of the
// loop went wrong.
struct Period {
    const char* name;
    QDate from, to;
};
// The quarter must stay first, since several tests take PERIODS[0] as the whole range. The
// reversed entry ends before it starts, so no document is inside it: listings must come back empty
// and fixed-row reports must show zeros.
const Period PERIODS[] = {
    {"quarter", {2026, 4, 1}, {2026, 6, 30}},
    {"april", {2026, 4, 1}, {2026, 4, 30}},
    {"may", {2026, 5, 1}, {2026, 5, 31}},
    {"june", {2026, 6, 1}, {2026, 6, 30}},
    {"reversed", {2026, 6, 30}, {2026, 4, 1}},
};

bool inside(const QDateTime& t, const Period& p) {
    // The end is the midnight after the last day, exclusive. A document at 23:59:59 on 30 April is
    // still in April, and one at 00:00 on 1 May is not.
    return t >= QDateTime(p.from, QTime(0, 0)) && t < QDateTime(p.to.addDays(1), QTime(0, 0));
}

QString day(const QDateTime& t) { return t.toString("dd-MM-yyyy"); }

// One expected row as shown texts; amounts compared by value.
struct Want {
    // The text columns come first in each row and the amounts follow directly, which is the layout
    // expect_rows relies on.
    QStringList texts;
    std::vector<double> amounts;
};

// A failed ASSERT returns from this helper only, so the calling test goes on with its next checks.
// The where text names the report and the period in each message.
void expect_rows(const std::vector<Row>& got, const std::vector<Want>& want, const QString& where) {
    ASSERT_EQ(got.size(), want.size()) << where.toStdString();
    for (size_t r = 0; r < want.size(); ++r) {
        const auto& cells = got[r].cells;
        // The cell count must equal texts plus amounts. This also keeps the offset used for the
        // amounts below within the row.
        ASSERT_EQ(cells.size(), size_t(want[r].texts.size()) + want[r].amounts.size()) << where.toStdString() << " row " << r;
        for (int c = 0; c < want[r].texts.size(); ++c)
            EXPECT_EQ(cells[size_t(c)].shown(), want[r].texts[c]) << where.toStdString() << " row " << r << " col " << c;
        // Amounts are compared by value with a tiny tolerance, because the report may add the same
        // numbers in another order and differ in the last bits.
        for (size_t a = 0; a < want[r].amounts.size(); ++a)
            EXPECT_NEAR(cells[size_t(want[r].texts.size()) + a].value, want[r].amounts[a], 1e-9)
                << where.toStdString() << " row " << r << " amount " << a;
    }
}

struct Sums {
    // The field order matters, as the tests fill this struct by position: taxable value first,
    // then the three tax heads.
    double taxable = 0, c = 0, s = 0, i = 0;
    // Adds the three heads only; the taxable value is not part of the tax.
    double gst() const { return c + s + i; }
};

class GstQuarterTest : public orva::testing::DbTest {
protected:
    // Runs before each test, so every test works on a freshly built quarter and none depends on
    // what another one did.
    void SetUp() override { q = build(); }
    Quarter q;

    // Null stands for two cases: the document names no party, or it names one that does not belong
    // to this company. Callers must handle both, by a fallback text in listings or by skipping the
    // document in groups. The pointer refers into q.
    const PartyRow* customer(const DocRow& d) const {
        if (d.party < 0 || !q.customers[size_t(d.party)].own) return nullptr;
        return &q.customers[size_t(d.party)];
    }
    // Works like customer() on the supplier list, with a null result for a missing or foreign
    // supplier.
    const PartyRow* supplier(const DocRow& d) const {
        if (d.party < 0 || !q.suppliers[size_t(d.party)].own) return nullptr;
        return &q.suppliers[size_t(d.party)];
    }
    // Outward or inward heads of the period by the notes' parties; inward takes taxed expenses.
    Sums side(const Period& p, bool outward, bool with_expenses = true) const {
        // Computed from the fixture rows alone, without calling the reports, so it can serve as
        // the independent side of every comparison.
        Sums out;
        for (const auto& d : outward ? q.sales : q.purchases) {
            if (!inside(d.at, p)) continue;
            out.taxable += d.subtotal();
            out.c += d.head(0);
            out.s += d.head(1);
            out.i += d.head(2);
        }
        for (const auto& n : q.notes) {
            // Notes go by their party: customer notes belong to the outward side and supplier
            // notes to the inward side, whether they are credit or debit.
            if (!inside(n.at, p) || n.customer != outward) continue;
            // customer credit and supplier debit lower their side; the other two raise it
            const double sign = (n.credit == outward) ? -1.0 : 1.0;
            // The comparison of credit with outward is true for a customer credit and also for a
            // supplier debit, where both are false. One expression therefore gives -1 in exactly
            // these two cases, and it applies to the taxable value and all heads alike.
            out.taxable += sign * n.amount;
            out.c += sign * n.part(0);
            out.s += sign * n.part(1);
            out.i += sign * n.part(2);
        }
        // Callers pass false for with_expenses when they compare purchases and expenses as
        // separate figures.
        if (!outward && with_expenses)
            for (const auto& e : q.expenses) {
                // An expense without tax is left out completely, so its amount does not enter the
                // taxable value either.
                if (!inside(e.at, p) || e.tax() <= 0) continue;
                out.taxable += e.amount;
                out.c += e.part(0);
                out.s += e.part(1);
                out.i += e.part(2);
            }
        return out;
    }
};

TEST_F(GstQuarterTest, Gstr1ListsInvoicesThenCustomerCreditNegatedThenCustomerDebit) {
    for (const Period& p : PERIODS) {
        // Rows are compared by position, so the order of the push_back calls below is itself part
        // of what is tested.
        std::vector<Want> want;
        for (const auto& d : q.sales) {
            if (!inside(d.at, p)) continue;
            const PartyRow* c = customer(d);
            // Two fallbacks apply. An invoice without a usable customer shows "Walk-in", while a
            // known customer without a GSTIN keeps the name and shows "N/A" in the next column.
            want.push_back({{day(d.at), d.number, c ? c->name : "Walk-in", c && !c->gstin.isEmpty() ? c->gstin : "N/A"},
                            {d.subtotal(), d.head(0), d.head(1), d.head(2), d.tax(), d.total() - d.previous_balance}});
        }
        // The outer loop puts all credit notes ahead of all debit notes; within each kind the
        // fixture's order is kept.
        for (bool credit : {true, false})
            for (const auto& n : q.notes) {
                if (!inside(n.at, p) || !n.customer || n.credit != credit) continue;
                // A credit note lowers outward supplies, so its taxable value, heads, tax and
                // total all appear negative.
                const double sg = credit ? -1 : 1;
                // Notes show "N/A" in the GSTIN column even when the customer has one. The prefix
                // tells a credit number from a debit number.
                want.push_back({{day(n.at), (credit ? "CN-" : "DN-") + n.number, q.customers[size_t(n.party)].name, "N/A"},
                                {sg * n.amount, sg * n.part(0), sg * n.part(1), sg * n.part(2), sg * n.tax(),
                                 sg * (n.amount + n.tax())}});
            }
        const ReturnReport r = compute_return(q.cid, ReturnMode::Gstr1, p.from, p.to);
        expect_rows(r.rows, want, QString("GSTR-1 ") + p.name);
        // The strip is checked against sums made straight from the documents, not against the
        // rows, so an error shared by rows and strip would still show up.
        const Sums o = side(p, true);
        EXPECT_NEAR(r.strip.taxable, o.taxable, 1e-9) << p.name;
        EXPECT_NEAR(r.strip.cgst, o.c, 1e-9) << p.name;
        EXPECT_NEAR(r.strip.sgst, o.s, 1e-9) << p.name;
        EXPECT_NEAR(r.strip.igst, o.i, 1e-9) << p.name;
        EXPECT_NEAR(r.strip.tax, o.gst(), 1e-9) << p.name;
    }
}

TEST_F(GstQuarterTest, Gstr2ListsPurchasesSupplierNotesAndTaxedExpenses) {
    for (const Period& p : PERIODS) {
        std::vector<Want> want;
        for (const auto& d : q.purchases) {
            if (!inside(d.at, p)) continue;
            const PartyRow* c = supplier(d);
            // Purchases without a usable supplier show "N/A" as the name, where sales show
            // "Walk-in".
            want.push_back({{day(d.at), d.number, c ? c->name : "N/A", c && !c->gstin.isEmpty() ? c->gstin : "N/A"},
                            {d.subtotal(), d.head(0), d.head(1), d.head(2), d.tax(), d.total() - d.previous_balance}});
        }
        // The reverse of GSTR-1: here debit notes come first and credit notes second.
        for (bool credit : {false, true})
            for (const auto& n : q.notes) {
                if (!inside(n.at, p) || n.customer || n.credit != credit) continue;
                // The signs are also turned round. A debit note to a supplier reduces purchases
                // and is negative, a credit note adds to them.
                const double sg = credit ? 1 : -1;
                want.push_back({{day(n.at), (credit ? "CN-" : "DN-") + n.number, q.suppliers[size_t(n.party)].name, "N/A"},
                                {sg * n.amount, sg * n.part(0), sg * n.part(1), sg * n.part(2), sg * n.tax(),
                                 sg * (n.amount + n.tax())}});
            }
        for (const auto& e : q.expenses) {
            // Expenses close the listing, and only those that carry tax appear.
            if (!inside(e.at, p) || e.tax() <= 0) continue;
            // The text after "Exp: " is the description, or the expense head when the description
            // is empty.
            want.push_back({{day(e.at), e.number, "Exp: " + (e.description.isEmpty() ? e.head : e.description), "N/A"},
                            {e.amount, e.part(0), e.part(1), e.part(2), e.tax(), e.amount + e.tax()}});
        }
        const ReturnReport r = compute_return(q.cid, ReturnMode::Gstr2, p.from, p.to);
        expect_rows(r.rows, want, QString("GSTR-2 ") + p.name);
        // By default side() includes the taxed expenses, which matches the expense rows listed
        // above.
        const Sums i = side(p, false);
        EXPECT_NEAR(r.strip.taxable, i.taxable, 1e-9) << p.name;
        EXPECT_NEAR(r.strip.tax, i.gst(), 1e-9) << p.name;
    }
}

TEST_F(GstQuarterTest, SummaryReturnsNetEachHeadClampedAndCompositionTurnoverCountsNotes) {
    for (const Period& p : PERIODS) {
        const Sums o = side(p, true), i = side(p, false);
        // Each head is cut off at zero separately, so a surplus in one head does not pay for
        // another. With outward heads 10, 10, 50 and inward heads 30, 30, 0 the net is 0, 0, 50, a
        // tax of 50 and not 70 - 60 = 10.
        const Sums n{std::max(0.0, o.taxable - i.taxable), std::max(0.0, o.c - i.c), std::max(0.0, o.s - i.s),
                     std::max(0.0, o.i - i.i)};
        // Puts the sums in the column order of the summary rows, with the total tax last.
        auto heads = [](const Sums& s) { return std::vector<double>{s.taxable, s.c, s.s, s.i, s.gst()}; };
        const ReturnReport r3 = compute_return(q.cid, ReturnMode::Gstr3b, p.from, p.to);
        expect_rows(r3.rows,
                    {{{"1. Outward Taxable Supplies (GSTR-1)"}, heads(o)},
                     {{"2. Eligible Inward ITC (GSTR-2)"}, heads(i)},
                     {{"3. Net GST Payable (Outward - Inward)"}, heads(n)}},
                    QString("GSTR-3B ") + p.name);
        EXPECT_TRUE(r3.rows[2].bold);
        // The strip of this return shows the net payable, not the outward tax.
        EXPECT_NEAR(r3.strip.tax, n.gst(), 1e-9);
        const ReturnReport r9 = compute_return(q.cid, ReturnMode::Gstr9, p.from, p.to);
        // Rows 9 and 10 must carry the same net figures, each head clamped as above.
        expect_rows(r9.rows,
                    {{{"4. Outward Taxable Supplies made during the year"}, heads(o)},
                     {{"6. Details of ITC availed as declared in returns"}, heads(i)},
                     {{"9. Details of tax paid as declared in returns"}, heads(n)},
                     {{"10. Demand and Refunds (Net Annual Liability)"}, heads(n)}},
                    QString("GSTR-9 ") + p.name);
        // Turnover is the outward taxable value after customer notes, and it never goes below
        // zero.
        const double t = std::max(0.0, o.taxable);
        // The 1 percent is split evenly over two heads and the third stays empty. A turnover of
        // 1000 gives 5, 5, 0 and a total of 10.
        const std::vector<double> comp{t, t * 0.005, t * 0.005, 0, t * 0.01};
        const ReturnReport r4 = compute_return(q.cid, ReturnMode::Gstr4, p.from, p.to);
        expect_rows(r4.rows,
                    {{{"Rate 1% (Retailers / Manufacturers)"}, comp},
                     {{"Rate 5% (Restaurant Services)"}, {0, 0, 0, 0, 0}},
                     {{"Rate 6% (Other Composition Services)"}, {0, 0, 0, 0, 0}},
                     {{"Total Composition Tax Payable"}, comp}},
                    QString("GSTR-4 ") + p.name);
        EXPECT_NEAR(r4.strip.taxable, t, 1e-9);
    }
    // The quarter's inward CGST exceeds its outward CGST: that head nets to 0 on its own.
    const Sums o = side(PERIODS[0], true), i = side(PERIODS[0], false);
    // Guards the fixture itself: if its figures changed so that outward CGST were no longer the
    // smaller, the check below would stop proving that the clamp works.
    ASSERT_LT(o.c, i.c);
    // Row 2 is the net row, and cell 2 is CGST, after the label and the taxable value.
    EXPECT_EQ(compute_return(q.cid, ReturnMode::Gstr3b, PERIODS[0].from, PERIODS[0].to).rows[2].cells[2].shown(), "0.00");
}

TEST_F(GstQuarterTest, TaxWiseFiguresAndBothPagesAgreePerHead) {
    for (const Period& p : PERIODS) {
        // Expenses are left out of the inward sums here because the tax figures report them in
        // fields of their own.
        const Sums o = side(p, true), i = side(p, false, false);
        Sums e;
        // Unlike side(), this loop takes every expense in the period, with or without tax, because
        // exp_taxable is expected to include the untaxed ones.
        for (const auto& x : q.expenses)
            if (inside(x.at, p)) e = {e.taxable + x.amount, e.c + x.part(0), e.s + x.part(1), e.i + x.part(2)};
        const TaxFigures f = tax_figures(period_sums(q.cid, p.from, p.to));
        // Output heads are clamped at zero before input is subtracted, but the net itself is not
        // clamped, so net_cgst and net_liability may be negative. That differs from the net row of
        // GSTR-3B.
        const std::pair<double, double> checks[] = {
            {f.sales_taxable, o.taxable},  {f.out_cgst, std::max(0.0, o.c)}, {f.out_sgst, std::max(0.0, o.s)},
            {f.out_igst, std::max(0.0, o.i)}, {f.pur_taxable, i.taxable},      {f.itc_cgst, i.c},
            {f.itc_sgst, i.s},             {f.itc_igst, i.i},                {f.exp_taxable, e.taxable},
            {f.exp_cgst, e.c},             {f.exp_igst, e.i},                {f.inp_cgst, i.c + e.c},
            {f.inp_igst, i.i + e.i},       {f.net_cgst, std::max(0.0, o.c) - i.c - e.c},
            {f.net_liability, std::max(0.0, o.c) + std::max(0.0, o.s) + std::max(0.0, o.i) - i.gst() - e.gst()},
        };
        // The figure number in a failure message is the position in the list above, counted from
        // 0.
        for (size_t k = 0; k < std::size(checks); ++k)
            EXPECT_NEAR(checks[k].first, checks[k].second, 1e-9) << p.name << " figure " << k;

        // The returns' outward and inward heads are the summaries' output and input heads.
        const auto r3 = compute_return(q.cid, ReturnMode::Gstr3b, p.from, p.to).rows;
        const double out_heads[] = {f.out_cgst, f.out_sgst, f.out_igst};
        const double in_heads[] = {f.inp_cgst, f.inp_sgst, f.inp_igst};
        for (int h = 0; h < 3; ++h) {
            // Compared as shown texts, so agreement means the same two decimals on both pages. The
            // return does not clamp its outward heads while the figures do, so this holds only as
            // long as no period's customer credits outweigh its sales in a head. Cells 2 to 4 are
            // the heads.
            EXPECT_EQ(fmt(r3[0].cells[size_t(2 + h)].value), fmt(out_heads[h])) << p.name << " head " << h;
            EXPECT_EQ(fmt(r3[1].cells[size_t(2 + h)].value), fmt(in_heads[h])) << p.name << " head " << h;
        }
    }
    // Each summary mode's row carries the period and its figures.
    const Summary liab = compute_summary(q.cid, SummaryMode::GstLiability, PERIODS[0].from, PERIODS[0].to);
    ASSERT_EQ(liab.rows.size(), 1u);
    EXPECT_TRUE(liab.rows[0].bold);
    EXPECT_EQ(liab.rows[0].cells[0].shown(), "01-04-2026 to 30-06-2026");
    EXPECT_EQ(liab.cards.size(), 4u);
    const TaxFigures f = tax_figures(period_sums(q.cid, PERIODS[0].from, PERIODS[0].to));
    // The last card holds the sum over all heads, while the first takes its colour from the net
    // CGST alone.
    EXPECT_EQ(liab.cards[3].value, card_money(f.net_liability));
    EXPECT_EQ(liab.cards[0].color, liability_color(f.net_cgst));
}

TEST_F(GstQuarterTest, HsnSumsBaseUnitsUnderCodesWithLeadingZeros) {
    for (const Period& p : PERIODS) {
        // Quantity and tax are gathered per code, along with one name for the code.
        struct G {
            QString name;
            double qty = 0;
            Sums s;
            bool named = false;
        };
        // The map iterates in key order, so the expected rows also require the report to sort its
        // codes as text.
        std::map<QString, G> groups;
        for (const auto& d : q.sales) {
            if (!inside(d.at, p)) continue;
            for (const auto& l : d.lines) {
                const ProductRow& pr = q.products[size_t(l.product)];
                // A product of another company and a product without a code both fall into the
                // single "N/A" group.
                const QString key = pr.own && !pr.hsn.isEmpty() ? pr.hsn : "N/A";
                G& g = groups[key];
                // The first line that reaches a code decides its name, and later products under
                // the same code do not change it. The comma keeps both assignments under the if.
                if (!g.named) g.name = pr.own ? pr.name : "Unknown Product", g.named = true;
                // Quantities are converted to base units before adding, since boxes and pieces
                // under one code could not be summed otherwise.
                g.qty += q.base_qty(l);
                // The right side is evaluated in full before the assignment, so the old sums can
                // be read while they are being replaced.
                g.s = {g.s.taxable + l.taxable, g.s.c + d.part(l, 0), g.s.s + d.part(l, 1), g.s.i + d.part(l, 2)};
            }
        }
        std::vector<Want> want;
        Sums tot;
        for (const auto& [key, g] : groups) {
            want.push_back({{key, g.name, grouped(g.qty)}, {g.s.taxable, g.s.c, g.s.s, g.s.i, g.s.gst()}});
            tot = {tot.taxable + g.s.taxable, tot.c + g.s.c, tot.s + g.s.s, tot.i + g.s.i};
        }
        // The total row exists only when there are groups, so the reversed period must give no
        // rows at all, not a lone row of zeros.
        if (!groups.empty()) want.push_back({{"Total", "", ""}, {tot.taxable, tot.c, tot.s, tot.i, tot.gst()}});
        const Summary sm = compute_summary(q.cid, SummaryMode::Hsn, p.from, p.to);
        expect_rows(sm.rows, want, QString("HSN ") + p.name);
        // The cards are present even for an empty period. The first counts the distinct codes and
        // the last shows the tax.
        ASSERT_EQ(sm.cards.size(), 3u);
        EXPECT_EQ(sm.cards[0].value, QString::number(groups.size()));
        EXPECT_EQ(sm.cards[2].value, card_money(tot.gst()));
    }
    const Summary sm = compute_summary(q.cid, SummaryMode::Hsn, PERIODS[0].from, PERIODS[0].to);
    EXPECT_EQ(sm.rows[0].cells[0].shown(), "0401");
    EXPECT_EQ(sm.rows[0].cells[2].shown(), "30.00");  // 2 BOX of 12 + 5 PCS + 1 PCS
    // Letters sort after digits, so the lines without a code come below the numeric codes.
    EXPECT_EQ(sm.rows[2].cells[0].shown(), "N/A");
}

TEST_F(GstQuarterTest, RateStatePartyAndReverseChargeGroups) {
    const Period& p = PERIODS[0];
    // rates: sales and purchases apart, keys in code point order
    {
        // Keys are texts, so "12.0%" sorts before "5.0%". The side is part of the key, which keeps
        // sales and purchases at the same rate apart.
        std::map<QString, Sums> groups;
        auto add = [&](const std::vector<DocRow>& docs, const char* side) {
            for (const auto& d : docs)
                if (inside(d.at, p))
                    for (const auto& l : d.lines) {
                        Sums& g = groups[rate_text(l.rate) + "% (" + side + ")"];
                        // The rate belongs to the line, so one document can feed several groups.
                        // Each line brings its own share of the heads.
                        g = {g.taxable + l.taxable, g.c + d.part(l, 0), g.s + d.part(l, 1), g.i + d.part(l, 2)};
                    }
        };
        add(q.sales, "Sales");
        add(q.purchases, "Purchases");
        std::vector<Want> want;
        for (const auto& [k, g] : groups) want.push_back({{k}, {g.taxable, g.c, g.s, g.i, g.gst()}});
        const Summary sm = compute_summary(q.cid, SummaryMode::TaxRate, p.from, p.to);
        // The one extra row is the total. It is checked by count here and left out of the row
        // comparison that follows.
        ASSERT_EQ(sm.rows.size(), want.size() + 1);
        expect_rows(std::vector<Row>(sm.rows.begin(), sm.rows.end() - 1), want, "rates");
        QStringList keys;
        // Writing the bound as r + 1 < size skips the total row and, unlike size - 1, cannot wrap
        // around on an empty list.
        for (size_t r = 0; r + 1 < sm.rows.size(); ++r) keys << sm.rows[r].cells[0].text;
        EXPECT_EQ(keys, QStringList({"0.0% (Purchases)", "0.0% (Sales)", "12.0% (Purchases)", "12.0% (Sales)",
                                     "18.0% (Purchases)", "18.0% (Sales)", "5.0% (Purchases)", "5.0% (Sales)"}));
    }
    // states: invoices of existing customers, values without the previous balance
    {
        struct G {
            qint64 n = 0;
            Sums s;
            double total = 0;
        };
        std::map<QString, G> groups;
        for (const auto& d : q.sales) {
            const PartyRow* c = customer(d);
            // An invoice without a customer of this company has no state to go by and is skipped,
            // not put under "Unspecified State".
            if (!inside(d.at, p) || !c) continue;
            G& g = groups[c->state.isEmpty() ? "Unspecified State" : c->state];
            g.n++;
            g.s = {g.s.taxable + d.subtotal(), g.s.c + d.head(0), g.s.s + d.head(1), g.s.i + d.head(2)};
            g.total += d.total() - d.previous_balance;
        }
        std::vector<Want> want;
        for (const auto& [k, g] : groups)
            want.push_back({{k, QString::number(g.n)}, {g.s.taxable, g.s.c, g.s.s, g.s.i, g.total}});
        const Summary sm = compute_summary(q.cid, SummaryMode::StateWise, p.from, p.to);
        ASSERT_EQ(sm.rows.size(), want.size() + 1);
        expect_rows(std::vector<Row>(sm.rows.begin(), sm.rows.end() - 1), want, "states");
        // The last row is the total, and its second cell adds up the invoice counts of all states.
        EXPECT_EQ(sm.rows.back().cells[1].shown(), "4");
    }
    // parties: customers and suppliers that exist in the company
    {
        // The key holds name, GSTIN and role, so a firm that is both customer and supplier gets
        // two rows, and so do two parties sharing a name under different GSTINs.
        std::map<std::tuple<QString, QString, QString>, Sums> groups;
        auto add = [&](const std::vector<DocRow>& docs, bool sales) {
            for (const auto& d : docs) {
                const PartyRow* c = sales ? customer(d) : supplier(d);
                if (!inside(d.at, p) || !c) continue;
                // A missing GSTIN reads "N/A" for a customer but "Unregistered" for a supplier. As
                // the text is part of the key, it also affects the sort order.
                Sums& g = groups[{c->name, c->gstin.isEmpty() ? (sales ? "N/A" : "Unregistered") : c->gstin,
                                  sales ? "Customer" : "Supplier"}];
                g = {g.taxable + d.subtotal(), g.c + d.head(0), g.s + d.head(1), g.i + d.head(2)};
            }
        };
        add(q.sales, true);
        add(q.purchases, false);
        std::vector<Want> want;
        for (const auto& [k, g] : groups)
            want.push_back({{std::get<0>(k), std::get<1>(k), std::get<2>(k)}, {g.taxable, g.c, g.s, g.i, g.gst()}});
        const Summary sm = compute_summary(q.cid, SummaryMode::PartyWise, p.from, p.to);
        ASSERT_EQ(sm.rows.size(), want.size() + 1);
        expect_rows(std::vector<Row>(sm.rows.begin(), sm.rows.end() - 1), want, "parties");
    }
    // reverse charge: unregistered suppliers of the company, taxed documents only
    {
        std::vector<Want> want;
        for (const auto& d : q.purchases) {
            const PartyRow* c = supplier(d);
            // All four conditions must hold: in the period, a supplier of this company, no GSTIN,
            // and tax above zero.
            if (!inside(d.at, p) || !c || !c->gstin.isEmpty() || d.tax() <= 0) continue;
            want.push_back({{d.number, day(d.at), c->name, "Unregistered"}, {d.subtotal(), d.head(0), d.head(1), d.head(2), d.tax()}});
        }
        // Makes sure the fixture offers exactly one such purchase, so the comparison below cannot
        // pass on two empty lists.
        ASSERT_EQ(want.size(), 1u);
        const Summary sm = compute_summary(q.cid, SummaryMode::ReverseCharge, p.from, p.to);
        ASSERT_EQ(sm.rows.size(), 2u);
        expect_rows(std::vector<Row>(sm.rows.begin(), sm.rows.begin() + 1), want, "rcm");
        EXPECT_EQ(sm.cards[0].value, "1");
    }
}

TEST_F(GstQuarterTest, ExportsKeepCodesAsTextAndWriteTheirOwnPeriod) {
    // The directory and the exported files in it are removed when this object goes out of scope.
    QTemporaryDir dir;
    const Period& p = PERIODS[0];
    // summaries: codes and document numbers as text, counts whole, amounts as shown
    struct Case {
        // Row and column count from 0 in the sheet. Data starts at row 4, below the headers in row
        // 3, so row 6 is the third row of the summary.
        SummaryMode mode;
        int row, col;
        workbook::Cell::Type type;
        QString text;
    };
    const Case cases[] = {
        {SummaryMode::Hsn, 4, 0, workbook::Cell::Type::Text, "0401"},
        {SummaryMode::Hsn, 4, 2, workbook::Cell::Type::Number, "30"},
        {SummaryMode::Hsn, 6, 0, workbook::Cell::Type::Text, "N/A"},
        {SummaryMode::ReverseCharge, 4, 0, workbook::Cell::Type::Text, "00207"},
        {SummaryMode::ReverseCharge, 4, 1, workbook::Cell::Type::Text, "31-05-2026"},
        {SummaryMode::StateWise, 5, 1, workbook::Cell::Type::Number, "2"},
        {SummaryMode::GstSummary, 4, 0, workbook::Cell::Type::Text, "01-04-2026 to 30-06-2026"},
    };
    for (const Case& c : cases) {
        const Summary sm = compute_summary(q.cid, c.mode, p.from, p.to);
        // Modes that occur twice in the cases write to the same path again, which is harmless
        // because each file is read back before the next export.
        const QString path = dir.filePath(summary_file_name(c.mode));
        QString err;
        ASSERT_TRUE(export_summary(sm, path, &err)) << err.toStdString();
        const auto book = workbook::read_workbook(path);
        ASSERT_TRUE(book);
        const workbook::Sheet& sh = book->sheets.at(0);
        EXPECT_EQ(sh.name, mode_text(c.mode));
        EXPECT_EQ(sh.text(1, 0), "01-04-2026 to 30-06-2026");
        for (int col = 0; col < sm.headers.size(); ++col) EXPECT_EQ(sh.text(3, col), sm.headers[col]);
        // A cell that was never written comes back as null, so this is checked before the type is
        // read through the pointer.
        const workbook::Cell* cell = sh.cell(c.row, c.col);
        ASSERT_NE(cell, nullptr) << mode_text(c.mode).toStdString();
        EXPECT_EQ(cell->type, c.type) << mode_text(c.mode).toStdString() << " " << c.row << "," << c.col;
        EXPECT_EQ(sh.text(c.row, c.col), c.text);
        // every amount cell holds what the table shows
        for (size_t r = 0; r < sm.rows.size(); ++r)
            for (size_t k = 0; k < sm.rows[r].cells.size(); ++k)
                if (sm.rows[r].cells[k].kind == Cell::Kind::Amount) {
                    // The sheet value is formatted before comparing, so a cell may hold the amount
                    // either in full or already rounded to what the table shows.
                    EXPECT_EQ(fmt(sh.value(int(r) + 4, int(k)).toDouble()), sm.rows[r].cells[k].shown());
                }
    }
    EXPECT_EQ(summary_file_name(SummaryMode::GstLiability), "GST_Summary_GST_Liability.xlsx");

    // returns: the period of the figures, every row, and the totals of GSTR-1
    const ReturnReport r = compute_return(q.cid, ReturnMode::Gstr1, p.from, p.to);
    // The date in the file name is the day of export, 3 July, which lies outside the reported
    // quarter. The period must come from the report itself.
    const QString path = dir.filePath(return_file_name(ReturnMode::Gstr1, QDate(2026, 7, 3)));
    EXPECT_TRUE(path.endsWith("GSTR-1_Report_03_07_2026.xlsx"));
    // The time is passed in, so the "Generated on" line can be compared exactly. The error text is
    // optional, hence the null.
    ASSERT_TRUE(export_return(r, path, QDateTime(QDate(2026, 7, 3), QTime(14, 5, 9)), nullptr));
    const auto book = workbook::read_workbook(path);
    ASSERT_TRUE(book);
    const workbook::Sheet& sh = book->sheets.at(0);
    EXPECT_EQ(sh.name, "GSTR-1");
    EXPECT_EQ(sh.text(0, 0), "Orva System - GST GSTR-1 Report");
    EXPECT_EQ(sh.text(1, 0), "Period: 01-04-2026 to 30-06-2026");
    EXPECT_EQ(sh.text(2, 0), "Generated on: 2026-07-03 14:05:09");
    EXPECT_EQ(sh.text(4, 4), "Taxable Value (₹)");
    // Added up from the report rows, to be compared with the total that the export writes for
    // itself.
    double taxable = 0;
    for (size_t i = 0; i < r.rows.size(); ++i) {
        for (size_t k = 0; k < r.rows[i].cells.size(); ++k) {
            const Cell& cell = r.rows[i].cells[k];
            // Returns have one more heading line than summaries, so their headers are in row 4 and
            // their data starts at row 5.
            const workbook::Cell* got = sh.cell(int(i) + 5, int(k));
            ASSERT_NE(got, nullptr);
            if (cell.is_number())
                EXPECT_DOUBLE_EQ(got->value.toDouble(), cell.value);
            else
                EXPECT_EQ(got->value.toString(), cell.text);
        }
        // Cell 4 is the taxable value, following date, number, name and GSTIN. Credit notes come
        // in negative here.
        taxable += r.rows[i].cells[4].value;
    }
    // The period line must remain a string and not be turned into a date cell.
    EXPECT_EQ(sh.value(1, 0).typeId(), QMetaType::QString);
    EXPECT_EQ(sh.cell(6, 1)->type, workbook::Cell::Type::Text);  // "0042", an all-digit number
    EXPECT_EQ(sh.text(6, 1), "0042");
    // The total stands directly below the last data row, with no blank row between.
    const int total_row = int(r.rows.size()) + 5;
    EXPECT_EQ(sh.text(total_row, 0), "Total");
    EXPECT_NEAR(sh.value(total_row, 4).toDouble(), taxable, 1e-9);
}

TEST(GstFormats, MoneyTextsAndRateKeys) {
    // Rounding works on the stored binary value. 0.125 is an exact half and goes to the even
    // digit, 0.12; 2.675 is stored slightly below the half and gives 2.67; 0.005 is stored
    // slightly above and gives 0.01. Negative zero loses its sign, but -0.004 keeps it after
    // rounding.
    const std::pair<double, const char*> money[] = {
        {0.0, "0.00"}, {-0.0, "0.00"}, {-0.004, "-0.00"}, {0.005, "0.01"}, {1234567.891, "1,234,567.89"},
        {100000, "100,000.00"}, {-1234.5, "-1,234.50"}, {0.125, "0.12"}, {2.675, "2.67"},
    };
    for (const auto& [v, text] : money) EXPECT_EQ(fmt(v), text) << v;
    EXPECT_EQ(card_money(-1234.5), "₹-1,234.50");
    // A rate text always has at least one decimal. The texts serve as group keys, so 18 must
    // become "18.0" everywhere.
    const std::pair<double, const char*> rates[] = {{18, "18.0"}, {2.5, "2.5"}, {0, "0.0"}, {0.1, "0.1"}};
    for (const auto& [v, text] : rates) EXPECT_EQ(rate_text(v), text);
    // Nothing owed shares the colour of a negative liability; only an amount above zero switches
    // to the other one.
    EXPECT_EQ(liability_color(0.0), "#2E7D32");
    EXPECT_EQ(liability_color(0.01), "#C62828");
    EXPECT_EQ(liability_color(-5), "#2E7D32");
}

}  // namespace
