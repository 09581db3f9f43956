/*
 * Carries a workbook from a chosen path to stored records in two background jobs, with a preview
 * between them. A path starts the read job; finish_read then keeps the records in parsed_data and
 * has the derived page fill the table. The start button takes a job from make_run and runs it on a
 * worker, and finish_run shows its text and lets the page clean up. Each job has its own watcher,
 * whose finished signal brings control back to the page. While either job runs, new files and
 * resets are ignored.
 */
#include "views/widgets/import_page.h"
#include "views/widgets/column_fit.h"

#include "views/shell/dialogs.h"
#include "views/shell/icons.h"
#include "views/widgets/no_focus_delegate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent>
#include <cstdio>

namespace orva::views {

namespace {
// The page went away while its import ran.
struct Stopped {};
}  // namespace

// The order matters at the end: connect_controls uses the widgets built above it and creates the
// two watchers that reading, importing and reset rely on, and show_preview needs the drop zone,
// the controls and the table. None of the pure virtual methods is called here, as the derived page
// does not exist yet.
ImportPage::ImportPage(const Texts& texts, const QStringList& columns, int row_height, const std::vector<Badge>& badge_list,
                       const QString& note, QWidget* parent)
    : QWidget(parent), texts_(texts) {
    auto* lay = new QVBoxLayout(this);
    auto* title = new QLabel(texts.title, this);
    title->setObjectName(QStringLiteral("page_title"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    lay->addWidget(title);
    lay->addLayout(build_sample_bar());
    drop_zone = new DropZone(this);
    lay->addWidget(drop_zone);
    lay->addWidget(build_controls(badge_list, note));
    build_table(columns, row_height);
    lay->addWidget(table, 1);
    // Before a file is chosen the table is hidden; the free space goes here, not between the parts above.
    lay->addStretch(0);

    auto* bottom = new QHBoxLayout;
    back_btn = new QPushButton(texts.back, this);
    back_btn->setObjectName(QStringLiteral("secondary_btn"));
    bottom->addWidget(back_btn);
    bottom->addStretch(1);
    lay->addLayout(bottom);
    connect_controls();
    show_preview(false);
}

// The flag is set first so that a running import throws at its next progress report. Disconnecting
// before the wait keeps finish_run and finish_read from being called on a page whose derived part
// is already gone. The read job does not look at the flag, so it is waited for to its end.
ImportPage::~ImportPage() {
    stop_->store(true);
    watcher_->disconnect(this);
    reader_->disconnect(this);
    watcher_->waitForFinished();
    reader_->waitForFinished();
}

QLayout* ImportPage::build_sample_bar() {
    auto* sample_bar = new QHBoxLayout;
    sample_btn = new QPushButton(fa_icon(QStringLiteral("fa5s.download")), QStringLiteral("Download Sample File"), this);
    sample_btn->setObjectName(QStringLiteral("secondary_btn"));
    auto* tip = new QLabel(texts_.tip, this);
    tip->setWordWrap(true);
    sample_bar->addWidget(sample_btn);
    sample_bar->addWidget(tip, 1);
    return sample_bar;
}

// The buttons, the info line, the badges and the progress bar shown with the preview.
QWidget* ImportPage::build_controls(const std::vector<Badge>& badge_list, const QString& note) {
    controls_ = new QWidget(this);
    auto* cl = new QVBoxLayout(controls_);
    cl->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    start_btn = new QPushButton(QStringLiteral("Start Import"), controls_);
    start_btn->setObjectName(QStringLiteral("primary_btn"));
    clear_btn = new QPushButton(QStringLiteral("Clear"), controls_);
    clear_btn->setObjectName(QStringLiteral("secondary_btn"));
    info_label = new QLabel(controls_);
    info_label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    buttons->addWidget(start_btn);
    buttons->addWidget(clear_btn);
    buttons->addWidget(info_label, 1);
    cl->addLayout(buttons);
    auto* badge_row = new QHBoxLayout;
    for (const auto& b : badge_list) {
        auto* l = new QLabel(b.text, controls_);
        l->setStyleSheet(QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 4px; padding: 4px 8px;")
                             .arg(b.background, b.color, b.border));
        // The labels are kept in the order of badge_list, so a page can reach a badge by the index
        // it had there.
        badges.push_back(l);
        badge_row->addWidget(l);
    }
    if (!note.isEmpty()) badge_row->addWidget(new QLabel(note, controls_));
    badge_row->addStretch(1);
    cl->addLayout(badge_row);
    progress = new QProgressBar(controls_);
    progress->setVisible(false);
    cl->addWidget(progress);
    return controls_;
}

void ImportPage::build_table(const QStringList& columns, int row_height) {
    table = new QTableWidget(0, int(columns.size()), this);
    table->setHorizontalHeaderLabels(columns);
    table->verticalHeader()->setVisible(false);
    // Fixed mode keeps the user from dragging row heights, so rows stay at row_height.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(row_height);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(true);
    table->setItemDelegate(new NoFocusDelegate(table));
    fit_open_columns(table);
}

void ImportPage::connect_controls() {
    // The watchers live in the page's thread and deliver their signals there, so the finish slots
    // may touch widgets although the jobs ran on a worker.
    watcher_ = new QFutureWatcher<QString>(this);
    connect(watcher_, &QFutureWatcherBase::finished, this, &ImportPage::finish_run);
    reader_ = new QFutureWatcher<imports::ReadResult>(this);
    connect(reader_, &QFutureWatcherBase::finished, this, &ImportPage::finish_read);
    connect(drop_zone, &DropZone::file_dropped, this, &ImportPage::on_file_selected);
    connect(sample_btn, &QPushButton::clicked, this, &ImportPage::download_sample);
    connect(start_btn, &QPushButton::clicked, this, &ImportPage::start_import);
    connect(clear_btn, &QPushButton::clicked, this, &ImportPage::reset);
    connect(back_btn, &QPushButton::clicked, this, &ImportPage::cancelled);
}

// The page has two states, the drop zone alone or the controls with the table, and this is the one
// place that switches them.
void ImportPage::show_preview(bool on) {
    drop_zone->setVisible(!on);
    controls_->setVisible(on);
    table->setVisible(on);
}

void ImportPage::reset() {
    if (importing() || reading()) return;
    // A new empty set replaces the old one instead of clearing it, because the records are shared
    // and another holder may still use them. The pointer is never left null, which start_import
    // relies on when it calls empty().
    parsed_data = std::make_shared<imports::Records>();
    table->setRowCount(0);
    progress->setVisible(false);
    show_preview(false);
}

void ImportPage::on_file_selected(const QString& path) {
    if (importing() || reading()) return;
    // A large workbook takes a while to unpack and parse: the window stays responsive meanwhile.
    drop_zone->setEnabled(false);
    // The job keeps its own copy of the layout: it needs nothing of the page.
    reader_->setFuture(QtConcurrent::run([path, l = layout()]() -> imports::ReadResult {
        // The exception is caught on the worker and travels back as a result with its message;
        // otherwise it would be stored in the future and thrown again by result() in finish_read.
        try {
            return imports::read_records(path, l);
        } catch (const std::exception& e) {
            imports::ReadResult failed;
            failed.error = QString::fromStdString(e.what());
            return failed;
        }
    }));
}

bool ImportPage::reading() const { return reader_->isRunning(); }

// Only a read that succeeds with at least one record replaces parsed_data and opens the preview.
// After an error or an empty workbook the drop zone stays, enabled again for another try.
// file_read is emitted in all three cases.
void ImportPage::finish_read() {
    drop_zone->setEnabled(true);
    const imports::ReadResult read = reader_->result();
    if (!read.ok) {
        dialogs::critical(this, QStringLiteral("Import Error"),
                          texts_.parse_failed + (texts_.error_on_new_line ? QStringLiteral("\n") : QStringLiteral(" ")) +
                              read.error);
    } else if (read.records->empty()) {
        dialogs::warning(this, QStringLiteral("No Data"), texts_.no_data);
    } else {
        // The records must be in place before populate_preview, which fills the table from them;
        // the old rows are removed first.
        parsed_data = read.records;
        table->setRowCount(0);
        populate_preview();
        show_preview(true);
    }
    emit file_read();
}

bool ImportPage::importing() const { return watcher_->isRunning(); }

void ImportPage::start_import() {
    if (parsed_data->empty() || importing()) return;
    // make_run is called here, on the page's thread, so it may read the page's fields; the
    // function it returns runs on the worker and must not.
    auto run = make_run();
    progress->setRange(0, int(parsed_data->size()));
    progress->setValue(0);
    progress->setVisible(true);
    for (QWidget* w : {static_cast<QWidget*>(start_btn), static_cast<QWidget*>(clear_btn), static_cast<QWidget*>(back_btn),
                       static_cast<QWidget*>(sample_btn)})
        w->setEnabled(false);
    QPointer<QProgressBar> bar = progress;
    // This report is called on the worker, where widgets must not be touched, so the bar's update
    // is queued to the bar's own thread. The flag is captured as a shared pointer and does not
    // depend on the page's lifetime.
    imports::Progress report = [bar, stop = stop_](int done, int total) {
        // Thrown between records, out of the run's transaction, which rolls back whole.
        if (stop->load()) throw Stopped();
        QMetaObject::invokeMethod(
            bar, [bar, done, total] {
                // The bar can be deleted between queuing and running this, and the QPointer is
                // then null.
                if (!bar) return;
                bar->setMaximum(total);
                bar->setValue(done);
            },
            Qt::QueuedConnection);
    };
    watcher_->setFuture(QtConcurrent::run([run, report]() -> QString {
        try {
            return run(report);
        } catch (const Stopped&) {
            std::fprintf(stderr, "Import stopped as its page closed; nothing of it was stored.\n");
            return QString();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Import failed: %s\n", e.what());
            return QStringLiteral("The import could not be completed; nothing of it was stored.");
        }
    }));
}

// Runs after a failed import as well, with the failure sentence as the text. The watcher no longer
// counts as running at this point, so the default after_run, which calls reset, is not turned
// away. import_finished comes last, so its receivers find the page already in its state after the
// run.
void ImportPage::finish_run() {
    const QString text = watcher_->result();
    for (QWidget* w : {static_cast<QWidget*>(start_btn), static_cast<QWidget*>(clear_btn), static_cast<QWidget*>(back_btn),
                       static_cast<QWidget*>(sample_btn)})
        w->setEnabled(true);
    progress->setVisible(false);
    dialogs::information(this, QStringLiteral("Import Completed"), text);
    after_run();
    emit import_finished();
}

void ImportPage::download_sample() {
    const QString path = dialogs::save_file(this, texts_.sample_title, texts_.sample_name, QStringLiteral("Excel Files (*.xlsx)"));
    if (path.isEmpty()) return;
    QString error;
    // write_sample reports failure by returning false and puts the reason in `error`; the page's
    // texts decide whether the user sees it or it goes to stderr.
    if (!write_sample(path, &error)) {
        if (texts_.sample_error_shown)
            dialogs::critical(this, QStringLiteral("Error"), QStringLiteral("Could not save sample file: %1").arg(error));
        else
            std::fprintf(stderr, "Sample file not written: %s\n", qPrintable(error));
        return;
    }
    dialogs::information(this, QStringLiteral("Success"), texts_.sample_done);
}

// The row must already exist, because QTableWidget takes ownership of an item only when it is set
// at a valid position. An item already in the cell is replaced, and an invalid colour leaves the
// table's default.
void ImportPage::set_cell(int row, int col, const QString& text, const QColor& color, bool center) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(center ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    if (color.isValid()) item->setForeground(color);
    table->setItem(row, col, item);
}

// With 23 reasons this gives 20 lines and "... and 3 more."; with exactly 20 there is no last
// line. No reasons give an empty string without the leading blank line, so the result can be
// appended to a text unconditionally.
QString reason_lines(const QStringList& reasons) {
    if (reasons.isEmpty()) return {};
    constexpr int shown = 20;
    QStringList lines = reasons.mid(0, shown);
    if (reasons.size() > shown) lines << QStringLiteral("... and %1 more.").arg(reasons.size() - shown);
    return QStringLiteral("\n\n") + lines.join('\n');
}

}  // namespace orva::views
