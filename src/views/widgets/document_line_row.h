// The line row of the sales-side document forms: product, unit, quantity, GST-inclusive rate,
// discount, warehouse, scheme fields, GST badge and total, with the keyboard protocol and the grip by
// which the owning form reorders its rows. The invoice row adds batches and stock to it; a sales order
// row is this row as it is. The arithmetic is the core's; the row only gathers its texts.
#pragma once
#include "core/db/models.h"
#include "core/sales/document_lookups.h"
#include "core/sales/line_math.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAbstractItemModel;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QVBoxLayout;

namespace orva::views {

class DocumentLineRow;
class MUIComboBox;

// What a row asks of the form that built it. A row built without one (the note form's) is told its
// company and loading state directly.
class LineRowOwner {
public:
    virtual ~LineRowOwner() = default;
    virtual qint64 owner_company_id() const = 0;
    // True while the form fills stored lines: rows then neither default rates nor offer batches.
    virtual bool owner_loading() const = 0;
    virtual bool owner_batches_enabled() const = 0;
    virtual std::optional<qint64> owner_customer_id() const = 0;
    // The form's stock text of a product, when it has one.
    virtual std::optional<QString> owner_stock_text(qint64 product_id) const = 0;

    // The reorder protocol the grip drives.
    virtual void begin_row_drag(DocumentLineRow* row) = 0;
    virtual bool row_drag_active() const = 0;
    virtual void _update_row_drag(const QPoint& global_pos) = 0;
    virtual void _finish_row_drag() = 0;
};

// The grip at the end of a row.
class RowDragHandle : public QPushButton {
    Q_OBJECT
public:
    RowDragHandle(DocumentLineRow* row, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    DocumentLineRow* row_;
    bool grabbing_ = false;
};

// One line's values as the form saves them.
struct RowFinancials {
    std::optional<qint64> product_id;
    std::optional<qint64> unit_id;
    QString batch_number;
    std::optional<qint64> warehouse_id;
    sales::LineTexts texts;
    sales::LineMoney money;
};

// What the owning form built once per load and hands to every row; null members are read by the row.
struct RowCaches {
    QAbstractItemModel* product_model = nullptr;
    const QHash<qint64, Unit>* units = nullptr;
    const QHash<qint64, sales::FurtherUnits>* further_units = nullptr;
    const std::vector<std::pair<qint64, QString>>* warehouses = nullptr;
};

class DocumentLineRow : public QWidget {
    Q_OBJECT
public:
    using Caches = RowCaches;
    // `owner` may be null; the Qt parent is separate so a row can live in another container.
    // The product list is shared with the form and every other row: a form of many rows over a
    // large catalogue keeps one copy.
    DocumentLineRow(std::shared_ptr<const std::vector<Product>> products, bool warehouse_enabled, LineRowOwner* owner,
                    QWidget* parent = nullptr, Caches caches = {});

    LineRowOwner* parent_form = nullptr;
    std::shared_ptr<const std::vector<Product>> products_list;
    bool warehouse_enabled = false;
    sales::FurtherUnits multi_units_list;
    std::optional<Product> selected_product;
    bool _has_customer_last_sale_rate = false;
    bool _skip_wh_lookup = false;

    MUIComboBox* product_combo = nullptr;
    QComboBox* unit_combo = nullptr;
    QLineEdit* qty_input = nullptr;
    QLineEdit* rate_input = nullptr;
    QLineEdit* disc_input = nullptr;
    QComboBox* warehouse_combo = nullptr;
    QLineEdit* sch_disc_input = nullptr;
    QLineEdit* sch_flat_input = nullptr;
    QLabel* gst_lbl = nullptr;
    QLabel* total_lbl = nullptr;
    RowDragHandle* drag_handle = nullptr;
    bool resume_at_quantity_ = false;
    QPushButton* del_btn = nullptr;

    // The looks of the row's fields, by object name; one sheet for all the rows of a form.
    static const QString& row_style_sheet();

    // For rows without an owner.
    void set_company_id(qint64 company_id) { own_company_ = company_id; }
    void set_loading(bool loading) { own_loading_ = loading; }
    qint64 company_id() const;
    bool loading() const;

    void on_product_changed(int index = 0);
    void on_unit_changed(int index);
    void on_inputs_changed(const QString& text = {});
    void recalculate_rate();
    void update_gst_label(bool is_intra);
    void update_row_total();
    RowFinancials get_row_financials(bool is_intra_state = true);
    sales::LineTexts texts() const;
    double tax_percentage() const { return selected_product ? selected_product->tax_percentage : 0.0; }
    // The batch the line sells from; none in rows without batches.
    virtual QString batch_number() const { return {}; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Back to a new line of this form's present masters, as a row just built shows it: the form keeps
    // its rows between documents instead of building them again.
    void start_over(std::shared_ptr<const std::vector<Product>> products, Caches caches);
    // Counts the lines the row has shown; a timer started for one line checks it is still that line's.
    quint64 line_serial() const { return line_serial_; }

    // On two lines the fields of where a line's goods come from (batch, stock, warehouse) stand on a
    // line of their own under the amounts, for a form too narrow for them all on one; their keyboard
    // order stays as it is, which reads the same on two lines.
    void set_two_lines(bool two);
    bool two_lines() const { return two_lines_; }
    // The product field's width; the second line starts under the field after it.
    void set_product_width(int width);

    // Puts the focus on the quantity, also when the window takes it back later (a dialog of the row
    // closing hands it to the field it left, the product field, whose list would open and take the
    // next click).
    void resume_at_quantity();

signals:
    void changed();
    void removed(QWidget* row);
    void tab_out(QWidget* row);
    void tab_to_footer(QWidget* row);
    void navigate_vertical(QWidget* row, QWidget* field, int direction);

protected:
    // What a row kind adds to the product change: clearing its batch, offering batches, stock texts.
    virtual void product_cleared() {}
    virtual void product_chosen() {}
    // The rate a unit of the picked product defaults to when no customer's last rate applies; the
    // sales rows take the sale rates.
    virtual std::optional<double> unit_default_rate(qint64 unit_id) const { return own_rate_for_unit(unit_id); }
    // What a row kind shows on a new line beyond the common fields; called by start_over().
    virtual void show_fresh_kind() {}
    // The fields that go to the second line, in any order; a row kind adds its own.
    virtual QList<QWidget*> second_line_fields() const;
    // The scheme fields' tooltips while no scheme was applied.
    void set_scheme_tips(const QString& percentage, const QString& flat);
    // Index in the row's layout just after the product box, where a row kind puts its own fields.
    QHBoxLayout* row_layout = nullptr;

private:
    void build_product_field();
    void build_amount_fields();
    void build_warehouse_field();
    void build_scheme_fields();
    void build_figures();
    void build_row_buttons();
    void lay_out_fields();
    void connect_fields();
    // The common fields as a new line shows them.
    void show_fresh_line();
    std::optional<double> own_rate_for_unit(qint64 unit_id) const;
    Caches caches_;
    QVBoxLayout* lines_ = nullptr;
    QHBoxLayout* second_line_ = nullptr;
    QList<QWidget*> one_line_order_;
    bool two_lines_ = false;
    std::pair<QString, QString> scheme_tips_;
    quint64 line_serial_ = 0;
    qint64 own_company_ = 1;
    bool own_loading_ = false;
};

// The widgets of a layout, in its order.
QList<QWidget*> layout_widgets(const QLayout* layout);
// Moves `movable` from `first` to `second`, or back, keeping the order they have in `order` (the
// widgets of `first` as they stood on one line).
void place_on_lines(QHBoxLayout* first, QHBoxLayout* second, const QList<QWidget*>& order,
                    const QList<QWidget*>& movable, bool two_lines);

// Fixed widths shared by the row fields and the form's column headers.
namespace row_widths {
constexpr int PRODUCT = 360, BATCH = 120, STOCK = 125, UNIT = 120, QTY = 80, RATE = 110, DISC = 78, WAREHOUSE = 130,
              SCHEME = 72, GST = 140, TOTAL = 110, BUTTON = 22;
}

}  // namespace orva::views
