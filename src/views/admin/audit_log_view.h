// The audit log page: who did what in the company, by days, module, action and a searched text,
// newest first, a page at a time, with the whole selection exported to a workbook.
#pragma once
#include "core/admin/audit_log.h"
#include "core/db/models.h"
#include "views/widgets/page_worker.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace orva::views {

class AuditLogView : public QWidget {
    Q_OBJECT
public:
    explicit AuditLogView(QWidget* parent = nullptr);

    std::optional<orva::User> current_user;
    // Another user (or none) on the page: a read asked for before is not shown.
    void set_user(const std::optional<orva::User>& user);
    void set_company_id(qint64 company_id) { company_id_ = company_id; }
    qint64 company_id() const { return company_id_; }

    // Reads the first page of the selection again (and the export right).
    void load_logs(std::optional<qint64> company_id = std::nullopt);
    void on_filter_changed();
    void export_to_excel();
    void next_page();
    void previous_page();

    audit_log::Filter filter() const;

    QLineEdit* search_input = nullptr;
    QComboBox* module_combo = nullptr;
    QComboBox* action_combo = nullptr;
    QDateEdit* from_date = nullptr;
    QDateEdit* to_date = nullptr;
    QPushButton* export_btn = nullptr;
    QPushButton* prev_btn = nullptr;
    QPushButton* next_btn = nullptr;
    QLabel* page_label = nullptr;
    QTableWidget* table = nullptr;
    QLabel* busy_label = nullptr;  // "Loading…" while a page of entries is read
    PageWorker* worker = nullptr;
    // Typing waits this long after the last key before the selection is read.
    QTimer* search_timer = nullptr;

private:
    QLayout* build_title_bar();
    QLayout* build_filter_bar();
    void build_table();
    QLayout* build_pager();
    void connect_controls();
    void show_page();
    void draw_page(const audit_log::Page& page);

    qint64 company_id_ = 1;
    qint64 offset_ = 0;
    qint64 total_ = 0;
};

}  // namespace orva::views
