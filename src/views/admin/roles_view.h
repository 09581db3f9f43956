// The roles page: the company's roles with their role-wide rights, and the dialog with the grid of
// nine actions for every module key.
#pragma once
#include "core/admin/roles.h"
#include "views/widgets/master_list_page.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace orva::views {

class RoleDialog : public QDialog {
    Q_OBJECT
public:
    // `actor_id` is the signed-in user, whose rights bound what the save may grant.
    RoleDialog(std::optional<qint64> role_id, qint64 company_id, qint64 actor_id, QWidget* parent = nullptr);

    QLineEdit* name_input = nullptr;
    QTableWidget* grid = nullptr;
    QLabel* error_label = nullptr;
    QPushButton* save_btn = nullptr;
    QPushButton* cancel_btn = nullptr;

    // Row 0 holds the column boxes; module rows start at 1. Column 0 is the label, 1..9 the actions, 10 "All".
    QCheckBox* box(int row, int column) const;
    roles::Grid ticked() const;
    void load_data();
    void save_data();
    // Wide enough for the longest module name beside every action column, so that the names further
    // down do not push the last columns out of view when they are scrolled to.
    QSize sizeHint() const override;

protected:
    // The minimum size set at construction counts as a size given, so the first showing widens the
    // dialog to its hint itself, once the style sheet has set the fonts it is measured in.
    void showEvent(QShowEvent* event) override;

private:
    void on_column_box(int column, bool checked);
    void on_row_box(int row, bool checked);
    void recompute();

    std::optional<qint64> role_id_;
    qint64 company_id_;
    qint64 actor_id_;
    std::vector<std::vector<QCheckBox*>> boxes_;  // [row][column], null where there is none
    bool quiet_ = false;
    bool widened_ = false;
};

class RolesView : public MasterListPage {
    Q_OBJECT
public:
    explicit RolesView(QWidget* parent = nullptr);
    void load_roles(std::optional<qint64> company_id = std::nullopt);
    void set_company_id(qint64 company_id) { set_page_company(company_id); }

protected:
    std::vector<Row> fetch_rows(qint64 company_id, const QString& search) override;
    QDialog* make_dialog(std::optional<qint64> id) override;
    bool delete_record(qint64 id) override;
    void announce_change() override {}
};

}  // namespace orva::views
