/*
 * Previews and imports products from parsed workbook records. populate_preview gets one update
 * flag per record from preview_products, shows the flag as the action and copies the record's
 * fields into the columns beside it. make_run bundles the same records with the company and user
 * into a job that calls import_products and returns the summary text. The company must be set
 * before the preview, because matching is done against it.
 */
#include "views/data/import_products_view.h"

#include "core/data/product_import.h"

#include <QLabel>
#include <QTableWidget>

namespace orva::views {

namespace {
ImportPage::Texts product_texts() {
    ImportPage::Texts t;
    t.title = QStringLiteral("Import Products");
    t.tip = QStringLiteral(
        "Tip: Export your products, edit in Excel, then re-import to update existing products. Existing products are "
        "matched by id or code.");
    t.back = QStringLiteral("Back to Products");
    t.no_data = QStringLiteral("No valid rows found in the selected Excel file.");
    t.parse_failed = QStringLiteral("Failed to parse Excel file:");
    t.error_on_new_line = false;
    t.sample_title = QStringLiteral("Save Sample Excel File");
    t.sample_name = QStringLiteral("products_sample.xlsx");
    t.sample_done = QStringLiteral("Sample file downloaded. Fill it and import!");
    t.sample_error_shown = true;
    return t;
}
}  // namespace

// The 13 titles after Action pair up by position with the keys in populate_preview. Sale Rate at
// column 5, for example, shows base_rate, the fifth key. The two badges are updated first, then
// created.
ImportProductsView::ImportProductsView(QWidget* parent)
    : ImportPage(product_texts(),
                 {"Action", "Name", "Code", "Category Name", "Base Unit", "Sale Rate (incl. GST)", "Purchase Rate (incl. GST)",
                  "MRP", "HSN Code", "Company Name", "Tax %", "Alt Unit", "Conversion Rate", "Alt Sale Rate (incl. GST)"},
                 32,
                 {{QStringLiteral("0 will be UPDATED"), "#ffecd2", "#b76e00", "#ffbd7a"},
                  {QStringLiteral("0 will be CREATED"), "#d1e7dd", "#0f5132", "#badbcc"}},
                 QStringLiteral("(preview shows all rows; products with same code are grouped)"), parent) {}

// The company is adopted before the reset, and an empty argument keeps the present one.
void ImportProductsView::clear_preview(std::optional<qint64> company) {
    if (company) company_id = *company;
    reset();
}

const imports::Layout& ImportProductsView::layout() const { return imports::product_layout(); }

void ImportProductsView::populate_preview() {
    // The list is static because it is the same for every call and page. Its order decides which
    // header a value lands under.
    static const QStringList keys = {"name",     "code",           "category_name", "base_unit_name", "base_rate",
                                     "purchase_rate", "mrp",        "hsn_code",      "company_name",   "tax_percentage",
                                     "alternate_unit", "conversion_rate", "alternate_retail_rate"};
    // Read by record index below, so the result has to be as long as the parsed data.
    const std::vector<bool> update = imports::preview_products(company_id, *parsed_data);
    int updates = 0;
    table->setRowCount(int(parsed_data->size()));
    for (int r = 0; r < int(parsed_data->size()); ++r) {
        const bool u = update[size_t(r)];
        updates += u ? 1 : 0;
        set_cell(r, 0, u ? QStringLiteral("UPDATE") : QStringLiteral("CREATE"), u ? QColor(Qt::darkYellow) : QColor(Qt::darkGreen), true);
        // The values go through text_of as they are, with no defaults put in for empty ones. The
        // shift by one leaves column 0 to the action.
        for (int c = 0; c < keys.size(); ++c) set_cell(r, c + 1, imports::text_of((*parsed_data)[size_t(r)][keys[c]]));
    }
    const int rows = int(parsed_data->size());
    info_label->setText(QStringLiteral("%1 rows loaded").arg(rows));
    // Both badges count rows, not distinct products: three rows that share a code and match an
    // existing product add 3 here if each is flagged. The creations are the remainder, so 8 rows
    // with 3 updates show 5.
    badges[0]->setText(QStringLiteral("%1 will be UPDATED").arg(updates));
    badges[1]->setText(QStringLiteral("%1 will be CREATED").arg(rows - updates));
}

std::function<QString(const imports::Progress&)> ImportProductsView::make_run() {
    // Everything the job needs is captured by value, so it can run without touching the page's
    // fields. The records are reached through the captured handle and are not parsed again.
    return [records = parsed_data, company = company_id, user = current_user](const imports::Progress& p) {
        const auto r = imports::import_products(*records, company, user, p);
        // The arguments fill the marks in order, successes then failures, and the reasons are
        // appended afterwards so that a percent sign in them is not taken for a mark.
        return QStringLiteral("Successfully imported %1 products.\nFailed to import %2 products.").arg(r.successes).arg(r.failures) +
               reason_lines(r.reasons);
    };
}

bool ImportProductsView::write_sample(const QString& path, QString* error) { return imports::write_product_sample(path, error); }

}  // namespace orva::views
