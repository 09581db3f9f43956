// The shared shape of the master list pages: a title row with the add button, a search box that filters
// on every keystroke, and a table whose rows carry Edit and Delete buttons gated by the user's rights.
// A master page says only what it lists, which dialog it opens and how it deletes.
#pragma once
#include "core/catalog/masters.h"
#include "core/db/models.h"
#include "views/widgets/list_table.h"

#include <QColor>
#include <QHeaderView>
#include <QMargins>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orva::views {

// Runs a database step of a master page or dialog. A failure is not swallowed: the console gets the
// detail, the user a short fixed sentence, and the result is false.
bool run_guarded(QWidget* parent, const std::function<void()>& step);
// What run_guarded() shows for a failure, for a step that ran on a worker.
void show_database_error(QWidget* parent, const std::exception& e);

// Pieces shared by the masters' add and edit dialogs: a field label, and the foot of the dialog with
// the hidden error line and the Cancel and Save buttons (Cancel rejects; the caller connects Save).
QLabel* form_label(const QString& text, QWidget* parent);
// The dialog's fixed size and its column layout (15 px margins, 8 px spacing).
QVBoxLayout* dialog_layout(QDialog* dialog, QSize fixed_size);
struct DialogFoot {
    QLabel* error_label = nullptr;
    QPushButton* cancel_btn = nullptr;
    QPushButton* save_btn = nullptr;
};
DialogFoot add_dialog_foot(QDialog* dialog, QVBoxLayout* layout, QSize button_size = {});
// Shows a validation message in the error line; the dialog stays open.
void show_error(QLabel* error_label, const QString& text);
// A dialog's Save: accepts the dialog once the record is written, else shows the refusal and stays open.
void save_and_close(QDialog* dialog, QLabel* error_label, const std::function<masters::SaveOutcome()>& save);

class MasterListPage : public QWidget {
    Q_OBJECT
public:
    struct Column {
        QString title;
        QHeaderView::ResizeMode mode = QHeaderView::Stretch;
        int width = 0;  // for Interactive and Fixed columns
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    };
    struct Setup {
        QString module_key;
        QString title;
        QString add_text;
        QString placeholder;
        std::vector<Column> columns;  // the data columns; "Actions" follows them
        int actions_width = 120;
        QHeaderView::ResizeMode actions_mode = QHeaderView::Interactive;
        int button_size = 22;
        QMargins button_margins{5, 3, 5, 3};
        int button_spacing = 6;
        QColor edit_color{0x00, 0x57, 0xb8};
        QString edit_tip = QStringLiteral("Edit");
        QString delete_tip = QStringLiteral("Delete");
        bool whole_row_selection = false;
        // Without it the row buttons themselves are in the Tab order, after the search box.
        bool table_takes_focus = true;
        // False for a page whose Delete button removes the record without a question: the Delete key,
        // easier to hit by mistake than the button, asks "Confirm Delete" first on such a page.
        bool delete_asks = true;
    };
    struct Row {
        qint64 id = 0;
        QStringList cells;
    };

    // The texts and columns of a page; the look keeps the defaults above unless a page changes them.
    static Setup setup_of(const QString& module_key, const QString& title, const QString& add_text,
                        const QString& placeholder, std::vector<Column> columns);
    // The setup of a page whose Delete button removes the record at once (see Setup::delete_asks).
    static Setup deleting_at_once(Setup setup) {
        setup.delete_asks = false;
        return setup;
    }

    std::optional<orva::User> current_user;
    // Stores the user (null at sign-out) and applies the add right at once; the row buttons take the
    // user's rights at the next load.
    void set_user(const std::optional<orva::User>& user);
    qint64 page_company() const { return company_; }

    QLabel* title_label = nullptr;
    QPushButton* add_btn = nullptr;
    QLineEdit* search_input = nullptr;
    ListTable* table = nullptr;
    // The Edit and Delete buttons of a row, or null.
    QToolButton* edit_button(int row) const;
    QToolButton* delete_button(int row) const;

protected:
    MasterListPage(Setup setup, QWidget* parent);

    // The load operation of every master page: the given company becomes the page's company.
    void load(std::optional<qint64> company_id = std::nullopt);
    void set_page_company(qint64 company_id) { company_ = company_id; }
    // The title row, for pages that put further buttons before the add button.
    QHBoxLayout* title_row() const { return title_row_; }
    // After a successful change: reload with the same company and search, then tell the page's signal.
    void after_change();

    virtual std::vector<Row> fetch_rows(qint64 company_id, const QString& search) = 0;
    // The add (no id) or edit dialog, parented to the page.
    virtual QDialog* make_dialog(std::optional<qint64> id) = 0;
    // Deletes the row's record, asking or refusing as the page's rules say; true when the list changed.
    virtual bool delete_record(qint64 id) = 0;
    virtual void announce_change() = 0;

private:
    void open_dialog(std::optional<qint64> id);
    void apply_add_permission();
    QWidget* actions_cell(qint64 id);
    void chain_row_buttons();
    void ask_then_delete(int row, QAbstractButton* del);

    Setup setup_;
    qint64 company_ = 1;
    QHBoxLayout* title_row_ = nullptr;
    QObject* enter_presses_ = nullptr;  // with a table that takes no focus
};

}  // namespace orva::views
