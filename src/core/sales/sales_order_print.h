// The sales order as the customer receives it: the stored order read within its company and turned
// into one HTML document that flows over the pages, its item table in parts of 25 lines, each part
// after the first opening a new page.
#pragma once
#include "core/common/print_blocks.h"
#include "core/db/models.h"

#include <QString>
#include <optional>
#include <vector>

namespace orva::sales {

// Everything the print shows, read in one session. Missing records stay empty and print their
// fallbacks; a line's product and unit names are "Unknown" and "—" when they are gone.
struct SalesOrderPrintData : print::DocumentLines<SalesOrderItem> {
    SalesOrder order;
    std::optional<Customer> customer;
};

// The order and what it names, all within the company; nullopt when the company holds no such order.
// Throws database::DbError when the file cannot be read.
std::optional<SalesOrderPrintData> read_sales_order_print(qint64 so_id, qint64 company_id);

// Lines of one part of the item table.
inline constexpr int SO_PRINT_PART_LINES = 25;

QString sales_order_print_html(const SalesOrderPrintData& data);

}  // namespace orva::sales
