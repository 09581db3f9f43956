// Credit and debit notes: their numbering (shared by the notes by amount and by products), the figures
// of a note by amount and its texts, and its save. Pages gather what was typed and call these.
#pragma once
#include "core/db/models.h"
#include "core/sales/line_math.h"

#include <QString>
#include <optional>
#include <vector>

namespace orva::credit_notes {

// The next number of the voucher type's series in the company: the series prefix followed by 1 + the
// highest number among the company's notes that carry that prefix (whatever their type), zero-filled to
// four digits. A deleted note never gives its number back.
QString next_cn_number(const QString& voucher_type, qint64 company_id);

// Whether a note (or a document) is intra-state: no party, either state code empty, or equal codes.
bool is_intra_state(const QString& party_state_code, const QString& company_state_code);
// The same test read from the database for a customer or supplier of the company.
bool party_is_intra_state(const QString& party_type, std::optional<qint64> party_id, qint64 company_id);

// The TCS percentage the company's settings apply to customer notes, or nothing when TCS is off for
// notes (or there is no settings row).
std::optional<double> customer_note_tcs_percentage(qint64 company_id);

// Every figure of a note by amount. The two halves of an intra-state tax add up to the tax:
// cgst = round2(tax / 2), sgst = round2(tax - cgst).
struct AmountFigures {
    double tax = 0;
    double cgst = 0;
    double sgst = 0;
    double igst = 0;
    double tcs = 0;
    double net = 0;
};
// `tcs_percentage` set: TCS computed on amount + tax (customer notes); otherwise `typed_tcs` is taken.
AmountFigures amount_figures(double amount, double gst_percentage, bool intra_state,
                             std::optional<double> tcs_percentage, double typed_tcs);

// The breakdown line under the amount: "No GST", "CGST 2.5%: ₹0.07   +   SGST 2.5%: ₹0.08" or
// "IGST 5%: ₹0.15", followed by the TCS text ("   TCS (0.1%): ₹1.05" or "   TCS: ₹25.00").
QString breakdown_text(double gst_percentage, bool intra_state, const AmountFigures& f,
                       std::optional<double> tcs_percentage);
// "Net Amount:  ₹1,051.05".
QString net_text(double net);
// A percentage in its shortest decimal form with at least one decimal digit: 18.0, 0.1, 0.075.
QString shortest_decimal(double value);

// The entries of the page's selection lists, read for the company.
struct Choice {
    qint64 id = 0;
    QString text;
};
// The company's customers ("Customer") or suppliers (any other type), by name.
std::vector<Choice> party_choices(const QString& party_type, qint64 company_id);
// The company's expense heads by name: "{expense_name} ({category})", or the name alone.
std::vector<Choice> particulars_choices(qint64 company_id);
struct RateChoice {
    QString text;
    double percentage = 0;
};
// "No GST (0%)" first, then the company's tax rates by percentage: "{name} ({percentage}%)".
std::vector<RateChoice> gst_choices(qint64 company_id);
// A note of the company; another company's note reads as missing.
std::optional<CreditNote> read_note(qint64 cn_id, qint64 company_id);

// What the note-by-amount page hands over for saving.
struct AmountNoteInput {
    std::optional<qint64> cn_id;  // empty for a new note
    qint64 company_id = 1;
    QString voucher_type;         // "Credit Note" or "Debit Note"
    QString party_type;           // "Customer" or "Supplier"
    std::optional<qint64> party_id;
    QString party_name;
    QDate date;
    std::optional<qint64> expense_category_id;
    QString particulars;
    double gst_percentage = 0;
    QString amount_text;
    QString tcs_text;  // read only for supplier notes
    QString narration;
};

struct SaveResult {
    bool ok = false;
    QString title;  // of the refusal box of the products form: "Validation", "Error", "Access Denied"
    QString error;  // for the page's error line
    std::optional<qint64> id;
    QString number;
};

// Validates, computes and stores the note with its audit entry in one transaction, under `user`, whose
// rights on "credit_notes" are checked ("create" for a new note, "edit" for a stored one).
SaveResult save_amount_note(const AmountNoteInput& in, const std::optional<User>& user);

// ---- notes by products

// The totals of a note by products: sums of the rounded line values, not rounded again; TCS on
// subtotal + tax for a customer note (at `tcs_percentage`), else the typed TCS; net rounded.
struct ProductsTotals {
    double subtotal = 0;
    double cgst = 0;
    double sgst = 0;
    double igst = 0;
    double tax = 0;
    double tcs = 0;
    double net = 0;
};
ProductsTotals products_totals(const std::vector<sales::LineMoney>& lines, std::optional<double> tcs_percentage,
                               double typed_tcs);
// "Subtotal: ₹200.00   CGST: ₹18.00  SGST: ₹18.00   TCS (1.0%): ₹2.36" (or "IGST: ₹36.00", and
// "   TCS: ₹25.00" for a typed TCS above 0); two decimals, no thousands separators.
QString products_tax_line(const ProductsTotals& t, bool intra_state, std::optional<double> tcs_percentage);
// "Net Total: ₹238.36".
QString products_net_line(double net);

// A stored note by products with its lines in stored order.
struct ProductsNote {
    CreditNote note;
    std::vector<CreditNoteItem> lines;
};
std::optional<ProductsNote> read_products_note(qint64 cn_id, qint64 company_id);

struct NoteLineDraft {
    std::optional<qint64> product_id;
    std::optional<qint64> unit_id;
    std::optional<qint64> warehouse_id;  // the row's choice when warehouses are on
    sales::LineTexts texts;
};

struct ProductsNoteInput {
    std::optional<qint64> cn_id;  // empty for a new note
    qint64 company_id = 1;
    QString voucher_type;
    QString party_type;
    std::optional<qint64> party_id;
    QString party_name;
    QDate date;
    QString narration;
    QString tcs_text;  // read only for supplier notes
    QString status = QStringLiteral("Created");
    std::vector<NoteLineDraft> lines;
};

// Validates (party, products and units of the company, line input), numbers a new note, and writes
// header, lines and audit entry in one transaction under `user`, whose "create" or "edit" right on
// "credit_notes" is checked. Refusals carry the title and text of the page's warning box.
SaveResult save_products_note(const ProductsNoteInput& in, const std::optional<User>& user);

}  // namespace orva::credit_notes
