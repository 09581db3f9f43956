// Sales invoices from a workbook of invoice lines: rows of one number form one invoice, whose lines
// are worked out from GST-inclusive rates and split by the company's and the customer's state codes.
#pragma once
#include "core/data/import_frame.h"
#include "core/db/models.h"

#include <QDateTime>

namespace orva::imports {

const Layout& invoice_layout();

// The source mark of invoices this import wrote; only those may be replaced by a later import.
inline const QString IMPORTED_SOURCE = QStringLiteral("Import");

// A date cell as a local date-time: a date cell with its time of day; text as d/m/Y, d-m-Y, Y-m-d,
// d/m/y or d-m-y at midnight; `fallback` for a blank cell and for anything that fits none.
QDateTime parse_date(const QVariant& value, const QDateTime& fallback);

enum class Mark { Create, Update, Skip };
struct PreviewRow {
    Mark mark = Mark::Create;
    QString action;  // "CREATE", "UPDATE", "SKIP (Party Missing)", ...: fixed texts, shared
    QDate date, due_date;
};
struct Preview {
    std::vector<PreviewRow> rows;
    int updates = 0, creates = 0, skips = 0;  // invoices to update and create, records to skip
};
Preview preview_invoices(qint64 company_id, const Records& records);

struct InvoiceRun {
    RunResult result;
    QStringList skipped_numbers;  // invoices refused for what they hold, in file order
};
// One step per invoice: written whole (header and every line) or not at all.
// Nothing is written when `user` may not import invoices into the company (so for every import here).
InvoiceRun import_invoices(const Records& records, qint64 company_id, const std::optional<User>& user,
                           const Progress& progress = {});

bool write_invoice_sample(const QString& path, QString* error = nullptr);

}  // namespace orva::imports
