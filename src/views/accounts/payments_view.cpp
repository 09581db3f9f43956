/*
 * Lists payment and receipt vouchers on the shared paged list page, adding two create buttons and
 * two filters to it. A load reaches fetch_rows, which turns the filter choices into a job that
 * queries the accounts core and shapes the vouchers into rows and a totals text. The results are
 * then coloured in after_load, and add_row_actions gives a row its buttons. Edit, print and create
 * only emit signals for the owner of the page to act on, while deletion is carried out from here
 * through the core.
 */
#include "views/accounts/payments_view.h"

#include "core/accounts/settlement.h"
#include "core/common/money.h"
#include "views/shell/icons.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace orva::views {
namespace {

// after_load paints both the type and the amount of a voucher in its colour: dark red for a
// payment, dark green for a receipt.
const QColor PAYMENT_COLOUR(0x80, 0x00, 0x00);
const QColor RECEIPT_COLOUR(0x00, 0x44, 0x00);

// The column order is a contract: fetch_rows fills its cells in this order, and after_load finds
// the type at position 1 and the amount at position 5. A column added or moved here needs the same
// change in both.
PagedListPage::Setup payments_setup() {
    PagedListPage::Setup s;
    s.module_key = QStringLiteral("payments");
    s.title = QStringLiteral("Payments & Receipts");
    s.search_placeholder = QStringLiteral("Search by party name or voucher no...");
    s.columns = {{QStringLiteral("Voucher No"), QHeaderView::Interactive, 110},
                 {QStringLiteral("Type"), QHeaderView::Interactive, 80, Qt::AlignCenter},
                 {QStringLiteral("Date"), QHeaderView::Interactive, 160},
                 {QStringLiteral("Party")},
                 {QStringLiteral("Account"), QHeaderView::Interactive, 140},
                 {QString::fromUtf8("Amount \u20b9"), QHeaderView::Interactive, 110, Qt::AlignRight | Qt::AlignVCenter}};
    s.plural = QStringLiteral("payments/receipts");
    s.singular = QStringLiteral("payment/receipt");
    s.search_delay_ms = 250;
    s.totals_line = true;
    return s;
}

}  // namespace

PaymentsView::PaymentsView(QWidget* parent) : PagedListPage(payments_setup(), parent) {
    payment_btn = new QPushButton(fa_icon(QStringLiteral("fa5s.money-bill-wave"), QColor(0x1a, 0x1f, 0x2e)),
                                  QStringLiteral("  Payment"), this);
    payment_btn->setObjectName(QStringLiteral("secondary_btn"));
    receipt_btn = new QPushButton(fa_icon(QStringLiteral("fa5s.hand-holding-usd"), Qt::white), QStringLiteral("  Receipt"), this);
    receipt_btn->setObjectName(QStringLiteral("primary_btn"));
    top_bar->addWidget(payment_btn);
    top_bar->addWidget(receipt_btn);
    connect(payment_btn, &QPushButton::clicked, this, [this] { emit add_clicked(accounts::PAYMENT); });
    connect(receipt_btn, &QPushButton::clicked, this, [this] { emit add_clicked(accounts::RECEIPT); });

    // The search and the two filters share one bar.
    type_filter = new QComboBox(this);
    // Entry 0 of both filters means no restriction, which fetch_rows tests by index. The other
    // entries are the core's own constants, because their text is passed to the query as it
    // stands.
    type_filter->addItems({QStringLiteral("All Types"), accounts::PAYMENT, accounts::RECEIPT});
    party_filter = new QComboBox(this);
    party_filter->addItems({QStringLiteral("All Parties"), accounts::CUSTOMER, accounts::SUPPLIER});
    // The position is read before the search field leaves the layout. Afterwards indexOf would
    // give -1, and insertLayout would put the bar at the bottom of the page.
    const int at = main_layout->indexOf(search_input);
    auto* filters = new QHBoxLayout;
    main_layout->removeWidget(search_input);
    filters->addWidget(search_input);
    filters->addWidget(type_filter);
    filters->addWidget(party_filter);
    filters->addStretch(1);
    main_layout->insertLayout(at, filters);
    // A changed filter can leave fewer pages than before, so the list goes back to page 1 instead
    // of asking for, say, page 4 of a result that has two.
    auto refilter = [this] {
        current_page = 1;
        load_rows();
    };
    // Connected after the entries are added, since filling an empty combo box moves its index from
    // -1 to 0 and would start a load for each filter.
    connect(type_filter, &QComboBox::currentIndexChanged, this, refilter);
    connect(party_filter, &QComboBox::currentIndexChanged, this, refilter);

    totals_label->setStyleSheet(QStringLiteral("font-weight: bold; padding: 6px; border: 1px solid #c8ccd4; border-radius: 4px;"));
    // The first load belongs in this constructor: during the base constructor a virtual call would
    // not yet reach the fetch_rows of this class.
    load_payments(1);
}

void PaymentsView::load_payments(std::optional<qint64> company) { load_rows(company); }

void PaymentsView::apply_permissions() {
    payment_btn->setEnabled(can(QStringLiteral("create")));
    receipt_btn->setEnabled(can(QStringLiteral("create")));
    PagedListPage::apply_permissions();
}

// The filters are read now, and the returned job holds only copied values, so it uses no widget
// when it runs. The null checks cover a call made before the constructor has created the filters.
// An empty type or party stands for no restriction.
PagedListPage::RowsJob PaymentsView::fetch_rows(qint64 company, const QString& search, int page, int per_page) {
    const QString type = type_filter && type_filter->currentIndex() > 0 ? type_filter->currentText() : QString();
    const QString party = party_filter && party_filter->currentIndex() > 0 ? party_filter->currentText() : QString();
    return [company, search, type, party, page, per_page] {
        const auto found = accounts::list_payments(company, search, type, party, page, per_page);
        Rows out;
        out.totals = accounts::payment_totals_text(found);
        out.window = found.window;
        for (const auto& r : found.rows) {
            const QString when = r.shown_at.isValid() ? accounts::list_time_text(r.shown_at) : QString::fromUtf8("\u2014");
            // The voucher number travels twice: as the first cell, and as the row's data, from
            // which add_row_actions takes it for the delete question.
            out.rows.push_back(Row{r.id,
                                   {r.voucher_number, r.voucher_type, when,
                                    QStringLiteral("%1 (%2)").arg(r.party_name, r.party_type), r.cash_bank_name,
                                    grouped(r.amount)},
                                   r.voucher_number});
        }
        return out;
    };
}

void PaymentsView::after_load() {
    for (int r = 0; r < table->rowCount(); ++r) {
        QTableWidgetItem* type = table->item(r, data_col(1));
        if (!type) continue;
        // Any type text other than the payment constant gets the receipt colour.
        const QColor colour = type->text() == accounts::PAYMENT ? PAYMENT_COLOUR : RECEIPT_COLOUR;
        type->setForeground(colour);
        if (QTableWidgetItem* amount = table->item(r, data_col(5))) amount->setForeground(colour);
    }
}

// The id and number are copied out because the click handlers run long after the reference to the
// row has ended.
void PaymentsView::add_row_actions(QHBoxLayout* cell, const Row& row) {
    const qint64 id = row.id;
    const QString number = row.data.toString();
    QToolButton* edit = action_button(cell, QStringLiteral("edit_btn"), QStringLiteral("fa5s.edit"), QColor(0x00, 0x57, 0xb8),
                                      QStringLiteral("Edit"), can(QStringLiteral("edit")));
    QToolButton* print = action_button(cell, QStringLiteral("print_btn"), QStringLiteral("fa5s.print"),
                                       QColor(0x1a, 0x6e, 0x38), QStringLiteral("Print Preview"), can(QStringLiteral("print")));
    QToolButton* del = action_button(cell, QStringLiteral("delete_btn"), QStringLiteral("fa5s.trash-alt"),
                                     QColor(0xb9, 0x1c, 0x1c), QStringLiteral("Delete"), can(QStringLiteral("delete")));
    connect(edit, &QToolButton::clicked, this, [this, id] { emit edit_clicked(id); });
    connect(print, &QToolButton::clicked, this, [this, id] { emit print_clicked(id); });
    connect(del, &QToolButton::clicked, this, [this, id, number] { delete_payment(id, number); });
}

// Any result above zero counts as success, so true does not promise that every id in the list was
// deleted.
bool PaymentsView::delete_records(const QList<qint64>& ids) {
    return accounts::delete_payments(std::vector<qint64>(ids.begin(), ids.end()), company_id, current_user) > 0;
}

void PaymentsView::delete_payment(qint64 payment_id, const QString& voucher_number) {
    delete_one(payment_id, QStringLiteral("Delete voucher '%1'? All linked invoice entries will also be removed.").arg(voucher_number));
}

}  // namespace orva::views
