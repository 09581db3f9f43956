/*
 * Fetches a company's salesman orders from the cloud, lists them by download state and search
 * text, and imports chosen ones into the local database. load_firebase_orders starts a
 * FirebaseLoaderThread; on_loaded sorts its result into orders, apply_filter narrows that to
 * shown_, and render_orders rebuilds the table from shown_. Table rows and shown_ share their
 * index, and bulk_download relies on it. Single and bulk downloads both go through
 * import_order_to_db and then load again, so the states on the page are worked out from newly
 * fetched orders.
 */
#include "views/partners/salesman_orders_view.h"
#include "views/widgets/column_fit.h"

#include "core/cloud/firebase_service.h"
#include "core/common/money.h"
#include "core/partners/salesman_orders.h"
#include "views/shell/dialogs.h"
#include "views/widgets/list_table.h"
#include "views/widgets/no_focus_delegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orva::views {
namespace {

// The fallback stands in only for a missing or null value. An empty string is returned as it is,
// so an empty customer name shows as blank and not as Unknown.
QString text_of(const QVariantMap& m, const char* key, const QString& absent = {}) {
    const QVariant v = m.value(QString::fromLatin1(key));
    return v.isValid() && !v.isNull() ? v.toString() : absent;
}
// A missing value or one that is not a number counts as 0, so an incomplete order still shows an
// amount in each money column.
double number_of(const QVariantMap& m, const char* key) { return m.value(QString::fromLatin1(key)).toDouble(); }
QString money(const QVariantMap& m, const char* key) { return fmt2(number_of(m, key)); }

// The item has no owner until setItem hands it to a table, which then deletes it.
QTableWidgetItem* cell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(align);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

}  // namespace

FirebaseLoaderThread::FirebaseLoaderThread(const QString& company_code, QObject* parent)
    : QThread(parent), company_code_(company_code) {}

// An empty error text marks success, so an empty list without an error means that there are no
// orders. Exceptions become the error text because one leaving run would end the program.
void FirebaseLoaderThread::run() {
    try {
        QVariantList out;
        // The maps are packed into a QVariantList, a type Qt can already queue between threads;
        // on_loaded unpacks them again.
        for (const QVariantMap& o : firebase::fetch_salesman_orders_from_firebase(company_code_)) out << o;
        emit result_ready(out, QString());
    } catch (const firebase::FirebaseError& e) {
        emit result_ready({}, e.message());
    } catch (const std::exception& e) {
        emit result_ready({}, QString::fromUtf8(e.what()));
    }
}

// Reads the order only while it is being built, so an open preview does not follow later changes
// to the list. The parts go into one layout, and the order of the calls is their order on screen.
SalesmanOrderPreviewDialog::SalesmanOrderPreviewDialog(const QVariantMap& o, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Preview Salesman Order: ") + text_of(o, "order_id"));
    resize(700, 500);
    auto* v = new QVBoxLayout(this);
    build_head(v, o);
    // An order without items gives an empty list here and so a table without rows.
    build_items_table(v, o.value(QStringLiteral("items")).toList());
    build_totals(v, o);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(close, 0, Qt::AlignRight);
}

// Customer, GSTIN, address, salesman, date and payment term, each caption beside its value.
void SalesmanOrderPreviewDialog::build_head(QVBoxLayout* v, const QVariantMap& o) {
    auto* head = new QGridLayout;
    const QVariant cid = o.value(QStringLiteral("customer_id"));
    // A timestamp of the form YYYY-MM-DDTHH:MM:SS has 19 characters, so the cut drops fractions
    // and any zone mark. The time is shown as it was sent, not converted to local time.
    const QString order_date = text_of(o, "order_date").left(19).replace(QLatin1Char('T'), QLatin1Char(' '));
    // Name and id go into a single arg call, which fills both places in one pass; a customer name
    // that contains %2 is therefore left as it is.
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("Customer:"), QStringLiteral("%1 (ID: %2)")
                                          .arg(text_of(o, "customer_name", QStringLiteral("Unknown")),
                                               cid.isValid() && !cid.isNull() ? cid.toString() : QStringLiteral("N/A"))},
        {QStringLiteral("GSTIN:"), text_of(o, "customer_gstin", QStringLiteral("N/A"))},
        {QStringLiteral("Address:"), text_of(o, "delivery_address", QStringLiteral("N/A"))},
        {QStringLiteral("Salesman:"), QStringLiteral("%1 (%2)").arg(text_of(o, "salesman_name", QStringLiteral("Unknown")),
                                                                     text_of(o, "salesman_email", QStringLiteral("N/A")))},
        {QStringLiteral("Order Date:"), order_date},
        {QStringLiteral("Payment Term:"), text_of(o, "payment_term", QStringLiteral("Credit"))},
    };
    int r = 0;
    for (const auto& [label, value] : rows) {
        auto* l = new QLabel(label, this);
        l->setStyleSheet(QStringLiteral("font-weight: bold;"));
        auto* val = new QLabel(value, this);
        // These values come from the cloud; as plain text, any markup in them is shown and not
        // interpreted.
        val->setTextFormat(Qt::PlainText);
        head->addWidget(l, r, 0);
        // The row advances only here, after the caption has been placed, so both labels land in
        // the same row.
        head->addWidget(val, r++, 1);
    }
    v->addLayout(head);
}

void SalesmanOrderPreviewDialog::build_items_table(QVBoxLayout* v, const QVariantList& items) {
    // The eight columns must agree with the header labels and with the indexes 0 to 7 filled
    // below.
    items_table = new QTableWidget(0, 8, this);
    fit_open_columns(items_table);  // widths the page gives below are the least its columns take
    items_table->setHorizontalHeaderLabels({QStringLiteral("Product Code"), QStringLiteral("Product Name"),
                                            QStringLiteral("Unit"), QStringLiteral("Qty"), QStringLiteral("Rate (₹)"),
                                            QStringLiteral("Taxable (₹)"), QStringLiteral("GST %"),
                                            QStringLiteral("Total (₹)")});
    items_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    items_table->setItemDelegate(new NoFocusDelegate(items_table));
    // The rows have to exist first, since setItem cannot place an item in a row beyond the count.
    items_table->setRowCount(int(items.size()));
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    for (int i = 0; i < items.size(); ++i) {
        const QVariantMap it = items[i].toMap();
        items_table->setItem(i, 0, cell(text_of(it, "product_code")));
        items_table->setItem(i, 1, cell(text_of(it, "product_name")));
        items_table->setItem(i, 2, cell(text_of(it, "unit", QStringLiteral("PCS"))));
        // The quantity is shown as it was sent, while rate and amounts go through the money
        // format.
        items_table->setItem(i, 3, cell(text_of(it, "quantity"), right));
        items_table->setItem(i, 4, cell(money(it, "rate"), right));
        items_table->setItem(i, 5, cell(money(it, "taxable_amount"), right));
        // Asks for no decimals, so a rate of 18.0 reads as 18%.
        items_table->setItem(i, 6, cell(fixed(number_of(it, "tax_rate"), 0) + QLatin1Char('%'), Qt::AlignCenter));
        items_table->setItem(i, 7, cell(money(it, "amount"), right));
    }
    v->addWidget(items_table, 1);
}

// The taxable subtotal, the tax with its halves or IGST, and the grand total, right-aligned.
void SalesmanOrderPreviewDialog::build_totals(QVBoxLayout* v, const QVariantMap& o) {
    auto add_total = [&](const QString& label, const QString& value, const QString& style = {}) {
        auto* l = new QLabel(QStringLiteral("%1 %2").arg(label, value), this);
        l->setAlignment(Qt::AlignRight);
        if (!style.isEmpty()) l->setStyleSheet(style);
        v->addWidget(l);
    };
    // The totals are the order's own figures; nothing is added up from the item rows, so a
    // difference between the two would show here.
    add_total(QStringLiteral("Subtotal (Taxable):"), QStringLiteral("₹") + money(o, "subtotal"), QStringLiteral("font-weight: bold;"));
    add_total(QStringLiteral("GST Tax:"), QStringLiteral("₹") + money(o, "tax_amount"), QStringLiteral("font-weight: bold;"));
    // Only tax parts above zero are named. CGST 90 and SGST 90 give one line with both, IGST 180
    // alone gives a line with IGST, and an order without any of them gets no bracketed line.
    QStringList parts;
    if (number_of(o, "cgst_amount") > 0 || number_of(o, "sgst_amount") > 0)
        parts << QStringLiteral("CGST: ₹%1, SGST: ₹%2").arg(money(o, "cgst_amount"), money(o, "sgst_amount"));
    if (number_of(o, "igst_amount") > 0) parts << QStringLiteral("IGST: ₹%1").arg(money(o, "igst_amount"));
    if (!parts.isEmpty())
        add_total(QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')'), {},
                  QStringLiteral("color: #6b7280; font-size: 11px;"));
    add_total(QStringLiteral("Grand Total (Incl. GST):"), QStringLiteral("₹") + money(o, "total_amount"),
              QStringLiteral("font-size: 16px; font-weight: bold; color: #15803d;"));
}

SalesmanOrdersView::SalesmanOrdersView(QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 16, 20, 16);
    auto* top = new QHBoxLayout;
    back_btn = new QPushButton(QStringLiteral("  Back"), this);
    auto* title = new QLabel(QStringLiteral("Salesman App Orders (Orva Force)"), this);
    title->setObjectName(QStringLiteral("page_title"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    bulk_btn = new QPushButton(QStringLiteral("  Bulk Download Selected"), this);
    refresh_btn = new QPushButton(QStringLiteral(" Refresh"), this);
    top->addWidget(back_btn);
    top->addWidget(title);
    top->addStretch();
    top->addWidget(bulk_btn);
    top->addWidget(refresh_btn);
    v->addLayout(top);

    auto* filters = new QHBoxLayout;
    search_input = new QLineEdit(this);
    search_input->setPlaceholderText(QStringLiteral("🔍 Filter by order ID, customer or salesman..."));
    status_combo = new QComboBox(this);
    // The position of each entry carries its meaning: apply_filter reads index 0 as pending, 1 as
    // downloaded and the last one as no restriction. Reordering or translating by position must
    // keep to that.
    status_combo->addItems({QStringLiteral("Pending Download"), QStringLiteral("Downloaded"), QStringLiteral("All Orders")});
    filters->addWidget(search_input, 1);
    filters->addWidget(new QLabel(QStringLiteral("Download Status:"), this));
    filters->addWidget(status_combo);
    v->addLayout(filters);

    table = new ListTable(this);
    table->setColumnCount(8);
    // Enter opens the row's preview; the button the keyboard marks shows as the lists' do.
    table->enter_action = QStringLiteral("preview");
    table->setStyleSheet(QStringLiteral("QPushButton[marked=\"true\"] { border: 2px solid #0057b8; }"
                                        "QCheckBox[marked=\"true\"] { background: #d6e4f7; }"));
    fit_open_columns(table);  // widths the page gives below are the least its columns take
    table->setHorizontalHeaderLabels({QString(), QStringLiteral("Order ID"), QStringLiteral("Salesman"),
                                      QStringLiteral("Customer Name"), QStringLiteral("Order Date"),
                                      QStringLiteral("Amount (₹)"), QStringLiteral("Status"), QStringLiteral("Actions")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setItemDelegate(new NoFocusDelegate(table));
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    v->addWidget(table, 1);

    // The signals are connected last. Adding the first entries to status_combo already changes its
    // index, and apply_filter would then run before the table exists.
    connect(back_btn, &QPushButton::clicked, this, &SalesmanOrdersView::cancelled);
    // The lambda drops the bool that clicked sends. Passed on, it could convert to the optional
    // company and select id 0 or 1.
    connect(refresh_btn, &QPushButton::clicked, this, [this] { load_firebase_orders(); });
    connect(bulk_btn, &QPushButton::clicked, this, &SalesmanOrdersView::bulk_download);
    connect(search_input, &QLineEdit::textChanged, this, &SalesmanOrdersView::apply_filter);
    connect(status_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &SalesmanOrdersView::apply_filter);
}

// The loaders are children of this page and would be destroyed with it, which a running QThread
// must not be. The wait can last as long as the fetch still takes.
SalesmanOrdersView::~SalesmanOrdersView() {
    for (FirebaseLoaderThread* w : findChildren<FirebaseLoaderThread*>()) w->wait();
}

// A given company replaces company_id and stays in force for later refreshes and for imports;
// without one the current company is kept.
void SalesmanOrdersView::load_firebase_orders(std::optional<qint64> company) {
    if (company) company_id = *company;
    company_code = partners::company_code_of(company_id);
    // Returns before the button is touched, so Refresh stays usable and the orders already listed
    // remain.
    if (company_code.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Orva Connect"),
                         QStringLiteral("Company code not found. Please register company first in Settings."));
        return;
    }
    // Stays disabled until on_loaded, which restores it after success and failure alike.
    refresh_btn->setEnabled(false);
    refresh_btn->setText(QStringLiteral(" Loading..."));
    // The page is the parent so that its destructor can find a loader that still runs.
    auto* worker = new FirebaseLoaderThread(company_code, this);
    connect(worker, &FirebaseLoaderThread::result_ready, this, &SalesmanOrdersView::on_loaded);
    // The loader is deleted once its thread has ended, not in on_loaded, which can run while the
    // thread is still finishing.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void SalesmanOrdersView::on_loaded(const QVariantList& fetched, const QString& error) {
    // Restored before the error check, so the button is usable again after a failure too.
    refresh_btn->setEnabled(true);
    refresh_btn->setText(QStringLiteral(" Refresh"));
    // A failed fetch leaves orders and the table as they were, so the user keeps the last good
    // list.
    if (!error.isEmpty()) {
        dialogs::warning(this, QStringLiteral("Firestore Error"), QStringLiteral("Failed to pull orders: ") + error);
        return;
    }
    QList<QVariantMap> list;
    for (const QVariant& o : fetched) list << o.toMap();
    // Sorting comes before the filter, which keeps the sequence, so each filtered view is in the
    // same order.
    partners::sort_orders(list);
    orders = list;
    apply_filter();
}

void SalesmanOrdersView::apply_filter() {
    const int status = status_combo->currentIndex();
    // Both sides are lowered, so ord-12 finds ORD-123. A search of nothing but spaces is empty
    // after trimming and restricts nothing.
    const QString needle = search_input->text().trimmed().toLower();
    // Rebuilt from the full list each time, so loosening a filter brings orders back without
    // another fetch.
    shown_.clear();
    for (const QVariantMap& o : orders) {
        const bool done = partners::is_downloaded(o);
        if ((status == 0 && done) || (status == 1 && !done)) continue;
        if (!needle.isEmpty()) {
            bool hit = false;
            // One matching field is enough, but the order must also have passed the status test
            // above.
            for (const char* key : {"order_id", "salesman_name", "salesman_email", "customer_name"})
                hit = hit || text_of(o, key).toLower().contains(needle);
            if (!hit) continue;
        }
        shown_ << o;
    }
    render_orders();
}

void SalesmanOrdersView::render_orders() {
    // Dropping to zero rows first removes the old items and cell widgets. The ticks go with them,
    // so after any change of filter each pending row is ticked again, even one the user had
    // cleared.
    table->setRowCount(0);
    table->setRowCount(int(shown_.size()));
    for (int r = 0; r < shown_.size(); ++r) {
        const QVariantMap& o = shown_[r];
        const bool done = partners::is_downloaded(o);
        auto* tick = new QCheckBox(table);
        // Pending orders start ticked, so a bulk download takes every pending order in view unless
        // the user clears some. Orders already downloaded are locked as well as unticked.
        tick->setChecked(!done);
        tick->setEnabled(!done);
        tick->setFocusPolicy(Qt::NoFocus);  // ticked from the table by Space
        table->setCellWidget(r, 0, tick);
        table->setItem(r, 1, cell(text_of(o, "order_id")));
        table->setItem(r, 2, cell(QStringLiteral("%1 (%2)").arg(text_of(o, "salesman_name", QStringLiteral("Unknown")),
                                                                 text_of(o, "salesman_email"))));
        table->setItem(r, 3, cell(text_of(o, "customer_name")));
        // Cut to 16 characters, YYYY-MM-DDTHH:MM, which ends at the minute; the preview keeps the
        // seconds.
        table->setItem(r, 4, cell(text_of(o, "order_date").left(16).replace(QLatin1Char('T'), QLatin1Char(' '))));
        table->setItem(r, 5, cell(money(o, "total_amount"), Qt::AlignRight | Qt::AlignVCenter));
        QTableWidgetItem* status = cell(done ? QStringLiteral("Downloaded") : QStringLiteral("Pending"), Qt::AlignCenter);
        status->setForeground(done ? QColor(QStringLiteral("#166534")) : QColor(QStringLiteral("#dc2626")));
        table->setItem(r, 6, status);

        auto* actions = new QWidget(table);
        auto* h = new QHBoxLayout(actions);
        h->setContentsMargins(2, 2, 2, 2);
        auto* preview = new QPushButton(QStringLiteral(" Preview"), actions);
        preview->setObjectName(QStringLiteral("preview_btn"));
        auto* download = new QPushButton(QStringLiteral(" Download"), actions);
        download->setObjectName(QStringLiteral("download_btn"));
        download->setStyleSheet(QStringLiteral("QPushButton { background: #16a34a; color: white; }"));
        download->setEnabled(!done);
        h->addWidget(preview);
        h->addWidget(download);
        table->setCellWidget(r, 7, actions);
        // Each button keeps its own copy of the order. A row number or a reference into shown_
        // would go stale when a filter or a refresh rebuilds that list.
        connect(preview, &QPushButton::clicked, this, [this, o] { preview_order(o); });
        connect(download, &QPushButton::clicked, this, [this, o] { download_single_order(o); });
    }
    table->rows_changed();
}

void SalesmanOrdersView::preview_order(const QVariantMap& order) {
    // The dialog lives on the stack, so this relies on dialogs::exec returning only after it has
    // closed.
    SalesmanOrderPreviewDialog dialog(order, this);
    dialogs::exec(&dialog);
}

// The text has two meanings: the number of the new local order when the flag is true, the error
// when it is false. Callers must test the flag first.
std::pair<bool, QString> SalesmanOrdersView::import_order_to_db(const QVariantMap& order) {
    const partners::OrderImport r = partners::import_order_to_db(order, company_id, current_user);
    return {r.ok, r.ok ? r.so_number : r.error};
}

void SalesmanOrdersView::download_single_order(const QVariantMap& order) {
    const auto [ok, text] = import_order_to_db(order);
    const QString order_id = text_of(order, "order_id");
    // A failed import ends here: no new load is started and orders_imported is not emitted.
    if (!ok) {
        dialogs::warning(this, QStringLiteral("Import Failure"),
                         QStringLiteral("Failed to import order %1:\n%2").arg(order_id, text));
        return;
    }
    dialogs::information(this, QStringLiteral("Success"),
                         QStringLiteral("Order %1 imported successfully!\nGenerated Local SO: %2").arg(order_id, text));
    // The load only starts here and finishes later, so receivers of orders_imported run before the
    // page shows the new state.
    load_firebase_orders();
    emit orders_imported();
}

void SalesmanOrdersView::bulk_download() {
    QList<QVariantMap> chosen;
    // Row r of the table stands for shown_[r]; the double bound keeps the index valid in both.
    for (int r = 0; r < table->rowCount() && r < shown_.size(); ++r) {
        auto* tick = qobject_cast<QCheckBox*>(table->cellWidget(r, 0));
        // The chosen orders are copied before the first import, so the loop below no longer
        // depends on the table or on shown_.
        if (tick && tick->isEnabled() && tick->isChecked()) chosen << shown_[r];
    }
    if (chosen.isEmpty()) {
        dialogs::information(this, QStringLiteral("Download Selected"), QStringLiteral("No pending orders selected."));
        return;
    }
    int done = 0, failed = 0;
    QStringList errors;
    // One failure does not stop the rest. With three orders chosen and the second failing, the
    // report counts 2 imported and 1 failed and lists that order's error.
    for (const QVariantMap& o : chosen) {
        const auto [ok, text] = import_order_to_db(o);
        if (ok) {
            ++done;
        } else {
            ++failed;
            errors << QStringLiteral("Order %1: %2").arg(text_of(o, "order_id"), text);
        }
    }
    QString report = QStringLiteral("Import Finished!\n\nSuccessfully Imported: %1\nFailed: %2").arg(done).arg(failed);
    if (failed > 0) report += QStringLiteral("\n\nErrors:\n") + errors.join(QLatin1Char('\n'));
    if (failed > 0) dialogs::warning(this, QStringLiteral("Bulk Import Finished"), report);
    else dialogs::information(this, QStringLiteral("Bulk Import Finished"), report);
    // Both steps follow whatever the counts are, so after a bulk run orders_imported does not
    // prove that an order was stored.
    load_firebase_orders();
    emit orders_imported();
}

}  // namespace orva::views
