/*
 * Computes the balances of customers or suppliers over a period and draws those that pass the
 * search text and the balance filter. A load stores the full set of rows; typing or changing the
 * "Show" choice only filters that set again and redraws it. Switching the party type empties the
 * set and waits for the next refresh, so the rows held, the headings and the export belong to one
 * kind of party. The export permission follows the party type too, once a user has been given.
 */
#include "views/reports/party_balance_report_view.h"

#include "core/access/user_permission.h"
#include "core/common/clock.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace orva::views {

using namespace orva::reports;

namespace {
const QString PRESS_REFRESH = QStringLiteral("Press Refresh to load report.");
const QString GREEN = QStringLiteral("#1b5e20");
const QString RED = QStringLiteral("#c62828");
const QString GREY = QStringLiteral("#888888");

// 250 gives green, -40 red and 0 grey; the closing figure and the party's status cell share this
// colour.
QString closing_color(double v) { return v > 0 ? GREEN : v < 0 ? RED : GREY; }
}  // namespace

PartyBalanceReportView::PartyBalanceReportView(QWidget* parent)
    : ReportFrame(balance_title(PartyType::Customer), QStringLiteral("customer_balance"), {}, parent) {
    title_lbl = title_label();
    export_btn = export_button();
    party_type_combo = add_combo(QStringLiteral("Party:"));
    // The item data, not the caption, decides the party type: "Supplier" selects suppliers, and
    // other data is read as customers.
    party_type_combo->addItem(QStringLiteral("Customers"), QStringLiteral("Customer"));
    party_type_combo->addItem(QStringLiteral("Vendors / Suppliers"), QStringLiteral("Supplier"));
    const QDate today = clock::today();
    from_date = add_date(QStringLiteral("  From:"), financial_year_start(today));
    to_date = add_date(QStringLiteral("To:"), today);
    filters()->addWidget(new QLabel(QStringLiteral("Search:")));
    search_input = new QLineEdit;
    search_input->setPlaceholderText(QStringLiteral("Party name…"));
    filters()->addWidget(search_input);
    show_combo = add_combo(QStringLiteral("Show:"));
    show_combo->addItems({QStringLiteral("All"), QStringLiteral("With Balance (Closing > 0)"), QStringLiteral("No Balance (Closing ≤ 0)")});
    filters()->addStretch(1);

    add_table(balance_headers(party_type_), 0);
    QTableWidget* t = table();
    t->setAlternatingRowColors(true);
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->verticalHeader()->setDefaultSectionSize(28);
    // Column 0 keeps the mode add_table() gave it. Columns 1 to 9 can be dragged by the user and
    // start at 120, except 7 and 8 at 130 and 9 at 175.
    for (int c = 1; c < t->columnCount(); ++c) {
        t->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Interactive);
        t->setColumnWidth(c, c == 7 || c == 8 ? 130 : c == 9 ? 175 : 120);
    }
    status_label = status();
    status_label->setText(PRESS_REFRESH);

    // Connected last, so filling the combos above runs none of these slots.
    connect(party_type_combo, &QComboBox::currentIndexChanged, this, [this] { _on_party_toggle(); });
    connect(search_input, &QLineEdit::textChanged, this, [this] { _apply_filter(); });
    connect(show_combo, &QComboBox::currentIndexChanged, this, [this] { _apply_filter(); });
}

QString PartyBalanceReportView::module_for_type() const {
    return party_type_ == PartyType::Customer ? QStringLiteral("customer_balance") : QStringLiteral("vendor_balance");
}

void PartyBalanceReportView::apply_permissions() {
    // From here on a party toggle sets the export button again, because customers and vendors have
    // separate permission modules.
    user_given_ = true;
    export_btn->setEnabled(UserPermission::can(current_user, module_for_type(), QStringLiteral("export")));
    party_type_combo->setEnabled(UserPermission::can(current_user, QStringLiteral("customer_balance"), QStringLiteral("view")) &&
                                 UserPermission::can(current_user, QStringLiteral("vendor_balance"), QStringLiteral("view")));
}

void PartyBalanceReportView::_update_headers() {
    table()->setHorizontalHeaderLabels(balance_headers(party_type_));
    title_lbl->setText(balance_title(party_type_));
}

void PartyBalanceReportView::_on_party_toggle() {
    party_type_ = party_type_combo->currentData().toString() == QLatin1String("Supplier") ? PartyType::Supplier : PartyType::Customer;
    _update_headers();
    discard();  // the balances of the other kind of party are not shown
    // Receivable, payable and status are worked out with party_type_, so rows of the earlier kind
    // cannot be kept under the new type.
    rows_.clear();
    table()->setRowCount(0);
    status_label->setText(PRESS_REFRESH);
    // Before anyone signs in the export stays as built.
    if (user_given_) export_btn->setEnabled(UserPermission::can(current_user, module_for_type(), QStringLiteral("export")));
}

void PartyBalanceReportView::load_report(std::optional<qint64> cid) {
    if (cid) company_id = *cid;
    party_type_ = party_type_combo->currentData().toString() == QLatin1String("Supplier") ? PartyType::Supplier : PartyType::Customer;
    _update_headers();
    const Period p = period_of(from_date, to_date);
    const qint64 company = company_id;
    const PartyType type = party_type_;
    compute<std::vector<PartyBalanceRow>>([company, type, p] { return party_balances(company, type, p); },
                                          [this, p](std::vector<PartyBalanceRow> rows) {
                                              rows_ = std::move(rows);
                                              // Kept with the rows, so an export made after the
                                              // dates were edited still gets the period that was
                                              // loaded.
                                              computed_ = p;
                                              _apply_filter();
                                          });
}

std::vector<PartyBalanceRow> PartyBalanceReportView::visible() const {
    // The combo's index is cast to BalanceShow, so its three entries must keep the enum's order.
    // rows_ itself stays whole, which lets a cleared search bring the hidden rows back without
    // another read.
    return filter_balances(rows_, search_input->text(), BalanceShow(show_combo->currentIndex()));
}

void PartyBalanceReportView::_apply_filter() { _render_table(visible()); }

void PartyBalanceReportView::_render_table(const std::vector<PartyBalanceRow>& rows) {
    QTableWidget* t = table();
    // Going through 0 drops the old items; the rows must then exist before setItem() can place
    // anything in them.
    t->setRowCount(0);
    t->setRowCount(int(rows.size()));
    double outstanding = 0.0, credit = 0.0;
    int settled = 0;
    for (int i = 0; i < int(rows.size()); ++i) {
        const PartyBalanceRow& r = rows[size_t(i)];
        const double rec = receivable_of(r, party_type_), pay = payable_of(r, party_type_);
        const QString color = closing_color(r.closing);
        t->setItem(i, 0, text_item(r.name, {}, true));
        // The order matters: v[0] to v[4] land in columns 1 to 5, just before the closing in
        // column 6.
        const double v[] = {r.opening, r.main, r.pay, r.cn, r.dn};
        for (int c = 0; c < 5; ++c) t->setItem(i, 1 + c, amount_item(fmt_dash(v[c])));
        t->setItem(i, 6, amount_item(fmt_dash(r.closing), color, true));
        t->setItem(i, 7, rec != 0.0 ? amount_item(fmt_dash(rec), GREEN, true) : amount_item(fmt_dash(rec)));
        t->setItem(i, 8, pay != 0.0 ? amount_item(fmt_dash(pay), RED, true) : amount_item(fmt_dash(pay)));
        t->setItem(i, 9, centred_item(party_status(r, party_type_), color));
        // Closings of 500, -120 and 0 give an outstanding sum of 500, a credit sum of -120 and one
        // settled party.
        if (r.closing > 0) outstanding += r.closing;
        else if (r.closing < 0) credit += r.closing;
        else ++settled;
    }
    const QString label = party_type_ == PartyType::Customer ? QStringLiteral("Customer") : QStringLiteral("Vendor");
    // The credit sum is zero or negative, and 0.0 - credit turns -120 into 120. With no credit it
    // gives 0.0, where a plain minus sign would give -0.0.
    status_label->setText(QStringLiteral("%1 %2(s)   |   Outstanding: %3   |   Credit Balance: %4   |   Settled: %5")
                              .arg(rows.size())
                              .arg(label, strip_money(outstanding), strip_money(0.0 - credit))
                              .arg(settled));
}

void PartyBalanceReportView::export_excel() {
    // The test looks at the loaded rows, while the sheets receive only the visible ones, as on
    // screen.
    if (rows_.empty()) {
        dialogs::warning(this, QStringLiteral("No Data"), QStringLiteral("Load the report first (click Refresh)."));
        return;
    }
    const QString stem = party_type_ == PartyType::Customer ? QStringLiteral("customer_balance") : QStringLiteral("vendor_balance");
    save_book(QStringLiteral("Save Balance Report"), dated_file_name(stem, clock::today()),
              party_balance_sheets(visible(), party_type_, computed_, clock::now_local()),
              QStringLiteral("Balance report saved to:"));
}

}  // namespace orva::views
