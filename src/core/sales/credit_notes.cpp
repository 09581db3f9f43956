/*
 * Works out, words and stores credit and debit notes, either for one amount or for product lines.
 * Saving an amount goes from the typed texts through the rights check to one session that looks up
 * the party, computes the figures, checks their bounds and writes. Saving products hands a
 * ProductsNoteKind to trade::save, which supplies the shared steps around its hooks. Both paths
 * share the number series, the TCS settings and the state comparison that chooses between CGST
 * with SGST and IGST. Helpers that take a Session read within the caller's, so a save computes
 * from stored records and not from figures the page showed.
 */
#include "core/sales/credit_notes.h"

#include "core/access/guard.h"
#include "core/access/user_permission.h"
#include "core/common/audit.h"
#include "core/common/bounds.h"
#include "core/common/clock.h"
#include "core/common/india_states.h"
#include "core/common/money.h"
#include "core/common/numbering.h"
#include "core/common/record_save.h"
#include "core/db/database.h"
#include "core/sales/line_checks.h"
#include "core/stock/batchsystem.h"
#include "core/trade/document_save.h"

#include <QSet>
#include <algorithm>

#include <charconv>
#include <cstdio>

namespace orva::credit_notes {

namespace {

const QString CREDIT_NOTE = QStringLiteral("Credit Note");
const QString CUSTOMER = QStringLiteral("Customer");

// A settings row decides even when its prefix is empty; "CN" and "DN" serve only a company without
// such a row. Any voucher type other than exactly "Credit Note" falls into the debit series.
QString series_prefix(Session& s, const QString& voucher_type, qint64 company_id) {
    const bool credit = voucher_type == CREDIT_NOTE;
    if (auto p = database::first<PrefixSettings>(s, QStringLiteral("company_id = ?"), {company_id}))
        return credit ? p->credit_note_prefix : p->debit_note_prefix;
    return credit ? QStringLiteral("CN") : QStringLiteral("DN");
}

QString next_number_in(Session& s, const QString& voucher_type, qint64 company_id) {
    const QString prefix = series_prefix(s, voucher_type, company_id);
    return numbering::next_number(s, {"creditnote", "cn_number"}, prefix, company_id, 4);
}

// An unknown company gives an empty code, which is_intra_state takes as the same state.
QString company_state_code(Session& s, qint64 company_id) {
    if (auto c = database::get<Company>(s, company_id)) return state_code_for(c->state).trimmed();
    return {};
}

// Any type but "Customer" is looked up among the suppliers. A party that is gone or belongs to
// another company gives an empty code, so the note is then taxed as intra-state.
QString party_state_code(Session& s, const QString& party_type, qint64 party_id, qint64 company_id) {
    if (party_type == CUSTOMER) {
        if (auto c = database::get_in_company<Customer>(s, party_id, company_id)) return c->state_code.trimmed();
    } else if (auto p = database::get_in_company<Supplier>(s, party_id, company_id)) {
        return p->state_code.trimmed();
    }
    return {};
}

// Both switches must be on. No value is not the same as 0: a set percentage of 0 still makes the
// callers compute TCS and show its label, while no value makes them fall back to the typed TCS.
std::optional<double> tcs_percentage_in(Session& s, qint64 company_id) {
    auto row = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    if (row && row->tcs_enabled && row->tcs_cn_dn_enabled) return row->tcs_percentage;
    return std::nullopt;
}

// A typed money text: empty counts as 0; anything that is not a number is refused.
bool read_money(const QString& text, double* out) {
    // A blank amount passes here as 0 and is refused later for not being above zero; a blank TCS
    // simply means none.
    if (text.trimmed().isEmpty()) {
        *out = 0;
        return true;
    }
    return parse_number(text, out);
}

}  // namespace

QString shortest_decimal(double value) {
    char buf[64];
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // double, whatever the locale. That fits easily in 64 characters, and as no terminator is
    // written, the length comes from res.ptr.
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    QString text = QString::fromLatin1(buf, int(res.ptr - buf));
    // A whole number such as 18 comes out as "18" and gets ".0". The letters tested keep the
    // suffix off exponent forms like "1e+20" and off "nan" and "inf".
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i')) text += QStringLiteral(".0");
    return text;
}

// For display ahead of saving: the inputs of both saves carry no number, and a new note draws its
// own in the saving session.
QString next_cn_number(const QString& voucher_type, qint64 company_id) {
    Session s;
    return next_number_in(s, voucher_type, company_id);
}

// The codes are compared as text after trimming, so "27" and " 27" match but "7" and "07" count as
// different states.
bool is_intra_state(const QString& party_state_code, const QString& company_state_code) {
    const QString a = party_state_code.trimmed(), b = company_state_code.trimmed();
    return a.isEmpty() || b.isEmpty() || a == b;
}

// Without a party the answer is known before a session is opened.
bool party_is_intra_state(const QString& party_type, std::optional<qint64> party_id, qint64 company_id) {
    if (!party_id) return true;
    Session s;
    return is_intra_state(party_state_code(s, party_type, *party_id, company_id), company_state_code(s, company_id));
}

std::optional<double> customer_note_tcs_percentage(qint64 company_id) {
    Session s;
    return tcs_percentage_in(s, company_id);
}

// Each derived figure is rounded before the next one builds on it; the amount itself is taken as
// given. For 1000 at 5% with TCS at 0.1%, the tax is 50.00, the sum before TCS 1050.00, the TCS
// 1.05 and the net 1051.05.
AmountFigures amount_figures(double amount, double gst_percentage, bool intra_state,
                             std::optional<double> tcs_percentage, double typed_tcs) {
    AmountFigures f;
    f.tax = round2(amount * gst_percentage / 100.0);
    const double before_tcs = round2(amount + f.tax);
    if (intra_state) {
        // The second half is what remains of the tax after the first, so the two add up to it:
        // 0.15 gives 0.07 and 0.08, where rounding each half by itself could miss by a paisa.
        const TaxHalves h = split_tax(f.tax);
        f.cgst = h.cgst;
        f.sgst = h.sgst;
    } else {
        f.igst = f.tax;
    }
    // A percentage takes precedence over the typed figure, and its base includes the GST. The
    // typed figure is used as it stands, without rounding.
    f.tcs = tcs_percentage ? round2(before_tcs * *tcs_percentage / 100.0) : typed_tcs;
    f.net = round2(before_tcs + f.tcs);
    return f;
}

QString breakdown_text(double gst_percentage, bool intra_state, const AmountFigures& f,
                       std::optional<double> tcs_percentage) {
    // TCS from a percentage is shown even when it comes to zero, a typed one only above zero. The
    // text also follows "No GST", since TCS can apply without tax.
    QString tcs_text;
    if (tcs_percentage)
        tcs_text = QStringLiteral("   TCS (%1%): \u20b9%2").arg(shortest_decimal(*tcs_percentage), grouped(f.tcs));
    else if (f.tcs > 0)
        tcs_text = QStringLiteral("   TCS: \u20b9%1").arg(grouped(f.tcs));
    if (gst_percentage == 0) return QStringLiteral("No GST") + tcs_text;
    if (intra_state) {
        // Six significant digits in general form drop trailing zeros: 5% gives "2.5" and 18% gives
        // "9", unlike the TCS percentage, which keeps one decimal.
        const QString half = QString::number(gst_percentage / 2.0, 'g', 6);
        return QStringLiteral("CGST %1%: \u20b9%2   +   SGST %1%: \u20b9%3").arg(half, grouped(f.cgst), grouped(f.sgst)) +
               tcs_text;
    }
    return QStringLiteral("IGST %1%: \u20b9%2").arg(QString::number(gst_percentage, 'g', 6), grouped(f.igst)) + tcs_text;
}

std::vector<Choice> party_choices(const QString& party_type, qint64 company_id) {
    Session s;
    // A table name cannot be bound as a query parameter, so it is one of two fixed words and the
    // party type's own text never enters the SQL. The id in the sort keeps parties of the same
    // name in a steady order.
    const QString table = party_type == CUSTOMER ? QStringLiteral("customer") : QStringLiteral("supplier");
    QSqlQuery q = s.exec(QStringLiteral("SELECT id, name FROM %1 WHERE company_id = ? ORDER BY name, id").arg(table), {company_id});
    std::vector<Choice> out;
    while (q.next()) out.push_back({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

std::vector<Choice> particulars_choices(qint64 company_id) {
    Session s;
    std::vector<Choice> out;
    for (const auto& e : database::select<ExpenseCategory>(s, QStringLiteral("company_id = ?"), {company_id},
                                                           QStringLiteral("expense_name, id"))) {
        const QString text = e.category.isEmpty() ? e.expense_name : QStringLiteral("%1 (%2)").arg(e.expense_name, e.category);
        out.push_back({*e.id, text});
    }
    return out;
}

std::vector<RateChoice> gst_choices(qint64 company_id) {
    Session s;
    // Seeding the list with this entry means it is never empty, even for a company without tax
    // rates. A stored rate of 0% is listed in addition to it.
    std::vector<RateChoice> out{{QStringLiteral("No GST (0%)"), 0.0}};
    for (const auto& t : database::select<TaxRate>(s, QStringLiteral("company_id = ?"), {company_id},
                                                   QStringLiteral("percentage, id")))
        out.push_back({QStringLiteral("%1 (%2%)").arg(t.name, shortest_decimal(t.percentage)), t.percentage});
    return out;
}

std::optional<CreditNote> read_note(qint64 cn_id, qint64 company_id) {
    Session s;
    return database::get_in_company<CreditNote>(s, cn_id, company_id);
}

QString net_text(double net) { return QStringLiteral("Net Amount:  \u20b9") + grouped(net); }

namespace {

// The typed values' refusal, checked before the rights; the TCS is typed only on a supplier's note.
std::optional<QString> amount_note_typed_refusal(const AmountNoteInput& in, double* amount, double* typed_tcs) {
    // The order of the checks decides which message the user sees when several values are wrong.
    if (!read_money(in.amount_text, amount)) return QStringLiteral("Invalid amount.");
    if (!in.party_id) return QStringLiteral("Please select a party.");
    if (*amount <= 0) return QStringLiteral("Amount must be greater than zero.");
    // On a customer's note the TCS text is ignored, even if it is not a number, and typed_tcs
    // keeps the caller's 0.
    if (in.party_type != CUSTOMER && !read_money(in.tcs_text, typed_tcs)) return QStringLiteral("Invalid TCS amount.");
    return std::nullopt;
}

// What the stored records make of a note by amount: its expense head while the head is still the
// company's, whether the party is in the company's state, and its figures.
struct AmountNoteTerms {
    std::optional<qint64> head;
    bool intra = false;
    AmountFigures figures;
};

// The party id is dereferenced here, so amount_note_typed_refusal must have passed first.
AmountNoteTerms amount_note_terms(Session& s, const AmountNoteInput& in, double amount, double typed_tcs) {
    const qint64 company = in.company_id;
    const bool customer = in.party_type == CUSTOMER;
    AmountNoteTerms t;
    t.head = in.expense_category_id;
    // An expense head that is gone or belongs to another company is dropped without a refusal;
    // fill_amount_note then clears the particulars too.
    if (t.head && !database::get_in_company<ExpenseCategory>(s, *t.head, company)) t.head.reset();
    t.intra = is_intra_state(party_state_code(s, in.party_type, *in.party_id, company), company_state_code(s, company));
    // The two TCS sources exclude each other: a customer's note uses the settings and passes a
    // typed TCS of 0, so with TCS switched off it gets none, while a supplier's note has no
    // percentage and takes what was typed.
    const std::optional<double> tcs_pct = customer ? tcs_percentage_in(s, company) : std::nullopt;
    t.figures = amount_figures(amount, in.gst_percentage, t.intra, tcs_pct, customer ? 0.0 : typed_tcs);
    return t;
}

void fill_amount_note(CreditNote& note, const AmountNoteInput& in, double amount, const AmountNoteTerms& t) {
    const AmountFigures& f = t.figures;
    note.voucher_type = in.voucher_type;
    note.party_type = in.party_type;
    note.party_id = *in.party_id;
    note.party_name = in.party_name.trimmed();
    // The page gives only a day, so the present time of day is added; editing a note therefore
    // also renews its time.
    note.cn_date = QDateTime(in.date, clock::now_local().time());
    note.expense_category_id = t.head;
    // Particulars are kept only together with a valid head; otherwise the field becomes a null
    // QString.
    note.particulars = t.head && !in.particulars.trimmed().isEmpty() ? in.particulars.trimmed() : QString();
    note.tax_percentage = in.gst_percentage;
    note.amount = amount;
    note.tax_amount = f.tax;
    note.tcs_amount = f.tcs;
    note.net_amount = f.net;
    // Set even for a note without GST. The print reads this field to decide whether to show two
    // halves or one IGST figure.
    note.tax_type = t.intra ? QStringLiteral("CGST_SGST") : QStringLiteral("IGST");
    note.cgst = f.cgst;
    note.sgst = f.sgst;
    note.igst = f.igst;
    const QString narration = in.narration.trimmed();
    note.narration = narration.isEmpty() ? QString() : narration;
}

// The note and its audit entry in one transaction; the refusal when it is not written.
std::optional<QString> write_amount_note(const AmountNoteInput& in, double amount, double typed_tcs,
                                         const std::optional<User>& user, SaveResult& r) {
    Session s;
    const qint64 company = in.company_id;
    // The party may have been removed since the page listed it, so it is looked up again in the
    // saving session, and a missing one is refused like an empty choice.
    if (in.party_type == CUSTOMER ? !database::get_in_company<Customer>(s, *in.party_id, company)
                                  : !database::get_in_company<Supplier>(s, *in.party_id, company))
        return QStringLiteral("Please select a party.");
    // The figures come before the bounds check because the net amount is among the values checked.
    const AmountNoteTerms t = amount_note_terms(s, in, amount, typed_tcs);
    // On a customer's note typed_tcs is 0 here; the TCS computed from the settings is covered
    // through the net amount. Every refusal in this function returns before a number is drawn or
    // anything is saved.
    if (auto why = bounds::Check()
                       .date(QStringLiteral("Date"), in.date)
                       .percent(QStringLiteral("GST Rate"), in.gst_percentage)
                       .amount(QStringLiteral("Amount"), amount)
                       .amount(QStringLiteral("TCS Amount"), typed_tcs)
                       .total(QStringLiteral("Net Amount"), t.figures.net)
                       .refusal())
        return why;
    auto note = record_save::stored_or_new<CreditNote>(s, in.cn_id, company);
    if (!note) return QStringLiteral("Record not found.");
    // The number and the note type are fixed when the note is created. An edit may change the
    // voucher type in fill_amount_note, but the note keeps the number it got from its first
    // series.
    if (!in.cn_id) {
        note->cn_number = next_number_in(s, in.voucher_type, company);
        note->note_type = QStringLiteral("Amount");
    }
    fill_amount_note(*note, in, amount, t);
    database::save(s, *note);
    record_save::log_saved(user, bool(in.cn_id), QStringLiteral("Credit Notes"),
                           QStringLiteral("Credit/Debit Note '%1' (%2, Total: \u20b9%3)")
                               .arg(note->cn_number, note->note_type, fixed(note->net_amount)),
                           company);
    s.commit();
    // The result is filled in only after the commit, so an exception on the way leaves ok false.
    r.ok = true;
    r.id = note->id;
    r.number = note->cn_number;
    return std::nullopt;
}

}  // namespace

SaveResult save_amount_note(const AmountNoteInput& in, const std::optional<User>& user) {
    SaveResult r;
    double amount = 0, typed_tcs = 0;
    // Typed values are checked before the rights, so a user without the right who also typed a
    // wrong value reads about the value first.
    if (auto why = amount_note_typed_refusal(in, &amount, &typed_tcs)) {
        r.error = *why;
        return r;
    }
    const char* right = access::create_or_edit(bool(in.cn_id));
    if (auto a = access::guard("save_amount_note", user, in.company_id, "credit_notes", right, QStringLiteral("%1 notes").arg(right));
        !a) {
        r.error = a.error;
        return r;
    }
    record_save::write_or_refuse(r, "note", QStringLiteral("The note could not be saved."), [&] {
        if (auto why = write_amount_note(in, amount, typed_tcs, user, r)) r.error = *why;
    });
    return r;
}

// ---- notes by products

ProductsTotals products_totals(const std::vector<sales::LineMoney>& lines, std::optional<double> tcs_percentage,
                               double typed_tcs) {
    // The lines arrive already rounded, so plain sums match what the lines show. Two lines of
    // 100.00 with 9.00 CGST and 9.00 SGST each give a subtotal of 200.00 and a tax of 36.00; TCS
    // at 1% is 2.36 and the net 238.36.
    ProductsTotals t;
    for (const sales::LineMoney& l : lines) {
        t.subtotal += l.taxable;
        t.cgst += l.cgst_amount;
        t.sgst += l.sgst_amount;
        t.igst += l.igst_amount;
    }
    t.tax = t.cgst + t.sgst + t.igst;
    // A base below zero gives no TCS instead of a negative one. The floor applies to this base
    // only, so the net can still fall below zero.
    t.tcs = tcs_percentage ? round2(std::max(0.0, t.subtotal + t.tax) * *tcs_percentage / 100.0) : typed_tcs;
    t.net = round2(t.subtotal + t.tax + t.tcs);
    return t;
}

QString products_tax_line(const ProductsTotals& t, bool intra_state, std::optional<double> tcs_percentage) {
    const QString tax_part = intra_state ? QStringLiteral("CGST: \u20b9%1  SGST: \u20b9%2").arg(fixed(t.cgst), fixed(t.sgst))
                                         : QStringLiteral("IGST: \u20b9%1").arg(fixed(t.igst));
    QString tcs_text;
    if (tcs_percentage)
        tcs_text = QStringLiteral("   TCS (%1%): \u20b9%2").arg(shortest_decimal(*tcs_percentage), fixed(t.tcs));
    else if (t.tcs > 0)
        tcs_text = QStringLiteral("   TCS: \u20b9%1").arg(fixed(t.tcs));
    return QStringLiteral("Subtotal: \u20b9%1   %2").arg(fixed(t.subtotal), tax_part) + tcs_text;
}

QString products_net_line(double net) { return QStringLiteral("Net Total: \u20b9") + fixed(net); }

std::optional<ProductsNote> read_products_note(qint64 cn_id, qint64 company_id) {
    Session s(Session::Access::Read);
    auto note = database::get_in_company<CreditNote>(s, cn_id, company_id);
    if (!note) return std::nullopt;
    // The items are selected by note id alone, which is enough because the note itself has just
    // been found within the company.
    ProductsNote out{*note, database::select<CreditNoteItem>(s, QStringLiteral("cn_id = ?"), {cn_id}, QStringLiteral("id"))};
    return out;
}

namespace {

// A note by products: a customer's or supplier's, numbered by counting its voucher type's series,
// with a typed TCS on a supplier's note. Its lines move stock through the line tables alone.
struct ProductsNoteKind {
    using Header = CreditNote;
    using Item = CreditNoteItem;
    static constexpr trade::Fields<Header, Item> fields{&Header::cn_number, &Header::cn_date, &Header::party_id,
                                                        &Item::cn_id};
    // Built once, on the first call, and shared by later saves; the hooks below take their refusal
    // texts from it.
    static const trade::KindRules& rules() {
        static const trade::KindRules r = [] {
            trade::KindRules k(doc_kinds::Kind::CreditNoteProducts, "save_products_note", "credit_notes",
                               QStringLiteral("notes"), QStringLiteral("Credit/Debit Note"), QStringLiteral("Credit Notes"),
                               QStringLiteral("Party is required."), QStringLiteral("Record not found."),
                               QStringLiteral("note"), {"creditnote", "cn_number"});
            k.validation = QStringLiteral("Validation");
            k.no_lines = QStringLiteral("At least one product is required.");
            k.stored_after_bounds = true;
            k.keeps_converted = false;
            return k;
        }();
        return r;
    }

    // Held by reference, so the input must outlive this object. It also has to stay declared
    // before customer, whose initialiser reads it.
    const ProductsNoteInput& in;
    bool customer = in.party_type == CUSTOMER;
    // Filled by before_rights and read by read_footer and totals, so before_rights has to run
    // first. It stays 0 on a customer's note.
    double typed_tcs = 0;

    trade::Verdict before_rights(const trade::Draft&) {
        auto refuse = [&](const QString& text) { return trade::Refusal{rules().validation, text, {}}; };
        if (!in.party_id) return refuse(rules().party_missing);
        if (in.lines.empty()) return refuse(rules().no_lines);
        if (!customer && !read_money(in.tcs_text, &typed_tcs)) return refuse(QStringLiteral("Invalid TCS amount."));
        return std::nullopt;
    }
    // Relies on before_rights having refused an empty party id. It sets run.party_id and
    // run.intra, which fill_header later writes to the note.
    trade::Verdict party(trade::Run& run) {
        if (customer ? !database::get_in_company<Customer>(run.s, *in.party_id, run.company_id)
                     : !database::get_in_company<Supplier>(run.s, *in.party_id, run.company_id))
            return trade::Refusal{rules().validation, rules().party_missing, {}};
        run.party_id = *in.party_id;
        run.intra = is_intra_state(party_state_code(run.s, in.party_type, *in.party_id, run.company_id),
                                   company_state_code(run.s, run.company_id));
        return std::nullopt;
    }
    trade::Verdict read_footer(trade::Run& run) {
        run.footer = {};
        run.footer.tcs_amount = typed_tcs;
        return std::nullopt;
    }
    // This is where a customer's TCS is computed; the footer carries only the typed figure, which
    // is 0 for a customer. The header takes its TCS from the totals returned here.
    sales::DocumentTotals totals(const trade::Run& run) {
        const std::optional<double> tcs_pct = customer ? tcs_percentage_in(run.s, run.company_id) : std::nullopt;
        const ProductsTotals t = products_totals(run.money, tcs_pct, customer ? 0.0 : typed_tcs);
        // The values are matched by position, so their order must follow the fields of
        // DocumentTotals.
        return {t.subtotal, t.cgst, t.sgst, t.igst, t.tax, t.tcs, t.net};
    }
    // A stored note keeps its number, even when its voucher type changes; only a new one draws
    // from the series.
    trade::Verdict issue(trade::Run& run, const std::optional<CreditNote>& stored) {
        run.number = stored ? stored->cn_number : next_number_in(run.s, in.voucher_type, run.company_id);
        return std::nullopt;
    }
    void fill_header(const trade::Run& run, CreditNote& note) {
        if (!run.editing) {
            note.company_id = run.company_id;
            note.cn_number = run.number;
            note.note_type = QStringLiteral("Products");
        }
        note.voucher_type = in.voucher_type;
        note.party_type = in.party_type;
        note.party_id = run.party_id;
        note.party_name = in.party_name.trimmed();
        // A missing or invalid date becomes today's, and the present time of day is added on each
        // save, edits included.
        note.cn_date = QDateTime(in.date.isValid() ? in.date : clock::today(), clock::now_local().time());
        note.tax_type = run.intra ? QStringLiteral("CGST_SGST") : QStringLiteral("IGST");
        const sales::DocumentTotals& t = run.totals;
        // The amount is the subtotal before tax, in line with a note by amount, so the print can
        // label either one as the figure that excludes GST.
        note.amount = t.subtotal;
        note.tax_amount = t.tax;
        note.cgst = t.cgst;
        note.sgst = t.sgst;
        note.igst = t.igst;
        note.tcs_amount = t.tcs_amount;
        note.net_amount = t.total;
        const QString narration = in.narration.trimmed();
        note.narration = narration.isEmpty() ? QString() : narration;
        note.status = in.status;
    }
    QString audit(const trade::Run& run, const CreditNote& note) {
        return QStringLiteral("Credit/Debit Note '%1' (%2, Total: \u20b9%3) was %4 successfully.")
            .arg(note.cn_number, note.note_type, fixed(note.net_amount),
                 run.editing ? QStringLiteral("updated") : QStringLiteral("created"));
    }
};

trade::Draft draft_of(const ProductsNoteInput& in) {
    trade::Draft out = trade::draft_for(in.cn_id, in.company_id, in.party_id, in.date, in.status);
    out.lines = trade::lines_of(in.lines);
    return out;
}

}  // namespace

// The kind refers to the input for the length of this call only. The id and number are passed on
// only after a successful save, while the title and message are copied either way.
SaveResult save_products_note(const ProductsNoteInput& in, const std::optional<User>& user) {
    ProductsNoteKind kind{in};
    const trade::Saved saved = trade::save(kind, draft_of(in), user);
    SaveResult r;
    r.ok = saved.ok;
    r.title = saved.title;
    r.error = saved.message;
    if (saved.ok) {
        r.id = saved.id;
        r.number = saved.number;
    }
    return r;
}

}  // namespace orva::credit_notes
