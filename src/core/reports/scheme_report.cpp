#include "core/reports/scheme_report.h"

#include "core/common/money.h"
#include "core/db/database.h"
#include "core/db/doc_kinds.h"
#include "core/db/table.h"

#include <QSet>

namespace orva::reports {

using database::Session;

double scheme_pct_amount(double taxable, double pct, double flat) {
    if (pct <= 0.0) return 0.0;
    const double before = pct < 100.0 ? (taxable + flat) / (1.0 - pct / 100.0) : taxable;
    return before * pct / 100.0;
}

std::vector<SchemeRow> scheme_rows(qint64 company_id, const Period& period) {
    const doc_kinds::DocKind& k = doc_kinds::of(doc_kinds::Kind::SalesInvoice);
    // Names come from the company's own masters; anything else reads as missing. Lines of one
    // invoice keep their stored order below the two descending keys.
    const QString sql = QStringLiteral(
                            "SELECT h.%4, h.%5, c.name, p.name, li.quantity, u.name, li.rate, "
                            "COALESCE(li.scheme_disc_pct, 0), COALESCE(li.scheme_flat_amt, 0), "
                            "COALESCE(li.taxable_amount, 0), COALESCE(li.total, 0) "
                            "FROM \"%1\" h JOIN \"%2\" li ON li.%3 = h.id "
                            "LEFT JOIN customer c ON c.id = h.%6 AND c.company_id = h.%7 "
                            "LEFT JOIN product p ON p.id = li.product_id AND p.company_id = h.%7 "
                            "LEFT JOIN unit u ON u.id = li.unit_id AND u.company_id = h.%7 "
                            "WHERE h.%7 = ? AND h.%5 >= ? AND h.%5 < ? "
                            "AND (li.scheme_disc_pct > 0 OR li.scheme_flat_amt > 0) "
                            "ORDER BY h.%5 DESC, h.%4 DESC, h.id, li.id")
                            .arg(k.header, k.lines, k.parent, k.number, k.date, k.party, k.company);
    std::vector<SchemeRow> rows;
    if (period.empty()) return rows;
    Session s(Session::Access::Read);
    QSqlQuery q = s.exec(sql, {company_id, period.start(), period.end()});
    // A year is a couple of hundred thousand lines over a few thousand names: the rows share them.
    SharedTexts shared;
    auto name = [&shared](const QVariant& v) { return v.isNull() ? EM_DASH : shared(v.toString()); };
    // Read in chunks and moved into a vector of the exact size, each chunk let go of once moved: a
    // vector doubling as it grows would hold a year's rows one and a half times over while it moves them.
    constexpr size_t CHUNK = 8192;
    std::vector<std::vector<SchemeRow>> chunks;
    const SchemeRow* last = nullptr;
    while (q.next()) {
        SchemeRow r;
        r.inv_no = q.value(0).toString();
        // The lines of one invoice come together and share its number.
        if (last && last->inv_no == r.inv_no) r.inv_no = last->inv_no;
        r.date = q.value(1).isNull() ? QDateTime() : db::datetime_from_text(q.value(1).toString());
        r.inv_date = r.date;
        r.customer = name(q.value(2));
        r.product = name(q.value(3));
        r.qty = q.value(4).toDouble();
        r.unit = name(q.value(5));
        r.rate = q.value(6).toDouble();
        r.sch_pct = q.value(7).toDouble();
        r.sch_flat = q.value(8).toDouble();
        r.sch_pct_amt = scheme_pct_amount(q.value(9).toDouble(), r.sch_pct, r.sch_flat);
        r.total_disc = r.sch_pct_amt + r.sch_flat;
        r.net_total = q.value(10).toDouble();
        if (chunks.empty() || chunks.back().size() == CHUNK) chunks.emplace_back().reserve(CHUNK);
        chunks.back().push_back(std::move(r));
        last = &chunks.back().back();
    }
    size_t count = 0;
    for (const auto& c : chunks) count += c.size();
    rows.reserve(count);
    for (auto& c : chunks) {
        std::move(c.begin(), c.end(), std::back_inserter(rows));
        std::vector<SchemeRow>().swap(c);
    }
    return rows;
}

std::vector<SchemeRow> filter_scheme_rows(const std::vector<SchemeRow>& rows, const QString& customer,
                                          const QString& product) {
    const QString c = customer.trimmed().toLower(), p = product.trimmed().toLower();
    std::vector<SchemeRow> out;
    for (const SchemeRow& r : rows) {
        if (!c.isEmpty() && !r.customer.toLower().contains(c)) continue;
        if (!p.isEmpty() && !r.product.toLower().contains(p)) continue;
        out.push_back(r);
    }
    return out;
}

std::vector<bool> invoice_heads(const std::vector<SchemeRow>& rows) {
    std::vector<bool> heads(rows.size(), false);
    for (size_t i = 0; i < rows.size(); ++i) heads[i] = i == 0 || rows[i].inv_no != rows[i - 1].inv_no;
    return heads;
}

QString scheme_status(const std::vector<SchemeRow>& rows) {
    QSet<QString> invoices;
    double discount = 0.0, net = 0.0;
    for (const SchemeRow& r : rows) {
        invoices.insert(r.inv_no);
        discount += r.total_disc;
        net += r.net_total;
    }
    return QStringLiteral("%1 line(s) across %2 invoice(s)   |   Total Scheme Discount: %3   |   Net Invoice Total: %4")
        .arg(rows.size())
        .arg(invoices.size())
        .arg(strip_money(discount), strip_money(net));
}

QString pct_text(double pct) { return fixed(pct, 2) + QLatin1Char('%'); }

std::vector<ReportSheet> scheme_report_sheets(const std::vector<SchemeRow>& rows, const Period& period,
                                              const QDateTime& generated) {
    const QString navy = QStringLiteral("1A237E"), head_fill = QStringLiteral("EEF2FF"), red = QStringLiteral("C62828");
    ReportSheet sh(QStringLiteral("Scheme Report"));
    const QStringList titles = {QStringLiteral("Invoice No"),     QStringLiteral("Date"),          QStringLiteral("Customer"),
                                QStringLiteral("Product"),        QStringLiteral("Qty"),           QStringLiteral("Unit"),
                                QStringLiteral("Rate (incl.GST)"), QStringLiteral("Scheme %"),     QStringLiteral("Scheme % Disc"),
                                QStringLiteral("Flat Disc"),      QStringLiteral("Total Discount"), QStringLiteral("Net Total")};
    for (int c = 0; c < titles.size(); ++c) sh.text(0, c, titles[c], look::header(navy));
    sh.row_height(0, 22);

    auto text_style = [](const QString& fill, bool bold, const QString& color) {
        workbook::Style st = look::text(fill, bold, color);
        st.left = false;
        st.vcenter = true;
        return st;
    };
    double pct_amt = 0, flat = 0, disc = 0, net = 0;
    for (const SchemeRow& r : rows) {
        pct_amt += r.sch_pct_amt;
        flat += r.sch_flat;
        disc += r.total_disc;
        net += r.net_total;
    }
    // A year is a couple of hundred thousand lines: they are drawn from the rows as the book is written.
    sh.rows(1, int(rows.size()), [&rows, heads = invoice_heads(rows), text_style, navy, head_fill, red](int i, int row, ReportSheet& out) {
        const SchemeRow& r = rows[size_t(i)];
        const bool head = heads[size_t(i)];
        const QString fill = head ? head_fill : QString();
        out.text(row, 0, r.inv_no, text_style(fill, head, head ? navy : QString()));
        out.text(row, 1, r.date.isValid() ? r.date.toString(QStringLiteral("dd-MM-yyyy")) : QString(),
                 text_style(fill, head, head ? navy : QString()));
        out.text(row, 2, r.customer, text_style(fill, head, head ? navy : QString()));
        out.text(row, 3, r.product, text_style(fill, false, {}));
        out.number(row, 4, round2(r.qty), look::amount(fill));
        out.text(row, 5, r.unit, text_style(fill, false, {}));
        out.number(row, 6, round2(r.rate), look::amount(fill));
        out.text(row, 7, pct_text(r.sch_pct), text_style(fill, false, {}));
        out.number(row, 8, round2(r.sch_pct_amt), look::amount(fill));
        out.number(row, 9, round2(r.sch_flat), look::amount(fill));
        out.number(row, 10, round2(r.total_disc), look::amount(fill, true, red));
        out.number(row, 11, round2(r.net_total), look::amount(fill));
        out.row_height(row, 18);
    });
    const int row = 1 + int(rows.size());
    const QString total_fill = QStringLiteral("E8EAF6");
    workbook::Style total_text = look::text(total_fill, true);
    sh.text(row, 0, QStringLiteral("TOTAL"), total_text);
    for (int c = 1; c <= 7; ++c) {
        workbook::Style st = total_text;
        if (c == 4 || c == 6) {
            st.left = false;
            st.right = true;
        }
        sh.blank(row, c, st);
    }
    const double sums[] = {pct_amt, flat, disc, net};
    for (int i = 0; i < 4; ++i) sh.number(row, 8 + i, round2(sums[i]), look::amount(total_fill, true));
    sh.column_widths({14, 11, 24, 28, 7, 7, 14, 10, 14, 11, 14, 14});
    sh.freeze(1, 0);

    const ReportSheet info = info_sheet(
        QStringLiteral("Scheme Discount Report"),
        {QStringLiteral("Generated: ") + generated_text(generated),
         QStringLiteral("Period: ") + (period.from ? day_text(*period.from) : QString()) + QStringLiteral(" \u2014 ") + day_text(period.to),
         QStringLiteral("Lines: ") + QString::number(rows.size()), QStringLiteral("Total Scheme Discount: ") + grouped(disc, 2)});
    return {sh, info};
}

}  // namespace orva::reports
