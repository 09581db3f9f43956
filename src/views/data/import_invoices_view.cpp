/*
 * Previews and imports sales invoices whose records are single item lines. populate_preview has
 * the whole set judged at once by preview_invoices, then draws each line with its verdict, filling
 * empty cells with display defaults. make_run packs the same records with the company and user
 * into a job that imports them and words the outcome. clear_preview empties the page, both when a
 * company is chosen and after a run.
 */
#include "views/data/import_invoices_view.h"

#include "core/data/invoice_import.h"

#include <QHeaderView>
#include <QLabel>
#include <algorithm>
#include <QTableWidget>

namespace orva::views {

namespace {
ImportPage::Texts invoice_texts() {
    ImportPage::Texts t;
    t.title = QStringLiteral("Import Invoices");
    t.tip = QStringLiteral(
        "Tip: All fields supported. Parties and Products must already exist in your system. Unknown rows will be skipped.");
    t.back = QStringLiteral("Back to Invoices");
    t.no_data = QStringLiteral("No valid rows found in the selected Excel file.");
    t.parse_failed = QStringLiteral("Failed to parse Excel file:");
    t.error_on_new_line = false;
    t.sample_title = QStringLiteral("Save Sample Excel File");
    t.sample_name = QStringLiteral("invoices_sample.xlsx");
    t.sample_done = QStringLiteral("Sample file downloaded. Fill it and import!");
    t.sample_error_shown = true;
    return t;
}
}  // namespace

// Columns 0 to 2 are filled by hand in populate_preview and columns 3 to 15 from its cols table,
// so a new title needs a matching entry there. The badges are likewise addressed by position:
// updated, created, skipped.
ImportInvoicesView::ImportInvoicesView(QWidget* parent)
    : ImportPage(invoice_texts(),
                 {"Action/Status", "Date", "Due Date", "Invoice No.", "Party Name", "Paid Amount", "Invoice Discount",
                  "Item Name", "Item Code", "Unit", "Qty", "Rate (incl. GST)", "Tax %", "Discount %", "Scheme Disc %",
                  "Scheme Flat"},
                 32,
                 {{QStringLiteral("0 to be UPDATED"), "#ffecd2", "#b76e00", "#ffbd7a"},
                  {QStringLiteral("0 to be CREATED"), "#d1e7dd", "#0f5132", "#badbcc"},
                  {QStringLiteral("0 to be SKIPPED"), "#f8d7da", "#842029", "#f5c2c7"}},
                 QStringLiteral("(invalid rows with missing parties/products will be skipped)"), parent) {}

// An absent company leaves company_id as it is. after_run relies on this, clearing the page
// without losing the company.
void ImportInvoicesView::clear_preview(std::optional<qint64> company) {
    if (company) company_id = *company;
    reset();
}

const imports::Layout& ImportInvoicesView::layout() const { return imports::invoice_layout(); }

void ImportInvoicesView::populate_preview() {
    // All lines are judged in one call, and pv.rows is read with the same index as the records, so
    // it must hold an entry for each of them.
    const imports::Preview pv = imports::preview_invoices(company_id, *parsed_data);
    table->setRowCount(int(parsed_data->size()));
    // Describes one plain column: the record key, the text shown when the value is empty, and
    // whether surrounding space is trimmed from the value.
    struct Col {
        const char* key;
        const char* when_empty;
        bool trimmed;
    };
    // The 13 entries follow the headers from Invoice No. at column 3 to Scheme Flat at column 15.
    // Rate and tax show nothing when empty, whereas an empty quantity shows 1 and an empty unit
    // PCS. These defaults affect the display only; the records stay unchanged.
    static const Col cols[] = {{"invoice_number", "", true}, {"party_name", "", true}, {"paid_amount", "0", false},
                               {"manual_discount", "0", false}, {"item_name", "", true}, {"item_code", "", true},
                               {"unit", "PCS", false},         {"qty", "1", false},       {"rate", "", false},
                               {"tax_pct", "", false},         {"discount_pct", "0", false}, {"scheme_disc_pct", "0", false},
                               {"scheme_flat_amt", "0", false}};
    // Starts from the header's own width and grows with each action text below. The final width
    // takes the larger of the current column and this value plus 24, so the column is only ever
    // widened: 100 wide with a text of 180 becomes 204.
    int widest_action = table->horizontalHeader()->fontMetrics().horizontalAdvance(table->horizontalHeaderItem(0)->text());
    for (int r = 0; r < int(parsed_data->size()); ++r) {
        const auto& rec = (*parsed_data)[size_t(r)];
        const auto& row = pv.rows[size_t(r)];
        // Any mark other than Update or Create is drawn red, so a newly added mark would look like
        // a skip until it gets its own case.
        const QColor color = row.mark == imports::Mark::Update   ? QColor(Qt::darkYellow)
                             : row.mark == imports::Mark::Create ? QColor(Qt::darkGreen)
                                                                 : QColor(Qt::red);
        set_cell(r, 0, row.action, color, true);
        // A skip names its reason in full: on hover too, should the user narrow the column.
        table->item(r, 0)->setToolTip(row.action);
        widest_action = std::max(widest_action, table->fontMetrics().horizontalAdvance(row.action));
        // The dates come from the preview's row, not from the raw record, so the user sees them as
        // the preview read them. An invalid date gives an empty cell.
        set_cell(r, 1, row.date.toString(QStringLiteral("dd/MM/yyyy")));
        set_cell(r, 2, row.due_date.toString(QStringLiteral("dd/MM/yyyy")));
        int c = 3;
        for (const auto& col : cols) {
            const QVariant v = rec[QLatin1String(col.key)];
            QString text = col.trimmed ? imports::trimmed_text(v) : imports::text_of(v);
            // Emptiness is tested on the original value and the default then replaces the text, so
            // a real 0 or a typed unit is not overwritten unless is_empty counts it as empty.
            if (imports::is_empty(v)) text = QLatin1String(col.when_empty);
            set_cell(r, c++, text);
        }
    }
    // The Action column fits its longest text, so that "SKIP (Party & Product Missing)" reads whole.
    table->setColumnWidth(0, std::max(table->columnWidth(0), widest_action + 24));
    info_label->setText(QStringLiteral("%1 items loaded").arg(parsed_data->size()));
    // The first two badges count invoices and the third counts items, so the three need not add up
    // to the number of rows loaded.
    badges[0]->setText(QStringLiteral("%1 Invoices to be UPDATED").arg(pv.updates));
    badges[1]->setText(QStringLiteral("%1 Invoices to be CREATED").arg(pv.creates));
    badges[2]->setText(QStringLiteral("%1 Items to be SKIPPED").arg(pv.skips));
}

std::function<QString(const imports::Progress&)> ImportInvoicesView::make_run() {
    // Holds copies of the company and user and its own handle to the records, so the job does not
    // read the page's members while it runs.
    return [records = parsed_data, company = company_id, user = current_user](const imports::Progress& p) {
        const auto run = imports::import_invoices(*records, company, user, p);
        const auto& r = run.result;
        QString text = QStringLiteral("Successfully imported %1 invoices.").arg(r.successes);
        if (r.refused > 0)
            text += QStringLiteral("\nSkipped %1 invoices due to missing party/products: %2").arg(r.refused).arg(run.skipped_numbers.join(", "));
        // failures includes the refused invoices, so they are subtracted to avoid reporting them
        // twice: 5 failures with 2 refused read as 2 skipped and 3 failed. When the two are equal
        // this line is left out.
        if (r.failures > r.refused)
            text += QStringLiteral("\nFailed to import %1 invoices due to system errors.").arg(r.failures - r.refused);
        return text + reason_lines(r.reasons);
    };
}

bool ImportInvoicesView::write_sample(const QString& path, QString* error) { return imports::write_invoice_sample(path, error); }

}  // namespace orva::views
