// The checks the document saves run over their lines before anything is written: each row's product,
// unit and warehouse read within the company, and input that can be stored.
#pragma once
#include "core/db/database.h"
#include "core/sales/line_math.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <optional>
#include <vector>

namespace orva::sales {

struct LineProducts {
    QHash<qint64, Product> by_id;
    QList<qint64> ids;  // in the order the rows first name them
    QSet<qint64> units, warehouses;  // the company's own among those the rows name
};

// The refusal of the first row (counted from 1) without a product of the company, without a unit of
// the company, naming a warehouse that is not the company's, or whose texts cannot be stored; nullopt
// when every row can be. `texts_of(line)` gives the row's number texts. A record of another company
// is no record.
template <class Line, class TextsOf>
std::optional<QString> check_lines(Session& s, qint64 company_id, const std::vector<Line>& lines, TextsOf texts_of,
                                   LineProducts& products) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const int row = int(i) + 1;
        if (line.product_id && !products.by_id.contains(*line.product_id)) {
            if (auto p = database::get_in_company<Product>(s, *line.product_id, company_id)) {
                products.by_id.insert(*line.product_id, *p);
                products.ids << *line.product_id;
            }
        }
        if (!line.product_id || !products.by_id.contains(*line.product_id))
            return QStringLiteral("Product not selected on row %1.").arg(row);
        if (!line.unit_id) return QStringLiteral("Unit not selected on row %1.").arg(row);
        if (!products.units.contains(*line.unit_id)) {
            if (!database::get_in_company<Unit>(s, *line.unit_id, company_id))
                return QStringLiteral("Unit not selected on row %1.").arg(row);
            products.units.insert(*line.unit_id);
        }
        if constexpr (requires { line.warehouse_id; }) {
            if (line.warehouse_id && !products.warehouses.contains(*line.warehouse_id)) {
                if (!database::get_in_company<Warehouse>(s, *line.warehouse_id, company_id))
                    return QStringLiteral("Warehouse not found on row %1.").arg(row);
                products.warehouses.insert(*line.warehouse_id);
            }
        }

        if (auto why = refused_line_input(texts_of(line), row)) return why;
    }
    return std::nullopt;
}

}  // namespace orva::sales
