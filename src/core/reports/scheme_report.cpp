/*
 * Turns a company's sales-invoice lines that carry a scheme discount into report rows, then
 * filters, sums up and exports those rows. One session reads the name tables and the joined lines
 * into memory; the invoices are sorted afterwards, and each one's lines are then fetched by
 * position. The steps after that work on finished rows alone and need no database. They rely on
 * the rows of one invoice standing together, which the build guarantees and the filter preserves.
 */
#include "core/reports/scheme_report.h"

#include "core/common/money.h"
#include "core/db/database.h"
#include "core/db/doc_kinds.h"
#include "core/db/table.h"

#include <QSet>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace orva::reports {

using database::Session;

double scheme_pct_amount(double taxable, double pct, double flat) {
    if (pct <= 0.0) return 0.0;
    // The stored value lost the percentage first and the flat amount second, so the flat amount is
    // added back before dividing. With taxable 890, 10 % and flat 10: (890 + 10) / 0.9 = 1000,
    // which gives a discount of 100. The test against 100 keeps the divisor above zero.
    const double before = pct < 100.0 ? (taxable + flat) / (1.0 - pct / 100.0) : taxable;
    return before * pct / 100.0;
}

namespace {

// The names of one of the company's masters by id; a record without a name reads as missing.
QHash<qint64, QString> names_of(Session& s, const QString& table, qint64 company_id) {
    QHash<qint64, QString> names;
    // A table name cannot be a bound parameter, so it is put into the SQL text; callers here pass
    // fixed literals. The company id is bound.
    database::for_each_row(s, QStringLiteral("id, name"), QStringLiteral("FROM \"%1\" WHERE company_id = ?").arg(table),
                           {company_id}, [&](const database::RowView& r) {
                               names.insert(r.integer(0), r.is_null(1) ? EM_DASH : r.text(1));
                           });
    return names;
}

// One invoice of the period and where its scheme lines lie among those read. Its stored time and
// number are kept as bytes in one text for all invoices (SQLite orders texts by their bytes, and the
// order of UTF-8 bytes is code-point order).
struct Head {
    // Positions into the shared text rather than views, because that text may move in memory while
    // it grows during the read.
    quint32 time_at, time_size, number_at, number_size;
    qint64 id;
    qint64 customer;  // -1: none
    // The range refers to read order, so sorting the heads leaves it valid and the lines
    // themselves never have to move.
    quint32 first, count;
};

// An absent product or unit stays distinct from every real id and ends up as a dash in the row.
struct Line {
    std::optional<qint64> product, unit;
    double qty, rate, pct, flat, taxable, total;
};

// The lines in chunks, each let go of once its lines are in the report: the report's rows and the
// lines read are never both held whole.
class Lines {
public:
    static constexpr size_t CHUNK = 8192;
    void push_back(const Line& l) {
        // A new chunk starts only when the last one is full. Every chunk but the last therefore
        // holds exactly CHUNK lines, which is what lets take() find a line by division.
        if (chunks_.empty() || chunks_.back().size() == CHUNK) {
            chunks_.emplace_back().reserve(CHUNK);
            left_.push_back(0);
        }
        chunks_.back().push_back(l);
        ++left_.back();
        ++size_;
    }
    size_t size() const { return size_; }
    // Line `i`, once: its chunk goes when the last of its lines has been taken.
    Line take(size_t i) {
        const size_t c = i / CHUNK;
        const Line l = chunks_[c][i % CHUNK];
        // The line was copied out above, so its chunk may go now. Swapping with an empty vector
        // gives the memory back, where clear() would keep the capacity. The count is needed
        // because lines are taken in sorted invoice order, not from front to back.
        if (--left_[c] == 0) std::vector<Line>().swap(chunks_[c]);
        return l;
    }

private:
    std::vector<std::vector<Line>> chunks_;
    std::vector<size_t> left_;
    size_t size_ = 0;
};

struct Read {
    std::vector<Head> heads;
    std::string texts;
    Lines lines;

    // The view holds only until the next keep(), which may reallocate the text.
    std::string_view time(const Head& h) const { return std::string_view(texts).substr(h.time_at, h.time_size); }
    std::string_view number(const Head& h) const { return std::string_view(texts).substr(h.number_at, h.number_size); }
    quint32 keep(std::string_view text) {
        const auto at = quint32(texts.size());
        texts.append(text);
        return at;
    }
};

std::optional<qint64> id_in(const database::RowView& r, int column) {
    return r.is_null(column) ? std::nullopt : std::optional<qint64>(r.integer(column));
}

// The period's scheme lines with their invoices, as they come: a header's lines come together (the
// header leads the join) in stored order (through the parent index).
Read read_scheme_lines(Session& s, qint64 company_id, const Period& period) {
    const doc_kinds::DocKind& k = doc_kinds::of(doc_kinds::Kind::SalesInvoice);
    Read in;
    // The three bound values follow the order of the question marks: company, start, end. The end
    // itself is excluded. The two COALESCE calls on the scheme columns matter because a line
    // qualifies with just one of them set.
    database::for_each_row(
        s,
        QStringLiteral("h.id, h.%1, h.%2, h.%3, li.product_id, li.quantity, li.unit_id, li.rate, "
                       "COALESCE(li.scheme_disc_pct, 0), COALESCE(li.scheme_flat_amt, 0), "
                       "COALESCE(li.taxable_amount, 0), COALESCE(li.total, 0)")
            .arg(k.number, k.date, k.party),
        QStringLiteral("FROM \"%1\" h CROSS JOIN \"%2\" li ON li.%3 = h.id WHERE h.%4 = ? AND h.%5 >= ? AND h.%5 < ? "
                       "AND (li.scheme_disc_pct > 0 OR li.scheme_flat_amt > 0)")
            .arg(k.header, k.lines, k.parent, k.company, k.date),
        {company_id, period.start(), period.end()}, [&](const database::RowView& r) {
            // Comparing with the last head alone is enough because a header's lines arrive one
            // after another.
            if (in.heads.empty() || in.heads.back().id != r.integer(0)) {
                const std::string_view time = r.utf8(2), number = r.utf8(1);
                const quint32 time_at = in.keep(time), number_at = in.keep(number);
                // The number of lines read so far is the place the coming line will take, so the
                // head must be added before its first line. Its count starts at 0 and is raised
                // once per line, this one included.
                in.heads.push_back({time_at, quint32(time.size()), number_at, quint32(number.size()), r.integer(0),
                                    r.is_null(3) ? -1 : r.integer(3), quint32(in.lines.size()), 0});
            }
            ++in.heads.back().count;
            // Column 6 comes before 5 here: the query selects the quantity ahead of the unit,
            // while Line holds the unit first.
            in.lines.push_back({id_in(r, 4), id_in(r, 6), r.real(5), r.real(7), r.real(8), r.real(9), r.real(10), r.real(11)});
        });
    return in;
}

// Newest stored time first, then the number (code point by code point, descending), then the id.
void order_heads(Read& in) {
    // The views are compared byte by byte as unsigned values, without building strings. Only the
    // heads move; the text they point into stays put. Equal times and numbers fall back to the
    // lower id first.
    std::stable_sort(in.heads.begin(), in.heads.end(), [&in](const Head& a, const Head& b) {
        if (in.time(a) != in.time(b)) return in.time(a) > in.time(b);
        if (in.number(a) != in.number(b)) return in.number(a) > in.number(b);
        return a.id < b.id;
    });
}

}  // namespace

std::vector<SchemeRow> scheme_rows(qint64 company_id, const Period& period) {
    std::vector<SchemeRow> rows;
    // An empty period is answered without opening a session.
    if (period.empty()) return rows;
    Session s(Session::Access::Read);
    const QHash<qint64, QString> customers = names_of(s, QStringLiteral("customer"), company_id);
    const QHash<qint64, QString> products = names_of(s, QStringLiteral("product"), company_id);
    const QHash<qint64, QString> units = names_of(s, QStringLiteral("unit"), company_id);
    Read in = read_scheme_lines(s, company_id, period);
    // All that the report needs is in memory by now, so the session's work ends before the sorting
    // and row building.
    s.commit();
    order_heads(in);
    // Each invoice's texts are made once and shared by its lines; names are the masters' copies.
    auto name = [](const QHash<qint64, QString>& names, const std::optional<qint64>& id) {
        // No id and an id not among the company's records both lead to the end iterator, and so to
        // the dash.
        const auto it = id ? names.constFind(*id) : names.cend();
        return it == names.cend() ? EM_DASH : *it;
    };
    rows.reserve(in.lines.size());
    // Reused for every invoice: the loop overwrites each invoice field, while the line fields keep
    // their defaults and are filled in the copy.
    SchemeRow head;
    for (const Head& h : in.heads) {
        const std::string_view number = in.number(h), time = in.time(h);
        head.inv_no = QString::fromUtf8(number.data(), qsizetype(number.size()));
        // The row keeps just the day; the full stored time has already served for the sorting.
        head.date = head.inv_date = day_from_text(QString::fromUtf8(time.data(), qsizetype(time.size())));
        head.customer = name(customers, h.customer < 0 ? std::nullopt : std::optional<qint64>(h.customer));
        // The ranges of the heads do not overlap, so each line is taken exactly once, as take()
        // requires.
        for (size_t i = h.first; i < h.first + h.count; ++i) {
            const Line l = in.lines.take(i);
            SchemeRow& row = rows.emplace_back(head);
            row.product = name(products, l.product);
            row.qty = l.qty;
            row.unit = name(units, l.unit);
            row.rate = l.rate;
            row.sch_pct = l.pct;
            row.sch_flat = l.flat;
            row.sch_pct_amt = scheme_pct_amount(l.taxable, l.pct, l.flat);
            row.total_disc = row.sch_pct_amt + row.sch_flat;
            row.net_total = l.total;
        }
    }
    return rows;
}

std::vector<SchemeRow> filter_scheme_rows(const std::vector<SchemeRow>& rows, const QString& customer,
                                          const QString& product) {
    // Prepared once, outside the loop; an empty text switches its test off.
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
    // The test for row 0 comes first, so the row before it is never read. Comparing neighbours
    // also works on filtered rows: when an invoice's first line is filtered out, its next
    // remaining line becomes the head.
    for (size_t i = 0; i < rows.size(); ++i) heads[i] = i == 0 || rows[i].inv_no != rows[i - 1].inv_no;
    return heads;
}

QString scheme_status(const std::vector<SchemeRow>& rows) {
    // A set, so an invoice counts once however many lines it has.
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
    // Summed here because the lines are drawn only later, when the book is written. The sums stay
    // unrounded until the total row: two discounts of 10.004 show as 10.00 each, with a total of
    // 20.01.
    double pct_amt = 0, flat = 0, disc = 0, net = 0;
    for (const SchemeRow& r : rows) {
        pct_amt += r.sch_pct_amt;
        flat += r.sch_flat;
        disc += r.total_disc;
        net += r.net_total;
    }
    // A year is a couple of hundred thousand lines: they are drawn from the rows as the book is written.
    sh.rows(1, int(rows.size()), [&rows, heads = invoice_heads(rows), text_style, navy, head_fill, red](int i, int row, ReportSheet& out) {
        // The index `i` counts the report's rows from 0, whereas `row` is the place in the sheet,
        // below the titles.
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
        // Written as text with its percent sign, unlike the amounts around it, which are number
        // cells.
        out.text(row, 7, pct_text(r.sch_pct), text_style(fill, false, {}));
        out.number(row, 8, round2(r.sch_pct_amt), look::amount(fill));
        out.number(row, 9, round2(r.sch_flat), look::amount(fill));
        out.number(row, 10, round2(r.total_disc), look::amount(fill, true, red));
        out.number(row, 11, round2(r.net_total), look::amount(fill));
        out.row_height(row, 18);
    });
    // Directly below the last line; without lines it is row 1, right under the titles.
    const int row = 1 + int(rows.size());
    const QString total_fill = QStringLiteral("E8EAF6");
    workbook::Style total_text = look::text(total_fill, true);
    sh.text(row, 0, QStringLiteral("TOTAL"), total_text);
    for (int c = 1; c <= 7; ++c) {
        workbook::Style st = total_text;
        // Quantity and rate are number columns, so their empty total cells are aligned to the
        // right like the figures above. They get no sum.
        if (c == 4 || c == 6) {
            st.left = false;
            st.right = true;
        }
        sh.blank(row, c, st);
    }
    // The order must match columns 8 to 11 of the titles.
    const double sums[] = {pct_amt, flat, disc, net};
    for (int i = 0; i < 4; ++i) sh.number(row, 8 + i, round2(sums[i]), look::amount(total_fill, true));
    // One width for each of the twelve titles, in the same order.
    sh.column_widths({14, 11, 24, 28, 7, 7, 14, 10, 14, 11, 14, 14});
    sh.freeze(1, 0);

    // A period without a start shows nothing before the dash. The discount is the same sum as in
    // the total row.
    const ReportSheet info = info_sheet(
        QStringLiteral("Scheme Discount Report"),
        {QStringLiteral("Generated: ") + generated_text(generated),
         QStringLiteral("Period: ") + (period.from ? day_text(*period.from) : QString()) + QStringLiteral(" \u2014 ") + day_text(period.to),
         QStringLiteral("Lines: ") + QString::number(rows.size()), QStringLiteral("Total Scheme Discount: ") + grouped(disc, 2)});
    return {sh, info};
}

}  // namespace orva::reports
