/*
 * Supplies the transfer-specific parts of a paged list page: columns, rows, row buttons and the
 * delete call. load_transfers hands over to the base's load_rows, and fetch_rows returns a job
 * that asks the accounts core for one page and formats it. Edit and print leave as signals
 * carrying the transfer's id, while a single delete goes through delete_one with its own question.
 */
#include "views/accounts/fund_transfers_view.h"

#include "core/accounts/transfers.h"
#include "core/common/money.h"
#include "views/accounts/voucher_list_parts.h"

namespace orva::views {

namespace acc = orva::accounts;
using namespace voucher_list;

FundTransfersView::FundTransfersView(QWidget* parent)
    : PagedListPage(voucher_list_setup(QStringLiteral("fund_transfers"), QStringLiteral("Fund Transfers"),
                                       QStringLiteral("Search by voucher no, account or reference..."),
                                       {{QStringLiteral("Voucher No"), QHeaderView::Interactive, 100},
                                        {QStringLiteral("Date"), QHeaderView::Interactive, 160},
                                        {QStringLiteral("From Account")},
                                        {QStringLiteral("To Account")},
                                        {QStringLiteral("Amount"), QHeaderView::Interactive, 110, RIGHT},
                                        {QStringLiteral("Reference"), QHeaderView::Interactive, 120}},
                                       QStringLiteral("fund transfer")),
                    parent) {
    add_btn = create_button(this, top_bar, QStringLiteral("fa5s.exchange-alt"), QStringLiteral("  New Transfer"));
    connect(add_btn, &QPushButton::clicked, this, &FundTransfersView::add_clicked);
    // The list starts on company 1 until load_transfers is called with another id.
    load_transfers(1);
}

void FundTransfersView::load_transfers(std::optional<qint64> company) { load_rows(company); }

void FundTransfersView::apply_permissions() {
    // The add button belongs to this class, so its create permission is applied here before the
    // base handles its own part.
    add_btn->setEnabled(can(QStringLiteral("create")));
    PagedListPage::apply_permissions();
}

PagedListPage::RowsJob FundTransfersView::fetch_rows(qint64 company, const QString& search, int page, int per_page) {
    // The captures are copies and do not include the view, so the job depends on nothing that may
    // change after this call.
    return [company, search, page, per_page] {
        const auto found = acc::list_transfers(company, search, page, per_page);
        Rows out;
        out.totals = acc::transfer_totals_text(found);
        out.window = found.window;
        // The six cells must stay in the order of the six columns set up in the constructor, or
        // values would appear under the wrong headings.
        for (const auto& r : found.rows)
            out.rows.push_back(Row{r.id,
                                   {r.voucher_number, when(r.shown_at), r.from_account_name, r.to_account_name,
                                    money_text(r.amount), r.reference},
                                   {}});
        return out;
    };
}

void FundTransfersView::add_row_actions(QHBoxLayout* cell, const Row& row) {
    voucher_row_actions<FundTransfersView>(
        this, cell, row.id, &FundTransfersView::action_button, [this](qint64 id) { emit edit_clicked(id); },
        [this](qint64 id) { emit print_clicked(id); },
        [this](qint64 id) { delete_one(id, QStringLiteral("Delete this fund transfer?")); });
}

bool FundTransfersView::delete_records(const QList<qint64>& ids) {
    // A result above zero is reported as success, so one removed out of three still gives true.
    return acc::delete_transfers(std::vector<qint64>(ids.begin(), ids.end()), company_id, current_user) > 0;
}

}  // namespace orva::views
