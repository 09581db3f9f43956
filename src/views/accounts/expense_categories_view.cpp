/*
 * Lists a company's expense heads on a master page and adds, edits or deletes them through the
 * accounts core. The page supplies columns, rows, dialog and delete step to MasterListPage, while
 * the dialog collects a category, a name and an opening balance. The category may be picked from
 * the presets or typed freely, and is read as text either way. The core judges the input on
 * saving, and its answer is turned into the outcome that save_and_close expects.
 */
#include "views/accounts/expense_categories_view.h"

#include "core/accounts/expenses.h"
#include "core/common/money.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orva::views {

namespace acc = orva::accounts;

ExpenseCategoryDialog::ExpenseCategoryDialog(std::optional<qint64> record_id, QWidget* parent, qint64 company_id,
                                             const std::optional<User>& user)
    : QDialog(parent), record_id_(record_id), company_id_(company_id), user_(user) {
    setWindowTitle(record_id ? QStringLiteral("Edit Expense") : QStringLiteral("Add Expense"));
    QVBoxLayout* layout = dialog_layout(this, QSize(380, 260));
    layout->addWidget(form_label(QStringLiteral("Category *"), this));
    category_combo = new QComboBox(this);
    // This must come before lineEdit() is used below, as a combo box has no line edit until it is
    // editable. NoInsert keeps a typed category from being added to the list when Enter is
    // pressed.
    category_combo->setEditable(true);
    category_combo->setInsertPolicy(QComboBox::NoInsert);
    category_combo->addItems(acc::expense_category_presets());
    // addItems selects the first preset in an empty combo box. Clearing the selection makes the
    // user choose, and lets the placeholder show.
    category_combo->setCurrentIndex(-1);
    category_combo->lineEdit()->setPlaceholderText(QStringLiteral("Select or type a category..."));
    layout->addWidget(category_combo);
    layout->addWidget(form_label(QStringLiteral("Expense Name *"), this));
    name_input = new QLineEdit(this);
    name_input->setPlaceholderText(QStringLiteral("e.g. Electricity Bill, Rent"));
    layout->addWidget(name_input);
    layout->addWidget(form_label(QStringLiteral("Opening Balance"), this));
    opening_input = new QLineEdit(QStringLiteral("0.00"), this);
    opening_input->setPlaceholderText(QStringLiteral("0.00"));
    layout->addWidget(opening_input);
    DialogFoot foot = add_dialog_foot(this, layout);
    error_label = foot.error_label;
    cancel_btn = foot.cancel_btn;
    save_btn = foot.save_btn;
    connect(save_btn, &QPushButton::clicked, this, &ExpenseCategoryDialog::save_data);

    // An edit reads the company's heads and picks out the one with this id; if it is not among
    // them, the fields stay as for a new head.
    if (record_id) {
        std::vector<ExpenseCategory> heads;
        run_guarded(this, [&] { heads = acc::list_heads(company_id_); });
        for (const ExpenseCategory& h : heads) {
            if (h.id != record_id) continue;
            // In an editable combo box setCurrentText sets the text itself, so a category outside
            // the presets is still shown.
            category_combo->setCurrentText(acc::preset_for(h.category));
            name_input->setText(h.expense_name);
            opening_input->setText(fixed(h.opening_balance));
        }
    }
}

// currentText() gives the text in the edit line, so a typed category is saved like a picked one.
// An empty record_id_ stands for a new head.
void ExpenseCategoryDialog::save_data() {
    save_and_close(this, error_label, [this]() -> masters::SaveOutcome {
        const acc::SaveResult r = acc::save_head(
            {record_id_, company_id_, category_combo->currentText(), name_input->text(), opening_input->text()}, user_);
        return {r.ok, r.error, r.id};
    });
}

ExpenseCategoriesView::ExpenseCategoriesView(QWidget* parent)
    : MasterListPage(setup_of(QStringLiteral("expense_master"), QStringLiteral("Expense Master"),
                             QStringLiteral("+ Add Expense"), QStringLiteral("Search by category or expense name..."),
                             {{QStringLiteral("Category"), QHeaderView::Interactive, 160},
                              {QStringLiteral("Expense Name"), QHeaderView::Stretch},
                              {QStringLiteral("Opening Balance"), QHeaderView::Interactive, 130, Qt::AlignRight | Qt::AlignVCenter}}),
                     parent) {
    // Called here, after the base is built, so that virtual calls reach the overrides below.
    load_data();
}

void ExpenseCategoriesView::load_data(std::optional<qint64> company_id) { load(company_id); }

// Cells follow the column order of the constructor. Each listed head must carry an id, as it is
// dereferenced unchecked.
std::vector<MasterListPage::Row> ExpenseCategoriesView::fetch_rows(qint64 company_id, const QString& search) {
    std::vector<Row> rows;
    for (const ExpenseCategory& h : acc::list_heads(company_id, search))
        rows.push_back({*h.id, {h.category, h.expense_name, grouped(h.opening_balance)}});
    return rows;
}

// Passes the page's company explicitly, since the dialog would otherwise fall back to company 1.
QDialog* ExpenseCategoriesView::make_dialog(std::optional<qint64> id) {
    return new ExpenseCategoryDialog(id, this, page_company(), current_user);
}

// Looks the name up for the question, ignoring the page's search text, and returns true only if
// the core deleted the head.
bool ExpenseCategoriesView::delete_record(qint64 id) {
    QString name;
    run_guarded(this, [&] {
        for (const ExpenseCategory& h : acc::list_heads(page_company()))
            if (h.id == id) name = h.expense_name;
    });
    // Stops before the question when the id gave no name.
    if (name.isEmpty()) return false;
    if (!dialogs::question(this, QStringLiteral("Confirm Delete"), QStringLiteral("Delete expense '%1'?").arg(name))) return false;
    acc::DeleteResult r;
    if (!run_guarded(this, [&] { r = acc::delete_head(id, page_company(), current_user); })) return false;
    // Only a refusal that carries an error text is shown; one without it simply returns false.
    if (!r.ok && !r.error.isEmpty()) {
        dialogs::warning(this, r.title, r.error);
        return false;
    }
    return r.ok;
}

}  // namespace orva::views
