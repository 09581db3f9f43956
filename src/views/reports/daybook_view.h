// "Daybook": every document and voucher of the company newest first, one window of rows read at a
// time, with the money that moved and the document totals in its strip, and each row's Edit, Print
// Preview and Delete. Edit and print requests go to the workspace, which opens the kind's form.
#pragma once
#include "core/reports/daybook.h"
#include "views/widgets/report_frame.h"

#include <QTimer>

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace orva::views {

class DaybookView : public ReportFrame {
    Q_OBJECT
public:
    explicit DaybookView(QWidget* parent = nullptr);

    // Stores the company and reads again.
    void set_company_id(qint64 company_id);
    // Reads the first window of rows and the summary again.
    void refresh();
    void set_user(const std::optional<User>& user) override;

    // The rows read so far, in table order.
    const std::vector<reports::daybook::Row>& shown_rows() const { return rows_; }
    // Rows read per step while scrolling.
    static constexpr int PAGE_ROWS = 200;

    QComboBox* mode_combo = nullptr;
    QComboBox* type_combo = nullptr;
    QLineEdit* search_edit = nullptr;
    QDateEdit* from_date = nullptr;
    QDateEdit* to_date = nullptr;
    QLabel* count_label = nullptr;
    QLabel* inflow_label = nullptr;
    QLabel* outflow_label = nullptr;
    QLabel* sales_label = nullptr;
    QLabel* purchases_label = nullptr;
    QLabel* period_label = nullptr;
    QTimer search_timer;

    // The buttons of row `row` (created once the row comes into view): edit, print, delete.
    QWidget* actions_of(int row) const;
    void delete_row(int row);

signals:
    void edit_requested(const QString& voucher_type, qint64 record_id);
    void print_requested(const QString& voucher_type, qint64 record_id);

protected:
    void load() override { refresh(); }
    void resizeEvent(QResizeEvent* e) override;

private:
    reports::daybook::Query query() const;
    void append(const std::vector<reports::daybook::Row>& rows);
    void fetch_more();
    void show_window(const reports::daybook::Query& q, const std::vector<reports::daybook::Row>& rows,
                     const reports::daybook::Summary& sum);
    void make_visible_buttons();
    void drop_far_buttons(int first, int last);
    void mode_changed();

    std::vector<reports::daybook::Row> rows_;
    std::vector<int> button_rows_;  // the rows whose buttons are made
    bool more_ = false;
    reports::daybook::Query last_query_;
    QLabel* from_label_ = nullptr;
    QLabel* to_label_ = nullptr;
};

}  // namespace orva::views
