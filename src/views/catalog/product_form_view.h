// The product form (one product with its further units), and MUIComboBox, the searchable selection
// field that every data-entry form of the program uses.
#pragma once
#include "core/db/models.h"

#include <QComboBox>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

class QAbstractItemModel;
class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orva::views {

// An editable combo box that filters its rows by typed substring and, on leaving, resolves the typed
// text to an existing row or empties itself; typed text never becomes a row. Product rows may end in
// " | Stock: ..."; the list shows that tail, the edit field never keeps it. Document forms hand one
// shared model to all their line rows with setup_lazy_model; each row installs it at first use.
class MUIComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit MUIComboBox(QWidget* parent = nullptr);

    QLineEdit* line_edit = nullptr;
    QCompleter* comp = nullptr;
    int last_valid_index = -1;

    void setup_lazy_model(QAbstractItemModel* full_model);
    void set_pending_selection(std::optional<qint64> product_id, const QString& display_text);
    void show_all_completions();
    void clean_line_edit();
    // Hides QComboBox::setEditText so every programmatic text loses its stock tail.
    void setEditText(const QString& text);
    void showPopup() override;

    // Whether the shared model has been installed.
    bool model_loaded() const { return _model_loaded; }
    std::optional<qint64> pending_id() const { return _lazy_pending_id; }

    // The text before the first " | Stock:".
    static QString without_stock_tail(const QString& text);
    static const QString STOCK_TAIL;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void install_lazy_model();
    void resolve_typed_text();
    void on_completion_picked(const QString& text);

    QPointer<QAbstractItemModel> _lazy_model;
    std::optional<qint64> _lazy_pending_id;
    bool _model_loaded = false;
};

// One further unit of the product form: its unit, how many base units one of it holds, and its rate.
class MultiUnitRowWidget : public QWidget {
    Q_OBJECT
public:
    MultiUnitRowWidget(const std::vector<Unit>& units, const QString& base_unit_name = QString(),
                       QWidget* parent = nullptr);

    MUIComboBox* unit_combo = nullptr;
    QLabel* conversion_label = nullptr;
    QLineEdit* conversion_input = nullptr;
    QLabel* base_unit_label = nullptr;
    QLineEdit* rate_input = nullptr;
    QLabel* rate_hint = nullptr;
    QPushButton* remove_btn = nullptr;

    void update_helper_text();
    void update_base_unit(const QString& name);
    void calculate_rates(const QString& base_rate_text);
    void update_ex_gst(double tax_pct);

signals:
    void removed(QWidget* row);
    void conversion_changed();
};

class ProductFormView : public QWidget {
    Q_OBJECT
public:
    explicit ProductFormView(QWidget* parent = nullptr);

    std::optional<User> current_user;
    qint64 company_id = 1;
    std::optional<qint64> current_product_id;
    std::vector<MultiUnitRowWidget*> multi_unit_rows;
    std::vector<Unit> units_list;
    std::vector<Category> categories_list;
    std::vector<ProductCompany> companies_list;
    std::vector<TaxRate> tax_rates_list;

    void load_lookups(std::optional<qint64> company_id = std::nullopt);
    void load_product(std::optional<qint64> product_id, std::optional<qint64> company_id = std::nullopt);
    void save_product();
    void show_error(const QString& message);

    MultiUnitRowWidget* add_multi_unit_row();
    void remove_multi_unit_row(QWidget* row);
    void recalculate_all_multi_unit_rates();
    void update_all_ex_gst();
    void on_base_unit_changed(const QString& text);
    void clear_form();
    // The id of the row the combo box shows: its current row when that row's text is the shown text,
    // else the first row whose text equals it; null when no row matches.
    static std::optional<qint64> get_combo_data(QComboBox* combo);
    // The (id, pct) of the GST choice.
    std::pair<std::optional<qint64>, double> gst_choice() const;
    bool warehouse_shown() const { return warehouse_enabled; }

    // Widgets, public for the workspace's focus handling and for tests.
    QLabel* title_label = nullptr;
    QPushButton* back_btn = nullptr;
    QLineEdit* name_input = nullptr;
    QLineEdit* code_input = nullptr;
    MUIComboBox* base_unit_combo = nullptr;
    QLineEdit* sale_rate_input = nullptr;
    QLabel* sale_hint = nullptr;
    MUIComboBox* category_combo = nullptr;
    QLineEdit* purchase_rate_input = nullptr;
    QLabel* purchase_hint = nullptr;
    QLabel* warehouse_label = nullptr;
    MUIComboBox* warehouse_combo = nullptr;
    QLineEdit* mrp_input = nullptr;
    QLineEdit* hsn_input = nullptr;
    MUIComboBox* company_combo = nullptr;
    QComboBox* tax_combo = nullptr;
    QLineEdit* opening_stock_input = nullptr;
    QLabel* opening_unit_label = nullptr;
    QPushButton* add_unit_btn = nullptr;
    QVBoxLayout* units_layout = nullptr;
    QLabel* error_label = nullptr;
    QPushButton* cancel_btn = nullptr;
    QPushButton* save_btn = nullptr;

signals:
    void save_success();
    void cancelled();

private:
    void connect_row(MultiUnitRowWidget* row);
    bool warehouse_enabled = false;
};

}  // namespace orva::views
