/*
 * Shows a company's customer types as a master list and edits one at a time in a small dialog. The
 * list page supplies the hooks its base class calls: fetch_rows for the rows, make_dialog for
 * adding and editing, delete_record for removal. The dialog keeps the type id, company and user it
 * was made with; an absent id means a new type, which decides the title, the initial load and what
 * save_type receives.
 */
#include "views/parties/customer_types_view.h"

#include "core/parties/customer_types.h"
#include "views/shell/dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orva::views {

CustomerTypeDialog::CustomerTypeDialog(std::optional<qint64> type_id, QWidget* parent, qint64 company_id,
                                       const std::optional<User>& user)
    : QDialog(parent), type_id_(type_id), company_id_(company_id), user_(user) {
    setWindowTitle(type_id ? QStringLiteral("Edit Customer Type") : QStringLiteral("Add Customer Type"));
    QVBoxLayout* layout = dialog_layout(this, QSize(320, 140));
    layout->addWidget(form_label(QStringLiteral("Customer Type Name *"), this));
    name_input = new QLineEdit(this);
    name_input->setPlaceholderText(QStringLiteral("e.g. Retail, Wholesale, Distributor …"));
    layout->addWidget(name_input);
    DialogFoot foot = add_dialog_foot(this, layout);
    error_label = foot.error_label;
    cancel_btn = foot.cancel_btn;
    save_btn = foot.save_btn;
    connect(save_btn, &QPushButton::clicked, this, &CustomerTypeDialog::save_data);
    if (type_id_) load_data(company_id_);
}

void CustomerTypeDialog::load_data(qint64 company_id) {
    std::optional<CustomerType> t;
    // If the read fails or finds no such type, `t` stays empty and the name field is left blank.
    run_guarded(this, [&] { t = customer_types::read_type(*type_id_, company_id); });
    if (t) name_input->setText(t->name);
}

void CustomerTypeDialog::save_data() {
    // The lambda reads the name when it is called, so each press of Save sends the current text;
    // error_label is passed along for the message of a refused save.
    save_and_close(this, error_label, [&] { return customer_types::save_type(type_id_, company_id_, name_input->text(), user_); });
}

CustomerTypesView::CustomerTypesView(QWidget* parent)
    : MasterListPage(deleting_at_once(setup_of(QStringLiteral("customer_types"), QStringLiteral("Customer Types"),
                                               QStringLiteral("+ Add Type"), QStringLiteral("Search customer types…"),
                                               {{QStringLiteral("Customer Type"), QHeaderView::Stretch}})),
                     parent) {
    // Loading starts in this body because virtual calls made from the base constructor would not
    // reach the overrides of this class.
    load_types(1);
}

std::vector<MasterListPage::Row> CustomerTypesView::fetch_rows(qint64 company_id, const QString& search) {
    std::vector<Row> rows;
    // The id is dereferenced without a test: listed types come from storage and must have one.
    for (const CustomerType& t : customer_types::list_types(company_id, search)) rows.push_back({*t.id, {t.name}});
    return rows;
}

QDialog* CustomerTypesView::make_dialog(std::optional<qint64> id) { return new CustomerTypeDialog(id, this, page_company(), current_user); }

bool CustomerTypesView::delete_record(qint64 id) {
    // No question: a type is removed at once unless customers carry it.
    const masters::DeleteOutcome outcome = customer_types::delete_type(id, page_company(), current_user);
    // A refusal is an ordinary outcome with its own message, not an exception. Returning false
    // tells the caller that nothing was deleted.
    if (outcome.refused()) {
        dialogs::warning(this, QStringLiteral("Cannot Delete"), outcome.message);
        return false;
    }
    return true;
}

}  // namespace orva::views
