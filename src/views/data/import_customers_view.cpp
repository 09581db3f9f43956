/*
 * Previews and runs imports of parties, with customers as the concrete case. PartyImportPage
 * builds the texts, badges and preview table, and asks its subclass for the columns through
 * preview_keys() and for one update flag per record through matches(). ImportCustomersView
 * supplies those, the layout and the import call. The parsed records and company_id are shared by
 * preview and run, so the company has to be set before either.
 */
#include "views/data/import_customers_view.h"

#include "core/data/party_import.h"

#include <QLabel>
#include <QTableWidget>

namespace orva::views {

// The order is that of the table headers after Action: name fills column 1 and pan column 11.
// Moving a key without its header puts values under the wrong title.
QStringList PartyImportPage::party_keys() {
    return {"name", "email", "phone", "address", "city", "state", "state_code", "pin_code", "country", "gstin", "pan"};
}

// populate_preview addresses these by position, updates at 0 and creations at 1, so the order must
// stay.
std::vector<ImportPage::Badge> PartyImportPage::party_badges() {
    return {{QStringLiteral("0 will be UPDATED"), "#ffecd2", "#b76e00", "#ffbd7a"},
            {QStringLiteral("0 will be CREATED"), "#d1e7dd", "#0f5132", "#badbcc"}};
}

// plural goes into the title and lower into the running text and file name: "customers" gives
// customers_sample.xlsx. One arg() call fills both %1 marks in the tip.
ImportPage::Texts PartyImportPage::party_texts(const QString& plural, const QString& lower, const QString& back) {
    Texts t;
    t.title = QStringLiteral("Import %1").arg(plural);
    t.tip = QStringLiteral("Tip: Export your %1, edit in Excel, then re-import. Existing %1 are matched by ID or Phone.").arg(lower);
    t.back = back;
    t.no_data = QStringLiteral("No valid rows found in the file.");
    t.parse_failed = QStringLiteral("Failed to parse file:");
    t.sample_title = QStringLiteral("Save Sample");
    t.sample_name = QStringLiteral("%1_sample.xlsx").arg(lower);
    t.sample_done = QStringLiteral("Sample file downloaded!");
    return t;
}

QString PartyImportPage::party_result(const imports::RunResult& r, const QString& lower) {
    return QStringLiteral("Successfully imported %1 %2.\nFailed: %3.").arg(r.successes).arg(lower).arg(r.failures) +
           reason_lines(r.reasons);
}

void PartyImportPage::load(std::optional<qint64> company) {
    // Without a company the current one stays, so a plain load() just empties the page.
    if (company) company_id = *company;
    reset();
}

void PartyImportPage::populate_preview() {
    // Flags and records are matched by index, so matches() must return at least one flag per
    // parsed record.
    const std::vector<bool> update = matches();
    const QStringList keys = preview_keys();
    int updates = 0;
    table->setRowCount(int(parsed_data->size()));
    for (int r = 0; r < int(parsed_data->size()); ++r) {
        const auto& rec = (*parsed_data)[size_t(r)];
        const bool u = update[size_t(r)];
        updates += u ? 1 : 0;
        set_cell(r, 0, u ? QStringLiteral("UPDATE") : QStringLiteral("CREATE"), u ? QColor(Qt::darkYellow) : QColor(Qt::darkGreen), true);
        for (int c = 0; c < keys.size(); ++c) {
            const QVariant v = rec[keys[c]];
            // Column 0 holds the action, hence c + 1. Blank values become empty text rather than
            // whatever text_of would make of them.
            set_cell(r, c + 1, imports::is_blank(v) ? QString() : imports::text_of(v));
        }
    }
    const int rows = int(parsed_data->size());
    info_label->setText(QStringLiteral("%1 rows loaded").arg(rows));
    badges[0]->setText(QStringLiteral("%1 will be UPDATED").arg(updates));
    // Each row is either an update or a creation, so the rest are creations: 10 rows with 4
    // updates show 6.
    badges[1]->setText(QStringLiteral("%1 will be CREATED").arg(rows - updates));
}

// The last two titles belong to the two keys preview_keys() appends, at columns 12 and 13; extend
// both lists together.
ImportCustomersView::ImportCustomersView(QWidget* parent)
    : PartyImportPage(party_texts(QStringLiteral("Customers"), QStringLiteral("customers"), QStringLiteral("Back to Customers")),
                      {"Action", "Name", "Email", "Phone", "Address", "City", "State", "State Code", "PIN Code", "Country",
                       "GSTIN", "PAN", "Customer Type", "Opening Balance"},
                      28, party_badges(), {}, parent) {}

const imports::Layout& ImportCustomersView::layout() const { return imports::customer_layout(); }
QStringList ImportCustomersView::preview_keys() const {
    return party_keys() + QStringList{"customer_type", "opening_balance"};
}
std::vector<bool> ImportCustomersView::matches() const { return imports::preview_customers(company_id, *parsed_data); }
std::function<QString(const imports::Progress&)> ImportCustomersView::make_run() {
    // The job captures its own company, user and handle to the records instead of the page, so a
    // later change of company_id does not alter a run already made. party_result is static and
    // needs no page either.
    return [records = parsed_data, company = company_id, user = current_user](const imports::Progress& p) {
        return party_result(imports::import_customers(*records, company, user, p), QStringLiteral("customers"));
    };
}
bool ImportCustomersView::write_sample(const QString& path, QString* error) { return imports::write_customer_sample(path, error); }

}  // namespace orva::views
