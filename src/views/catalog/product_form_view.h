// The product form: one product with its further units.
#pragma once
#include "core/db/models.h"
#include "views/widgets/mui_combo_box.h"

#include <QComboBox>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

class QAbstractItemModel;
class QCompleter;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orva::views {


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
    // Every row's rate from the base sale rate: run when that rate changes, the one rate they derive from.
    void recalculate_all_multi_unit_rates();
    // One row's rate from the base sale rate: a new row, or a row whose conversion changed; the other
    // rows keep the rates the user set.
    void recalculate_multi_unit_rate(MultiUnitRowWidget* row);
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
    // The further-unit rows: a card as tall as its rows, at most kUnitsCardMaxHeight.
    static constexpr int kUnitsCardMaxHeight = 300;
    QFrame* units_card = nullptr;
    QScrollArea* units_scroll = nullptr;
    QVBoxLayout* units_layout = nullptr;
    QLabel* error_label = nullptr;
    QPushButton* cancel_btn = nullptr;
    QPushButton* save_btn = nullptr;

signals:
    void save_success();
    void cancelled();

private:
    // The steps that build the page, in the order its widgets are made (which is the Tab order).
    void build_header(QVBoxLayout* v, QWidget* body);
    void build_fields_card(QVBoxLayout* v, QWidget* body);
    void build_name_and_rate_fields(QGridLayout* grid, QWidget* card);
    void build_tax_and_stock_fields(QGridLayout* grid, QWidget* card);
    void build_units_section(QVBoxLayout* v, QWidget* body);
    void build_foot(QVBoxLayout* v, QWidget* body);
    void wire_signals();

    void select_stored_gst(const Product& product);
    void show_stored_units(const std::vector<ProductMultiUnit>& units);
    void place_row(MultiUnitRowWidget* row);
    void connect_row(MultiUnitRowWidget* row);
    bool warehouse_enabled = false;
};

}  // namespace orva::views
