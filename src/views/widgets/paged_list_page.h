// The shared base of the paged list pages (invoices, customers, suppliers, orders): a top bar with
// the title, "Select All" and "Delete Selected", a search box, a table with an optional check-box
// column and a row-actions column, and the paging bar with 10/15/25/50 rows a page. A page says which
// columns it shows, how it reads one page through the core, which buttons a row carries and how it
// deletes; the base does the paging, clamping, selection and the rights of the check-box column.
// A page is read on a worker: the page stays usable meanwhile, says it is loading, and shows only
// the read it asked for last.
#pragma once
#include "core/common/list_query.h"
#include "core/db/models.h"
#include "views/widgets/list_table.h"
#include "views/widgets/page_worker.h"

#include <QColor>
#include <QHeaderView>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidgetItem;
class QToolButton;
class QTimer;
class QVBoxLayout;

namespace orva::views {

class PagedListPage : public QWidget {
    Q_OBJECT
public:
    struct Column {
        QString title;
        QHeaderView::ResizeMode mode = QHeaderView::Stretch;
        int width = 0;  // starting width of Interactive and Fixed columns
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    };
    struct Setup {
        QString module_key;          // the rights every control asks for
        QString title;
        QString search_placeholder;
        int search_width = 300;
        std::vector<Column> columns;  // the data columns, between the check-box column and "Actions"
        int actions_width = 120;
        bool check_column = true;    // the bulk-delete column with "Select All" and "Delete Selected"
        // Words of the bulk delete: "No invoices selected.", "... delete 3 selected invoice(s)?".
        QString plural = QStringLiteral("records");
        QString singular = QStringLiteral("record");
        // The bulk delete's own question, "%1" the count; empty: "Are you sure you want to delete 3
        // selected invoice(s)?" and "This cannot be undone." on a line of its own.
        QString bulk_question;
        int search_delay_ms = 0;     // above 0: the search runs this long after typing stops
        bool totals_line = false;    // a label under the table for the page's totals
    };
    // One row of a page: the record id (held by the check box), the texts of the data columns, and
    // whatever the page's row buttons need to decide (a total, a status).
    struct Row {
        qint64 id = 0;
        QStringList cells;
        QVariant data;
    };
    struct Rows {
        list_query::PageWindow window;
        std::vector<Row> rows;
        QString totals;  // the page's totals text, for its totals line or footer
        // The data columns, when the read decides them (a column that a setting shows); else the
        // columns stay as they are.
        std::optional<std::vector<Column>> columns = std::nullopt;
    };
    // The read of one page, run on a worker: it holds plain values only and opens its own session.
    using RowsJob = std::function<Rows()>;

    qint64 company_id = 1;
    int current_page = 1;
    int rows_per_page = list_query::DEFAULT_ROWS_PER_PAGE;
    int total_pages = 1;
    std::optional<User> current_user;

    // Keeps the user (null at sign-out) and applies the page-level rights; the row buttons take the
    // rights at the next load.
    void set_user(const std::optional<User>& user);
    // Page-level rights: the base hides the check-box column, "Select All" and "Delete Selected"
    // without the delete right; a page adds its own buttons and calls the base.
    virtual void apply_permissions();
    // Reads and shows the current page for the current search (the given company becomes the page's).
    // The page number is kept and clamped to the new page count.
    void load_rows(std::optional<qint64> company = std::nullopt);

    void on_search_changed();
    void on_rows_per_page_changed(const QString& text);
    void page_first();
    void page_prev();
    void page_next();
    void page_last();
    void toggle_select_all(int state);
    void delete_selected();
    // The ids of the checked rows of the page, in screen order.
    QList<qint64> ticked_ids() const;
    bool can(const QString& action) const;

    // Column positions: the check-box column (when there is one) comes first, "Actions" last.
    int check_col() const { return setup_.check_column ? 0 : -1; }
    int data_col(int i) const { return (setup_.check_column ? 1 : 0) + i; }
    int actions_col() const { return data_col(int(setup_.columns.size())); }
    // A row's action button by object name, or null.
    QToolButton* row_button(int row, const QString& object_name) const;

    QVBoxLayout* main_layout = nullptr;
    QHBoxLayout* top_bar = nullptr;  // pages add their buttons after "Delete Selected"
    QLabel* title_label = nullptr;
    QCheckBox* select_all_check = nullptr;
    QPushButton* delete_selected_btn = nullptr;
    QLineEdit* search_input = nullptr;
    ListTable* table = nullptr;
    QPushButton* first_btn = nullptr;
    QPushButton* prev_btn = nullptr;
    QLabel* page_label = nullptr;
    QPushButton* next_btn = nullptr;
    QPushButton* last_btn = nullptr;
    QComboBox* rows_combo = nullptr;
    QLabel* totals_label = nullptr;  // with Setup::totals_line
    QLabel* busy_label = nullptr;    // "Loading…" while a page is being read
    PageWorker* worker = nullptr;

protected:
    PagedListPage(Setup setup, QWidget* parent);

    // The read of one page of the company's records matching the trimmed search text. Called on the
    // interface thread (a page takes its filters here); the job it returns runs on a worker.
    virtual RowsJob fetch_rows(qint64 company, const QString& search, int page, int rows_per_page) = 0;
    // The row's action buttons (make them with action_button()); called for every row of a load.
    virtual void add_row_actions(QHBoxLayout* cell, const Row& row) = 0;
    // Deletes the records (one user action, one transaction). Returns false when nothing was done.
    virtual bool delete_records(const QList<qint64>& ids);
    // Runs before the rows of a load are read (a page reads its settings here).
    virtual void before_load() {}
    // Runs after the rows of a load are shown (a page colours cells or writes its totals here).
    virtual void after_load() {}

    // A 22 by 22 row button with a 12 px glyph, grey while disabled, enabled by `enabled`.
    QToolButton* action_button(QHBoxLayout* cell, const QString& object_name, const QString& glyph,
                               const QColor& color, const QString& tip, bool enabled);
    // Asks "Confirm Delete" with `question`; on Yes deletes the one record and reloads.
    void delete_one(qint64 id, const QString& question);
    // A failed read or write: the detail to the console, a short sentence to the user. The list stays usable.
    void database_failed(const char* what, const std::exception& e);
    const Setup& setup() const { return setup_; }
    // The totals text of the rows shown.
    const QString& totals_text() const { return totals_text_; }

    // Lays the table out for other data columns (titles, modes, widths).
    void set_columns(std::vector<Column> columns);

private:
    void build_top_bar();
    void build_table();
    void lay_out_columns();
    void build_paging();
    void connect_controls();
    void show_rows(Rows page);
    void on_item_changed(QTableWidgetItem* item);
    void update_selection_ui();

    Setup setup_;
    QTimer* search_timer_ = nullptr;
    QString totals_text_;
};

// A glyph in its colour, drawn grey (#a0a8b8) while its button is disabled.
QIcon state_icon(const QString& name, const QColor& color, int size = 12);

}  // namespace orva::views
