/*
 * Writes customers or suppliers to a one-sheet workbook, a row per record under a frozen heading
 * row. Both exports share the first twelve columns and add their own at the end, then hand
 * write_sheet a function that turns a record into cells. Cells are placed by position alone, so
 * headings, values and column widths must keep the same order. Failures to add the sheet or to
 * close the file are thrown as ExportError.
 */
#include "core/data/party_export.h"

#include "core/catalog/workbook.h"

#include <functional>

namespace orva {

namespace {

const QStringList& common_headers() {
    static const QStringList h = {"ID",      "Name",  "Email",      "Phone",    "Address", "City",  "State",
                                  "State Code", "PIN Code", "Country", "GSTIN", "PAN"};
    return h;
}

// Indexed by column for both sheets. It has 14 entries, just enough for the 14 customer columns; a
// further heading needs a width here, or the loop reads past the end.
const double kWidths[] = {6, 28, 28, 16, 32, 16, 16, 10, 10, 12, 20, 14, 16, 16};

// One cell of a data row: a text, or a number when `is_number`.
struct Value {
    QString text;
    double number = 0.0;
    bool is_number = false;
};

// The order must match common_headers(). A record without an id shows 0, and an empty country is
// written as India.
template <class R>
std::vector<Value> common_values(const R& r) {
    return {{{}, double(r.id.value_or(0)), true},
            {r.name},
            {r.email},
            {r.phone},
            {r.address},
            {r.city},
            {r.state},
            {r.state_code},
            {r.pin_code.isNull() ? QString() : r.pin_code},
            {r.country.isEmpty() ? QStringLiteral("India") : r.country},
            {r.gstin},
            {r.pan.isNull() ? QString() : r.pan}};
}

template <class R>
void write_sheet(const std::vector<R>& records, const QString& path, const QString& sheet, const QStringList& headers,
                 const std::function<std::vector<Value>(const R&)>& values) {
    workbook::Writer w(path);
    QString error;
    if (!w.add_sheet(sheet)) {
        // Closing is what fetches the error text for the exception.
        w.close(&error);
        throw ExportError(error.toStdString());
    }
    const workbook::ListStyles look = workbook::list_styles(w);
    for (int c = 0; c < headers.size(); ++c) {
        w.write_text(0, c, headers[c], look.header);
        w.set_column_width(c, kWidths[c]);
    }
    w.set_row_height(0, 22);
    w.freeze_panes(1, 0);
    int row = 1;
    for (const R& r : records) {
        // The first data row is shaded, then every second one.
        const int style = row % 2 == 1 ? look.banded : look.plain;
        const std::vector<Value> cells = values(r);
        for (int c = 0; c < int(cells.size()); ++c) {
            if (cells[size_t(c)].is_number) w.write_number(row, c, cells[size_t(c)].number, style);
            else w.write_text(row, c, cells[size_t(c)].text, style);
        }
        ++row;
    }
    // The close can fail too, so an export counts as done only after it succeeds.
    if (!w.close(&error)) throw ExportError(error.toStdString());
}

}  // namespace

const QStringList& customer_export_headers() {
    static const QStringList h = common_headers() + QStringList{"Customer Type", "Opening Balance"};
    return h;
}

const QStringList& supplier_export_headers() {
    static const QStringList h = common_headers() + QStringList{"Opening Balance"};
    return h;
}

void export_customers_to_excel(const std::vector<Customer>& customers, const QString& path) {
    write_sheet<Customer>(customers, path, QStringLiteral("Customers"), customer_export_headers(), [](const Customer& c) {
        auto v = common_values(c);
        // Pushed in heading order, type before balance; an empty type is shown as Retail.
        v.push_back({c.customer_type.isEmpty() ? QStringLiteral("Retail") : c.customer_type});
        v.push_back({{}, c.opening_balance, true});
        return v;
    });
}

void export_suppliers_to_excel(const std::vector<Supplier>& suppliers, const QString& path) {
    write_sheet<Supplier>(suppliers, path, QStringLiteral("Suppliers"), supplier_export_headers(), [](const Supplier& s) {
        auto v = common_values(s);
        v.push_back({{}, s.opening_balance, true});
        return v;
    });
}

}  // namespace orva
