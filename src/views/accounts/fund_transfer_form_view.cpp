/*
 * Builds the form for moving an amount between two accounts, fills it for a new or a stored
 * transfer, and passes its contents to the accounts core to be saved. load_transfer sets
 * company_id and ft_id, which save_transfer reads later, so an empty ft_id stands for a new
 * record. The account lists are refilled before a stored transfer's accounts are selected, because
 * refilling resets both choices. Enter in a field saves and opens a blank form, whereas the Save
 * button ends with save_success.
 */
#include "views/accounts/fund_transfer_form_view.h"

#include "core/accounts/cash_banks.h"
#include "core/accounts/transfers.h"
#include "core/common/clock.h"
#include "core/common/money.h"
#include "views/accounts/voucher_form_parts.h"

#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <cstdio>

namespace orva::views {

namespace acc = orva::accounts;
using namespace voucher_form;

FundTransferFormView::FundTransferFormView(QWidget* parent) : QWidget(parent) {
    QVBoxLayout* page = scrolled_body(this);
    QWidget* content = page->parentWidget();
    const Head head = add_head(page, content, QStringLiteral("New Fund Transfer"));
    back_btn = head.back;
    title_label = head.title;

    const NumberAndDate first = add_number_and_date(page, content, QStringLiteral("Date *"));
    voucher_no_input = first.number;
    date_input = first.date;

    QFrame* second = form_card(content);
    auto* second_col = new QVBoxLayout(second);
    auto* accounts_row = new QHBoxLayout;
    from_combo = new MUIComboBox(second);
    to_combo = new MUIComboBox(second);
    add_field(accounts_row, QStringLiteral("From Account *"), from_combo, second);
    add_field(accounts_row, QStringLiteral("To Account *"), to_combo, second);
    second_col->addLayout(accounts_row);
    auto* amount_row = new QHBoxLayout;
    amount_input = new QLineEdit(QStringLiteral("0.00"), second);
    amount_input->setPlaceholderText(QStringLiteral("0.00"));
    reference_input = new QLineEdit(second);
    reference_input->setPlaceholderText(QStringLiteral("Cheque No / UTR / optional"));
    add_field(amount_row, QStringLiteral("Amount *"), amount_input, second);
    add_field(amount_row, QStringLiteral("Reference"), reference_input, second);
    second_col->addLayout(amount_row);
    page->addWidget(second);

    QFrame* third = form_card(content);
    auto* third_row = new QHBoxLayout(third);
    narration_input = new QLineEdit(third);
    narration_input->setPlaceholderText(QStringLiteral("Optional note or description"));
    add_field(third_row, QStringLiteral("Narration"), narration_input, third);
    page->addWidget(third);

    const Foot foot = add_foot(page, content, QStringLiteral("Save Transfer"));
    error_label = foot.error;
    cancel_btn = foot.cancel;
    save_btn = foot.save;

    chain_tabs({date_input, from_combo, to_combo, amount_input, reference_input, narration_input, save_btn});
    watch_keys(this, {date_input, from_combo, to_combo, amount_input, reference_input, narration_input, save_btn, cancel_btn,
                      back_btn},
               {from_combo, to_combo});

    connect(back_btn, &QPushButton::clicked, this, &FundTransferFormView::cancelled);
    connect(cancel_btn, &QPushButton::clicked, this, &FundTransferFormView::cancelled);
    connect(save_btn, &QPushButton::clicked, this, [this] { save_transfer(false); });
    connect(from_combo, &QComboBox::currentIndexChanged, this, &FundTransferFormView::_validate_accounts);
    connect(to_combo, &QComboBox::currentIndexChanged, this, &FundTransferFormView::_validate_accounts);

    // The fields are built and wired by now; _fill_accounts needs both combos to exist and blocks
    // their signals while it works.
    _fill_accounts();
    try {
        voucher_no_input->setText(acc::next_ft_number(company_id));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error reading transfer numbers: %s\n", e.what());
    }
}

// Rebuilds both lists from one read, sorted by name, with accounts of equal name kept in the order
// read. If the read fails, each list holds just its blank row. Both choices go back to blank, so a
// caller must select accounts after this call, not before.
void FundTransferFormView::_fill_accounts() {
    std::vector<CashBank> rows;
    try {
        rows = acc::list_accounts(company_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error reading accounts: %s\n", e.what());
    }
    std::stable_sort(rows.begin(), rows.end(), [](const CashBank& a, const CashBank& b) { return a.name < b.name; });
    for (MUIComboBox* box : {from_combo, to_combo}) {
        // Clearing and refilling would otherwise emit currentIndexChanged and run
        // _validate_accounts on half-filled lists.
        QSignalBlocker block(box);
        box->clear();
        // The blank first row carries no id, so nothing counts as chosen until the user picks an
        // account.
        box->addItem(QString(), QVariant());
        for (const CashBank& a : rows) box->addItem(acc::account_text(a), qlonglong(*a.id));
        box->setCurrentIndex(0);
    }
}

// Gives early feedback while accounts are picked, but does not disable saving; save_transfer sends
// both ids to the core whatever this shows. With one side still blank there is no clash: 4 and 4
// shows the message, 4 and blank hides it.
void FundTransferFormView::_validate_accounts() {
    const auto from = data_id(from_combo), to = data_id(to_combo);
    if (from && to && *from == *to) {
        error_label->setText(QStringLiteral("From and To accounts cannot be the same."));
        error_label->show();
    } else {
        error_label->hide();
    }
}

void FundTransferFormView::load_transfer(std::optional<qint64> record_id, std::optional<qint64> company) {
    // The company must be set first, since the account list, the next number and the record are
    // all read for company_id.
    if (company) company_id = *company;
    ft_id = record_id;
    _fill_accounts();
    error_label->hide();
    if (!record_id) {
        title_label->setText(QStringLiteral("New Fund Transfer"));
        date_input->setDate(clock::today());
        amount_input->setText(QStringLiteral("0.00"));
        reference_input->clear();
        narration_input->clear();
        try {
            voucher_no_input->setText(acc::next_ft_number(company_id));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Error reading transfer numbers: %s\n", e.what());
        }
        // Focus is set a little later from the event loop; passing this as context drops the call
        // if the form is destroyed first.
        QTimer::singleShot(60, this, [this] { date_input->setFocus(); });
        return;
    }
    title_label->setText(QStringLiteral("Edit Fund Transfer"));
    std::optional<FundTransfer> t;
    try {
        t = acc::read_transfer(*record_id, company_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error reading transfer: %s\n", e.what());
    }
    if (!t) return;
    voucher_no_input->setText(t->voucher_number);
    date_input->setDate(t->transfer_date.date());
    amount_input->setText(fixed(t->amount));
    reference_input->setText(t->reference);
    narration_input->setText(t->narration);
    const int from = from_combo->findData(qlonglong(t->from_account_id));
    const int to = to_combo->findData(qlonglong(t->to_account_id));
    // findData gives -1 for an account that is not in the list, and the choice then falls back to
    // the blank row 0.
    from_combo->setCurrentIndex(from >= 0 ? from : 0);
    to_combo->setCurrentIndex(to >= 0 ? to : 0);
    // Selecting the accounts above runs _validate_accounts through their signals, so the label is
    // cleared once more at the end.
    error_label->hide();
}

// Collects the fields, the amount still as typed text, and lets the core accept or refuse them. On
// refusal the error is shown and the entries stay as they are. The voucher number on screen is not
// part of what is sent.
void FundTransferFormView::save_transfer(bool reopen) {
    error_label->hide();
    acc::TransferInput in;
    in.ft_id = ft_id;
    in.company_id = company_id;
    in.from_account_id = data_id(from_combo);
    in.from_text = from_combo->currentText();
    in.to_account_id = data_id(to_combo);
    in.to_text = to_combo->currentText();
    in.date = date_input->date();
    in.amount_text = amount_input->text();
    in.reference = reference_input->text();
    in.narration = narration_input->text();
    const acc::SaveResult r = acc::save_transfer(in, current_user);
    if (!r.ok) {
        error_label->setText(r.error);
        error_label->show();
        return;
    }
    if (reopen) {
        // Loading with no record empties ft_id, so the next save makes a new transfer and does not
        // overwrite the one just saved. save_success is not emitted on this path.
        load_transfer(std::nullopt, company_id);
        QTimer::singleShot(50, this, [this] { date_input->setFocus(); });
        return;
    }
    emit save_success();
}

bool FundTransferFormView::eventFilter(QObject* watched, QEvent* event) {
    if (is_enter(event)) {
        // With an account list open, Enter belongs to the list, where it picks the highlighted
        // row, so nothing is saved.
        if (a_list_is_open({from_combo, to_combo})) return QWidget::eventFilter(watched, event);
        // On the Save button reopen is false, the same as a click; in an input field it is true.
        save_transfer(watched != save_btn);
        // Consuming the key keeps it from travelling up to keyPressEvent, which would save a
        // second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Catches an Enter that eventFilter did not consume, and saves with a blank form to follow.
void FundTransferFormView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        save_transfer(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orva::views
