// Rounding and display of money: every rounded or shown amount goes through these helpers.
#pragma once
#include <QString>

namespace orva {

// Rounds the exact value of the stored double to `decimals` places, ties to even
// (0.125 -> 0.12, 2.675 -> 2.67 because 2.675 is stored as 2.67499...).
double round_to(double value, int decimals);
inline double round2(double value) { return round_to(value, 2); }

// The value with exactly `decimals` decimals, correctly rounded, no separators ("1180.00").
QString fixed(double value, int decimals = 2);
inline QString fmt2(double value) { return fixed(value, 2); }

// The shortest text that reads back as the same double, whole numbers with ".0" ("2.0", "0.1",
// "1e-05"): how stored quantities and amounts are put back into the fields of a form.
QString plain_decimal(double value);
// General form with up to `significant` digits and no trailing zeros ("9", "2.5", "27.1").
QString general_text(double value, int significant = 6);

// "1,234,567.50": a comma every three digits, two decimals.
QString grouped(double value, int decimals = 2);

// "₹1,234,567.50"; negative amounts put the minus after the sign: "₹-500.00".
QString money_text(double value);
// "₹1180.00": rupee sign, two decimals, no separators (audit details, print documents).
QString money_plain(double value);

// The two halves of an intra-state tax, which add up to the tax: cgst = round2(tax / 2),
// sgst = round2(tax - cgst).
struct TaxHalves {
    double cgst = 0;
    double sgst = 0;
};
TaxHalves split_tax(double tax);

// Parses a typed number in ordinary decimal notation after trimming: an optional sign, digits with an
// optional point (at least one digit on either side), an optional exponent. Anything else (a comma,
// an inner blank, letters, other scripts' digits, "inf", "nan", an empty text, a value beyond the
// range of a double) is not a number and returns false, leaving *out as it was. Every page reads
// typed numbers through it.
bool parse_number(const QString& text, double* out);
// parse_number() for a field where an empty text reads as 0.
bool parse_decimal(const QString& text, double* out);

}  // namespace orva
