/*
 * Builds the dashboard page and keeps its cards, charts and tables filled from one set of figures
 * computed on a worker thread. The constructor lays out the widgets once; after that, refresh()
 * starts a read and show_loaded() pours the result into them. Reads never overlap: a request made
 * during a read is remembered, and the result then arriving is discarded in favour of a new read.
 * Showing the page, setting a user and pressing Refresh all go through refresh(). Clicks on cards
 * and table rows leave the page as signals, for the tables only after a permission check.
 */
#include "views/reports/dashboard_content_view.h"
#include "views/widgets/column_fit.h"

#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/access/user_permission.h"
#include "views/shell/icons.h"
#include "views/widgets/no_focus_delegate.h"

#include <QFutureWatcher>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <cstdio>

namespace orva::views {
namespace {

const QColor CHART_BACKGROUND(0xf8, 0xfa, 0xfc);
const QColor GRID_COLOR(100, 116, 139, 64);  // a quarter of the axis colour's strength
const QColor DAILY_BLUE(0x25, 0x63, 0xeb);
const QColor SALES_GREEN(22, 163, 74, 210);
const QColor PURCHASE_RED(220, 38, 38, 210);
// Indexed by a bar's place in the customer chart, so a longer list of top customers needs more
// colours here.
const char* const CUSTOMER_COLOURS[] = {"#2563eb", "#7c3aed", "#0891b2", "#059669", "#d97706"};
constexpr double MONTH_BAR_WIDTH = 0.6;
constexpr double CUSTOMER_BAR_HEIGHT = 0.55;

QLabel* section_heading(const QString& text) {
    auto* l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold; color: #1e3a8a; "
                                    "border-bottom: 1.5px solid #bfdbfe; padding-bottom: 4px;"));
    return l;
}

// Hands the parts of a new card back to its builder, which adds content to the body and the frame
// to its own layout.
struct CardFrame {
    QFrame* frame;
    QVBoxLayout* body;
    QLabel* title;  // null for a card without a title
};

// A card frame opened by its title. With `title_first` the title is the body's first widget;
// otherwise the caller places it.
CardFrame titled_card(const QString& title, const QString& colour, bool title_first = true) {
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("card"));
    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(14, 12, 14, 12);
    v->setSpacing(6);
    QLabel* t = nullptr;
    if (!title.isEmpty()) {
        t = new QLabel(title);
        t->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: bold; color: %1;").arg(colour));
        if (title_first) v->addWidget(t);
    }
    return {frame, v, t};
}

// A fixed-height chart for display only: no legend, no rubber-band zoom and no context menu. The
// view takes ownership of the chart, and later draws reach it through chart().
QChartView* make_chart_view(int height) {
    auto* chart = new QChart;
    chart->setBackgroundBrush(CHART_BACKGROUND);
    chart->setBackgroundRoundness(0);
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing, true);
    view->setRubberBand(QChartView::NoRubberBand);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    view->setFixedHeight(height);
    return view;
}

// Empties a chart before it is drawn again. Removing the series deletes them, but removeAxis hands
// the axis back to the caller, so each one is deleted here; otherwise every refresh would leave
// its old axes behind.
void clear_chart(QChart* chart) {
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

void style_axis(QAbstractAxis* axis, bool grid) {
    axis->setLabelsFont(QFont(QStringLiteral("Segoe UI"), 8));
    axis->setGridLineVisible(grid);
    axis->setGridLineColor(GRID_COLOR);
}

// Whole rupees on the tick labels once the range is large enough for them to differ.
QValueAxis* value_axis(double min, double max, bool grid, int ticks = 5) {
    auto* a = new QValueAxis;
    a->setRange(min, max);
    a->setTickCount(ticks);
    // A range of 0 to 1 with five ticks steps by 0.25, which whole numbers would turn into
    // repeated zeros and ones. From a range of 10 upwards the steps are at least 2.5 and whole
    // numbers stay distinct.
    a->setLabelFormat(max - min >= 10 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
    style_axis(a, grid);
    return a;
}

// An axis that writes each label at its exact value. Labels are keys of the axis, so repeated
// texts are told apart by trailing zero-width spaces.
QCategoryAxis* label_axis(double min, double max, const std::vector<std::pair<QString, double>>& labels, bool grid) {
    // The labels must come in rising order of value, as the axis does not accept one placed at or
    // below the label before it.
    auto* a = new QCategoryAxis;
    a->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    a->setStartValue(min);
    QStringList used;
    // Each pair is copied, so the padding does not reach the caller's list. Of three customers
    // labelled "Shop", the second gets one invisible space and the third two; all three look alike
    // but count as different keys.
    for (auto [text, at] : labels) {
        while (used.contains(text)) text += QChar(0x200B);
        used << text;
        a->append(text, at);
    }
    a->setRange(min, max);
    style_axis(a, grid);
    return a;
}

// A filled rectangle drawn as an area between two horizontal lines.
QAreaSeries* rectangle(double x0, double x1, double y0, double y1, const QColor& colour) {
    auto* upper = new QLineSeries;
    upper->append(x0, y1);
    upper->append(x1, y1);
    auto* lower = new QLineSeries;
    lower->append(x0, y0);
    lower->append(x1, y0);
    auto* area = new QAreaSeries(upper, lower);
    area->setBrush(colour);
    area->setPen(Qt::NoPen);
    return area;
}

// Both axes must already belong to the chart, and the series is added before it is attached,
// because Qt Charts refuses to attach a series and an axis that are not in the same chart.
void attach(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

// Builds a read-only table with whole-row selection and fixed row height. Each entry of widths
// belongs to the column at its position: 0 lets the column stretch over the remaining space, and
// any other value is its starting width in pixels, which the user can drag.
QTableWidget* make_table(const QStringList& headers, const std::vector<int>& widths, int height) {
    auto* t = new QTableWidget(0, int(headers.size()));
    fit_open_columns(t);  // widths the page gives below are the least its columns take
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setDefaultSectionSize(26);
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setShowGrid(true);
    t->setAlternatingRowColors(true);
    t->setItemDelegate(new NoFocusDelegate(t));
    t->setFixedHeight(height);
    for (int c = 0; c < int(widths.size()); ++c) {
        if (widths[c] == 0) {
            t->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
        } else {
            t->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Interactive);
            t->setColumnWidth(c, widths[c]);
        }
    }
    return t;
}

QTableWidgetItem* cell(const QString& text, Qt::Alignment align = Qt::AlignLeft) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(align | Qt::AlignVCenter);
    return item;
}

QTableWidgetItem* strong_cell(const QString& text, const QColor& colour, Qt::Alignment align) {
    auto* item = cell(text, align);
    QFont f = item->font();
    f.setBold(true);
    item->setFont(f);
    item->setForeground(colour);
    return item;
}

// Fills an otherwise empty table with one grey message across all columns. The cell carries no id,
// so row_id gives 0 for it and a double click does nothing.
void placeholder_row(QTableWidget* t, const QString& text) {
    t->setRowCount(1);
    auto* item = cell(text, Qt::AlignHCenter);
    item->setForeground(QColor(0x88, 0x88, 0x88));
    t->setItem(0, 0, item);
    t->setSpan(0, 0, 1, t->columnCount());
}

void empty_table(QTableWidget* t) {
    // Resizing does not undo a placeholder's span, so it is cleared first. Otherwise the first
    // real row of the next fill would show only its first cell.
    t->clearSpans();
    t->setRowCount(0);
}

// The id carried by the first cell of a row; 0 for a placeholder row.
qint64 row_id(QTableWidget* t, int row) {
    QTableWidgetItem* item = t->item(row, 0);
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

}  // namespace

// A clickable tile with a caption above a large figure in the accent colour. Only the figure
// changes later, through set_value.
KPICard::KPICard(const QString& title, const QString& accent, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("card"));
    setMinimumHeight(80);
    setCursor(Qt::PointingHandCursor);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(4);
    title_label = new QLabel(title.toUpper());
    title_label->setWordWrap(true);
    title_label->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: bold; color: #64748b;"));
    QFont tf = title_label->font();
    tf.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    title_label->setFont(tf);
    // Every card, counts included, reads as zero money until the first read.
    value_label = new QLabel(money_text(0.0));
    value_label->setStyleSheet(QStringLiteral("font-size: 19px; font-weight: bold; color: %1;").arg(accent));
    v->addWidget(title_label);
    v->addWidget(value_label);
}

void KPICard::set_value(const QString& value) { value_label->setText(value); }

void KPICard::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // Counts as a click only if the left button is released inside the card, so a user can press,
    // drag off and let go without leaving the page.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

DashboardContentView::DashboardContentView(QWidget* parent)
    : QWidget(parent), watcher_(new QFutureWatcher<Loaded>(this)) {
    // Connected before any read is started, so no completion can be missed.
    connect(watcher_, &QFutureWatcher<Loaded>::finished, this, &DashboardContentView::show_loaded);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_area = new QScrollArea;
    scroll_area->setFrameShape(QFrame::NoFrame);
    scroll_area->setWidgetResizable(true);
    outer->addWidget(scroll_area);
    auto* content = new QWidget;
    scroll_area->setWidget(content);
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(24, 18, 24, 24);
    v->setSpacing(18);

    // The builders run in the page's order from top to bottom. Together they create the widgets
    // that show_loaded() fills, so all of them must have run before the first refresh.
    build_header(v);
    build_figure_cards(v);
    build_sales_charts(v);
    build_alerts(v);
    build_recent_sales(v);
    v->addStretch();
}

// The welcome line, the read-failure notice and Refresh.
void DashboardContentView::build_header(QVBoxLayout* v) {
    auto* header = new QHBoxLayout;
    welcome_label = new QLabel(dashboard::welcome_text({}, {}, false));
    welcome_label->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: #1e293b;"));
    header->addWidget(welcome_label);
    header->addStretch();
    error_label = new QLabel(QStringLiteral("The figures could not be read from the database."));
    error_label->setStyleSheet(QStringLiteral("color: #b91c1c; font-weight: bold;"));
    error_label->hide();
    header->addWidget(error_label);
    refresh_btn = new QPushButton(fa_icon(QStringLiteral("fa5s.sync-alt"), QColor(0x1a, 0x2f, 0x54)),
                                  QStringLiteral(" Refresh"));
    refresh_btn->setObjectName(QStringLiteral("secondary_btn"));
    refresh_btn->setCursor(Qt::PointingHandCursor);
    connect(refresh_btn, &QPushButton::clicked, this, &DashboardContentView::refresh);
    header->addWidget(refresh_btn);
    v->addLayout(header);
}

// Four figure cards a row; a click asks for the page the figure summarises.
void DashboardContentView::build_figure_cards(QVBoxLayout* v) {
    v->addWidget(section_heading(QStringLiteral("Business Overview")));
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    // Empty figures are enough here, since only titles, accents and page numbers are taken. The
    // order matters, though: fill_cards later matches values to these cards by position.
    const auto initial = dashboard::cards(dashboard::Figures{});
    for (int i = 0; i < int(initial.size()); ++i) {
        auto* card = new KPICard(initial[i].title, initial[i].accent);
        const int page = initial[i].page_index;
        // The page number is copied into the handler, which ties each card to its target for as
        // long as it lives.
        connect(card, &KPICard::clicked, this, [this, page] { emit navigate_requested(page); });
        // Integer division gives the row and the remainder the column: card 5 goes to row 1,
        // column 1.
        grid->addWidget(card, i / 4, i % 4);
        kpi_cards.push_back(card);
    }
    v->addLayout(grid);
}

// The last seven days' sales beside the month's sales against its purchases.
void DashboardContentView::build_sales_charts(QVBoxLayout* v) {
    v->addWidget(section_heading(QStringLiteral("Sales Analytics")));
    auto* sales_row = new QHBoxLayout;
    sales_row->setSpacing(12);
    CardFrame daily = titled_card(QStringLiteral("Daily Sales — Last 7 Days"), "#1e3a8a");
    daily_chart_view = make_chart_view(175);
    daily.body->addWidget(daily_chart_view);
    // The stretch factors 3 and 2 share the width, giving the daily chart three fifths of the row.
    sales_row->addWidget(daily.frame, 3);
    sales_row->addWidget(build_month_card(), 2);
    v->addLayout(sales_row);
}

// The month's card: its title with the net badge, the chart, and the two totals under it.
QFrame* DashboardContentView::build_month_card() {
    // The title is not placed by titled_card here, because it has to share a row with the net
    // badge.
    CardFrame month = titled_card(QStringLiteral("Month: Sales vs Purchases"), "#1e3a8a", false);
    auto* title_row = new QHBoxLayout;
    title_row->addWidget(month.title);
    title_row->addStretch();
    month_badge = new QLabel(QStringLiteral("Net: ") + money_text(0.0));
    month_badge->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: bold; border-radius: 4px; "
                                              "padding: 2px 7px; color: #15803d; background-color: #dcfce7;"));
    title_row->addWidget(month_badge);
    month.body->addLayout(title_row);
    month_chart_view = make_chart_view(140);
    month.body->addWidget(month_chart_view);
    auto* totals = new QHBoxLayout;
    month_sales_label = new QLabel(QStringLiteral("Sales: ") + money_text(0.0));
    month_sales_label->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: bold; color: #16a34a;"));
    month_purchases_label = new QLabel(QStringLiteral("Purchases: ") + money_text(0.0));
    month_purchases_label->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: bold; color: #dc2626;"));
    totals->addWidget(month_sales_label);
    totals->addStretch();
    totals->addWidget(month_purchases_label);
    month.body->addLayout(totals);
    return month.frame;
}

// The top customers' chart, the account balances and the low-stock alerts side by side.
void DashboardContentView::build_alerts(QVBoxLayout* v) {
    v->addWidget(section_heading(QStringLiteral("Real-Time Analytics & Alerts")));
    auto* alerts_row = new QHBoxLayout;
    alerts_row->setSpacing(12);
    CardFrame customers = titled_card(QStringLiteral("Top 5 Customers by Revenue"), "#1e293b");
    customer_chart_view = make_chart_view(160);
    customers.body->addWidget(customer_chart_view);
    // The text is a child item of the chart, which owns it. clear_chart removes only series and
    // axes, so this one item serves every redraw and is merely shown or hidden.
    customer_empty_text = new QGraphicsSimpleTextItem(QStringLiteral("No sales data yet"), customer_chart_view->chart());
    customer_empty_text->setBrush(QColor(0x94, 0xa3, 0xb8));
    customer_empty_text->hide();
    // The plot area moves when the chart is resized or its axis labels change width, so the text
    // is centred again each time.
    connect(customer_chart_view->chart(), &QChart::plotAreaChanged, this,
            &DashboardContentView::place_customer_empty_text);
    alerts_row->addWidget(customers.frame, 1);

    CardFrame accounts = titled_card(QStringLiteral("Account Balances"), "#1e293b");
    accounts_table = make_table({QStringLiteral("Account"), QStringLiteral("Type"), QStringLiteral("Balance")},
                                {0, 55, 95}, 165);
    accounts.body->addWidget(accounts_table);
    alerts_row->addWidget(accounts.frame, 1);

    CardFrame low = titled_card(QStringLiteral("Low Stock Alerts"), "#b91c1c");
    low_stock_table = make_table({QStringLiteral("Product"), QStringLiteral("Code"), QStringLiteral("Stock")},
                                 {0, 85, 80}, 165);
    connect(low_stock_table, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { on_low_stock_double_clicked(row); });
    low.body->addWidget(low_stock_table);
    alerts_row->addWidget(low.frame, 1);
    v->addLayout(alerts_row);
}

void DashboardContentView::build_recent_sales(QVBoxLayout* v) {
    v->addWidget(section_heading(QStringLiteral("Recent Sales")));
    CardFrame recent = titled_card(QString(), QString());
    recent_table = make_table({QStringLiteral("Invoice No."), QStringLiteral("Customer"), QStringLiteral("Date"),
                               QStringLiteral("Amount"), QStringLiteral("Items")},
                              {120, 0, 110, 110, 75}, 215);
    connect(recent_table, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { on_recent_double_clicked(row); });
    recent.body->addWidget(recent_table);
    v->addWidget(recent.frame);
}

// Takes over a signed-in user, or none after signing out, and reads the figures afresh. The user
// is also kept for the permission checks made on double clicks.
void DashboardContentView::set_user(const std::optional<orva::User>& user) {
    current_user = user;
    // Whoever signs in next starts at the top, not where the last user left the page.
    scroll_area->verticalScrollBar()->setValue(0);
    scroll_area->horizontalScrollBar()->setValue(0);
    if (user) {
        // A user with no company, or with company 0, falls back to company 1. Signing out leaves
        // the last company in place.
        company_id = user->company_id.value_or(0) ? *user->company_id : 1;
        welcome_label->setText(dashboard::welcome_text(user->full_name, user->username, true));
    } else {
        welcome_label->setText(dashboard::welcome_text({}, {}, false));
    }
    refresh();
}

DashboardContentView::~DashboardContentView() {
    // No read outlives the page.
    watcher_->waitForFinished();
}

bool DashboardContentView::is_loading() const { return watcher_->isRunning(); }

void DashboardContentView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;  // the window came back; the page itself was not opened again
    // Coming back to the page shows what was saved meanwhile, from the top. A read started in this very
    // turn (the hand-over of a user just before the page is shown) is already fresh.
    scroll_area->verticalScrollBar()->setValue(0);
    scroll_area->horizontalScrollBar()->setValue(0);
    // set_user followed at once by showing the page would otherwise ask twice, and the second
    // request would make show_loaded throw away the first result.
    if (!started_this_turn_) refresh();
}

// Starts a read, or notes that another is wanted if one is running. It returns at once; the
// figures arrive later through show_loaded().
void DashboardContentView::refresh() {
    started_this_turn_ = true;
    // The zero timer fires when control is back in the event loop, so the flag covers just the
    // calls made in the current turn. With the page as its context, the timer does nothing once
    // the page is destroyed.
    QTimer::singleShot(0, this, [this] { started_this_turn_ = false; });
    if (watcher_->isRunning()) {
        // One flag is enough for any number of requests: three refreshes during a read lead to a
        // single further read, which uses the company and day current when it starts.
        pending_ = true;
        return;
    }
    refresh_btn->setEnabled(false);
    // A large file takes a while to sum up, so the read runs on a worker with its own connection.
    const qint64 cid = company_id;
    const QDate today = orva::clock::today();
    // The worker gets copies of the company and the day and touches no widget, as widgets belong
    // to the main thread. A failure is caught and logged here, and ok is set only after compute
    // has returned, so the page can tell failure from a set of zero figures.
    watcher_->setFuture(QtConcurrent::run([cid, today] {
        Loaded out;
        try {
            out.figures = dashboard::compute(cid, today);
            out.ok = true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Error loading dashboard figures: %s\n", e.what());
        }
        return out;
    }));
}

void DashboardContentView::show_loaded() {
    if (pending_) {
        // The page's company or the day changed meanwhile: this result is already stale.
        pending_ = false;
        refresh();
        return;
    }
    refresh_btn->setEnabled(true);
    const Loaded loaded = watcher_->result();
    // After a failed read only the notice changes: cards, charts and tables keep the figures of
    // the last good read. The next good read hides the notice again.
    error_label->setVisible(!loaded.ok);
    if (loaded.ok) {
        const dashboard::Figures& f = loaded.figures;
        fill_cards(f);
        draw_daily_chart(f);
        draw_month_chart(f);
        draw_customer_chart(f);
        fill_recent_sales(f);
        fill_accounts(f);
        fill_low_stock(f);
    }
    // Emitted after a failed read as well, so it tells that a read has ended and not that the
    // figures are new.
    emit refreshed();
}

void DashboardContentView::fill_cards(const dashboard::Figures& f) {
    const auto values = dashboard::cards(f);
    // Cards and values are paired by index, and the loop stops at the shorter of the two lists.
    for (size_t i = 0; i < values.size() && i < kpi_cards.size(); ++i) kpi_cards[i]->set_value(values[i].value);
}

// Redraws the seven-day chart as a pale area, a line over its upper edge and a dot for each day.
// Day i sits at x = i, so the days must come in order, oldest first if time is to run from left to
// right.
void DashboardContentView::draw_daily_chart(const dashboard::Figures& f) {
    QChart* chart = daily_chart_view->chart();
    clear_chart(chart);
    std::vector<std::pair<QString, double>> labels;
    // upper and line hold the same points but play different parts: upper only bounds the filled
    // area, while line is added to the chart as a series of its own with its own pen.
    auto* upper = new QLineSeries;
    auto* zero = new QLineSeries;
    auto* line = new QLineSeries;
    auto* dots = new QScatterSeries;
    for (int i = 0; i < int(f.daily.size()); ++i) {
        upper->append(i, f.daily[i].total);
        zero->append(i, 0.0);
        line->append(i, f.daily[i].total);
        dots->append(i, f.daily[i].total);
        labels.push_back({dashboard::day_label(f.daily[i].date), double(i)});
    }
    auto* fill = new QAreaSeries(upper, zero);
    QColor fill_colour = DAILY_BLUE;
    fill_colour.setAlpha(45);
    fill->setBrush(fill_colour);
    fill->setPen(Qt::NoPen);
    line->setPen(QPen(DAILY_BLUE, 2.5));
    dots->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    dots->setMarkerSize(6);
    dots->setColor(DAILY_BLUE);
    dots->setPen(QPen(Qt::white, 1.5));

    // Seven days occupy 0 to 6, and 0.3 on each side keeps the outer dots off the edges. The range
    // is fixed, so an eighth day would fall outside it.
    auto* x = label_axis(-0.3, 6.3, labels, false);
    auto* y = value_axis(0.0, dashboard::daily_axis_max(f), true);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    attach(chart, fill, x, y);
    attach(chart, line, x, y);
    attach(chart, dots, x, y);
}

void DashboardContentView::draw_month_chart(const dashboard::Figures& f) {
    QChart* chart = month_chart_view->chart();
    clear_chart(chart);
    // The x range 0 to 2 carries a tenth of its width as padding on each side.
    auto* x = label_axis(-0.2, 2.2, {{QStringLiteral("Sales"), 0.5}, {QStringLiteral("Purchases"), 1.5}}, false);
    auto* y = value_axis(0.0, dashboard::month_axis_max(f), true);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Each bar is centred on its label: with a width of 0.6, sales span 0.2 to 0.8 and purchases
    // 1.2 to 1.8.
    const double half = MONTH_BAR_WIDTH / 2;
    attach(chart, rectangle(0.5 - half, 0.5 + half, 0.0, f.month_sales, SALES_GREEN), x, y);
    attach(chart, rectangle(1.5 - half, 1.5 + half, 0.0, f.month_purchases, PURCHASE_RED), x, y);

    month_sales_label->setText(QStringLiteral("Sales: ") + money_text(f.month_sales));
    month_purchases_label->setText(QStringLiteral("Purchases: ") + money_text(f.month_purchases));
    // Text and colours come from the same badge, so the wording and the green or red always agree.
    // The whole style is set again because a new style sheet replaces the old one.
    const dashboard::Badge badge = dashboard::month_badge(f);
    month_badge->setText(badge.text);
    month_badge->setStyleSheet(
        QStringLiteral("font-size: 10px; font-weight: bold; border-radius: 4px; padding: 2px 7px; "
                       "color: %1; background-color: %2;")
            .arg(badge.profit ? "#15803d" : "#b91c1c", badge.profit ? "#dcfce7" : "#fee2e2"));
}

// Draws the top customers as horizontal bars, or an empty grid with a message when there are none.
// Amounts run along x, and each customer has a whole-numbered place on y.
void DashboardContentView::draw_customer_chart(const dashboard::Figures& f) {
    QChart* chart = customer_chart_view->chart();
    clear_chart(chart);
    const int n = int(f.top_customers.size());
    // Plain 0 to 1 axes keep the grid visible without data. The message is centred after they are
    // added, since their labels take room from the plot area.
    if (n == 0) {
        auto* x = value_axis(0.0, 1.0, true);
        auto* y = value_axis(0.0, 1.0, false);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        customer_empty_text->show();
        place_customer_empty_text();
        return;
    }
    customer_empty_text->hide();
    // The highest revenue is drawn at the top; place 0 is the lowest bar.
    std::vector<std::pair<QString, double>> labels;
    // The list is read from its end: with three customers, place 0 takes index 2 and place 2 takes
    // index 0. Bars and labels must use the same reversal, or names would stand beside the wrong
    // amounts.
    for (int place = 0; place < n; ++place)
        labels.push_back({dashboard::customer_label(f.top_customers[n - 1 - place]), double(place)});
    // Three ticks leave room for large amounts under a narrow card.
    auto* x = value_axis(0.0, dashboard::customer_axis_max(f), true, 3);
    // Half a unit beyond the first and last places leaves room for whole bars: three customers
    // give -0.5 to 2.5, and the lowest bar spans -0.275 to 0.275.
    auto* y = label_axis(-0.5, n - 0.5, labels, false);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    const double half = CUSTOMER_BAR_HEIGHT / 2;
    for (int place = 0; place < n; ++place) {
        // The colour follows the place and not the rank, so the lowest bar always takes the first
        // colour, and the top customer's colour depends on how many are shown.
        QColor colour(CUSTOMER_COLOURS[place]);
        colour.setAlpha(200);
        const double revenue = f.top_customers[n - 1 - place].revenue;
        attach(chart, rectangle(0.0, revenue, place - half, place + half, colour), x, y);
    }
}

// Centres the message by lining up the middle of its box with the middle of the plot. For a plot
// centred at (200, 80) and a box of 100 by 16, the text starts at (150, 72).
void DashboardContentView::place_customer_empty_text() {
    const QRectF area = customer_chart_view->chart()->plotArea();
    const QRectF box = customer_empty_text->boundingRect();
    customer_empty_text->setPos(area.center() - box.center());
}

void DashboardContentView::fill_recent_sales(const dashboard::Figures& f) {
    empty_table(recent_table);
    recent_table->setRowCount(int(f.recent_sales.size()));
    const QColor green(0x1b, 0x5e, 0x20);
    for (int r = 0; r < int(f.recent_sales.size()); ++r) {
        const auto& sale = f.recent_sales[r];
        auto* number = cell(sale.invoice_number);
        // The invoice id is stored unseen in the first cell, where row_id looks for it whichever
        // column is double-clicked.
        number->setData(Qt::UserRole, sale.invoice_id);
        recent_table->setItem(r, 0, number);
        recent_table->setItem(r, 1, cell(sale.customer_name));
        recent_table->setItem(r, 2, cell(dashboard::sale_date_text(sale.invoice_date)));
        recent_table->setItem(r, 3, strong_cell(money_text(sale.total), green, Qt::AlignRight));
        recent_table->setItem(r, 4, cell(QString::number(sale.item_count), Qt::AlignRight));
    }
}

// Lists the accounts with their balances, green from zero upwards and red below, or a single
// message row when there are none. The table is emptied first, so the span of an earlier message
// cannot cover an account.
void DashboardContentView::fill_accounts(const dashboard::Figures& f) {
    empty_table(accounts_table);
    if (f.accounts.empty()) {
        placeholder_row(accounts_table, QStringLiteral("No accounts found"));
        return;
    }
    accounts_table->setRowCount(int(f.accounts.size()));
    for (int r = 0; r < int(f.accounts.size()); ++r) {
        const auto& a = f.accounts[r];
        accounts_table->setItem(r, 0, cell(a.name));
        accounts_table->setItem(r, 1, cell(a.account_type, Qt::AlignHCenter));
        // Judged on the amount shown, so a balance that comes to ₹0.00 never reads red.
        const QColor colour = round2(a.balance) >= 0 ? QColor(0x1b, 0x5e, 0x20) : QColor(0xc6, 0x28, 0x28);
        accounts_table->setItem(r, 2, strong_cell(money_text(a.balance), colour, Qt::AlignRight));
    }
}

void DashboardContentView::fill_low_stock(const dashboard::Figures& f) {
    empty_table(low_stock_table);
    if (f.low_stock.empty()) {
        placeholder_row(low_stock_table, QStringLiteral("All products in stock"));
        return;
    }
    low_stock_table->setRowCount(int(f.low_stock.size()));
    for (int r = 0; r < int(f.low_stock.size()); ++r) {
        const auto& p = f.low_stock[r];
        auto* name = cell(p.name);
        // Carries the product id for the double click. It has to be on column 0, the only cell
        // row_id reads.
        name->setData(Qt::UserRole, p.product_id);
        low_stock_table->setItem(r, 0, name);
        low_stock_table->setItem(r, 1, cell(p.code.isEmpty() ? QStringLiteral("—") : p.code));
        low_stock_table->setItem(r, 2, strong_cell(dashboard::stock_text(p.stock), QColor(0xb9, 0x1c, 0x1c),
                                                   Qt::AlignRight));
    }
}

// Asks for the invoice's preview if the row holds an invoice and the current user may print
// invoices; otherwise the double click has no effect.
void DashboardContentView::on_recent_double_clicked(int row) {
    const qint64 id = row_id(recent_table, row);
    if (id && UserPermission::can(current_user, QStringLiteral("invoices"), QStringLiteral("print")))
        emit invoice_preview_requested(id);
}

void DashboardContentView::on_low_stock_double_clicked(int row) {
    const qint64 id = row_id(low_stock_table, row);
    // The id is tested first, so the "All products in stock" row stops here without a permission
    // lookup. Opening a product from this list needs the right to edit products.
    if (id && UserPermission::can(current_user, QStringLiteral("products"), QStringLiteral("edit")))
        emit product_edit_requested(id);
}

}  // namespace orva::views
