/*
 * Attaches a helper to a table view that sizes columns to their header and the rows on screen.
 * Resize, show, scroll and model events measure nothing themselves: they start a zero-interval
 * single-shot timer, so a burst of changes ends in one fit back in the event loop. Scrolling sets
 * a flag that lets this fit only widen, and a model change clears it. In the automatic mode a fit
 * first classifies columns it has not seen by their mode and width, then measures them like the
 * named ones.
 */
#include "views/widgets/column_fit.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <map>

namespace orva::views {
namespace {

// The rows measured: those in view, at most this many, so a result of a million rows costs no more
// than one screen.
constexpr int kMeasuredRows = 120;

// A child of the view, so it goes when the view goes. It has no Q_OBJECT of its own, which is why
// fit_columns looks it up as a plain QObject by its object name.
class ColumnFitter : public QObject {
public:
    ColumnFitter(QTableView* view, std::vector<int> fitted, int stretch)
        : QObject(view), view_(view), fitted_(std::move(fitted)), stretch_(stretch) {
        // A single -1 is a marker and not a column: the list is emptied here and filled by
        // settle_columns at the first fit.
        auto_ = fitted_.size() == 1 && fitted_[0] == -1;
        if (auto_) fitted_.clear();
        setObjectName(QStringLiteral("column_fitter"));
        timer_.setSingleShot(true);
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, &ColumnFitter::fit);
        view->viewport()->installEventFilter(this);
        view->installEventFilter(this);
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &ColumnFitter::on_scrolled);
        watch_model();
        schedule();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((watched == view_->viewport() && event->type() == QEvent::Resize) ||
            (watched == view_ && event->type() == QEvent::Show))
            schedule();
        // The filter only observes; returning false lets the view handle the event as usual.
        return false;
    }

private:
    void schedule() {
        // A view sends no signal when it is given another model, so the model is compared here and
        // again in fit.
        if (view_->model() != model_) watch_model();
        timer_.start();
    }

    void on_scrolled() {
        // Rows scrolled into view may need more; only a widening, so columns do not jump while scrolling.
        widen_only_ = true;
        timer_.start();
    }

    void watch_model() {
        if (model_) disconnect(model_, nullptr, this, nullptr);
        model_ = view_->model();
        if (!model_) return;
        const auto again = [this] {
            widen_only_ = false;
            timer_.start();
        };
        connect(model_, &QAbstractItemModel::modelReset, this, again);
        connect(model_, &QAbstractItemModel::rowsInserted, this, again);
        connect(model_, &QAbstractItemModel::rowsRemoved, this, again);
        connect(model_, &QAbstractItemModel::layoutChanged, this, again);
        connect(model_, &QAbstractItemModel::dataChanged, this, again);
        connect(model_, &QAbstractItemModel::headerDataChanged, this, again);
    }

    // The widest of the title, the visible cells and any widgets placed in them. With a title of
    // 60, cells of 45 and 82 and the grid shown, the result is 83. An empty range (bottom below
    // top) gives the title's width alone.
    int needed_width(int column, int top, int bottom) const {
        QHeaderView* header = view_->horizontalHeader();
        // isHidden is asked too because a header whose window is not on screen yet is not visible,
        // though its title still needs room.
        int need = header->isVisible() || !header->isHidden() ? header->sectionSizeHint(column) : 0;
        const int grid = view_->showGrid() ? 1 : 0;
        for (int row = top; row <= bottom; ++row) {
            if (view_->isRowHidden(row)) continue;
            const QModelIndex index = model_->index(row, column, view_->rootIndex());
            if (!index.isValid()) continue;
            int w = view_->sizeHintForIndex(index).width();
            if (QWidget* cell = view_->indexWidget(index)) w = std::max(w, cell->sizeHint().width());
            need = std::max(need, w + grid);
        }
        return need;
    }

    // At the first fit: columns in a mode of their own (fixed, to contents) keep it; the others are
    // fitted, a width the page gave being the least they take; of the columns set to stretch, the one
    // whose rows need most stretches and the others are fitted.
    void settle_columns() {
        QHeaderView* header = view_->horizontalHeader();
        const int count = header->count();
        const int from = settled_;
        if (count < settled_) {
            // Columns taken away: forget what was known of them.
            const auto gone = [count](int c) { return c >= count; };
            for (auto it = fixed_.begin(); it != fixed_.end();) it = it->first >= count ? fixed_.erase(it) : std::next(it);
            for (auto it = least_.begin(); it != least_.end();) it = it->first >= count ? least_.erase(it) : std::next(it);
            fitted_.erase(std::remove_if(fitted_.begin(), fitted_.end(), gone), fitted_.end());
            stretch_candidates_.erase(std::remove_if(stretch_candidates_.begin(), stretch_candidates_.end(), gone),
                                      stretch_candidates_.end());
            if (stretch_ >= count) stretch_ = -1;
        }
        // Starts at the first column not classified before, so later fits do not mistake widths
        // set by this class for widths the page gave.
        for (int c = from; c < count; ++c) {
            const QHeaderView::ResizeMode mode = header->sectionResizeMode(c);
            if (c == stretch_) continue;
            if (mode == QHeaderView::Stretch) {
                stretch_candidates_.push_back(c);
                // A candidate is also listed as fitted because its need has to be measured before
                // the candidates can be compared.
                fitted_.push_back(c);
            } else if (mode == QHeaderView::Fixed) {
                fixed_[c] = header->sectionSize(c);  // kept, but never narrower than its title
            } else if (mode == QHeaderView::Interactive) {
                // A size other than the header's default counts as given by the page: with a
                // default of 100, a column at 140 is kept at 140 or more.
                if (header->sectionSize(c) != header->defaultSectionSize()) least_[c] = header->sectionSize(c);
                fitted_.push_back(c);
            }
        }
        settled_ = count;
        // With one candidate there is nothing to compare, so it becomes the stretch column for
        // good and leaves the fitted list.
        if (stretch_ < 0 && stretch_candidates_.size() == 1) {
            stretch_ = stretch_candidates_.front();
            fitted_.erase(std::find(fitted_.begin(), fitted_.end(), stretch_));
            stretch_candidates_.clear();
        }
    }

    void fit() {
        if (view_->model() != model_) watch_model();
        if (!model_) return;
        if (auto_ && settled_ != view_->horizontalHeader()->count()) settle_columns();
        QHeaderView* header = view_->horizontalHeader();
        const int rows = model_->rowCount(view_->rootIndex());
        // Until the view is visible the first 120 rows stand for the screen; with no rows bottom
        // is -1 and only titles count. On screen the range runs from the first to the last row in
        // view, and rowAt gives -1 when the rows end above the lower edge, so the last row is
        // taken.
        int top = 0, bottom = std::min(rows, kMeasuredRows) - 1;
        if (view_->isVisible() && rows > 0) {
            top = std::max(0, view_->rowAt(0));
            const int last = view_->rowAt(view_->viewport()->height() - 1);
            bottom = std::min(last < 0 ? rows - 1 : last, top + kMeasuredRows - 1);
        }
        const int columns = model_->columnCount(view_->rootIndex());
        std::vector<int> need(size_t(std::max(columns, 0)), 0);
        for (int c : fitted_)
            if (c < columns && !view_->isColumnHidden(c)) need[size_t(c)] = needed_width(c, top, bottom);
        // Of several columns set to stretch, the one whose rows need most takes what is left.
        int stretch = stretch_;
        // The choice is made anew at each fit, as other rows may need other widths; on a tie the
        // earlier column stays chosen.
        if (!stretch_candidates_.empty()) {
            stretch = stretch_candidates_.front();
            for (int c : stretch_candidates_)
                if (c < columns && need[size_t(c)] > need[size_t(stretch)]) stretch = c;
        }
        for (const auto& [c, given] : fixed_) {
            if (c >= columns || view_->isColumnHidden(c) || header->sectionResizeMode(c) != QHeaderView::Fixed) continue;
            const int width = std::max(given, header->isHidden() ? 0 : header->sectionSizeHint(c));
            if (header->sectionSize(c) != width) header->resizeSection(c, width);
        }
        // Adds up what the columns other than the stretch column take; hidden ones count nothing.
        int used = 0;
        for (int c = 0; c < columns; ++c) {
            if (view_->isColumnHidden(c) || c == stretch) continue;
            if (std::find(fitted_.begin(), fitted_.end(), c) == fitted_.end()) {
                used += header->sectionSize(c);
                continue;
            }
            int width = need[size_t(c)];
            if (const auto given = least_.find(c); given != least_.end()) width = std::max(width, given->second);
            if (widen_only_) width = std::max(width, header->sectionSize(c));
            // A section in stretch or contents mode is sized by the header itself, so the mode has
            // to change before resizeSection can hold. This also brings back a column that
            // stretched at an earlier fit.
            if (header->sectionResizeMode(c) != QHeaderView::Interactive) header->setSectionResizeMode(c, QHeaderView::Interactive);
            if (header->sectionSize(c) != width) header->resizeSection(c, width);
            used += width;
        }
        if (stretch >= 0 && stretch < columns && !view_->isColumnHidden(stretch)) {
            const int want = needed_width(stretch, top, bottom);
            const int left = view_->viewport()->width() - used;
            // In a viewport of 800 with 500 used, 300 are left: a need of 250 lets the column
            // stretch, while a need of 340 fixes it at 340 and the table scrolls sideways by 40.
            if (left >= want) {
                header->setSectionResizeMode(stretch, QHeaderView::Stretch);
            } else {
                header->setSectionResizeMode(stretch, QHeaderView::Interactive);
                header->resizeSection(stretch, std::max(want, widen_only_ ? header->sectionSize(stretch) : 0));
            }
        }
        // New content is shown from its left edge; a fit caused by scrolling leaves the sideways
        // position alone.
        if (!widen_only_) view_->horizontalScrollBar()->setValue(view_->horizontalScrollBar()->minimum());
        widen_only_ = false;
    }

    QTableView* view_;
    std::vector<int> fitted_;
    int stretch_;
    // Becomes null by itself when the model is destroyed, so fit and watch_model do not touch a
    // dead model.
    QPointer<QAbstractItemModel> model_;
    QTimer timer_;
    bool widen_only_ = false;
    std::vector<int> stretch_candidates_;
    bool auto_ = false;  // the columns are classified by what the page set up
    int settled_ = 0;    // the columns classified so far
    std::map<int, int> least_;  // the widths the page gave, by column
    std::map<int, int> fixed_;  // the fixed columns and their widths
};

}  // namespace

void fit_columns(QTableView* view, std::vector<int> fitted, int stretch_column) {
    if (!view) return;
    // The earlier helper goes first, with its timer and connections, or two would resize the same
    // columns. Deleting a null result does nothing.
    delete view->findChild<QObject*>(QStringLiteral("column_fitter"), Qt::FindDirectChildrenOnly);
    new ColumnFitter(view, std::move(fitted), stretch_column);
}

void fit_open_columns(QTableView* view) {
    // Settled at the first fit, after the page has given the widths it gives.
    fit_columns(view, {-1}, -1);
}

}  // namespace orva::views
