// Records written straight into the test database, for tests that need something to point at.
#pragma once
#include "core/db/database.h"

#include <functional>

namespace orva::testing {

// Inserts one record shaped by `fill` and commits it; the record comes back with its id.
template <class R>
R add_record(const std::function<void(R&)>& fill = {}) {
    Session s;
    R rec;
    if (fill) fill(rec);
    database::insert(s, rec);
    s.commit();
    return rec;
}

// A product of the company (name "Soap", a nine-digit code) shaped further by `fill`; its id.
inline qint64 add_product(qint64 company_id, const std::function<void(Product&)>& fill = {}) {
    return *add_record<Product>([&](Product& p) {
                p.name = QStringLiteral("Soap");
                p.code = QStringLiteral("123456789");
                p.company_id = company_id;
                if (fill) fill(p);
            }).id;
}

}  // namespace orva::testing
