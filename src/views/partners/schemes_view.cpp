/*
 * Lets a user keep a company's discount schemes: one dialog edits a single scheme and one list
 * page shows them all, while reading, writing and cloud transfer are left to functions in
 * `partners`. The dialog is filled first with choices and then with a stored scheme, and on saving
 * it gathers its widgets into one `SchemeInput`. The page keeps the rows it last fetched in
 * `rows_`, in table order, and colours the table from them, so painting has to follow a load. An
 * upload is planned on the calling thread and sent by a worker; `upload_worker_` is non-null just
 * while one is pending and keeps a second from starting.
 */
#include "views/partners/schemes_view.h"

#include "core/access/user_permission.h"
#include "core/common/clock.h"
#include "core/db/database.h"
#include "views/partners/partner_download_dialog.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"
#include "views/widgets/clickable_date_edit.h"
#include "views/widgets/paged_list_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orva::views {

namespace {

// The key under which the permission checks below ask for create, upload, download and delete; the
// page's setup is given the same key.
const QString MODULE = QStringLiteral("schemes");
const QColor CLOUD_GREEN(0x1a, 0x6e, 0x38);
// Zero-based positions in the column list passed by the page's constructor and in the cells built
// by `fetch_rows`. A column added or moved there has to be followed here, or `paint_rows` colours
// the wrong cells.
constexpr int STATUS_COLUMN = 1, EXPIRY_COLUMN = 6, DATA_COLUMNS = 7;

QLabel* section(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13px; margin-top: 6px;"));
    return label;
}

}  // namespace

// ---- dialog

SchemeDialog::SchemeDialog(std::optional<qint64> scheme_id, qint64 company_id, QWidget* parent,
                           const std::optional<User>& user)
    : QDialog(parent), scheme_id_(scheme_id), company_id_(company_id), user_(user) {
    setWindowTitle(scheme_id ? QStringLiteral("Edit Scheme") : QStringLiteral("New Scheme"));
    setModal(true);
    setMinimumSize(560, 640);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(6);
    // The order sets the layout from top to bottom, and the steps after these use the widgets made
    // here, so `fill_choices`, `apply_discount_type` and `wire_signals` cannot move ahead of them.
    build_general_section(layout);
    build_applicability_section(layout);
    build_products_section(layout);
    build_discount_section(layout);
    build_validity_section(layout);
    build_buttons(layout);
    fill_choices();
    // The percentage button was checked before any signal was connected, so the suffix and range
    // have to be set once by hand.
    apply_discount_type();
    wire_signals();
    // Comes last because it needs the filled combos and product list to select from, and the
    // connected signals to carry its ticks into `ticked_` and to enable the expiry field.
    if (scheme_id_) load_data();
}

void SchemeDialog::build_general_section(QVBoxLayout* layout) {
    layout->addWidget(section(QStringLiteral("General"), this));
    layout->addWidget(form_label(QStringLiteral("Scheme Name *"), this));
    name_input = new QLineEdit(this);
    name_input->setPlaceholderText(QStringLiteral("e.g. Monsoon Sale, Bulk Discount …"));
    layout->addWidget(name_input);
    active_check = new QCheckBox(QStringLiteral("Active"), this);
    active_check->setChecked(true);
    layout->addWidget(active_check);
    // Stays hidden, taking no room, until `save_data` has an error text to show.
    error_label = new QLabel(this);
    error_label->setObjectName(QStringLiteral("error_label"));
    error_label->setWordWrap(true);
    error_label->hide();
    layout->addWidget(error_label);
}

// The product category, customer type and least invoice value the scheme is held to.
void SchemeDialog::build_applicability_section(QVBoxLayout* layout) {
    layout->addWidget(section(QStringLiteral("Applicability  (leave blank = applies to all)"), this));
    auto* combos = new QHBoxLayout;
    category_combo = new QComboBox(this);
    customer_type_combo = new QComboBox(this);
    // The first entry of both combos carries no data. `save_data` reads that as no restriction,
    // and `load_data` falls back to it as index 0.
    category_combo->addItem(QStringLiteral("— Any Category —"));
    customer_type_combo->addItem(QStringLiteral("— Any Type —"));
    auto* left = new QVBoxLayout;
    left->addWidget(form_label(QStringLiteral("Product Category"), this));
    left->addWidget(category_combo);
    auto* right = new QVBoxLayout;
    right->addWidget(form_label(QStringLiteral("Customer Type"), this));
    right->addWidget(customer_type_combo);
    combos->addLayout(left);
    combos->addLayout(right);
    layout->addLayout(combos);
    layout->addWidget(form_label(QStringLiteral("Min. Invoice Value (₹)"), this));
    min_value_input = new QDoubleSpinBox(this);
    min_value_input->setRange(0, 9999999);
    min_value_input->setDecimals(2);
    min_value_input->setSingleStep(100);
    // A spin box shows this text in place of the number when it stands at its minimum, here 0.
    min_value_input->setSpecialValueText(QStringLiteral("No minimum"));
    layout->addWidget(min_value_input);
}

// The product filter with Select All and Clear over the list of products to tick.
void SchemeDialog::build_products_section(QVBoxLayout* layout) {
    layout->addWidget(section(QStringLiteral("Products  (tick specific products, or leave all unticked = all products)"), this));
    auto* filter_row = new QHBoxLayout;
    product_filter = new QLineEdit(this);
    product_filter->setPlaceholderText(QStringLiteral("Search products…"));
    select_all_btn = new QPushButton(QStringLiteral("Select All"), this);
    clear_btn = new QPushButton(QStringLiteral("Clear"), this);
    // In a dialog, an auto-default button that has the focus is pressed by Enter. Turning that off
    // keeps Enter from changing the ticks.
    for (QPushButton* b : {select_all_btn, clear_btn}) b->setAutoDefault(false);
    filter_row->addWidget(product_filter, 1);
    filter_row->addWidget(select_all_btn);
    filter_row->addWidget(clear_btn);
    layout->addLayout(filter_row);
    product_list = new QListWidget(this);
    product_list->setMinimumHeight(140);
    layout->addWidget(product_list, 1);
}

void SchemeDialog::build_discount_section(QVBoxLayout* layout) {
    layout->addWidget(section(QStringLiteral("Discount"), this));
    auto* type_row = new QHBoxLayout;
    type_row->addWidget(form_label(QStringLiteral("Discount Type"), this));
    percentage_radio = new QRadioButton(QStringLiteral("Percentage (%)"), this);
    flat_radio = new QRadioButton(QStringLiteral("Flat Amount (₹)"), this);
    // The group keeps exactly one of the two checked once a choice is made, so each switch toggles
    // the percentage button as well and one connection to it is enough.
    auto* group = new QButtonGroup(this);
    group->addButton(percentage_radio);
    group->addButton(flat_radio);
    percentage_radio->setChecked(true);
    type_row->addWidget(percentage_radio);
    type_row->addWidget(flat_radio);
    type_row->addStretch();
    layout->addLayout(type_row);
    layout->addWidget(form_label(QStringLiteral("Discount Value *"), this));
    value_input = new QDoubleSpinBox(this);
    value_input->setDecimals(2);
    value_input->setSingleStep(1);
    layout->addWidget(value_input);
}

void SchemeDialog::build_validity_section(QVBoxLayout* layout) {
    layout->addWidget(section(QStringLiteral("Validity"), this));
    auto* validity = new QHBoxLayout;
    no_expiry_check = new QCheckBox(QStringLiteral("No Expiry Date"), this);
    no_expiry_check->setChecked(true);
    // Only a proposal, 30 days ahead, for when the user removes the "No Expiry Date" tick; while
    // that tick is set, `save_data` ignores this field.
    expiry_input = new QDateEdit(clock::today().addDays(30), this);
    bound_dates(expiry_input);
    expiry_input->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    expiry_input->setCalendarPopup(true);
    // Matches the ticked box by hand, since the connection that links the two is made later, in
    // `wire_signals`.
    expiry_input->setEnabled(false);
    validity->addWidget(no_expiry_check);
    validity->addWidget(expiry_input, 1);
    layout->addLayout(validity);
}

void SchemeDialog::build_buttons(QVBoxLayout* layout) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_btn = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_btn->setObjectName(QStringLiteral("secondary_btn"));
    cancel_btn->setAutoDefault(false);
    save_btn = new QPushButton(QStringLiteral("Save Scheme"), this);
    save_btn->setObjectName(QStringLiteral("primary_btn"));
    // Enter in a text field therefore saves, while Cancel has to be chosen on purpose.
    save_btn->setDefault(true);
    buttons->addWidget(cancel_btn);
    buttons->addWidget(save_btn);
    layout->addLayout(buttons);
}

// The company's categories, customer types and products, each product an unticked entry.
void SchemeDialog::fill_choices() {
    partners::SchemeChoices choices;
    // If the read fails, `choices` stays empty: the combos then offer only their first entry and
    // the product list has no rows.
    run_guarded(this, [&] { choices = partners::scheme_choices(company_id_); });
    for (const auto& c : choices.categories) category_combo->addItem(c.name, qlonglong(c.id));
    for (const auto& t : choices.customer_types) customer_type_combo->addItem(t.name, qlonglong(t.id));
    for (const auto& p : choices.products) {
        // Passing the list to the constructor appends the item and gives the list its ownership.
        // The text joins name and code, so the product search finds either one.
        auto* item = new QListWidgetItem(p.name + QStringLiteral("  (") + p.code + QLatin1Char(')'), product_list);
        item->setData(Qt::UserRole, qlonglong(p.id));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows a check box only once it has a check state. `itemChanged` is not connected
        // yet, so this does not run `on_item_changed`.
        item->setCheckState(Qt::Unchecked);
    }
}

void SchemeDialog::wire_signals() {
    connect(percentage_radio, &QRadioButton::toggled, this, &SchemeDialog::apply_discount_type);
    connect(no_expiry_check, &QCheckBox::toggled, this, [this](bool on) { expiry_input->setEnabled(!on); });
    connect(product_filter, &QLineEdit::textChanged, this, &SchemeDialog::filter_products);
    connect(select_all_btn, &QPushButton::clicked, this, [this] { tick_shown(true); });
    connect(clear_btn, &QPushButton::clicked, this, [this] { tick_shown(false); });
    connect(product_list, &QListWidget::itemChanged, this, &SchemeDialog::on_item_changed);
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_btn, &QPushButton::clicked, this, &SchemeDialog::save_data);
}

// Sets the unit and the limits together. `setRange` also pulls the current value inside the new
// limits: a flat 250 becomes 100 on a switch to percentage, and stays 100 on switching back.
void SchemeDialog::apply_discount_type() {
    if (flat_radio->isChecked()) {
        value_input->setSuffix(QStringLiteral(" ₹"));
        value_input->setRange(0, 99999);
    } else {
        value_input->setSuffix(QStringLiteral(" %"));
        value_input->setRange(0, 100);
    }
}

// Hides the entries that do not match instead of removing them, so their ticks survive a search.
// An empty text shows every entry again, and case is ignored.
void SchemeDialog::filter_products(const QString& text) {
    for (int i = 0; i < product_list->count(); ++i) {
        QListWidgetItem* item = product_list->item(i);
        item->setHidden(!text.isEmpty() && !item->text().contains(text, Qt::CaseInsensitive));
    }
}

// Works on the entries the filter leaves visible: with 3 of 50 products shown, Select All ticks
// those 3 and leaves the other 47 as they were. Each change of state reaches `ticked_` through
// `on_item_changed`.
void SchemeDialog::tick_shown(bool on) {
    for (int i = 0; i < product_list->count(); ++i)
        if (QListWidgetItem* item = product_list->item(i); !item->isHidden())
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Keeps `ticked_` equal to the check boxes, whether the user, `tick_shown` or `load_data` changed
// them. The signal reports other changes to an item too, so the state is read afresh; inserting or
// removing an id twice does no harm in a set.
void SchemeDialog::on_item_changed(QListWidgetItem* item) {
    const qint64 id = item->data(Qt::UserRole).toLongLong();
    if (item->checkState() == Qt::Checked) ticked_.insert(id);
    else ticked_.remove(id);
}

void SchemeDialog::load_data() {
    std::optional<partners::SchemeInput> in;
    // Two cases end here with the widgets left as they were: the guarded call failed, or it gave
    // no scheme.
    if (!run_guarded(this, [&] { in = partners::load_scheme(company_id_, *scheme_id_); }) || !in) return;
    name_input->setText(in->name);
    active_check->setChecked(in->is_active);
    min_value_input->setValue(in->min_invoice_value);
    (in->discount_type == QLatin1String("flat") ? flat_radio : percentage_radio)->setChecked(true);
    // The range has to be right before the value is set: a flat 500 put in under the percentage
    // range of 0 to 100 would be cut to 100. The toggle signal does not cover every case, as it
    // stays silent when the type is already the checked one.
    apply_discount_type();
    value_input->setValue(in->discount_value);
    // Picks the entry holding the id. No id, or an id that is not in the box (`findData` gives
    // -1), ends at index 0, the "any" entry.
    auto select = [](QComboBox* box, const Id& id) {
        const int index = id ? box->findData(qlonglong(*id)) : -1;
        box->setCurrentIndex(index > 0 ? index : 0);
    };
    select(category_combo, in->category_id);
    select(customer_type_combo, in->customer_type_id);
    for (int i = 0; i < product_list->count(); ++i) {
        QListWidgetItem* item = product_list->item(i);
        // Setting the state fires `itemChanged`, which is what fills `ticked_`; nothing is
        // inserted here directly.
        if (in->product_ids.contains(item->data(Qt::UserRole).toLongLong())) item->setCheckState(Qt::Checked);
    }
    // An invalid date means the scheme never expires. Removing the tick enables the date field
    // through the connected signal, and without a stored date the field keeps its proposed one.
    no_expiry_check->setChecked(!in->expiry_date.isValid());
    if (in->expiry_date.isValid()) expiry_input->setDate(in->expiry_date);
}

// Checks nothing itself: the input goes to `save_scheme` as entered, and the dialog closes only
// when that returns no error text. `in.id` is empty for a new scheme.
void SchemeDialog::save_data() {
    partners::SchemeInput in;
    in.id = scheme_id_;
    in.name = name_input->text();
    in.discount_type = flat_radio->isChecked() ? QStringLiteral("flat") : QStringLiteral("percentage");
    in.discount_value = value_input->value();
    // The reverse of `select` in `load_data`: the first entry has no data, so its `currentData` is
    // invalid and gives an empty id.
    auto id_of = [](QComboBox* box) -> Id {
        const QVariant v = box->currentData();
        return v.isValid() ? Id{v.toLongLong()} : Id{};
    };
    in.category_id = id_of(category_combo);
    in.customer_type_id = id_of(customer_type_combo);
    in.min_invoice_value = min_value_input->value();
    in.is_active = active_check->isChecked();
    // Every ticked product, in list order, hidden ones included.
    for (int i = 0; i < product_list->count(); ++i) {
        const qint64 id = product_list->item(i)->data(Qt::UserRole).toLongLong();
        if (ticked_.contains(id)) in.product_ids << id;
    }
    // An invalid `QDate` is how "no expiry" is stored, the same sign `load_data` tests for.
    in.expiry_date = no_expiry_check->isChecked() ? QDate() : expiry_input->date();
    partners::SaveOutcome outcome;
    // A failed call leaves the dialog open with the input intact. An error returned in `outcome`
    // does so too, but is shown in the dialog's own label.
    if (!run_guarded(this, [&] { outcome = partners::save_scheme(company_id_, in, user_); })) return;
    if (outcome.error.isEmpty()) accept();
    else show_error(error_label, outcome.error);
}

// ---- page

SchemesView::SchemesView(QWidget* parent)
    : MasterListPage(
          [] {
              // This runs to make the base class's argument, before the page exists, so it can use
              // no member. The order of the columns has to match the cells in `fetch_rows` and the
              // column constants at the top.
              auto centred = Qt::AlignCenter;
              Setup setup = setup_of(MODULE, QStringLiteral("Scheme Master"), QStringLiteral("+ New Scheme"),
                                     QStringLiteral("Search schemes…"),
                                     {{QStringLiteral("Scheme Name")},
                                      {QStringLiteral("Status"), QHeaderView::ResizeToContents, 0, centred},
                                      {QStringLiteral("Category"), QHeaderView::ResizeToContents},
                                      {QStringLiteral("Customer Type"), QHeaderView::ResizeToContents},
                                      {QStringLiteral("Min. Value"), QHeaderView::ResizeToContents, 0, centred},
                                      {QStringLiteral("Discount"), QHeaderView::ResizeToContents, 0, centred},
                                      {QStringLiteral("Expiry"), QHeaderView::ResizeToContents, 0, centred}});
              setup.whole_row_selection = true;
              return setup;
          }(),
          parent) {
    upload_btn = new QPushButton(state_icon(QStringLiteral("fa5s.cloud-upload-alt"), CLOUD_GREEN, 14),
                                 QStringLiteral(" Upload"), this);
    download_btn = new QPushButton(state_icon(QStringLiteral("fa5s.cloud-download-alt"), CLOUD_GREEN, 14),
                                   QStringLiteral(" Download"), this);
    for (QPushButton* b : {upload_btn, download_btn}) {
        b->setObjectName(QStringLiteral("secondary_btn"));
        // The index of the add button is looked up anew each time and the button goes in just
        // before it, which gives the order Upload, Download, New Scheme.
        title_row()->insertWidget(title_row()->indexOf(add_btn), b);
    }
    upload_timer_ = new QTimer(this);
    // A step of 30 degrees every 60 ms makes 12 steps to a turn, so the icon goes round in about
    // 0.72 seconds.
    upload_timer_->setInterval(60);
    connect(upload_timer_, &QTimer::timeout, this, [this] {
        upload_angle_ = (upload_angle_ + 30) % 360;
        upload_btn->setIcon(rotated_fa_icon(QStringLiteral("fa5s.sync"), CLOUD_GREEN, 14, upload_angle_));
    });
    connect(upload_btn, &QPushButton::clicked, this, &SchemesView::upload_schemes_to_cloud);
    connect(download_btn, &QPushButton::clicked, this, &SchemesView::open_download_dialog);
    // The base reloads on every keystroke; the colours follow each reload.
    connect(search_input, &QLineEdit::textChanged, this, [this] { paint_rows(); });
    // The first load belongs in this body: `fetch_rows` is overridden in this class, and a virtual
    // call made from the base constructor would not reach it.
    load_schemes(1);
}

// Cuts the connection first, so no result is delivered to a page being torn down, then blocks
// until the worker ends. The worker is a child of the page and would otherwise be destroyed while
// still running.
SchemesView::~SchemesView() {
    if (upload_worker_) {
        upload_worker_->disconnect(this);
        upload_worker_->wait();
    }
}

void SchemesView::set_user(const std::optional<User>& user) {
    MasterListPage::set_user(user);
    apply_permissions();
}

// Sets the three buttons from the current user's rights. Upload also needs no worker to be
// pending, so a reload or a change of user during an upload does not enable it again.
void SchemesView::apply_permissions() {
    add_btn->setEnabled(UserPermission::can(current_user, MODULE, QStringLiteral("create")));
    upload_btn->setEnabled(!upload_worker_ && UserPermission::can(current_user, MODULE, QStringLiteral("upload")));
    download_btn->setEnabled(UserPermission::can(current_user, MODULE, QStringLiteral("download")));
}

// `load` has to come first, since painting reads the rows it fetched and the cells it filled.
void SchemesView::load_schemes(std::optional<qint64> company) {
    load(company);
    apply_permissions();
    paint_rows();
}

// Besides returning the cells, this keeps the fetched schemes in `rows_` for `paint_rows` and
// `delete_record`. One row is pushed for each entry in the same order, so table row r belongs to
// `rows_[r]`; skipping or sorting rows here would break that.
std::vector<MasterListPage::Row> SchemesView::fetch_rows(qint64 company, const QString& search) {
    rows_ = partners::list_schemes(company, search);
    const QDate today = clock::today();
    std::vector<Row> out;
    for (const partners::SchemeRow& r : rows_) {
        const Scheme& sc = r.scheme;
        QString expiry;
        switch (partners::expiry_state(sc.expiry_date, today)) {
        case partners::ExpiryState::Never:
            expiry = QStringLiteral("— Never —");
            break;
        case partners::ExpiryState::Expired:
            expiry = QStringLiteral("⚠ ") + sc.expiry_date.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral("  Expired");
            break;
        // Covers a date that is near as well as one further off: both show the plain date, and
        // only `paint_rows` tells them apart, by colour.
        default:
            expiry = sc.expiry_date.toString(QStringLiteral("dd-MM-yyyy"));
        }
        // The id is read without a check, so every listed scheme has to carry one.
        out.push_back({*sc.id,
                       {sc.name, sc.is_active ? QStringLiteral("Active") : QStringLiteral("Inactive"),
                        r.category.isEmpty() ? QStringLiteral("—") : r.category,
                        r.customer_type.isEmpty() ? QStringLiteral("—") : r.customer_type,
                        partners::min_value_text(sc.min_invoice_value),
                        partners::discount_text(sc.discount_type, sc.discount_value), expiry}});
    }
    return out;
}

// Colours the table by pairing row r with `rows_[r]`. The loop stops at the shorter of the two, so
// a table with more rows than `rows_` is not read past its end.
void SchemesView::paint_rows() {
    const QDate today = clock::today();
    for (int r = 0; r < table->rowCount() && r < int(rows_.size()); ++r) {
        const Scheme& sc = rows_[size_t(r)].scheme;
        if (QTableWidgetItem* status = table->item(r, STATUS_COLUMN))
            status->setForeground(sc.is_active ? QColor(0x00, 0x55, 0x00) : QColor(0x88, 0x00, 0x00));
        QTableWidgetItem* expiry = table->item(r, EXPIRY_COLUMN);
        if (!expiry) continue;
        switch (partners::expiry_state(sc.expiry_date, today)) {
        case partners::ExpiryState::Expired: {
            expiry->setForeground(QColor(0xb9, 0x1c, 0x1c));
            // `font()` returns a copy, so the strike-out takes effect only once the font is set
            // back on the item.
            QFont font = expiry->font();
            font.setStrikeOut(true);
            expiry->setFont(font);
            // An expired scheme has its whole row tinted, columns 0 to 6, whereas one that expires
            // soon only has its date coloured.
            for (int c = 0; c < DATA_COLUMNS; ++c)
                if (QTableWidgetItem* cell = table->item(r, c)) cell->setBackground(QColor(0xff, 0xf0, 0xf0));
            break;
        }
        case partners::ExpiryState::Soon:
            expiry->setForeground(QColor(0xb4, 0x53, 0x09));
            break;
        default:
            break;
        }
    }
}

// Without an id the dialog starts blank for a new scheme; with one, its constructor loads that
// scheme.
QDialog* SchemesView::make_dialog(std::optional<qint64> id) { return new SchemeDialog(id, page_company(), this, current_user); }

bool SchemesView::delete_record(qint64 id) {
    QString name;
    // Takes the name for the question from the rows last fetched. An id not among them leaves the
    // name empty, but the question is still asked.
    for (const auto& r : rows_)
        if (r.scheme.id == id) name = r.scheme.name;
    if (!dialogs::question(this, QStringLiteral("Delete Scheme"),
                           QStringLiteral("Delete scheme \"%1\"?\nThis cannot be undone.").arg(name)))
        return false;
    // `apply_permissions` sets no delete button, so the right is checked here, after the user
    // confirms and just before the deletion. False tells the caller that nothing was deleted.
    if (!UserPermission::can(current_user, MODULE, QStringLiteral("delete"))) return false;
    return partners::delete_scheme(page_company(), id, current_user);
}

// Colours and buttons are brought up to date before the signal goes out, so its receivers find the
// page in its final state.
void SchemesView::announce_change() {
    paint_rows();
    apply_permissions();
    emit schemes_changed();
}

void SchemesView::upload_schemes_to_cloud() {
    // Leaves a pending upload alone; `on_upload_result` clears the pointer and so allows the next
    // one.
    if (upload_worker_) return;
    partners::SchemeUploadPlan plan;
    // The plan is built here, before the worker starts, from the company alone. The page's search
    // text is not passed on, so a filtered list does not narrow the upload.
    if (!run_guarded(this, [&] { plan = partners::scheme_upload_plan(page_company()); })) return;
    if (plan.company_code.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Upload Failed"),
                         QStringLiteral("Company code not found. Please register your company first in Settings."));
        return;
    }
    if (plan.entries.isEmpty()) {
        dialogs::information(this, QStringLiteral("Upload"), QStringLiteral("No schemes to upload."));
        return;
    }
    upload_btn->setEnabled(false);
    upload_btn->setText(QStringLiteral(" Uploading..."));
    upload_angle_ = 0;
    upload_timer_->start();
    // The lambda holds its own copy of the plan, because this method returns while the worker is
    // still sending. The outcome is packed into a map, as the signal carries one `QVariant`;
    // `on_upload_result` reads the same three keys.
    upload_worker_ = new orva::_CloudWorker(
        [plan] {
            const partners::SchemeUploadOutcome o = partners::send_scheme_upload(plan);
            return QVariant(QVariantMap{{QStringLiteral("error"), o.error},
                                        {QStringLiteral("uploaded"), o.uploaded},
                                        {QStringLiteral("errors"), o.errors}});
        },
        this);
    // Connected before the start, so that even a very quick result is not missed.
    connect(upload_worker_, &orva::_CloudWorker::result_ready, this, &SchemesView::on_upload_result);
    upload_worker_->start();
}

void SchemesView::on_upload_result(bool ok, const QVariant& result, const QString& error) {
    orva::_CloudWorker* worker = upload_worker_;
    // Cleared before anything else, so that `apply_permissions` below can enable the button and
    // `upload_running` reports the end.
    upload_worker_ = nullptr;
    if (worker) {
        // The result can arrive while the thread is still winding down, so it is waited for before
        // its object is given up. `deleteLater` puts the deletion off until control is back in the
        // event loop.
        worker->wait();
        worker->deleteLater();
    }
    // Stopped before the icon is restored; a later tick would put the turning one back.
    upload_timer_->stop();
    upload_btn->setText(QStringLiteral(" Upload"));
    upload_btn->setIcon(state_icon(QStringLiteral("fa5s.cloud-upload-alt"), CLOUD_GREEN, 14));
    apply_permissions();
    const QVariantMap r = result.toMap();
    // An upload can fail in two ways: the worker itself reports failure through `ok` and `error`,
    // or it ran through and the outcome carries an error text. Errors in the `errors` list do not
    // count as failure and are added to the success message.
    const QString failure = ok ? r.value(QStringLiteral("error")).toString() : error;
    if (!failure.isEmpty()) {
        dialogs::critical(this, QStringLiteral("Cloud Sync Error"), QStringLiteral("Failed to sync cloud schemes: ") + failure);
    } else {
        QString text = QStringLiteral("✅ Successfully uploaded/updated %1 scheme(s) to cloud.")
                           .arg(r.value(QStringLiteral("uploaded")).toInt());
        const QStringList errors = r.value(QStringLiteral("errors")).toStringList();
        // The count is the full one but at most ten texts are listed: 14 errors give "14 error(s)"
        // and the first 10 lines.
        if (!errors.isEmpty())
            text += QStringLiteral("\n\n⚠️ %1 error(s):\n").arg(errors.size()) + errors.mid(0, 10).join('\n');
        dialogs::information(this, QStringLiteral("Upload Complete"), text);
    }
    // Sent after success and failure alike, once the worker is cleared and the button restored. An
    // upload that ends before its worker starts, for want of a company code or of schemes, does
    // not send it.
    emit upload_finished();
}

void SchemesView::open_download_dialog() {
    auto* dialog = new DownloadSchemesDialog(page_company(), current_user, this);
    dialog->release_when_done();
    // Connected before the dialog runs, so that a completed download reloads and recolours the
    // list.
    connect(dialog, &PartnerDownloadDialog::download_complete, this, [this] { load_schemes(); });
    dialogs::exec(dialog);
}

}  // namespace orva::views
