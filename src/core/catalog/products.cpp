/*
 * Reads, checks, saves, lists, deletes and exports the products of a company, and prepares them
 * for upload. A save takes the form's texts through typed_refusal, the access guard,
 * masters_refusal and read_further_units before it writes anything; fill_product and
 * write_further_units then work in one session with one commit. Saves and uploads meet in two
 * columns: a save clears orva_uploaded and renews updated_at, upload_snapshot collects the
 * products with their stored updated_at, and mark_uploaded sets the flag only where that value is
 * unchanged. Rates without tax are derived through gst_divisor wherever they are needed.
 */
#include "core/catalog/products.h"

#include "core/access/guard.h"
#include "core/common/audit.h"
#include "core/common/bounds.h"
#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/db/doc_kinds.h"
#include "core/common/money.h"
#include "core/common/record_save.h"
#include "core/catalog/masters.h"
#include "core/catalog/workbook.h"
#include "core/cloud/firebase_service.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <cstdio>

#include <charconv>
#include <cmath>

namespace orva::products {

// Finds which unit of the product carries exactly this name. The base unit is tried first and so
// wins over a further unit of the same name; among further units the row with the lowest
// identifier wins. Without a match the result is nullopt.
std::optional<qint64> unit_named(Session& s, const Product& product, const QString& name) {
    if (product.base_unit_id) {
        const QVariant base = s.scalar(QStringLiteral("SELECT name FROM unit WHERE id = ?"), {*product.base_unit_id});
        if (!base.isNull() && base.toString() == name) return product.base_unit_id;
    }
    // A product that has not been saved has no identifier to look up further units by, so only its
    // base unit could match.
    if (!product.id) return std::nullopt;
    const QVariant further = s.scalar(QStringLiteral("SELECT m.unit_id FROM productmultiunit m JOIN unit u ON u.id = "
                                                     "m.unit_id WHERE m.product_id = ? AND u.name = ? ORDER BY m.id LIMIT 1"),
                                      {*product.id, name});
    if (further.isNull()) return std::nullopt;
    return further.toLongLong();
}

using database::Session;

namespace {

// A typed number; an empty text reads as 0 when empty_is_zero.
bool read_number(const QString& text, double* out, bool empty_is_zero = true) {
    // The output is set to 0 even when an empty text is refused, so the caller's variable holds a
    // value either way.
    if (text.trimmed().isEmpty()) {
        *out = 0.0;
        return empty_is_zero;
    }
    return parse_number(text, out);
}

// Text that is not a number counts as 0 here, which lets the hint and the filled rate be worked
// out without an error path.
double number_or_zero(const QString& text) {
    double v = 0.0;
    return read_number(text, &v) ? v : 0.0;
}

// Maps identifier to name for one master table, so that a whole list of products costs one read
// per table and not one per product.
template <class R>
QHash<qint64, QString> names_of(Session& s, qint64 company_id) {
    QHash<qint64, QString> out;
    for (const auto& r : database::select<R>(s, QStringLiteral("company_id = ?"), {company_id}))
        out.insert(*r.id, r.name);
    return out;
}

// Names alone, in the order the select returns them. Equal names are kept, because master names
// need not be unique.
template <class R>
QStringList name_list(Session& s, qint64 company_id) {
    QStringList out;
    for (const auto& r : database::select<R>(s, QStringLiteral("company_id = ?"), {company_id})) out << r.name;
    return out;
}

// Gives a null text both when no master is set and when its identifier is not in the map, as for
// one of another company.
QString name_or(const QHash<qint64, QString>& names, const Id& id) {
    return id ? names.value(*id) : QString();
}

// A time that yields no text becomes an invalid QVariant, so the upload carries no value instead
// of an empty text.
QVariant iso_of_stored(const QVariant& raw) {
    const QString t = firebase::iso_of_stored_time(raw);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// The further units of every product of the company, by product, each list in identifier order. One
// read instead of one per product: the further-unit table has no index on its product.
QHash<qint64, std::vector<ProductMultiUnit>> further_units_by_product(Session& s, qint64 company_id) {
    QHash<qint64, std::vector<ProductMultiUnit>> out;
    for (auto& m : database::select<ProductMultiUnit>(
             s, QStringLiteral("product_id IN (SELECT id FROM product WHERE company_id = ?)"), {company_id}))
        out[m.product_id].push_back(std::move(m));
    return out;
}

// Holds two placeholders, so the pattern must be bound twice. The SQL sees a single backslash as
// the escape character, and the pattern has to be escaped to match, which like_contains is used
// for.
const QString kLikeNameOrCode = QStringLiteral("(p.name LIKE ? ESCAPE '\\' OR p.code LIKE ? ESCAPE '\\')");

}  // namespace

// ---------------------------------------------------------------- figures

QString new_product_code() {
    // The upper bound is exclusive, so the code runs from 100000000 to 999999999: nine digits with
    // no leading zero. Nothing here looks for an existing product with that code; masters_refusal
    // finds a clash at the save.
    return QString::number(QRandomGenerator::system()->bounded(qint64(100000000), qint64(1000000000)));
}

// Without a precision std::to_chars writes the shortest text that reads back as the same double,
// with a point in every locale. So 18 becomes "18.0" and 2.5 stays "2.5", while a text with an
// exponent and a value that is not finite get no ".0" added.
QString number_text(double value) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    QString t = QString::fromLatin1(buf, int(res.ptr - buf));
    if (std::isfinite(value) && !t.contains('.') && !t.contains('e')) t += QStringLiteral(".0");
    return t;
}

// Both texts go into one arg call, so a "%2" inside the name is not replaced. The name "GST" with
// 18 gives "GST (18%)", and with 2.5 it gives "GST (2.50%)".
QString tax_rate_label(const QString& name, double pct) {
    const bool whole = std::isfinite(pct) && pct == std::floor(pct);
    return QStringLiteral("%1 (%2%)").arg(name, fixed(pct, whole ? 0 : 2));
}

// The figure a rate with tax is divided by to get the rate without it: 18 gives 1.18, so 118
// becomes 100. A percentage of 0 or less gives 1, which leaves the rate as it is and keeps the
// divisor above 0.
double gst_divisor(double pct) { return pct > 0 ? 1.0 + pct / 100.0 : 1.0; }

// An empty result means no hint. That is the case for a percentage of 0 or less, where both rates
// would be equal, and with only_positive also for a rate of 0 or less. Unreadable text counts as
// 0, so without only_positive it gives the hint for a rate of 0.
QString ex_gst_hint(const QString& rate_text, double pct, bool only_positive) {
    if (pct <= 0) return {};
    const double rate = number_or_zero(rate_text);
    if (only_positive && rate <= 0) return {};
    return QStringLiteral("Excl. GST: ") + money_plain(rate / gst_divisor(pct));
}

// Works out a further unit's rate as the sale rate times the conversion. A rate of 12.5 with a
// conversion of 10 gives "125"; with a conversion of 3 the 37.5 is not whole and goes through
// fmt2.
QString filled_rate_text(const QString& sale_rate_text, const QString& conversion_text) {
    const double v = number_or_zero(sale_rate_text) * number_or_zero(conversion_text);
    // Two large numbers can multiply to infinity, which must not reach the rate field as text.
    if (!std::isfinite(v)) return QStringLiteral("0");
    return v == std::floor(v) ? fixed(v, 0) : fmt2(v);
}

// ---------------------------------------------------------------- form reads

bool warehouse_enabled(qint64 company_id) {
    // A company without a settings row counts as having warehouses switched off.
    Session s(Session::Access::Read);
    const auto settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    return settings && settings->warehouse_enabled;
}

FormLookups form_lookups(qint64 company_id) {
    FormLookups out;
    Session s;
    const QVariantList cid{company_id};
    const QString mine = QStringLiteral("company_id = ?");
    out.units = database::select<Unit>(s, mine, cid);
    out.categories = database::select<Category>(s, mine, cid);
    out.companies = database::select<ProductCompany>(s, mine, cid);
    // The identifier breaks ties, so rates with the same percentage keep a steady order from one
    // opening of the form to the next.
    out.tax_rates = database::select<TaxRate>(s, mine, cid, QStringLiteral("percentage, id"));
    out.warehouse_enabled = warehouse_enabled(company_id);
    // With warehouses off the list stays empty, and inactive warehouses are left out of it.
    if (out.warehouse_enabled)
        out.warehouses = database::select<Warehouse>(s, QStringLiteral("company_id = ? AND is_active = 1"), cid);
    return out;
}

// The company is checked on the product alone. Its further units are read by product afterwards,
// so they need no company filter of their own.
std::optional<StoredProduct> stored_product(qint64 product_id, qint64 company_id) {
    Session s;
    auto p = database::get_in_company<Product>(s, product_id, company_id);
    if (!p) return std::nullopt;
    StoredProduct out{*p, database::select<ProductMultiUnit>(s, QStringLiteral("product_id = ?"), {product_id})};
    return out;
}

// ---------------------------------------------------------------- saving

namespace {

// The first of the product's numbers out of bounds, named as the form labels it; further units whose
// texts are not numbers, or name no unit, are left to the save's own rules.
std::optional<QString> product_bounds(const ProductInput& in, double sale, double purchase, double mrp, double opening) {
    bounds::Check check;
    check.amount(QStringLiteral("Sale Rate"), sale)
        .amount(QStringLiteral("Purchase Rate"), purchase)
        .amount(QStringLiteral("MRP"), mrp)
        .stock(QStringLiteral("Opening Stock Qty"), opening);
    // The row number handed to the check counts from 1 and includes skipped rows: when the second
    // row names no unit, the third is still reported as 3, as the user sees it.
    for (size_t i = 0; i < in.multi_units.size(); ++i) {
        if (!in.multi_units[i].unit_id) continue;  // the save leaves such a row out
        double conversion = 0, rate = 0;
        // A conversion of 0 or less has the save's own sentence, which names the unit.
        if (parse_number(in.multi_units[i].conversion_text, &conversion) && conversion > 0)
            check.quantity(QStringLiteral("Multi Units Conversion Rate"), conversion, int(i) + 1);
        if (parse_number(in.multi_units[i].rate_text, &rate))
            check.amount(QStringLiteral("Multi Units Sale Rate"), rate, int(i) + 1);
    }
    return check.refusal();
}

// The typed numbers of a product; the opening stock is typed for a new product only.
struct ProductNumbers {
    double sale = 0, purchase = 0, mrp = 0, opening = 0;
};

// The form's own refusal, checked before the rights, in the order the form shows its fields.
std::optional<QString> typed_refusal(const ProductInput& in, bool adding, ProductNumbers* n) {
    // Fills n on the way, so its figures are complete only when nullopt comes back. Reading stops
    // at the first text that is not a number, and the figures after it keep their 0.
    const QString name = in.name.trimmed();
    const QString code = in.code.trimmed();
    if (name.isEmpty()) return QStringLiteral("Product Name is required.");
    if (database::holds_nul(name) || database::holds_nul(code)) return masters::NAME_HAS_NUL;
    if (code.isEmpty()) return QStringLiteral("Product Code is required.");
    if (!in.base_unit_id) return QStringLiteral("Base Unit is required.");
    if (!read_number(in.sale_rate_text, &n->sale) || !read_number(in.purchase_rate_text, &n->purchase) ||
        !read_number(in.mrp_text, &n->mrp))
        return QStringLiteral("Rates and MRP must be numbers.");
    // An edit does not read the opening stock text, so bad text there cannot refuse the save, and
    // the bounds check is given 0 in its place.
    if (adding && !read_number(in.opening_stock_text, &n->opening)) return QStringLiteral("Opening Stock Qty must be a number.");
    if (!masters::valid_tax_percentage(in.tax_pct)) return masters::TAX_PERCENTAGE_RANGE;
    return product_bounds(in, n->sale, n->purchase, n->mrp, adding ? n->opening : 0.0);
}

// Every master the product names is the company's own; another company's reads as missing. The code
// is the company's only product of that code.
std::optional<QString> masters_refusal(Session& s, const ProductInput& in, const QString& code, Id product_id,
                                       qint64 company_id) {
    // The tag argument is there only for its type, which picks the table to look in. An identifier
    // that is not set does not count as missing, so optional masters may stay empty.
    auto missing = [&](auto tag, const Id& id) {
        using R = std::decay_t<decltype(tag)>;
        return id && !database::get_in_company<R>(s, *id, company_id);
    };
    if (missing(Unit{}, in.base_unit_id)) return QStringLiteral("Base Unit was not found.");
    if (missing(Category{}, in.category_id)) return QStringLiteral("Category was not found.");
    if (missing(ProductCompany{}, in.product_company_id)) return QStringLiteral("Company was not found.");
    if (missing(TaxRate{}, in.tax_rate_id)) return QStringLiteral("Tax rate was not found.");
    // An unset warehouse_id means the form had no warehouse field, so there is nothing to look up.
    if (in.warehouse_id && missing(Warehouse{}, *in.warehouse_id)) return QStringLiteral("Warehouse was not found.");
    for (const auto& row : in.multi_units)
        if (missing(Unit{}, row.unit_id)) return QStringLiteral("A unit of Multi Units was not found.");
    // An edit leaves the product's own row out of the count; otherwise a save with an unchanged
    // code would clash with itself.
    const qint64 clash = product_id
        ? database::count<Product>(s, QStringLiteral("company_id = ? AND code = ? AND id != ?"),
                                   {company_id, code, *product_id})
        : database::count<Product>(s, QStringLiteral("company_id = ? AND code = ?"), {company_id, code});
    if (clash > 0) return QStringLiteral("Product Code already exists.");
    return std::nullopt;
}

// A further unit that has passed the checks, with its rate including tax. It is filled by
// position, so swapping the two doubles would still compile and would exchange conversion and
// rate.
struct UnitRow {
    qint64 unit_id;
    double conversion, rate;
};

// The further units the rows name, each once and never the base unit; rows naming no unit are left out.
std::optional<QString> read_further_units(Session& s, const ProductInput& in, qint64 company_id, std::vector<UnitRow>* units) {
    // Falls back to the identifier when the unit cannot be read, so the refusal still points at
    // something.
    auto unit_name = [&](qint64 id) {
        auto u = database::get_in_company<Unit>(s, id, company_id);
        return u ? u->name : QString::number(id);
    };
    QSet<qint64> seen;
    for (const auto& row : in.multi_units) {
        if (!row.unit_id) continue;  // a unit text that names no unit leaves the row out
        double conversion = 0, rate = 0;
        // Unlike the product's own rates, an empty text is refused here: a further unit needs both
        // its conversion and its rate typed, even if the rate is 0.
        if (!read_number(row.conversion_text, &conversion, false) || !read_number(row.rate_text, &rate, false))
            return QStringLiteral("Multi Units values must be numbers.");
        if (conversion <= 0)
            return QStringLiteral("Conversion Rate of unit '%1' must be greater than 0.").arg(unit_name(*row.unit_id));
        // The base unit is dereferenced without a test because typed_refusal has already turned
        // away a product that has none. This function must therefore run after it.
        if (*row.unit_id == *in.base_unit_id)
            return QStringLiteral("Unit '%1' is the base unit and cannot be added as a further unit.").arg(unit_name(*row.unit_id));
        if (seen.contains(*row.unit_id))
            return QStringLiteral("Unit '%1' is added more than once in Multi Units.").arg(unit_name(*row.unit_id));
        seen.insert(*row.unit_id);
        // Rows accepted before a later one is refused stay in the list, so the caller must not use
        // it after a refusal.
        units->push_back({*row.unit_id, conversion, rate});
    }
    return std::nullopt;
}

// Copies checked input onto a new or a stored product alike. The opening stock is not touched
// here, since it is taken for a new product only and an edit must not overwrite it. With a sale
// rate of 118 and 18 percent tax, sale_rate_ex_gst becomes 100.
void fill_product(Product& p, const ProductInput& in, const ProductNumbers& n) {
    const double d = gst_divisor(in.tax_pct);
    p.name = in.name.trimmed();
    p.code = in.code.trimmed();
    p.base_unit_id = in.base_unit_id;
    p.sale_rate = n.sale;
    p.sale_rate_ex_gst = n.sale / d;
    p.category_id = in.category_id;
    p.purchase_rate = n.purchase;
    p.purchase_rate_ex_gst = n.purchase / d;
    p.mrp = n.mrp;
    const QString hsn = in.hsn_code.trimmed();
    // A blank code becomes a null QString, which product_map later sends as an empty text.
    p.hsn_code = hsn.isEmpty() ? QString() : hsn;
    p.product_company_id = in.product_company_id;
    p.tax_percentage = in.tax_pct;
    p.tax_rate_id = in.tax_rate_id;
    // Without the warehouse field an edit keeps the product's stored default warehouse.
    if (in.warehouse_id) p.warehouse_id = *in.warehouse_id;
    // Each save puts the product back among those waiting for upload. The new updated_at matters
    // just as much: it makes mark_uploaded pass over a product saved while its upload was running,
    // whose change would otherwise be taken as sent.
    p.orva_uploaded = false;
    p.updated_at = clock::now_local();
}

// The product's further units replace the ones an edited product had.
void write_further_units(Session& s, qint64 product_id, bool edited, const std::vector<UnitRow>& units, double tax_pct) {
    // The old rows are deleted and written anew, not matched one by one, so the identifier of a
    // further unit's row cannot be relied on after an edit.
    if (edited) database::remove_where<ProductMultiUnit>(s, QStringLiteral("product_id = ?"), {product_id});
    for (const auto& u : units) {
        ProductMultiUnit m;
        m.product_id = product_id;
        m.unit_id = u.unit_id;
        m.conversion_rate = u.conversion;
        m.sale_rate = u.rate;
        // Further units share the product's tax percentage. Changing it changes their rates
        // without tax, even where the typed rate stays the same.
        m.sale_rate_ex_gst = u.rate / gst_divisor(tax_pct);
        // The row names no company itself and belongs to one through its product, which is why
        // further_units_by_product selects by the product's company.
        m.company_id = std::nullopt;
        database::insert(s, m);
    }
}

}  // namespace

// Makes all its checks before the first write and commits once, after both the product and its
// further units are written. A refusal at any step therefore changes nothing in the database.
SaveResult save_product(const ProductInput& in, Id product_id, qint64 company_id, const std::optional<User>& user) {
    SaveResult r;
    auto refuse = [&](const QString& m) {
        r.message = m;
        return r;
    };
    ProductNumbers numbers;
    if (auto why = typed_refusal(in, !product_id, &numbers)) return refuse(*why);
    // The same word is the right that is asked for and part of the refusal's sentence, so the two
    // cannot drift apart.
    const char* right = access::create_or_edit(bool(product_id));
    if (auto a = access::guard("save_product", user, company_id, "products", right, QStringLiteral("%1 products").arg(right)); !a)
        return refuse(a.error);

    Session s;
    const QString name = in.name.trimmed(), code = in.code.trimmed();
    if (auto why = masters_refusal(s, in, code, product_id, company_id)) return refuse(*why);
    // An edit starts from the stored product, so whatever fill_product does not set keeps its
    // value. The result is empty when the product to edit is not found in this company.
    auto p = record_save::stored_or_new<Product>(s, product_id, company_id);
    if (!p) return refuse(QStringLiteral("Product not found."));
    if (!product_id) {
        // Set for a new product only. The missing warehouse is a starting value, which
        // fill_product replaces when the form sent one.
        p->opening_stock_qty = numbers.opening;
        p->warehouse_id = std::nullopt;
    }
    std::vector<UnitRow> units;
    if (auto why = read_further_units(s, in, company_id, &units)) return refuse(*why);
    fill_product(*p, in, numbers);
    // The product has to be saved before its further units, because a new one has no identifier
    // until then and their rows need it.
    database::save(s, *p);
    write_further_units(s, *p->id, bool(product_id), units, in.tax_pct);
    s.commit();

    // Logged only after the commit has returned, so the log does not report a save that failed
    // there.
    record_save::log_saved(user, bool(product_id), QStringLiteral("Products"),
                           QStringLiteral("Product '%1' (Code: %2)").arg(name, code), company_id);
    r.ok = true;
    r.product_id = p->id;
    return r;
}

// ---------------------------------------------------------------- list

QString gst_text(double pct) { return pct == 0 ? QStringLiteral("0%") : fixed(pct, 1) + '%'; }

// Reads one page of the list, with pages counted from 1. The page given back may differ from the
// one asked for, so the caller should show out.page.
ListPage list_page(qint64 company_id, const QString& search, int page, int rows_per_page) {
    ListPage out;
    // At least one row per page; with 0 the page count below would divide by zero.
    rows_per_page = std::max(1, rows_per_page);
    const QString text = search.trimmed();
    // The same condition and parameters serve the count and the rows, so the total fits what is
    // listed. A search holding a NUL character adds "AND 0" and finds nothing.
    QString where = QStringLiteral("p.company_id = ?");
    QVariantList params{company_id};
    if (database::holds_nul(text)) where += QStringLiteral(" AND 0");
    else if (!text.isEmpty()) {
        where += QStringLiteral(" AND ") + kLikeNameOrCode;
        const QString pattern = database::like_contains(text);
        params << pattern << pattern;
    }
    Session s(Session::Access::Read);
    out.total = s.scalar(QStringLiteral("SELECT count(*) FROM product p WHERE ") + where, params).toLongLong();
    // Rounds up: 41 products at 20 per page give (41 + 19) / 20 = 3 pages. An empty list still has
    // one page, which keeps the range for the clamp below valid.
    out.total_pages = std::max<qint64>(1, (out.total + rows_per_page - 1) / rows_per_page);
    // A page beyond the end, as after deletes or a narrower search, becomes the last one.
    out.page = std::clamp(page, 1, out.total_pages);
    QVariantList page_params = params;
    // Limit and offset are bound last, as they stand last in the statement. Page 3 at 20 rows
    // skips 40. Widening to qint64 before the multiplication keeps a high page number from
    // overflowing an int.
    page_params << rows_per_page << qint64(out.page - 1) * rows_per_page;
    // Left joins keep products whose masters are not set. The company test stands in each ON
    // clause and not in WHERE, so a master of another company costs only its name, shown as "-",
    // and not the whole row. The values are read by position below, so the column list and those
    // indexes must change together.
    QSqlQuery q = s.exec(
        QStringLiteral("SELECT p.id, p.name, p.code, c.name, u.name, pc.name, p.sale_rate, p.mrp, p.hsn_code, "
                       "p.tax_percentage, w.name FROM product p "
                       "LEFT JOIN category c ON c.id = p.category_id AND c.company_id = p.company_id "
                       "LEFT JOIN unit u ON u.id = p.base_unit_id AND u.company_id = p.company_id "
                       "LEFT JOIN productcompany pc ON pc.id = p.product_company_id AND pc.company_id = p.company_id "
                       "LEFT JOIN warehouse w ON w.id = p.warehouse_id AND w.company_id = p.company_id "
                       "WHERE ") +
            where + QStringLiteral(" ORDER BY p.id LIMIT ? OFFSET ?"),
        page_params);
    auto dash = [](const QVariant& v) {
        const QString t = v.toString();
        return t.isEmpty() ? QStringLiteral("-") : t;
    };
    while (q.next()) {
        ListRow r;
        r.id = q.value(0).toLongLong();
        r.name = q.value(1).toString();
        r.code = q.value(2).toString();
        r.category = dash(q.value(3));
        r.base_unit = dash(q.value(4));
        r.company = dash(q.value(5));
        r.rate = fmt2(q.value(6).toDouble());
        r.mrp = fmt2(q.value(7).toDouble());
        r.hsn = dash(q.value(8));
        r.gst = gst_text(q.value(9).toDouble());
        r.warehouse = dash(q.value(10));
        out.rows.push_back(std::move(r));
    }
    return out;
}

// Adds up the lines that name the product in each document line table, by product identifier alone
// and without a company filter. A placeholder cannot stand for a table name, so the name is put
// into the text; it comes from doc_kinds and not from input.
qint64 count_document_lines(qint64 product_id) {
    Session s;
    qint64 n = 0;
    for (const auto& t : doc_kinds::line_tables())
        n += s.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE product_id = ?").arg(t.lines), {product_id})
                 .toLongLong();
    return n;
}

// Deletes what it can. A product used by documents adds a sentence to refused and the loop goes
// on, while one that is gone or belongs to another company is passed over and appears neither in
// refused nor in deleted. One commit covers the whole list.
DeleteResult delete_products(const QList<qint64>& ids, qint64 company_id, const std::optional<User>& user) {
    DeleteResult out;
    if (auto a = access::guard("delete_products", user, company_id, "products", "delete", QStringLiteral("delete products")); !a) {
        out.error = a.error;
        return out;
    }
    Session s;
    for (qint64 id : ids) {
        auto p = database::get_in_company<Product>(s, id, company_id);
        if (!p) continue;
        if (const qint64 lines = count_document_lines(id); lines > 0) {
            // One arg call: a "%2" inside the name must not take the count.
            out.refused << QStringLiteral("Product '%1' is used by %2 document line(s) and cannot be deleted.")
                               .arg(p->name, QString::number(lines));
            continue;
        }
        // The further units go first, so that no row is left naming a deleted product.
        database::remove_where<ProductMultiUnit>(s, QStringLiteral("product_id = ?"), {id});
        database::remove<Product>(s, id);
        log_action(user, QStringLiteral("Delete"), QStringLiteral("Products"), QStringLiteral("Product '%1' was deleted.").arg(p->name),
                   company_id);
        ++out.deleted;
    }
    s.commit();
    return out;
}

// ---------------------------------------------------------------- export

const QStringList& export_headers() {
    // The order is tied to export_products, which writes columns 0 to 13 by number and holds 14
    // widths. A new heading needs a cell and a width there too, and a higher column count in its
    // loops.
    static const QStringList h = {"ID",       "Name",          "Code", "Category Name", "Base Unit Name",
                                  "Sale Rate", "Purchase Rate", "MRP",  "HSN Code",      "Company Name",
                                  "Tax Percentage", "Alternate Unit", "Conversion Rate", "Alternate Sale Rate"};
    return h;
}

// Writes one sheet row per further unit and repeats the product's own columns on each; a product
// without further units gets one row with the last three columns blank. The masters are read into
// maps beforehand, so the row loop makes no queries.
ExportResult export_products(qint64 company_id, const QString& path) {
    ExportResult out;
    try {
        Session s;
        const auto all = database::select<Product>(s, QStringLiteral("company_id = ?"), {company_id});
        // Without products the call succeeds with a count of 0 and opens no workbook, so a caller
        // must not expect a file then.
        if (all.empty()) {
            out.ok = true;
            return out;
        }
        const auto categories = names_of<Category>(s, company_id);
        const auto units = names_of<Unit>(s, company_id);
        const auto companies = names_of<ProductCompany>(s, company_id);
        const auto further = further_units_by_product(s, company_id);

        workbook::Writer w(path);
        if (!w.add_sheet(QStringLiteral("Products"))) {
            // The reason for the failure is handed out by close, so the writer is closed here to
            // obtain it.
            QString e;
            w.close(&e);
            out.error = e;
            return out;
        }
        const workbook::ListStyles look = workbook::list_styles(w);
        const int head_style = look.header, odd_style = look.plain, even_style = look.banded;

        const auto& headers = export_headers();
        for (int c = 0; c < headers.size(); ++c) w.write_text(0, c, headers[c], head_style);
        w.set_row_height(0, 22);
        const double widths[] = {6, 30, 12, 18, 14, 12, 14, 10, 12, 20, 12, 14, 14, 18};
        for (int c = 0; c < 14; ++c) w.set_column_width(c, widths[c]);
        w.freeze_panes(1, 0);

        // Row 0 holds the headings. The first product row is 1, which the user sees as row 2 and
        // which is therefore shaded.
        int row = 1;
        for (const auto& p : all) {
            const auto& rows = further.value(*p.id);
            // Three further units take three rows, and none still takes one, so that no product
            // drops out of the export.
            const int n = std::max<int>(1, int(rows.size()));
            for (int i = 0; i < n; ++i, ++row) {
                // Sheet rows count from 1 for the user: even ones are shaded.
                const int st = (row + 1) % 2 == 0 ? even_style : odd_style;
                w.write_number(row, 0, double(*p.id), st);
                w.write_text(row, 1, p.name, st);
                w.write_text(row, 2, p.code, st);
                w.write_text(row, 3, name_or(categories, p.category_id), st);
                w.write_text(row, 4, name_or(units, p.base_unit_id), st);
                w.write_number(row, 5, p.sale_rate, st);
                w.write_number(row, 6, p.purchase_rate, st);
                w.write_number(row, 7, p.mrp, st);
                w.write_text(row, 8, p.hsn_code, st);
                w.write_text(row, 9, name_or(companies, p.product_company_id), st);
                w.write_number(row, 10, p.tax_percentage, st);
                if (rows.empty()) {
                    for (int c = 11; c < 14; ++c) w.write_blank(row, c, st);
                } else {
                    const auto& m = rows[size_t(i)];
                    w.write_text(row, 11, units.value(m.unit_id), st);
                    w.write_number(row, 12, m.conversion_rate, st);
                    w.write_number(row, 13, m.sale_rate, st);
                }
            }
        }
        QString e;
        // Writing the workbook can still fail at the close, so success and the product count are
        // set only after it.
        if (!w.close(&e)) {
            out.error = e;
            return out;
        }
        out.ok = true;
        out.products = int(all.size());
    } catch (const database::DbError& e) {
        std::fprintf(stderr, "Reading the products for the export failed: %s\n", e.what());
        out.error = QStringLiteral("The products could not be read from the database.");
    }
    return out;
}

// ---------------------------------------------------------------- upload

QVariantMap product_map(const Product& p, const QHash<qint64, QString>& categories, const QHash<qint64, QString>& units,
                        const QHash<qint64, QString>& companies, const std::vector<ProductMultiUnit>& further,
                        const QVariant& stored_updated_at) {
    // The uploaded form names units, category and company by text, not by identifier; of the
    // identifiers only the product's own goes along. A further unit whose identifier is not in the
    // map is sent with an empty name.
    QVariantList multi;
    for (const auto& m : further)
        multi << QVariantMap{{"unit_name", units.value(m.unit_id)},
                             {"conversion_rate", m.conversion_rate},
                             {"sale_rate", m.sale_rate},
                             {"sale_rate_ex_gst", m.sale_rate_ex_gst}};
    return QVariantMap{
        {"id", *p.id},
        {"name", p.name},
        {"code", p.code},
        {"category_name", name_or(categories, p.category_id)},
        {"base_unit_name", name_or(units, p.base_unit_id)},
        {"product_company_name", name_or(companies, p.product_company_id)},
        {"sale_rate", p.sale_rate},
        {"sale_rate_ex_gst", p.sale_rate_ex_gst},
        {"purchase_rate", p.purchase_rate},
        {"purchase_rate_ex_gst", p.purchase_rate_ex_gst},
        {"mrp", p.mrp},
        {"hsn_code", p.hsn_code.isNull() ? QString("") : p.hsn_code},
        {"tax_percentage", p.tax_percentage},
        {"opening_stock_qty", p.opening_stock_qty},
        {"multi_units", multi},
        {"updated_at", iso_of_stored(stored_updated_at)},
    };
}

// Gathers everything the upload sends, so that send_upload can work from memory without reading
// the products again.
UploadSnapshot upload_snapshot(qint64 company_id, std::optional<qint64> only_product) {
    UploadSnapshot out;
    out.company_id = company_id;
    Session s;
    auto company = database::get<Company>(s, company_id);
    // The upload is addressed by the company code. Without one the snapshot comes back early with
    // neither code nor products.
    if (!company || company->company_code.trimmed().isEmpty()) return out;
    out.company_code = company->company_code;

    // Asking for a single product ignores the upload flag, so one already marked as uploaded is
    // sent again; otherwise only unmarked products are taken.
    const QString where = only_product ? QStringLiteral("company_id = ? AND id = ?")
                                       : QStringLiteral("company_id = ? AND orva_uploaded = 0");
    const QVariantList params = only_product ? QVariantList{company_id, *only_product} : QVariantList{company_id};
    const auto list = database::select<Product>(s, where, params);
    // The column is read a second time in raw form because mark_uploaded compares it with exactly
    // this value. One converted to a time and back could differ from the stored text and match no
    // row.
    QHash<qint64, QVariant> stored;
    QSqlQuery q = s.exec(QStringLiteral("SELECT id, updated_at FROM product WHERE ") + where + " ORDER BY id", params);
    while (q.next()) stored.insert(q.value(0).toLongLong(), q.value(1));

    out.categories = name_list<Category>(s, company_id);
    out.units = name_list<Unit>(s, company_id);
    out.product_companies = name_list<ProductCompany>(s, company_id);
    for (const auto& t : database::select<TaxRate>(s, QStringLiteral("company_id = ?"), {company_id}))
        out.tax_rates << QVariantMap{{"name", t.name}, {"percentage", t.percentage}};

    const auto categories = names_of<Category>(s, company_id);
    const auto units = names_of<Unit>(s, company_id);
    const auto companies = names_of<ProductCompany>(s, company_id);
    const auto further = further_units_by_product(s, company_id);
    for (const auto& p : list) {
        // The same raw value is used twice: as the time sent with the product and as the version
        // checked when it is marked.
        const QVariant version = stored.value(*p.id);
        out.products << product_map(p, categories, units, companies, further.value(*p.id), version);
        out.versions.append({*p.id, version});
    }
    return out;
}

int mark_uploaded(const QList<qint64>& ids, const QList<std::pair<qint64, QVariant>>& versions, qint64 company_id,
                  const std::optional<User>& user) {
    // A refusal returns 0, the same as when no product matched, so the caller cannot tell the two
    // apart from the result.
    if (!access::guard("mark_uploaded", user, company_id, "products", "upload", QStringLiteral("upload products"))) return 0;
    QHash<qint64, QVariant> by_id;
    for (const auto& [id, v] : versions) by_id.insert(id, v);
    Session s;
    int marked = 0;
    for (qint64 id : ids) {
        // Without a version from the snapshot there is nothing to compare with, so such a product
        // stays unmarked.
        if (!by_id.contains(id)) continue;
        // A save during the upload changed updated_at: that product stays marked for the next upload.
        QSqlQuery q = s.exec(
            QStringLiteral("UPDATE product SET orva_uploaded = 1 WHERE id = ? AND company_id = ? AND updated_at IS ?"),
            {id, company_id, by_id.value(id)});
        // No row changes when the product was deleted, belongs to another company or has a new
        // updated_at, and it is then not counted. The statement uses IS because "=" does not hold
        // between two nulls, so a product without a stored time could not be marked.
        marked += q.numRowsAffected() > 0 ? 1 : 0;
    }
    s.commit();
    return marked;
}

}  // namespace orva::products
