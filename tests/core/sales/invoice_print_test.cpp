// The invoice print's documents built from stored records: what the header and body show, which
// columns and summary rows appear, escaping of stored texts, and reading within the company.
#include "core/common/print_blocks.h"
#include "core/common/qr_code.h"
#include "core/db/database.h"
#include "core/sales/invoice_print.h"
#include "support/print_fixture.h"
#include "support/qt_print.h"
#include "support/temp_db.h"

#include <QBuffer>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace orva;
using orva::testing::DbTest;
using orva::testing::make_print_invoice;
using orva::testing::make_print_shop;

namespace {

// The text a reader sees: tags dropped, entities read back, blanks collapsed.
QString visible(const QString& html) {
    QString text = html;
    // The style block goes first. Dropping the tags alone would leave its CSS rules standing as
    // text.
    text.remove(QRegularExpression(QStringLiteral("<style>.*</style>")));
    // A tag becomes a blank and not nothing, so the texts of neighbouring cells do not run
    // together. simplified() later folds the extra blanks into one.
    text.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&#x1F4C4;"), QStringLiteral("\U0001F4C4"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // The ampersand is read back last. Done earlier, a stored "&lt;" that was escaped to
    // "&amp;lt;" would be decoded twice and come out as "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text.simplified();
}

// The item table's header cells in order, with their widths: "Item 64%".
QStringList item_headers(const QString& body) {
    QStringList out;
    // Group 1 is the width and group 2 the caption. A caption with markup inside would not match
    // and would be missing from the list.
    QRegularExpression th(QStringLiteral("<th width=\"(\\d+)%\"[^>]*>([^<]*)</th>"));
    for (auto it = th.globalMatch(body); it.hasNext();) {
        auto m = it.next();
        out << m.captured(2) + ' ' + m.captured(1) + '%';
    }
    return out;
}

// Reads and renders in one step. It throws because ASSERT_ macros need a function returning void;
// GoogleTest reports the exception as a failure of the calling test.
sales::PrintDocuments built(qint64 invoice_id, qint64 company_id) {
    auto data = sales::read_invoice_print(invoice_id, company_id);
    if (!data) throw std::runtime_error("invoice not read");
    return sales::invoice_print_html(*data);
}

// Edits the stored settings row of the company. The row must exist, since the result is used
// without a check.
void change_settings(qint64 company_id, const std::function<void(InvoiceSettings&)>& change) {
    Session s;
    auto settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    change(*settings);
    database::update(s, *settings);
    s.commit();
}

// Adds nothing to DbTest; it gives these tests a suite name of their own.
class InvoicePrint : public DbTest {};

TEST_F(InvoicePrint, HeaderAndBodyShowTheStoredInvoice) {
    auto shop = make_print_shop();
    // Two equal lines with part of the total paid, so the Paid and Balance Due rows both have
    // something to show.
    const qint64 id = make_print_invoice(shop, 2, [](Invoice& i) { i.paid_amount = 1000; });
    const auto docs = built(id, shop.company_id);
    const QString header = visible(docs.header_html), body = visible(docs.body_html);
    for (const char* text : {"Kiran Traders", "12 Market Road, Pune, Maharashtra, 411002", "Phone: 020-5550101",
                             "Email: accounts@kiran.example", "GST: 27ABCDE1234F1Z5 | PAN: ABCDE1234F", "INVOICE",
                             "Invoice #: INV-0042", "Date: 05/03/2025", "Due Date: 20/03/2025", "Bill To: Asha Stores",
                             "4 Station Lane, Pune, Maharashtra - 411001 (State Code: 27)", "Phone: 9800000001"})
        EXPECT_TRUE(header.contains(QString::fromUtf8(text))) << text << "\n" << header.toStdString();
    // The rate of 590 includes 18% tax: 2 x 590 = 1180, of which 1000 is taxable and 90 goes to
    // each half. Two lines give 2000 + 180 + 180 = 2360, and the 1000 paid leaves 1360.
    for (const char* text : {"1 Soap 2.00 PCS ₹590.00 ₹1000.00 CGST: 9.0% ₹90.00 SGST: 9.0% ₹90.00 ₹1180.00",
                             "Total Units: PCS: 4.00", "Bank Details Bank State Bank Acc. No 00112233 IFSC SBIN0000001",
                             "Invoice Summary Subtotal: ₹2000.00 CGST: ₹180.00 SGST: ₹180.00 Paid: ₹1000.00 "
                             "Grand Total: ₹2360.00 Balance Due: ₹1360.00",
                             "Authorised Signatory",
                             "Amount in Words: Two Thousand Three Hundred Sixty Rupees Only",
                             "Thank you for your business!"})
        EXPECT_TRUE(body.contains(QString::fromUtf8(text))) << text << "\n" << body.toStdString();
    // The table head repeats on every page the table runs on.
    EXPECT_TRUE(docs.body_html.contains(QStringLiteral("<thead>")));
}

TEST_F(InvoicePrint, ColumnsFollowTheLinesAndTheTaxSwitch) {
    // line is applied to the items with their index from 0, and an empty function leaves them as
    // the fixture makes them. gst is the setting that prints the tax, and headers is the full list
    // of columns in order.
    struct Row {
        const char* name;
        std::function<void(InvoiceItem&, int)> line;
        bool gst;
        const char* tax_type;
        QStringList headers;
    };
    const QStringList plain{"# 3%", "Item 64%", "Qty 7%", "Unit 7%", "Rate 9%"};
    // The Item column takes the width the others leave, so a row adds up to 100: with all columns
    // shown 75 is taken and Item gets 25. One discounted line is enough to bring in Disc%, and a
    // flat scheme amount alone brings in both scheme columns. A new column therefore has to take
    // its width from Item.
    const Row rows[] = {
        {"no discounts", {}, true, "CGST_SGST",
         QStringList{"# 3%", "Item 43%", "Qty 7%", "Unit 7%", "Rate 9%", "Taxable 9%", "CGST / SGST 12%", "Total 10%"}},
        {"one line discounted", [](InvoiceItem& l, int i) { l.discount_percent = i == 1 ? 2 : 0; }, true, "IGST",
         QStringList{"# 3%", "Item 37%", "Qty 7%", "Unit 7%", "Rate 9%", "Disc% 6%", "Taxable 9%", "IGST 12%", "Total 10%"}},
        {"scheme flat only", [](InvoiceItem& l, int) { l.scheme_flat_amt = 15; }, false, "CGST_SGST",
         QStringList{"# 3%", "Item 52%", "Qty 7%", "Unit 7%", "Rate 9%", "Sch% 5%", "Sch Flat 7%", "Total 10%"}},
        {"tax printing off", {}, false, "CGST_SGST", plain + QStringList{"Total 10%"}},
        {"everything", [](InvoiceItem& l, int) { l.discount_percent = 1; l.scheme_disc_pct = 12.5; }, true, "CGST_SGST",
         QStringList{"# 3%", "Item 25%", "Qty 7%", "Unit 7%", "Rate 9%", "Disc% 6%", "Sch% 5%", "Sch Flat 7%",
                     "Taxable 9%", "CGST / SGST 12%", "Total 10%"}},
    };
    for (const Row& r : rows) {
        {
            // A database for this row alone, so the settings and invoice of one row do not reach
            // the next.
            orva::testing::TempDb db;
            auto shop = make_print_shop();
            change_settings(shop.company_id, [&](InvoiceSettings& s) { s.show_gst_in_print = r.gst; });
            // The IGST amount is set on the invoice whatever the tax type; it is looked for in the
            // row whose type is IGST.
            const qint64 id = make_print_invoice(shop, 2, [&](Invoice& i) { i.tax_type = r.tax_type; i.igst = 360; }, r.line);
            const auto docs = built(id, shop.company_id);
            EXPECT_EQ(item_headers(docs.body_html), r.headers) << r.name;
            const QString body = visible(docs.body_html);
            // The names are compared as strings, since == on two char pointers would compare
            // addresses.
            if (QLatin1String(r.name) == QLatin1String("one line discounted")) {
                // In a column that is shown because of another line, a line without a discount
                // prints a dash. The item cell takes its IGST from the line, here 0, while the
                // summary takes the 360 from the invoice header.
                EXPECT_TRUE(body.contains(QStringLiteral("1 Soap 2.00 PCS ₹590.00 — ₹1000.00 IGST: 0.0% ₹0.00"))) << body.toStdString();
                // Index 1 in the callback is the line printed with number 2.
                EXPECT_TRUE(body.contains(QStringLiteral("2 Soap 2.00 PCS ₹590.00 2.00% ₹1000.00"))) << body.toStdString();
                EXPECT_TRUE(body.contains(QStringLiteral("IGST: ₹360.00"))) << r.name;
            }
            if (QLatin1String(r.name) == QLatin1String("scheme flat only")) {
                // The dash stands in the Sch% column, which has no percentage here. The flat 15 of
                // two lines makes the 30 in the summary.
                EXPECT_TRUE(body.contains(QStringLiteral("₹590.00 — ₹15.00 ₹1180.00"))) << body.toStdString();
                EXPECT_TRUE(body.contains(QStringLiteral("Scheme Flat Disc: ₹-30.00"))) << body.toStdString();
            }
            if (!r.gst) {
                // No tax rows, while the grand total still holds the tax.
                EXPECT_FALSE(body.contains(QStringLiteral("CGST:"))) << r.name;
                EXPECT_TRUE(body.contains(QStringLiteral("Grand Total: ₹2360.00"))) << r.name;
            }
            if (QLatin1String(r.name) == QLatin1String("everything")) {
                // The two percentages are written differently: the discount with two decimals, the
                // scheme with the digits it needs.
                EXPECT_TRUE(body.contains(QStringLiteral("1.00% 12.5%"))) << body.toStdString();
            }
        }
    }
}

TEST_F(InvoicePrint, SummaryRowsAndBalance) {
    // fill alters an invoice of one line, 1000 plus 180 tax. summary must appear as one unbroken
    // run of text, so an extra row inside it fails the match. Ending it with "Authorised
    // Signatory" right after the last amount proves that no balance row follows.
    struct Row {
        const char* name;
        std::function<void(Invoice&)> fill;
        const char* summary;
    };
    const Row rows[] = {
        {"paid in full", [](Invoice& i) { i.paid_amount = 1180; },
         "Subtotal: ₹1000.00 CGST: ₹90.00 SGST: ₹90.00 Paid: ₹1180.00 Grand Total: ₹1180.00 Authorised Signatory"},
        {"paid more than the total", [](Invoice& i) { i.paid_amount = 1200; },
         "Paid: ₹1200.00 Grand Total: ₹1180.00 Change Due: ₹20.00"},
        {"discount, charges and TCS",
         [](Invoice& i) {
             // These add up to the total set below: 1000 - 50 + 180 + 125.50 + 1.25 = 1256.75.
             i.manual_discount = 50;
             // The previous balance and the additional charges print as one row, Other Charges:
             // 100 + 25.50 = 125.50.
             i.previous_balance = 100;
             i.additional_charges = 25.5;
             i.tcs_amount = 1.25;
             // Nothing is paid, so there is no Paid row and the balance is the whole total.
             i.total = 1256.75;
         },
         "Subtotal: ₹1000.00 Manual Discount: ₹-50.00 CGST: ₹90.00 SGST: ₹90.00 Other Charges: ₹125.50 TCS: ₹1.25 "
         "Grand Total: ₹1256.75 Balance Due: ₹1256.75"},
        // A total left a hair below the paid amount by floating-point addition has no balance row.
        {"difference below a paisa", [](Invoice& i) { i.total = 0.1 + 0.2; i.paid_amount = 0.3; },
         "Paid: ₹0.30 Grand Total: ₹0.30 Authorised Signatory"},
        {"negative total", [](Invoice& i) { i.previous_balance = -2000; i.total = -820; },
         "Grand Total: ₹-820.00 Change Due: ₹820.00 Authorised Signatory Amount in Words: Minus Eight Hundred Twenty Rupees Only"},
    };
    // One shop serves all the rows, as they change the invoice and not the settings.
    auto shop = make_print_shop();
    for (const Row& r : rows) {
        const QString body = visible(built(make_print_invoice(shop, 1, r.fill), shop.company_id).body_html);
        EXPECT_TRUE(body.contains(QString::fromUtf8(r.summary))) << r.name << "\n" << body.toStdString();
    }
}

TEST_F(InvoicePrint, StoredMarkupIsEscapedEverywhere) {
    // Markup goes into the company name, customer, product and invoice number, so that header and
    // body both have stored texts to escape.
    auto shop = make_print_shop(QStringLiteral("<b>Bold</b> & Co"));
    {
        Session s;
        auto c = database::get<Customer>(s, shop.customer_id);
        c->name = QStringLiteral("<b>x</b>");
        // Left as markup, this would have the document load a local file while it is drawn.
        c->address = QStringLiteral("<img src=\"file:///etc/passwd\">");
        database::update(s, *c);
        auto p = database::get<Product>(s, shop.product_id);
        p->name = QStringLiteral("<img src=x onerror=alert(1)>");
        database::update(s, *p);
        s.commit();
    }
    const qint64 id = make_print_invoice(shop, 1, [](Invoice& i) { i.invoice_number = QStringLiteral("<i>INV</i>"); });
    const auto docs = built(id, shop.company_id);
    const QString all = docs.header_html + docs.body_html;
    // Looked for in the HTML itself, where an unescaped text would still stand as a tag.
    for (const char* raw : {"<b>x</b>", "<b>Bold</b>", "<img src=x", "<img src=\"file", "<i>INV</i>"})
        EXPECT_FALSE(all.contains(QLatin1String(raw))) << raw;
    // The second half of the proof: the typed characters must still reach the reader. visible()
    // drops real tags before it decodes entities, so this text survives only where it was escaped.
    const QString text = visible(docs.header_html) + visible(docs.body_html);
    for (const char* typed : {"<b>x</b>", "<b>Bold</b> & Co", "<img src=x onerror=alert(1)>", "Invoice #: <i>INV</i>"})
        EXPECT_TRUE(text.contains(QLatin1String(typed))) << typed;
}

TEST_F(InvoicePrint, CustomerAddressAndOrderDetails) {
    auto shop = make_print_shop();
    const qint64 so_id = orva::testing::make_print_sales_order(shop, QStringLiteral("SO-7"), QDate(2025, 3, 1));
    Session s;
    auto c = database::get<Customer>(s, shop.customer_id);
    // Without a state and its code the address must close up, leaving neither an empty pair of
    // brackets nor a stray comma.
    c->state.clear();
    c->state_code.clear();
    // The word "None" stored as a type counts as no type, so the Type label is left out.
    c->customer_type = QStringLiteral("None");
    c->gstin = QStringLiteral("27AAAAA0000A1Z5");
    database::update(s, *c);
    s.commit();
    // The link to the order is what brings the order's number and date into the header.
    const qint64 id = make_print_invoice(shop, 1, [&](Invoice& i) { i.so_id = so_id; });
    const QString header = visible(built(id, shop.company_id).header_html);
    // The match runs from the street to the phone label, so anything printed in place of the
    // missing state would break it.
    EXPECT_TRUE(header.contains(QStringLiteral("4 Station Lane, Pune - 411001 Phone:"))) << header.toStdString();
    EXPECT_FALSE(header.contains(QStringLiteral("Type:"))) << header.toStdString();
    EXPECT_TRUE(header.contains(QStringLiteral("GSTIN: 27AAAAA0000A1Z5")));
    EXPECT_TRUE(header.contains(QStringLiteral("\U0001F4C4 Order Details: SO #: SO-7 Order Date: 01/03/2025"))) << header.toStdString();
}

TEST_F(InvoicePrint, EInvoiceBoxFollowsTheSwitches) {
    auto shop = make_print_shop();
    const QString irn = QStringLiteral("a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6e7f8a9b0c1d2e3f4a5b6c7d8e9f0a1b2");
    // Both sets of details are stored once and stay the same. What changes between the rows is the
    // settings, so a box that comes or goes does so because of its switch.
    const qint64 id = make_print_invoice(shop, 1, [&](Invoice& i) {
        i.einvoice_irn = irn;
        i.einvoice_ack_no = QStringLiteral("112010036563310");
        i.einvoice_ack_date = QDateTime(QDate(2025, 3, 5), QTime(11, 0));
        i.eway_bill_no = QStringLiteral("331000123456");
        i.eway_vehicle_no = QStringLiteral("MH12AB1234");
        i.eway_bill_date = QDateTime(QDate(2025, 3, 6), QTime(8, 0));
    });
    struct Row {
        bool einvoice, eway;
        bool irn_shown, eway_shown;
    };
    // All four settings of the two switches, to show that neither box depends on the other.
    for (const Row& r : {Row{false, false, false, false}, Row{true, false, true, false}, Row{false, true, false, true},
                         Row{true, true, true, true}}) {
        change_settings(shop.company_id, [&](InvoiceSettings& s) {
            s.einvoice_enabled = r.einvoice;
            s.eway_bill_enabled = r.eway;
        });
        const auto docs = built(id, shop.company_id);
        const QString header = visible(docs.header_html);
        // Comparing with the expected flag checks both ways: the text must be there when the box
        // is on and absent when it is off.
        EXPECT_EQ(header.contains(QStringLiteral("e-Invoice Details: IRN: ") + irn +
                                  QStringLiteral(" Ack No: 112010036563310 | Ack Date: 05-Mar-2025")),
                  r.irn_shown) << r.einvoice << r.eway << header.toStdString();
        // The QR image comes and goes with the e-invoice box and does not follow the e-way switch.
        EXPECT_EQ(docs.header_html.contains(QStringLiteral("data:image/png;base64,")), r.irn_shown);
        EXPECT_EQ(header.contains(QStringLiteral(
                      "e-Way Bill Details: E-way Bill No: 331000123456 | Vehicle No: MH12AB1234 | Date: 06-Mar-2025")),
                  r.eway_shown) << header.toStdString();
        // The dashed line separates the two boxes, so it is drawn when both are shown.
        EXPECT_EQ(docs.header_html.contains(QStringLiteral("1px dashed #ccc")), r.irn_shown && r.eway_shown);
    }
    Session s;
    auto inv = database::get<Invoice>(s, id);
    EXPECT_EQ(sales::invoice_qr_text(*inv),
              QStringLiteral("IRN: ") + irn + QStringLiteral("\nAck No: 112010036563310\nAck Date: 05-Mar-2025"));
    // Changed in memory and not saved, since the text is built from the record passed in.
    inv->einvoice_ack_no.clear();
    inv->einvoice_ack_date = QDateTime();
    // A missing number or date keeps its line and prints a dash, so the code holds three lines in
    // either case.
    EXPECT_EQ(sales::invoice_qr_text(*inv), QStringLiteral("IRN: ") + irn + QStringLiteral("\nAck No: —\nAck Date: —"));
}

TEST_F(InvoicePrint, QrCodeIsMadeHereAndLeftOutWhenItCannotBe) {
    // Level M with the version kept at the smallest that holds the text: 3 px a module, one module of quiet zone.
    const QImage small = qr_image(QStringLiteral("IRN: x"));
    // 21 modules and one quiet module on each side make 23, at 3 px each 69.
    EXPECT_EQ(small.width(), (21 + 2) * 3);
    EXPECT_TRUE(sales::get_qrcode_base64(QStringLiteral("IRN: x")).startsWith(QStringLiteral("data:image/png;base64,")));
    // Far beyond what the largest version holds: no image and no address of any outside service.
    const QString too_long(5000, QChar('z'));
    // The failure is a null image and not an exception. The next call turns it into an empty
    // string, which tells the print to leave the image out.
    EXPECT_TRUE(qr_image(too_long).isNull());
    EXPECT_TRUE(sales::get_qrcode_base64(too_long).isEmpty());
    auto shop = make_print_shop();
    change_settings(shop.company_id, [](InvoiceSettings& s) { s.einvoice_enabled = true; });
    // The same long text goes through the whole print, to show that a code that cannot be made
    // does not stop the document.
    const qint64 id = make_print_invoice(shop, 1, [&](Invoice& i) { i.einvoice_irn = too_long; });
    const QString header = built(id, shop.company_id).header_html;
    EXPECT_TRUE(header.contains(QStringLiteral("e-Invoice Details:")));
    // The box keeps its heading, and there is no img tag with an empty source.
    EXPECT_FALSE(header.contains(QStringLiteral("<img")));
}

TEST_F(InvoicePrint, ReadsOnlyWithinTheCompany) {
    auto mine = make_print_shop(QStringLiteral("Mine"));
    auto other = make_print_shop(QStringLiteral("Other"));
    const qint64 theirs = make_print_invoice(other, 1);
    // An invoice of another company reads as no value, the same answer a caller can handle for a
    // missing one. The next check reads it through its owner, which proves that the id itself is
    // good.
    EXPECT_FALSE(sales::read_invoice_print(theirs, mine.company_id).has_value());
    ASSERT_TRUE(sales::read_invoice_print(theirs, other.company_id).has_value());
    // A line naming another company's product and unit, and a header naming another company's customer,
    // print the fallbacks rather than the other company's names.
    const qint64 id = make_print_invoice(
        mine, 1, [&](Invoice& i) { i.customer_id = other.customer_id; },
        [&](InvoiceItem& l, int) {
            // The ids exist, so a lookup by id alone would find them. The lookup has to ask for
            // the company as well.
            l.product_id = other.product_id;
            l.unit_id = other.pcs;
        });
    const auto data = sales::read_invoice_print(id, mine.company_id);
    ASSERT_TRUE(data.has_value());
    EXPECT_FALSE(data->customer.has_value());
    // The names run parallel to the lines. A failed lookup still fills its place, or the later
    // names would move to the wrong line.
    EXPECT_EQ(data->product_names, std::vector<QString>{QStringLiteral("Unknown")});
    EXPECT_EQ(data->unit_names, std::vector<QString>{QStringLiteral("—")});
    const auto docs = sales::invoice_print_html(*data);
    // Without a customer the name is a dash and the type falls back to Retail.
    EXPECT_TRUE(visible(docs.header_html).contains(QStringLiteral("Bill To: — Type: Retail")));
    // Quantity and rate come from the line itself, so they print although the product is not
    // known.
    EXPECT_TRUE(visible(docs.body_html).contains(QStringLiteral("1 Unknown 2.00 — ₹590.00")));
}

TEST_F(InvoicePrint, LogoIsDrawnWithinItsBox) {
    // drawn is the size expected in the img tag, and a null pointer means that no image may
    // appear.
    struct Row {
        QSize image;
        const char* drawn;  // width x height, or none
    };
    // The box is 48 wide and 44 high. 200 x 50 is cut by its width to 48 x 12, 40 x 88 by its
    // height to 20 x 44, and 30 x 20 fits and is not enlarged.
    const Row rows[] = {{{200, 50}, "width=\"48\" height=\"12\""}, {{40, 88}, "width=\"20\" height=\"44\""},
                        {{30, 20}, "width=\"30\" height=\"20\""}, {{}, nullptr}};
    for (const Row& r : rows) {
        QString uri = QStringLiteral("data:image/png;base64,AAAA");  // not an image: no logo cell
        // A default QSize is -1 x -1 and so not valid, which keeps the text that is no image for
        // the last row.
        if (r.image.isValid()) {
            QImage image(r.image, QImage::Format_RGB32);
            image.fill(Qt::red);
            QByteArray png;
            QBuffer buffer(&png);
            // The buffer has to be open for writing before the image is saved into it; png then
            // holds the bytes.
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            uri = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
        }
        Company c;
        c.name = QStringLiteral("Logo Co");
        c.logo_base64 = uri;
        const QString band = print::company_band(c, QStringLiteral("INVOICE"), {}, 8);
        if (r.drawn) EXPECT_TRUE(band.contains(QLatin1String(r.drawn))) << band.toStdString();
        else EXPECT_FALSE(band.contains(QStringLiteral("<img")));
    }
    // Only an embedded image is drawn: an address elsewhere would have the document read a file.
    Company c;
    c.logo_base64 = QStringLiteral("file:///etc/hostname");
    EXPECT_FALSE(print::company_band(c, QStringLiteral("INVOICE"), {}, 8).contains(QStringLiteral("<img")));
}

TEST_F(InvoicePrint, FallbacksWithoutCompanyOrSettings) {
    auto shop = make_print_shop();
    {
        Session s;
        // Removes the settings row altogether, which is a different case from a row with its
        // switches off.
        database::remove_where<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {shop.company_id});
        s.commit();
    }
    // The invoice holds an IRN, so the e-invoice box would have something to show if missing
    // settings counted as switched on.
    auto data = sales::read_invoice_print(make_print_invoice(shop, 1, [](Invoice& i) { i.einvoice_irn = "X"; }),
                                          shop.company_id);
    ASSERT_TRUE(data.has_value());
    // The company is dropped after the read, since the read itself needs its id.
    data->company.reset();
    const auto docs = sales::invoice_print_html(*data);
    const QString header = visible(docs.header_html), body = visible(docs.body_html);
    EXPECT_TRUE(header.startsWith(QStringLiteral("My Company INVOICE"))) << header.toStdString();
    EXPECT_FALSE(header.contains(QStringLiteral("e-Invoice")));
    // Without a settings row tax columns and the signature print; bank details need the company's bank.
    EXPECT_TRUE(body.contains(QStringLiteral("CGST / SGST")));
    EXPECT_TRUE(body.contains(QStringLiteral("Authorised Signatory")));
    EXPECT_FALSE(body.contains(QStringLiteral("Bank Details")));
    EXPECT_TRUE(body.contains(QStringLiteral("Thank you for your business!")));
}

}  // namespace
