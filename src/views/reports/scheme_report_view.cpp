/*
 * Lists the scheme lines of a period, narrows them by customer and product, and saves what is left
 * as a workbook. A load puts its result in rows_ and calls render(), which points shown_ at the
 * rows to display and marks the invoice heads. Typing in a search field calls render() again on
 * the rows already held, without another read. The table's cells are drawn from shown_ and heads_,
 * so the model is cleared before either changes.
 */
#include "views/reports/scheme_report_view.h"

#include "core/common/clock.h"
#include "views/shell/dialogs.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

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
    // The period starts as the current month so far: opened on the 17th, it runs from the 1st to
    // the 17th.
    from_date = add_date(QStringLiteral("From:"), QDate(today.year(), today.month(), 1));
    to_date = add_date(QStringLiteral("To:"), today);
    cust_search = search_field(filters(), QStringLiteral("Customer:"), QStringLiteral("Search customer name…"));
    prod_search = search_field(filters(), QStringLiteral("Product:"), QStringLiteral("Search product name…"));
    filters()->addStretch(1);
    add_view({QStringLiteral("Invoice No"), QStringLiteral("Date"), QStringLiteral("Customer"), QStringLiteral("Product"),
               QStringLiteral("Qty"), QStringLiteral("Unit"), QStringLiteral("Rate (incl.GST)"), QStringLiteral("Scheme %"),
               QStringLiteral("Scheme % Disc"), QStringLiteral("Flat Disc"), QStringLiteral("Total Discount"),
               QStringLiteral("Net Total")},
              2);
    view()->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    view()->setAlternatingRowColors(true);
    view()->verticalHeader()->setDefaultSectionSize(26);
    status()->setText(QStringLiteral("Press Refresh to load report."));
    // Runs at each change of the text; before the first load render() returns at once, so the
    // opening hint in the status line stays.
    connect(cust_search, &QLineEdit::textChanged, this, [this] { render(); });
    connect(prod_search, &QLineEdit::textChanged, this, [this] { render(); });
}

void SchemeReportView::load_report(std::optional<qint64> cid) {
    if (cid) company_id = *cid;
    const qint64 company = company_id;
    const Period p = period_of(from_date, to_date);
    // Company and period are captured by value, so changing the dates during the read affects
    // neither the query nor the period stored with its result.
    compute<std::vector<SchemeRow>>([company, p] { return scheme_rows(company, p); },
                                    [this, p](std::vector<SchemeRow> rows) {
                                        rows_model()->clear();  // the model lets go of the rows before they go
                                        rows_ = std::move(rows);
                                        computed_ = p;
                                        render();
                                    });
}

// Gives a filtered copy of the rows held and leaves rows_ whole, so clearing a search brings every
// line back without a reload.
std::vector<SchemeRow> SchemeReportView::visible() const {
    if (!rows_) return {};
    return filter_scheme_rows(*rows_, cust_search->text(), prod_search->text());
}

void SchemeReportView::render() {
    if (!rows_) return;
    rows_model()->clear();  // the model lets go of the rows before they go
    // Without a search the table shows the rows read, not a copy of them: a year is 200,000 lines.
    const bool searched = !cust_search->text().trimmed().isEmpty() || !prod_search->text().trimmed().isEmpty();
    // Spaces alone count as no search. Without one, found_ is emptied, which drops the copy left
    // by an earlier search.
    found_ = searched ? visible() : std::vector<SchemeRow>{};
    // Points into this object, either at found_ or at the vector inside rows_, so it has to be set
    // again whenever the choice between them changes.
    shown_ = searched ? &found_ : &*rows_;
    // Worked out on the rows shown and not on all rows, because the cells look up heads_ with the
    // same row number as shown_.
    heads_ = invoice_heads(*shown_);
    rows_model()->reset(rows_model()->headers(), int(shown_->size()), [this](int i, int c) {
        const SchemeRow& r = (*shown_)[size_t(i)];
        const bool head = heads_[size_t(i)];
        CellLook look;
        // Qty (4) and everything from the rate (6) on are figures and go right; the unit (5)
        // between them is text and stays left with columns 0 to 3.
        look.align = (c == 4 || c >= 6) ? Qt::AlignRight : Qt::AlignLeft;
        if (head) look.background = QColor(HEAD_FILL);
        switch (c) {
            case 0:
                look.text = r.inv_no;
                look.bold = head;
                if (head) look.color = QColor(NAVY);
                break;
            case 1:
                look.text = r.date.isValid() ? r.date.toString(QStringLiteral("dd-MM-yyyy")) : QString();
                look.bold = head;
                break;
            case 2:
                look.text = r.customer;
                look.bold = head;
                break;
            case 3: look.text = r.product; break;
            case 4: look.text = fmt_dash(r.qty); break;
            case 5: look.text = r.unit; break;
            case 6: look.text = fmt_dash(r.rate); break;
            case 7: look.text = pct_text(r.sch_pct); break;
            case 8: look.text = fmt_dash(r.sch_pct_amt); break;
            case 9: look.text = fmt_dash(r.sch_flat); break;
            case 10:
                look.text = fmt_dash(r.total_disc);
                look.color = QColor(RED);
                look.bold = true;
                break;
            case 11: look.text = fmt_dash(r.net_total); break;
        }
        return look;
    });
    status()->setText(scheme_status(*shown_));
}

void SchemeReportView::export_excel() {
    // Tests the rows loaded, not the rows found: a search that matches nothing does not bring up
    // this warning.
    if (!rows_ || rows_->empty()) {
        dialogs::warning(this, QStringLiteral("No Data"), QStringLiteral("Load the report first (click Refresh)."));
        return;
    }
    // Saves the lines the searches leave, under the period they were read for. shown_ is set here,
    // since each load that fills rows_ goes on to render().
    save_book(QStringLiteral("Save Scheme Report"), dated_file_name(QStringLiteral("scheme_report"), clock::today()),
              scheme_report_sheets(*shown_, computed_, clock::now_local()), QStringLiteral("Scheme report saved to:"));
}

}  // namespace orva::views
