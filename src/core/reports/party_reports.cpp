#include "core/reports/party_reports.h"

#include "core/common/file_names.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "core/db/doc_kinds.h"

#include <algorithm>
#include <map>

namespace orva::reports {
namespace {

using database::Session;
using doc_kinds::Kind;

const doc_kinds::DocKind& kind(Kind k) { return doc_kinds::of(k); }

// What a document adds to its party's account: its total less the previous balance it carried,
// which was counted where it arose.
const QString DOC_VALUE = QStringLiteral("total - COALESCE(previous_balance, 0)");
const QString NAVY = QStringLiteral("1A237E");
const QString GREEN = QStringLiteral("1B5E20");
const QString RED = QStringLiteral("C62828");
const QString GREY = QStringLiteral("888888");

bool customer(PartyType t) { return t == PartyType::Customer; }
const doc_kinds::DocKind& trade_kind(PartyType t) { return kind(customer(t) ? Kind::SalesInvoice : Kind::PurchaseInvoice); }
const doc_kinds::DocKind& voucher_kind(PartyType t) { return kind(customer(t) ? Kind::Receipt : Kind::Payment); }
QString party_table(PartyType t) { return trade_kind(t).party_table; }
QString credit_note_type() { return kind(Kind::CreditNoteAmount).voucher_type; }

// The where-clause and values that single out the vouchers or notes of one kind and party type.
struct Narrow {
    QString where;
    QVariantList params;
};
Narrow vouchers_of(PartyType t) {
    const auto& k = voucher_kind(t);
    return {QStringLiteral("%1 = ? AND voucher_type = ?").arg(k.party_type_column), {party_type_text(t), k.voucher_type}};
}
// Credit notes, or (credit = false) every other note of the party type.
Narrow notes_of(PartyType t, bool credit) {
    const auto& k = kind(Kind::CreditNoteAmount);
    return {QStringLiteral("%1 = ? AND voucher_type %2 ?").arg(k.party_type_column, credit ? "=" : "IS NOT"),
            {party_type_text(t), credit_note_type()}};
}

// How each column moves a balance in the party type's own sign: a customer's credit note lowers
// what the customer owes and its debit note raises it; a supplier's debit note lowers what the
// company owes and its credit note raises it.
struct Signs {
    double cn, dn;
};
Signs note_signs(PartyType t) { return customer(t) ? Signs{-1.0, 1.0} : Signs{1.0, -1.0}; }

workbook::Style centred_down(workbook::Style s) {
    s.vcenter = true;
    return s;
}

QString closing_color(double v) { return v > 0 ? GREEN : v < 0 ? RED : GREY; }

}  // namespace

QString party_type_text(PartyType type) { return customer(type) ? QStringLiteral("Customer") : QStringLiteral("Supplier"); }

// ---- balances

std::vector<PartyBalanceRow> party_balances(qint64 company_id, PartyType type, const Period& period) {
    Session s(Session::Access::Read);
    std::vector<PartyBalanceRow> rows;
    QSqlQuery q = s.exec(QStringLiteral("SELECT id, name, COALESCE(opening_balance, 0) FROM \"%1\" WHERE company_id = ? "
                                        "ORDER BY name, id")
                             .arg(party_table(type)),
                         {company_id});
    while (q.next()) {
        PartyBalanceRow r;
        r.id = q.value(0).toLongLong();
        r.name = q.value(1).toString();
        r.opening = q.value(2).toDouble();
        rows.push_back(r);
    }
    // One grouped read per kind for the whole company; parties of no row read are not shown.
    const auto& doc = trade_kind(type);
    const auto& vch = voucher_kind(type);
    const auto& note = kind(Kind::CreditNoteAmount);
    const Narrow v = vouchers_of(type), c = notes_of(type, true), d = notes_of(type, false);
    const auto main = split_sums(s, doc.header, doc.party, doc.date, DOC_VALUE, {}, {}, company_id, period);
    const auto pay = split_sums(s, vch.header, vch.party, vch.date, QStringLiteral("amount"), v.where, v.params, company_id, period);
    const auto cn = split_sums(s, note.header, note.party, note.date, QStringLiteral("net_amount"), c.where, c.params, company_id, period);
    const auto dn = split_sums(s, note.header, note.party, note.date, QStringLiteral("net_amount"), d.where, d.params, company_id, period);
    const Signs sg = note_signs(type);
    for (PartyBalanceRow& r : rows) {
        const Split m = main.value(r.id), p = pay.value(r.id), x = cn.value(r.id), y = dn.value(r.id);
        r.opening += m.before - p.before + sg.cn * x.before + sg.dn * y.before;
        r.main = m.in;
        r.pay = p.in;
        r.cn = x.in;
        r.dn = y.in;
        r.closing = r.opening + r.main - r.pay + sg.cn * r.cn + sg.dn * r.dn;
    }
    return rows;
}

double receivable_of(const PartyBalanceRow& r, PartyType type) {
    if (customer(type)) return r.closing > 0 ? r.closing : 0.0;
    return r.closing < 0 ? -r.closing : 0.0;
}

double payable_of(const PartyBalanceRow& r, PartyType type) {
    if (customer(type)) return r.closing < 0 ? -r.closing : 0.0;
    return r.closing > 0 ? r.closing : 0.0;
}

QString party_status(const PartyBalanceRow& r, PartyType type) {
    if (r.closing > 0) return customer(type) ? QStringLiteral("Outstanding Receivable") : QStringLiteral("Outstanding Payable");
    if (r.closing < 0) return QStringLiteral("Credit");
    return QStringLiteral("Settled");
}

std::vector<PartyBalanceRow> filter_balances(const std::vector<PartyBalanceRow>& rows, const QString& search, BalanceShow show) {
    const QString needle = search.trimmed().toLower();
    std::vector<PartyBalanceRow> out;
    for (const auto& r : rows) {
        if (!needle.isEmpty() && !r.name.toLower().contains(needle)) continue;
        if (show == BalanceShow::WithBalance && !(r.closing > 0)) continue;
        if (show == BalanceShow::NoBalance && !(r.closing <= 0)) continue;
        out.push_back(r);
    }
    return out;
}

QStringList balance_headers(PartyType type) {
    if (customer(type))
        return {QStringLiteral("Customer"),        QStringLiteral("Opening Balance"), QStringLiteral("Sales (Dr)"),
                QStringLiteral("Receipts (Cr)"),   QStringLiteral("CN (Cr)"),         QStringLiteral("DN (Dr)"),
                QStringLiteral("Closing Balance"), QStringLiteral("Receivable"),      QStringLiteral("Payable"),
                QStringLiteral("Status")};
    // A supplier's credit note raises what the company owes: it stands on the credit side.
    return {QStringLiteral("Vendor / Supplier"), QStringLiteral("Opening Balance"), QStringLiteral("Purchases (Cr)"),
            QStringLiteral("Payments (Dr)"),     QStringLiteral("CN (Cr)"),         QStringLiteral("DN (Dr)"),
            QStringLiteral("Closing Balance"),   QStringLiteral("Receivable"),      QStringLiteral("Payable"),
            QStringLiteral("Status")};
}

QString balance_title(PartyType type) {
    return customer(type) ? QStringLiteral("Customer Balance Report") : QStringLiteral("Vendor Balance Report");
}

std::vector<ReportSheet> party_balance_sheets(const std::vector<PartyBalanceRow>& rows, PartyType type, const Period& period,
                                              const QDateTime& generated) {
    ReportSheet sh(customer(type) ? QStringLiteral("Customer Balance") : QStringLiteral("Supplier Balance"));
    const QStringList titles = balance_headers(type);
    for (int c = 0; c < titles.size(); ++c) sh.text(0, c, titles[c], look::header(NAVY));
    sh.row_height(0, 22);
    int row = 1;
    double sums[8] = {};
    double outstanding = 0.0;
    for (const auto& r : rows) {
        const double rec = receivable_of(r, type), pay = payable_of(r, type);
        const double v[8] = {r.opening, r.main, r.pay, r.cn, r.dn, r.closing, rec, pay};
        sh.text(row, 0, r.name, centred_down(look::text()));
        for (int i = 0; i < 5; ++i) sh.number(row, 1 + i, round2(v[i]), look::amount());
        sh.number(row, 6, round2(r.closing), look::amount({}, true, closing_color(r.closing)));
        sh.number(row, 7, round2(rec), rec != 0.0 ? look::amount({}, true, GREEN) : look::amount());
        sh.number(row, 8, round2(pay), pay != 0.0 ? look::amount({}, true, RED) : look::amount());
        sh.text(row, 9, party_status(r, type), centred_down(look::text()));
        sh.row_height(row, 18);
        for (int i = 0; i < 8; ++i) sums[i] += v[i];
        if (r.closing > 0) outstanding += r.closing;
        ++row;
    }
    const QString fill = QStringLiteral("E8EAF6");
    sh.text(row, 0, QStringLiteral("TOTAL"), look::text(fill, true));
    for (int i = 0; i < 8; ++i) sh.number(row, 1 + i, round2(sums[i]), look::amount(fill, true));
    sh.blank(row, 9, look::text(fill, true));
    sh.column_widths({28, 14, 14, 14, 14, 14, 16, 14, 14, 12});
    sh.freeze(1, 0);

    ReportSheet info(QStringLiteral("Report Info"));
    workbook::Style head;
    head.bold = true;
    head.font_size = 13;
    info.text(0, 0, balance_title(type), head);
    info.text(1, 0, QStringLiteral("Generated: ") + generated_text(generated));
    info.text(2, 0, QStringLiteral("Period: ") + (period.from ? day_text(*period.from) : QString()) + QStringLiteral(" \u2014 ") +
                        day_text(period.to));
    info.text(3, 0, QStringLiteral("Parties: ") + QString::number(rows.size()));
    info.text(4, 0, QStringLiteral("Total Outstanding: ") + grouped(round2(outstanding), 2));
    return {sh, info};
}

// ---- ledger

std::vector<Choice> party_choices(qint64 company_id, PartyType type) {
    Session s(Session::Access::Read);
    std::vector<Choice> out;
    QSqlQuery q = s.exec(QStringLiteral("SELECT id, name FROM \"%1\" WHERE company_id = ? ORDER BY name, id").arg(party_table(type)),
                         {company_id});
    while (q.next()) out.push_back({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

double PartyStatement::total_dr() const {
    double t = 0.0;
    for (const auto& e : entries) t += e.dr;
    return t;
}
double PartyStatement::total_cr() const {
    double t = 0.0;
    for (const auto& e : entries) t += e.cr;
    return t;
}
double PartyStatement::closing() const {
    double b = opening;
    for (const auto& e : entries) b += e.dr - e.cr;
    return b;
}

namespace {

// One kind of voucher that enters a party's statement, read in one pass: what lies before the period
// goes into the opening, the rest are the entries.
struct LedgerSource {
    enum class Side { Debit, Credit, ByNoteType };
    QString columns;  // before the period?, date, number, particulars (NULL: the party's name), amount, stored type, id
    QString rest;     // FROM and WHERE, bound: company, party, the narrowing values, the read's upper bound
    QVariantList narrow;
    Side side;
    QString type;  // the type shown; empty: the stored voucher type
    bool debit(const QString& stored) const {
        return side == Side::Debit || (side == Side::ByNoteType && stored != credit_note_type());
    }
};

LedgerSource ledger_source(const doc_kinds::DocKind& k, const QString& part, const QString& amount, const Narrow& narrow,
                           LedgerSource::Side side, const QString& type) {
    const QString stored = type.isEmpty() ? QStringLiteral("voucher_type") : QStringLiteral("''");
    const QString where = narrow.where.isEmpty() ? QString() : QStringLiteral(" AND ") + narrow.where;
    return {QStringLiteral("%1 < ?, %1, %2, %3, %4, %5, id").arg(k.date, k.number, part, amount, stored),
            QStringLiteral("FROM \"%1\" WHERE %2 = ? AND %3 = ?%4 AND %5 < ?").arg(k.header, k.company, k.party, where, k.date),
            narrow.params, side, type};
}

// The statement's sources in reading order: documents, then receipts or payments, then notes. Every
// note but a credit note is a debit, for either kind of party.
const std::vector<LedgerSource>& ledger_sources(PartyType type) {
    static const auto make = [](PartyType t) {
        using Side = LedgerSource::Side;
        const bool cust = customer(t);
        const auto& note = kind(Kind::CreditNoteAmount);
        return std::vector<LedgerSource>{
            ledger_source(trade_kind(t), QStringLiteral("NULL"), DOC_VALUE, {}, cust ? Side::Debit : Side::Credit,
                          cust ? QStringLiteral("Sale Invoice") : QStringLiteral("Purchase Invoice")),
            ledger_source(voucher_kind(t), QStringLiteral("COALESCE(cash_bank_name, '')"), QStringLiteral("amount"), vouchers_of(t),
                          cust ? Side::Credit : Side::Debit, voucher_kind(t).voucher_type),
            ledger_source(note, QStringLiteral("NULL"), QStringLiteral("net_amount"),
                          {QStringLiteral("%1 = ?").arg(note.party_type_column), {party_type_text(t)}}, Side::ByNoteType, {}),
        };
    };
    static const std::vector<LedgerSource> customers = make(PartyType::Customer), suppliers = make(PartyType::Supplier);
    return customer(type) ? customers : suppliers;
}

// An entry of the period with what orders it among equals: the source it came from, then its record.
struct ReadEntry {
    PartyEntry e;
    int source;
    qint64 id;
};

// Reads one source's rows of the party up to the period's end. What lies before the period is summed
// per stored type in reading order and added to the opening in type order, as grouped sums would; the
// rest become entries.
void read_source(Session& s, const LedgerSource& src, int index, qint64 company_id, qint64 party_id, const Period& period,
                 PartyStatement& st, std::vector<ReadEntry>& out) {
    const QString start = period.start();
    QVariantList params{start, company_id, party_id};
    params += src.narrow;
    params << std::max(start, period.end());
    std::map<std::pair<bool, QString>, double> before;  // (not NULL, stored type): the sum
    database::for_each_row(s, src.columns, src.rest, params, [&](const database::RowView& r) {
        const QString stored = r.text(5);
        if (r.integer(0)) {
            before[{!r.is_null(5), stored}] += r.real(4);
            return;
        }
        ReadEntry x{{}, index, r.integer(6)};
        x.e.date = db::datetime_from_text(r.text(1));
        x.e.vno = r.text(2);
        if (r.is_null(3)) x.e.part = st.name;
        else x.e.part = r.utf8(3).empty() ? QStringLiteral("Cash") : r.text(3);
        x.e.type = src.type.isEmpty() ? stored : src.type;
        (src.debit(stored) ? x.e.dr : x.e.cr) = r.real(4);
        out.push_back(std::move(x));
    });
    for (const auto& [key, sum] : before) st.opening += src.debit(key.second) ? sum : -sum;
}

}  // namespace

std::optional<PartyStatement> party_ledger(qint64 company_id, PartyType type, qint64 party_id, const Period& period) {
    Session s(Session::Access::Read);
    QSqlQuery& p = s.run_cached(QStringLiteral("SELECT name, COALESCE(opening_balance, 0) FROM \"%1\" WHERE id = ? AND company_id = ?")
                                    .arg(party_table(type)),
                                {party_id, company_id});
    if (!p.next()) return std::nullopt;
    PartyStatement st;
    st.party_id = party_id;
    st.name = p.value(0).toString();
    // Debit-positive: a supplier's stored opening is a credit.
    st.opening = customer(type) ? p.value(1).toDouble() : -p.value(1).toDouble();
    p.finish();

    std::vector<ReadEntry> read;
    const auto& sources = ledger_sources(type);
    for (size_t i = 0; i < sources.size(); ++i) read_source(s, sources[i], int(i), company_id, party_id, period, st, read);
    // By time, then type text; equal ones in reading order (by source, then by record).
    std::sort(read.begin(), read.end(), [](const ReadEntry& x, const ReadEntry& y) {
        if (x.e.date != y.e.date) return x.e.date < y.e.date;
        if (x.e.type != y.e.type) return x.e.type < y.e.type;
        return x.source != y.source ? x.source < y.source : x.id < y.id;
    });
    st.entries.reserve(read.size());
    for (ReadEntry& x : read) st.entries.push_back(std::move(x.e));
    return st;
}

QString ledger_title(PartyType type) { return customer(type) ? QStringLiteral("Customer Ledger") : QStringLiteral("Supplier Ledger"); }

QString ledger_file_name(PartyType type, const QString& party_name, const QDate& today) {
    const QString name = party_name.isEmpty() ? QStringLiteral("party") : QString(party_name).replace(QLatin1Char(' '), QLatin1Char('_'));
    return dated_file_name((customer(type) ? QStringLiteral("customer_ledger_") : QStringLiteral("supplier_ledger_")) + name, today);
}

ReportSheet party_ledger_sheet(const PartyStatement& st, PartyType type, const Period& period, const QDateTime& generated) {
    const StatementLayout layout{QStringLiteral("Ledger"),
                                 ledger_title(type) + QStringLiteral(" \u2014 ") + st.name,
                                 {QStringLiteral("Date"), QStringLiteral("Voucher Type"), QStringLiteral("Voucher No."),
                                  QStringLiteral("Particulars"), QStringLiteral("Debit"), QStringLiteral("Credit"),
                                  QStringLiteral("Balance")},
                                 GREEN,
                                 false,
                                 {11, 18, 14, 28, 14, 14, 14}};
    return statement_sheet(layout, st.opening, st.entries, period, generated);
}

}  // namespace orva::reports
