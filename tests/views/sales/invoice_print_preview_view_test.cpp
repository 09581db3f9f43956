// The invoice preview page over a stored invoice: its messages, the proposed PDF name, the PDF it
// writes on A4 and A5 read back (pages, the header on every page, the figures, the QR code), printing
// through the print dialog, and the failures it reports.
#include "core/common/amount_in_words.h"
#include "core/db/database.h"
#include "core/sales/invoice_print.h"
#include "support/pdf_text.h"
#include "support/print_fixture.h"
#include "support/qt_print.h"
#include "support/temp_db.h"
#include "views/sales/invoice_print_preview_view.h"
#include "views/shell/dialogs.h"
#include "views/widgets/paginated_preview.h"

#include <QComboBox>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::DbTest;
using orva::testing::make_print_invoice;
using orva::testing::make_print_shop;
using orva::testing::pdf_page_text;
using orva::testing::pdf_pages;
using orva::testing::run_tool;

namespace {

// The text of the page's preview as the reader sees it.
QString shown_text(InvoicePrintPreviewView& view) {
    // The preview keeps its header in a document apart from the body, so a text search has to join
    // both; the invoice number, for one, may stand in either.
    return view.preview->headerDocument()->toPlainText() + '\n' + view.preview->document()->toPlainText();
}

// Matches the whole visible text and returns the first hit, or nullptr when the page has no such
// button. The other tests click the result unchecked, so a renamed button should first be caught
// in ToolbarAndBack.
QPushButton* button(QWidget& page, const QString& text) {
    for (auto* b : page.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// One constant is both stored on the invoice and compared with the decoded QR text, so the two
// ends of the check cannot drift apart.
const QString kIrn = QStringLiteral("a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6e7f8a9b0c1d2e3f4a5b6c7d8e9f0a1b2");

// Each test gets its own fixture object, and with it a newly made shop and an empty folder for the
// files it writes.
class InvoicePreviewPage : public DbTest {
protected:
    void SetUp() override { shop = make_print_shop(); }
    // An invoice from a sales order, with e-invoice details and e-invoicing switched on.
    qint64 long_invoice(int lines) {
        // The order's number and date come back in the PDF header as "SO #: SO-19" and "Order
        // Date: 01/03/2025"; change them together.
        const qint64 so_id = orva::testing::make_print_sales_order(shop, QStringLiteral("SO-19"), QDate(2025, 3, 1));
        Session s;
        // The settings row must already exist for the shop, since the result is used without a
        // check.
        auto settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {shop.company_id});
        settings->einvoice_enabled = true;
        database::update(s, *settings);
        // Committed before the invoice is made and the page loads, so that both find e-invoicing
        // switched on.
        s.commit();
        return make_print_invoice(shop, lines, [&](Invoice& i) {
            i.so_id = so_id;
            i.einvoice_irn = kIrn;
            i.einvoice_ack_no = QStringLiteral("112010036563310");
            i.einvoice_ack_date = QDateTime(QDate(2025, 3, 5), QTime(11, 0));
            // Part payment makes the balance differ from the total: 47200 - 1000 = 46200, the
            // "Balance Due" expected on the last page.
            i.paid_amount = 1000;
        });
    }
    orva::testing::PrintShop shop;
    // Qt removes this folder with everything in it when the fixture is destroyed, so saved PDFs
    // and extracted images do not outlive the test.
    QTemporaryDir dir;
};

TEST_F(InvoicePreviewPage, ToolbarAndBack) {
    InvoicePrintPreviewView view;
    for (const char* text : {"< Back", "Print", "Save PDF"}) EXPECT_NE(button(view, QLatin1String(text)), nullptr) << text;
    EXPECT_EQ(button(view, QStringLiteral("Print"))->objectName(), QStringLiteral("primary_btn"));
    EXPECT_EQ(button(view, QStringLiteral("Save PDF"))->objectName(), QStringLiteral("secondary_btn"));
    auto* paper = view.findChild<QComboBox*>();
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->currentText(), QStringLiteral("A4"));
    EXPECT_EQ(paper->count(), 2);
    // With no invoice loaded the preview still counts one page, not zero.
    EXPECT_EQ(view.preview->pageCount(), 1);
    // The spy has to be connected before the click, as it records only signals sent after it was
    // made.
    QSignalSpy back(&view, &InvoicePrintPreviewView::cancelled);
    QTest::mouseClick(button(view, QStringLiteral("< Back")), Qt::LeftButton);
    EXPECT_EQ(back.count(), 1);
}

TEST_F(InvoicePreviewPage, MessagesKeepTheLastName) {
    InvoicePrintPreviewView view;
    dialogs::Recorder rec;  // the save picker answers "cancelled"
    QTest::mouseClick(button(view, QStringLiteral("Save PDF")), Qt::LeftButton);
    // Before an invoice has been loaded there is no number to build a name from, so the proposal
    // falls back to a fixed one.
    EXPECT_EQ(rec.save_suggested, QStringLiteral("invoice.pdf"));
    // Cancelling the picker is not a failure: no message follows.
    EXPECT_TRUE(rec.shown.empty());

    // The number holds characters that file names cannot carry on some systems. The slash, colon,
    // star, quote and question mark each become one dash, so INV/25:7 followed by three such
    // characters gives INV-25-7---.pdf, while document_number() keeps the number as stored.
    const qint64 id = make_print_invoice(shop, 1, [](Invoice& i) { i.invoice_number = QStringLiteral("INV/25:7*\"?"); });
    view.load_invoice(id, shop.company_id);
    EXPECT_EQ(view.document_number(), QStringLiteral("INV/25:7*\"?"));
    QTest::mouseClick(button(view, QStringLiteral("Save PDF")), Qt::LeftButton);
    EXPECT_EQ(rec.save_suggested, QStringLiteral("INV-25-7---.pdf"));

    struct Row {
        std::optional<qint64> id;
        std::optional<qint64> company;
        const char* text;
    };
    auto other = make_print_shop(QStringLiteral("Other Traders"));
    const qint64 theirs = make_print_invoice(other, 1, [](Invoice& i) { i.invoice_number = QStringLiteral("THEIRS-1"); });
    // Three ways to have nothing to show: no id, an id beyond those stored, and an id that exists
    // but belongs to another company. The last two must read the same.
    for (const Row& r : {Row{std::nullopt, shop.company_id, "No invoice selected."}, Row{id + 1000, shop.company_id, "Invoice not found."},
                         // Another company's invoice is not there for this company; the stored company is used when none is given.
                         Row{theirs, std::nullopt, "Invoice not found."}}) {
        view.load_invoice(r.id, r.company);
        EXPECT_EQ(view.preview->document()->toPlainText().trimmed(), QLatin1String(r.text));
        // A message has no running header, so the height left by the invoice shown before must
        // drop to zero.
        EXPECT_EQ(view.preview->headerHeight(), 0);
        // A failed load leaves the number of the last invoice that did load; THEIRS-1 must never
        // turn up here.
        EXPECT_EQ(view.document_number(), QStringLiteral("INV/25:7*\"?"));
    }
    view.load_invoice(id);
    EXPECT_TRUE(shown_text(view).contains(QStringLiteral("INV/25:7*\"?")));

    // A file that cannot be read is said in a short sentence, not shown as a missing invoice.
    {
        Session s;
        // Only the table of lines goes, so the invoice row is still found and the failure comes
        // from reading its items. This has to stay the last step, as no invoice can be loaded
        // afterwards.
        s.exec(QStringLiteral("DROP TABLE invoiceitem"));
        s.commit();
    }
    view.load_invoice(id);
    EXPECT_EQ(view.preview->document()->toPlainText().trimmed(), QStringLiteral("The invoice could not be read."));
}

TEST_F(InvoicePreviewPage, PdfOnA4AndA5ReadsBackAsStored) {
    const qint64 id = long_invoice(40);
    InvoicePrintPreviewView view;
    view.load_invoice(id, shop.company_id);
    // Asserted rather than expected, because the loops below read pages 1 to 3 by number.
    ASSERT_EQ(view.preview->pageCount(), 3);
    auto* paper = view.findChild<QComboBox*>();
    dialogs::Recorder rec;
    struct Row {
        const char* paper;
        const char* size;
        int width;
    };
    // Each row pairs a paper with the page size pdfinfo prints in points and the width the preview
    // takes for it. Both papers must come to three pages.
    for (const Row& r : {Row{"A4", "595 x 842 pts (A4)", 854}, Row{"A5", "420 x 595 pts (A5)", 620}}) {
        paper->setCurrentText(QLatin1String(r.paper));
        EXPECT_EQ(view.preview->width(), r.width);
        // The recorder serves both rounds; without clearing it, the A5 round would find the A4
        // message first and count two.
        rec.shown.clear();
        // A file name for each paper keeps the A5 round from reading back the PDF saved for A4.
        rec.save_path = dir.filePath(QLatin1String(r.paper) + QStringLiteral(".pdf"));
        QTest::mouseClick(button(view, QStringLiteral("Save PDF")), Qt::LeftButton);
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].title, QStringLiteral("Saved"));
        EXPECT_EQ(rec.shown[0].text, QStringLiteral("Saved to:\n") + rec.save_path);
        EXPECT_TRUE(run_tool(QStringLiteral("pdfinfo"), {rec.save_path}).contains(QLatin1String(r.size))) << r.paper;
        ASSERT_EQ(pdf_pages(rec.save_path), 3) << r.paper;
        for (int page = 1; page <= 3; ++page) {
            // simplified() turns line breaks and runs of spaces into single spaces, so a label and
            // its value match however far apart the layout sets them.
            const QString text = pdf_page_text(rec.save_path, page).simplified();
            for (const char* head : {"Kiran Traders", "INVOICE", "Invoice #: INV-0042", "Date: 05/03/2025", "e-Invoice Details:",
                                     "Ack No: 112010036563310", "Bill To:", "Asha Stores", "Order Details:", "SO #: SO-19",
                                     "Order Date: 01/03/2025"})
                EXPECT_TRUE(text.contains(QString::fromUtf8(head))) << r.paper << " page " << page << ": " << head;
            // The item table's head opens the table's part on every page.
            EXPECT_TRUE(pdf_page_text(rec.save_path, page, true).simplified().contains(
                QStringLiteral("# Item Qty Unit Rate Taxable CGST / SGST Total"))) << r.paper << page;
        }
        // Totals are looked for on the last page only. Forty lines of 1000.00 taxable give
        // 40000.00; 9% of that is 3600.00 for each of CGST and SGST, making 47200.00. Two units a
        // line make 80.00 PCS.
        const QString last = pdf_page_text(rec.save_path, 3).simplified();
        for (const char* figure : {"Subtotal: ₹40000.00", "CGST: ₹3600.00", "SGST: ₹3600.00", "Paid: ₹1000.00",
                                   "Grand Total: ₹47200.00", "Balance Due: ₹46200.00", "Total Units: PCS: 80.00",
                                   "Amount in Words: Forty Seven Thousand Two Hundred Rupees Only",
                                   "Thank you for your business!"})
            EXPECT_TRUE(last.contains(QString::fromUtf8(figure))) << r.paper << ": " << figure << "\n" << last.toStdString();
        // The rate shown includes tax: 2 x 590.00 = 1180.00, which splits into 1000.00 taxable
        // plus 90.00 CGST and 90.00 SGST.
        EXPECT_TRUE(pdf_page_text(rec.save_path, 1, true).simplified().contains(
            QStringLiteral("1 Soap 2.00 PCS ₹590.00 ₹1000.00 CGST: 9.0% ₹90.00 ₹1180.00")));

        // The QR code in the document decodes to the e-invoice text.
        const QString images = QDir(dir.path()).filePath(QLatin1String(r.paper));
        // Limits the extraction to page 1 and writes the images with the paper name as prefix. The
        // check reads number 000, so the QR code must be the first image on that page.
        run_tool(QStringLiteral("pdfimages"), {QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                          QStringLiteral("1"), rec.save_path, images});
        // The quiet and raw options leave just the decoded text, without the symbol type in front,
        // so it can be compared whole.
        const QString decoded = run_tool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), images + QStringLiteral("-000.png")});
        // The QR text writes the date as 05-Mar-2025 and leaves out the stored time of 11:00,
        // unlike the slashed dates in the header.
        EXPECT_EQ(decoded.trimmed(), QStringLiteral("IRN: ") + kIrn + QStringLiteral("\nAck No: 112010036563310\nAck Date: 05-Mar-2025"))
            << r.paper;
    }
    // The paper size stays as chosen when the next document is loaded.
    view.load_invoice(make_print_invoice(shop, 1), shop.company_id);
    // A5 was the last paper chosen in the loop, so a reset to the default A4 would show here.
    EXPECT_EQ(paper->currentText(), QStringLiteral("A5"));
    EXPECT_EQ(view.preview->width(), 620);
}

TEST_F(InvoicePreviewPage, NamesHoldingMarkupPrintAsTyped) {
    {
        Session s;
        auto c = database::get<Customer>(s, shop.customer_id);
        // Both names are valid rich text. Put into the document unescaped, the first would print
        // as a bold x and the second as an image, and the typed tags would be gone from the PDF.
        c->name = QStringLiteral("<b>x</b>");
        database::update(s, *c);
        auto p = database::get<Product>(s, shop.product_id);
        p->name = QStringLiteral("<img src=soap.png>");
        database::update(s, *p);
        // The page loads from the database, so the new names must be committed before load_invoice
        // runs.
        s.commit();
    }
    InvoicePrintPreviewView view;
    view.load_invoice(make_print_invoice(shop, 1), shop.company_id);
    dialogs::Recorder rec;
    rec.save_path = dir.filePath(QStringLiteral("markup.pdf"));
    view.save_as_pdf();
    const QString text = pdf_page_text(rec.save_path, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("<b>x</b>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<img src=soap.png>"))) << text.toStdString();
}

TEST_F(InvoicePreviewPage, SaveAndPrintSayWhenNothingWasWritten) {
    InvoicePrintPreviewView view;
    view.load_invoice(make_print_invoice(shop, 1), shop.company_id);
    dialogs::Recorder rec;
    // A folder that does not exist: painting cannot begin.
    rec.save_path = dir.filePath(QStringLiteral("missing/folder/x.pdf"));
    view.save_as_pdf();
    // Comparing the whole list also proves that no "Saved" message was shown beside the failure.
    EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("The PDF could not be saved.")});
    EXPECT_FALSE(QFile::exists(rec.save_path));

    // The print dialog: cancelled prints nothing and says nothing; accepted prints to the chosen
    // printer (a PDF file here); a printer that cannot be painted on is reported.
    rec.shown.clear();
    QString printed_to;
    // Stands in for running the dialog; its return value is the user's answer. It captures
    // printed_to by reference, so one hook cancels while the path is empty and accepts once the
    // test has set it.
    rec.on_exec = [&](QDialog* dialog) {
        auto* print_dialog = qobject_cast<QPrintDialog*>(dialog);
        if (!print_dialog || printed_to.isEmpty()) return int(QDialog::Rejected);
        // Given an output name ending in .pdf, QPrinter writes a PDF file instead of sending the
        // job to a device, which lets the result be read back.
        print_dialog->printer()->setOutputFileName(printed_to);
        // The paper chosen on the page must already be set on the printer when the dialog opens.
        EXPECT_EQ(print_dialog->printer()->pageLayout().pageSize().id(), QPageSize::A4);
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(button(view, QStringLiteral("Print")), Qt::LeftButton);
    EXPECT_TRUE(rec.shown.empty());
    printed_to = dir.filePath(QStringLiteral("printed.pdf"));
    QTest::mouseClick(button(view, QStringLiteral("Print")), Qt::LeftButton);
    // A print that worked stays silent, whereas a saved PDF is announced with its path.
    EXPECT_TRUE(rec.shown.empty());
    EXPECT_EQ(pdf_pages(printed_to), 1);
    EXPECT_TRUE(pdf_page_text(printed_to, 1).contains(QStringLiteral("INV-0042")));
    // The folder is missing, so the accepted dialog leads to a printer that cannot start painting.
    printed_to = dir.filePath(QStringLiteral("missing/printed.pdf"));
    QTest::mouseClick(button(view, QStringLiteral("Print")), Qt::LeftButton);
    EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("The document could not be printed.")});
}

}  // namespace
