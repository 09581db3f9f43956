/*
 * Turns one stored payment, contra transfer or expense into a printable HTML page. Each of the
 * three builders turns away a missing id, reads its record with the company id, loads the company
 * and its print settings into a Context, and then appends blocks to a body string in printing
 * order: title, details, amounts, narration, closing band. finish adds the footer and wraps the
 * page. Some block helpers escape the text they are given and others expect finished HTML, so
 * check which before passing a stored text on: escaping twice would print the entities themselves.
 */
#include "core/accounts/voucher_print.h"

#include "core/common/amount_in_words.h"
#include "core/common/money.h"
#include "core/common/print_blocks.h"
#include "core/db/database.h"

namespace orva::accounts {

namespace {

using print::esc;

// Returns HTML, not plain text: &#8377; is the rupee sign as an entity. Passing the result through
// esc would print the entity's characters instead of the sign.
QString money(double v) { return QStringLiteral("&#8377;") + grouped(v); }
// Escapes the text itself, so callers pass it raw; a text of blanks only counts as empty and gives
// the dash.
QString dash_or(const QString& text) { return text.trimmed().isEmpty() ? QString::fromUtf8("\u2014") : esc(text); }

// What a page needs besides the voucher. The initial values hold when the company has no settings
// row: no footer text, with the signature line and the bank details both on.
struct Context {
    std::optional<Company> company;
    QString footer_text;
    bool signature = true;
    bool bank = true;
};

// Works on the caller's session, the one the voucher was read with. Either record may be absent:
// company then stays empty, or the Context defaults stay in force.
Context context_in(Session& s, qint64 company_id) {
    Context c;
    c.company = database::get<Company>(s, company_id);
    if (auto st = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id})) {
        c.footer_text = st->invoice_footer;
        c.signature = st->show_signature_line;
        c.bank = st->show_bank_details;
    }
    return c;
}

// The documents' shared company band, its title set in the voucher's size and accent colour.
QString title_band(const Context& c, const QString& title, const QString& accent) {
    QString band = print::company_band(c.company, title, {}, 10);
    // The search text has to equal the style that company_band writes, character for character.
    // When nothing matches, replace changes nothing and the title keeps the shared size and
    // colour, so a change to that style must be repeated here.
    band.replace(QStringLiteral("font-size:30px; font-weight:900; letter-spacing:2px; line-height:1;\">"),
                 QStringLiteral("font-size:18px; font-weight:800; letter-spacing:0.5px; line-height:1; color:%1;\">").arg(accent));
    return band;
}

// The two-cell box under the title: the voucher's own details left, its number, date and the like right.
QString details_box(const QString& left_caption, const QString& left, const QList<std::pair<QString, QString>>& right,
                    int label_width) {
    // The captions, labels and values go in as HTML without escaping. That lets a caller pass a
    // bold voucher number, and it makes the caller responsible for escaping stored texts.
    QString rows;
    for (const auto& [label, value] : right)
        rows += QStringLiteral("<tr><td width=\"%1\" style=\"padding:3px; color:#555;\">%2</td><td style=\"padding:3px;\">%3</td></tr>")
                    .arg(label_width)
                    .arg(label, value);
    // One arg call fills all three places in a single pass, so a percent sign followed by a digit
    // inside a stored text is not taken for a placeholder. Chained calls would lose that.
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" style=\"border:1px solid #bbb; margin-top:12px;\"><tr>"
                          "<td width=\"50%\" valign=\"top\" style=\"padding:8px; border-right:1px solid #bbb;\">"
                          "<div style=\"font-size:11px; font-weight:bold; color:#555;\">%1</div>%2</td>"
                          "<td width=\"50%\" valign=\"top\" style=\"padding:8px;\">"
                          "<div style=\"font-size:11px; font-weight:bold; color:#555;\">Voucher Information:</div>"
                          "<table style=\"font-size:11px;\">%3</table></td></tr></table>")
        .arg(left_caption, left, rows);
}

// header stands above the figure and is inserted as HTML, since callers put the rupee entity in
// it; the words are escaped here. accent colours the figure only.
QString amount_block(const QString& header, double amount, const QString& accent) {
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" border=\"1\" style=\"border-color:#bbb; font-size:11px; margin-top:10px;\">"
                          "<tr style=\"background:#f5f5f5;\"><td style=\"padding:4px; font-weight:bold;\">Amount In Words:</td>"
                          "<td width=\"180\" align=\"right\" style=\"padding:4px; font-weight:bold;\">%1</td></tr>"
                          "<tr><td valign=\"top\" style=\"padding:8px; font-style:italic; color:#444;\">%2</td>"
                          "<td align=\"right\" style=\"padding:8px; font-size:14px; font-weight:bold; color:%3; white-space:nowrap;\">%4</td></tr></table>")
        .arg(header, esc(_amount_in_words(amount)), accent, money(amount));
}

// Gives an empty string for a blank narration, so the builders can append the result without a
// test and no empty box is printed.
QString narration_block(const QString& narration) {
    if (narration.trimmed().isEmpty()) return {};
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" style=\"border:1px solid #bbb; font-size:11px; margin-top:15px;\">"
                          "<tr><td style=\"padding:8px; background:#f5f5f5; font-weight:bold; border-bottom:1px solid #bbb;\">Narration / Remarks</td></tr>"
                          "<tr><td style=\"padding:8px; color:#333;\">%1</td></tr></table>")
        .arg(esc(narration));
}

// left is finished HTML and may be empty; its cell is written all the same, which keeps the
// signature in the right half. signature_space is the gap in pixels above the signature line, and
// page-break-inside:avoid asks the layout to keep the band on one page.
QString closing_band(const QString& left, bool signature, int signature_space) {
    const QString sign = signature ? QStringLiteral("<div align=\"right\" style=\"margin-top:%1px;\"><table style=\"border-top:1px solid #333;\">"
                                                    "<tr><td width=\"150\" align=\"center\" style=\"padding-top:4px; font-size:11px; color:#333;\">"
                                                    "Authorised Signatory</td></tr></table></div>")
                                         .arg(signature_space)
                                   : QString();
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" style=\"margin-top:30px; page-break-inside:avoid;\"><tr>"
                          "<td width=\"50%\" valign=\"top\">%1</td><td width=\"50%\" valign=\"bottom\" align=\"right\">%2</td></tr></table>")
        .arg(left, sign);
}

// Empty when the settings switch bank details off, when there is no company, or when bank name and
// account number are both blank; an IFSC code alone prints nothing. With at least one of the two
// present, blank rows are simply left out.
QString bank_block(const Context& c) {
    if (!c.bank || !c.company) return {};
    const Company& co = *c.company;
    if (co.bank_name.trimmed().isEmpty() && co.bank_account.trimmed().isEmpty()) return {};
    QString rows;
    auto row = [&](const char* label, const QString& value) {
        if (!value.trimmed().isEmpty())
            rows += QStringLiteral("<tr><td width=\"90\" style=\"padding:2px 0; color:#555;\">%1</td><td style=\"padding:2px 0;\">%2</td></tr>")
                        .arg(QLatin1String(label), esc(value));
    };
    row("Bank", co.bank_name);
    row("Acc. No", co.bank_account);
    row("IFSC", co.bank_ifsc);
    return QStringLiteral("<div style=\"font-size:11px; font-weight:700; color:#222; margin-bottom:4px;\">Our Bank Details:</div>"
                          "<table style=\"font-size:11px;\">%1</table>")
        .arg(rows);
}

// The last step of each builder: the footer has to be joined on before print::page wraps the body.
QString finish(const Context& c, const QString& body) { return print::page(body + print::footer(c.footer_text)); }

// found is false and the number empty, so a caller can tell this page from a real voucher.
VoucherDocument message(const QString& text, const QString& colour) { return {false, {}, print::message_page(text, colour)}; }

QString date_of(const QDateTime& when) { return print::date_dmy(when); }

}  // namespace

// The stored voucher_type supplies both title and colour, so one builder serves every type kept as
// a Payment record. Party name, account and amount come from that record, while address, phone and
// email are looked up in the customer or supplier record at the time of printing.
VoucherDocument payment_document(std::optional<qint64> payment_id, qint64 company_id) {
    // The id is tested before a session is opened, so an empty selection costs no database access.
    if (!payment_id) return message(QStringLiteral("No record selected."), QStringLiteral("#888"));
    Session s;
    const auto p = database::get_in_company<Payment>(s, *payment_id, company_id);
    if (!p) return message(QStringLiteral("Record not found."), QStringLiteral("red"));
    const Context c = context_in(s, company_id);
    // Only the exact text Payment gets the dark red; every other type gets the green.
    const QString accent = p->voucher_type == QLatin1String("Payment") ? QStringLiteral("#800000") : QStringLiteral("#004400");
    QString party_lines = QStringLiteral("Type: ") + esc(p->party_type) + QStringLiteral("<br>");
    QString address, phone, email;
    // Any type other than Customer is looked up among the suppliers. When no record is found the
    // three texts stay empty, their lines below are skipped, and the voucher still prints with the
    // stored party name.
    if (p->party_type == QLatin1String("Customer")) {
        if (auto cu = database::get_in_company<Customer>(s, p->party_id, company_id)) address = cu->address, phone = cu->phone, email = cu->email;
    } else if (auto su = database::get_in_company<Supplier>(s, p->party_id, company_id)) {
        address = su->address, phone = su->phone, email = su->email;
    }
    if (!address.trimmed().isEmpty()) party_lines += esc(address) + QStringLiteral("<br>");
    if (!phone.trimmed().isEmpty()) party_lines += QStringLiteral("Phone: ") + esc(phone) + QStringLiteral("<br>");
    if (!email.trimmed().isEmpty()) party_lines += esc(email) + QStringLiteral("<br>");
    const QString party = QStringLiteral("<div style=\"font-size:13px; font-weight:700; color:#111;\">%1</div>"
                                         "<div style=\"font-size:11px; color:#444; margin-top:3px; line-height:1.8;\">%2</div>")
                              .arg(esc(p->party_name), party_lines);
    QString body = title_band(c, p->voucher_type.toUpper() + QStringLiteral(" VOUCHER"), accent);
    body += details_box(QStringLiteral("Party Details:"), party,
                        {{QStringLiteral("Voucher No:"), QStringLiteral("<b>%1</b>").arg(esc(p->voucher_number))},
                         {QStringLiteral("Date:"), date_of(p->payment_date)},
                         {QStringLiteral("Account / Bank:"), esc(p->cash_bank_name)},
                         {QStringLiteral("Reference:"), dash_or(p->reference)}},
                        100);
    const auto links = database::select<PaymentInvoiceLink>(s, QStringLiteral("payment_id = ?"), {*p->id});
    // A payment without invoice links prints no allocation table at all, rather than one with
    // headings only.
    if (!links.empty()) {
        QString rows;
        int n = 0;
        for (const auto& l : links)
            rows += QStringLiteral("<tr><td align=\"center\" style=\"padding:4px;\">%1</td><td style=\"padding:4px;\">%2</td>"
                                   "<td align=\"center\" style=\"padding:4px;\">%3 Invoice</td>"
                                   "<td align=\"right\" style=\"padding:4px; white-space:nowrap;\">%4</td></tr>")
                        .arg(++n)
                        .arg(esc(l.invoice_number), esc(l.invoice_type), money(l.amount_applied));
        body += QStringLiteral("<div style=\"font-size:11px; font-weight:bold; color:#333; margin-top:15px; margin-bottom:5px;\">"
                               "Invoice Allocation Details</div>"
                               "<table width=\"100%\" cellspacing=\"0\" border=\"1\" style=\"border-color:#bbb; font-size:11px; margin-bottom:20px;\">"
                               "<tr style=\"background:#f5f5f5; font-weight:bold;\"><td width=\"50\" align=\"center\">S.No</td>"
                               "<td>Invoice Number</td><td width=\"150\" align=\"center\">Invoice Type</td>"
                               "<td width=\"150\" align=\"right\">Allocated Amount (&#8377;)</td></tr>%1</table>")
                    .arg(rows);
    }
    // This is the stored amount of the payment, not the sum of the allocations above, and nothing
    // here compares the two. With 1000 paid and 600 allocated, the table rows add up to 600 and
    // this block shows 1000.
    body += amount_block(QStringLiteral("Total Amount (&#8377;)"), p->amount, accent);
    body += narration_block(p->narration);
    // The payment voucher is the one builder that fills the left half of the closing band, with
    // the company's bank details if bank_block has any to give.
    body += closing_band(bank_block(c), c.signature, 40);
    return {true, p->voucher_number, finish(c, body)};
}

// Both account names come from the transfer record, so no account is looked up. The account the
// money leaves is printed in red and the one it reaches in green; the names are escaped here
// because details_box inserts its left cell unchanged.
VoucherDocument contra_document(std::optional<qint64> transfer_id, qint64 company_id) {
    if (!transfer_id) return message(QStringLiteral("No record selected."), QStringLiteral("#888"));
    Session s;
    const auto t = database::get_in_company<FundTransfer>(s, *transfer_id, company_id);
    if (!t) return message(QStringLiteral("Record not found."), QStringLiteral("red"));
    const Context c = context_in(s, company_id);
    const QString accent = QStringLiteral("#3949ab");
    const QString left = QStringLiteral("<table style=\"font-size:11px;\">"
                                        "<tr><td width=\"100\" style=\"padding:4px; color:#555;\">From Account:</td>"
                                        "<td style=\"padding:4px; font-weight:bold; color:#c62828;\">%1</td></tr>"
                                        "<tr><td style=\"padding:4px; color:#555;\">To Account:</td>"
                                        "<td style=\"padding:4px; font-weight:bold; color:#2e7d32;\">%2</td></tr></table>")
                             .arg(esc(t->from_account_name), esc(t->to_account_name));
    QString body = title_band(c, QStringLiteral("CONTRA VOUCHER"), accent);
    body += details_box(QStringLiteral("Transfer Details:"), left,
                        {{QStringLiteral("Voucher No:"), QStringLiteral("<b>%1</b>").arg(esc(t->voucher_number))},
                         {QStringLiteral("Date:"), date_of(t->transfer_date)},
                         {QStringLiteral("Reference:"), dash_or(t->reference)}},
                        100);
    body += amount_block(QStringLiteral("Transfer Amount (&#8377;)"), t->amount, accent);
    body += narration_block(t->narration);
    // No bank details on this voucher: the empty left half leaves the signature at the right, with
    // 50 pixels above it instead of the payment's 40.
    body += closing_band({}, c.signature, 50);
    return {true, t->voucher_number, finish(c, body)};
}

// Prints the stored amounts without recalculating them; the only arithmetic is the halved rate in
// the CGST and SGST labels. The amounts form a small table in the right 40 percent of the page,
// built up in rows before it is added to the body.
VoucherDocument expense_document(std::optional<qint64> expense_id, qint64 company_id) {
    if (!expense_id) return message(QStringLiteral("No record selected."), QStringLiteral("#888"));
    Session s;
    const auto e = database::get_in_company<Expense>(s, *expense_id, company_id);
    if (!e) return message(QStringLiteral("Record not found."), QStringLiteral("red"));
    const Context c = context_in(s, company_id);
    const QString accent = QStringLiteral("#e65100");
    // Like dash_or, but a present text gets the given style; the dash stays unstyled.
    auto bold_or_dash = [](const QString& text, const QString& style) {
        return text.trimmed().isEmpty() ? QString::fromUtf8("\u2014") : QStringLiteral("<span style=\"%1\">%2</span>").arg(style, esc(text));
    };
    const QString left = QStringLiteral("<table style=\"font-size:11px;\">"
                                        "<tr><td width=\"120\" style=\"padding:4px; color:#555;\">Category:</td><td style=\"padding:4px;\">%1</td></tr>"
                                        "<tr><td style=\"padding:4px; color:#555;\">Description:</td><td style=\"padding:4px;\">%2</td></tr>"
                                        "<tr><td style=\"padding:4px; color:#555;\">Paid From:</td><td style=\"padding:4px;\">%3</td></tr></table>")
                             .arg(bold_or_dash(e->expense_category_name, QStringLiteral("font-weight:bold;")), dash_or(e->description),
                                  bold_or_dash(e->paid_from_account_name, QStringLiteral("font-weight:bold; color:#c62828;")));
    QString body = title_band(c, QStringLiteral("EXPENSE VOUCHER"), accent);
    body += details_box(QStringLiteral("Expense Details:"), left,
                        {{QStringLiteral("Voucher No:"), QStringLiteral("<b>%1</b>").arg(esc(e->voucher_number))},
                         {QStringLiteral("Date:"), date_of(e->expense_date)},
                         {QStringLiteral("Reference:"), dash_or(e->reference)}},
                        110);
    QString rows;
    auto row = [&](const QString& label, double value) {
        rows += QStringLiteral("<tr><td style=\"padding:5px; color:#555;\">%1</td><td align=\"right\" style=\"padding:5px; white-space:nowrap;\">%2</td></tr>")
                    .arg(label, money(value));
    };
    // Without tax the table is the net line alone. With tax the base amount comes first, then the
    // rows of the tax type; a type other than the two tested adds no tax row.
    if (e->tax_percentage > 0) {
        row(QStringLiteral("Base Amount:"), e->amount);
        if (e->tax_type == QLatin1String("CGST_SGST")) {
            // The rate is split evenly between the two labels: 18 percent gives 9 for each. In %1%
            // only the leading %1 is a placeholder; the last percent sign stays as text.
            const QString half = fixed(e->tax_percentage / 2.0, 1);
            row(QStringLiteral("CGST (%1%):").arg(half), e->cgst);
            row(QStringLiteral("SGST (%1%):").arg(half), e->sgst);
        } else if (e->tax_type == QLatin1String("IGST")) {
            row(QStringLiteral("IGST (%1%):").arg(fixed(e->tax_percentage, 1)), e->igst);
        }
    }
    // Written whether or not there is tax, and appended after the lambda's rows so that it closes
    // the table.
    rows += QStringLiteral("<tr style=\"background:#fbe9e7;\"><td style=\"padding:6px; font-weight:bold; font-size:12px;\">Net Amount:</td>"
                           "<td align=\"right\" style=\"padding:6px; font-weight:bold; font-size:13px; color:%1; white-space:nowrap;\">%2</td></tr>")
                .arg(accent, money(e->net_amount));
    body += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" style=\"margin-top:10px; margin-bottom:10px;\"><tr><td width=\"60%\"></td>"
                           "<td width=\"40%\"><table width=\"100%\" cellspacing=\"0\" border=\"1\" style=\"border-color:#bbb; font-size:11px;\">%1</table></td></tr></table>")
                .arg(rows);
    // The net figure already stands in the table above, so this one holds only the words, where
    // amount_block would print both.
    body += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" border=\"1\" style=\"border-color:#bbb; font-size:11px; margin-top:10px;\">"
                           "<tr style=\"background:#f5f5f5;\"><td style=\"padding:4px; font-weight:bold;\">Net Amount In Words:</td></tr>"
                           "<tr><td style=\"padding:8px; font-style:italic; color:#444;\">%1</td></tr></table>")
                .arg(esc(_amount_in_words(e->net_amount)));
    body += narration_block(e->narration);
    body += closing_band({}, c.signature, 50);
    return {true, e->voucher_number, finish(c, body)};
}

}  // namespace orva::accounts
