#include "core/reports/stock_position.h"

#include "core/common/money.h"
#include "core/db/database.h"
#include "core/db/doc_kinds.h"
#include "core/db/table.h"

#include <QHash>
#include <map>

namespace orva::reports {
namespace {

using database::Session;
using doc_kinds::DocKind;
using doc_kinds::LineTable;
using doc_kinds::StockEffect;

// The kind whose lines of this table move stock in this direction.
const DocKind* kind_of(const LineTable& t, int sign) {
    const StockEffect effect = sign > 0 ? StockEffect::Adds : StockEffect::Takes;
    for (const DocKind& k : doc_kinds::all())
        if (k.lines == t.lines && k.stock == effect) return &k;
    return nullptr;
}

// The report's column for the lines of a kind; nullptr for a kind it has no column for.
double* column_of(StockRow& r, doc_kinds::Kind kind) {
    switch (kind) {
        case doc_kinds::Kind::PurchaseInvoice: return &r.purchase;
        case doc_kinds::Kind::SalesInvoice: return &r.sales;
        case doc_kinds::Kind::CreditNoteProducts: return &r.cn_in;
        case doc_kinds::Kind::DebitNoteProducts: return &r.dn_out;
        default: return nullptr;
    }
}

QString header_date(const LineTable& t) {
    for (const DocKind& k : doc_kinds::all())
        if (k.header == t.header && !k.date.isEmpty()) return k.date;
    return {};
}

// The company's lines of one table dated before the bound, summed per product, unit and direction and
// per the further `select` column when one is given (it comes before the sum); `extra` narrows the lines.
QSqlQuery grouped_lines(Session& s, const LineTable& t, const QString& select, const QString& extra,
                        const QVariantList& params) {
    const QString sql = QStringLiteral(
                            "SELECT li.product_id, li.unit_id, %4 AS sg, %5 SUM(li.quantity) "
                            "FROM \"%2\" h JOIN \"%1\" li ON li.%3 = h.id "
                            "WHERE h.company_id = ? AND h.%6 < ? %7 "
                            "GROUP BY li.product_id, li.unit_id, sg %8")
                            .arg(t.lines, t.header, t.parent, t.stock_sign, select.isEmpty() ? QString() : select + ", ",
                                 header_date(t), extra, select.isEmpty() ? QString() : QStringLiteral(", ") + select);
    return s.exec(sql, params);
}

QString day_or_dash(const QVariant& stored) {
    if (stored.isNull()) return EM_DASH;
    const QDateTime t = db::datetime_from_text(stored.toString());
    return t.isValid() ? t.toString(QStringLiteral("dd-MM-yyyy")) : EM_DASH;
}

QString batch_key(const QVariant& number) {
    const QString n = number.toString();
    return n.isEmpty() ? EM_DASH : n;
}

}  // namespace

std::vector<StockRow> stock_position(qint64 company_id, const StockQuery& query) {
    Session s(Session::Access::Read);
    std::vector<StockRow> products;
    QHash<qint64, size_t> slot;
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
        slot.insert(r.product_id, products.size());
        products.push_back(r);
    }

    // Every further-unit row of the company's products, whatever company the row itself names. Of two
    // rows for one unit the later counts; the largest unit is the first row of the highest rate.
    QHash<QPair<qint64, qint64>, double> rates;
    QHash<qint64, bool> has_further;
    QSqlQuery m = s.exec(QStringLiteral("SELECT m.product_id, m.unit_id, COALESCE(m.conversion_rate, 1.0), u.name "
                                        "FROM productmultiunit m JOIN product p ON p.id = m.product_id AND p.company_id = ? "
                                        "LEFT JOIN unit u ON u.id = m.unit_id AND u.company_id = p.company_id ORDER BY m.id"),
                         {company_id});
    while (m.next()) {
        const qint64 product = m.value(0).toLongLong();
        const double rate = m.value(2).toDouble();
        rates.insert({product, m.value(1).toLongLong()}, rate);
        auto it = slot.constFind(product);
        if (it == slot.constEnd()) continue;
        StockRow& r = products[*it];
        if (!has_further.value(product) || rate > r.lu_rate) {
            r.lu_rate = rate;
            r.lu_name = m.value(3).isNull() ? QString() : m.value(3).toString();
            has_further.insert(product, true);
        }
    }
    auto base_qty = [&](qint64 product, qint64 unit, double qty) { return qty * rates.value({product, unit}, 1.0); };
    const QString end = Period::up_to(query.as_of).end();

    if (!query.batches) {
        QString extra;
        QVariantList params{company_id, end};
        if (query.warehouse_id) {
            extra = QStringLiteral("AND li.warehouse_id = ?");
            params << *query.warehouse_id;
        }
        for (const LineTable& t : doc_kinds::stock_line_tables()) {
            QSqlQuery q = grouped_lines(s, t, {}, extra, params);
            while (q.next()) {
                auto it = slot.constFind(q.value(0).toLongLong());
                if (it == slot.constEnd()) continue;  // a line naming another company's product
                const DocKind* k = kind_of(t, q.value(2).toInt());
                StockRow& r = products[*it];
                double* col = k ? column_of(r, k->kind) : nullptr;
                if (col) *col += base_qty(r.product_id, q.value(1).toLongLong(), q.value(3).toDouble());
            }
        }
        for (StockRow& r : products) r.closing = r.opening + r.purchase + r.cn_in - r.sales - r.dn_out;
        return products;
    }

    // Batch rows, keyed by product id and the batch number's UTF-8 bytes (code-point order).
    struct Batch {
        QString number;
        QString mfg, expiry;
        double purchase = 0.0, sales = 0.0;
    };
    std::map<std::pair<qint64, QByteArray>, Batch> batches;
    auto batch_for = [&](qint64 product, const QString& number) -> Batch& {
        Batch& b = batches[{product, number.toUtf8()}];
        if (b.number.isNull()) {
            b.number = number;
            b.mfg = b.expiry = EM_DASH;
        }
        return b;
    };
    QSqlQuery rec = s.exec(QStringLiteral("SELECT product_id, batch_number, mfg_date, expiry_date FROM productbatch "
                                          "WHERE company_id = ? ORDER BY id"),
                           {company_id});
    while (rec.next()) {
        Batch& b = batch_for(rec.value(0).toLongLong(), batch_key(rec.value(1)));
        b.mfg = day_or_dash(rec.value(2));
        b.expiry = day_or_dash(rec.value(3));
    }
    for (const LineTable& t : doc_kinds::batch_line_tables()) {
        QSqlQuery q = grouped_lines(s, t, QStringLiteral("COALESCE(li.batch_number, '')"), {}, {company_id, end});
        while (q.next()) {
            const DocKind* k = kind_of(t, q.value(2).toInt());
            if (!k) continue;
            const qint64 product = q.value(0).toLongLong();
            Batch& b = batch_for(product, batch_key(q.value(3)));
            const double qty = base_qty(product, q.value(1).toLongLong(), q.value(4).toDouble());
            if (k->stock == StockEffect::Adds) b.purchase += qty;
            else b.sales += qty;
        }
    }
    std::vector<StockRow> rows;
    for (const auto& [key, b] : batches) {
        auto it = slot.constFind(key.first);
        if (it == slot.constEnd()) continue;
        StockRow r = products[*it];
        r.is_batch = true;
        r.batch_no = b.number;
        r.mfg_date = b.mfg;
        r.expiry_date = b.expiry;
        r.opening = r.cn_in = r.dn_out = 0.0;
        r.purchase = b.purchase;
        r.sales = b.sales;
        r.closing = b.purchase - b.sales;
        rows.push_back(r);
    }
    return rows;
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
    Session s(Session::Access::Read);
    std::vector<Choice> out;
    QSqlQuery q = s.exec(QStringLiteral("SELECT id, name FROM warehouse WHERE company_id = ? AND is_active = 1 ORDER BY id"),
                         {company_id});
    while (q.next()) out.push_back({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

std::vector<Choice> stock_categories(qint64 company_id) {
    Session s(Session::Access::Read);
    std::vector<Choice> out;
    QSqlQuery q = s.exec(QStringLiteral("SELECT id, name FROM category WHERE company_id = ? ORDER BY name, id"), {company_id});
    while (q.next()) out.push_back({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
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

    ReportSheet info(QStringLiteral("Report Info"));
    workbook::Style title;
    title.bold = true;
    title.font_size = 13;
    info.text(0, 0, QStringLiteral("Stock Position Summary"), title);
    info.text(1, 0, QStringLiteral("Generated: ") + generated_text(generated));
    info.text(2, 0, QStringLiteral("As of Date: ") + day_text(as_of));
    info.text(3, 0, largest ? QStringLiteral("Quantities shown in: Largest Unit per product")
                            : QStringLiteral("Quantities shown in: Base Unit"));
    info.text(4, 0, QStringLiteral("Products shown: ") + QString::number(rows.size()));
    return {sh, info};
}

}  // namespace orva::reports
