// The frame of the workbook import pages: title, sample bar, drop zone, preview controls with their
// badges, the preview table, a progress bar while the import runs on a worker, and the Back button.
// A page gives its texts, columns, preview and run; the frame does the rest.
#pragma once
#include "core/data/import_frame.h"
#include "views/widgets/drop_zone.h"

#include <QFutureWatcher>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace orva::views {

class ImportPage : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        QString title, tip, back;
        QString no_data;        // the "No Data" warning's text
        QString parse_failed;   // "Failed to parse file:" and the like
        bool error_on_new_line = true;
        QString sample_title, sample_name, sample_done;
        bool sample_error_shown = false;  // a failed sample write is shown (else only the console gets it)
    };
    struct Badge {
        QString text, background, color, border;
    };
    ImportPage(const Texts& texts, const QStringList& columns, int row_height, const std::vector<Badge>& badges,
               const QString& note, QWidget* parent = nullptr);
    // Waits for a workbook still being read, and stops an import still running at its next record:
    // its transaction is rolled back, so nothing of it is stored, and no job outlives the page.
    ~ImportPage() override;

    qint64 company_id = 1;
    // The signed-in user, handed over by the workspace: the import is written under his rights.
    std::optional<User> current_user;
    // Shared with the preview and the run, never copied.
    imports::SharedRecords parsed_data = std::make_shared<imports::Records>();

    DropZone* drop_zone = nullptr;
    QPushButton* sample_btn = nullptr;
    QPushButton* start_btn = nullptr;
    QPushButton* clear_btn = nullptr;
    QPushButton* back_btn = nullptr;
    QLabel* info_label = nullptr;
    std::vector<QLabel*> badges;
    QTableWidget* table = nullptr;
    QProgressBar* progress = nullptr;

    // Back to the drop zone alone, nothing loaded.
    void reset();
    // Reads a workbook on a worker and then shows its preview (the drop zone's slot); file_read
    // follows, after the preview or the error box.
    void on_file_selected(const QString& path);
    bool reading() const;
    // Writes the loaded records on a worker; the result box and import_finished follow.
    void start_import();
    bool importing() const;
    void download_sample();

signals:
    void file_read();
    void import_finished();
    void cancelled();

protected:
    virtual const imports::Layout& layout() const = 0;
    // Fills the table's rows from parsed_data and sets the info text and the badges.
    virtual void populate_preview() = 0;
    // The run handed to the worker: plain values only. It returns the result box's text.
    virtual std::function<QString(const imports::Progress&)> make_run() = 0;
    virtual bool write_sample(const QString& path, QString* error) = 0;
    // The page's own end of a run (reset or clear_preview).
    virtual void after_run() { reset(); }

    void set_cell(int row, int col, const QString& text, const QColor& color = {}, bool center = false);
    // True once the page has asked the running import to stop (it is going away).
    bool stopping() const { return stop_->load(); }

private:
    QLayout* build_sample_bar();
    QWidget* build_controls(const std::vector<Badge>& badge_list, const QString& note);
    void build_table(const QStringList& columns, int row_height);
    void connect_controls();
    void show_preview(bool on);
    void finish_run();
    void finish_read();

    Texts texts_;
    // Shared with the running import's progress report, which stops the import when it is set.
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    QWidget* controls_ = nullptr;
    QFutureWatcher<QString>* watcher_ = nullptr;
    QFutureWatcher<imports::ReadResult>* reader_ = nullptr;
};

// "Row 4: reason" lines under a result, at most a screenful, with a count of the rest.
QString reason_lines(const QStringList& reasons);

}  // namespace orva::views
