/*
 * Builds a company's profit and loss statement for one period and shapes it for a table and an
 * export sheet. Two reads give the figures: sales, purchases and notes in one statement, expense
 * heads in another. They pass on as a ProfitLoss, which derives its totals on demand, then as
 * display rows, and the sheet is filled from those rows rather than from the figures. So the
 * wording, order and rounding of the rows carry over to the export.
 */
#include "core/reports/profit_loss.h"

#include "core/db/database.h"
#include "core/db/doc_kinds.h"

namespace orva::reports {
namespace {

using database::Session;
using doc_kinds::Kind;

const doc_kinds::DocKind& kind(Kind k) { return doc_kinds::of(k); }

// A filter with three placeholders, to be bound as company, start, end in that order. Only column
// names go into the text; the values stay bound.
QString in_period(const doc_kinds::DocKind& k) {
    return QStringLiteral("%1 = ? AND %2 >= ? AND %2 < ?").arg(k.company, k.date);
}

}  // namespace

double ProfitLoss::total_expenses() const {
    double t = 0.0;
    for (const auto& h : heads) t += h.amount;
    return t;
}

ProfitLoss profit_loss(qint64 company_id, const Period& period) {
    const auto& inv = kind(Kind::SalesInvoice);
    const auto& pur = kind(Kind::PurchaseInvoice);
    const auto& note = kind(Kind::CreditNoteAmount);
    const auto& exp = kind(Kind::Expense);
    const QString credit = kind(Kind::CreditNoteAmount).voucher_type, debit = kind(Kind::DebitNoteAmount).voucher_type;
    const QString customer = QStringLiteral("Customer"), supplier = QStringLiteral("Supplier");
    // SQLite's total() gives 0.0 over no rows where SUM would give null, so an empty period still
    // yields numbers. COALESCE keeps a document without a discount from making its difference null
    // and dropping out of the sum.
    const QString value = QStringLiteral("total(subtotal - COALESCE(manual_discount, 0))");
    // One statement, one row per figure: 0 sales, 1 purchases, then the notes' values before tax by
    // party and type: 2 customer credit, 3 customer debit, 4 supplier credit, 5 supplier debit.
    const QString sql =
        QStringLiteral("SELECT 0, %1 FROM \"%2\" WHERE %3 "
                       "UNION ALL SELECT 1, %1 FROM \"%4\" WHERE %5 "
                       "UNION ALL SELECT CASE WHEN %6 = ? THEN 2 ELSE 4 END + CASE WHEN voucher_type = ? THEN 0 ELSE 1 END AS k, "
                       "total(amount) FROM \"%7\" WHERE %8 AND %6 IN (?, ?) AND voucher_type IN (?, ?) GROUP BY k")
            .arg(value, inv.header, in_period(inv), pur.header, in_period(pur), note.party_type_column, note.header,
                 in_period(note));
    const QVariantList b{company_id, period.start(), period.end()};
    // Bound values follow the question marks as they stand in the text: sales filter, purchases
    // filter, then customer and credit for the two CASE tests, which come before the notes' own
    // filter. Reordering the SQL means reordering these lists.
    QVariantList params = b + b;
    params += QVariantList{customer, credit};
    params += b;
    params += QVariantList{customer, supplier, credit, debit};
    Session s(Session::Access::Read);
    // The notes are grouped, so a party and type without notes sends no row and its slot must
    // already be zero. The IN lists hold the index within 2 to 5: supplier and debit give 4 + 1 =
    // 5.
    double figures[6] = {};
    QSqlQuery q = s.exec(sql, params);
    while (q.next()) figures[q.value(0).toInt()] = q.value(1).toDouble();
    ProfitLoss pl;
    pl.gross_sales = figures[0];
    pl.gross_purchases = figures[1];
    // A customer's debit note takes back part of the credit: credits of 500 and debits of 80 leave
    // returns of 420. For suppliers, below, the signs are reversed.
    pl.sales_returns = figures[2] - figures[3];
    pl.purchase_returns = figures[5] - figures[4];

    // Heads by name in code order: SQLite's binary collation compares the UTF-8 bytes.
    q = s.exec(QStringLiteral("SELECT COALESCE(NULLIF(expense_category_name, ''), ?) AS head, total(amount) FROM \"%1\" "
                              "WHERE %2 GROUP BY head ORDER BY head")
                   .arg(exp.header, in_period(exp)),
               QVariantList{GENERAL_HEAD} + b);
    while (q.next()) pl.heads.push_back({q.value(0).toString(), q.value(1).toDouble()});
    return pl;
}

// Negatives keep a leading minus here; the parentheses are added only by PlRow::amount_text().
QString pl_fmt(double value) { return fmt_zero(value); }

QString PlRow::amount_text() const {
    if (!amount) return {};
    const double v = *amount;
    // Only totals use parentheses: -800 is (800.00) on a total and -800.00 on a plain row. The
    // sign is dropped before formatting so that it does not show inside them.
    if (style == Style::Total && v < 0) return QLatin1Char('(') + fmt_zero(-v) + QLatin1Char(')');
    return fmt_zero(v);
}

std::vector<PlRow> pl_rows(const ProfitLoss& pl) {
    using S = PlRow::Style;
    auto at = [](int level, const QString& text) { return QString(level * 2, QLatin1Char(' ')) + text; };
    std::vector<PlRow> out = {
        {at(0, QStringLiteral("Revenue / Incomes")), std::nullopt, S::Header},
        {at(2, QStringLiteral("Gross Sales")), pl.gross_sales, S::Plain},
        {at(2, QStringLiteral("Less: Sales Returns (Credit Notes)")), pl.sales_returns, S::Plain},
        {at(1, QStringLiteral("Net Sales Revenue")), pl.net_sales(), S::Total},
        {QString(), std::nullopt, S::Plain},
        {at(0, QStringLiteral("Cost of Goods Sold (COGS)")), std::nullopt, S::Header},
        {at(2, QStringLiteral("Gross Purchases")), pl.gross_purchases, S::Plain},
        {at(2, QStringLiteral("Less: Purchase Returns (Debit Notes)")), pl.purchase_returns, S::Plain},
        {at(1, QStringLiteral("Net Cost of Purchases")), pl.net_purchases(), S::Total},
        {QString(), std::nullopt, S::Plain},
        {at(0, QStringLiteral("Gross Profit")), pl.gross_profit(), S::Total},
        {QString(), std::nullopt, S::Plain},
        {at(0, QStringLiteral("Operating Expenses")), std::nullopt, S::Header},
    };
    // Given 0.0 and not a missing amount, so the column shows 0.00 instead of staying empty.
    if (pl.heads.empty()) out.push_back({at(2, QStringLiteral("No Expenses Recorded")), 0.0, S::Plain});
    for (const auto& h : pl.heads) out.push_back({at(2, h.name), h.amount, S::Plain});
    out.push_back({at(1, QStringLiteral("Total Operating Expenses")), pl.total_expenses(), S::Total});
    out.push_back({QString(), std::nullopt, S::Plain});
    out.push_back({at(0, QStringLiteral("Net Profit / (Loss)")), pl.net_profit(), S::Total});
    return out;
}

QString profit_color(double net_profit) { return net_profit >= 0 ? QStringLiteral("#166534") : QStringLiteral("#991b1b"); }

ReportSheet profit_loss_sheet(const std::vector<PlRow>& rows, const Period& period) {
    const QString font = QStringLiteral("Segoe UI"), border = QStringLiteral("BBBBBB");
    ReportSheet sh(QStringLiteral("Profit and Loss"));
    workbook::Style title;
    title.font_name = font;
    title.bold = true;
    title.font_size = 14;
    sh.merge(0, 0, 1, QStringLiteral("Profit & Loss (P&L) Statement"), title);
    workbook::Style sub;
    sub.font_name = font;
    sub.italic = true;
    sub.font_size = 10;
    sub.font_color = QStringLiteral("555555");
    sh.merge(1, 0, 1, (period.from ? day_text(*period.from) : QString()) + QStringLiteral(" to ") + day_text(period.to), sub);
    workbook::Style head;
    head.font_name = font;
    head.bold = true;
    head.font_size = 11;
    head.font_color = QStringLiteral("FFFFFF");
    head.fill_color = QStringLiteral("1565C0");
    head.border = true;
    head.border_color = border;
    sh.text(3, 0, QStringLiteral("Particulars"), head);
    sh.text(3, 1, QStringLiteral("Amount (₹)"), head);
    int row = 4;
    for (const PlRow& r : rows) {
        workbook::Style t;
        t.font_name = font;
        t.font_size = 10;
        t.bold = r.style != PlRow::Style::Plain;
        if (t.bold) t.fill_color = QStringLiteral("F1F5F9");
        t.border = true;
        t.border_color = border;
        t.left = true;
        // Copied after bold and fill are set, so both cells of a row match; left has to be cleared
        // because the copy brings it along.
        workbook::Style a = t;
        a.left = false;
        a.right = true;
        a.number_format = QStringLiteral("#,##0.00");
        sh.text(row, 0, r.text, t);
        // The amount as the table shows it, read back as a number: (800.00) is -800.
        const QString shown = r.amount_text();
        // Headers and spacers have no amount; a styled blank still carries the border and fill.
        if (shown.isEmpty()) {
            sh.blank(row, 1, a);
        } else {
            QString plain = QString(shown).remove(QLatin1Char(','));
            if (plain.startsWith(QLatin1Char('(')) && plain.endsWith(QLatin1Char(')'))) plain = QLatin1Char('-') + plain.mid(1, plain.size() - 2);
            bool ok = false;
            const double v = plain.toDouble(&ok);
            if (ok) sh.number(row, 1, v, a);
            else sh.text(row, 1, shown, a);
        }
        ++row;
    }
    sh.column_widths({38, 22});
    return sh;
}

}  // namespace orva::reports
