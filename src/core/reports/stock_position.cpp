#include "core/reports/stock_position.h"

#include "core/common/money.h"
#include "core/db/database.h"
#include "core/db/doc_kinds.h"
#include "core/db/table.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orva::reports {
namespace {

using database::Session;
using doc_kinds::DocKind;
using doc_kinds::LineTable;
using doc_kinds::StockEffect;

// The report's column for the lines of a table that move stock in this direction: 0 purchases,
// 1 sales, 2 taken back on credit notes, 3 returned on debit notes; -1 for a kind it has no column for.
int column_of(const LineTable& t, int sign) {
    const StockEffect effect = sign > 0 ? StockEffect::Adds : StockEffect::Takes;
    for (const DocKind& k : doc_kinds::all()) {
        if (k.lines != t.lines || k.stock != effect) continue;
        switch (k.kind) {
            case doc_kinds::Kind::PurchaseInvoice: return 0;
            case doc_kinds::Kind::SalesInvoice: return 1;
            case doc_kinds::Kind::CreditNoteProducts: return 2;
            case doc_kinds::Kind::DebitNoteProducts: return 3;
            default: return -1;
        }
    }
    return -1;
}

QString header_date(const LineTable& t) {
    for (const DocKind& k : doc_kinds::all())
        if (k.header == t.header && !k.date.isEmpty()) return k.date;
    return {};
}

// Small numbers by record id: a plain table when the ids lie close together (the usual case), a hash
// otherwise; `missing` for an id it was not given.
class IdTable {
public:
    IdTable(const std::vector<std::pair<qint64, int>>& entries, int missing) : missing_(missing) {
        if (entries.empty()) return;
        const auto [lo, hi] = std::minmax_element(entries.begin(), entries.end());
        base_ = lo->first;
        dense_ = hi->first - lo->first < qint64(entries.size()) * 16 + 4096;
        if (dense_) table_.assign(size_t(hi->first - lo->first + 1), missing);
        for (const auto& [id, value] : entries) {
            if (dense_) table_[size_t(id - base_)] = value;
            else hash_.insert(id, value);
        }
    }
    int of(qint64 id) const {
        if (!dense_) return hash_.value(id, missing_);
        const qint64 at = id - base_;
        return at >= 0 && at < qint64(table_.size()) ? table_[size_t(at)] : missing_;
    }

private:
    int missing_;
    qint64 base_ = 0;
    bool dense_ = false;
    std::vector<int> table_;
    QHash<qint64, int> hash_;
};

// The company's products by id, each with its place in the rows (-1 for any other id).
IdTable product_index(const std::vector<StockRow>& rows) {
    std::vector<std::pair<qint64, int>> entries;
    entries.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) entries.emplace_back(rows[i].product_id, int(i));
    return IdTable(entries, -1);
}

// The company's documents of one table dated before the bound, each with the direction its lines
// move stock (+1 or -1); 0 for any other header.
IdTable header_signs(Session& s, const LineTable& t, qint64 company_id, const QString& end) {
    std::vector<std::pair<qint64, int>> signs;
    database::for_each_row(s, QStringLiteral("h.id, %1").arg(t.stock_sign),
                           QStringLiteral("FROM \"%1\" h WHERE h.company_id = ? AND h.%2 < ?").arg(t.header, header_date(t)),
                           {company_id, end}, [&](const database::RowView& r) { signs.emplace_back(r.integer(0), int(r.integer(1))); });
    return IdTable(signs, 0);
}

// Line columns handed to each_line()'s receiver.
enum LineColumn { PARENT = 0, PRODUCT = 1, UNIT = 2, QTY = 3, BATCH = 4 };

// Hands every line of the company's documents of one table dated before the bound to `line`, with
// its direction (+1 or -1); with `batches` the line's batch number ("" for none) comes too. The
// company's headers are read first, then the line table alone in record order (NOT INDEXED: one
// document's lines lie together, so a header is looked up once per document), so the pass costs about
// what a plain scan of the line table costs; SQLite would sort every line for a GROUP BY, so the lines
// are summed in memory instead. `where` narrows the lines further.
template <class Line>
void each_line(Session& s, const LineTable& t, qint64 company_id, const QString& end, bool batches, const QString& where,
               const QVariantList& params, Line&& line) {
    const IdTable signs = header_signs(s, t, company_id, end);
    qint64 last_parent = std::numeric_limits<qint64>::min();
    int sign = 0;
    database::for_each_row(
        s,
        QStringLiteral("li.%1, li.product_id, li.unit_id, li.quantity%2")
            .arg(t.parent, batches ? QStringLiteral(", li.batch_number") : QString()),
        QStringLiteral("FROM \"%1\" li NOT INDEXED %2").arg(t.lines, where), params, [&](const database::RowView& l) {
            if (l.integer(PARENT) != last_parent) {
                last_parent = l.integer(PARENT);
                sign = signs.of(last_parent);
            }
            if (sign != 0) line(l, sign);
        });
}

QString day_or_dash(const database::RowView& r, int column) {
    const QDate day = r.is_null(column) ? QDate() : day_from_text(r.text(column));
    return day.isValid() ? day_text(day) : EM_DASH;
}

// The company's products in name order with their masters' names and their opening stock (counted in
// a chosen warehouse only for the products kept there); the moves are added later.
std::vector<StockRow> read_products(Session& s, qint64 company_id, const StockQuery& query) {
    std::vector<StockRow> products;
    // Names from the company's own masters; BINARY order on the stored UTF-8 is code-point order.
    QSqlQuery p = s.exec(QStringLiteral("SELECT p.id, p.name, p.code, p.category_id, p.warehouse_id, "
                                        "COALESCE(p.opening_stock_qty, 0), c.name, u.name, w.name FROM product p "
                                        "LEFT JOIN category c ON c.id = p.category_id AND c.company_id = p.company_id "
                                        "LEFT JOIN unit u ON u.id = p.base_unit_id AND u.company_id = p.company_id "
                                        "LEFT JOIN warehouse w ON w.id = p.warehouse_id AND w.company_id = p.company_id "
                                        "WHERE p.company_id = ? ORDER BY p.name, p.id"),
                         {company_id});
    auto name = [](const QVariant& v) { return v.isNull() ? EM_DASH : v.toString(); };
    while (p.next()) {
        StockRow r;
        r.product_id = p.value(0).toLongLong();
        r.name = p.value(1).toString();
        r.code = p.value(2).toString();
        if (!p.value(3).isNull()) r.cat_id = p.value(3).toLongLong();
        const bool held_here = !query.warehouse_id || (!p.value(4).isNull() && p.value(4).toLongLong() == *query.warehouse_id);
        r.opening = held_here ? p.value(5).toDouble() : 0.0;
        r.category = name(p.value(6));
        r.unit = name(p.value(7));
        r.warehouse = name(p.value(8));
        r.lu_name = r.unit;
        products.push_back(r);
    }
    return products;
}

// A product's sums and its first two further units share one cache line, since the lines visit the
// products in no order; further units beyond two are looked up aside.
struct alignas(64) Slot {
    std::array<double, 4> sums{};
    std::array<qint64, 2> unit{-1, -1};
    std::array<double, 2> rate{1.0, 1.0};
    std::vector<std::pair<qint64, double>>* more = nullptr;
};

// One slot per product, in the products' order, and the further units beyond two that the slots point to.
struct ProductSlots {
    std::vector<Slot> of;
    std::vector<std::unique_ptr<std::vector<std::pair<qint64, double>>>> more_units;

    // Of two rows for one unit the later counts.
    void keep_rate(Slot& sl, qint64 unit, double rate) {
        if (sl.unit[0] == unit || sl.unit[0] < 0) {
            sl.unit[0] = unit;
            sl.rate[0] = rate;
        } else if (sl.unit[1] == unit || sl.unit[1] < 0) {
            sl.unit[1] = unit;
            sl.rate[1] = rate;
        } else {
            if (!sl.more) sl.more = more_units.emplace_back(std::make_unique<std::vector<std::pair<qint64, double>>>()).get();
            auto same = std::find_if(sl.more->begin(), sl.more->end(), [&](const auto& u) { return u.first == unit; });
            if (same != sl.more->end()) same->second = rate;
            else sl.more->emplace_back(unit, rate);
        }
    }
};

// Every further-unit row of the company's products, whatever company the row itself names. Each
// product's largest unit, the first row of the highest rate, goes to its row.
ProductSlots read_further_units(Session& s, qint64 company_id, const IdTable& index, std::vector<StockRow>& products) {
    ProductSlots per_product;
    per_product.of.resize(products.size());
    QSqlQuery m = s.exec(QStringLiteral("SELECT m.product_id, m.unit_id, COALESCE(m.conversion_rate, 1.0), u.name "
                                        "FROM productmultiunit m JOIN product p ON p.id = m.product_id AND p.company_id = ? "
                                        "LEFT JOIN unit u ON u.id = m.unit_id AND u.company_id = p.company_id ORDER BY m.id"),
                         {company_id});
    std::vector<bool> has_further(products.size(), false);
    while (m.next()) {
        const int at = index.of(m.value(0).toLongLong());
        if (at < 0) continue;
        const double rate = m.value(2).toDouble();
        per_product.keep_rate(per_product.of[size_t(at)], m.value(1).toLongLong(), rate);
        StockRow& r = products[size_t(at)];
        if (!has_further[size_t(at)] || rate > r.lu_rate) {
            r.lu_rate = rate;
            r.lu_name = m.value(3).isNull() ? QString() : m.value(3).toString();
            has_further[size_t(at)] = true;
        }
    }
    return per_product;
}

// A line in a unit without a further-unit row counts one for one.
double base_qty(const Slot& sl, qint64 unit, double qty) {
    if (unit == sl.unit[0]) return qty * sl.rate[0];
    if (unit == sl.unit[1]) return qty * sl.rate[1];
    if (sl.more)
        for (const auto& [u, rate] : *sl.more)
            if (u == unit) return qty * rate;
    return qty;
}

// Adds every stock line dated before `end` (in the chosen warehouse, if any) to its product's column.
void add_stock_lines(Session& s, qint64 company_id, const QString& end, const StockQuery& query, const IdTable& index,
                     std::vector<Slot>& per_product) {
    QString where;
    QVariantList params;
    if (query.warehouse_id) {
        where = QStringLiteral("WHERE li.warehouse_id = ?");
        params << *query.warehouse_id;
    }
    for (const LineTable& t : doc_kinds::stock_line_tables()) {
        const int adds = column_of(t, 1), takes = column_of(t, -1);
        each_line(s, t, company_id, end, false, where, params, [&](const database::RowView& l, int sign) {
            const int at = index.of(l.integer(PRODUCT));
            if (at < 0) return;  // a line naming another company's product
            const int col = sign > 0 ? adds : takes;
            Slot& sl = per_product[size_t(at)];
            if (col >= 0) sl.sums[size_t(col)] += base_qty(sl, l.integer(UNIT), l.real(QTY));
        });
    }
}

std::vector<StockRow> with_sums(std::vector<StockRow> products, const std::vector<Slot>& per_product) {
    for (size_t i = 0; i < products.size(); ++i) {
        StockRow& r = products[i];
        r.purchase = per_product[i].sums[0];
        r.sales = per_product[i].sums[1];
        r.cn_in = per_product[i].sums[2];
        r.dn_out = per_product[i].sums[3];
        r.closing = r.opening + r.purchase + r.cn_in - r.sales - r.dn_out;
    }
    return products;
}

struct Batch {
    QString mfg = EM_DASH, expiry = EM_DASH;
    qint64 record = 0;  // the batch record whose dates these are; of two for one batch the later counts
    double purchase = 0.0, sales = 0.0;
    bool named = false;  // a line or a record names it
};

// The batches of the company's products by the product's place and the batch number's UTF-8 bytes,
// "—" standing for none. Most lines name no batch: those find their product's one directly, the
// others a hash of place and number, which a line reaches without a copy of its number.
class Batches {
public:
    explicit Batches(size_t products) : unnumbered_(products) {}

    Batch& of(int at, std::string_view number) {
        if (number.empty() || number == dash()) {
            Batch& b = unnumbered_[size_t(at)];
            b.named = true;
            return b;
        }
        key_.assign(reinterpret_cast<const char*>(&at), sizeof at);
        key_.append(number);
        return numbered_[key_];
    }
    // Hands each batch to `batch` as its product's place, its number's bytes and its figures.
    template <class F>
    void each(F&& batch) const {
        for (size_t at = 0; at < unnumbered_.size(); ++at)
            if (unnumbered_[at].named) batch(int(at), dash(), unnumbered_[at]);
        for (const auto& [key, b] : numbered_) {
            int at = 0;
            std::memcpy(&at, key.data(), sizeof at);
            batch(at, std::string_view(key).substr(sizeof at), b);
        }
    }

private:
    static std::string_view dash() {
        static const QByteArray bytes = EM_DASH.toUtf8();
        return {bytes.constData(), size_t(bytes.size())};
    }
    std::vector<Batch> unnumbered_;
    std::unordered_map<std::string, Batch> numbered_;
    std::string key_;
};

void read_batch_records(Session& s, qint64 company_id, const IdTable& index, Batches& batches) {
    database::for_each_row(s, QStringLiteral("product_id, batch_number, mfg_date, expiry_date, id"),
                           QStringLiteral("FROM productbatch WHERE company_id = ?"), {company_id},
                           [&](const database::RowView& r) {
                               const int at = index.of(r.integer(0));
                               if (at < 0) return;
                               Batch& b = batches.of(at, r.utf8(1));
                               if (r.integer(4) < b.record) return;
                               b.record = r.integer(4);
                               b.mfg = day_or_dash(r, 2);
                               b.expiry = day_or_dash(r, 3);
                           });
}

// Adds the purchase and sales lines dated before `end` to their batches.
void add_batch_lines(Session& s, qint64 company_id, const QString& end, const IdTable& index,
                     const std::vector<Slot>& per_product, Batches& batches) {
    for (const LineTable& t : doc_kinds::batch_line_tables()) {
        const bool adds = column_of(t, 1) == 0, takes = column_of(t, -1) == 1;
        each_line(s, t, company_id, end, true, {}, {}, [&](const database::RowView& l, int sign) {
            const int at = index.of(l.integer(PRODUCT));
            if (at < 0) return;
            const bool in = sign > 0;
            if (in ? !adds : !takes) return;
            Batch& b = batches.of(at, l.utf8(BATCH));
            (in ? b.purchase : b.sales) += base_qty(per_product[size_t(at)], l.integer(UNIT), l.real(QTY));
        });
    }
}

// One row per batch, ordered by product id and then the number's UTF-8 bytes, which is code-point order.
std::vector<StockRow> batch_rows(const Batches& batches, const std::vector<StockRow>& products) {
    struct Entry {
        qint64 product_id;
        int at;
        std::string_view number;
        const Batch* batch;
    };
    std::vector<Entry> ordered;
    batches.each([&](int at, std::string_view number, const Batch& b) {
        ordered.push_back({products[size_t(at)].product_id, at, number, &b});
    });
    std::sort(ordered.begin(), ordered.end(), [](const Entry& a, const Entry& b) {
        return a.product_id != b.product_id ? a.product_id < b.product_id : a.number < b.number;
    });
    std::vector<StockRow> rows;
    rows.reserve(ordered.size());
    for (const Entry& e : ordered) {
        StockRow r = products[size_t(e.at)];
        const Batch& b = *e.batch;
        r.is_batch = true;
        r.batch_no = QString::fromUtf8(e.number.data(), qsizetype(e.number.size()));
        r.mfg_date = b.mfg;
        r.expiry_date = b.expiry;
        r.opening = r.cn_in = r.dn_out = 0.0;
        r.purchase = b.purchase;
        r.sales = b.sales;
        r.closing = b.purchase - b.sales;
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace

std::vector<StockRow> stock_position(qint64 company_id, const StockQuery& query) {
    Session s(Session::Access::Read);
    std::vector<StockRow> products = read_products(s, company_id, query);
    const IdTable index = product_index(products);
    ProductSlots per_product = read_further_units(s, company_id, index, products);
    const QString end = Period::up_to(query.as_of).end();
    if (!query.batches) {
        add_stock_lines(s, company_id, end, query, index, per_product.of);
        return with_sums(std::move(products), per_product.of);
    }
    Batches batches(products.size());
    read_batch_records(s, company_id, index, batches);
    add_batch_lines(s, company_id, end, index, per_product.of, batches);
    return batch_rows(batches, products);
}

std::vector<StockRow> filter_stock(const std::vector<StockRow>& rows, const StockFilter& f) {
    const QString text = f.search.trimmed().toLower();
    std::vector<StockRow> out;
    for (const StockRow& r : rows) {
        if (!text.isEmpty() && !r.name.toLower().contains(text) && !r.code.toLower().contains(text) &&
            !(f.match_batch_number && r.is_batch && r.batch_no.toLower().contains(text)))
            continue;
        if (f.category_id && r.cat_id != f.category_id) continue;
        if (f.show == StockShow::LowStock && !(r.closing <= 0)) continue;
        if (f.show == StockShow::InStock && !(r.closing > 0)) continue;
        if (f.in_stock_only && !(r.closing > 0)) continue;
        out.push_back(r);
    }
    return out;
}

double shown_quantity(const StockRow& row, double base_qty, bool largest) {
    if (!largest) return base_qty;
    return base_qty / (row.lu_rate > 0 ? row.lu_rate : 1.0);
}

QString stock_status(const std::vector<StockRow>& rows) {
    double closing = 0.0;
    for (const StockRow& r : rows) closing += r.closing;
    return QStringLiteral("%1 product(s)   |   Total Closing Stock Value: %2 (in respective base units)")
        .arg(rows.size())
        .arg(fmt_dash(closing));
}

bool warehouses_enabled(qint64 company_id) {
    Session s(Session::Access::Read);
    const auto settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    return settings && settings->warehouse_enabled;
}

std::vector<Choice> active_warehouses(qint64 company_id) {
    return read_choices(QStringLiteral("SELECT id, name FROM warehouse WHERE company_id = ? AND is_active = 1 ORDER BY id"),
                        {company_id});
}

std::vector<Choice> stock_categories(qint64 company_id) {
    return read_choices(QStringLiteral("SELECT id, name FROM category WHERE company_id = ? ORDER BY name, id"), {company_id});
}

std::vector<ReportSheet> stock_position_sheets(const std::vector<StockRow>& rows, bool largest, bool warehouse_column,
                                               const QDate& as_of, const QDateTime& generated) {
    const QString quantity_format = QStringLiteral("#,##0.00##");
    QStringList titles = {QStringLiteral("Product"), QStringLiteral("Code"), QStringLiteral("Category"),
                          largest ? QStringLiteral("Display Unit") : QStringLiteral("Base Unit")};
    std::vector<double> widths = {32, 12, 18, 14};
    if (warehouse_column) {
        titles << QStringLiteral("Warehouse");
        widths.push_back(14);
    }
    const int first_qty = int(titles.size());
    titles << QStringLiteral("Opening Stock") << QStringLiteral("Purchases") << QStringLiteral("Sales")
           << QStringLiteral("CN (Stock In)") << QStringLiteral("DN (Stock Out)") << QStringLiteral("Closing Stock");
    for (double w : {14, 14, 14, 16, 16, 16}) widths.push_back(w);

    ReportSheet sh(QStringLiteral("Stock Position"));
    for (int c = 0; c < titles.size(); ++c) sh.text(0, c, titles[c], look::header(QStringLiteral("1A237E")));
    sh.row_height(0, 22);
    workbook::Style text = look::text();
    text.left = false;
    text.vcenter = true;
    auto qty_style = [&](const QString& fill, bool bold, const QString& color) {
        workbook::Style st = look::amount(fill, bold, color);
        st.number_format = quantity_format;
        return st;
    };
    auto closing_color = [](double v) {
        return v < 0 ? QStringLiteral("C62828") : v == 0 ? QStringLiteral("888888") : QStringLiteral("1B5E20");
    };
    double totals[6] = {};
    int row = 1;
    for (const StockRow& r : rows) {
        sh.text(row, 0, r.name, text);
        sh.text(row, 1, r.code, text);
        sh.text(row, 2, r.category, text);
        sh.text(row, 3, shown_unit(r, largest), text);
        if (warehouse_column) sh.text(row, 4, r.warehouse, text);
        const double base[6] = {r.opening, r.purchase, r.sales, r.cn_in, r.dn_out, r.closing};
        for (int i = 0; i < 6; ++i) {
            const double v = round_to(shown_quantity(r, base[i], largest), 4);
            const bool closing = i == 5;
            sh.number(row, first_qty + i, v, closing ? qty_style({}, true, closing_color(v)) : qty_style({}, false, {}));
            // Largest units add what the sheet shows; base units add the figures themselves.
            totals[i] += largest ? v : base[i];
        }
        sh.row_height(row, 18);
        ++row;
    }
    const QString fill = QStringLiteral("E8EAF6");
    sh.text(row, 0, QStringLiteral("TOTAL"), look::text(fill, true));
    for (int c = 1; c < first_qty; ++c) sh.blank(row, c, look::text(fill, true));
    for (int i = 0; i < 6; ++i) sh.number(row, first_qty + i, totals[i], qty_style(fill, true, {}));
    sh.column_widths(widths);
    sh.freeze(1, 0);

    const ReportSheet info = info_sheet(
        QStringLiteral("Stock Position Summary"),
        {QStringLiteral("Generated: ") + generated_text(generated), QStringLiteral("As of Date: ") + day_text(as_of),
         largest ? QStringLiteral("Quantities shown in: Largest Unit per product") : QStringLiteral("Quantities shown in: Base Unit"),
         QStringLiteral("Products shown: ") + QString::number(rows.size())});
    return {sh, info};
}

}  // namespace orva::reports
