/*
 * Turns the texts of a sales row and of the document footer into money, and the results into the
 * texts shown under the lines. Every number passes through typed_number, which keeps an empty
 * field (0) apart from an unreadable one (nullopt). Rates are typed with tax inside, so
 * exclusive_rate takes the tax out before net_rate applies the percentages. line_money rounds each
 * line, and document_totals then sums those rounded figures. The refused_ functions test the
 * inputs and totals separately, since the arithmetic itself reports no error.
 */
#include "core/sales/line_math.h"

#include "core/common/bounds.h"
#include "core/common/india_states.h"
#include "core/common/money.h"

#include <algorithm>
#include <cmath>

namespace orva::sales {
namespace {

// Filled by position in parse_all and in both line_money functions, in the order quantity, rate,
// discount, scheme percentage, flat amount. All five are doubles, so a changed order would still
// compile and give wrong money.
struct Parsed {
    double q, r, d, s, f;
};

// All or nothing: one unreadable text gives nullopt, so no line is ever worked out from half of
// its fields. What that means is left to the caller.
std::optional<Parsed> parse_all(const LineTexts& t) {
    const auto q = typed_number(t.qty), r = typed_number(t.rate), d = typed_number(t.disc),
               s = typed_number(t.scheme_pct), f = typed_number(t.scheme_flat);
    if (!q || !r || !d || !s || !f) return std::nullopt;
    return Parsed{*q, *r, *d, *s, *f};
}

// Takes the tax out of an inclusive rate: 118 at 18% is 118 / 1.18 = 100.
double exclusive_rate(double rate, double tax_pct) { return tax_pct == 0.0 ? rate : rate / (1.0 + tax_pct / 100.0); }

// The rate per unit after the line discount and the scheme percentage, before the flat amount.
double net_rate(const Parsed& p, double tax_pct) {
    // The percentages apply one after the other, not as a sum: 10% and then 10% leave 81% of the
    // rate, not 80%.
    return exclusive_rate(p.r, tax_pct) * (1.0 - p.d / 100.0) * (1.0 - p.s / 100.0);
}

}  // namespace

std::optional<double> typed_number(const QString& text) {
    const QString t = text.trimmed();
    // A blank discount or scheme field must not make the whole line unreadable, so it is a plain
    // zero.
    if (t.isEmpty()) return 0.0;
    double v = 0.0;
    if (!parse_number(t, &v)) return std::nullopt;
    return v;
}

LineMoney line_money(const LineNumbers& n, double tax_pct, bool intra_state) {
    LineMoney m;
    m.tax_rate = tax_pct;
    m.qty = n.qty;
    m.rate = n.rate;
    m.disc_pct = n.disc_pct;
    m.scheme_disc_pct = n.scheme_pct;
    m.scheme_flat_amt = n.scheme_flat;
    const Parsed v{n.qty, n.rate, n.disc_pct, n.scheme_pct, n.scheme_flat};
    double taxable = round2(v.q * net_rate(v, tax_pct));
    // The flat amount comes off once per line, not per unit, and before tax. A flat amount above
    // the line's value stops at zero, so neither the taxable value nor its tax turns negative.
    taxable = round2(std::max(0.0, taxable - v.f));
    m.taxable = taxable;
    if (intra_state) {
        m.cgst_rate = m.sgst_rate = tax_pct / 2.0;
        // Each half is rounded by itself, so both stay equal and the tax is exactly their sum. On
        // 10.25 at 5% each half is 0.25625, stored as 0.26, which makes 0.52, where the IGST
        // branch gives 0.51.
        m.cgst_amount = m.sgst_amount = round2(taxable * (tax_pct / 2.0) / 100.0);
        m.tax = m.cgst_amount + m.sgst_amount;
    } else {
        m.igst_rate = tax_pct;
        m.igst_amount = round2(taxable * tax_pct / 100.0);
        m.tax = m.igst_amount;
    }
    m.total = round2(taxable + m.tax);
    return m;
}

LineMoney line_money(const LineTexts& texts, double tax_pct, bool intra_state) {
    const auto p = parse_all(texts);
    // An unreadable line adds nothing to the sums but still carries its tax rate. Nothing here
    // tells it from an empty line; refused_line_input does that.
    const Parsed v = p ? *p : Parsed{0, 0, 0, 0, 0};
    return line_money(LineNumbers{v.q, v.r, v.d, v.s, v.f}, tax_pct, intra_state);
}

double provisional_total(const LineTexts& texts, double tax_pct) {
    const auto p = parse_all(texts);
    if (!p) return 0.0;
    // Rounded only once, so it can differ from line_money by a paisa: one unit at 10.76 with 5%
    // tax gives 10.76 here, but 10.25 + 0.52 = 10.77 there within the state.
    return round2(std::max(0.0, p->q * net_rate(*p, tax_pct) - p->f) * (1.0 + tax_pct / 100.0));
}

QString gst_badge(bool has_product, double tax_pct, bool intra_state) {
    if (!has_product || tax_pct == 0.0) return {};
    if (intra_state) {
        const QString half = general_text(tax_pct / 2.0);
        return QStringLiteral("CGST %1% + SGST %1%").arg(half);
    }
    return QStringLiteral("IGST %1%").arg(general_text(tax_pct));
}

bool is_intra_state(const std::optional<QString>& party_state_code, const QString& company_state_name) {
    if (!party_state_code) return true;
    const QString party = party_state_code->trimmed();
    // An empty state name is not looked up; it stays empty and counts as unknown below.
    const QString company = company_state_name.isEmpty() ? QString() : state_code_for(company_state_name).trimmed();
    if (party.isEmpty() || company.isEmpty()) return true;
    return party == company;
}

std::optional<QString> refused_line_input(const LineTexts& texts, int row_number) {
    // A text that is not a number checks as NaN, which every bound refuses.
    const auto num = [](const QString& t) { return typed_number(t).value_or(std::nan("")); };
    // An empty text arrives as 0 rather than NaN, so it is judged by the bounds like any typed
    // zero.
    return bounds::Check()
        .line(num(texts.qty), num(texts.rate), num(texts.disc), num(texts.scheme_pct),
              num(texts.scheme_flat), row_number)
        .refusal();
}

std::optional<FooterAmounts> footer_amounts(const FooterTexts& t) {
    const auto m = typed_number(t.manual_discount), p = typed_number(t.previous_balance),
               c = typed_number(t.additional_charges), paid = typed_number(t.paid_amount);
    if (!m || !p || !c || !paid) return std::nullopt;
    return FooterAmounts{*m, *p, *c, *paid};
}

DocumentTotals document_totals(const std::vector<LineMoney>& lines, const FooterAmounts& footer, bool tcs_enabled,
                               double tcs_percentage) {
    DocumentTotals t;
    for (const LineMoney& l : lines) {
        t.subtotal += l.taxable;
        t.cgst += l.cgst_amount;
        t.sgst += l.sgst_amount;
        t.igst += l.igst_amount;
    }
    t.tax = t.cgst + t.sgst + t.igst;
    // The manual discount comes off after the tax was summed, so it leaves the tax as it is. The
    // floor applies before TCS and before the balance: a discount larger than the lines cannot eat
    // into the previous balance or the charges.
    const double taxed = std::max(0.0, t.subtotal - footer.manual_discount + t.tax);
    t.tcs_amount = tcs_enabled ? taxed * (tcs_percentage / 100.0) : 0.0;
    // With subtotal 180, discount 30, tax 32.40 and TCS at 1%, the taxed part is 182.40, TCS 1.824
    // and the total 184.224 plus balance and charges.
    t.total = taxed + t.tcs_amount + footer.previous_balance + footer.additional_charges;
    return t;
}

std::optional<QString> refused_document(const FooterAmounts& f, const DocumentTotals& t, const QDate& date,
                                        const QDate& due_date) {
    return bounds::Check()
        .date(QStringLiteral("Date"), date)
        .date(QStringLiteral("Due Date"), due_date)
        .footer(f.manual_discount, f.previous_balance, f.additional_charges, f.paid_amount)
        .document(t.subtotal + t.tax, t.total)
        .refusal();
}

QString summary_line(const DocumentTotals& t, const FooterAmounts& footer, bool intra_state, bool tcs_enabled,
                     double tcs_percentage) {
    const QString rupee = QStringLiteral("₹");
    const QString tax_part = intra_state
                                 ? QStringLiteral("CGST: ₹%1  SGST: ₹%2").arg(fmt2(t.cgst), fmt2(t.sgst))
                                 : QStringLiteral("IGST: ₹%1").arg(fmt2(t.igst));
    const QString tcs_part = tcs_enabled ? QStringLiteral("   TCS (%1%): ₹%2").arg(plain_decimal(tcs_percentage),
                                                                                   fmt2(t.tcs_amount))
                                         : QString();
    return QStringLiteral("Subtotal: ") + rupee + fmt2(t.subtotal) + QStringLiteral("   Discount: -") + rupee +
           fmt2(footer.manual_discount) + QStringLiteral("   ") + tax_part + tcs_part +
           QStringLiteral("   Balance+Charges: ") + rupee + fmt2(footer.previous_balance + footer.additional_charges);
}

QString total_line(const DocumentTotals& t, const FooterAmounts& footer) {
    const double paid = footer.paid_amount;
    const QString head = QStringLiteral("Total: ₹%1   Paid: ₹%2   ").arg(fmt2(t.total), fmt2(paid));
    // An exact payment lands here and reads as change of zero, so neither text shows a negative
    // amount.
    if (paid >= t.total) return head + QStringLiteral("Change: ₹") + fmt2(paid - t.total);
    return head + QStringLiteral("Remaining: ₹") + fmt2(t.total - paid);
}

QString document_number(const QString& prefix, qint64 counter) {
    return prefix + QStringLiteral("%1").arg(counter, 4, 10, QLatin1Char('0'));
}

double raw_subtotal(const std::vector<SchemeBase>& lines) {
    double sum = 0.0;
    for (const SchemeBase& l : lines) {
        const auto q = typed_number(l.texts.qty), r = typed_number(l.texts.rate), d = typed_number(l.texts.disc);
        // Only these three texts decide whether a line counts. The scheme fields are not read, so
        // an unreadable one does not drop the line, and a scheme already entered does not alter
        // the value schemes are matched against.
        if (!q || !r || !d) continue;
        sum += *q * exclusive_rate(*r, l.tax_pct) * (1.0 - *d / 100.0);
    }
    return sum;
}

}  // namespace orva::sales
