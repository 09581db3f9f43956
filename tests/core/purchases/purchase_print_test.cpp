// The purchase documents as printed: summary rows that add up to the grand total (a discount larger
// than the lines, scheme flat amounts, negative charges, paid outside the sum), what is read within
// the company, the fallbacks, escaping, and the texts of the item table.
#include "core/purchases/purchase_print.h"

#include "core/common/money.h"
#include "core/db/database.h"
#include "support/qt_print.h"
#include "support/records.h"
#include "support/stored_purchases.h"
#include "support/temp_db.h"

#include <QTextDocument>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::purchases;
using namespace orva::testing;

namespace {

// Checks the printed purchase invoice and order in two stages. The summary rows are built from
// plain print data, turned into texts here, and added up again to prove that the reader's own sum
// reaches the grand total. The documents are read from stored records by id and company, turned
// into HTML, and searched either as HTML, for escaping and page breaks, or as plain text, for what
// a reader sees.
QStringList rendered(const QList<print::SummaryRow>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.label + ' ' + print::amount(r.value);
    return out;
}

// Subtotal − discount + taxes + other charges + TCS, as the rows above "Grand Total:" show them.
double rows_sum(const QList<print::SummaryRow>& rows) {
    // Deductions carry their minus sign in the row's value, so plain adding is enough. The loop
    // ends at the grand total because the paid and balance rows below it are not part of the sum,
    // and it skips the scheme note, whose amount the subtotal already reflects.
    double sum = 0;
    for (const auto& r : rows) {
        if (r.label == QLatin1String("Grand Total:")) break;
        if (!r.label.contains(QLatin1String("(in Subtotal)"))) sum += r.value;
    }
    // Rounding to paise removes the residue of adding binary fractions, so the test can compare
    // the sum with the total exactly.
    return round2(sum);
}

// Lets Qt parse the HTML, which drops the tags and decodes the entities, then folds all white
// space into single blanks. A table row thus becomes one line of text that can be searched with
// its cells in order.
QString plain(const QString& html) {
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText().simplified();
}

}  // namespace

TEST(PurchaseSummary, RowsAddUpToTheGrandTotal) {
    // Fills in a document taxed within the state, with the same amount for both halves. The caller
    // sets the total itself, so that the expected figure does not come from the code under test.
    auto intra = [](double subtotal, double half_tax) {
        PurchasePrintData d;
        d.tax_type = QStringLiteral("CGST_SGST");
        d.subtotal = subtotal;
        d.cgst = d.sgst = half_tax;
        return d;
    };
    struct Case {
        const char* name;
        PurchasePrintData data;
        QStringList rows;
    };
    std::vector<Case> cases;
    {
        // A discount of 500 against 300 and 54 of tax: the total is floored at 0 before the rest.
        PurchasePrintData d = intra(300, 27);
        // The row shows −354 and not −500, as only 300 + 54 can be taken off. The rows then give
        // 300 − 354 + 27 + 27 + 120 + 10 = 130.
        d.manual_discount = 500;
        d.tcs_amount = 10;
        d.previous_balance = 100;
        d.additional_charges = 20;
        d.total = 130;
        cases.push_back({"discount beyond the lines", d,
                         {"Subtotal: ₹300.00", "Manual Discount: ₹-354.00", "CGST: ₹27.00", "SGST: ₹27.00",
                          "Other Charges: ₹120.00", "TCS: ₹10.00", "Grand Total: ₹130.00", "Balance Due: ₹130.00"}});
    }
    {
        // Flat scheme amounts already lowered the taxable values: a note, not a deduction.
        PurchasePrintData d;
        d.tax_type = QStringLiteral("IGST");
        d.subtotal = 950;
        d.igst = 171;
        d.cgst = 5;  // a stray half that an inter-state document does not show
        d.total = 1121;
        // Paid in full: 950 + 171 = 1121, so neither a balance nor a change row follows the paid
        // one.
        d.paid_amount = 1121;
        PurchasePrintLine a, b;
        a.money.scheme_flat_amt = 30;
        b.money.scheme_flat_amt = 20;
        // The note adds up the flat amounts of the lines, 30 + 20 = 50. Deducting it again would
        // bring the rows to 1071 and miss the total.
        d.lines = {a, b};
        cases.push_back({"scheme flat amounts", d,
                         {"Subtotal: ₹950.00", "Scheme Flat Disc (in Subtotal): ₹50.00", "IGST: ₹171.00",
                          "Grand Total: ₹1121.00", "Paid: ₹1121.00"}});
    }
    {
        // A negative previous balance shows, signed, so the rows still add up.
        PurchasePrintData d = intra(1000, 90);
        d.manual_discount = 100;
        // The balance and the charges share one row: −300 + 250 = −50. The rows give 1000 − 100 +
        // 90 + 90 − 50 = 1030, and the 1050 paid leaves 20 as change.
        d.previous_balance = -300;
        d.additional_charges = 250;
        d.total = 1030;
        d.paid_amount = 1050;
        cases.push_back({"negative other charges, paid above the total", d,
                         {"Subtotal: ₹1000.00", "Manual Discount: ₹-100.00", "CGST: ₹90.00", "SGST: ₹90.00",
                          "Other Charges: ₹-50.00", "Grand Total: ₹1030.00", "Paid: ₹1050.00", "Change Due: ₹20.00"}});
    }
    for (const Case& c : cases) {
        const auto rows = purchase_summary_rows(c.data);
        EXPECT_EQ(rendered(rows), c.rows) << c.name;
        EXPECT_EQ(rows_sum(rows), c.data.total) << c.name;
    }
}

class PurchasePrint : public DbTest {
protected:
    void SetUp() override {
        company = seed_company().company_id;
        other = seed_company(QStringLiteral("other"), QStringLiteral("Other Traders")).company_id;
        // The name contains markup characters on purpose, to show that stored text is escaped
        // before it enters the HTML; the tagline below does the same for the company's own text.
        supplier = add_supplier(company, QStringLiteral("<b>Maker & Co</b>"), [](Supplier& s) {
            s.address = QStringLiteral("4 Mill Road");
            s.city = QStringLiteral("Kochi");
            s.state = QStringLiteral("Kerala");
            s.phone = QStringLiteral("9800000002");
            s.email = QStringLiteral("sales@maker.example");
        });
        Session s;
        s.exec("UPDATE company SET tagline = 'Fresh <daily>', gstin = '32ABCDE1234F1Z5' WHERE id = ?", {company});
        s.commit();
        box = *add_record<Unit>([&](Unit& u) { u.name = "BOX"; u.company_id = company; }).id;
        pcs = *add_record<Unit>([&](Unit& u) { u.name = "PCS"; u.company_id = company; }).id;
        soap = add_product(company);
    }
    qint64 company = 0, other = 0, supplier = 0, box = 0, pcs = 0, soap = 0;
};

TEST_F(PurchasePrint, InvoiceReadWithinTheCompanyWithItsFallbacksEscaped) {
    const qint64 po = add_purchase_order(company, "PO-0003", supplier);
    const qint64 pi = add_purchase_invoice(company, "PUR0007", supplier, 100, [&](PurchaseInvoice& p) {
        p.po_id = po;
        p.pi_date = QDateTime(QDate(2025, 3, 7), QTime(10, 0));
    });
    const qint64 theirs = add_purchase_invoice(other, "THEIRS", supplier);
    // Adds one line to the invoice. Only unit, quantity and the two scheme values vary, since the
    // printed columns and the unit totals depend on them.
    auto line = [&](qint64 unit, double qty, double flat, double pct) {
        add_record<PurchaseInvoiceItem>([&](PurchaseInvoiceItem& l) {
            l.pi_id = pi;
            l.product_id = soap;
            l.unit_id = unit;
            l.quantity = qty;
            l.rate = 590;
            l.scheme_flat_amt = flat;
            l.scheme_disc_pct = pct;
            l.cgst_rate = l.sgst_rate = 9;
            l.cgst_amount = l.sgst_amount = 45;
        });
    };
    // The four lines cover the unit totals and the scheme percentage. BOX adds up to 2 + 3 = 5
    // although its lines are not adjacent. A percentage prints with up to four decimals and no
    // trailing zeros: 15.3875%, 0%, and 33.3333% for a third.
    line(box, 2, 0, 15.3875);
    line(pcs, 5, 10, 0);
    line(box, 3, 0, 100.0 / 3);
    // The missing unit prints as PCS and is counted there as well, which makes the PCS total 5 + 1
    // = 6.
    line(9999, 1, 0, 10);  // a unit that is gone

    // The company is checked in both directions: another company's invoice is not read here, and
    // ours is not read there.
    EXPECT_FALSE(read_purchase_invoice_print(theirs, company));
    EXPECT_FALSE(read_purchase_invoice_print(pi, other));
    auto data = read_purchase_invoice_print(pi, company);
    ASSERT_TRUE(data);
    const QString html = purchase_print_html(*data);
    // This must be searched in the HTML itself, because the plain text has its entities decoded
    // and would look the same as the stored name.
    EXPECT_TRUE(html.contains("&lt;b&gt;Maker &amp; Co&lt;/b&gt;"));
    EXPECT_TRUE(html.contains("<i>Fresh &lt;daily&gt;</i>"));
    const QString text = plain(html);
    // Dates print with the month first, so 7 March 2025 is 03/07/2025. The parts that begin with a
    // line number also pin the order of the lines and of their cells.
    for (const char* part : {"PURCHASE INVOICE", "Invoice #: PUR0007", "Date: 03/07/2025", "Due Date: 03/20/2025",
                             "GSTIN: 32ABCDE1234F1Z5", "Invoice From:", "4 Mill Road, Kochi, Kerala", "Phone: 9800000002",
                             "sales@maker.example", "Order Details:", "PO #: PO-0003", "Order Date: 03/01/2025",
                             "# Item Qty Unit Rate Sch% Sch Flat Taxable CGST/SGST Total",
                             "1 Soap 2.00 BOX ₹590.00 15.3875% ₹0.00", "2 Soap 5.00 PCS ₹590.00 0% ₹10.00",
                             "3 Soap 3.00 BOX ₹590.00 33.3333%", "4 Soap 1.00 PCS", "CGST: 9.0% ₹45.00 SGST: 9.0% ₹45.00",
                             "Total Units: BOX: 5.00 PCS: 6.00", "Purchase Invoice Summary",
                             "Scheme Flat Disc (in Subtotal): ₹10.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    // No line of this invoice was given a plain discount, and the column for it is absent.
    EXPECT_FALSE(text.contains("Disc%"));

    // The order it came from is gone, and so are the supplier and the product: the fallbacks print.
    {
        Session s;
        // The rows are deleted directly, leaving the invoice with ids that lead nowhere. The
        // commit is needed because the read below is not given this session.
        s.exec("DELETE FROM purchaseorder WHERE id = ?", {po});
        s.exec("DELETE FROM supplier WHERE id = ?", {supplier});
        s.exec("DELETE FROM product WHERE id = ?", {soap});
        s.commit();
    }
    // The invoice still prints without them: the order section is dropped, while supplier and
    // product get a substitute name. The unit was not deleted, so the first line still shows BOX.
    const QString bare = plain(purchase_print_html(*read_purchase_invoice_print(pi, company)));
    EXPECT_FALSE(bare.contains("Order Details:"));
    EXPECT_TRUE(bare.contains("Invoice From: Unknown Supplier"));
    EXPECT_TRUE(bare.contains("1 Unknown Product 2.00 BOX"));
}

TEST_F(PurchasePrint, OrderDetailsAndTablesOfTwentyFiveLines) {
    const qint64 po = add_purchase_order(company, "PO-0009", supplier, 100, [](PurchaseOrder& p) {
        p.tax_type = QStringLiteral("IGST");
        p.status = QStringLiteral("Converted");
    });
    // The 51 lines fill two tables of 25 and leave one line for a third, the smallest count that
    // needs two page breaks.
    for (int i = 0; i < 51; ++i)
        add_purchase_order_line(po, soap, pcs, 1, 105, [&](PurchaseOrderItem& l) {
            // One discounted line is enough for the column to appear. It prints 5.00% there and a
            // dash on the lines without a discount.
            l.discount_percent = i == 0 ? 5 : 0;
            l.igst_rate = 5;
            l.igst_amount = 5;
        });
    // Orders are read within their company too, just as invoices are.
    EXPECT_FALSE(read_purchase_order_print(po, other));
    const QString html = purchase_print_html(*read_purchase_order_print(po, company));
    // Three tables, each with its header row, two page breaks: before lines 26 and 51.
    EXPECT_EQ(html.count("<thead>"), 3);
    EXPECT_EQ(html.count("page-break-before:always"), 2);
    const QString text = plain(html);
    for (const char* part : {"PURCHASE ORDER", "PO #: PO-0009", "Order From:", "PO Details:", "PO Date: 03/01/2025",
                             "Due Date: 03/20/2025", "Status: Converted", "Disc%", "IGST: 5.0% ₹5.00",
                             "1 Soap 1.00 PCS ₹105.00 5.00%", "2 Soap 1.00 PCS ₹105.00 —", "Purchase Order Summary"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    // The order has no scheme columns, and being taxed with IGST it shows no heading for the split
    // tax.
    EXPECT_FALSE(text.contains("Sch%"));
    EXPECT_FALSE(text.contains("CGST/SGST"));
}
