// The note preview page: its messages and proposed PDF names, the item table running over pages in
// the PDF it writes (read back with pdftotext), the amount layout's "No GST", and the debit note's
// accent colour in the document.
#include "core/db/database.h"
#include "support/pdf_read.h"
#include "support/print_fixture.h"
#include "support/qt_print.h"
#include "support/temp_db.h"
#include "views/sales/credit_note_print_preview_view.h"
#include "views/shell/dialogs.h"
#include "views/widgets/paginated_preview.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;
using orva::testing::make_print_note;
using orva::testing::make_print_shop;
using orva::testing::pdf_page_text;
using orva::testing::pdf_pages;

namespace {

// Checks the page by two outputs: the HTML of the preview document and the text of the PDF it
// saves. The tests press the page's buttons, found by their exact caption, so a renamed button
// yields null here. For the PDF, a Recorder supplies a path in the fixture's temporary folder, and
// the file is then read page by page. Item rows are recognised by a number followed by Soap.
QPushButton* button(QWidget& page, const QString& text) {
    for (auto* b : page.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// The line numbers standing first on the item rows of a page's text.
QList<int> line_numbers(const QString& page_text) {
    QList<int> out;
    // The multiline option lets ^ match at each line start, so a row such as "  26  Soap" gives
    // 26, while other lines that start with a number are passed over.
    static const QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\s+Soap\\b"), QRegularExpression::MultilineOption);
    for (auto it = row.globalMatch(page_text); it.hasNext();) out << it.next().captured(1).toInt();
    return out;
}

class NotePreviewPage : public orva::testing::DbTest {
protected:
    void SetUp() override { shop = make_print_shop(); }
    // Sets the path before the click, since the save happens within it, and expects one message
    // titled Saved. EXPECT is used because ASSERT returns without a value and would not compile in
    // a function that returns a QString. The file lasts as long as the fixture's temporary folder.
    QString save_pdf(CreditNotePrintPreviewView& view, const QString& name) {
        dialogs::Recorder rec;
        rec.save_path = dir.filePath(name);
        QTest::mouseClick(button(view, QStringLiteral("Save PDF")), Qt::LeftButton);
        EXPECT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown.empty() ? QString() : rec.shown[0].title, QStringLiteral("Saved"));
        return rec.save_path;
    }
    orva::testing::PrintShop shop;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(NotePreviewPage, MessagesAndProposedNames) {
    CreditNotePrintPreviewView view;
    dialogs::Recorder rec;
    QTest::mouseClick(button(view, QStringLiteral("Save PDF")), Qt::LeftButton);
    EXPECT_EQ(rec.save_suggested, QStringLiteral("note.pdf"));

    const qint64 id = make_print_note(shop, "Credit Note", 0);
    view.load_note(id, shop.company_id);
    EXPECT_EQ(view.voucher_number(), QStringLiteral("CN0001"));
    QTest::mouseClick(button(view, QStringLiteral("Save PDF")), Qt::LeftButton);
    EXPECT_EQ(rec.save_suggested, QStringLiteral("CN0001.pdf"));

    const auto other = make_print_shop(QStringLiteral("Other Traders"));
    const qint64 theirs = make_print_note(other, "Debit Note", 0);
    struct Row {
        std::optional<qint64> id;
        const char* text;
        const char* colour;
    };
    // The last id belongs to a real note of another shop and must get the same answer as an id
    // that does not exist.
    for (const Row& r : {Row{std::nullopt, "No note selected.", "#888"}, Row{id + 1000, "Record not found.", "red"},
                         Row{theirs, "Record not found.", "red"}}) {
        view.load_note(r.id);
        EXPECT_EQ(view.preview->document()->toPlainText().trimmed(), QLatin1String(r.text));
        // toHtml writes colours in its own form: #888 becomes #888888, which still contains the
        // short one, but red becomes #ff0000, hence the second spelling.
        EXPECT_TRUE(view.preview->document()->toHtml().contains(QLatin1String(r.colour)) ||
                    view.preview->document()->toHtml().contains(QStringLiteral("#ff0000"))) << r.text;
        // A failed load leaves the number of the last note that did load.
        EXPECT_EQ(view.voucher_number(), QStringLiteral("CN0001"));
    }
    QSignalSpy back(&view, &CreditNotePrintPreviewView::cancelled);
    QTest::mouseClick(button(view, QStringLiteral("< Back")), Qt::LeftButton);
    EXPECT_EQ(back.count(), 1);
}

TEST_F(NotePreviewPage, ItemTableStartsANewPageAtLines26And51) {
    CreditNotePrintPreviewView view;
    int pages_of_25 = 0;
    // 25 lines fill the first table, 26 put one row on the second and 51 one row on the third. 25
    // has to come first because the page count for 26 is compared with it.
    for (const int lines : {25, 26, 51}) {
        view.load_note(make_print_note(shop, "Credit Note", lines), shop.company_id);
        const QString pdf = save_pdf(view, QStringLiteral("n%1.pdf").arg(lines));
        const int pages = pdf_pages(pdf);
        QList<int> all;
        for (int page = 1; page <= pages; ++page) {
            const QString text = pdf_page_text(pdf, page, true);
            const QList<int> numbers = line_numbers(text);
            all += numbers;
            // Every page the table runs on opens under its heading row.
            const int headings = int(text.count(QRegularExpression(QStringLiteral("Item\\s+Qty\\s+Unit\\s+Rate"))));
            EXPECT_EQ(headings, numbers.isEmpty() ? 0 : 1) << lines << " page " << page;
            // Lines 26 and 51 open a new table on a new page.
            for (const int first : {26, 51})
                if (numbers.contains(first)) { EXPECT_EQ(numbers.front(), first) << lines << " page " << page; }
            // The company header and the party box stand on the first page only.
            EXPECT_EQ(text.contains(QStringLiteral("Kiran Traders")), page == 1) << lines << " page " << page;
        }
        QList<int> expected;
        for (int i = 1; i <= lines; ++i) expected << i;
        // The numbers gathered over the pages must run from 1 to the last line in order, so a row
        // lost, repeated or moved at a page break fails here.
        EXPECT_EQ(all, expected) << lines;
        EXPECT_TRUE(pdf_page_text(pdf, pages, true).contains(QStringLiteral("Thank you for your business!")));
        if (lines == 25) pages_of_25 = pages;
        // The count is compared and not fixed, because how many pages 25 lines and the closing
        // text fill is left to the layout.
        if (lines == 26) { EXPECT_EQ(pages, pages_of_25 + 1); }
    }
}

TEST_F(NotePreviewPage, AmountLayoutPrintsNoGstAndTheDebitNoteAccent) {
    CreditNotePrintPreviewView view;
    // The tax fields and the net are changed together: 3.00 without tax nets 3, where the
    // fixture's own 5% note nets 3.15.
    view.load_note(make_print_note(shop, "Debit Note", 0, [](CreditNote& n) {
                       n.tax_percentage = 0;
                       n.cgst = n.sgst = n.tax_amount = 0;
                       n.net_amount = 3;
                   }),
                   shop.company_id);
    const QString html = view.preview->document()->toHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("#b71c1c"))) << html.toStdString();
    // simplified turns line breaks and runs of spaces into single spaces, so a label broken across
    // lines can still match.
    const QString text = pdf_page_text(save_pdf(view, QStringLiteral("dn.pdf")), 1, false).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("DEBIT NOTE"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Tax (No GST):"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Base Amount (excl. GST): \u20b93.00"))) << text.toStdString();

    view.load_note(make_print_note(shop, "Credit Note", 0), shop.company_id);
    EXPECT_TRUE(view.preview->document()->toHtml().contains(QStringLiteral("#1565c0")));
    EXPECT_FALSE(view.preview->document()->toHtml().contains(QStringLiteral("#b71c1c")));
    const QString credit = pdf_page_text(save_pdf(view, QStringLiteral("cn.pdf")), 1, false).simplified();
    // The long label wraps in its cell, so its fragments are read one by one.
    for (const char* fragment : {"Tax (CGST 2.5%: \u20b90.07", "SGST 2.5%:", "\u20b90.08):", "\u20b90.15", "Grand Total: \u20b93.15"})
        EXPECT_TRUE(credit.contains(QString::fromUtf8(fragment))) << fragment << credit.toStdString();
}
