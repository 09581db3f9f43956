// The shared base of the sales-side document forms (sales invoice, sales order, note by products,
// purchase forms): the header card the form fills, the rows area with its column headers, adding and
// removing rows, the keyboard walk through rows and footer, drag reorder, the docked totals card and
// Apply Schemes. A form is written as its differences: its header fields, its rows, load and save.
#pragma once
#include "core/db/models.h"
#include "core/sales/document_lookups.h"
#include "core/sales/line_math.h"
#include "views/widgets/document_line_row.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class QDateEdit;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStandardItemModel;
class QVBoxLayout;

namespace orva::views {

class DocumentFormBase : public QWidget, public LineRowOwner {
    Q_OBJECT
public:
    explicit DocumentFormBase(QWidget* parent = nullptr);

    qint64 company_id = 1;
    std::optional<User> current_user;
    std::shared_ptr<const std::vector<Product>> products_list = std::make_shared<const std::vector<Product>>();
    QList<DocumentLineRow*> line_rows;
    bool warehouse_enabled = false;
    bool show_stock_column = false;
    bool batch_system_enabled = true;
    bool _schemes_enabled_cache = false;
    QHash<qint64, QString> product_stock_map;
    QStandardItemModel* _shared_product_model = nullptr;
    // What the product model was built from; the same masters and stock texts at the next opening keep it.
    QString _product_model_stamp;
    QHash<qint64, QString> _product_display_map;
    QHash<qint64, Unit> _unit_cache;
    QHash<qint64, sales::FurtherUnits> _mu_cache;
    std::vector<std::pair<qint64, QString>> _warehouse_cache;
    bool _batch_loading = false;
    DocumentLineRow* _drag_row = nullptr;
    int _drag_target_index = -1;

    QPushButton* back_btn = nullptr;
    QLabel* title_label = nullptr;
    QFrame* header_card = nullptr;
    QPushButton* add_btn = nullptr;
    QScrollArea* rows_scroll = nullptr;
    QVBoxLayout* rows_layout = nullptr;
    QLineEdit* mdisc_input = nullptr;
    QLineEdit* prev_input = nullptr;
    QLineEdit* charges_input = nullptr;
    QLineEdit* paid_input = nullptr;
    // The four footer amounts with their captions; a form without them hides it.
    QWidget* footer_amounts = nullptr;
    QLabel* subtotal_lbl = nullptr;
    QLabel* grand_total_lbl = nullptr;
    QPushButton* apply_schemes_btn = nullptr;
    QPushButton* cancel_btn = nullptr;
    QPushButton* save_btn = nullptr;
    QLabel* product_header = nullptr;
    QLabel* batch_header = nullptr;
    QLabel* stock_header = nullptr;
    QLabel* warehouse_header = nullptr;
    QLabel* scheme_pct_header = nullptr;
    QLabel* scheme_flat_header = nullptr;

    // With batches on the stock column stays hidden; the product texts still carry the stock.
    bool effective_stock_column() const { return show_stock_column && !batch_system_enabled; }

    // Rereads the company's settings and masters; the lookups of one session and two bulk stock calls.
    void load_lookups(std::optional<qint64> company = std::nullopt);
    DocumentLineRow* add_item_row();
    void remove_item_row(QWidget* row);
    void clear_rows();
    // Fills a row with a stored line: product, unit and warehouse chosen by id, the three numbers
    // written in the given form, the total updated. Call while `_batch_loading` (or the row's own
    // loading flag) is set, so the row neither defaults its rate nor offers batches.
    void fill_stored_row(DocumentLineRow* row, qint64 product_id, qint64 unit_id, std::optional<qint64> warehouse_id,
                         double quantity, double rate, double discount, QString (*number_text)(double));

    void on_row_tab_out(QWidget* row);
    void focus_footer(QWidget* row);
    // Where Tab from an empty last row lands; a form without footer amounts names its own field.
    virtual void _focus_mdisc();
    void on_row_navigate_vertical(QWidget* row, QWidget* field, int direction);
    void _scroll_to_row(QWidget* row);

    bool _is_intra_state() const;
    // A form whose totals are not the invoice's (notes) gives its own.
    virtual void recalculate_totals();
    double _get_raw_subtotal() const;
    void _apply_schemes();
    void _update_scheme_ui_visibility();
    sales::FooterTexts footer_texts() const;

    // LineRowOwner
    qint64 owner_company_id() const override { return company_id; }
    bool owner_loading() const override { return _batch_loading; }
    bool owner_batches_enabled() const override { return batch_system_enabled; }
    std::optional<qint64> owner_customer_id() const override { return selected_party_id(); }
    std::optional<QString> owner_stock_text(qint64 product_id) const override;
    void begin_row_drag(DocumentLineRow* row) override;
    bool row_drag_active() const override { return _drag_row != nullptr; }
    void _update_row_drag(const QPoint& global_pos) override;
    void _finish_row_drag() override;

signals:
    void save_success();
    void cancelled();

protected:
    // The form's own row kind, built with the form's caches inside rows_parent().
    virtual DocumentLineRow* create_row() = 0;
    // Where rows are built: a row built elsewhere and moved in is styled again as a whole.
    QWidget* rows_parent() const;
    // The chosen party; its state decides the tax split and its type the schemes.
    virtual std::optional<qint64> selected_party_id() const = 0;
    virtual std::optional<qint64> party_type_for_schemes() const;
    // Purchase forms match schemes without a customer type.
    virtual bool ignore_customer_type() const { return false; }
    // After the lookups were read: the form fills its party box from them.
    virtual void lookups_loaded(const sales::DocumentLookups& lookups) { Q_UNUSED(lookups); }
    // The settings and masters the form reads at each load; a purchase form reads suppliers instead
    // of customers and no stock texts.
    virtual sales::DocumentLookups read_lookups();
    // Whether a line of this party is taxed within the state; sales forms compare state codes.
    virtual bool party_intra_state(std::optional<qint64> party) const;
    // The two totals texts under the lines; a form with other footer fields (a typed TCS) words them.
    virtual std::pair<QString, QString> totals_texts(const std::vector<sales::LineMoney>& lines, bool intra_state) const;
    // What Apply Schemes says without a party and when nothing matched; `applied` is shown, when set,
    // after schemes were applied.
    struct SchemeMessages {
        QString no_party_title = QStringLiteral("No Customer");
        QString no_party = QStringLiteral("Please select a customer first.");
        QString no_match = QStringLiteral("No active schemes match the current products, customer type, or invoice value.");
        QString applied;
    };
    virtual SchemeMessages scheme_messages() const { return {}; }
    // A header field under its caption in the header grid's `column`; a date field of the header.
    void add_header_field(int column, const QString& caption, QWidget* field);
    QDateEdit* header_date_field();
    // Tab in the header's last input goes on to the first row's product; true when it was that key.
    bool tab_into_rows(QObject* watched, QEvent* event, QWidget* last_header_input);
    // A stored line as a new row, while the form is loading: its product chosen without offering
    // anything, then its unit, warehouse and the stored figures as plain decimal text.
    DocumentLineRow* add_stored_row(qint64 product_id, qint64 unit_id, std::optional<qint64> warehouse_id,
                                    const sales::LineMoney& figures);
    // Held while a stored document's lines are filled: the rows neither default rates nor offer
    // batches (the loading flag), and they are shown together at the end rather than one by one.
    class FillingStoredLines {
    public:
        explicit FillingStoredLines(DocumentFormBase& form);
        ~FillingStoredLines();
        FillingStoredLines(const FillingStoredLines&) = delete;
        FillingStoredLines& operator=(const FillingStoredLines&) = delete;

    private:
        DocumentFormBase& form_;
        bool rows_shown_;
    };
    // Adds a footer amount at `column` (later ones move right), recalculating as it is typed.
    QLineEdit* insert_footer_field(int column, const QString& caption);
    RowCaches row_caches();
    // A form calls this first in its destructor: while the widgets go, a field losing the focus may
    // still signal, and the form's own half is gone by then.
    void detach_children();
    // Connects a row built by create_row() to the form.
    void wire_row(DocumentLineRow* row);
    // What the form sets on every row it shows, built for it or kept from an earlier document.
    virtual void ready_row(DocumentLineRow* row) { Q_UNUSED(row); }
    // What rows are built for beyond the masters: the switches and warehouses. A row kept from an
    // earlier document serves again only under the same.
    virtual QString row_arrangement() const;

    // False: the product boxes list no stock figures, whatever the settings say.
    virtual bool lists_stock() const { return true; }

    // The form's header fields go into this grid, label over field per column.
    QGridLayout* header_fields = nullptr;
    // The docked strip under the rows: totals card, then the buttons; a form may insert lines between.
    QVBoxLayout* dock_layout = nullptr;
    // The column header line over the rows, and the footer amounts, caption over field per column.
    QHBoxLayout* column_headers = nullptr;
    QGridLayout* footer_fields = nullptr;

    // The column headers and the rows, scrolled sideways on their own when their columns do not fit,
    // so the page itself never is.
    QScrollArea* lines_area = nullptr;
    // The headers over the rows' second-line fields (see DocumentLineRow::set_two_lines); a form adds
    // the headers of its row kind's own.
    QList<QWidget*> second_line_headers;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* build_page_body();
    void build_title_line();
    void build_header_card();
    void build_products_line();
    void build_column_headers();
    void build_line_grid();
    QScrollArea* build_rows_area();
    QFrame* build_dock();
    QFrame* build_totals_card(QWidget* dock);
    QHBoxLayout* build_buttons(QWidget* dock);
    void connect_controls();
    void show_column_switches();
    // A kept row started over as a new line, when one serves; rows let go of are kept hidden for that.
    DocumentLineRow* take_spare_row();
    void keep_spare_rows(const QList<DocumentLineRow*>& rows);
    void drop_spare_rows();
    void clear_drag_marks();
    // The product column gives up width (down to a least one) before the rows need to scroll sideways,
    // and the rows go on two lines when one is too narrow for them even so; the line grid's height
    // follows its rows.
    void fit_line_grid();
    // The width the headers need on one line with the product column `product` wide.
    int one_line_width(int product) const;
    void set_two_line_rows(bool two);
    QWidget* lines_ = nullptr;
    QHBoxLayout* second_headers_ = nullptr;
    QList<QWidget*> header_order_;
    bool two_line_rows_ = false;
    int product_full_ = 0;
    // The scrolled page above the dock and its layout, while the constructor builds them.
    QWidget* page_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QList<DocumentLineRow*> spare_rows_;
};

}  // namespace orva::views
