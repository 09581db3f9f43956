/*
 * Writes products from workbook rows, adding the categories, units and makers they name. Each
 * record becomes a Step of two parts: prepare finds or adds the masters, and write matches the
 * product, lays the row over it, saves it and then stores the further unit. Both parts share one
 * Masters object, so prepare has to run first. Rates are taken as tax-inclusive, and the ex-GST
 * figures are derived again from rate and tax on every write.
 */
#include "core/data/product_import.h"

#include "core/access/guard.h"
#include "core/catalog/workbook.h"
#include "core/common/bounds.h"
#include "core/common/clock.h"

namespace orva::imports {

using database::first;

// The name is compared and stored exactly as given, so the callers here trim it first. A record
// added by one call is found by the next, so rows naming the same new category share it.
template <class M>
Id master_named(Session& s, qint64 company_id, const QString& name) {
    if (name.isEmpty()) return std::nullopt;
    if (auto m = first<M>(s, QStringLiteral("name = ? AND +company_id = ?"), {name, company_id})) return m->id;
    M m;
    m.name = name;
    m.company_id = company_id;
    return database::insert(s, m);
}
// The template's body is in this source file only, so each type used from another file needs its
// instantiation here, or linking fails.
template Id master_named<orva::Unit>(Session&, qint64, const QString&);
template Id master_named<Category>(Session&, qint64, const QString&);
template Id master_named<ProductCompany>(Session&, qint64, const QString&);

namespace {

// Dividing a tax-inclusive rate by this gives the part before tax: at 18 % the divisor is 1.18,
// and 118 becomes 100. At 0 % it is 1 and the rate stays as it is.
double divisor(double t) { return t != 0.0 ? 1.0 + t / 100.0 : 1.0; }

struct Masters {
    // Each is empty when its cell in the row was empty; product_of_row takes that as "no change"
    // for a matched product.
    Id category, base_unit, maker, further_unit;
};

}  // namespace

// Several spellings lead to one key: "sale rate", "rate" and "base wholesale rate" all fill
// base_rate, which is stored as the sale rate. The keys must agree with the rec[...] lookups
// below.
const Layout& product_layout() {
    static const Layout l{{{"id", "id"},
                           {"name", "name"},
                           {"code", "code"},
                           {"category name", "category_name"},
                           {"category", "category_name"},
                           {"base unit name", "base_unit_name"},
                           {"base unit", "base_unit_name"},
                           {"sale rate", "base_rate"},
                           {"base rate", "base_rate"},
                           {"rate", "base_rate"},
                           {"base wholesale rate", "base_rate"},
                           {"purchase rate", "purchase_rate"},
                           {"mrp", "mrp"},
                           {"hsn code", "hsn_code"},
                           {"company name", "company_name"},
                           {"company", "company_name"},
                           {"tax percentage", "tax_percentage"},
                           {"gst percentage", "tax_percentage"},
                           {"tax", "tax_percentage"},
                           {"alternate unit", "alternate_unit"},
                           {"alt unit", "alternate_unit"},
                           {"conversion rate", "conversion_rate"},
                           {"alternate sale rate", "alternate_retail_rate"},
                           {"alternate retail rate", "alternate_retail_rate"},
                           {"alternate rate", "alternate_retail_rate"},
                           {"alt sale rate", "alternate_retail_rate"},
                           {"alternate wholesale rate", "alternate_retail_rate"}},
                          true,
                          {QStringLiteral("name"), QStringLiteral("code")},
                          false};
    return l;
}

// An id cell that is not a whole number, or names a product of another company, falls through to
// the code. Preview and write both match through here, so a change of the rule reaches both.
std::optional<Product> find_existing_product(Session& s, qint64 company_id, const Record& rec) {
    const QVariant id = rec["id"];
    if (!is_blank(id))
        if (const auto n = whole_of(id))
            if (auto p = database::get_in_company<Product>(s, *n, company_id)) return p;
    const QString code = trimmed_text(rec["code"]);
    if (code.isEmpty()) return std::nullopt;
    return first<Product>(s, QStringLiteral("code = ? AND +company_id = ?"), {code, company_id});
}

// Rows are compared with stored products only, so two rows with the same new code both come out
// false, although the second will update what the first adds.
std::vector<bool> preview_products(qint64 company_id, const Records& records) {
    Session s;
    std::vector<bool> out;
    out.reserve(records.size());
    for (const Record r : records) out.push_back(find_existing_product(s, company_id, r).has_value());
    return out;
}

namespace {

// A base unit and an alternate unit of the same new name become one record, because the later call
// finds what the earlier one added.
Masters masters_of_row(Session& s, qint64 company_id, const Record& rec) {
    Masters m;
    m.category = master_named<Category>(s, company_id, trimmed_text(rec["category_name"]));
    m.base_unit = master_named<orva::Unit>(s, company_id, trimmed_text(rec["base_unit_name"]));
    m.maker = master_named<ProductCompany>(s, company_id, trimmed_text(rec["company_name"]));
    m.further_unit = master_named<orva::Unit>(s, company_id, trimmed_text(rec["alternate_unit"]));
    return m;
}

// The row's rates and tax, each within its bounds: an empty cell keeps what is stored (0 for a new
// product); a typed 0 sets 0.
struct RowFigures {
    double tax, sale, purchase, mrp;
};
RowFigures figures_of_row(const Record& rec, const std::optional<Product>& found) {
    const Product stored = found.value_or(Product{});
    // `kept` counts only for a found product; a new one falls back to 0 whatever a default Product
    // holds.
    auto value = [&](const char* key, double kept, const char* column) {
        return number_of(rec[QLatin1String(key)], found ? kept : 0.0, QLatin1String(column));
    };
    RowFigures f;
    f.tax = value("tax_percentage", stored.tax_percentage, "Tax Percentage");
    f.sale = value("base_rate", stored.sale_rate, "Sale Rate");
    f.purchase = value("purchase_rate", stored.purchase_rate, "Purchase Rate");
    f.mrp = value("mrp", stored.mrp, "MRP");
    // Kept figures are checked along with typed ones, so a stored figure out of bounds refuses the
    // row too unless the row replaces it.
    if (auto why = bounds::Check()
                       .percent(QStringLiteral("Tax Percentage"), f.tax)
                       .amount(QStringLiteral("Sale Rate"), f.sale)
                       .amount(QStringLiteral("Purchase Rate"), f.purchase)
                       .amount(QStringLiteral("MRP"), f.mrp)
                       .refusal())
        throw RowRefused(*why);
    return f;
}

// The row over the stored product (or a new one); a master cell left empty keeps the stored master.
Product product_of_row(const Record& rec, qint64 company_id, const Masters& masters, const std::optional<Product>& found) {
    const RowFigures f = figures_of_row(rec, found);
    Product p = found.value_or(Product{});
    p.name = trimmed_text(rec["name"]);
    // Code and company are set on new products only: a row matched by id keeps the stored code
    // even when its code cell differs.
    if (!found) {
        p.code = trimmed_text(rec["code"]);
        p.company_id = company_id;
    }
    if (masters.category || !found) p.category_id = masters.category;
    if (masters.base_unit || !found) p.base_unit_id = masters.base_unit;
    if (masters.maker || !found) p.product_company_id = masters.maker;
    // The ex-GST rates follow the tax even when the rate cells are empty. If a stored sale rate of
    // 118 is kept while the tax goes from 18 to 12, its ex-GST part moves from 100 to about
    // 105.36.
    const double d = divisor(f.tax);
    p.tax_percentage = f.tax;
    p.sale_rate = f.sale;
    p.sale_rate_ex_gst = f.sale / d;
    p.purchase_rate = f.purchase;
    p.purchase_rate_ex_gst = f.purchase / d;
    p.mrp = f.mrp;
    const QVariant hsn = rec["hsn_code"];
    if (!is_blank(hsn)) p.hsn_code = trimmed_text(hsn);
    else if (found) p.hsn_code = p.hsn_code.trimmed();
    else p.hsn_code = QString();
    if (found && p.hsn_code.isNull()) p.hsn_code = QLatin1String("");
    p.orva_uploaded = false;
    p.updated_at = clock::now_local();
    return p;
}

// The row's one further unit, added or updated in place.
void write_further_unit(Session& s, const Record& rec, const Product& p, qint64 unit_id) {
    // An empty cell takes the default of 1 and a typed 0 is turned into 1 as well, so a conversion
    // of zero is never stored.
    double conversion = number_of(rec["conversion_rate"], 1.0, QStringLiteral("Conversion Rate"));
    if (conversion == 0.0) conversion = 1.0;
    const double alt_rate = number_of(rec["alternate_retail_rate"], 0.0, QStringLiteral("Alternate Sale Rate"));
    if (auto why = bounds::Check()
                       .quantity(QStringLiteral("Conversion Rate"), conversion)
                       .amount(QStringLiteral("Alternate Sale Rate"), alt_rate)
                       .refusal())
        throw RowRefused(*why);
    // Looking up the pair of product and unit first means that importing the same sheet again
    // updates this entry instead of adding a second.
    auto mu = first<ProductMultiUnit>(s, QStringLiteral("product_id = ? AND unit_id = ?"), {*p.id, unit_id});
    ProductMultiUnit m = mu.value_or(ProductMultiUnit{});
    m.product_id = *p.id;
    m.unit_id = unit_id;
    m.conversion_rate = conversion;
    m.sale_rate = alt_rate;
    // Uses the product's tax, as the unit has none of its own: 1416 for a BOX at 18 % gives 1200.
    m.sale_rate_ex_gst = alt_rate / divisor(p.tax_percentage);
    database::save(s, m);
}

// The product is saved before the further unit because a new product has no id until then, and
// write_further_unit dereferences it. Without an alternate unit in the row, the conversion and
// alternate rate cells are not read and units stored earlier stay as they are.
void write_product_row(Session& s, const Record& rec, qint64 company_id, const Masters& masters) {
    Product p = product_of_row(rec, company_id, masters, find_existing_product(s, company_id, rec));
    database::save(s, p);
    if (masters.further_unit) write_further_unit(s, rec, p, *masters.further_unit);
}

}  // namespace

RunResult import_products(const Records& records, qint64 company_id, const std::optional<User>& user,
                          const Progress& progress) {
    if (auto a = access::guard("import_products", user, company_id, "products", "import", QStringLiteral("import products")); !a)
        return refused_run(int(records.size()), a.error);
    return run_units(
        int(records.size()),
        [&](int i) {
            const Record rec = records[size_t(i)];
            // One object per record: prepare fills it, write reads it, and the shared pointer
            // keeps it alive after this lambda returns.
            auto masters = std::make_shared<Masters>();
            Step u;
            u.label = QStringLiteral("Row %1").arg(rec.row);
            u.prepare = [rec, company_id, masters](Session& s) { *masters = masters_of_row(s, company_id, rec); };
            u.write = [rec, company_id, masters](Session& s) { write_product_row(s, rec, company_id, *masters); };
            return u;
        },
        progress);
}

// Rows may be shorter than the header: the cloth and bottle rows end at the tax and so name no
// further unit. HSN codes are texts, which keeps the leading zero of "09023010".
bool write_product_sample(const QString& path, QString* error) {
    // After the example product, the three the invoice sample sells, in the units it sells them in;
    // then an empty row and the note, which the reader drops (it has no code).
    return write_sample_sheet(
        path, QStringLiteral("Products Template"),
        {"Name", "Code", "Category Name", "Base Unit Name", "Sale Rate", "Purchase Rate", "MRP", "HSN Code", "Company Name",
         "Tax Percentage", "Alternate Unit", "Conversion Rate", "Alternate Sale Rate"},
        {{"Sample Product", "PRD001", "General", "PCS", 118.0, 94.4, 150.0, "12345678", "Sample Company", 18.0, "BOX", 12.0, 1416.0},
         {"Cotton Cloth", "8901234567", "General", "MTR", 150.0, 120.0, 180.0, "52081190", "Sample Company", 18.0},
         {"Steel Bottle", "89012345678", "General", "PCS", 224.0, 180.0, 250.0, "73239310", "Sample Company", 12.0},
         {"Tea Pack", "89087654321", "General", "PCS", 4.0, 3.0, 5.0, "09023010", "Sample Company", 18.0, "BOX", 12.0, 45.0},
         {},
         {QStringLiteral("NOTE: All rates should be GST-inclusive (e.g. ₹118 for 18% GST on ₹100 taxable)")}},
        error);
}

}  // namespace orva::imports
