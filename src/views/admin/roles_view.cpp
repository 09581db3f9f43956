/*
 * Lists the company's roles and edits one role's rights in a grid of check boxes. RolesView
 * supplies rows, dialog and deletion to its base page, while RoleDialog loads a role's grid into
 * boxes_ and gives it back through ticked when saving. Only the boxes of modules and actions hold
 * data; the "Select All" row and the "All" column are shortcuts, derived again by recompute after
 * each change. Since setChecked fires the same signal as a click, quiet_ must be set around every
 * change made by code.
 */
#include "views/admin/roles_view.h"

#include "core/access/user_permission.h"
#include "core/db/database.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"
#include "views/widgets/column_fit.h"
#include "views/widgets/no_focus_delegate.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace orva::views {

namespace {
// The grid column of an action is its index plus one, as column 0 holds the label; "All" follows
// in column 10.
constexpr int ACTIONS = 9;
constexpr int ALL_COLUMN = ACTIONS + 1;

// A check box centred in its cell.
QCheckBox* centred_box(QTableWidget* table, int row, int column) {
    // The box sits inside a plain widget because a cell widget is stretched to fill its cell,
    // which would put the box at the left edge. setCellWidget takes ownership of the wrapper, and
    // the box goes with it.
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignCenter);
    auto* box = new QCheckBox(cell);
    layout->addWidget(box);
    table->setCellWidget(row, column, cell);
    return box;
}
}  // namespace

RoleDialog::RoleDialog(std::optional<qint64> role_id, qint64 company_id, qint64 actor_id, QWidget* parent)
    : QDialog(parent), role_id_(role_id), company_id_(company_id), actor_id_(actor_id) {
    setWindowTitle(role_id ? QStringLiteral("Edit Role") : QStringLiteral("Add Role"));
    setMinimumSize(850, 600);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(form_label(QStringLiteral("Role Name *"), this));
    name_input = new QLineEdit(this);
    layout->addWidget(name_input);
    layout->addWidget(form_label(QStringLiteral("Permissions Access"), this));
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    layout->addWidget(rule);

    const auto& modules = module_keys();
    grid = new QTableWidget(int(modules.size()) + 1, ALL_COLUMN + 1, this);
    grid->setHorizontalHeaderLabels({"Module Name", "View", "Create", "Edit", "Delete", "Print", "Import", "Export",
                                     "Download", "Upload", "All"});
    // The action columns keep the widths below, widened where a title needs more; their titles are set
    // closer than elsewhere so that every column, "All" included, is in view at the dialog's size.
    fit_open_columns(grid);
    grid->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 6px 3px; }"));
    grid->verticalHeader()->setVisible(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setItemDelegate(new NoFocusDelegate(grid));
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c <= ALL_COLUMN; ++c) {
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        grid->setColumnWidth(c, c == ALL_COLUMN ? 50 : 65);
    }
    // Same shape as the table, starting out null. Column 0 stays null throughout, and so does the
    // "All" cell of row 0, which gets no box below.
    boxes_.assign(modules.size() + 1, std::vector<QCheckBox*>(ALL_COLUMN + 1, nullptr));
    auto* select_all = new QTableWidgetItem(QStringLiteral("Select All"));
    QFont bold = select_all->font();
    bold.setBold(true);
    select_all->setFont(bold);
    grid->setItem(0, 0, select_all);
    grid->setRowHeight(0, 32);
    for (int c = 1; c <= ACTIONS; ++c) {
        QCheckBox* b = boxes_[0][size_t(c)] = centred_box(grid, 0, c);
        connect(b, &QCheckBox::toggled, this, [this, c](bool on) { on_column_box(c, on); });
    }
    for (int r = 1; r <= int(modules.size()); ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(modules[size_t(r - 1)].label));
        grid->setRowHeight(r, 30);
        for (int c = 1; c <= ALL_COLUMN; ++c) {
            QCheckBox* b = boxes_[size_t(r)][size_t(c)] = centred_box(grid, r, c);
            if (c == ALL_COLUMN)
                connect(b, &QCheckBox::toggled, this, [this, r](bool on) { on_row_box(r, on); });
            else
                connect(b, &QCheckBox::toggled, this, [this] { recompute(); });
        }
    }
    layout->addWidget(grid, 1);
    const DialogFoot foot = add_dialog_foot(this, layout);
    error_label = foot.error_label;
    save_btn = foot.save_btn;
    cancel_btn = foot.cancel_btn;
    connect(save_btn, &QPushButton::clicked, this, &RoleDialog::save_data);
    // Comes last because it writes to the name field and to boxes_. A new role starts with an
    // empty name and no box ticked.
    if (role_id_) load_data();
}

// Adds up the widest name, both frame edges, the scroll bar whether or not it is showing, and each
// action column at the larger of its set width and its title's need. With no title needing more,
// the action columns take 9 * 65 + 50 = 635 pixels.
QSize RoleDialog::sizeHint() const {
    QSize hint = QDialog::sizeHint();
    const QHeaderView* header = grid->horizontalHeader();
    int names = header->sectionSizeHint(0);
    for (int r = 0; r < grid->rowCount(); ++r)
        names = std::max(names, grid->sizeHintForIndex(grid->model()->index(r, 0)).width() + (grid->showGrid() ? 1 : 0));
    int width = names + 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    for (int c = 1; c <= ALL_COLUMN; ++c) width += std::max(header->sectionSize(c), header->sectionSizeHint(c));
    const QMargins margins = layout()->contentsMargins();
    hint.setWidth(std::max(hint.width(), width + margins.left() + margins.right()));
    return hint;
}

void RoleDialog::showEvent(QShowEvent* event) {
    // Done once only, so a size chosen by the user survives a later showing. The dialog is only
    // ever made wider, and its height is kept.
    if (!widened_) {
        widened_ = true;
        const int wanted = sizeHint().width();
        if (width() < wanted) resize(wanted, height());
    }
    QDialog::showEvent(event);
}

// Gives null outside the grid and also for cells inside it that have no box, such as the label
// column, so callers have to check.
QCheckBox* RoleDialog::box(int row, int column) const {
    if (row < 0 || row >= int(boxes_.size()) || column < 0 || column > ALL_COLUMN) return nullptr;
    return boxes_[size_t(row)][size_t(column)];
}

// Copies the state of a top-row box to its whole column, so unticking it clears the column.
// Without quiet_, recompute would run after each box and judge a column that is only half filled;
// it runs once at the end instead.
void RoleDialog::on_column_box(int column, bool checked) {
    if (quiet_) return;
    quiet_ = true;
    for (size_t r = 1; r < boxes_.size(); ++r) boxes_[r][size_t(column)]->setChecked(checked);
    quiet_ = false;
    recompute();
}

// Does the same along one module row, over the nine actions; recompute then brings the top row
// into line.
void RoleDialog::on_row_box(int row, bool checked) {
    if (quiet_) return;
    quiet_ = true;
    for (int c = 1; c <= ACTIONS; ++c) boxes_[size_t(row)][size_t(c)]->setChecked(checked);
    quiet_ = false;
    recompute();
}

// Ticks a summary box only when all the boxes it stands for are ticked: with eight of nine actions
// set, "All" is off. quiet_ matters here too, for otherwise clearing "All" after one action was
// unticked would call on_row_box and wipe the other eight.
void RoleDialog::recompute() {
    if (quiet_) return;
    quiet_ = true;
    for (size_t r = 1; r < boxes_.size(); ++r) {
        bool all = true;
        for (int c = 1; c <= ACTIONS; ++c) all = all && boxes_[r][size_t(c)]->isChecked();
        boxes_[r][ALL_COLUMN]->setChecked(all);
    }
    for (int c = 1; c <= ACTIONS; ++c) {
        bool all = true;
        for (size_t r = 1; r < boxes_.size(); ++r) all = all && boxes_[r][size_t(c)]->isChecked();
        boxes_[0][size_t(c)]->setChecked(all);
    }
    quiet_ = false;
}

// Leaves out the label column and the top row, so g[0][0] is read from boxes_[1][1], the View box
// of the first module. The summary boxes never reach the saved grid.
roles::Grid RoleDialog::ticked() const {
    roles::Grid g = roles::empty_grid();
    for (size_t m = 0; m < g.size(); ++m)
        for (int a = 0; a < ACTIONS; ++a) g[m][size_t(a)] = boxes_[m + 1][size_t(a + 1)]->isChecked();
    return g;
}

void RoleDialog::load_data() {
    std::optional<Role> role;
    roles::Grid g;
    // The role and its grid are both read before any widget is touched, so a failed read does not
    // leave the dialog half filled. The lookup includes the company, so a role of another company
    // is not found.
    if (!run_guarded(this, [&] {
            Session s;
            role = database::get_in_company<Role>(s, *role_id_, company_id_);
            if (role) g = roles::effective_grid(*role->id);
        }))
        return;
    if (!role) return;
    name_input->setText(role->name);
    // Keeps each setChecked from starting its own recompute; a single one follows when the whole
    // grid is in place.
    quiet_ = true;
    for (size_t m = 0; m < g.size(); ++m)
        for (int a = 0; a < ACTIONS; ++a) boxes_[m + 1][size_t(a + 1)]->setChecked(g[m][size_t(a)]);
    quiet_ = false;
    recompute();
}

// An empty role_id_ stands for a new role. The dialog closes only when the save went through; a
// refusal appears in its error label and leaves the name and ticks there to be corrected.
void RoleDialog::save_data() {
    roles::Outcome outcome;
    if (!run_guarded(this, [&] { outcome = roles::save_role(actor_id_, company_id_, role_id_, name_input->text(), ticked()); }))
        return;
    if (outcome.saved) accept();
    else show_error(error_label, outcome.error);
}

RolesView::RolesView(QWidget* parent)
    : MasterListPage(
          [] {
              Setup s = setup_of(QStringLiteral("roles"), QStringLiteral("Roles Management"), QStringLiteral("  Add Role"),
                                 QStringLiteral("Search roles..."),
                                 {{QStringLiteral("Role Name"), QHeaderView::Interactive, 180},
                                  {QStringLiteral("Permissions Access"), QHeaderView::Stretch}});
              s.actions_width = 85;
              s.actions_mode = QHeaderView::Fixed;
              s.edit_tip = QStringLiteral("Edit Role");
              s.delete_tip = QStringLiteral("Delete Role");
              return s;
          }(),
          parent) {
    search_input->setFixedWidth(220);
    add_btn->setIcon(fa_icon(QStringLiteral("fa5s.plus"), Qt::white));
}

void RolesView::load_roles(std::optional<qint64> company_id) { load(company_id); }

std::vector<MasterListPage::Row> RolesView::fetch_rows(qint64 company_id, const QString& search) {
    std::vector<Row> rows;
    // The search ignores case and outer blanks and looks at the name alone: " adm " finds "Admin",
    // while words of the access text find nothing. An empty search keeps every role.
    const QString needle = search.trimmed().toLower();
    for (const Role& r : roles::list_roles(company_id))
        if (needle.isEmpty() || r.name.toLower().contains(needle)) rows.push_back({*r.id, {r.name, roles::access_text(r)}});
    return rows;
}

QDialog* RolesView::make_dialog(std::optional<qint64> id) {
    // Without a signed-in user the actor id passed on is 0.
    const qint64 actor = current_user && current_user->id ? *current_user->id : 0;
    return new RoleDialog(id, page_company(), actor, this);
}

bool RolesView::delete_record(qint64 id) {
    // Declining returns false before anything is deleted.
    if (!dialogs::question(this, QStringLiteral("Confirm Delete"), QStringLiteral("Are you sure you want to delete this role?")))
        return false;
    const qint64 actor = current_user && current_user->id ? *current_user->id : 0;
    const roles::Outcome outcome = roles::delete_role(actor, page_company(), id);
    if (!outcome.saved) dialogs::warning(this, QStringLiteral("Delete Role"), outcome.error);
    return true;
}

}  // namespace orva::views
