/*
 * Puts a toolbar over a scrolling paged preview and sends the previewed documents to a printer or
 * a PDF file. write_pdf() and print_with_dialog() set up the QPrinter and report the outcome, and
 * leave the painting to a callback. The frame's callback is _paint_to_device(), which hands the
 * preview's header and body to paint_paged(), where copies are paginated again. The paper chosen
 * in the toolbar sets both the sheet size on screen and the printer's page layout.
 */
#include "views/widgets/print_preview_frame.h"
#include "views/widgets/form_parts.h"

#include "core/common/file_names.h"
#include "core/common/print_blocks.h"
#include "core/db/database.h"
#include "views/shell/dialogs.h"
#include "views/widgets/paginated_preview.h"

#include <QComboBox>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace orva::views {

// The widgets become children of `parent`, but the layout has no owner until the caller adds it to
// its own. Nothing is connected here; that is left to the caller too.
PrintToolbar make_print_toolbar(QWidget* parent) {
    PrintToolbar t;
    t.layout = new QHBoxLayout;
    t.layout->setSpacing(6);
    QFont small = parent->font();
    small.setPixelSize(11);
    // Appends each button to the layout as it is made, so the order of the calls is the order on
    // screen.
    auto button = [&](const QString& text, const char* object_name, QSize size) {
        auto* b = new QPushButton(text, parent);
        if (object_name) b->setObjectName(QLatin1String(object_name));
        b->setFixedSize(size);
        b->setFont(small);
        small_button_look(b);
        t.layout->addWidget(b);
        return b;
    };
    t.back_btn = button(QStringLiteral("< Back"), nullptr, {60, 24});
    t.print_btn = button(QStringLiteral("Print"), "primary_btn", {70, 24});
    t.pdf_btn = button(QStringLiteral("Save PDF"), "secondary_btn", {80, 24});
    t.layout->addStretch();
    auto* label = new QLabel(QStringLiteral("Paper Size:"), parent);
    QFont bold = small;
    bold.setBold(true);
    label->setFont(bold);
    t.layout->addWidget(label);
    t.paper_combo = new QComboBox(parent);
    t.paper_combo->addItems({QStringLiteral("A4"), QStringLiteral("A5")});
    t.paper_combo->setFixedWidth(60);
    t.layout->addWidget(t.paper_combo);
    return t;
}

QPageLayout print_page_layout(const QString& paper) {
    // Any text other than "A5", an empty one included, gives A4.
    const QPageSize size(paper == QLatin1String("A5") ? QPageSize::A5 : QPageSize::A4);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
}

QString ask_pdf_path(QWidget* parent, const QString& document_number) {
    return dialogs::save_file(parent, QStringLiteral("Save as PDF"), safe_file_name(document_number) + QStringLiteral(".pdf"),
                              QStringLiteral("PDF Files (*.pdf)"));
}

bool write_pdf(QWidget* parent, const QString& path, const QString& paper, const std::function<bool(QPrinter*)>& paint) {
    bool painted = false;
    {
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageLayout(print_page_layout(paper));
        painted = paint(&printer) && printer.printerState() != QPrinter::Error;
    }  // the printer closes the file here
    // Looked at only once the printer is destroyed and the file complete; a missing or empty file
    // counts as a failure even when painting reported success.
    const QFileInfo written(path);
    if (painted && written.exists() && written.size() > 0) {
        dialogs::information(parent, QStringLiteral("Saved"), QStringLiteral("Saved to:\n") + path);
        return true;
    }
    dialogs::warning(parent, QStringLiteral("Save as PDF"), QStringLiteral("The PDF could not be saved."));
    return false;
}

bool print_with_dialog(QWidget* parent, const QString& paper, const std::function<bool(QPrinter*)>& paint) {
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageLayout(print_page_layout(paper));
    // The dialog works on this very printer, so the user's choices there are in force when `paint`
    // runs. That is why paint_paged() measures the printer's own layout and not the paper named
    // here.
    QPrintDialog dialog(&printer, parent);
    if (dialogs::exec(&dialog) != QDialog::Accepted) return false;
    if (paint(&printer) && printer.printerState() != QPrinter::Error) return true;
    dialogs::warning(parent, QStringLiteral("Print"), QStringLiteral("The document could not be printed."));
    return false;
}

bool paint_paged(QPrinter* printer, const QTextDocument* header, const QTextDocument* body) {
    constexpr int W = PaginatedPreview::logical_width, H = PaginatedPreview::logical_height;
    // Printable width over logical width: A4 less its margins is 206 mm, about 779 pixels at 96
    // per inch, giving about 0.98. The same factor scales the height, so proportions hold.
    const double s = printer->pageLayout().paintRectPixels(printer->resolution()).width() / double(W);

    std::unique_ptr<QTextDocument> head;
    double h = 0;
    // Without a header `head` stays null and `h` 0, which draw_page() takes as body alone.
    if (header && !header->isEmpty()) {
        head.reset(header->clone());
        PaginatedPreview::prepare(head.get());
        head->setPageSize(QSizeF(W, PaginatedPreview::header_page_height));
        h = PaginatedPreview::content_height(head.get());
    }
    std::unique_ptr<QTextDocument> doc(body->clone());
    PaginatedPreview::prepare(doc.get());
    // The same rule as PaginatedPreview::bodyPageHeight(); change both together, or the printed
    // page breaks part from those on screen. A header of 150 leaves 973 here as there.
    const double body_h = std::max<double>(PaginatedPreview::min_body_height, H - h);
    doc->setPageSize(QSizeF(W, body_h));
    const int n = std::max(1, doc->pageCount());

    QPainter painter;
    if (!painter.begin(printer)) return false;
    painter.scale(s, s);
    for (int p = 0; p < n; ++p) {
        // begin() has already opened the first page, so a new one is asked for only from the
        // second on; otherwise the output would start with a blank sheet.
        if (p > 0 && !printer->newPage()) {
            painter.end();
            return false;
        }
        // Each page is recorded in logical units and replayed under the painter's scale. The
        // recording painter has to end before the replay, since that completes the picture.
        QPicture picture;
        QPainter pp(&picture);
        PaginatedPreview::draw_page(&pp, head.get(), h, doc.get(), body_h, p);
        pp.end();
        painter.drawPicture(0, 0, picture);
    }
    return painter.end();
}

PrintPreviewFrame::PrintPreviewFrame(const QString& start_name, int space, QWidget* parent)
    : QWidget(parent), document_number_(start_name) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(8);
    toolbar = make_print_toolbar(this);
    outer->addLayout(toolbar.layout);

    scroll_area = new QScrollArea(this);
    // Lets the content widget fill the viewport when the sheet is smaller, so the preview stays
    // centred; a taller document scrolls because the preview sets its minimum height.
    scroll_area->setWidgetResizable(true);
    scroll_area->setFrameShape(QFrame::NoFrame);
    scroll_area->setStyleSheet(QStringLiteral("QScrollArea { background: #707070; }"));
    // Created without a parent because setWidget() below hands it to the scroll area.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("preview_content"));
    // The selector by object name keeps this background off the widgets inside.
    content->setStyleSheet(QStringLiteral("QWidget#preview_content { background: #707070; }"));
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(space, space, space, space);
    row->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    preview = new PaginatedPreview(content);
    row->addWidget(preview);
    scroll_area->setWidget(content);
    outer->addWidget(scroll_area, 1);
    // Gives the preview its size as one blank sheet; its constructor alone does not set one.
    preview->setHtml(QString());

    connect(toolbar.back_btn, &QPushButton::clicked, this, &PrintPreviewFrame::cancelled);
    connect(toolbar.print_btn, &QPushButton::clicked, this, &PrintPreviewFrame::print_document);
    connect(toolbar.pdf_btn, &QPushButton::clicked, this, &PrintPreviewFrame::save_as_pdf);
    // Connected after the box was filled, so its initial A4 triggers nothing; the preview starts
    // at 794 by 1123 anyway.
    connect(toolbar.paper_combo, &QComboBox::currentTextChanged, this, &PrintPreviewFrame::on_paper_size_changed);
}

QString PrintPreviewFrame::paper_size() const { return toolbar.paper_combo->currentText(); }

void PrintPreviewFrame::on_paper_size_changed(const QString& text) {
    // Only the drawn size changes: a document of three pages on A4 still has three on A5, in
    // smaller print. Other texts leave the preview as it is.
    if (text == QLatin1String("A4")) preview->setPageDimensions(794, 1123);
    else if (text == QLatin1String("A5")) preview->setPageDimensions(560, 794);
}

void PrintPreviewFrame::print_document() {
    // The result can be dropped, since print_with_dialog() has already told the user of a failure.
    print_with_dialog(this, paper_size(), [this](QPrinter* p) { return _paint_to_device(p); });
}

void PrintPreviewFrame::save_as_pdf() {
    const QString path = ask_pdf_path(this, document_number_);
    // An empty path means the dialog was cancelled, so nothing is written or said.
    if (path.isEmpty()) return;
    write_pdf(this, path, paper_size(), [this](QPrinter* p) { return _paint_to_device(p); });
}

bool PrintPreviewFrame::_paint_to_device(QPrinter* printer) {
    return paint_paged(printer, preview->headerDocument(), preview->document());
}

std::optional<qint64> PrintPreviewFrame::adopt_company(std::optional<qint64> company) {
    // A load without a company keeps the earlier one: after 5, an empty value still returns 5.
    if (company) company_id = company;
    return company_id;
}

void PrintPreviewFrame::show_message(const QString& text, const QString& colour) {
    preview->setHtml(print::message_page(text, colour));
}

// Only database::DbError becomes a message; other exceptions pass on to the caller. What `read`
// changed before it threw is not undone, and the preview then holds the message in place of the
// document.
bool PrintPreviewFrame::read_for_print(const char* what, const QString& unreadable, const std::function<void()>& read) {
    try {
        read();
        return true;
    } catch (const database::DbError& e) {
        qWarning().noquote() << QStringLiteral("Reading the %1 for its print failed:").arg(QLatin1String(what)) << e.what();
        show_message(unreadable, QStringLiteral("red"));
        return false;
    }
}

}  // namespace orva::views
