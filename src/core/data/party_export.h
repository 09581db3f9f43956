// The customer and supplier workbooks the party lists export: one styled sheet of every record given.
#pragma once
#include "core/db/models.h"

#include <QStringList>
#include <stdexcept>
#include <vector>

namespace orva {

// A workbook that could not be written; what() is the reason, for the user.
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The headers of the two sheets, in column order.
const QStringList& customer_export_headers();
const QStringList& supplier_export_headers();

// Writes a new workbook to `path` (replacing a file there) with one sheet "Customers" of the records
// in the order given. Every text is a string cell. Throws ExportError when the file cannot be written;
// nothing reaches the path then.
void export_customers_to_excel(const std::vector<Customer>& customers, const QString& path);
// The same for suppliers on the sheet "Suppliers", without the customer type.
void export_suppliers_to_excel(const std::vector<Supplier>& suppliers, const QString& path);

}  // namespace orva
