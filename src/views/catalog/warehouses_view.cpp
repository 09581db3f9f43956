/*
 * Lists a company's warehouses and adds, edits or deletes them. The page is a MasterListPage: the
 * setup function fixes its look and columns, fetch_rows fills them, and make_dialog and
 * delete_record answer its buttons. The dialog reads its record afresh by id and does not take it
 * from the table, whose cells hold display text. Both classes leave rules and storage to the
 * masters functions and pass the company id with each call.
 */
#include "views/catalog/warehouses_view.h"

#include "core/catalog/masters.h"
#include "views/shell/dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orva::views {

// An empty warehouse_id means a new warehouse. The id, the company and a copy of the user are kept
// until save needs them.
WarehouseDialog::WarehouseDialog(std::optional<qint64> warehouse_id, qint64 company_id, QWidget* parent,
                                 const std::optional<User>& user)
    : QDialog(parent), warehouse_id_(warehouse_id), company_id_(company_id), user_(user) {
    setWindowTitle(warehouse_id ? QStringLiteral("Edit Warehouse") : QStringLiteral("Add Warehouse"));
    QVBoxLayout* layout = dialog_layout(this, QSize(380, 420));
    // Adds a caption and its input to the end of the layout, so the order of the calls below is
    // the order on screen.
    auto field = [&](const QString& label) {
        layout->addWidget(form_label(label, this));
        auto* edit = new QLineEdit(this);
        edit->setFixedHeight(28);
        layout->addWidget(edit);
        return edit;
    };
    name_input = field(QStringLiteral("Warehouse Name *"));
    address_input = field(QStringLiteral("Address"));
    phone_input = field(QStringLiteral("Phone"));
    email_input = field(QStringLiteral("Email"));
    active_check = new QCheckBox(QStringLiteral("Active"), this);
    // A new warehouse starts active and not default; for an existing one both ticks are
    // overwritten from the record below.
    active_check->setChecked(true);
    default_check = new QCheckBox(QStringLiteral("Set as Default"), this);
    default_check->setToolTip(
        QStringLiteral("The default warehouse is used for transactions when the Warehouse feature is disabled."));
    for (QCheckBox* c : {active_check, default_check}) {
        c->setFixedHeight(28);
        layout->addWidget(c);
    }
    DialogFoot foot = add_dialog_foot(this, layout, QSize(90, 28));
    error_label = foot.error_label;
    cancel_btn = foot.cancel_btn;
    save_btn = foot.save_btn;
    connect(save_btn, &QPushButton::clicked, this, &WarehouseDialog::save);

    // Filled last, when all the inputs exist. If no record was read, they keep the values of a new
    // warehouse.
    if (warehouse_id) {
        std::optional<Warehouse> w;
        run_guarded(this, [&] { w = masters::read_warehouse(*warehouse_id, company_id_); });
        if (w) {
            name_input->setText(w->name);
            address_input->setText(w->address);
            phone_input->setText(w->phone);
            email_input->setText(w->email);
            active_check->setChecked(w->is_active);
            default_check->setChecked(w->is_default);
        }
    }
}

// Copies the inputs into one fields value first, then hands over the saving together with the
// label for errors.
void WarehouseDialog::save() {
    masters::WarehouseFields fields;
    fields.name = name_input->text();
    fields.address = address_input->text();
    fields.phone = phone_input->text();
    fields.email = email_input->text();
    fields.is_active = active_check->isChecked();
    fields.is_default = default_check->isChecked();
    // The function refers to the local fields, so it has to be run before save_and_close returns.
    save_and_close(this, error_label, [&] { return masters::save_warehouse(warehouse_id_, company_id_, fields, user_); });
}

namespace {
// Starts from the shared setup and changes what differs for this page. The four columns must stay
// in step with the cells built in fetch_rows, which are matched by position.
MasterListPage::Setup warehouse_setup() {
    MasterListPage::Setup setup =
        MasterListPage::setup_of(QStringLiteral("warehouses"), QStringLiteral("Warehouse Master"),
                                QStringLiteral("+ Add Warehouse"), QStringLiteral("Search warehouses..."),
                                {{QStringLiteral("Warehouse Name"), QHeaderView::Stretch},
                                 {QStringLiteral("Address"), QHeaderView::Stretch},
                                 {QStringLiteral("Phone"), QHeaderView::ResizeToContents},
                                 {QStringLiteral("Email"), QHeaderView::ResizeToContents}});
    // The actions column does not adapt to its contents, so the button size, margins and spacing
    // below are chosen together.
    setup.actions_mode = QHeaderView::Fixed;
    setup.button_size = 24;
    setup.button_margins = QMargins(4, 2, 4, 2);
    setup.button_spacing = 4;
    setup.edit_color = QColor(0x1d, 0x4e, 0xd8);
    setup.edit_tip = QStringLiteral("Edit Warehouse");
    setup.delete_tip = QStringLiteral("Delete Warehouse");
    // A click marks the whole row, while the table itself stays out of the keyboard focus.
    setup.whole_row_selection = true;
    setup.table_takes_focus = false;
    return setup;
}

// Null and empty texts both become a dash; a text of spaces is not empty and stays as it is.
QString or_dash(const QString& text) { return text.isEmpty() ? QStringLiteral("—") : text; }
}  // namespace

// The first load happens here, once the base is ready and virtual calls reach the overrides below.
WarehousesView::WarehousesView(QWidget* parent) : MasterListPage(warehouse_setup(), parent) { load_warehouses(); }

void WarehousesView::load_warehouses(std::optional<qint64> company_id) { load(company_id); }

void WarehousesView::set_company_id(qint64 company_id) { set_page_company(company_id); }

// The name cell is built from the whole record, the others from one field each. With no phone
// stored, the third cell shows a dash. Every listed warehouse must have an id, as it is
// dereferenced without a check.
std::vector<MasterListPage::Row> WarehousesView::fetch_rows(qint64 company_id, const QString& search) {
    std::vector<Row> rows;
    for (const auto& w : masters::list_warehouses(company_id, search))
        rows.push_back(
            {*w.id, {masters::warehouse_name_cell(w), or_dash(w.address), or_dash(w.phone), or_dash(w.email)}});
    return rows;
}

// The dialog gets the company and user current at the time of opening; no id means a new
// warehouse.
QDialog* WarehousesView::make_dialog(std::optional<qint64> id) { return new WarehouseDialog(id, page_company(), this, current_user); }

// Returns true when the deletion was not refused. A refusal at either check, or a No from the
// user, returns false.
bool WarehousesView::delete_record(qint64 id) {
    const QString title = QStringLiteral("Cannot Delete");
    // Asked first, so that the user is not made to confirm a deletion that would be refused
    // anyway.
    masters::DeleteOutcome check = masters::check_warehouse_delete(id, page_company());
    if (check.refused()) {
        dialogs::warning(this, title, check.message);
        return false;
    }
    if (!dialogs::question(this, QStringLiteral("Confirm Delete"),
                           QStringLiteral("Are you sure you want to delete this warehouse?")))
        return false;
    // Checked again in the deleting transaction: the list may be older than the data.
    masters::DeleteOutcome outcome = masters::delete_warehouse(id, page_company(), current_user);
    if (outcome.refused()) {
        dialogs::warning(this, title, outcome.message);
        return false;
    }
    return true;
}

}  // namespace orva::views
