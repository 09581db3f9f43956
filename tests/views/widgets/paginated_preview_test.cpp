// The paged preview: page sizes on screen, page counts with and without a header, the painted pages,
// and the same pages written to a PDF.
#include "support/qt_print.h"
#include "views/widgets/paginated_preview.h"
#include "views/widgets/print_preview_frame.h"

#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace orva::views;

namespace {

// Body paragraphs of 17 px each ("Line 1", "Line 2", ...).
QString lines_html(int n, const QString& first = QStringLiteral("Line")) {
    QString html = QStringLiteral("<html><body>");
    for (int i = 1; i <= n; ++i)
        html += QStringLiteral("<p style=\"font-size:14px; margin:0;\">%1 %2</p>").arg(i == 1 ? first : QStringLiteral("Line")).arg(i);
    return html + QStringLiteral("</body></html>");
}

// A header of `n` lines of the body's height.
QString header_html(int n) { return lines_html(n, QStringLiteral("HEAD")); }

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(PaginatedPreview, WidgetSizeFollowsPaperAndPageCount) {
    PaginatedPreview preview;
    preview.setHtml(QString());
    EXPECT_EQ(preview.pageCount(), 1);  // an empty body still shows one page
    struct Row {
        int w, h, width, one_page, per_page;
    };
    preview.setHtml(lines_html(120));
    const int pages = preview.pageCount();
    ASSERT_GT(pages, 1);
    for (const Row& r : {Row{560, 794, 620, 854, 818}, Row{794, 1123, 854, 1183, 1147}, Row{560, 794, 620, 854, 818}}) {
        preview.setPageDimensions(r.w, r.h);
        EXPECT_EQ(preview.width(), r.width);
        EXPECT_EQ(preview.minimumHeight(), r.one_page + (pages - 1) * r.per_page) << r.w;
        // The paper size scales the drawing only: same pages, same breaks.
        EXPECT_EQ(preview.pageCount(), pages);
        EXPECT_EQ(preview.document()->pageSize(), QSizeF(794, 1123));
    }
}

TEST(PaginatedPreview, HeaderShortensTheBodyPages) {
    PaginatedPreview preview;
    // A body that fits one full page but not one shortened by a 300-px header.
    preview.setHtml(lines_html(45));
    ASSERT_EQ(preview.pageCount(), 1);
    preview.setContent(header_html(25), lines_html(45));
    EXPECT_GT(preview.headerHeight(), 25 * 15);
    EXPECT_LT(preview.headerHeight(), 25 * 20);
    EXPECT_DOUBLE_EQ(preview.bodyPageHeight(), 1123 - preview.headerHeight());
    EXPECT_EQ(preview.pageCount(), 2);
    // A taller header, more pages.
    preview.setContent(header_html(50), lines_html(45));
    EXPECT_GT(preview.pageCount(), 2);
    // setHtml removes the header: full pages again.
    preview.setHtml(lines_html(45));
    EXPECT_EQ(preview.headerHeight(), 0);
    EXPECT_TRUE(preview.headerDocument()->isEmpty());
    EXPECT_EQ(preview.pageCount(), 1);
    // A header taller than the page leaves the body its 100-px floor.
    preview.setContent(header_html(80), lines_html(3));
    EXPECT_EQ(preview.bodyPageHeight(), 100);
}

TEST(PaginatedPreview, PaintsPagesOnGreyWithTheHeaderOnEach) {
    PaginatedPreview preview;
    preview.setContent(QStringLiteral("<div style=\"background-color:#000000; color:#000000;\">"
                                      "<table width=\"100%\" bgcolor=\"#000000\"><tr><td height=\"60\">H</td></tr></table></div>"),
                       lines_html(80));
    preview.setPageDimensions(560, 794);
    ASSERT_EQ(preview.pageCount(), 2);
    preview.resize(preview.width(), preview.minimumHeight());
    const QImage shot = preview.grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(112, 112, 112));                  // background
    EXPECT_EQ(shot.pixelColor(30 + 560 + 2, 30 + 400), QColor(80, 80, 80));    // shadow
    EXPECT_EQ(shot.pixelColor(30 + 300, 30 + 700), QColor(Qt::white));        // paper
    // The black header band at the top of both pages.
    for (int page = 0; page < 2; ++page) {
        const int top = 30 + page * (794 + 24);
        EXPECT_EQ(shot.pixelColor(30 + 280, top + 20), QColor(Qt::black)) << page;
    }
}

TEST(PaginatedPreview, BodyAlonePrintsItsTopBlocksOnTheFirstPageOnly) {
    PaginatedPreview preview;
    preview.setHtml(lines_html(150, QStringLiteral("COMPANYBAND")));
    const int pages = preview.pageCount();
    ASSERT_EQ(pages, 3);
    QTemporaryDir dir;
    for (const char* paper : {"A4", "A5"}) {
        const QString path = dir.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(paper)));
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageLayout(print_page_layout(QLatin1String(paper)));
        ASSERT_TRUE(paint_paged(&printer, preview.headerDocument(), preview.document()));
        EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
        for (int p = 1; p <= pages; ++p) {
            const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"),
                                                                     QString::number(p), path, QStringLiteral("-")});
            EXPECT_EQ(text.contains(QStringLiteral("COMPANYBAND")), p == 1) << paper << " page " << p;
        }
        // The preview's breaks: the first line of the second preview page opens the second printed page.
        QString break_line;
        for (QTextBlock b = preview.document()->begin(); b.isValid(); b = b.next())
            if (preview.document()->documentLayout()->blockBoundingRect(b).top() >= preview.bodyPageHeight()) {
                break_line = b.text();
                break;
            }
        ASSERT_FALSE(break_line.isEmpty());
        const auto page_text = [&](int p) {
            return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"),
                                                      QString::number(p), path, QStringLiteral("-")})
                .split('\n');
        };
        EXPECT_FALSE(page_text(1).contains(break_line)) << break_line.toStdString();
        EXPECT_TRUE(page_text(2).contains(break_line)) << break_line.toStdString();
    }
}

}  // namespace
