/*
 * Lists a company's cash and bank accounts on a master page and adds, edits or deletes them
 * through the accounts core. The page gives its columns and captions to MasterListPage and
 * overrides the steps that differ: reading rows, making the dialog and deleting a record. The
 * dialog passes its fields on as typed when it saves, so the core decides what is accepted, and a
 * refusal goes back through as_outcome to save_and_close. Both work on one company at a time,
 * which the page hands to each dialog it makes.
 */
#include "views/accounts/cash_banks_view.h"

#include "core/accounts/cash_banks.h"
#include "core/common/money.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orva::views {

namespace acc = orva::accounts;

namespace {
// The core's refusals reach a master dialog's error line the way the other masters' do.
masters::SaveOutcome as_outcome(const acc::SaveResult& r) { return {r.ok, r.error, r.id}; }
}  // namespace

// An empty account_id means a new account; it decides the title, whether stored values are read,
// and what save_data passes as the id.
CashBankDialog::CashBankDialog(std::optional<qint64> account_id, QWidget* parent, qint64 company_id,
                               const std::optional<User>& user)
    : QDialog(parent), account_id_(account_id), company_id_(company_id), user_(user) {
    setWindowTitle(account_id ? QStringLiteral("Edit Cash/Bank Account") : QStringLiteral("Add Cash/Bank Account"));
    QVBoxLayout* layout = dialog_layout(this, QSize(360, 190));
    layout->addWidget(form_label(QStringLiteral("Account Name *"), this));
    name_input = new QLineEdit(this);
    layout->addWidget(name_input);
    auto* pair = new QHBoxLayout;
    auto* type_col = new QVBoxLayout;
    type_col->addWidget(form_label(QStringLiteral("Account Type *"), this));
    type_combo = new QComboBox(this);
    type_combo->addItems({QStringLiteral("Cash"), QStringLiteral("Bank")});
    type_col->addWidget(type_combo);
    auto* opening_col = new QVBoxLayout;
    opening_col->addWidget(form_label(QStringLiteral("Opening Balance"), this));
    opening_input = new QLineEdit(QStringLiteral("0.00"), this);
    opening_col->addWidget(opening_input);
    pair->addLayout(type_col);
    pair->addLayout(opening_col);
    layout->addLayout(pair);

    // The four bank fields share one parent widget, so toggle_bank_fields can show or hide them in
    // a single call.
    bank_group = new QWidget(this);
    auto* bank = new QVBoxLayout(bank_group);
    bank->setContentsMargins(0, 0, 0, 0);
    // Takes the member pointer by reference, since the edit it must point to is created in here.
    auto field = [&](const QString& caption, QLineEdit*& edit, const QString& placeholder = {}) {
        bank->addWidget(form_label(caption, bank_group));
        edit = new QLineEdit(bank_group);
        edit->setPlaceholderText(placeholder);
        bank->addWidget(edit);
    };
    field(QStringLiteral("Bank Name"), bank_name_input, QStringLiteral("e.g. HDFC Bank, SBI"));
    field(QStringLiteral("Account Number"), account_number_input);
    field(QStringLiteral("IFSC Code"), ifsc_input);
    field(QStringLiteral("Bank Branch"), branch_input);
    layout->addWidget(bank_group);
    DialogFoot foot = add_dialog_foot(this, layout);
    error_label = foot.error_label;
    cancel_btn = foot.cancel_btn;
    save_btn = foot.save_btn;

    connect(type_combo, &QComboBox::currentIndexChanged, this, &CashBankDialog::toggle_bank_fields);
    connect(save_btn, &QPushButton::clicked, this, &CashBankDialog::save_data);
    if (account_id) load_data();
    // Needed for a new account too: "Cash" was selected by addItems before the signal was
    // connected, so nothing has hidden the bank fields yet.
    toggle_bank_fields();
}

// Tests the exact item text added in the constructor, so the two must change together. The window
// size is fixed and has to follow the type: 360 by 440 for Bank, 360 by 190 without the group.
// Hidden fields keep their text, so going to Cash and back loses nothing typed.
void CashBankDialog::toggle_bank_fields() {
    const bool bank = type_combo->currentText() == QLatin1String("Bank");
    bank_group->setVisible(bank);
    setFixedSize(bank ? QSize(360, 440) : QSize(360, 190));
}

// A company given here replaces the stored one, so a later save goes to that company as well.
void CashBankDialog::load_data(std::optional<qint64> company_id) {
    if (company_id) company_id_ = *company_id;
    if (!account_id_) return;
    std::vector<CashBank> all;
    // The account is picked out of the full list by id. If the list stays empty or lacks the id,
    // the fields keep what they held.
    run_guarded(this, [&] { all = acc::list_accounts(company_id_); });
    for (const CashBank& a : all) {
        if (a.id != account_id_) continue;
        name_input->setText(a.name);
        type_combo->setCurrentText(a.account_type);
        opening_input->setText(fixed(a.opening_balance));
        bank_name_input->setText(a.bank_name);
        account_number_input->setText(a.account_number);
        ifsc_input->setText(a.ifsc_code);
        branch_input->setText(a.branch);
    }
    // setCurrentText signals only when the selection changes, so a Cash account loaded over the
    // initial Cash would not trigger this by itself.
    toggle_bank_fields();
}

// The lambda reads the fields when it is run. The values are matched by position, so their order
// must follow the core's input type.
void CashBankDialog::save_data() {
    save_and_close(this, error_label, [this] {
        return as_outcome(acc::save_account({account_id_, company_id_, name_input->text(), type_combo->currentText(),
                                             opening_input->text(), bank_name_input->text(), account_number_input->text(),
                                             ifsc_input->text(), branch_input->text()},
                                            user_));
    });
}

CashBanksView::CashBanksView(QWidget* parent)
    : MasterListPage(setup_of(QStringLiteral("cash_bank"), QStringLiteral("Cash & Bank Master"),
                             QStringLiteral("+ Add Cash/Bank Account"), QStringLiteral("Search accounts..."),
                             {{QStringLiteral("Account Name"), QHeaderView::Stretch},
                              {QStringLiteral("Type"), QHeaderView::Interactive, 100, Qt::AlignCenter},
                              {QStringLiteral("Opening Balance"), QHeaderView::Interactive, 130, Qt::AlignRight | Qt::AlignVCenter},
                              {QStringLiteral("Bank Details"), QHeaderView::Stretch}}),
                     parent) {
    // Loading starts here because virtual calls made in the base constructor would not reach this
    // class's overrides.
    load_accounts();
}

void CashBanksView::load_accounts(std::optional<qint64> company_id) { load(company_id); }

// The cells of a row must stand in the order of the columns set in the constructor: name, type,
// opening balance, bank details.
std::vector<MasterListPage::Row> CashBanksView::fetch_rows(qint64 company_id, const QString& search) {
    std::vector<Row> rows;
    for (const CashBank& a : acc::list_accounts(company_id, search))
        rows.push_back({*a.id, {a.name, a.account_type, money_plain(a.opening_balance), acc::bank_details_text(a)}});
    return rows;
}

QDialog* CashBanksView::make_dialog(std::optional<qint64> id) {
    return new CashBankDialog(id, this, page_company(), current_user);
}

// Returns true only when the core has deleted the account. The name is looked up first, without
// the page's search text, because the default-account check and the question both need it.
bool CashBanksView::delete_record(qint64 id) {
    QString name;
    run_guarded(this, [&] {
        for (const CashBank& a : acc::list_accounts(page_company()))
            if (a.id == id) name = a.name;
    });
    // No name means the id was not found, so there is nothing to ask about.
    if (name.isEmpty()) return false;
    // The default accounts are recognised by name, not by id, and are refused before the user is
    // asked.
    if (name == acc::CASH_IN_HAND || name == acc::MAIN_BANK) {
        dialogs::warning(this, QStringLiteral("Delete Denied"),
                         QStringLiteral("The default account '%1' cannot be deleted.").arg(name));
        return false;
    }
    if (!dialogs::question(this, QStringLiteral("Confirm Delete"),
                           QStringLiteral("Are you sure you want to delete the account '%1'?").arg(name)))
        return false;
    acc::DeleteResult r;
    if (!run_guarded(this, [&] { r = acc::delete_account(id, page_company(), current_user); })) return false;
    // A refusal with an empty error is passed back as false without a message.
    if (!r.ok && !r.error.isEmpty()) {
        dialogs::warning(this, r.title, r.error);
        return false;
    }
    return r.ok;
}

}  // namespace orva::views
