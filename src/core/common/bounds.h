// The bounds every typed number and date is held to before it is stored: finite, and within sizes
// that keep document totals exact to the paisa; dates within four-digit years. Pages check them at
// save and the core writes check them again, so a refusal reads the same from both.
#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace orva::bounds {

inline constexpr double kMaxQuantity = 1e9;   // in the line's unit
inline constexpr double kMaxAmount = 1e12;    // rates, amounts, discounts, scheme amounts, charges
inline constexpr double kMaxPercent = 100.0;  // tax, discount, scheme, TCS
inline constexpr double kMaxTotal = 1e13;     // a document's total, in magnitude
inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = 9999;

// Collects the first value out of bounds as the sentence that names its field (and its row); the
// checks after a refusal do nothing, so a write lists its fields in the order the user sees them and
// asks once. Row 0 is a header field; a row from 1 adds " on row N" (or the row word given).
class Check {
public:
    explicit Check(QString row_word = QStringLiteral("row")) : row_word_(std::move(row_word)) {}

    Check& quantity(const QString& field, double value, int row = 0);  // above 0, at most kMaxQuantity
    Check& stock(const QString& field, double value, int row = 0);     // 0 to kMaxQuantity
    Check& amount(const QString& field, double value, int row = 0);    // 0 to kMaxAmount
    Check& percent(const QString& field, double value, int row = 0);   // 0 to 100
    Check& balance(const QString& field, double value, int row = 0);   // either sign, within kMaxAmount
    Check& total(const QString& field, double value);                  // either sign, within kMaxTotal
    // The five numbers of a document line as the user typed them, named as its row shows them.
    Check& line(double qty, double rate, double disc_pct, double scheme_pct, double scheme_flat, int row);
    // The figures a document's lines and footer sum to: the value before the footer (lines' taxable
    // values and tax) and the total.
    Check& document(double gross, double total);
    // The amounts under a document's lines, named as the forms label them; the previous balance keeps its sign.
    Check& footer(double manual_discount, double previous_balance, double additional_charges, double paid_amount);
    // A null date passes: the writes put today in its place. A date-time whose date part was lost
    // (invalid, yet not null) is refused.
    Check& date(const QString& field, const QDate& day, int row = 0);
    Check& date(const QString& field, const QDateTime& moment, int row = 0);
    // A refusal the caller found itself, kept only when none came before.
    Check& refuse(const QString& sentence);

    bool ok() const { return !refusal_; }
    const std::optional<QString>& refusal() const { return refusal_; }

private:
    Check& range(const QString& field, double value, int row, double low, bool low_open, double high,
                 const QString& low_text, const QString& high_text);
    QString at(int row) const;

    QString row_word_;
    std::optional<QString> refusal_;
};

// Why a stored document (an order, a note) cannot be carried into a new one as it stands: a figure an
// earlier version stored out of bounds, named as its form shows it, so that the user corrects it there.
template <class Header, class Item>
std::optional<QString> refused_stored(const Header& h, const QDateTime& date, const std::vector<Item>& lines) {
    Check check;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Item& l = lines[i];
        check.line(l.quantity, l.rate, l.discount_percent, l.scheme_disc_pct, l.scheme_flat_amt, int(i) + 1);
    }
    return check.date(QStringLiteral("Date"), date)
        .date(QStringLiteral("Due Date"), h.due_date)
        .footer(h.manual_discount, h.previous_balance, h.additional_charges, h.paid_amount)
        .document(h.subtotal + h.tax, h.total)
        .refusal();
}

// The date a date field may show at the earliest and at the latest.
QDate first_date();
QDate last_date();

}  // namespace orva::bounds
