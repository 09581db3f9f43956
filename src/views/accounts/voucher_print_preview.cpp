/*
 * Shows a voucher as rich text on a sheet drawn like paper and sends that same text to a printer
 * or a PDF. The payment, contra and expense pages differ only in their starting file name and in
 * the core function they hand to show_document, which builds the HTML and fills the browser.
 * Printing and PDF output both go through paint, which works from the browser's current document,
 * so a voucher has to be loaded before either has anything to put out.
 */
#include "views/accounts/voucher_print_preview.h"

#include "views/accounts/contra_print_preview_view.h"
#include "views/accounts/expense_print_preview_view.h"
#include "views/accounts/payment_print_preview_view.h"
#include "views/widgets/print_preview_frame.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <memory>

namespace orva::views {

// The starting name serves as the proposed PDF name until show_document finds a voucher and
// replaces it with the voucher's number.
VoucherPrintPreview::VoucherPrintPreview(const QString& start_name, QWidget* parent)
    : QWidget(parent), voucher_number(start_name) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PrintToolbar bar = make_print_toolbar(this);
    back_btn = bar.back_btn;
    print_btn = bar.print_btn;
    pdf_btn = bar.pdf_btn;
    // A voucher always prints on A4: the toolbar's paper size has no place here.
    bar.paper_combo->hide();
    // Hides the captions that sit directly in the toolbar layout. Spacers and nested layouts give
    // a null widget, which qobject_cast passes on as null, so they are skipped.
    for (int i = 0; i < bar.layout->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(bar.layout->itemAt(i)->widget())) label->hide();
    layout->addLayout(bar.layout);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: #707070; border: none; }"));
    auto* backdrop = new QWidget(scroll);
    backdrop->setStyleSheet(QStringLiteral("background: #707070;"));
    auto* around = new QVBoxLayout(backdrop);
    around->setContentsMargins(24, 24, 24, 24);
    auto* sheet = new QFrame(backdrop);
    // A4 at 96 dots per inch: 210 mm / 25.4 * 96 is about 794 and 297 mm / 25.4 * 96 about 1123.
    // The height is only a minimum, so the sheet may grow.
    sheet->setFixedWidth(794);
    sheet->setMinimumHeight(1123);
    sheet->setStyleSheet(QStringLiteral("QFrame { background: white; border: 1px solid #444; }"));
    auto* inner = new QVBoxLayout(sheet);
    inner->setContentsMargins(8, 10, 8, 10);
    browser = new QTextBrowser(sheet);
    browser->setFrameShape(QFrame::NoFrame);
    browser->setReadOnly(true);
    // A click on a link must not replace the voucher in the browser, since the browser's content
    // is what gets printed.
    browser->setOpenLinks(false);
    browser->setStyleSheet(QStringLiteral("QTextBrowser { background: white; border: none; }"));
    inner->addWidget(browser);
    around->addWidget(sheet, 0, Qt::AlignHCenter | Qt::AlignTop);
    around->addStretch(1);
    scroll->setWidget(backdrop);
    layout->addWidget(scroll, 1);

    connect(back_btn, &QPushButton::clicked, this, &VoucherPrintPreview::cancelled);
    connect(print_btn, &QPushButton::clicked, this, &VoucherPrintPreview::print_document);
    connect(pdf_btn, &QPushButton::clicked, this, &VoucherPrintPreview::save_as_pdf);
}

// Without a company the one set earlier stays in force. The build function runs directly in this
// call; if it throws, the error is logged and a red notice takes the place of the previous
// voucher, so that an old document is not mistaken for the requested one.
void VoucherPrintPreview::show_document(std::optional<qint64> id, std::optional<qint64> company,
                                        accounts::VoucherDocument (*build)(std::optional<qint64>, qint64)) {
    if (company) company_id = *company;
    record_id = id;
    accounts::VoucherDocument doc;
    try {
        doc = build(id, company_id);
    } catch (const std::exception& e) {
        qWarning("Reading the voucher to print failed: %s", e.what());
        browser->setHtml(QStringLiteral("<p align=\"center\" style=\"color:red;\">The voucher could not be read.</p>"));
        return;
    }
    // A voucher that was not found still has its HTML shown, but the proposed file name keeps its
    // last value.
    if (doc.found) voucher_number = doc.number;
    browser->setHtml(doc.html);
}

// Works on a clone so that the margin and page size set for paper leave the on-screen document
// alone. The page size is the printable area in printer pixels: A4 less 2 mm on each side is 206
// by 293 mm, at 300 dpi about 2433 by 3461. Without a page size, QTextDocument would paginate by
// itself and add wide margins of its own.
bool VoucherPrintPreview::paint(QPrinter* printer) {
    std::unique_ptr<QTextDocument> copy(browser->document()->clone());
    copy->setDocumentMargin(0);
    copy->setPageSize(printer->pageLayout().paintRectPixels(printer->resolution()).size());
    copy->print(printer);
    return true;
}

void VoucherPrintPreview::print_document() {
    print_with_dialog(this, QStringLiteral("A4"), [this](QPrinter* p) { return paint(p); });
}

void VoucherPrintPreview::save_as_pdf() {
    const QString path = ask_pdf_path(this, voucher_number);
    // An empty path means no file was chosen, so nothing is written.
    if (path.isEmpty()) return;
    write_pdf(this, path, QStringLiteral("A4"), [this](QPrinter* p) { return paint(p); });
}

PaymentPrintPreviewView::PaymentPrintPreviewView(QWidget* parent) : VoucherPrintPreview(QStringLiteral("voucher"), parent) {}
// A further voucher kind needs only a class like this one and a core function with the same
// signature.
void PaymentPrintPreviewView::load_payment(std::optional<qint64> id, std::optional<qint64> company) {
    show_document(id, company, &accounts::payment_document);
}

ContraPrintPreviewView::ContraPrintPreviewView(QWidget* parent) : VoucherPrintPreview(QStringLiteral("transfer"), parent) {}
void ContraPrintPreviewView::load_transfer(std::optional<qint64> id, std::optional<qint64> company) {
    show_document(id, company, &accounts::contra_document);
}

ExpensePrintPreviewView::ExpensePrintPreviewView(QWidget* parent) : VoucherPrintPreview(QStringLiteral("expense"), parent) {}
void ExpensePrintPreviewView::load_expense(std::optional<qint64> id, std::optional<qint64> company) {
    show_document(id, company, &accounts::expense_document);
}

}  // namespace orva::views
