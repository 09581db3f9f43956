// The start of a generated shop that the document benchmarks share: the company, its owner, the
// document settings and prefixes, its warehouses (the first the default) and the units PCS and BOX.
#pragma once
#include "core/db/database.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace orva::bench {

struct ShopSeed {
    qint64 company = 0;
    std::vector<qint64> warehouses;
    std::vector<qint64> units;  // PCS, BOX
};

// `settings` comes filled with what the benchmark needs; its company is set here.
inline ShopSeed seed_shop(database::Session& s, const QString& state, InvoiceSettings settings,
                          const QStringList& warehouse_names, std::optional<bool> is_owner = std::nullopt) {
    ShopSeed out;
    Company company;
    company.name = "Busy Traders";
    company.state = state;
    out.company = database::insert(s, company);
    User owner;
    owner.username = "owner";
    owner.email = "owner@example.com";
    owner.hashed_password = "x";
    owner.full_name = "Owner";
    if (is_owner) owner.is_owner = *is_owner;
    owner.company_id = out.company;
    database::insert(s, owner);
    settings.company_id = out.company;
    database::insert(s, settings);
    PrefixSettings prefixes;
    prefixes.company_id = out.company;
    database::insert(s, prefixes);
    for (const QString& name : warehouse_names) {
        Warehouse w;
        w.name = name;
        w.is_default = out.warehouses.empty();
        w.company_id = out.company;
        out.warehouses.push_back(database::insert(s, w));
    }
    for (const char* name : {"PCS", "BOX"}) {
        Unit u;
        u.name = name;
        u.company_id = out.company;
        out.units.push_back(database::insert(s, u));
    }
    return out;
}

// The product's further unit BOX of twelve.
inline void add_box_of_twelve(database::BulkInsert<ProductMultiUnit>& further, qint64 product_id, qint64 box_unit) {
    ProductMultiUnit box;
    box.product_id = product_id;
    box.unit_id = box_unit;
    box.conversion_rate = 12;
    further.add(box);
}

}  // namespace orva::bench
