/*
 * Supplies the expense-specific parts of a paged list page: columns, rows, row buttons and the
 * delete call. Loading goes through the base's load_rows, and fetch_rows hands back a job that
 * queries the accounts core and turns each record into display text. The row buttons send an
 * expense id out as a signal or into delete_one, while delete_records removes records for the
 * page's company and user.
 */
#include "views/accounts/expenses_view.h"

#include "core/accounts/expenses.h"
#include "core/common/money.h"
#include "views/accounts/voucher_list_parts.h"

namespace orva::views {

namespace acc = orva::accounts;
using namespace voucher_list;

ExpensesView::ExpensesView(QWidget* parent)
    : PagedListPage(voucher_list_setup(QStringLiteral("expenses"), QStringLiteral("Expenses"),
                                       QString::fromUtf8("Search by voucher no, category or description\u2026"),
                                       {{QStringLiteral("Voucher No"), QHeaderView::Interactive, 100},
                                        {QStringLiteral("Date"), QHeaderView::Interactive, 160},
                                        {QStringLiteral("Category")},
                                        {QStringLiteral("Paid From")},
                                        {QString::fromUtf8("Amount (\u20b9)"), QHeaderView::Interactive, 110, RIGHT},
                                        {QString::fromUtf8("Tax (\u20b9)"), QHeaderView::Interactive, 90, RIGHT},
                                        {QString::fromUtf8("Net (\u20b9)"), QHeaderView::Interactive, 110, RIGHT}},
                                       QStringLiteral("expense")),
                    parent) {
    add_btn = create_button(this, top_bar, QStringLiteral("fa5s.wallet"), QStringLiteral("  New Expense"));
    connect(add_btn, &QPushButton::clicked, this, &ExpensesView::add_clicked);
    // Company 1 is just the starting choice; load_expenses can be called again with another id.
    load_expenses(1);
}

void ExpensesView::load_expenses(std::optional<qint64> company) { load_rows(company); }

void ExpensesView::apply_permissions() {
    add_btn->setEnabled(can(QStringLiteral("create")));
    PagedListPage::apply_permissions();
}

PagedListPage::RowsJob ExpensesView::fetch_rows(qint64 company, const QString& search, int page, int per_page) {
    // The job captures copies of its arguments and not the view, so a later change of search or
    // company does not alter it.
    return [company, search, page, per_page] {
        const auto found = acc::list_expenses(company, search, page, per_page);
        Rows out;
        out.totals = acc::expense_totals_text(found);
        out.window = found.window;
        // The seven cells follow the order of the seven columns given to the constructor, so a
        // column added or moved there must change here too.
        for (const auto& r : found.rows)
            out.rows.push_back(Row{r.id,
                                   {r.voucher_number, when(r.shown_at), r.category, r.paid_from, money_text(r.amount),
                                    money_text(r.tax), money_text(r.net)},
                                   {}});
        return out;
    };
}

void ExpensesView::add_row_actions(QHBoxLayout* cell, const Row& row) {
    voucher_row_actions<ExpensesView>(
        this, cell, row.id, &ExpensesView::action_button, [this](qint64 id) { emit edit_clicked(id); },
        [this](qint64 id) { emit print_clicked(id); },
        [this](qint64 id) { delete_one(id, QStringLiteral("Delete this expense record?")); });
}

bool ExpensesView::delete_records(const QList<qint64>& ids) {
    // A result above zero counts as success, so 2 gives true and 0 gives false.
    return acc::delete_expenses(std::vector<qint64>(ids.begin(), ids.end()), company_id, current_user) > 0;
}

}  // namespace orva::views
