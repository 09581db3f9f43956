// The dashboard, first page of the workspace: figure cards, sales charts and the tables of account
// balances, low stock and recent sales of the signed-in user's company.
#pragma once
#include "core/reports/dashboard.h"
#include "core/db/models.h"

#include <QFrame>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QVBoxLayout;
class QGraphicsSimpleTextItem;
class QChartView;
template <class T> class QFutureWatcher;

namespace orva::views {

// One figure card: an upper-case title over the value in the card's accent colour. A click asks
// for the list the figure summarises.
class KPICard : public QFrame {
    Q_OBJECT
public:
    KPICard(const QString& title, const QString& accent, QWidget* parent = nullptr);
    void set_value(const QString& value);
    QLabel* title_label;
    QLabel* value_label;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class DashboardContentView : public QWidget {
    Q_OBJECT
public:
    explicit DashboardContentView(QWidget* parent = nullptr);
    ~DashboardContentView() override;

    // Keeps the user, takes the user's company (1 when it has none) and reads the figures again.
    void set_user(const std::optional<orva::User>& user);
    // Reads every figure of the company on a worker and then fills the cards, charts and tables.
    // A refresh asked for while one runs follows it.
    void refresh();
    bool is_loading() const;

    qint64 company_id = 1;
    std::optional<orva::User> current_user;

    QScrollArea* scroll_area;
    QLabel* welcome_label;
    QPushButton* refresh_btn;
    QLabel* error_label;
    std::vector<KPICard*> kpi_cards;
    QChartView* daily_chart_view;
    QChartView* month_chart_view;
    QChartView* customer_chart_view;
    QLabel* month_badge;
    QLabel* month_sales_label;
    QLabel* month_purchases_label;
    QGraphicsSimpleTextItem* customer_empty_text;
    QTableWidget* accounts_table;
    QTableWidget* low_stock_table;
    QTableWidget* recent_table;

signals:
    void invoice_preview_requested(qint64 invoice_id);
    void product_edit_requested(qint64 product_id);
    // A workspace page index that a card summarises; the workspace opens it through its gate.
    void navigate_requested(int page_index);
    // The figures of a refresh are on the page (or the read failed and the page says so).
    void refreshed();

protected:
    // Each time the page is shown it reads its figures again and opens at its top.
    void showEvent(QShowEvent* event) override;

private:
    struct Loaded {
        bool ok = false;
        dashboard::Figures figures;
    };
    // The steps that build the page, top to bottom.
    void build_header(QVBoxLayout* v);
    void build_figure_cards(QVBoxLayout* v);
    void build_sales_charts(QVBoxLayout* v);
    QFrame* build_month_card();
    void build_alerts(QVBoxLayout* v);
    void build_recent_sales(QVBoxLayout* v);

    void show_loaded();
    void fill_cards(const dashboard::Figures& f);
    void draw_daily_chart(const dashboard::Figures& f);
    void draw_month_chart(const dashboard::Figures& f);
    void draw_customer_chart(const dashboard::Figures& f);
    void fill_recent_sales(const dashboard::Figures& f);
    void fill_accounts(const dashboard::Figures& f);
    void fill_low_stock(const dashboard::Figures& f);
    void place_customer_empty_text();
    void on_recent_double_clicked(int row);
    void on_low_stock_double_clicked(int row);

    QFutureWatcher<Loaded>* watcher_;
    bool pending_ = false;
    bool started_this_turn_ = false;
};

}  // namespace orva::views
