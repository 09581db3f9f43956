// The orders that the company's salesmen entered in the companion app: the list fetched on a worker,
// the filter, the read-only preview, and the take-over of one or every ticked order as sales orders.
#pragma once
#include "core/db/models.h"
#include "views/widgets/list_table.h"

#include <QDialog>
#include <QList>
#include <QThread>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace orva::views {

// One fetch of the company's orders; touches neither the database nor any widget.
class FirebaseLoaderThread : public QThread {
    Q_OBJECT
public:
    explicit FirebaseLoaderThread(const QString& company_code, QObject* parent = nullptr);

signals:
    // The orders (maps) and an empty text, or no orders and the error's text.
    void result_ready(const QVariantList& orders, const QString& error);

protected:
    void run() override;

private:
    QString company_code_;
};

class SalesmanOrderPreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit SalesmanOrderPreviewDialog(const QVariantMap& order, QWidget* parent = nullptr);
    QTableWidget* items_table = nullptr;

private:
    void build_head(QVBoxLayout* v, const QVariantMap& order);
    void build_items_table(QVBoxLayout* v, const QVariantList& items);
    void build_totals(QVBoxLayout* v, const QVariantMap& order);
};

class SalesmanOrdersView : public QWidget {
    Q_OBJECT
public:
    explicit SalesmanOrdersView(QWidget* parent = nullptr);
    // Waits for a fetch still running, which would otherwise outlive its thread object.
    ~SalesmanOrdersView() override;

    std::optional<orva::User> current_user;
    qint64 company_id = 1;
    QString company_code;
    QList<QVariantMap> orders;  // the last fetched, newest first

    QPushButton* back_btn = nullptr;
    QPushButton* bulk_btn = nullptr;
    QPushButton* refresh_btn = nullptr;
    QLineEdit* search_input = nullptr;
    QComboBox* status_combo = nullptr;
    ListTable* table = nullptr;

    void set_user(const std::optional<orva::User>& user) { current_user = user; }
    void load_firebase_orders(std::optional<qint64> company_id = std::nullopt);
    // The orders the filter shows, in table order.
    const QList<QVariantMap>& shown_orders() const { return shown_; }

    // (imported, the sales order number or the reason)
    std::pair<bool, QString> import_order_to_db(const QVariantMap& order);

public slots:
    void apply_filter();
    void preview_order(const QVariantMap& order);
    void download_single_order(const QVariantMap& order);
    void bulk_download();

signals:
    void cancelled();
    void orders_imported();

private:
    void render_orders();
    void on_loaded(const QVariantList& fetched, const QString& error);
    QList<QVariantMap> shown_;
};

}  // namespace orva::views
