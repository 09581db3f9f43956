#include "core/data/product_import.h"

#include "core/access/guard.h"
#include "core/catalog/workbook.h"
#include "core/common/bounds.h"
#include "core/common/clock.h"

namespace orva::imports {

using database::first;

template <class M>
Id master_named(Session& s, qint64 company_id, const QString& name) {
    if (name.isEmpty()) return std::nullopt;
    if (auto m = first<M>(s, QStringLiteral("name = ? AND +company_id = ?"), {name, company_id})) return m->id;
    M m;
    m.name = name;
    m.company_id = company_id;
    return database::insert(s, m);
}
template Id master_named<orva::Unit>(Session&, qint64, const QString&);
template Id master_named<Category>(Session&, qint64, const QString&);
template Id master_named<ProductCompany>(Session&, qint64, const QString&);

namespace {

double divisor(double t) { return t != 0.0 ? 1.0 + t / 100.0 : 1.0; }

struct Masters {
    Id category, base_unit, maker, further_unit;
};

}  // namespace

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

std::optional<Product> find_existing_product(Session& s, qint64 company_id, const Record& rec) {
    const QVariant id = rec["id"];
    if (!is_blank(id))
        if (const auto n = whole_of(id))
            if (auto p = database::get_in_company<Product>(s, *n, company_id)) return p;
    const QString code = trimmed_text(rec["code"]);
    if (code.isEmpty()) return std::nullopt;
    return first<Product>(s, QStringLiteral("code = ? AND +company_id = ?"), {code, company_id});
}

std::vector<bool> preview_products(qint64 company_id, const Records& records) {
    Session s;
    std::vector<bool> out;
    out.reserve(records.size());
    for (const Record r : records) out.push_back(find_existing_product(s, company_id, r).has_value());
    return out;
}

RunResult import_products(const Records& records, qint64 company_id, const std::optional<User>& user,
                          const Progress& progress) {
    if (auto a = access::guard("import_products", user, company_id, "products", "import", QStringLiteral("import products")); !a)
        return refused_run(int(records.size()), a.error);
    return run_units(
        int(records.size()),
        [&](int i) {
            const Record rec = records[size_t(i)];
            auto masters = std::make_shared<Masters>();
            Step u;
            u.label = QStringLiteral("Row %1").arg(rec.row);
            u.prepare = [rec, company_id, masters](Session& s) {
                masters->category = master_named<Category>(s, company_id, trimmed_text(rec["category_name"]));
                masters->base_unit = master_named<orva::Unit>(s, company_id, trimmed_text(rec["base_unit_name"]));
                masters->maker = master_named<ProductCompany>(s, company_id, trimmed_text(rec["company_name"]));
                masters->further_unit = master_named<orva::Unit>(s, company_id, trimmed_text(rec["alternate_unit"]));
            };
            u.write = [rec, company_id, masters](Session& s) {
                auto found = find_existing_product(s, company_id, rec);
                Product p = found.value_or(Product{});
                // An empty cell keeps what is stored (0 for a new product); a typed 0 sets 0.
                auto value = [&](const char* key, double stored, const char* column) {
                    return number_of(rec[QLatin1String(key)], found ? stored : 0.0, QLatin1String(column));
                };
                const double t = value("tax_percentage", p.tax_percentage, "Tax Percentage");
                const double sale = value("base_rate", p.sale_rate, "Sale Rate");
                const double purchase = value("purchase_rate", p.purchase_rate, "Purchase Rate");
                const double mrp = value("mrp", p.mrp, "MRP");
                if (auto why = bounds::Check()
                                   .percent(QStringLiteral("Tax Percentage"), t)
                                   .amount(QStringLiteral("Sale Rate"), sale)
                                   .amount(QStringLiteral("Purchase Rate"), purchase)
                                   .amount(QStringLiteral("MRP"), mrp)
                                   .refusal())
                    throw RowRefused(*why);
                p.name = trimmed_text(rec["name"]);
                if (!found) {
                    p.code = trimmed_text(rec["code"]);
                    p.company_id = company_id;
                }
                if (masters->category || !found) p.category_id = masters->category;
                if (masters->base_unit || !found) p.base_unit_id = masters->base_unit;
                if (masters->maker || !found) p.product_company_id = masters->maker;
                const double d = divisor(t);
                p.tax_percentage = t;
                p.sale_rate = sale;
                p.sale_rate_ex_gst = sale / d;
                p.purchase_rate = purchase;
                p.purchase_rate_ex_gst = purchase / d;
                p.mrp = mrp;
                const QVariant hsn = rec["hsn_code"];
                if (!is_blank(hsn)) p.hsn_code = trimmed_text(hsn);
                else if (found) p.hsn_code = p.hsn_code.trimmed();
                else p.hsn_code = QString();
                if (found && p.hsn_code.isNull()) p.hsn_code = QLatin1String("");
                p.orva_uploaded = false;
                p.updated_at = clock::now_local();
                database::save(s, p);

                if (!masters->further_unit) return;
                double conversion = number_of(rec["conversion_rate"], 1.0, QStringLiteral("Conversion Rate"));
                if (conversion == 0.0) conversion = 1.0;
                const double alt_rate = number_of(rec["alternate_retail_rate"], 0.0, QStringLiteral("Alternate Sale Rate"));
                if (auto why = bounds::Check()
                                   .quantity(QStringLiteral("Conversion Rate"), conversion)
                                   .amount(QStringLiteral("Alternate Sale Rate"), alt_rate)
                                   .refusal())
                    throw RowRefused(*why);
                auto mu = first<ProductMultiUnit>(s, QStringLiteral("product_id = ? AND unit_id = ?"),
                                                  {*p.id, *masters->further_unit});
                ProductMultiUnit m = mu.value_or(ProductMultiUnit{});
                m.product_id = *p.id;
                m.unit_id = *masters->further_unit;
                m.conversion_rate = conversion;
                m.sale_rate = alt_rate;
                m.sale_rate_ex_gst = alt_rate / d;
                database::save(s, m);
            };
            return u;
        },
        progress);
}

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
