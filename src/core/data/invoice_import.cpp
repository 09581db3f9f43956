/*
 * Turns workbook rows into stored sales invoices, and previews that result without writing
 * anything. Rows are grouped by invoice number. For a group, match() finds the customer, products
 * and units, then write() prices the lines, takes over or starts the invoice, and saves header and
 * lines through the trade document steps. One InvoiceImport serves the whole run, sharing its
 * lookups and prepared statements between invoices. Invoice-wide values such as customer, dates,
 * paid amount and status come from a group's first row. An invoice that cannot be taken is refused
 * by throwing RowRefused.
 */
#include "core/data/invoice_import.h"

#include "core/access/guard.h"
#include "core/catalog/workbook.h"
#include "core/common/bounds.h"
#include "core/common/clock.h"
#include "core/common/india_states.h"
#include "core/common/money.h"
#include "core/data/product_import.h"
#include "core/sales/line_math.h"
#include "core/trade/document_save.h"

#include <QRegularExpression>
#include <algorithm>
#include <memory>

namespace orva::imports {

using database::first;

// Maps the headings a sheet may use to the field names the rest of the import reads as rec["..."],
// so a field renamed here must be renamed at its readers too. Several headings may lead to one
// field: "qty" and "quantity" both fill qty. Note that "discount" is the percentage on a line,
// while "invoice discount" is an amount on the whole invoice.
const Layout& invoice_layout() {
    static const Layout l{{{"date", "date"},
                           {"invoice date", "date"},
                           {"due date", "due_date"},
                           {"payment due", "due_date"},
                           {"invoice no", "invoice_number"},
                           {"invoice no.", "invoice_number"},
                           {"invoice number", "invoice_number"},
                           {"invoice no./txn no.", "invoice_number"},
                           {"invoice no / txn no", "invoice_number"},
                           {"txn no", "invoice_number"},
                           {"party name", "party_name"},
                           {"customer name", "party_name"},
                           {"customer", "party_name"},
                           {"party", "party_name"},
                           {"paid", "paid_amount"},
                           {"paid amount", "paid_amount"},
                           {"amount paid", "paid_amount"},
                           {"received", "paid_amount"},
                           {"invoice discount", "manual_discount"},
                           {"manual discount", "manual_discount"},
                           {"previous balance", "previous_balance"},
                           {"prev balance", "previous_balance"},
                           {"additional charges", "additional_charges"},
                           {"other charges", "additional_charges"},
                           {"status", "status"},
                           {"item name", "item_name"},
                           {"product name", "item_name"},
                           {"product", "item_name"},
                           {"item code", "item_code"},
                           {"product code", "item_code"},
                           {"unit", "unit"},
                           {"unit name", "unit"},
                           {"uom", "unit"},
                           {"qty", "qty"},
                           {"quantity", "qty"},
                           {"rate", "rate"},
                           {"price", "rate"},
                           {"rate (incl. gst)", "rate"},
                           {"tax", "tax_pct"},
                           {"tax percentage", "tax_pct"},
                           {"tax %", "tax_pct"},
                           {"gst", "tax_pct"},
                           {"gst %", "tax_pct"},
                           {"discount", "discount_pct"},
                           {"discount %", "discount_pct"},
                           {"scheme disc %", "scheme_disc_pct"},
                           {"scheme discount %", "scheme_disc_pct"},
                           {"scheme flat", "scheme_flat_amt"},
                           {"scheme flat amt", "scheme_flat_amt"},
                           {"scheme flat amount", "scheme_flat_amt"}},
                          true,
                          {QStringLiteral("invoice_number"), QStringLiteral("party_name")},
                          false};
    return l;
}

QDateTime parse_date(const QVariant& value, const QDateTime& fallback) {
    if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid()) return value.toDateTime();
    // A cell that is neither a date-time nor text gives the fallback: a plain number such as 44503
    // is not read as a day count.
    if (is_blank(value) || value.typeId() != QMetaType::QString) return fallback;
    struct Form {
        QRegularExpression re;
        int d, m, y;  // capture of each part
        bool two_digit_year;
    };
    // The patterns are anchored at both ends and differ in separator or digit counts, so a text
    // fits at most one of them. Day comes before month unless the year leads: "03/11/2021" is 3
    // November. The list is static because compiling the expressions for every cell would be
    // costly.
    static const std::vector<Form> forms = {
        {QRegularExpression(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)")), 1, 2, 3, false},
        {QRegularExpression(QStringLiteral(R"(^(\d{1,2})-(\d{1,2})-(\d{4})$)")), 1, 2, 3, false},
        {QRegularExpression(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})$)")), 3, 2, 1, false},
        {QRegularExpression(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{2})$)")), 1, 2, 3, true},
        {QRegularExpression(QStringLiteral(R"(^(\d{1,2})-(\d{1,2})-(\d{2})$)")), 1, 2, 3, true},
    };
    const QString t = value.toString().trimmed();
    for (const auto& f : forms) {
        const auto m = f.re.match(t);
        if (!m.hasMatch()) continue;
        int y = m.captured(f.y).toInt();
        // Two-digit years 00 to 68 fall in 2000 to 2068 and 69 to 99 in 1969 to 1999: "21" becomes
        // 2021 and "75" becomes 1975.
        if (f.two_digit_year) y += y <= 68 ? 2000 : 1900;
        const QDate d(y, m.captured(f.m).toInt(), m.captured(f.d).toInt());
        // A text of the right shape may still name no real day. "31/02/2021" fits the first form,
        // fails here, fits no later form and ends as the fallback.
        if (d.isValid()) return QDateTime(d, QTime(0, 0));
    }
    return fallback;
}

namespace {

// Matches the trimmed name within the company. In SQLite the unary plus on company_id leaves the
// comparison's meaning alone but keeps that column from being used for an index, which steers the
// lookup to the name. The other lookups here do the same.
std::optional<Customer> find_party(Session& s, qint64 company_id, const Record& rec) {
    return first<Customer>(s, QStringLiteral("name = ? AND +company_id = ?"), {trimmed_text(rec["party_name"]), company_id});
}

// The item code is tried first and the name second, so a row whose code matches nothing is still
// found by its name. With both cells empty the result is nullopt, without a query for a product of
// empty name.
std::optional<Product> find_product(Session& s, qint64 company_id, const Record& rec) {
    const QString code = trimmed_text(rec["item_code"]);
    if (!code.isEmpty())
        if (auto p = first<Product>(s, QStringLiteral("code = ? AND +company_id = ?"), {code, company_id})) return p;
    const QString name = trimmed_text(rec["item_name"]);
    if (name.isEmpty()) return std::nullopt;
    return first<Product>(s, QStringLiteral("name = ? AND +company_id = ?"), {name, company_id});
}

// The product as refusal messages show it: the name cell, or the code cell when there is no name.
QString item_text(const Record& rec) {
    const QString name = trimmed_text(rec["item_name"]);
    return name.isEmpty() ? trimmed_text(rec["item_code"]) : name;
}

// The line's unit when the product sells in it: its base unit or one of its further units, by exact
// name. A product that keeps no units takes any unit of the company. An empty cell is the base unit.
// nullopt with *known false: the unit is not one of the product's.
struct UnitChoice {
    bool ok = true;
    Id unit_id;        // null: to be made (a name the company lacks, or "PCS")
    QString new_name;  // the name to make when unit_id is null
};
// Works out the unit without writing anything, so the preview can call it too. A unit that has to
// be made comes back as ok with a null unit_id and its name in new_name, and match_line() makes
// it. Callers must test ok before they look at the other two fields.
UnitChoice unit_for(Session& s, qint64 company_id, const Product& p, const Record& rec) {
    const QString name = trimmed_text(rec["unit"]);
    // An empty cell tries three things in turn: the product's base unit, the company's unit named
    // PCS, and last a request to make PCS.
    if (name.isEmpty()) {
        if (p.base_unit_id) return {true, p.base_unit_id, {}};
        if (auto u = first<orva::Unit>(s, QStringLiteral("name = 'PCS' AND +company_id = ?"), {company_id})) return {true, u->id, {}};
        return {true, std::nullopt, QStringLiteral("PCS")};
    }
    std::vector<qint64> own;
    if (p.base_unit_id) own.push_back(*p.base_unit_id);
    for (const auto& mu : database::select<ProductMultiUnit>(s, QStringLiteral("product_id = ?"), {*p.id}))
        own.push_back(mu.unit_id);
    if (own.empty()) {
        if (auto u = first<orva::Unit>(s, QStringLiteral("name = ? AND +company_id = ?"), {name, company_id})) return {true, u->id, {}};
        return {true, std::nullopt, name};
    }
    // The name is compared with the product's own units, not with all units of the company. If a
    // product has PCS and BOX, a cell of "MTR" fails even where the company has a unit MTR, and so
    // does "box", as the comparison minds case.
    for (const qint64 id : own) {
        auto u = database::get<orva::Unit>(s, id);
        if (u && u->name == name) return {true, id, {}};
    }
    return {false, std::nullopt, {}};
}

// Gives the reason a stored invoice must stay as it is, or an empty text when it may be replaced.
// The preview and the import both ask here, so they agree on what is replaceable. One filled
// e-invoice or e-way bill field, number or date, is enough to refuse.
QString replace_refusal(const Invoice& inv) {
    if (inv.source != IMPORTED_SOURCE)
        return QStringLiteral("Invoice %1 was made in the program, not imported, and is not replaced.").arg(inv.invoice_number);
    auto has = [](const QString& t) { return !t.trimmed().isEmpty(); };
    if (has(inv.einvoice_irn) || has(inv.einvoice_ack_no) || has(inv.eway_bill_no) || inv.einvoice_ack_date.isValid() ||
        inv.eway_bill_date.isValid())
        return QStringLiteral("Invoice %1 carries e-invoice or e-way bill details and is not replaced.").arg(inv.invoice_number);
    return {};
}

std::optional<Invoice> invoice_numbered(Session& s, qint64 company_id, const QString& number) {
    return first<Invoice>(s, QStringLiteral("invoice_number = ? AND +company_id = ?"), {number, company_id});
}

// An empty code means the state is not known, either because the company is not found or because
// its state gives no code. write() then treats the sale as within the state.
QString company_state_code(Session& s, qint64 company_id) {
    const auto c = database::get<Company>(s, company_id);
    return c ? state_code_for(c->state.trimmed()).trimmed() : QString();
}

}  // namespace

Preview preview_invoices(qint64 company_id, const Records& records) {
    Session s;
    Preview out;
    out.rows.reserve(records.size());
    // The verdict on a number is reached at its first row with a known party, product and unit,
    // and later rows reuse it. That saves a query per row and counts the invoice once: two good
    // rows of a new invoice 95 add 1 to creates, not 2.
    QHash<QString, Mark> decided;
    const QDateTime now = clock::now_local();
    for (const Record rec : records) {
        PreviewRow row;
        const auto party = find_party(s, company_id, rec);
        const auto product = find_product(s, company_id, rec);
        const QString number = trimmed_text(rec["invoice_number"]);
        if (!party || !product) {
            row.mark = Mark::Skip;
            row.action = !party && !product ? QStringLiteral("SKIP (Party & Product Missing)")
                         : !party           ? QStringLiteral("SKIP (Party Missing)")
                                            : QStringLiteral("SKIP (Product Missing)");
        } else if (!unit_for(s, company_id, *product, rec).ok) {
            row.mark = Mark::Skip;
            row.action = QStringLiteral("SKIP (Unit Not of Product)");
        } else {
            if (!decided.contains(number)) {
                const auto existing = invoice_numbered(s, company_id, number);
                Mark m = existing ? Mark::Update : Mark::Create;
                if (existing && !replace_refusal(*existing).isEmpty()) m = Mark::Skip;
                decided.insert(number, m);
                if (m == Mark::Update) ++out.updates;
                if (m == Mark::Create) ++out.creates;
            }
            row.mark = decided.value(number);
            row.action = row.mark == Mark::Update   ? QStringLiteral("UPDATE")
                         : row.mark == Mark::Create ? QStringLiteral("CREATE")
                                                    : QStringLiteral("SKIP (Not Replaceable)");
        }
        // Counted per row, unlike creates and updates: a stored invoice that may not be replaced
        // adds one skip for each of its rows.
        if (row.mark == Mark::Skip) ++out.skips;
        const QDateTime date = parse_date(rec["date"], now);
        row.date = date.date();
        // The due date falls back to the invoice date, which itself falls back to the time the
        // preview began. A row with both cells blank therefore shows today twice.
        row.due_date = parse_date(rec["due_date"], date).date();
        out.rows.push_back(row);
    }
    return out;
}

namespace {

// Invoices in the order their numbers first appear, each with its records in file order: the
// records' indices sorted by invoice, so that a million lines cost a few bytes each.
class InvoiceGroups {
public:
    // A counting sort that keeps file order within an invoice. For the numbers 95, 96, 95 the
    // groups are 0, 1, 0; the counts, stored one place to the right, are 0, 2, 1; their running
    // sums give starts_ 0, 2, 3; and order_ becomes 0, 2, 1. Invoice 95 thus owns records 0 and 2.
    // The records are held by reference and must outlive this object.
    explicit InvoiceGroups(const Records& records) : records_(records) {
        std::vector<quint32> group_of = groups_by_number(records);
        for (const quint32 g : group_of) ++starts_[g + 1];
        for (size_t g = 1; g < starts_.size(); ++g) starts_[g] += starts_[g - 1];
        order_.resize(records.size());
        // A working copy of the start positions that moves forward as records are placed; starts_
        // itself must stay unchanged, as lines() reads its ranges from it.
        std::vector<quint32> next(starts_.begin(), starts_.end() - 1);
        for (size_t i = 0; i < records.size(); ++i) order_[next[group_of[i]]++] = quint32(i);
    }
    int count() const { return int(starts_.size()) - 1; }
    std::vector<Record> lines(int g) const {
        std::vector<Record> out;
        for (quint32 k = starts_[size_t(g)]; k < starts_[size_t(g) + 1]; ++k) out.push_back(records_[order_[k]]);
        return out;
    }

private:
    // Each record's invoice, numbered in the order the invoices first appear; sizes starts_ to match.
    std::vector<quint32> groups_by_number(const Records& records) {
        std::vector<quint32> group_of(records.size());
        QHash<QString, quint32> at;
        for (size_t i = 0; i < records.size(); ++i) {
            const QString number = trimmed_text(records[i]["invoice_number"]);
            auto it = at.constFind(number);
            // The new group's number is the map's size before the insertion, so numbers run 0, 1,
            // 2 without gaps. The constructor needs that, since it uses them as indices into
            // starts_.
            if (it == at.cend()) it = at.insert(number, quint32(at.size()));
            group_of[i] = it.value();
        }
        // One slot more than there are invoices: the last holds the end of the last range, and
        // count() is the size less one. With no records this leaves a single 0 and a count of 0.
        starts_.assign(size_t(at.size()) + 1, 0);
        return group_of;
    }

    const Records& records_;
    std::vector<quint32> starts_;  // invoice g holds order_[starts_[g] .. starts_[g + 1])
    std::vector<quint32> order_;
};

// lines holds at least one record, because a group exists only where a record named it. match()
// and write() rely on that when they take lines.front().
struct Group {
    QString number;
    std::vector<Record> lines;
};

// What one invoice's records were matched to: the customer, and each line's product and unit.
struct Matched {
    Customer party;
    // products and units run parallel to the invoice's lines: entry k of each belongs to line k.
    // Pricing and the draft index them that way, so match_line() must add to both or throw.
    std::vector<Product> products;
    std::vector<qint64> units;
};

// One invoice's lines worked out, and the check of their figures so far.
struct PricedLines {
    std::vector<sales::LineMoney> money;
    bounds::Check check{QStringLiteral("sheet row")};
};

// A line's tax cell: a number, or text that reads as one; anything else keeps the product's tax.
double tax_of_line(const Record& r, double product_tax) {
    const QVariant tv = r["tax_pct"];
    if (is_empty(tv)) return product_tax;
    if (tv.typeId() != QMetaType::QString) return number_of(tv, product_tax, QStringLiteral("Tax %"));
    // Text of blanks alone must not count as a tax, whatever parse_number makes of it, hence the
    // second test. For a product taxed at 18, "12" gives 12, "0" gives 0 and "   " gives 18.
    if (const auto n = parse_number(tv.toString()); n && !tv.toString().trimmed().isEmpty()) return *n;
    return product_tax;
}

// Amounts for the whole invoice, read from its first row alone. Sheets tend to repeat them on
// every line, as the sample does: invoice 95 shows 100 paid on both of its rows, and the result is
// 100, not 200.
sales::FooterAmounts footer_of(const Record& head) {
    sales::FooterAmounts footer;
    footer.manual_discount = number_of(head["manual_discount"], 0.0, QStringLiteral("Invoice Discount"));
    footer.previous_balance = number_of(head["previous_balance"], 0.0, QStringLiteral("Previous Balance"));
    footer.additional_charges = number_of(head["additional_charges"], 0.0, QStringLiteral("Additional Charges"));
    footer.paid_amount = number_of(head["paid_amount"], 0.0, QStringLiteral("Paid Amount"));
    return footer;
}

// The sheet's invoices in the trade documents' save path: the sales invoice's tables and steps, the
// number as the sheet gives it, and no counter, stock, warehouse or audit entry.
struct SheetInvoiceKind {
    using Header = Invoice;
    using Item = InvoiceItem;
    static constexpr trade::Fields<Header, Item> fields{&Header::invoice_number, &Header::invoice_date,
                                                        &Header::customer_id, &Item::invoice_id};
    static const trade::KindRules& rules() {
        static const trade::KindRules r(doc_kinds::Kind::SalesInvoice, "import_invoices", "invoices",
                                        QStringLiteral("invoices"), QStringLiteral("Invoice"), QStringLiteral("Invoices"),
                                        QStringLiteral("Customer is required."), QStringLiteral("Invoice not found."),
                                        QStringLiteral("invoice"), numbering::Series{"invoice", "invoice_number"});
        return r;
    }

    // Set, with the dates, by write() before write_header() runs, since fill_header() dereferences
    // it. It points into the group being written and must be set again for the next invoice.
    const Record* head = nullptr;  // the invoice being written: its first record
    QDateTime date, due_date;

    void fill_header(const trade::Run& run, Invoice& inv) const {
        inv.customer_id = run.party_id;
        inv.invoice_date = date;
        inv.due_date = due_date;
        trade::fill_amounts(run, inv);
        const QString status = trimmed_text((*head)["status"]);
        // A blank status is stored as "Created"; any other text is kept as the sheet has it,
        // trimmed but not checked against a list.
        inv.status = is_blank((*head)["status"]) || status.isEmpty() ? QStringLiteral("Created") : status;
        // This mark is what replace_refusal() tests, so without it a later import of the same
        // number would be refused.
        inv.source = IMPORTED_SOURCE;
    }
};

// The draft the steps bound and write: the customer, the dates and each line's worked-out figures.
trade::Draft draft_of(qint64 company_id, const Matched& matched, const PricedLines& priced, const SheetInvoiceKind& kind) {
    trade::Draft d = trade::draft_for(std::nullopt, company_id, matched.party.id, kind.date.date(), QString());
    d.due_date = kind.due_date.date();
    d.lines_without_warehouse = true;
    d.lines.resize(priced.money.size());
    // Line k takes its product, unit and figures from entry k of three parallel vectors. The
    // figures are copied out of priced.money, so the draft must be made before write() moves that
    // vector away.
    for (size_t k = 0; k < priced.money.size(); ++k) {
        d.lines[k].product_id = matched.products[k].id;
        d.lines[k].unit_id = matched.units[k];
        d.lines[k].given = priced.money[k];
    }
    return d;
}

// One run of the import: what stays the same from invoice to invoice (the company's state, the
// clock, the masters looked up, the statements prepared on the run's connection).
class InvoiceImport {
public:
    // Keeps a reference to the user, which must therefore outlive the import. The home state code
    // is passed in ready-made because it is the same for every invoice.
    InvoiceImport(qint64 company_id, const std::optional<User>& user, QString home_code, QDateTime now)
        : company_id_(company_id), user_(user), home_code_(std::move(home_code)), now_(std::move(now)) {}

    // Finds the invoice's customer and each line's product and unit; a unit the company lacks is made.
    void match(Session& s, const Group& invoice, Matched& out) {
        const Record& head = invoice.lines.front();
        const auto party = party_of(s, head);
        if (!party) throw RowRefused(QStringLiteral("Customer '%1' does not exist.").arg(trimmed_text(head["party_name"])));
        out.party = *party;
        for (const Record& line : invoice.lines) match_line(s, line, out);
    }

    void write(Session& s, const Group& invoice, const Matched& matched) {
        const Record& head = invoice.lines.front();
        const QString party_code = padded_state_code(matched.party.state_code);
        // Between states only when both codes are known and differ: 27 against 29 is inter-state,
        // while 27 against an empty code counts as within the state. The result decides how
        // price_lines() splits the tax and what run.intra says.
        const bool inter = !home_code_.isEmpty() && !party_code.isEmpty() && home_code_ != party_code;
        PricedLines priced = price_lines(invoice.lines, matched, inter);
        // For a known number this already deletes the old lines, so the refusals thrown further
        // down count on the step being rolled back as a whole.
        Invoice inv = invoice_to_write(s, invoice.number);
        const sales::FooterAmounts footer = footer_of(head);
        kind_.head = &head;
        kind_.date = parse_date(head["date"], now_);
        // Must follow the line above, as the invoice date is the fallback for a missing due date.
        kind_.due_date = parse_date(head["due_date"], kind_.date);
        const trade::Draft draft = draft_of(company_id_, matched, priced, kind_);
        trade::Run run(s, kind_.rules(), draft, user_);
        run.party_id = *matched.party.id;
        run.intra = !inter;
        // The figures move into the run here. priced.money must not be read after this point, and
        // the totals below are taken from run.money instead; priced.check is untouched and still
        // used.
        run.money = std::move(priced.money);
        run.footer = {footer.manual_discount, footer.previous_balance, footer.additional_charges, 0.0, footer.paid_amount};
        // The import writes no TCS.
        run.totals = sales::document_totals(run.money, footer, false, 0.0);
        // The figures gathered row by row are tested first and the whole document second, both
        // before the header or any new line is written.
        if (const auto& why = priced.check.refusal()) throw RowRefused(*why);
        if (const auto refusal = trade::check_bounds(run)) throw RowRefused(refusal->message);
        trade::write_header(kind_, run, inv);
        // Prepared at the first invoice and kept for the rest, like numbered_, so every session
        // handed to this object must be on the same connection.
        if (!add_line_) add_line_.emplace(s);
        trade::write_lines(kind_, run, *add_line_, trade::read_warehouses(run));
    }

private:
    std::optional<Customer> party_of(Session& s, const Record& head) {
        const QString key = trimmed_text(head["party_name"]);
        // Misses are cached as well, as nullopt, so a customer who does not exist costs one query
        // however many invoices name them.
        if (!party_cache_.contains(key)) party_cache_.insert(key, find_party(s, company_id_, head));
        return party_cache_.value(key);
    }

    void match_line(Session& s, const Record& line, Matched& out) {
        // The zero character keeps code and name apart: without it, code "A1" with name "2B" and
        // code "A12" with name "B" would share one cache entry.
        const QString product_key = trimmed_text(line["item_code"]) + QChar(0) + trimmed_text(line["item_name"]);
        if (!product_cache_.contains(product_key)) product_cache_.insert(product_key, find_product(s, company_id_, line));
        const auto product = product_cache_.value(product_key);
        if (!product) throw RowRefused(QStringLiteral("Product '%1' does not exist.").arg(item_text(line)));
        const QString unit_key = QString::number(*product->id) + QChar(0) + trimmed_text(line["unit"]);
        if (!unit_cache_.contains(unit_key)) unit_cache_.insert(unit_key, unit_for(s, company_id_, *product, line));
        // A copy: a unit made here may yet be rolled back with this invoice.
        UnitChoice u = unit_cache_.value(unit_key);
        if (!u.ok)
            throw RowRefused(QStringLiteral("Row %1: unit '%2' is not a unit of product '%3'.")
                                 .arg(line.row)
                                 .arg(trimmed_text(line["unit"]), item_text(line)));
        // The cache keeps just the wanted name here, never the new id, so each later line with
        // that unit goes through master_named again instead of using an id whose invoice may have
        // been undone.
        if (!u.unit_id) u.unit_id = master_named<orva::Unit>(s, company_id_, u.new_name);
        out.products.push_back(*product);
        out.units.push_back(*u.unit_id);
    }

    // The same arithmetic as an invoice typed on the form, from the sheet's GST-inclusive rates.
    static PricedLines price_lines(const std::vector<Record>& lines, const Matched& matched, bool inter) {
        PricedLines out;
        for (size_t k = 0; k < lines.size(); ++k) {
            const Record& r = lines[k];
            const Product& p = matched.products[k];
            // The middle argument is the default: a row that gives nothing but the item is priced
            // as quantity 1 at the product's sale rate and tax, with no discounts.
            const double qty = number_of(r["qty"], 1.0, QStringLiteral("Qty"));
            const double rate = number_of(r["rate"], p.sale_rate, QStringLiteral("Rate"));
            const double tax = tax_of_line(r, p.tax_percentage);
            const double d = number_of(r["discount_pct"], 0.0, QStringLiteral("Discount %"));
            const double sp = number_of(r["scheme_disc_pct"], 0.0, QStringLiteral("Scheme Disc %"));
            const double sf = number_of(r["scheme_flat_amt"], 0.0, QStringLiteral("Scheme Flat"));
            // Checks are gathered here, with the sheet's row number, and acted on in write(), so
            // pricing itself does not throw on their account.
            out.check.line(qty, rate, d, sp, sf, r.row).percent(QStringLiteral("Tax %"), tax, r.row);
            out.money.push_back(sales::line_money(sales::LineNumbers{qty, rate, d, sp, sf}, tax, !inter));
        }
        return out;
    }

    // The stored invoice of the number, its lines taken out, when an earlier import wrote it; else a new one.
    Invoice invoice_to_write(Session& s, const QString& number) {
        // If several invoices share the number, the one with the lowest id is taken, so repeated
        // imports settle on the same invoice.
        if (!numbered_)
            numbered_.emplace(s, QStringLiteral("SELECT id FROM invoice WHERE invoice_number = ? AND +company_id = ? "
                                                "ORDER BY id LIMIT 1"));
        const QVariant existing_id = numbered_->scalar({number, company_id_});
        const auto existing = existing_id.isNull() ? std::nullopt : database::get<Invoice>(s, existing_id.toLongLong());
        Invoice inv;
        if (existing) {
            if (const QString why = replace_refusal(*existing); !why.isEmpty()) throw RowRefused(why);
            // The copy keeps the stored id and creation time, so the invoice is overwritten in
            // place. Its lines must go first because the new ones are inserted, not matched to old
            // ones: an invoice of 2 lines imported twice would otherwise hold 4.
            inv = *existing;
            database::remove_where<InvoiceItem>(s, QStringLiteral("invoice_id = ?"), {*inv.id});
        } else {
            inv.invoice_number = number;
            inv.company_id = company_id_;
            inv.created_at = now_;
        }
        return inv;
    }

    qint64 company_id_;
    const std::optional<User>& user_;
    QString home_code_;
    QDateTime now_;
    // Products and their units do not change while the invoices are written: each is looked up once.
    QHash<QString, std::optional<Product>> product_cache_;
    QHash<QString, UnitChoice> unit_cache_;
    QHash<QString, std::optional<Customer>> party_cache_;
    std::optional<database::Statement> numbered_;
    std::optional<database::BulkInsert<InvoiceItem>> add_line_;
    SheetInvoiceKind kind_;
};

// Opens its own session, which ends on return, before the run starts its work.
QString home_state_code(qint64 company_id) {
    Session s;
    return company_state_code(s, company_id);
}

}  // namespace

// Checks the permission before anything is grouped or read, and reports a refusal against the
// number of records. After that each invoice becomes one step: prepare fills the match and write
// uses it, so they must run in that order.
InvoiceRun import_invoices(const Records& records, qint64 company_id, const std::optional<User>& user,
                           const Progress& progress) {
    if (auto a = access::guard("import_invoices", user, company_id, "invoices", "import", QStringLiteral("import invoices")); !a)
        return {refused_run(int(records.size()), a.error), {}};
    const InvoiceGroups groups(records);
    InvoiceImport import(company_id, user, home_state_code(company_id), clock::now_local());
    InvoiceRun run;
    run.result = run_units(
        groups.count(),
        [&](int i) {
            // Shared pointers, because the two callbacks outlive this lambda and must see the same
            // objects: what prepare puts into matched is what write reads. The import itself can
            // be captured by reference, as it lives until run_units returns.
            auto invoice = std::make_shared<Group>();
            invoice->lines = groups.lines(i);
            invoice->number = trimmed_text(invoice->lines.front()["invoice_number"]);
            auto matched = std::make_shared<Matched>();
            Step step;
            step.label = QStringLiteral("Invoice %1").arg(invoice->number);
            step.prepare = [&import, invoice, matched](Session& s) { import.match(s, *invoice, *matched); };
            step.write = [&import, invoice, matched](Session& s) { import.write(s, *invoice, *matched); };
            return step;
        },
        progress);
    // Gets the bare number back by cutting off the 8 characters of "Invoice ", so "Invoice 95"
    // gives "95". The prefix here and the one in step.label must stay the same.
    for (const QString& label : run.result.refused_labels) run.skipped_numbers << label.mid(QStringLiteral("Invoice ").size());
    return run;
}

// Apart from case, each heading is one that invoice_layout() knows; keep the two in step. The rows
// show the grouping: two lines make up invoice 95, with its invoice-wide values repeated, and one
// line makes up invoice 96.
bool write_invoice_sample(const QString& path, QString* error) {
    return write_sample_sheet(
        path, QStringLiteral("Invoices Template"),
        {"Date", "Due Date", "Invoice No.", "Party Name", "Paid Amount", "Invoice Discount", "Previous Balance", "Additional Charges",
         "Status", "Item Name", "Item Code", "Unit", "Qty", "Rate", "Tax %", "Discount %", "Scheme Disc %", "Scheme Flat"},
        {{"03/11/2021", "10/11/2021", "95", "Sharma Stores", 100.0, 10.0, 50.0, 15.0, "Created", "Cotton Cloth", "8901234567", "MTR",
          2.0, 150.0, 18.0, 5.0, 2.0, 5.0},
         {"03/11/2021", "10/11/2021", "95", "Sharma Stores", 100.0, 10.0, 50.0, 15.0, "Created", "Steel Bottle", "89012345678", "PCS",
          1.0, 200.0, 12.0, 0.0, 0.0, 0.0},
         {"03/11/2021", "03/11/2021", "96", "Gupta Traders", 0.0, 0.0, 0.0, 0.0, "Created", "Tea Pack", "89087654321", "BOX", 5.0,
          45.0, 18.0, 0.0, 0.0, 0.0}},
        error);
}

}  // namespace orva::imports
