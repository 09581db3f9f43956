#include "views/reports/scheme_report_view.h"

#include "core/common/clock.h"
#include "views/shell/dialogs.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace orva::views {

using namespace orva::reports;

namespace {
const QString HEAD_FILL = QStringLiteral("#EEF2FF");
const QString NAVY = QStringLiteral("#1A237E");
const QString RED = QStringLiteral("#c62828");

QLineEdit* search_field(QHBoxLayout* bar, const QString& label, const QString& placeholder) {
    bar->addWidget(new QLabel(label));
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    edit->setClearButtonEnabled(true);
    bar->addWidget(edit);
    return edit;
}
}  // namespace

SchemeReportView::SchemeReportView(QWidget* parent)
    : ReportFrame(QStringLiteral("Scheme Discount Report"), QStringLiteral("scheme_discount"), {}, parent) {
    const QDate today = clock::today();
    from_date = add_date(QStringLiteral("From:"), QDate(today.year(), today.month(), 1));
    to_date = add_date(QStringLiteral("To:"), today);
    cust_search = search_field(filters(), QStringLiteral("Customer:"), QStringLiteral("Search customer name…"));
    prod_search = search_field(filters(), QStringLiteral("Product:"), QStringLiteral("Search product name…"));
    filters()->addStretch(1);
    add_table({QStringLiteral("Invoice No"), QStringLiteral("Date"), QStringLiteral("Customer"), QStringLiteral("Product"),
               QStringLiteral("Qty"), QStringLiteral("Unit"), QStringLiteral("Rate (incl.GST)"), QStringLiteral("Scheme %"),
               QStringLiteral("Scheme % Disc"), QStringLiteral("Flat Disc"), QStringLiteral("Total Discount"),
               QStringLiteral("Net Total")},
              2);
    table()->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    table()->setAlternatingRowColors(true);
    table()->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table()->verticalHeader()->setDefaultSectionSize(26);
    status()->setText(QStringLiteral("Press Refresh to load report."));
    connect(cust_search, &QLineEdit::textChanged, this, [this] { render(visible()); });
    connect(prod_search, &QLineEdit::textChanged, this, [this] { render(visible()); });
}

void SchemeReportView::load_report(std::optional<qint64> cid) {
    if (cid) company_id = *cid;
    const Period p = period_of(from_date, to_date);
    try {
        rows_ = scheme_rows(company_id, p);
    } catch (const std::exception& e) {
        show_read_error(e);
        return;
    }
    computed_ = p;
    render(visible());
}

std::vector<SchemeRow> SchemeReportView::visible() const {
    if (!rows_) return {};
    return filter_scheme_rows(*rows_, cust_search->text(), prod_search->text());
}

void SchemeReportView::render(const std::vector<SchemeRow>& rows) {
    if (!rows_) return;
    QTableWidget* t = table();
    t->setRowCount(0);
    t->setRowCount(int(rows.size()));
    const std::vector<bool> heads = invoice_heads(rows);
    for (int i = 0; i < int(rows.size()); ++i) {
        const SchemeRow& r = rows[size_t(i)];
        const bool head = heads[size_t(i)];
        t->setItem(i, 0, text_item(r.inv_no, head ? NAVY : QString(), head));
        t->setItem(i, 1, text_item(r.date.isValid() ? r.date.toString(QStringLiteral("dd-MM-yyyy")) : QString(), {}, head));
        t->setItem(i, 2, text_item(r.customer, {}, head));
        t->setItem(i, 3, text_item(r.product));
        t->setItem(i, 4, amount_item(fmt_dash(r.qty)));
        t->setItem(i, 5, text_item(r.unit));
        t->setItem(i, 6, amount_item(fmt_dash(r.rate)));
        t->setItem(i, 7, amount_item(pct_text(r.sch_pct)));
        t->setItem(i, 8, amount_item(fmt_dash(r.sch_pct_amt)));
        t->setItem(i, 9, amount_item(fmt_dash(r.sch_flat)));
        t->setItem(i, 10, amount_item(fmt_dash(r.total_disc), RED, true));
        t->setItem(i, 11, amount_item(fmt_dash(r.net_total)));
        if (head) paint_row(t, i, HEAD_FILL);
    }
    status()->setText(scheme_status(rows));
}

void SchemeReportView::export_excel() {
    if (!rows_ || rows_->empty()) {
        dialogs::warning(this, QStringLiteral("No Data"), QStringLiteral("Load the report first (click Refresh)."));
        return;
    }
    save_book(QStringLiteral("Save Scheme Report"), dated_file_name(QStringLiteral("scheme_report"), clock::today()),
              scheme_report_sheets(visible(), computed_, clock::now_local()), QStringLiteral("Scheme report saved to:"));
}

}  // namespace orva::views
