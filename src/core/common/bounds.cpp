/*
 * Checks entered figures and dates against fixed limits and words a refusal for the first one that
 * fails. Each check returns the same object so that calls can be chained, and once refusal_ is set
 * the later checks leave it alone. The order of the calls therefore decides which sentence is
 * kept. The numeric checks differ only in the limits and texts they pass to range().
 */
#include "core/common/bounds.h"

#include <cmath>

namespace orva::bounds {
namespace {

// These texts are typed by hand, not derived from kMaxAmount and kMaxQuantity, so a changed limit
// must be changed here too. The texts in percent() and total() are also fixed.
const QString kAmountText = QStringLiteral("1,000,000,000,000");
const QString kQuantityText = QStringLiteral("1,000,000,000");

}  // namespace

// Supplies the end of the sentence, full stop included: with "row" as row_word_, 3 gives " on row
// 3." and 0 gives just ".".
QString Check::at(int row) const {
    return row > 0 ? QStringLiteral(" on %1 %2.").arg(row_word_).arg(row) : QStringLiteral(".");
}

// `low_open` decides whether the lower limit itself is refused: 0 fails as a quantity but passes
// as a stock. The upper limit itself is accepted. NaN needs its own test because every ordering
// comparison with it is false, so it would otherwise pass both bounds.
Check& Check::range(const QString& field, double value, int row, double low, bool low_open, double high,
                    const QString& low_text, const QString& high_text) {
    if (refusal_) return *this;
    // Not a number fails the lower bound: "must be greater than zero" reads right for it too.
    if (std::isnan(value) || (low_open ? value <= low : value < low))
        refusal_ = field + low_text + at(row);
    else if (value > high)
        refusal_ = field + high_text + at(row);
    return *this;
}

Check& Check::quantity(const QString& field, double value, int row) {
    return range(field, value, row, 0.0, true, kMaxQuantity, QStringLiteral(" must be greater than zero"),
                 QStringLiteral(" must be at most ") + kQuantityText);
}

Check& Check::stock(const QString& field, double value, int row) {
    return range(field, value, row, 0.0, false, kMaxQuantity, QStringLiteral(" must be a number of 0 or more"),
                 QStringLiteral(" must be at most ") + kQuantityText);
}

Check& Check::amount(const QString& field, double value, int row) {
    return range(field, value, row, 0.0, false, kMaxAmount, QStringLiteral(" must be a number of 0 or more"),
                 QStringLiteral(" must be at most ") + kAmountText);
}

Check& Check::percent(const QString& field, double value, int row) {
    return range(field, value, row, 0.0, false, kMaxPercent, QStringLiteral(" must be a number of 0 or more"),
                 QStringLiteral(" must be at most 100"));
}

Check& Check::balance(const QString& field, double value, int row) {
    // arg() replaces both places of %1, and the one text serves for either bound.
    const QString both = QStringLiteral(" must lie between -%1 and %1").arg(kAmountText);
    return range(field, value, row, -kMaxAmount, false, kMaxAmount, both, both);
}

Check& Check::total(const QString& field, double value) {
    const QString both = QStringLiteral(" must lie between -₹10,000,000,000,000 and ₹10,000,000,000,000");
    // Row 0, because a total belongs to the whole document and not to a line.
    return range(field, value, 0, -kMaxTotal, false, kMaxTotal, both, both);
}

// Fields are tested in this order, so a line with a bad rate and a bad discount is refused for the
// rate.
Check& Check::line(double qty, double rate, double disc_pct, double scheme_pct, double scheme_flat, int row) {
    return quantity(QStringLiteral("Quantity"), qty, row)
        .amount(QStringLiteral("Rate"), rate, row)
        .percent(QStringLiteral("Discount"), disc_pct, row)
        .percent(QStringLiteral("Scheme %"), scheme_pct, row)
        .amount(QStringLiteral("Scheme Flat"), scheme_flat, row);
}

Check& Check::document(double gross, double total) {
    // `this->` is required: the parameter `total` hides the method of the same name.
    return this->total(QStringLiteral("The total of the lines"), gross).total(QStringLiteral("The total"), total);
}

// Only the previous balance may be negative; the other three start at 0.
Check& Check::footer(double manual_discount, double previous_balance, double additional_charges, double paid_amount) {
    return amount(QStringLiteral("Manual Discount"), manual_discount)
        .balance(QStringLiteral("Previous Balance"), previous_balance)
        .amount(QStringLiteral("Additional Charges"), additional_charges)
        .amount(QStringLiteral("Paid Amount"), paid_amount);
}

Check& Check::date(const QString& field, const QDate& day, int row) {
    // A null date counts as not given and passes, so a required date needs a separate test by the
    // caller.
    if (refusal_ || day.isNull()) return *this;
    if (!day.isValid() || day.year() < kFirstYear || day.year() > kLastYear) {
        // at() brings its own full stop, which is cut here and added back at the end of the
        // sentence.
        QString where = at(row);
        where.chop(1);
        refusal_ = field + QStringLiteral(" must lie in the years %1 to %2").arg(kFirstYear).arg(kLastYear) + where + '.';
    }
    return *this;
}

Check& Check::date(const QString& field, const QDateTime& moment, int row) {
    if (refusal_ || moment.isNull()) return *this;
    // An invalid moment may yield a null date, which would pass as not given. Year 1 is handed on
    // instead and is refused as long as kFirstYear is later.
    if (!moment.isValid()) return date(field, QDate(1, 1, 1), row);
    return date(field, moment.date(), row);
}

// Lets a caller add a rule of its own to the chain; an earlier refusal still stands.
Check& Check::refuse(const QString& sentence) {
    if (!refusal_) refusal_ = sentence;
    return *this;
}

// The first and last days that date() accepts, both included.
QDate first_date() { return QDate(kFirstYear, 1, 1); }
QDate last_date() { return QDate(kLastYear, 12, 31); }

}  // namespace orva::bounds
