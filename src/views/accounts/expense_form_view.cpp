/*
 * Enters or edits one expense: the head, the account it is paid from, the amount with its GST, and
 * a reference. The constructor builds the cards, then links tab order, keys and signals, then
 * fills the lists. After that load_expense puts the form in its new or edit state, and expense_id
 * carries that state to save_expense. Changes to the amount, rate or tax type run _recalc, which
 * only refreshes the figures on show; saving sends the inputs, not those figures. A refused save
 * keeps the form as it is, and an accepted one emits save_success.
 */
#include "views/accounts/expense_form_view.h"

#include "core/accounts/cash_banks.h"
#include "core/accounts/expenses.h"
#include "core/common/clock.h"
#include "core/common/money.h"
#include "views/accounts/voucher_form_parts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <charconv>
#include <cstdio>

namespace orva::views {

namespace acc = orva::accounts;
using namespace voucher_form;

namespace {

// Makes a read-only field for a computed figure; it starts at 0.00 to agree with the amount's own
// starting text.
QLineEdit* figure(QWidget* parent, bool bold = false) {
    auto* e = new QLineEdit(QStringLiteral("0.00"), parent);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    if (bold) e->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return e;
}

// The shortest decimal that reads back as the stored double, always with a decimal point.
QString amount_text(double v) {
    // The shortest form of a double takes at most 24 characters, so 64 always suffice.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    QString t = QString::fromLatin1(buf, int(res.ptr - buf));
    // A whole amount such as 1250 comes out as "1250" and becomes "1250.0", while 1250.5 is left
    // alone. Text with an exponent gets nothing added, because ".0" after an exponent would not be
    // a number.
    if (!t.contains(u'.') && !t.contains(u'e')) t += QStringLiteral(".0");
    return t;
}

}  // namespace

// The order matters: the cards create the widgets that chain_tabs, watch_keys and wire_signals
// then use. Each card appends itself to the page, so the order of the build calls is also the
// order on screen.
ExpenseFormView::ExpenseFormView(QWidget* parent) : QWidget(parent) {
    QVBoxLayout* page = scrolled_body(this);
    QWidget* content = page->parentWidget();
    const Head head = add_head(page, content, QStringLiteral("New Expense"));
    back_btn = head.back;
    title_label = head.title;

    const NumberAndDate first = add_number_and_date(page, content, QStringLiteral("Expense Date *"));
    voucher_no_input = first.number;
    date_input = first.date;

    build_head_card(page, content);
    build_amount_card(page, content);
    build_reference_card(page, content);
    const Foot foot = add_foot(page, content, QStringLiteral("Save Expense"));
    error_label = foot.error;
    cancel_btn = foot.cancel;
    save_btn = foot.save;

    // The tab order follows the cards from top to bottom and leaves out the voucher number and the
    // computed figures.
    chain_tabs({date_input, head_combo, account_combo, description_input, amount_input, gst_combo, tax_type_combo,
                reference_input, narration_input, save_btn});
    watch_keys(this,
               {date_input, head_combo, account_combo, description_input, amount_input, gst_combo, tax_type_combo,
                reference_input, narration_input, save_btn, cancel_btn, back_btn},
               {head_combo, account_combo});
    wire_signals();

    _fill_lookups();
    try {
        // The number is for display: save_expense does not pass it on. If it can't be read, the
        // form still opens and the error goes to stderr.
        voucher_no_input->setText(acc::next_expense_number(company_id));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error reading expense numbers: %s\n", e.what());
    }
}

// The expense head, the account it is paid from and the description.
void ExpenseFormView::build_head_card(QVBoxLayout* page, QWidget* content) {
    QFrame* second = form_card(content);
    auto* second_row = new QHBoxLayout(second);
    head_combo = new MUIComboBox(second);
    head_combo->setMinimumWidth(220);
    account_combo = new MUIComboBox(second);
    description_input = new QLineEdit(second);
    description_input->setPlaceholderText(QStringLiteral("Brief description (optional)"));
    add_field(second_row, QStringLiteral("Expense Category *"), head_combo, second);
    add_field(second_row, QStringLiteral("Paid From Account *"), account_combo, second);
    add_field(second_row, QStringLiteral("Description"), description_input, second);
    page->addWidget(second);
}

// The amount, GST rate and tax type typed; the tax halves and the net shown beside them.
void ExpenseFormView::build_amount_card(QVBoxLayout* page, QWidget* content) {
    QFrame* third = form_card(content);
    auto* third_row = new QHBoxLayout(third);
    amount_input = new QLineEdit(QStringLiteral("0.00"), third);
    amount_input->setAlignment(Qt::AlignRight);
    gst_combo = new QComboBox(third);
    gst_combo->addItems({QStringLiteral("0 (None)"), "5", "12", "18", "28"});
    tax_type_combo = new QComboBox(third);
    // The order counts: _recalc and save_expense take row 0 as the split into CGST and SGST, and
    // load_expense selects row 1 for IGST.
    tax_type_combo->addItems({QStringLiteral("CGST+SGST"), QStringLiteral("IGST")});
    cgst_output = figure(third);
    sgst_output = figure(third);
    igst_output = figure(third);
    net_output = figure(third, true);
    add_field(third_row, QString::fromUtf8("Amount (\u20b9) *"), amount_input, third);
    add_field(third_row, QStringLiteral("GST %"), gst_combo, third);
    add_field(third_row, QStringLiteral("Tax Type"), tax_type_combo, third);
    add_field(third_row, QString::fromUtf8("CGST (\u20b9)"), cgst_output, third);
    add_field(third_row, QString::fromUtf8("SGST (\u20b9)"), sgst_output, third);
    add_field(third_row, QString::fromUtf8("IGST (\u20b9)"), igst_output, third);
    add_field(third_row, QString::fromUtf8("Net Amount (\u20b9)"), net_output, third);
    page->addWidget(third);
}

void ExpenseFormView::build_reference_card(QVBoxLayout* page, QWidget* content) {
    QFrame* fourth = form_card(content);
    auto* fourth_row = new QHBoxLayout(fourth);
    reference_input = new QLineEdit(fourth);
    reference_input->setPlaceholderText(QStringLiteral("Cheque No / UTR / optional"));
    narration_input = new QLineEdit(fourth);
    narration_input->setPlaceholderText(QStringLiteral("Optional note or description"));
    add_field(fourth_row, QStringLiteral("Reference / Cheque No"), reference_input, fourth);
    add_field(fourth_row, QStringLiteral("Narration"), narration_input, fourth);
    page->addWidget(fourth);
}

// Back and Cancel do the same thing. The three inputs that decide the tax share one slot, and they
// also trigger it when load_expense sets them to a different value.
void ExpenseFormView::wire_signals() {
    connect(back_btn, &QPushButton::clicked, this, &ExpenseFormView::cancelled);
    connect(cancel_btn, &QPushButton::clicked, this, &ExpenseFormView::cancelled);
    connect(save_btn, &QPushButton::clicked, this, &ExpenseFormView::save_expense);
    connect(amount_input, &QLineEdit::textChanged, this, &ExpenseFormView::_recalc);
    connect(gst_combo, &QComboBox::currentIndexChanged, this, &ExpenseFormView::_recalc);
    connect(tax_type_combo, &QComboBox::currentIndexChanged, this, &ExpenseFormView::_recalc);
}

// Refills both lists for the current company and leaves each on its blank row, which is why
// load_expense need not clear them itself.
void ExpenseFormView::_fill_lookups() {
    std::vector<ExpenseCategory> heads;
    std::vector<CashBank> accounts;
    // One try covers both reads. If the heads fail, both lists end up with only the blank row; if
    // only the accounts fail, the heads are still offered.
    try {
        heads = acc::list_heads(company_id);
        accounts = acc::list_accounts(company_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error reading expense heads and accounts: %s\n", e.what());
    }
    // Accounts are put in name order by character code, so capitals come before small letters.
    // Heads keep the order the core gave.
    std::stable_sort(accounts.begin(), accounts.end(), [](const CashBank& a, const CashBank& b) { return a.name < b.name; });
    {
        // Keeps listeners from seeing the passing states of clear and refill. The inner braces end
        // this block before the second combo box is handled.
        QSignalBlocker block(head_combo);
        head_combo->clear();
        // The blank row carries no id and stands for "nothing chosen". Real rows hold the id as
        // qlonglong, the type load_expense searches with.
        head_combo->addItem(QString(), QVariant());
        for (const ExpenseCategory& h : heads) head_combo->addItem(acc::head_text(h), qlonglong(*h.id));
        head_combo->setCurrentIndex(0);
    }
    QSignalBlocker block(account_combo);
    account_combo->clear();
    account_combo->addItem(QString(), QVariant());
    for (const CashBank& a : accounts) account_combo->addItem(a.name, qlonglong(*a.id));
    account_combo->setCurrentIndex(0);
}

// Text that does not parse, such as an empty or half-typed amount, counts as 0, so the figures
// never keep a value from earlier input. With amount 1000, row 3 and CGST+SGST, the core is asked
// for the figures of 1000, 18 and true.
void ExpenseFormView::_recalc() {
    double amount = 0;
    if (!parse_decimal(amount_input->text(), &amount)) amount = 0;
    const double rate = gst_combo->currentIndex() > 0 ? gst_combo->currentText().toDouble() : 0.0;
    const acc::ExpenseFigures f = acc::expense_figures(amount, rate, tax_type_combo->currentIndex() == 0);
    cgst_output->setText(fixed(f.cgst));
    sgst_output->setText(fixed(f.sgst));
    igst_output->setText(fixed(f.igst));
    net_output->setText(fixed(f.net));
}

// Without a record_id the form is reset for a new expense, otherwise it is filled from the stored
// one. The company is set first, because the lists, the voucher number and the record are all read
// for it.
void ExpenseFormView::load_expense(std::optional<qint64> record_id, std::optional<qint64> company) {
    if (company) company_id = *company;
    expense_id = record_id;
    _fill_lookups();
    error_label->hide();
    if (!record_id) {
        title_label->setText(QStringLiteral("New Expense"));
        save_btn->setText(QStringLiteral("Save Expense"));
        date_input->setDate(clock::today());
        description_input->clear();
        reference_input->clear();
        narration_input->clear();
        amount_input->setText(QStringLiteral("0.00"));
        gst_combo->setCurrentIndex(0);
        tax_type_combo->setCurrentIndex(0);
        try {
            voucher_no_input->setText(acc::next_expense_number(company_id));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Error reading expense numbers: %s\n", e.what());
        }
        // The setters above signal only when a value really changes, so the figures are brought up
        // to date once more here.
        _recalc();
        // The focus is set a little later, not during the load itself. Passing this as context
        // drops the call if the form is destroyed in the meantime.
        QTimer::singleShot(80, this, [this] { head_combo->setFocus(); });
        return;
    }
    title_label->setText(QStringLiteral("Edit Expense"));
    save_btn->setText(QStringLiteral("Save Changes"));
    std::optional<Expense> e;
    try {
        e = acc::read_expense(*record_id, company_id);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "Error reading expense: %s\n", ex.what());
    }
    if (!e) return;
    voucher_no_input->setText(e->voucher_number);
    date_input->setDate(e->expense_date.date());
    description_input->setText(e->description);
    reference_input->setText(e->reference);
    narration_input->setText(e->narration);
    amount_input->setText(amount_text(e->amount));
    // Zero is handled apart because its row reads "0 (None)" and a search for "0" would not match
    // it. A stored 18.0 becomes the text "18" and finds row 3.
    const int rate_row = e->tax_percentage == 0 ? 0 : gst_combo->findText(QString::number(qint64(e->tax_percentage)));
    gst_combo->setCurrentIndex(rate_row >= 0 ? rate_row : 0);
    // Every stored type other than IGST is shown as CGST+SGST.
    tax_type_combo->setCurrentIndex(e->tax_type == QLatin1String("IGST") ? 1 : 0);
    if (e->expense_category_id) {
        const int row = head_combo->findData(qlonglong(*e->expense_category_id));
        // A head no longer in the list is not found, and the combo box stays on its blank row. The
        // account below is treated the same way.
        if (row >= 0) head_combo->setCurrentIndex(row);
    }
    if (e->paid_from_account_id) {
        const int row = account_combo->findData(qlonglong(*e->paid_from_account_id));
        if (row >= 0) account_combo->setCurrentIndex(row);
    }
    _recalc();
}

// Hands over the raw inputs. The head and the account go both as id and as text, and the amount
// goes as typed, so checking them is left to the core.
void ExpenseFormView::save_expense() {
    error_label->hide();
    acc::ExpenseInput in;
    in.expense_id = expense_id;
    in.company_id = company_id;
    in.date = date_input->date();
    in.head_id = data_id(head_combo);
    in.head_text = head_combo->currentText();
    in.account_id = data_id(account_combo);
    in.account_name = account_combo->currentText();
    in.description = description_input->text();
    in.amount_text = amount_input->text();
    // Rate and split are derived exactly as in _recalc; change both places together, or the saved
    // tax will differ from the figures shown.
    in.rate = gst_combo->currentIndex() > 0 ? gst_combo->currentText().toDouble() : 0.0;
    in.split = tax_type_combo->currentIndex() == 0;
    in.reference = reference_input->text();
    in.narration = narration_input->text();
    const acc::SaveResult r = acc::save_expense(in, current_user);
    // On a refusal the inputs stay untouched, so the user can correct them and save again.
    if (!r.ok) {
        error_label->setText(r.error);
        error_label->show();
        return;
    }
    emit save_success();
}

// Enter in a watched field saves the form. While one of the two lists is open the key is passed on
// instead, so that it can pick the highlighted row.
bool ExpenseFormView::eventFilter(QObject* watched, QEvent* event) {
    if (is_enter(event)) {
        if (a_list_is_open({head_combo, account_combo})) return QWidget::eventFilter(watched, event);
        save_expense();
        // Returning true ends the event here; otherwise the same key could travel on to
        // keyPressEvent and save a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Catches an Enter that reaches the form itself without having been taken by the filter.
// Key_Return is the main key and Key_Enter the one on the keypad.
void ExpenseFormView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        save_expense();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orva::views
