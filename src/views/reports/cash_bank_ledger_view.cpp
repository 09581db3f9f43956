/*
 * Draws the statement of one cash or bank account over a period, with its opening, movements,
 * running balance and four summary figures. The account list depends on the company, so setting a
 * company refills it, and a change of company also drops the ledger on screen. A load takes the
 * chosen account and dates, fetches the ledger, stores it with its period and draws it. Export
 * reuses that stored pair instead of reading again.
 */
#include "views/reports/cash_bank_ledger_view.h"

#include "core/common/clock.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>
#include <cstdio>

namespace orva::views {

using namespace orva::reports;

namespace {
const QString NO_ACCOUNT_STATUS = QStringLiteral("Select an account and press Refresh.");
const QString RED = QStringLiteral("#c62828");
const QString GREEN = QStringLiteral("#1b5e20");

// Gives the text colour for a voucher type; draw_statement receives this function as a callback. A
// type not named here falls through to the last colour, so a new kind still gets one.
QString type_colour(const QString& type) {
    if (type == QLatin1String("Receipt")) return QStringLiteral("#1b237e");
    if (type == QLatin1String("Payment")) return QStringLiteral("#b71c1c");
    if (type == QLatin1String("Transfer In")) return QStringLiteral("#1b5e20");
    if (type == QLatin1String("Transfer Out")) return QStringLiteral("#e65100");
    return QStringLiteral("#880e4f");
}
}  // namespace

CashBankLedgerView::CashBankLedgerView(QWidget* parent)
    : ReportFrame(QStringLiteral("Cash / Bank Ledger"), QStringLiteral("cash_bank_ledger"), {}, parent) {
    const QDate today = clock::today();
    account_combo = add_combo(QStringLiteral("Account:"));
    account_combo->setMinimumWidth(220);
    from_date = add_date(QStringLiteral("From:"), QDate(today.year(), 1, 1));
    to_date = add_date(QStringLiteral("To:"), today);
    filters()->addStretch(1);
    strip_ = add_strip({QStringLiteral("Opening:"), QStringLiteral("Total In:"), QStringLiteral("Total Out:"),
                        QStringLiteral("Closing Balance:")});
    add_table({QStringLiteral("Date"), QStringLiteral("Voucher Type"), QStringLiteral("Voucher No."), QStringLiteral("Particulars"),
               QStringLiteral("In (+)"), QStringLiteral("Out (\u2212)"), QStringLiteral("Balance")},
              3);
    status()->setText(NO_ACCOUNT_STATUS);
    // Runs last because it needs account_combo; it fills the list for the company_id the view
    // starts with.
    fill_accounts();
}

void CashBankLedgerView::fill_accounts() {
    // Holds back the combo's signals while it is emptied and refilled, so listeners do not see the
    // passing selections. They resume when the function returns.
    const QSignalBlocker block(account_combo);
    account_combo->clear();
    // The prompt entry carries no data, and load_report recognises "nothing chosen" by that. Each
    // real account carries its id.
    account_combo->addItem(QStringLiteral("— Select Account —"));
    // A failed read is only logged: the combo still offers the prompt entry, and the page stays
    // usable.
    try {
        for (const auto& a : ledger_accounts(company_id))
            account_combo->addItem(QStringLiteral("%1  (%2)").arg(a.name, a.type), QVariant(qlonglong(a.id)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not read the accounts: %s\n", e.what());
    }
    account_combo->setCurrentIndex(0);
}

// Returns the page to its state before any load: no ledger, so export refuses, and dashes in place
// of the figures.
void CashBankLedgerView::clear() {
    ledger_.reset();
    table()->setRowCount(0);
    for (QLabel* l : strip_) set_value(l, EM_DASH);
    status()->setText(NO_ACCOUNT_STATUS);
}

void CashBankLedgerView::set_company_id(qint64 cid) {
    const bool other = cid != company_id;
    // Stored before the refill, since fill_accounts reads the accounts of company_id. Setting the
    // same company again keeps the drawn ledger but still refreshes the list and puts the
    // selection back on the prompt.
    company_id = cid;
    if (other) {
        discard();  // the ledger of the company before is not shown
        clear();
    }
    fill_accounts();
}

void CashBankLedgerView::load_report(std::optional<qint64> cid) {
    if (cid) set_company_id(*cid);
    const QVariant chosen = account_combo->currentData();
    if (!chosen.isValid()) {
        dialogs::warning(this, QStringLiteral("No Account"), QStringLiteral("Please select an account first."));
        return;
    }
    const Period p = period_of(from_date, to_date);
    const qint64 company = company_id, account = chosen.toLongLong();
    compute<Ledger>(
        [company, account, p] {
            auto l = cash_bank_ledger(company, account, p);
            if (!l) {
                // The account has gone since the list was filled.
                l = Ledger{};
                l->account_id = account;
                l->name = QStringLiteral("Account");
            }
            return *l;
        },
        [this, p](Ledger l) {
            // Ledger and period are stored before draw(), which dereferences ledger_ without a
            // test and so must not be called while it is empty.
            ledger_ = std::move(l);
            computed_ = p;
            draw();
        },
        [this](const std::exception& e) {
            std::fprintf(stderr, "Ledger read failed: %s\n", e.what());
            dialogs::critical(this, QStringLiteral("Database Error"), QString::fromUtf8(e.what()));
        });
}

void CashBankLedgerView::draw() {
    const Ledger& l = *ledger_;
    // The closing figure is the balance draw_statement returns after writing the rows, so the
    // strip and the table's running balance come from one calculation.
    const double balance = draw_statement(table(), l.opening, l.movements, {QStringLiteral("#b71c1c"), GREEN, 0, 0, type_colour});
    set_value(strip_[0], strip_money(l.opening));
    set_value(strip_[1], strip_money(l.total_in()));
    set_value(strip_[2], strip_money(l.total_out()));
    set_value(strip_[3], strip_money(balance), balance < 0 ? RED : GREEN, true);
    status()->setText(QStringLiteral("%1   |   %2 transaction(s)   |   Period: %3 → %4")
                          .arg(l.name)
                          .arg(l.movements.size())
                          .arg(day_text(from_date->date()), day_text(to_date->date())));
}

void CashBankLedgerView::export_excel() {
    if (!ledger_) {
        dialogs::warning(this, QStringLiteral("No Data"), QStringLiteral("Load the ledger first (click Refresh)."));
        return;
    }
    // The name is copied because replace() changes the string in place, and the stored ledger must
    // keep its spaces. An account called "Main Cash" gives the stem "cashbank_ledger_Main_Cash".
    const QString stem = QStringLiteral("cashbank_ledger_") + QString(ledger_->name).replace(QLatin1Char(' '), QLatin1Char('_'));
    save_book(QStringLiteral("Save Ledger"), dated_file_name(stem, clock::today()),
              {ledger_sheet(*ledger_, computed_, clock::now_local())}, QStringLiteral("Ledger saved to:"));
}

}  // namespace orva::views
