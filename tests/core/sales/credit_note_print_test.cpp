// The note print document: both layouts, their titles and colours, the tax detail, the item table's
// columns and page breaks, the summary rows, the fallbacks of missing records, and escaped texts.
#include "core/db/database.h"
#include "core/sales/credit_note_print.h"
#include "support/print_fixture.h"
#include "support/temp_db.h"

#include <QTextDocument>
#include <gtest/gtest.h>

using namespace orva;
using orva::testing::make_print_note;
using orva::testing::make_print_shop;

namespace {

// Every test works on a freshly made shop. html() and text() each read the note from the database
// again, so they show what was stored and not what a test holds in memory.
class NotePrint : public orva::testing::DbTest {
protected:
    void SetUp() override { shop = make_print_shop(); }
    // A note that isn't found fails the test here, but an empty document is returned so that the
    // test runs on instead of dereferencing an empty optional.
    sales::NotePrintData read(qint64 id) {
        auto data = sales::read_note_print(id, shop.company_id);
        EXPECT_TRUE(data);
        return data ? *data : sales::NotePrintData{};
    }
    QString html(qint64 id) { return sales::note_print_html(read(id)); }
    // Passing the HTML through QTextDocument drops the tags and turns entities back into
    // characters. Checks on this text therefore see what a reader sees, while checks on html() see
    // colours, escapes and page breaks.
    QString text(qint64 id) {
        QTextDocument doc;
        doc.setHtml(html(id));
        return doc.toPlainText();
    }
    orva::testing::PrintShop shop;
};

}  // namespace

TEST_F(NotePrint, AmountLayoutTitleColourAndTaxDetail) {
    struct Case {
        const char* voucher_type;
        const char* tax_type;
        double pct, cgst, sgst, igst;
        const char* title;
        const char* colour;
        const char* detail;
    };
    // The halves print as stored: 0.07 and 0.08 are the two parts of 0.15, and halving that sum
    // afresh could not give two different amounts. The rate is halved for display without trailing
    // zeros, 5 to 2.5% and 18 to 9%. At 0 % the detail reads "No GST" even though the tax type is
    // CGST_SGST.
    const Case cases[] = {
        {"Credit Note", "CGST_SGST", 5, 0.07, 0.08, 0, "CREDIT NOTE", "#1565c0",
         "Tax (CGST 2.5%: \u20b90.07 \u00a0 SGST 2.5%: \u20b90.08):"},
        {"Debit Note", "CGST_SGST", 18, 90, 90, 0, "DEBIT NOTE", "#b71c1c", "Tax (CGST 9%: \u20b990.00 \u00a0 SGST 9%: \u20b990.00):"},
        {"Debit Note", "IGST", 12, 0, 0, 120, "DEBIT NOTE", "#b71c1c", "Tax (IGST 12%: \u20b9120.00):"},
        {"Credit Note", "CGST_SGST", 0, 0, 0, 0, "CREDIT NOTE", "#1565c0", "Tax (No GST):"},
    };
    for (const Case& c : cases) {
        // The third argument is the number of item lines; with 0 the note prints in the amount
        // layout.
        const qint64 id = make_print_note(shop, c.voucher_type, 0, [&](CreditNote& n) {
            n.tax_type = c.tax_type;
            n.tax_percentage = c.pct;
            n.cgst = c.cgst;
            n.sgst = c.sgst;
            n.igst = c.igst;
        });
        const QString h = html(id), t = text(id);
        // Colour and title are sought as one joined piece of markup, so a title in the wrong
        // colour fails even if both texts occur somewhere in the document.
        EXPECT_TRUE(h.contains(QStringLiteral("color:%1;\">%2</div>").arg(c.colour, c.title))) << c.detail;
        // The plain text reads a no-break space as a space; the document holds it as written.
        EXPECT_TRUE(h.contains(QString::fromUtf8(c.detail))) << c.detail;
        EXPECT_TRUE(t.contains(QString::fromUtf8(c.detail).replace(QChar(0xa0), ' '))) << t.toStdString();
        EXPECT_TRUE(t.contains("Type: Amount")) << c.detail;
        EXPECT_TRUE(t.contains("Particulars:\nRate difference")) << t.toStdString();
    }
    // The unchanged note has a base of 3.00 and a total of 3.15, which the words must match to the
    // paisa. It carries no TCS, so that row is left out.
    const QString t = text(make_print_note(shop, "Credit Note", 0));
    EXPECT_TRUE(t.contains("Base Amount (excl. GST):\n\u20b93.00")) << t.toStdString();
    EXPECT_TRUE(t.contains("Grand Total:"));
    EXPECT_TRUE(t.contains("Three Rupees and Fifteen Paise Only")) << t.toStdString();
    EXPECT_FALSE(t.contains("TCS:"));
    EXPECT_TRUE(t.contains("Date: 07/03/2025"));
    EXPECT_TRUE(t.contains("Voucher #: CN"));
}

TEST_F(NotePrint, ItemLayoutColumnsUnitsAndSummary) {
    // 10 and 5 PCS and 2 BOX, the second line with a 0.5 % discount, TCS on the note.
    const qint64 id = make_print_note(
        shop, "Credit Note", 3, [](CreditNote& n) { n.tcs_amount = 7.08; },
        [&](CreditNoteItem& item, int i) {
            // The units are summed apart: 10 + 5 gives PCS 15.00 and the third line gives BOX
            // 2.00. Adding them to 17 would mix units.
            item.quantity = i == 0 ? 10 : i == 1 ? 5 : 2;
            item.unit_id = i == 2 ? shop.box : shop.pcs;
            item.discount_percent = i == 1 ? 0.5 : 0;
        });
    const QString h = html(id), t = text(id);
    // In the item layout a credit note's title is near black, not the blue of the amount layout.
    EXPECT_TRUE(h.contains("color:#111;\">CREDIT NOTE</div>"));
    EXPECT_FALSE(t.contains("Type: Products"));
    // One discounted line is enough to bring in the Disc% column for the whole table; the lines
    // without a discount then show a dash. The plain note further down has no discount and no such
    // column.
    EXPECT_TRUE(t.contains("Disc%"));
    EXPECT_TRUE(t.contains("0.50%"));
    EXPECT_EQ(t.count(QStringLiteral("—")), 2) << t.toStdString();  // the two lines without discount
    EXPECT_TRUE(t.contains("CGST/SGST"));
    // Both taxes stand in one cell with a line break between them, which may come out as U+2028 or
    // as a newline, so either is accepted. Rates here keep one decimal, 9.0%, unlike the 9% of the
    // amount layout.
    EXPECT_TRUE(t.contains("CGST: 9.0% \u20b918.00\u2028SGST: 9.0% \u20b918.00") || t.contains("CGST: 9.0% \u20b918.00\nSGST: 9.0% \u20b918.00"))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Total Units: PCS: 15.00  BOX: 2.00"))) << t.toStdString();
    EXPECT_LT(t.indexOf("TCS:"), t.indexOf("Grand Total:"));
    EXPECT_TRUE(t.contains("Subtotal:") && t.contains("CGST:") && t.contains("SGST:"));
    EXPECT_FALSE(t.contains("IGST"));

    const QString plain = text(make_print_note(shop, "Debit Note", 1, [](CreditNote& n) { n.tax_type = "IGST"; }));
    EXPECT_FALSE(plain.contains("Disc%"));
    EXPECT_FALSE(plain.contains("TCS:"));
    EXPECT_TRUE(plain.contains("IGST"));
}

TEST_F(NotePrint, ItemTableBreaksBeforeLines26And51) {
    // A table holds 25 lines, so the breaks are (lines - 1) / 25 in whole numbers: 25 gives 0, 26
    // gives 1 and 51 gives 2.
    for (const auto& [lines, breaks] : {std::pair{25, 0}, {26, 1}, {51, 2}}) {
        const QString h = html(make_print_note(shop, "Credit Note", lines));
        EXPECT_EQ(h.count("page-break-before: always"), breaks) << lines;
        // Each part after a break is a table with its own header row, hence one header more than
        // there are breaks.
        EXPECT_EQ(h.count("<thead>"), breaks + 1) << lines;
    }
}

TEST_F(NotePrint, FallbacksAndEscapedTexts) {
    // A deleted supplier: the stored name and type, no contact lines; an empty footer; no settings row.
    Session s;
    // With the settings row gone the document must still print its thank-you line, the bank
    // heading and the signatory label.
    s.exec("DELETE FROM invoicesettings WHERE company_id = ?", {shop.company_id});
    s.commit();
    const qint64 id = make_print_note(shop, "Debit Note", 0, [](CreditNote& n) {
        n.party_type = "Supplier";
        // No supplier has this id, so name and type can only come from the note itself.
        n.party_id = 999;
        n.party_name = "<b>Gone & Co</b>";
        n.narration = "<i>short</i>";
        n.particulars.clear();
    });
    const QString t = text(id), h = html(id);
    EXPECT_TRUE(t.contains("<b>Gone & Co</b>"));
    // The markup in the name must reach the page as characters: the plain text shows "<b>Gone"
    // while the raw HTML must not contain it.
    EXPECT_FALSE(h.contains("<b>Gone"));
    EXPECT_TRUE(t.contains("Type: Supplier"));
    EXPECT_TRUE(t.contains("Narration: <i>short</i>"));
    EXPECT_TRUE(t.contains("Particulars:\n—"));
    EXPECT_TRUE(t.contains("Thank you for your business!"));
    EXPECT_TRUE(t.contains("Bank Details"));
    EXPECT_TRUE(t.contains("Authorised Signatory"));

    // The customer's contact lines come from the customer record.
    const QString c = text(make_print_note(shop, "Credit Note", 0));
    EXPECT_TRUE(c.contains("Type: Customer\n4 Station Lane\nPhone: 9800000001")) << c.toStdString();

    // Another company's note is not found.
    const auto other = make_print_shop("Other Traders");
    // This calls read_note_print directly because the fixture's read() would count the expected
    // empty result as a failure.
    EXPECT_FALSE(sales::read_note_print(make_print_note(other, "Credit Note", 0), shop.company_id));
}
