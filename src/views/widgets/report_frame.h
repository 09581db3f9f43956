// The frame every report page is built on: title bar with "⟳  Refresh" and "Export Excel", a filter
// card, optional figure strips, a read-only table and a status line, plus the user and export rule
// and the save step of an export. A report is written as its differences: it adds its filters and
// strips in its constructor, computes its rows through a core function in load(), draws them, and
// builds its export sheets in the core.
//
// Interface for a report page deriving from it:
//   ReportFrame(title, module_key, options)    builds the frame; the page adds its own parts after
//   filters()                                  layout of the filter card, for date fields and lists
//   add_filter_row()                           a further line of the filter card, under the others
//   add_date(label, date), add_combo(label)    a labelled field on the filter card
//   add_strip(captions)                        a strip of bold captions with values ("—" at start)
//   add_table(columns, stretch)                the table (set up as every report table is) and status line
//   make_table(), add_status()                 the same for a page with two tables
//   add_view(columns, stretch)                 the same over a RowModel, for tables that can be large
//   load()  [virtual]                          Refresh: compute (through compute()) and draw
//   compute<T>(job, show)                      runs the job on a worker; show(T) draws it when still current,
//                                              a failure goes to show_read_error(); Refresh asks again
//   discard()                                  the user moved on: what is being computed is not shown
//   export_excel()  [virtual]                  the Export Excel button
//   save_book(caption, name, sheets, text)     the save dialog, the write and the "Exported" box
//   show_read_error(e)                         the "Database Error" box for a failed read
//   text_item(), amount_item()                 table cells in the report look
#pragma once
#include "core/db/models.h"
#include "core/reports/report_frame.h"
#include "views/widgets/page_worker.h"
#include "views/widgets/row_model.h"

#include <QWidget>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTableView;
class QVBoxLayout;

namespace orva::views {

class ReportFrame : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool export_button = true;
        bool primary_refresh = true;  // the daybook shows Refresh in the secondary style
    };
    ReportFrame(const QString& title, const QString& module_key, Options options, QWidget* parent = nullptr);

    std::optional<User> current_user;
    qint64 company_id = 1;

    // Stores the user and enables "Export Excel" exactly when the user may export this report.
    virtual void set_user(const std::optional<User>& user);
    // A report whose rights follow one of its own choices (the party reports) decides for itself.
    virtual void apply_permissions();

    virtual void export_excel() {}

    QPushButton* refresh_button() const { return refresh_btn_; }
    QPushButton* export_button() const { return export_btn_; }
    QTableWidget* table() const { return table_; }
    // The table of a page built with add_view(), and its model.
    QTableView* view() const { return view_; }
    RowModel* rows_model() const { return model_; }
    // The worker of the page's reads: busy while a result is awaited, settled when it is shown.
    PageWorker* worker() const { return worker_; }
    QLabel* busy_label() const { return busy_; }
    QLabel* status() const { return status_; }
    QLabel* title_label() const { return title_; }
    const QString& module_key() const { return module_key_; }

protected:
    virtual void load() = 0;

    QHBoxLayout* title_bar() const { return title_bar_; }
    QHBoxLayout* filters() const { return filters_; }
    // A further line of filters under those so far, for a page whose filters do not fit on one line.
    QHBoxLayout* add_filter_row();
    QVBoxLayout* body() const { return body_; }
    QDateEdit* add_date(const QString& label, const QDate& value);
    QComboBox* add_combo(const QString& label);
    // Adds the strip below what is there so far; returns its value labels in caption order.
    std::vector<QLabel*> add_strip(const QStringList& captions);
    // Puts the table and the status line below everything added so far; `own`, when given, is the
    // page's own kind of table, set up as the frame's would be.
    void add_table(const QStringList& columns, int stretch_column, QTableWidget* own = nullptr);
    // A table set up as every report table is (`own` when given), for pages with more than one;
    // add_status() then puts the status line below what is there.
    static QTableWidget* make_table(const QStringList& columns, int stretch_column, QTableWidget* own = nullptr);
    void add_status();
    // A view over rows_model() set up as every report table is, with the status line below it.
    void add_view(const QStringList& columns, int stretch_column);

    // Runs `job` (plain values only; it opens its own session) on a worker; `show(T)` draws the result
    // on the interface thread unless the page asked again or moved on meanwhile. A failure is shown
    // by show_read_error() and the page keeps what it showed.
    template <class T, class Job, class Show>
    void compute(Job job, Show show) {
        worker_->start<T>(std::move(job), std::move(show), [this](const std::exception& e) { show_read_error(e); });
    }
    // The same with the page's own report of a failure.
    template <class T, class Job, class Show, class Failed>
    void compute(Job job, Show show, Failed failed) {
        worker_->start<T>(std::move(job), std::move(show), std::move(failed));
    }
    void discard() { worker_->discard(); }

    // The period of the From and To fields.
    static reports::Period period_of(const QDateEdit* from, const QDateEdit* to);

    // The save dialog (filter "Excel Files (*.xlsx)"), the write and the "Exported" box naming the
    // path after `success_text`; a failed write shows "Error". False when cancelled or failed.
    bool save_book(const QString& caption, const QString& proposed, const std::vector<reports::ReportSheet>& sheets,
                   const QString& success_text);
    // A short sentence to the user, the detail to the console; the page keeps what it showed.
    void show_read_error(const std::exception& e);

    static QTableWidgetItem* text_item(const QString& text, const QString& color = {}, bool bold = false);
    static QTableWidgetItem* amount_item(const QString& text, const QString& color = {}, bool bold = false);
    static QTableWidgetItem* centred_item(const QString& text, const QString& color = {}, bool bold = false);
    static void paint_row(QTableWidget* t, int row, const QString& background);

    // How a statement with a running balance is drawn where its pages differ.
    struct StatementLook {
        QString credit_color;         // non-zero credits
        QString closing_color;        // "Closing Balance", and the closing balance at or above zero
        int line_height = 0;          // 0: the table's own
        int edge_height = 0;          // of the opening and closing rows
        std::function<QString(const QString&)> type_color;  // of the type cell, when given
    };
    // Fills the table with the opening row, one row per movement with its running balance and the
    // closing row; returns the closing balance.
    static double draw_statement(QTableWidget* t, double opening, const std::vector<reports::LedgerMovement>& lines,
                                 const StatementLook& look);
    // Sets a strip value with its colour and weight.
    static void set_value(QLabel* label, const QString& text, const QString& color = {}, bool bold = false);

private:
    QString module_key_;
    QLabel* title_ = nullptr;
    QHBoxLayout* title_bar_ = nullptr;
    QHBoxLayout* filters_ = nullptr;
    QVBoxLayout* filter_rows_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QPushButton* refresh_btn_ = nullptr;
    QPushButton* export_btn_ = nullptr;
    QTableWidget* table_ = nullptr;
    QTableView* view_ = nullptr;
    RowModel* model_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* busy_ = nullptr;
    PageWorker* worker_ = nullptr;
};

}  // namespace orva::views
