// The purchase invoice and purchase order preview pages over stored documents: the PDF read back,
// its summary rows adding up to the grand total (a discount larger than the lines included), the
// item table starting a new page with its header row before line 26, and the not-found states.
#include "core/db/database.h"
#include "support/pdf_read.h"
#include "support/qt_print.h"
#include "support/records.h"
#include "support/stored_purchases.h"
#include "support/temp_db.h"
#include "views/purchases/purchase_invoice_print_preview_view.h"
#include "views/purchases/purchase_order_print_preview_view.h"
#include "views/shell/dialogs.h"
#include "views/widgets/paginated_preview.h"

#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::testing;
using namespace orva::views;

namespace {

// One page's text in layout mode, blanks folded.
QString page_text(const QString& path, int page) { return pdf_page_text(path, page, true).simplified(); }

// The amount printed after a summary label, or nullopt when the row is not there.
std::optional<double> summary_value(const QString& text, const QString& label) {
    const auto m = QRegularExpression(QStringLiteral("(?<![\\w/])") + QRegularExpression::escape(label) +
                                      QStringLiteral(" ₹(-?\\d+\\.\\d\\d)"))
                       .match(text);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toDouble();
}

class PurchasePreviewPage : public DbTest {
protected:
    void SetUp() override {
        company = seed_company().company_id;
        supplier = add_supplier(company, "Maker Industries", [](Supplier& s) { s.city = "Kochi"; });
        Session s;
        s.exec("UPDATE company SET bank_name = 'State Bank', bank_account = '00112233' WHERE id = ?", {company});
        pcs = s.scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {company}).toLongLong();
        s.commit();
        product = add_product(company);
    }
    // Saves the document as PDF through the page's button; the path written.
    template <class Page>
    QString save_pdf(Page& view, const QString& name) {
        dialogs::Recorder rec;
        rec.save_path = dir.filePath(name);
        QTest::mouseClick(view.toolbar.pdf_btn, Qt::LeftButton);
        EXPECT_EQ(rec.texts(), QStringList{"Saved to:\n" + rec.save_path});
        return rec.save_path;
    }

    QTemporaryDir dir;
    qint64 company = 0, supplier = 0, pcs = 0, product = 0;
};

}  // namespace

TEST_F(PurchasePreviewPage, TheSummaryAddsUpWhenTheDiscountExceedsTheLines) {
    // 20 lines of 15.00 taxable at 9 % + 9 %: subtotal 300, tax 54; a discount of 500, TCS 10,
    // previous balance 100 and charges 20 make 130.00.
    const qint64 po = add_purchase_order(company, "PO-0004", supplier);
    const qint64 id = add_purchase_invoice(company, "PUR0007", supplier, 130, [&](PurchaseInvoice& p) {
        p.po_id = po;
        p.subtotal = 300;
        p.cgst = p.sgst = 27;
        p.tax = 54;
        p.manual_discount = 500;
        p.tcs_amount = 10;
        p.previous_balance = 100;
        p.additional_charges = 20;
        p.paid_amount = 50;
    });
    for (int i = 0; i < 20; ++i)
        add_record<PurchaseInvoiceItem>([&](PurchaseInvoiceItem& l) {
            l.pi_id = id;
            l.product_id = product;
            l.unit_id = pcs;
            l.quantity = 1;
            l.rate = 17.70;
            l.taxable_amount = 15;
            l.cgst_rate = l.sgst_rate = 9;
            l.cgst_amount = l.sgst_amount = 1.35;
            l.total = 17.70;
        });
    PurchaseInvoicePrintPreviewView view;
    QSignalSpy back(&view, &PurchaseInvoicePrintPreviewView::cancelled);
    QTest::mouseClick(view.toolbar.back_btn, Qt::LeftButton);
    EXPECT_EQ(back.count(), 1);
    view.load_invoice(id, company);
    EXPECT_EQ(view.document_number(), "PUR0007");
    EXPECT_EQ(view.preview->headerHeight(), 0);

    const QString path = save_pdf(view, "pi.pdf");
    const int pages = pdf_pages(path);
    ASSERT_GE(pages, 1);
    const QString first = page_text(path, 1);
    for (const char* part : {"PURCHASE INVOICE", "Invoice #: PUR0007", "Invoice From:", "Maker Industries", "Order Details:",
                             "PO #: PO-0004", "CGST: 9.0% ₹1.35"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(part))) << part;
    const QString last = page_text(path, pages);
    const auto total = summary_value(last, "Grand Total:");
    ASSERT_TRUE(total);
    EXPECT_DOUBLE_EQ(*total, 130.00);
    double sum = 0;
    QStringList found;
    for (const char* label : {"Subtotal:", "Manual Discount:", "CGST:", "SGST:", "IGST:", "Other Charges:", "TCS:"})
        if (const auto v = summary_value(last, QLatin1String(label))) {
            sum += *v;
            found << QString("%1 %2").arg(QLatin1String(label)).arg(*v, 0, 'f', 2);
        }
    EXPECT_EQ(found, (QStringList{"Subtotal: 300.00", "Manual Discount: -354.00", "CGST: 27.00", "SGST: 27.00",
                                  "Other Charges: 120.00", "TCS: 10.00"}));
    EXPECT_NEAR(sum, *total, 0.001);
    // Paid stands outside the sum, under the total, with the balance.
    EXPECT_GT(last.indexOf("Paid: ₹50.00"), last.indexOf("Grand Total:"));
    EXPECT_TRUE(last.contains("Balance Due: ₹80.00"));
    EXPECT_TRUE(last.contains("Amount in Words: One Hundred Thirty Rupees Only"));
}

TEST_F(PurchasePreviewPage, OrderTablesBreakBeforeLineTwentySixAndMissingOrdersKeepTheName) {
    PurchaseOrderPrintPreviewView view;
    {
        dialogs::Recorder rec;  // the picker answers "cancelled"
        QTest::mouseClick(view.toolbar.pdf_btn, Qt::LeftButton);
        EXPECT_EQ(rec.save_suggested, "purchase_order.pdf");
    }
    const qint64 id = add_purchase_order(company, "PO/26", supplier, 2730, [](PurchaseOrder& o) { o.tax_type = "IGST"; });
    for (int i = 0; i < 26; ++i)
        add_purchase_order_line(id, product, pcs, 1, 105, [](PurchaseOrderItem& l) {
            l.taxable_amount = 100;
            l.igst_rate = 5;
            l.igst_amount = 5;
        });
    view.load_po(id, company);
    const QString path = save_pdf(view, "po.pdf");
    // The page that holds line 26 opens with the header row; line 25 stands on the page before.
    int page26 = 0;
    for (int p = 1; p <= pdf_pages(path); ++p)
        if (page_text(path, p).contains(QRegularExpression("(^| )26 Soap "))) page26 = p;
    ASSERT_GT(page26, 1);
    const QString text = page_text(path, page26);
    EXPECT_FALSE(text.contains("25 Soap"));
    EXPECT_LT(text.indexOf("# Item Qty Unit Rate Taxable IGST Total"), text.indexOf("26 Soap"));
    EXPECT_GE(text.indexOf("# Item Qty Unit Rate Taxable IGST Total"), 0);
    EXPECT_TRUE(page_text(path, page26 - 1).contains("25 Soap"));

    // Another company's order and a missing one read as not found; the proposed name stays.
    const qint64 other = seed_company("other", "Other Traders").company_id;
    const qint64 theirs = add_purchase_order(other, "THEIRS", supplier);
    for (qint64 missing : {theirs, id + 100}) {
        view.load_po(missing, company);
        EXPECT_EQ(view.preview->document()->toPlainText().trimmed(), "Purchase Order not found.");
        EXPECT_EQ(view.document_number(), "PO/26");
    }
    dialogs::Recorder rec;
    QTest::mouseClick(view.toolbar.pdf_btn, Qt::LeftButton);
    EXPECT_EQ(rec.save_suggested, "PO-26.pdf");

    PurchaseInvoicePrintPreviewView invoice_page;
    invoice_page.load_invoice(id, company);  // an order's id is no invoice
    EXPECT_EQ(invoice_page.preview->document()->toPlainText().trimmed(), "Purchase Invoice not found.");
    EXPECT_EQ(invoice_page.document_number(), "purchase_invoice");
}
