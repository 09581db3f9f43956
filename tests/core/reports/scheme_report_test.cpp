// The scheme discount report over stored invoice lines: the percentage worked back from the stored
// taxable value (flat amount added back), against the line arithmetic that stored it; the period
// edges, the company's scope, the order, the status line and the export read back.
#include "core/reports/scheme_report.h"

#include "core/catalog/workbook.h"
#include "core/common/money.h"
#include "core/sales/line_math.h"
#include "support/stored_invoices.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using namespace orva::reports;
using namespace orva::testing;

namespace {

class SchemeReportTest : public DbTest {
protected:
    qint64 cid = *add_record<Company>([](Company& c) { c.name = "Scheme Traders"; }).id;
    qint64 other = *add_record<Company>([](Company& c) { c.name = "Next Door"; }).id;
    qint64 unit = *add_record<Unit>([&](Unit& u) {
                       u.name = "PCS";
                       u.company_id = cid;
                   }).id;
    qint64 customer = add_customer(cid, QStringLiteral("Ravi Stores"));
    qint64 product = add_product(cid, [](Product& p) { p.name = "Tea 250g"; });
    const Period march = Period::days(QDate(2026, 3, 1), QDate(2026, 3, 31));

    qint64 invoice(const QString& number, const QDateTime& at, qint64 company = 0, qint64 party = 0) {
        return add_invoice(company ? company : cid, number, party ? party : customer, 0.0,
                           [&](Invoice& i) { i.invoice_date = at; });
    }
    // A stored line with the scheme figures as given.
    void line(qint64 inv, double pct, double flat, double taxable, double total = 0.0, qint64 prod = 0) {
        add_invoice_line(inv, prod ? prod : product, unit, 1.0, 100.0, [&](InvoiceItem& l) {
            l.scheme_disc_pct = pct;
            l.scheme_flat_amt = flat;
            l.taxable_amount = taxable;
            l.total = total;
        });
    }
    static QDateTime at(int day, int h = 12, int m = 0) { return QDateTime(QDate(2026, 3, day), QTime(h, m)); }
};

TEST_F(SchemeReportTest, PercentageIsWorkedBackFromTaxablePlusFlat) {
    struct Case {
        double pct, flat, taxable;
        const char* pct_shown;
        const char* pct_amt;
        const char* total;
    } cases[] = {
        {10, 0, 900, "10.00%", "100.00", "100.00"},
        // The flat amount was taken off after the percentage: 850 + 50 = 900 = 1000 less 10 %.
        {10, 50, 850, "10.00%", "100.00", "150.00"},
        {0, 25, 475, "0.00%", "\u2014", "25.00"},
        {100, 0, 0, "100.00%", "\u2014", "\u2014"},
        {150, 10, 0, "150.00%", "\u2014", "10.00"},
        {6.9, 0, 931, "6.90%", "69.00", "69.00"},
    };
    for (const Case& c : cases) {
        const QString number = QStringLiteral("INV-%1-%2").arg(c.pct).arg(c.flat);
        line(invoice(number, at(10)), c.pct, c.flat, c.taxable);
    }
    // Neither a scheme percentage above zero nor a flat amount: not a scheme line.
    line(invoice("INV-NONE", at(10)), 0, 0, 500);
    line(invoice("INV-NEG", at(10)), -5, 0, 500);

    const auto rows = scheme_rows(cid, march);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (const Case& c : cases) {
        const QString number = QStringLiteral("INV-%1-%2").arg(c.pct).arg(c.flat);
        const auto r = std::find_if(rows.begin(), rows.end(), [&](const SchemeRow& x) { return x.inv_no == number; });
        ASSERT_NE(r, rows.end()) << number.toStdString();
        EXPECT_EQ(pct_text(r->sch_pct), QString::fromUtf8(c.pct_shown));
        EXPECT_EQ(fmt_dash(r->sch_pct_amt), QString::fromUtf8(c.pct_amt)) << number.toStdString();
        EXPECT_EQ(fmt_dash(r->total_disc), QString::fromUtf8(c.total)) << number.toStdString();
    }
}

TEST_F(SchemeReportTest, DiscountAgreesWithTheLineArithmeticThatStoredIt) {
    // Lines priced by the invoice form's own arithmetic: the report's discount must be what the scheme
    // took off the value after the line discount, whatever the tax, discount, percentage and flat amount.
    struct Typed {
        const char *qty, *rate, *disc, *pct, *flat;
        double tax;
    } typed[] = {
        {"3", "118", "0", "10", "50", 18}, {"12", "56", "5", "7.5", "0", 12}, {"1", "1000", "0", "0", "99.5", 5},
        {"7", "33.33", "2.5", "12.25", "17", 28}, {"250", "4.2", "0", "3", "0", 0},
    };
    const qint64 inv = invoice("INV-MATH", at(15));
    std::vector<double> expected_pct, expected_total;
    for (const Typed& t : typed) {
        const sales::LineMoney m = sales::line_money({t.qty, t.rate, t.disc, t.pct, t.flat}, t.tax, true);
        add_invoice_line(inv, product, unit, m.qty, m.rate, [&](InvoiceItem& l) { sales::store_line_money(l, m); });
        const double before = m.qty * (m.rate / (1 + t.tax / 100)) * (1 - m.disc_pct / 100);
        expected_pct.push_back(before * m.scheme_disc_pct / 100);
        expected_total.push_back(before - m.taxable);
    }
    const auto rows = scheme_rows(cid, march);
    ASSERT_EQ(rows.size(), std::size(typed));
    for (size_t i = 0; i < rows.size(); ++i) {
        // The stored taxable value is rounded to the paisa twice; worked back it stays within a paisa.
        EXPECT_NEAR(rows[i].sch_pct_amt, expected_pct[i], 0.011) << i;
        EXPECT_NEAR(rows[i].total_disc, expected_total[i], 0.011) << i;
        EXPECT_DOUBLE_EQ(rows[i].total_disc, rows[i].sch_pct_amt + rows[i].sch_flat);
    }
}

TEST_F(SchemeReportTest, PeriodEdgesScopeNamesAndOrder) {
    line(invoice("E-FROM", QDateTime(QDate(2026, 3, 1), QTime(0, 0))), 5, 0, 95);
    line(invoice("E-TO", QDateTime(QDate(2026, 3, 31), QTime(23, 0))), 5, 0, 95);
    line(invoice("E-LATE", QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59, 999))), 5, 0, 95);
    line(invoice("E-NEXT", QDateTime(QDate(2026, 4, 1), QTime(0, 0))), 5, 0, 95);
    line(invoice("E-BEFORE", QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59))), 5, 0, 95);
    // Another company's invoice is not read, whatever its lines name.
    line(invoice("E-OTHER", at(10), other, add_customer(other, "Far Away")), 5, 0, 95);
    // A customer and a product of another company read as missing.
    const qint64 stranger = add_customer(other, QStringLiteral("Stranger"));
    const qint64 foreign = add_product(other, [](Product& p) { p.name = "Foreign"; });
    line(invoice("E-NAMES", at(10), cid, stranger), 5, 0, 95, 0, foreign);
    // Same moment: numbers descending by code point ("É" after "Z" after "B"); lines in stored order.
    const qint64 b = invoice("S-B", at(20)), e = invoice("S-É", at(20)), z = invoice("S-Z", at(20));
    line(b, 1, 0, 99, 1);
    line(e, 1, 0, 99, 2);
    line(z, 1, 0, 99, 3);
    line(e, 2, 0, 98, 4);
    line(e, 3, 0, 97, 5);

    const auto rows = scheme_rows(cid, march);
    QStringList order;
    for (const auto& r : rows) order << r.inv_no;
    EXPECT_EQ(order, (QStringList{"E-LATE", "E-TO", "S-É", "S-É", "S-É", "S-Z", "S-B", "E-NAMES", "E-FROM"}));
    EXPECT_EQ(rows[2].net_total, 2.0);
    EXPECT_EQ(rows[3].net_total, 4.0);
    EXPECT_EQ(rows[4].net_total, 5.0);
    const auto names = std::find_if(rows.begin(), rows.end(), [](const SchemeRow& r) { return r.inv_no == "E-NAMES"; });
    EXPECT_EQ(names->customer, EM_DASH);
    EXPECT_EQ(names->product, EM_DASH);
    EXPECT_EQ(rows[0].customer, QStringLiteral("Ravi Stores"));
    EXPECT_EQ(rows[0].unit, QStringLiteral("PCS"));

    // One invoice's three lines: one head row, one invoice in the status line.
    const auto e_rows = filter_scheme_rows(rows, QStringLiteral("  RAVI "), QStringLiteral("tea"));
    EXPECT_EQ(invoice_heads(rows), (std::vector<bool>{true, true, true, false, false, true, true, true, true}));
    const std::vector<SchemeRow> three(rows.begin() + 2, rows.begin() + 5);
    EXPECT_EQ(scheme_status(three).left(30), QStringLiteral("3 line(s) across 1 invoice(s) "));
    EXPECT_EQ(e_rows.size(), rows.size() - 1);  // all but the line of the stranger's invoice
    const auto none = filter_scheme_rows(rows, QStringLiteral("nobody"), {});
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(scheme_status(none),
              QStringLiteral("0 line(s) across 0 invoice(s)   |   Total Scheme Discount: ₹0.00   |   Net Invoice Total: ₹0.00"));
}

TEST_F(SchemeReportTest, TiesLinesAndNamesOfEachInvoice) {
    // Two invoices of one moment go by number, highest first, whatever order they were stored in;
    // lines stored between other invoices' lines stay with their own invoice, in stored order; a line
    // without a scheme leaves the rest alone; a unit of another company and a product that is not
    // there read as missing.
    const qint64 theirs = *add_record<Unit>([&](Unit& u) {
                              u.name = "BOX";
                              u.company_id = other;
                          }).id;
    const qint64 ravi = add_customer(cid, QStringLiteral("Ravi Stores")), meena = add_customer(cid, QStringLiteral("Meena"));
    const qint64 first = invoice("T-1", at(12, 9), cid, ravi), second = invoice("T-2", at(12, 9), cid, meena);
    const qint64 later = invoice("T-0", at(12, 10), cid, meena);
    line(second, 1, 0, 99, 21);
    line(first, 1, 0, 99, 11);
    line(first, 0, 0, 100, 12);  // no scheme
    line(later, 1, 0, 99, 31);
    line(first, 2, 0, 98, 13);
    add_invoice_line(second, 0, theirs, 1.0, 100.0, [](InvoiceItem& l) {
        l.scheme_flat_amt = 5;
        l.total = 22;
    });

    const auto rows = scheme_rows(cid, march);
    struct Want {
        const char* number;
        double net;
        const char* customer;
        const char* product;
        const char* unit;
    } want[] = {{"T-0", 31, "Meena", "Tea 250g", "PCS"},
                {"T-2", 21, "Meena", "Tea 250g", "PCS"},
                {"T-2", 22, "Meena", "\u2014", "\u2014"},
                {"T-1", 11, "Ravi Stores", "Tea 250g", "PCS"},
                {"T-1", 13, "Ravi Stores", "Tea 250g", "PCS"}};
    ASSERT_EQ(rows.size(), std::size(want));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].inv_no, QString::fromUtf8(want[i].number));
        EXPECT_EQ(rows[i].net_total, want[i].net);
        EXPECT_EQ(rows[i].customer, QString::fromUtf8(want[i].customer));
        EXPECT_EQ(rows[i].product, QString::fromUtf8(want[i].product));
        EXPECT_EQ(rows[i].unit, QString::fromUtf8(want[i].unit));
        EXPECT_EQ(rows[i].date, QDate(2026, 3, 12));
    }
}

TEST_F(SchemeReportTest, ExportReadsBackCellByCell) {
    const qint64 inv = invoice("INV-X", at(5, 9, 30));
    line(inv, 10, 50, 850, 1003.0);
    line(inv, 0, 25, 475, 560.5);
    const auto rows = scheme_rows(cid, march);
    const QString path = db.dir() + "/scheme.xlsx";
    ASSERT_TRUE(write_book(path, scheme_report_sheets(rows, march, QDateTime(QDate(2026, 4, 2), QTime(8, 5)))));
    const auto book = workbook::read_workbook(path);
    ASSERT_TRUE(book);
    const auto* sh = book->sheet(QStringLiteral("Scheme Report"));
    ASSERT_TRUE(sh);
    EXPECT_EQ(sh->text(0, 6), QStringLiteral("Rate (incl.GST)"));
    EXPECT_EQ(sh->cell(0, 0)->style.fill_color, QStringLiteral("1A237E"));
    EXPECT_TRUE(sh->cell(0, 0)->style.bold);
    EXPECT_EQ(sh->frozen_rows, 1);
    EXPECT_EQ(sh->frozen_cols, 0);
    EXPECT_NEAR(sh->column_widths.at(3), 28.0, 1.0);  // the format adds a little padding
    EXPECT_NEAR(sh->column_widths.at(7), 10.0, 1.0);
    // The head row is tinted, with its first three cells bold in navy; the next line is plain.
    EXPECT_EQ(sh->text(1, 1), QStringLiteral("05-03-2026"));
    EXPECT_EQ(sh->cell(1, 5)->style.fill_color, QStringLiteral("EEF2FF"));
    EXPECT_EQ(sh->cell(1, 2)->style.font_color, QStringLiteral("1A237E"));
    EXPECT_TRUE(sh->cell(1, 2)->style.bold);
    EXPECT_TRUE(sh->cell(2, 0)->style.fill_color.isEmpty());
    EXPECT_EQ(sh->text(1, 7), QStringLiteral("10.00%"));
    EXPECT_EQ(sh->cell(1, 7)->type, workbook::Cell::Type::Text);
    EXPECT_DOUBLE_EQ(sh->value(1, 8).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(sh->value(1, 10).toDouble(), 150.0);
    EXPECT_EQ(sh->cell(2, 10)->style.font_color, QStringLiteral("C62828"));
    EXPECT_EQ(sh->cell(1, 11)->style.number_format, QStringLiteral("#,##0.00"));
    // TOTAL: the sums of the unrounded values.
    EXPECT_EQ(sh->text(3, 0), QStringLiteral("TOTAL"));
    EXPECT_EQ(sh->cell(3, 0)->style.fill_color, QStringLiteral("E8EAF6"));
    EXPECT_DOUBLE_EQ(sh->value(3, 9).toDouble(), 75.0);
    EXPECT_DOUBLE_EQ(sh->value(3, 10).toDouble(), 175.0);
    EXPECT_DOUBLE_EQ(sh->value(3, 11).toDouble(), 1563.5);
    const auto* info = book->sheet(QStringLiteral("Report Info"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->text(0, 0), QStringLiteral("Scheme Discount Report"));
    EXPECT_EQ(info->text(1, 0), QStringLiteral("Generated: 02-04-2026 08:05"));
    EXPECT_EQ(info->text(2, 0), QStringLiteral("Period: 01-03-2026 \u2014 31-03-2026"));
    EXPECT_EQ(info->text(3, 0), QStringLiteral("Lines: 2"));
    EXPECT_EQ(info->text(4, 0), QStringLiteral("Total Scheme Discount: 175.00"));
}

}  // namespace
