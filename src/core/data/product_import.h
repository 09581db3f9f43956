// Products from a workbook: headers, the match by id or code, the preview's marks, the run that
// writes each row (its masters, the product and its one further unit) and the sample workbook.
#pragma once
#include "core/data/import_frame.h"
#include "core/db/models.h"

namespace orva::imports {

const Layout& product_layout();

// By ID when it names a product of the company, else the company's product of exactly the trimmed
// code (the lowest id among several), else none.
std::optional<Product> find_existing_product(Session& s, qint64 company_id, const Record& rec);
std::vector<bool> preview_products(qint64 company_id, const Records& records);

// A row's product, its further unit and the masters made for it are written together or not at all.
RunResult import_products(const Records& records, qint64 company_id, const std::optional<User>& user,
                          const Progress& progress = {});

bool write_product_sample(const QString& path, QString* error = nullptr);

// The company's record of exactly this name, added when missing; none for an empty name.
template <class M>
Id master_named(Session& s, qint64 company_id, const QString& name);

}  // namespace orva::imports
