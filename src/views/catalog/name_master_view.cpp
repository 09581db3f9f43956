/*
 * Runs listing, adding, editing and deleting for records that are just a name, passing the record
 * kind to each masters call. The dialog reads the stored name when it gets a record id and hands
 * the typed one over on save. The page turns the names into one-cell rows and reports whether a
 * delete took place.
 */
#include "views/catalog/name_master_view.h"

#include "views/shell/dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orva::views {

NameMasterDialog::NameMasterDialog(masters::NameKind kind, const Texts& texts, std::optional<qint64> record_id,
                                   qint64 company_id, QWidget* parent, const std::optional<User>& user)
    : QDialog(parent), kind_(kind), record_id_(record_id), company_id_(company_id), user_(user) {
    setWindowTitle(record_id ? texts.edit_title : texts.add_title);
    QVBoxLayout* layout = dialog_layout(this, QSize(320, 140));
    layout->addWidget(form_label(texts.field_label, this));
    name_input = new QLineEdit(this);
    layout->addWidget(name_input);
    DialogFoot foot = add_dialog_foot(this, layout);
    error_label = foot.error_label;
    cancel_btn = foot.cancel_btn;
    save_btn = foot.save_btn;
    connect(save_btn, &QPushButton::clicked, this, &NameMasterDialog::save);

    if (record_id) {
        std::optional<QString> name;
        run_guarded(this, [&] { name = masters::read_name(kind_, *record_id, company_id_); });
        // When no name was read, the field stays empty.
        if (name) name_input->setText(*name);
    }
}

void NameMasterDialog::save() {
    // The same record_id_ that chose the title goes to save_name, empty for a new record.
    save_and_close(this, error_label,
                   [this] { return masters::save_name(kind_, record_id_, company_id_, name_input->text(), user_); });
}

NameMasterView::NameMasterView(masters::NameKind kind, Setup setup, QWidget* parent)
    : MasterListPage(deleting_at_once(std::move(setup)), parent), kind_(kind) {}

std::vector<MasterListPage::Row> NameMasterView::fetch_rows(qint64 company_id, const QString& search) {
    std::vector<Row> rows;
    for (const auto& r : masters::list_names(kind_, company_id, search)) rows.push_back({r.id, {r.name}});
    return rows;
}

bool NameMasterView::delete_record(qint64 id) {
    // A refusal is explained to the user here; the result is true just for Deleted, so a refused
    // record does not count as gone.
    const masters::DeleteOutcome outcome = masters::delete_name(kind_, id, page_company(), current_user);
    if (outcome.refused()) dialogs::warning(this, QStringLiteral("Cannot Delete"), outcome.message);
    return outcome.status == masters::DeleteStatus::Deleted;
}

}  // namespace orva::views
