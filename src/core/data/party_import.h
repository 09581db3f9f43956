// Customers and suppliers from a workbook: the headers read, the match of a row with a stored party,
// the preview's marks, the import run and the sample workbooks.
#pragma once
#include "core/data/import_frame.h"
#include "core/db/models.h"

namespace orva::imports {

const Layout& customer_layout();
const Layout& supplier_layout();

// By ID when it names a party of the company, else the company's party of exactly the trimmed phone
// (the lowest id among several), else none.
std::optional<Customer> find_existing_customer(Session& s, qint64 company_id, const Record& rec);
std::optional<Supplier> find_existing_supplier(Session& s, qint64 company_id, const Record& rec);

// For each record, true when it would update a stored party (false: create).
std::vector<bool> preview_customers(qint64 company_id, const Records& records);
std::vector<bool> preview_suppliers(qint64 company_id, const Records& records);

// Writes every record, matched again against what the earlier records left; a record and the customer
// type made for it are written together or not at all.
RunResult import_customers(const Records& records, qint64 company_id, const std::optional<User>& user,
                           const Progress& progress = {});
RunResult import_suppliers(const Records& records, qint64 company_id, const std::optional<User>& user,
                           const Progress& progress = {});

// The sample workbooks; false with *error when the file cannot be written.
bool write_customer_sample(const QString& path, QString* error = nullptr);
bool write_supplier_sample(const QString& path, QString* error = nullptr);

}  // namespace orva::imports
