#include "core/stock/batchsystem.h"

#include "core/common/money.h"
#include "core/db/doc_kinds.h"

#include <QPair>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <string>
#include <unordered_map>

namespace orva::batchsystem {
namespace {

using database::Session;

void console_line(const QString& line) {
    std::fprintf(stdout, "%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

QString error_text(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Runs the work in the caller's session, or in one of its own; `own` tells the work whether it may commit.
template <class Work>
auto in_session(Session* caller, Work&& work) {
    if (caller) return work(*caller, false);
    Session own;
    return work(own, true);
}


// A quantity below zero keeps its minus sign however small it is: -0.001 reads "-0.00".
QString two_decimals(double value) {
    const QString text = fixed(value, 2);
    return value < 0.0 && !text.startsWith(u'-') ? u'-' + text : text;
}

// ---- conversion rule

// Base units per unit of one product, from the rows of the company or without a company. Of several
// rows for the same unit the last one counts, in the single-product and all-products figures alike.
using UnitRates = QHash<qint64, double>;
using ProductUnitRates = QHash<QPair<qint64, qint64>, double>;

UnitRates product_rates(Session& s, qint64 product_id, qint64 company_id) {
    UnitRates rates;
    const auto keyed = unit_conversion_rates(s, company_id, {product_id});
    for (auto it = keyed.cbegin(); it != keyed.cend(); ++it) rates.insert(it.key().second, it.value());
    return rates;
}

ProductUnitRates company_rates(Session& s, qint64 company_id) {
    QHash<QPair<qint64, qint64>, QPair<qint64, double>> newest;  // (product, unit) -> (row id, rate)
    database::for_each_row(s, QStringLiteral("id, product_id, unit_id, coalesce(conversion_rate, 1.0)"),
                           QStringLiteral("FROM productmultiunit WHERE company_id = ? OR company_id IS NULL"), {company_id},
                           [&](const database::RowView& r) {
                               auto& slot = newest[{r.integer(1), r.integer(2)}];
                               if (r.integer(0) >= slot.first) slot = {r.integer(0), r.real(3)};
                           });
    ProductUnitRates rates;
    rates.reserve(newest.size());
    for (auto it = newest.cbegin(); it != newest.cend(); ++it) rates.insert(it.key(), it.value().second);
    return rates;
}

// ---- document lines

// The line tables that move stock, with their headers and the direction of their lines, come from
// the table of document kinds.
using doc_kinds::LineTable;

// One product's line quantities in their own units, summed per unit and direction in line order.
// The one-product and the whole-company figures both add these sums up the same way (in unit and
// direction order), so they agree to the last bit.
struct UnitSum {
    qint64 unit;
    int sign;
    double qty;
};
using UnitSums = std::vector<UnitSum>;

void add_line(UnitSums& sums, qint64 unit, int sign, double qty) {
    for (UnitSum& e : sums) {
        if (e.unit == unit && e.sign == sign) {
            e.qty += qty;
            return;
        }
    }
    sums.push_back({unit, sign, qty});
}

template <class Rate>
void add_up(UnitSums sums, Rate&& rate, double& total) {
    std::sort(sums.begin(), sums.end(),
              [](const UnitSum& a, const UnitSum& b) { return a.unit != b.unit ? a.unit < b.unit : a.sign < b.sign; });
    for (const UnitSum& e : sums) total += e.sign * e.qty * rate(e.unit);
}

// The join of a line table "li" to its headers "h" of one company. Where the reading takes nothing
// but the company from the header, the company index answers (its entries hold the header's id)
// and the header rows are never visited: one product's lines lie on headers all over the file.
QString company_header_join(const QString& header, const QString& parent, bool reads_header_row) {
    const QString index = reads_header_row ? QString() : QStringLiteral(" INDEXED BY ix_%1_company_id").arg(header);
    return QStringLiteral("CROSS JOIN \"%1\" h%2 ON h.id = li.%3").arg(header, index, parent);
}

// Sums of one product's lines on the company's documents that pass `filter`. The line table leads the
// join, so the product condition runs on the line table's product index.
UnitSums product_line_sums(Session& s, const LineTable& t, qint64 product_id, qint64 company_id,
                           const QString& filter = {}, const QVariantList& filter_params = {}) {
    // The product index hands the lines over in record order, as the whole-company pass reads them.
    QString from = QStringLiteral("FROM \"%1\" li %2 WHERE li.product_id = ? AND h.company_id = ?")
                       .arg(t.lines, company_header_join(t.header, t.parent, t.stock_sign.contains(QLatin1String("h."))));
    if (!filter.isEmpty()) from += QStringLiteral(" AND ") + filter;
    QVariantList params{product_id, company_id};
    params += filter_params;
    UnitSums sums;
    database::for_each_row(s, QStringLiteral("li.unit_id, %1, li.quantity").arg(t.stock_sign), from, params,
                           [&](const database::RowView& r) {
        add_line(sums, r.integer(0), int(r.integer(1)), r.real(2));
    });
    return sums;
}

// The company's products by id, each with its slot in the whole-company sums: a plain table when the
// ids lie close together (the usual case), a hash otherwise.
class ProductSlots {
public:
    explicit ProductSlots(const std::vector<qint64>& ids) : count_(ids.size()) {
        if (ids.empty()) return;
        const auto [lo, hi] = std::minmax_element(ids.begin(), ids.end());
        base_ = *lo;
        const qint64 span = *hi - *lo + 1;
        dense_ok_ = span <= qint64(ids.size()) * 16 + 4096;
        if (dense_ok_) dense_.assign(size_t(span), -1);
        for (size_t i = 0; i < ids.size(); ++i) {
            if (dense_ok_) dense_[size_t(ids[i] - base_)] = int(i);
            else sparse_.emplace(ids[i], int(i));
        }
    }
    int slot(qint64 id) const {
        if (dense_ok_) {
            const qint64 at = id - base_;
            return at >= 0 && at < qint64(dense_.size()) ? dense_[size_t(at)] : -1;
        }
        auto it = sparse_.find(id);
        return it == sparse_.end() ? -1 : it->second;
    }
    size_t size() const { return count_; }

private:
    size_t count_;
    qint64 base_ = 0;
    bool dense_ok_ = false;
    std::vector<int> dense_;
    std::unordered_map<qint64, int> sparse_;
};

// The whole-company sums per product slot. A slot holds its first three (unit, direction) sums inline
// in 40 bytes, so the table of 10,000 products stays in the processor cache while the lines stream
// past; further pairs, and unit ids too large for the packed key, go to a side table.
class CompanySums {
public:
    explicit CompanySums(size_t products) : slots_(products) {}

    void add(size_t slot, qint64 unit, int sign, double q) {
        Slot& s = slots_[slot];
        const qint64 wide = unit * 2 + (sign > 0 ? 1 : 0);
        if (wide >= 0 && wide <= std::numeric_limits<qint32>::max()) {
            const auto k = qint32(wide);
            for (qint32 i = 0; i < s.used; ++i) {
                if (s.key[size_t(i)] == k) {
                    s.qty[size_t(i)] += q;
                    return;
                }
            }
            if (s.used < 3) {
                s.key[size_t(s.used)] = k;
                s.qty[size_t(s.used)] = q;
                ++s.used;
                return;
            }
        }
        add_line(overflow_[slot], unit, sign, q);
    }

    UnitSums of(size_t slot) const {
        const Slot& s = slots_[slot];
        auto it = overflow_.find(slot);
        UnitSums out = it == overflow_.end() ? UnitSums() : it->second;
        for (qint32 i = 0; i < s.used; ++i)
            out.push_back({qint64(s.key[size_t(i)]) >> 1, (s.key[size_t(i)] & 1) ? 1 : -1, s.qty[size_t(i)]});
        return out;
    }

private:
    struct Slot {
        std::array<qint32, 3> key{};  // unit * 2, plus 1 for lines that add stock
        qint32 used = 0;
        std::array<double, 3> qty{};
    };
    std::vector<Slot> slots_;
    std::unordered_map<size_t, UnitSums> overflow_;
};

// Sums of every line on the company's documents, per product slot: one read of the company's headers
// (with their direction) and one plain pass over the line table, instead of a header lookup and a
// sort per line. Lines of products outside the company are passed over. The table is read in record
// order (NOT INDEXED), never through the product index, so that one document's lines come together.
CompanySums company_line_sums(Session& s, const LineTable& t, qint64 company_id, const ProductSlots& places) {
    std::unordered_map<qint64, int> header_sign;
    database::for_each_row(
        s, QStringLiteral("h.id, %1").arg(t.stock_sign), QStringLiteral("FROM \"%1\" h WHERE h.company_id = ?").arg(t.header),
        {company_id},
        [&](const database::RowView& r) { header_sign.emplace(r.integer(0), int(r.integer(1))); });
    CompanySums sums(places.size());
    qint64 last_parent = std::numeric_limits<qint64>::min();
    int sign = 0;  // 0: not a document of the company
    database::for_each_row(
        s, QStringLiteral("%1, product_id, unit_id, quantity").arg(t.parent), QStringLiteral("FROM \"%1\" NOT INDEXED").arg(t.lines), {},
        [&](const database::RowView& r) {
            // Lines of one document lie together, so the header is looked up once per document.
            const qint64 parent = r.integer(0);
            if (parent != last_parent) {
                auto it = header_sign.find(parent);
                sign = it == header_sign.end() ? 0 : it->second;
                last_parent = parent;
            }
            if (sign == 0) return;
            const int slot = places.slot(r.integer(1));
            if (slot >= 0) sums.add(size_t(slot), r.integer(2), sign, r.real(3));
        });
    return sums;
}

double product_stock(Session& s, qint64 product_id, qint64 company_id, std::optional<qint64> warehouse_id) {
    const auto product = database::get_in_company<Product>(s, product_id, company_id);
    if (!product) return 0.0;
    const UnitRates rates = product_rates(s, product_id, company_id);
    double total = product->opening_stock_qty;
    if (warehouse_id && product->warehouse_id != warehouse_id) total = 0.0;
    QString filter;
    QVariantList params;
    if (warehouse_id) {
        filter = QStringLiteral("li.warehouse_id = ?");
        params << *warehouse_id;
    }
    for (const LineTable& t : doc_kinds::stock_line_tables())
        add_up(product_line_sums(s, t, product_id, company_id, filter, params),
               [&](qint64 unit) { return rates.value(unit, 1.0); }, total);
    return total;
}

// ---- unit texts

struct FurtherUnit {
    double rate;
    QString name;
};

struct ProductUnits {
    QString base_name;
    std::vector<FurtherUnit> further;  // in record order
};

QString base_unit_name(const std::optional<QString>& name) {
    return name && !name->isNull() ? *name : QStringLiteral("PCS");
}

// The product's base unit name and every further unit row whose unit record exists, all of the
// company; nullopt for a product that is not the company's.
std::optional<ProductUnits> units_of(Session& s, qint64 product_id, qint64 company_id) {
    const auto product = database::get_in_company<Product>(s, product_id, company_id);
    if (!product) return std::nullopt;
    ProductUnits out;
    std::optional<QString> base;
    if (product->base_unit_id) {
        const QVariant name = s.scalar(QStringLiteral("SELECT name FROM unit WHERE id = ? AND company_id = ?"),
                                       {*product->base_unit_id, company_id});
        if (!name.isNull()) base = name.toString();
    }
    out.base_name = base_unit_name(base);
    QSqlQuery& q = s.run_cached(QStringLiteral("SELECT m.conversion_rate, u.name FROM productmultiunit m "
                                        "JOIN unit u ON u.id = m.unit_id AND u.company_id = ? "
                                        "WHERE m.product_id = ? ORDER BY m.id"),
                         {company_id, product_id});
    while (q.next()) out.further.push_back({q.value(0).toDouble(), q.value(1).toString()});
    return out;
}

QString all_units_text(const ProductUnits& units, double qty) {
    const QString first = two_decimals(qty) + ' ' + units.base_name;
    QStringList parts;
    for (const auto& u : units.further) parts << two_decimals(qty / (u.rate == 0.0 ? 1.0 : u.rate)) + ' ' + u.name;
    if (parts.isEmpty()) return first;
    return first + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + ')';
}

// Only a unit holding more than one base unit can be the largest; of equal rates the first row wins.
QString largest_unit_text(const ProductUnits& units, double qty) {
    double best_rate = 1.0;
    const QString* best_name = &units.base_name;
    for (const auto& u : units.further) {
        if (u.rate > best_rate) {
            best_rate = u.rate;
            best_name = &u.name;
        }
    }
    return two_decimals(qty / best_rate) + ' ' + *best_name;
}

QString largest_unit_text(Session& s, qint64 product_id, qint64 company_id, double qty) {
    const auto units = units_of(s, product_id, company_id);
    return units ? largest_unit_text(*units, qty) : two_decimals(qty);
}

// ---- batches

// Purchases and sales of one product under one (batch, warehouse) key, in base units.
struct Bucket {
    QString batch;  // null for stock without batch
    std::optional<qint64> warehouse;
    double purchased = 0.0;
    double sold = 0.0;
    bool bought = false;          // the key has purchase lines
    QString first_purchase_date;  // earliest purchase invoice date as stored; null when none
    QString expiry;               // the allocation's expiry of the batch; empty when undated
};

// One product's lines of the company, each line table read once, in record order: the stock they
// make over all warehouses (the same sum as product_stock(), to the last bit) and their buckets.
struct ProductLines {
    double stock = 0.0;
    std::vector<Bucket> buckets;
};

// The date column of the headers whose lines bring batches in; empty where the table's lines bring none.
QString batch_receipt_date(const QString& lines) {
    for (const doc_kinds::DocKind& k : doc_kinds::all())
        if (k.lines == lines && k.batches && k.stock == doc_kinds::StockEffect::Adds) return k.date;
    return {};
}

// "?, ?, ?" for n values.
QString marks(size_t n) {
    QString out;
    out.reserve(qsizetype(n) * 3);
    for (size_t i = 0; i < n; ++i) out += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return out;
}

// One product's lines as they are read: its buckets, each bucket's quantities and receipts, and the
// sums of the line table being read.
struct Reading {
    ProductLines out;
    // A key is the warehouse id's bytes, then 'N' for no batch or 'B' and the number's UTF-8
    // bytes: short numbers stay inside the string, so most lines cost no allocation.
    std::unordered_map<std::string, size_t> index;
    std::vector<UnitSums> bought, sold;        // per bucket, quantities in their own units
    std::vector<std::vector<qint64>> receipts;  // per bucket, the headers that brought it in
    UnitSums sums;                             // of the table being read
};
using Readings = std::unordered_map<qint64, Reading>;

// The bucket of a line's (warehouse, batch) key, added at the key's first line. `key` is the caller's
// buffer, kept from line to line.
size_t bucket_of(Reading& reading, std::string& key, const database::RowView& r) {
    const bool no_warehouse = r.is_null(5), no_batch = r.is_null(4);
    const qint64 warehouse = no_warehouse ? 0 : r.integer(5);
    key.assign(reinterpret_cast<const char*>(&warehouse), sizeof warehouse);
    key += no_warehouse ? '-' : '+';
    if (no_batch) key += 'N';
    else key.append("B").append(r.utf8(4));
    auto it = reading.index.find(key);
    if (it != reading.index.end()) return it->second;
    Bucket b;
    if (!no_batch) b.batch = r.text(4);
    if (!no_warehouse) b.warehouse = warehouse;
    it = reading.index.emplace(key, reading.out.buckets.size()).first;
    reading.out.buckets.push_back(b);
    reading.bought.emplace_back();
    reading.sold.emplace_back();
    reading.receipts.emplace_back();
    return it->second;
}

// A batch line's quantity goes to its bucket; a dated receipt keeps its header for the bucket's
// first purchase date.
void add_to_bucket(Reading& reading, std::string& key, const database::RowView& r, bool dated) {
    const size_t at = bucket_of(reading, key, r);
    const qint64 unit = r.integer(1);
    const double qty = r.real(3);
    if (r.integer(2) > 0) {
        add_line(reading.bought[at], unit, 1, qty);
        if (dated) {
            auto& headers = reading.receipts[at];
            if (headers.empty() || headers.back() != r.integer(6)) headers.push_back(r.integer(6));
        }
        reading.out.buckets[at].bought = true;
    } else {
        add_line(reading.sold[at], unit, -1, qty);
    }
}

// One line table's lines of the products, in record order; with `batches` each line also goes to its
// bucket, and receipts keep their headers where `date` names the receipt date.
void read_table_lines(Session& s, const LineTable& t, bool batches, const QString& date, const QString& in_list,
                      const QVariantList& params, Readings& readings) {
    QString columns = QStringLiteral("li.product_id, li.unit_id, %1, li.quantity").arg(t.stock_sign);
    if (batches) columns += QStringLiteral(", nullif(li.batch_number, ''), li.warehouse_id, li.%1").arg(t.parent);
    // The receipt dates are read afterwards for the distinct headers, so the lines never visit the
    // header rows for them.
    const bool header_row = t.stock_sign.contains(QLatin1String("h."));
    const bool dated = !date.isEmpty();
    qint64 last_product = std::numeric_limits<qint64>::min();
    Reading* reading = nullptr;
    std::string key;
    database::for_each_row(
        s, columns,
        QStringLiteral("FROM \"%1\" li %2 WHERE li.product_id IN (%3) AND h.company_id = ?")
            .arg(t.lines, company_header_join(t.header, t.parent, header_row), in_list),
        params, [&](const database::RowView& r) {
            if (r.integer(0) != last_product) {
                last_product = r.integer(0);
                reading = &readings[last_product];
            }
            add_line(reading->sums, r.integer(1), int(r.integer(2)), r.real(3));
            if (batches) add_to_bucket(*reading, key, r, dated);
        });
}

// The stored receipt dates of the headers the buckets' purchases came on, by header id.
QHash<qint64, QString> receipt_dates(Session& s, const LineTable& t, const QString& date, const Readings& readings) {
    std::vector<qint64> headers;
    for (auto& [id, reading] : readings)
        for (auto& list : reading.receipts) headers.insert(headers.end(), list.begin(), list.end());
    std::sort(headers.begin(), headers.end());
    headers.erase(std::unique(headers.begin(), headers.end()), headers.end());
    QHash<qint64, QString> dates;
    constexpr size_t CHUNK = 500;
    for (size_t from = 0; from < headers.size(); from += CHUNK) {
        const size_t n = std::min(CHUNK, headers.size() - from);
        QVariantList ids;
        for (size_t i = 0; i < n; ++i) ids << headers[from + i];
        database::for_each_row(s, QStringLiteral("id, %1").arg(date),
                               QStringLiteral("FROM \"%1\" WHERE id IN (%2)").arg(t.header, marks(n)), ids,
                               [&](const database::RowView& r) {
                                   if (!r.is_null(1)) dates.insert(r.integer(0), r.text(1));
                               });
    }
    return dates;
}

// Each bucket's earliest receipt date (as stored) among the headers its lines came on.
void keep_first_purchase_dates(Readings& readings, const QHash<qint64, QString>& dates) {
    for (auto& [id, reading] : readings) {
        for (size_t i = 0; i < reading.receipts.size(); ++i) {
            QString& first = reading.out.buckets[i].first_purchase_date;
            for (qint64 header : reading.receipts[i]) {
                auto when = dates.constFind(header);
                if (when != dates.constEnd() && (first.isNull() || *when < first)) first = *when;
            }
            reading.receipts[i].clear();
        }
    }
}

// The buckets' quantities in base units: each unit's quantities are added up first and then
// converted, in unit order.
std::unordered_map<qint64, ProductLines> finished_lines(Readings& readings, const ProductUnitRates& rates) {
    std::unordered_map<qint64, ProductLines> out;
    for (auto& [id, reading] : readings) {
        auto in_base = [&, id = id](UnitSums sums) {
            double total = 0.0;
            std::sort(sums.begin(), sums.end(), [](const UnitSum& a, const UnitSum& b) { return a.unit < b.unit; });
            for (const UnitSum& e : sums) total += e.qty * rates.value({id, e.unit}, 1.0);
            return total;
        };
        for (size_t i = 0; i < reading.out.buckets.size(); ++i) {
            reading.out.buckets[i].purchased = in_base(std::move(reading.bought[i]));
            reading.out.buckets[i].sold = in_base(std::move(reading.sold[i]));
        }
        out.emplace(id, std::move(reading.out));
    }
    return out;
}

// The lines of several products at once, one statement per line table, each product's lines in
// record order as the one-product read gives them. `opening` holds the products' opening stock.
// Buckets hold every key the product's purchase lines name, in the order of their first line, then
// the keys that only sales name; empty batch numbers read as no batch. The stock starts from
// `opening`; without `with_stock` the tables that carry no batches are not read and the stock is
// left at `opening`.
std::unordered_map<qint64, ProductLines> read_products_lines(Session& s, const std::vector<qint64>& products,
                                                            qint64 company_id, const ProductUnitRates& rates,
                                                            const QHash<qint64, double>& opening, bool with_stock) {
    Readings readings;
    QVariantList params;
    for (qint64 id : products) {
        if (readings.count(id)) continue;
        readings[id].out.stock = opening.value(id, 0.0);
        params << id;
    }
    if (readings.empty()) return {};
    params << company_id;
    const QString in_list = marks(readings.size());
    const auto& batched = doc_kinds::batch_line_tables();
    for (const LineTable& t : doc_kinds::stock_line_tables()) {
        const bool batches = std::any_of(batched.begin(), batched.end(), [&](const LineTable& b) { return b.lines == t.lines; });
        if (!batches && !with_stock) continue;
        const QString date = batches ? batch_receipt_date(t.lines) : QString();
        read_table_lines(s, t, batches, date, in_list, params, readings);
        for (auto& [id, reading] : readings) {
            if (with_stock)
                add_up(std::move(reading.sums), [&, id = id](qint64 unit) { return rates.value({id, unit}, 1.0); },
                       reading.out.stock);
            reading.sums.clear();
        }
        if (!date.isEmpty()) keep_first_purchase_dates(readings, receipt_dates(s, t, date, readings));
    }
    return finished_lines(readings, rates);
}

std::vector<Bucket> read_buckets(Session& s, qint64 product_id, qint64 company_id) {
    const ProductUnitRates rates = unit_conversion_rates(s, company_id, {product_id});
    auto lines = read_products_lines(s, {product_id}, company_id, rates, {}, false);
    return std::move(lines[product_id].buckets);
}

// Distinct names of the company's warehouses that the purchases of these buckets went to, sorted; "—" for none.
QString warehouse_text(const std::vector<const Bucket*>& buckets, const QHash<qint64, QString>& warehouses) {
    QStringList names;
    for (const Bucket* b : buckets) {
        if (!b->bought || !b->warehouse) continue;
        auto it = warehouses.constFind(*b->warehouse);
        if (it != warehouses.constEnd() && !names.contains(*it)) names << *it;
    }
    if (names.isEmpty()) return QStringLiteral("—");
    std::sort(names.begin(), names.end());
    return names.join(QStringLiteral(", "));
}

std::optional<ProductBatch> first_batch(Session& s, qint64 product_id, const QString& batch_number, qint64 company_id) {
    return database::first<ProductBatch>(s, QStringLiteral("product_id = ? AND batch_number = ? AND company_id = ?"),
                                         {product_id, batch_number, company_id});
}

}  // namespace

// ---- stock from documents

QHash<QPair<qint64, qint64>, double> company_unit_rates(Session& s, qint64 company_id) { return company_rates(s, company_id); }

QHash<QPair<qint64, qint64>, double> unit_conversion_rates(Session& s, qint64 company_id, const QList<qint64>& product_ids) {
    QHash<QPair<qint64, qint64>, double> rates;
    if (product_ids.isEmpty()) return rates;
    QVariantList params{company_id};
    for (qint64 id : product_ids) params << id;
    QSqlQuery& q = s.run_cached(QStringLiteral("SELECT product_id, unit_id, coalesce(conversion_rate, 1.0) FROM productmultiunit "
                                               "WHERE (+company_id = ? OR +company_id IS NULL) AND product_id IN (%1) ORDER BY id")
                                    .arg(marks(size_t(product_ids.size()))),
                                params);
    while (q.next()) rates.insert({q.value(0).toLongLong(), q.value(1).toLongLong()}, q.value(2).toDouble());
    q.finish();
    return rates;
}

double get_product_stock(qint64 product_id, qint64 company_id, std::optional<qint64> warehouse_id,
                         database::Session* session) {
    try {
        return in_session(session, [&](Session& s, bool) { return product_stock(s, product_id, company_id, warehouse_id); });
    } catch (const std::exception& e) {
        if (session) throw;  // the caller's transaction rolls back
        console_line(QStringLiteral("Error calculating stock for product %1: %2").arg(product_id).arg(error_text(e)));
        return 0.0;
    }
}

QHash<qint64, double> get_all_products_stock(qint64 company_id, database::Session* session) {
    try {
        return in_session(session, [&](Session& s, bool) {
            // Built aside and handed over only when every table has been read.
            std::vector<qint64> ids;
            std::vector<double> totals;
            database::for_each_row(
                s, QStringLiteral("id, coalesce(opening_stock_qty, 0.0)"), QStringLiteral("FROM product WHERE company_id = ?"),
                {company_id}, [&](const database::RowView& r) {
                    ids.push_back(r.integer(0));
                    totals.push_back(r.real(1));
                });
            if (ids.empty()) return QHash<qint64, double>();  // no products, no lines to read
            const ProductSlots places(ids);
            const ProductUnitRates rates = company_rates(s, company_id);
            for (const LineTable& t : doc_kinds::stock_line_tables()) {
                const CompanySums sums = company_line_sums(s, t, company_id, places);
                for (size_t i = 0; i < ids.size(); ++i)
                    add_up(sums.of(i), [&](qint64 unit) { return rates.value({ids[i], unit}, 1.0); }, totals[i]);
            }
            QHash<qint64, double> stock;
            stock.reserve(qsizetype(ids.size()));
            for (size_t i = 0; i < ids.size(); ++i) stock.insert(ids[i], totals[i]);
            return stock;
        });
    } catch (const std::exception& e) {
        if (session) throw;  // the caller's transaction rolls back
        console_line(QStringLiteral("Error fetching all products stock: %1").arg(error_text(e)));
        return {};
    }
}

QString format_stock_in_all_units(qint64 product_id, qint64 company_id, double stock_qty_base) {
    try {
        Session s;
        const auto units = units_of(s, product_id, company_id);
        return units ? all_units_text(*units, stock_qty_base) : two_decimals(stock_qty_base);
    } catch (const std::exception& e) {
        console_line(QStringLiteral("Error formatting stock for product %1: %2").arg(product_id).arg(error_text(e)));
        return two_decimals(stock_qty_base);
    }
}

QString get_product_stock_in_largest_unit(qint64 product_id, qint64 company_id, double base_stock_qty) {
    try {
        Session s;
        return largest_unit_text(s, product_id, company_id, base_stock_qty);
    } catch (const std::exception& e) {
        console_line(
            QStringLiteral("Error resolving largest unit stock for product %1: %2").arg(product_id).arg(error_text(e)));
        return two_decimals(base_stock_qty);
    }
}

QHash<qint64, QString> get_all_products_stock_in_largest_unit(qint64 company_id, const QHash<qint64, double>& stock_dict) {
    try {
        Session s;
        QHash<qint64, QString> unit_names;
        QSqlQuery units = s.exec(QStringLiteral("SELECT id, name FROM unit WHERE company_id = ?"), {company_id});
        while (units.next()) unit_names.insert(units.value(0).toLongLong(), units.value(1).toString());

        QHash<qint64, std::vector<FurtherUnit>> further;
        QSqlQuery rows = s.exec(QStringLiteral("SELECT product_id, unit_id, conversion_rate FROM productmultiunit "
                                               "WHERE company_id = ? OR company_id IS NULL ORDER BY id"),
                                {company_id});
        while (rows.next()) {
            auto name = unit_names.constFind(rows.value(1).toLongLong());
            if (name != unit_names.constEnd()) further[rows.value(0).toLongLong()].push_back({rows.value(2).toDouble(), *name});
        }

        QHash<qint64, QString> texts;
        QSqlQuery products = s.exec(QStringLiteral("SELECT id, base_unit_id FROM product WHERE company_id = ?"), {company_id});
        while (products.next()) {
            const qint64 id = products.value(0).toLongLong();
            std::optional<QString> base;
            if (!products.value(1).isNull()) {
                auto name = unit_names.constFind(products.value(1).toLongLong());
                if (name != unit_names.constEnd()) base = *name;
            }
            ProductUnits pu{base_unit_name(base), further.value(id)};
            texts.insert(id, largest_unit_text(pu, stock_dict.value(id, 0.0)));
        }
        return texts;
    } catch (const std::exception& e) {
        console_line(QStringLiteral("Error bulk formatting stock: %1").arg(error_text(e)));
        return {};
    }
}

std::optional<double> get_last_sale_rate(qint64 customer_id, qint64 product_id, qint64 unit_id) {
    try {
        Session s;
        const doc_kinds::DocKind& k = doc_kinds::of(doc_kinds::Kind::SalesInvoice);
        const QVariant rate = s.scalar(
            QStringLiteral("SELECT li.rate FROM \"%1\" li CROSS JOIN \"%2\" h ON h.id = li.%3 "
                           "WHERE li.product_id = ? AND li.unit_id = ? AND h.%4 = ? "
                           "ORDER BY h.%5 DESC, h.id DESC, li.id DESC LIMIT 1")
                .arg(k.lines, k.header, k.parent, k.party, k.date),
            {product_id, unit_id, customer_id});
        if (rate.isNull()) return std::nullopt;
        return rate.toDouble();
    } catch (const std::exception& e) {
        console_line(QStringLiteral("Error fetching last sale rate: %1").arg(error_text(e)));
        return std::nullopt;
    }
}

std::optional<qint64> get_default_warehouse_id(qint64 company_id, database::Session* session) {
    try {
        return in_session(session, [&](Session& s, bool) -> std::optional<qint64> {
            const QVariant id = s.scalar(
                QStringLiteral("SELECT id FROM warehouse WHERE company_id = ? AND is_default = 1 ORDER BY id LIMIT 1"),
                {company_id});
            if (id.isNull()) return std::nullopt;
            return id.toLongLong();
        });
    } catch (const std::exception& e) {
        if (session) throw;  // the caller's transaction rolls back
        console_line(QStringLiteral("Error resolving default warehouse: %1").arg(error_text(e)));
        return std::nullopt;
    }
}

// ---- batches

double get_batch_available_stock(qint64 product_id, const QString& batch_number, qint64 company_id,
                                 database::Session* session) {
    return std::max(get_batch_balance(product_id, batch_number, company_id, session), 0.0);
}

double get_batch_balance(qint64 product_id, const QString& batch_number, qint64 company_id, database::Session* session) {
    if (batch_number.isEmpty()) return 0.0;
    try {
        return in_session(session, [&](Session& s, bool) {
            const UnitRates rates = product_rates(s, product_id, company_id);
            double available = 0.0;
            for (const LineTable& t : doc_kinds::batch_line_tables())
                add_up(product_line_sums(s, t, product_id, company_id, QStringLiteral("li.batch_number = ?"), {batch_number}),
                       [&](qint64 unit) { return rates.value(unit, 1.0); }, available);
            return available;
        });
    } catch (const std::exception& e) {
        if (session) throw;  // the caller's transaction rolls back
        console_line(QStringLiteral("Error calculating batch available stock: %1").arg(error_text(e)));
        return 0.0;
    }
}

namespace {

// What one product's batch list reads once: the product, the company's warehouse names, the
// product's buckets and batch records, and its units for the stock texts.
struct BatchListSources {
    std::optional<Product> product;
    QHash<qint64, QString> warehouses;
    std::vector<Bucket> buckets;
    std::vector<ProductBatch> records;
    std::optional<ProductUnits> units;

    QString stock_text(double qty) const { return units ? largest_unit_text(*units, qty) : two_decimals(qty); }
    double mrp() const { return product ? product->mrp : 0.0; }
    // The stock of the buckets of one batch number (null for stock without batch), never below 0,
    // with the warehouses its purchases went to.
    void fill_stock(BatchListEntry& row, const QString& number, double opening) const {
        double qty = opening;
        std::vector<const Bucket*> own;
        for (const Bucket& b : buckets) {
            if (number.isNull() ? !b.batch.isNull() : (b.batch != number || b.batch.isNull())) continue;
            qty += b.purchased - b.sold;
            own.push_back(&b);
        }
        row.stock_qty = std::max(qty, 0.0);
        row.stock_str = stock_text(row.stock_qty);
        row.warehouse = warehouse_text(own, warehouses);
    }
};

BatchListSources read_batch_list_sources(Session& s, qint64 product_id, qint64 company_id) {
    BatchListSources in;
    in.product = database::get_in_company<Product>(s, product_id, company_id);
    QSqlQuery wq = s.exec(QStringLiteral("SELECT id, name FROM warehouse WHERE company_id = ?"), {company_id});
    while (wq.next()) in.warehouses.insert(wq.value(0).toLongLong(), wq.value(1).toString());
    in.buckets = read_buckets(s, product_id, company_id);
    // "+company_id" keeps the lookup on the product's index rather than on every batch of the company.
    in.records = database::select<ProductBatch>(s, QStringLiteral("product_id = ? AND +company_id = ?"), {product_id, company_id});
    in.units = units_of(s, product_id, company_id);
    return in;
}

// The stock without batch, at the product's own rates and with its opening stock.
BatchListEntry general_entry(const BatchListSources& in) {
    BatchListEntry general;
    general.batch_number = GENERAL_STOCK_LABEL;
    general.is_general = true;
    general.mrp = in.mrp();
    general.purchase_rate = in.product ? in.product->purchase_rate : 0.0;
    general.sale_rate = in.product ? (in.product->sale_rate != 0.0 ? in.product->sale_rate : in.product->mrp) : 0.0;
    in.fill_stock(general, QString(), in.product ? in.product->opening_stock_qty : 0.0);
    return general;
}

// The batch numbers purchases brought in, in the order of their first line, then the recorded
// batches no purchase names.
QStringList batch_numbers(const BatchListSources& in) {
    QStringList numbers;
    for (const Bucket& b : in.buckets)
        if (b.bought && !b.batch.isNull() && !numbers.contains(b.batch)) numbers << b.batch;
    for (const ProductBatch& r : in.records)
        if (!r.batch_number.isEmpty() && !numbers.contains(r.batch_number)) numbers << r.batch_number;
    return numbers;
}

// One batch at its record's dates and rates, the product's where the record has none.
BatchListEntry batch_entry(const BatchListSources& in, const QString& number) {
    BatchListEntry row;
    row.batch_number = number;
    auto rec = std::find_if(in.records.begin(), in.records.end(), [&](const ProductBatch& r) { return r.batch_number == number; });
    const double product_sale_rate = in.product ? in.product->sale_rate : 0.0;
    if (rec != in.records.end()) {
        row.mfg_date = rec->mfg_date;
        row.expiry_date = rec->expiry_date;
        row.mrp = rec->mrp != 0.0 ? rec->mrp : in.mrp();
        row.purchase_rate = rec->purchase_rate;
        row.sale_rate = rec->sale_rate != 0.0 ? rec->sale_rate : product_sale_rate;
    } else {
        row.mrp = in.mrp();
        row.sale_rate = product_sale_rate;
    }
    if (row.sale_rate == 0.0) row.sale_rate = in.mrp();
    in.fill_stock(row, number, 0.0);
    return row;
}

}  // namespace

std::vector<BatchListEntry> get_product_batches_with_realtime_stock(qint64 product_id, qint64 company_id) {
    try {
        Session s;
        const BatchListSources in = read_batch_list_sources(s, product_id, company_id);
        std::vector<BatchListEntry> out{general_entry(in)};
        for (const QString& number : batch_numbers(in)) out.push_back(batch_entry(in, number));
        return out;
    } catch (const std::exception& e) {
        console_line(QStringLiteral("Error fetching real-time product batches: %1").arg(error_text(e)));
        return {};
    }
}

struct FefoDraw::State {
    double stock = 0.0;
    std::vector<Bucket> buckets;  // only keys with purchases, in drawing order
};

FefoDraw::FefoDraw() : state_(std::make_unique<State>()) {}

FefoDraw::FefoDraw(database::Session& s, qint64 product_id, qint64 company_id) : FefoDraw() {
    auto draws = read(s, company_id, {product_id});
    state_ = std::move(draws.at(product_id).state_);
}

std::unordered_map<qint64, FefoDraw> FefoDraw::read(database::Session& s, qint64 company_id, const QList<qint64>& product_ids) {
    std::unordered_map<qint64, FefoDraw> draws;
    if (product_ids.isEmpty()) return draws;
    std::vector<qint64> ids(product_ids.begin(), product_ids.end());
    QVariantList params{company_id};
    for (qint64 id : ids) params << id;
    const QString in_list = marks(ids.size());
    // Another company's product has no stock here: its lines were never the company's.
    QHash<qint64, double> opening;
    database::for_each_row(s, QStringLiteral("id, opening_stock_qty"),
                           QStringLiteral("FROM product WHERE company_id = ? AND id IN (%1)").arg(in_list), params,
                           [&](const database::RowView& r) { opening.insert(r.integer(0), r.real(1)); });
    const ProductUnitRates rates = unit_conversion_rates(s, company_id, product_ids);
    auto lines = read_products_lines(s, ids, company_id, rates, opening, true);

    // Of several records of one number the last one gives the expiry.
    QHash<QPair<qint64, QString>, QPair<qint64, QString>> expiry;  // (product, number) -> (record id, expiry)
    database::for_each_row(s, QStringLiteral("product_id, id, batch_number, expiry_date"),
                           QStringLiteral("FROM productbatch WHERE +company_id = ? AND product_id IN (%1)").arg(in_list),
                           params, [&](const database::RowView& r) {
                               auto& slot = expiry[{r.integer(0), r.text(2)}];
                               if (r.integer(1) > slot.first) slot = {r.integer(1), r.is_null(3) ? QString() : r.text(3)};
                           });

    for (qint64 id : ids) {
        if (draws.count(id)) continue;
        FefoDraw draw;
        State& state = *draw.state_;
        ProductLines& read = lines[id];
        state.stock = opening.contains(id) ? read.stock : 0.0;
        // Sales under keys never purchased, opening stock and notes make no bucket.
        for (Bucket& b : read.buckets)
            if (b.bought) state.buckets.push_back(std::move(b));
        for (Bucket& b : state.buckets)
            if (!b.batch.isNull()) b.expiry = expiry.value({id, b.batch}).second;
        std::stable_sort(state.buckets.begin(), state.buckets.end(), [&](const Bucket& a, const Bucket& b) {
            if (a.batch.isNull() != b.batch.isNull()) return !a.batch.isNull();
            const QString& ea = a.expiry;
            const QString& eb = b.expiry;
            if (ea.isEmpty() != eb.isEmpty()) return !ea.isEmpty();
            if (ea != eb) return ea < eb;
            const QString& da = a.first_purchase_date;
            const QString& db = b.first_purchase_date;
            if (da.isNull() != db.isNull()) return !da.isNull();
            return da < db;
        });
        draws.emplace(id, std::move(draw));
    }
    return draws;
}

FefoDraw::~FefoDraw() = default;
FefoDraw::FefoDraw(FefoDraw&&) noexcept = default;

double FefoDraw::stock() const { return state_->stock; }

std::vector<Allocation> FefoDraw::allocate(double qty_needed_base) const {
    constexpr double EPS = 1e-9;
    std::vector<Allocation> out;
    if (qty_needed_base <= EPS) return out;
    double need = qty_needed_base;
    for (const Bucket& b : state_->buckets) {
        if (need <= EPS) break;
        const double left = b.purchased - b.sold;
        if (!(left > 0.0)) continue;
        const double take = std::min(need, left);
        out.push_back({b.batch, b.warehouse, take});
        need -= take;
    }
    if (need > EPS) out.push_back({QString(), std::nullopt, need});
    return out;
}

void FefoDraw::record_sale(const QString& batch_number, std::optional<qint64> warehouse_id, double qty_base) {
    state_->stock -= qty_base;
    const QString batch = batch_number.isEmpty() ? QString() : batch_number;
    for (Bucket& b : state_->buckets) {
        if (b.warehouse == warehouse_id && b.batch.isNull() == batch.isNull() && b.batch == batch) {
            b.sold += qty_base;
            return;
        }
    }
}

std::vector<Allocation> allocate_stock_fefo(qint64 product_id, qint64 company_id, double qty_needed_base,
                                            database::Session* session) {
    constexpr double EPS = 1e-9;
    if (qty_needed_base <= EPS) return {};
    try {
        return in_session(session, [&](Session& s, bool) { return FefoDraw(s, product_id, company_id).allocate(qty_needed_base); });
    } catch (const std::exception& e) {
        if (session) throw;  // the caller's transaction rolls back
        console_line(QStringLiteral("Error allocating stock (FEFO): %1").arg(error_text(e)));
        return {Allocation{QString(), std::nullopt, qty_needed_base}};
    }
}

std::optional<ProductBatch> get_batch_by_number(qint64 product_id, const QString& batch_number, qint64 company_id) {
    try {
        Session s;
        return first_batch(s, product_id, batch_number, company_id);
    } catch (const std::exception& e) {
        console_line(QStringLiteral("Error fetching batch by number: %1").arg(error_text(e)));
        return std::nullopt;
    }
}

bool create_or_update_batch(qint64 product_id, const QString& batch_number, const QDateTime& mfg_date,
                            const QDateTime& expiry_date, double purchase_rate, double sale_rate, double qty,
                            qint64 company_id, double mrp, database::Session* session) {
    if (batch_number.isEmpty()) return false;
    try {
        return in_session(session, [&](Session& s, bool own) {
            // The product's MRP and sale rate where it is the company's.
            std::optional<std::pair<double, double>> product;
            bool foreign = false;
            QSqlQuery& q = s.run_cached(QStringLiteral("SELECT company_id IS ?, mrp, sale_rate FROM product WHERE id = ?"),
                                        {company_id, product_id});
            if (q.next()) {
                if (q.value(0).toBool()) product = std::pair{q.value(1).toDouble(), q.value(2).toDouble()};
                else foreign = true;
            }
            q.finish();
            // A batch never names another company's product.
            if (foreign) {
                console_line(QStringLiteral("Error updating batch: product %1 is not the company's").arg(product_id));
                return false;
            }
            const double mrp_to_use = mrp != 0.0 ? mrp : (product ? product->first : 0.0);
            const double sale_to_use = sale_rate != 0.0 ? sale_rate : (product ? product->second : mrp_to_use);
            if (auto found = first_batch(s, product_id, batch_number, company_id)) {
                ProductBatch* batch = &*found;
                batch->stock_qty += qty;
                batch->purchase_rate = purchase_rate;
                if (sale_to_use != 0.0) batch->sale_rate = sale_to_use;
                if (mrp_to_use != 0.0) batch->mrp = mrp_to_use;
                if (mfg_date.isValid()) batch->mfg_date = mfg_date;
                if (expiry_date.isValid()) batch->expiry_date = expiry_date;
                database::update(s, *batch);
            } else {
                ProductBatch batch;
                batch.product_id = product_id;
                batch.batch_number = batch_number;
                batch.mfg_date = mfg_date;
                batch.expiry_date = expiry_date;
                batch.mrp = mrp_to_use;
                batch.purchase_rate = purchase_rate;
                batch.sale_rate = sale_to_use;
                batch.stock_qty = qty;
                batch.company_id = company_id;
                database::insert(s, batch);
            }
            if (own) s.commit();
            return true;
        });
    } catch (const std::exception& e) {
        if (session) throw;  // the caller's transaction rolls back
        console_line(QStringLiteral("Error updating batch: %1").arg(error_text(e)));
        return false;
    }
}

bool deduct_batch_stock(qint64 product_id, const QString& batch_number, double qty, qint64 company_id,
                        database::Session* session) {
    if (batch_number.isEmpty()) return false;
    try {
        return in_session(session, [&](Session& s, bool own) {
            // The first record of the product, number and company, found and lowered in one statement.
            const int lowered = s.write_cached(QStringLiteral("UPDATE productbatch SET stock_qty = stock_qty - ? WHERE id = "
                                                              "(SELECT id FROM productbatch WHERE product_id = ? AND batch_number = ? "
                                                              "AND company_id = ? ORDER BY id LIMIT 1)"),
                                               {qty, product_id, batch_number, company_id});
            if (lowered <= 0) return false;
            if (own) s.commit();
            return true;
        });
    } catch (const std::exception& e) {
        if (session) throw;  // the caller's transaction rolls back
        console_line(QStringLiteral("Error deducting batch stock: %1").arg(error_text(e)));
        return false;
    }
}

}  // namespace orva::batchsystem
