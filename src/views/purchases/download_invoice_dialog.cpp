/*
 * Walks the user through picking a supplier, fetching that supplier's shared invoice by number,
 * previewing it and handing it to an importer. The constructor builds the widgets, fills the
 * supplier list and only then connects signals. Choosing a supplier sets the id and code that
 * _fetch needs, and a successful _fetch stores the invoice that _import packs into invoice_ready.
 * The receiver answers during that signal: unless it calls refuse_import, _import closes the
 * dialog as accepted. import_shared_into_purchases is such a receiver's work and runs the actual
 * purchase import.
 */
#include "views/purchases/download_invoice_dialog.h"
#include "views/widgets/column_fit.h"

#include "core/common/money.h"
#include "core/purchases/shared_invoice_import.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orva::views {
namespace {

// The style is bound to the object name because a QLabel is also a QFrame: a plain QFrame rule
// would draw the border around the labels inside the card too.
QFrame* card(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setStyleSheet(QStringLiteral("QFrame#dl_card { background: #ffffff; border: 1px solid #e2e8f0; border-radius: 8px; }"));
    f->setObjectName(QStringLiteral("dl_card"));
    return f;
}

QLabel* step_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("form_label"));
    l->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return l;
}

QString rupees(double v) { return QStringLiteral("₹") + fmt2(v); }

// The first ten characters of a shared date, "—" for none.
QString day_of(const QVariant& v) {
    // An ISO timestamp such as 2026-04-02T09:30:00 is cut to 2026-04-02; a missing key arrives as
    // an invalid QVariant, whose text is empty, and gives the dash.
    const QString t = v.toString();
    return t.isEmpty() ? QStringLiteral("—") : t.left(10);
}

}  // namespace

// The three build calls create the widgets that list_connected_suppliers and connect_controls
// dereference, so they have to come first. The list is filled before connecting because adding the
// first entry moves the combo from index -1 to 0, which would otherwise run _on_supplier_changed
// during construction.
DownloadInvoiceDialog::DownloadInvoiceDialog(qint64 company, QWidget* parent) : QDialog(parent), company_id(company) {
    setWindowTitle(QStringLiteral("Download Invoice from Orva Network"));
    setMinimumSize(680, 520);
    setModal(true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(18, 18, 18, 18);
    v->setSpacing(12);

    auto* heading = new QLabel(QStringLiteral("Download Invoice from Orva Network"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold; color: #1e3a8a;"));
    v->addWidget(heading);
    v->addWidget(build_lookup_card());
    // The preview is the only stretching part of the layout, so it takes the spare height once it
    // is visible.
    v->addWidget(build_preview_card(), 1);
    v->addLayout(build_buttons());
    list_connected_suppliers();
    connect_controls();
}

QFrame* DownloadInvoiceDialog::build_lookup_card() {
    QFrame* lookup = card(this);
    auto* lv = new QVBoxLayout(lookup);
    lv->addWidget(step_label(QStringLiteral("Step 1 — Select connected supplier (Orva vendor)"), lookup));
    supplier_combo = new QComboBox(lookup);
    lv->addWidget(supplier_combo);
    badge_label = new QLabel(lookup);
    // The badge shows a stored supplier code, so it is plain text and markup in it is displayed
    // literally.
    badge_label->setTextFormat(Qt::PlainText);
    badge_label->setStyleSheet(QStringLiteral("color: #1d4ed8; font-weight: 600;"));
    lv->addWidget(badge_label);
    lv->addWidget(step_label(QStringLiteral("Step 2 — Enter the supplier's invoice number"), lookup));
    auto* row = new QHBoxLayout;
    invoice_input = new QLineEdit(lookup);
    invoice_input->setPlaceholderText(QStringLiteral("e.g. INV-001  or  SI-2026-042"));
    invoice_input->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    row->addWidget(invoice_input, 1);
    fetch_btn = new QPushButton(QStringLiteral("  Fetch Invoice"), lookup);
    row->addWidget(fetch_btn);
    lv->addLayout(row);
    status_label = new QLabel(lookup);
    // Status messages contain the typed number, the supplier code and error texts from the fetch;
    // as plain text none of them can be taken for HTML, and the \n in the messages still breaks
    // the line.
    status_label->setTextFormat(Qt::PlainText);
    status_label->setWordWrap(true);
    lv->addWidget(status_label);
    return lookup;
}

// Builds the card once and leaves it hidden; show_preview fills and shows it, drop_result hides it
// again.
QFrame* DownloadInvoiceDialog::build_preview_card() {
    preview_card = card(this);
    auto* pv = new QVBoxLayout(preview_card);
    pv->addWidget(step_label(QStringLiteral("Invoice Preview"), preview_card));
    info_label = new QLabel(preview_card);
    // This label is rich text for its bold captions, so each value put into it from an invoice has
    // to be HTML-escaped, as show_preview does.
    info_label->setTextFormat(Qt::RichText);
    info_label->setWordWrap(true);
    pv->addWidget(info_label);
    // The six columns are matched by position with the cells list in show_preview; adding or
    // moving a column means changing both, and the column 5 alignment there.
    items_table = new QTableWidget(0, 6, preview_card);
    fit_open_columns(items_table);  // widths the page gives below are the least its columns take
    items_table->setHorizontalHeaderLabels({QStringLiteral("Product"), QStringLiteral("Unit"), QStringLiteral("Qty"),
                                            QStringLiteral("Rate"), QStringLiteral("Tax%"), QStringLiteral("Total")});
    items_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    items_table->setMaximumHeight(200);
    items_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    items_table->verticalHeader()->setVisible(false);
    pv->addWidget(items_table);
    expiry_label = new QLabel(preview_card);
    expiry_label->setTextFormat(Qt::PlainText);
    pv->addWidget(expiry_label);
    preview_card->setVisible(false);
    return preview_card;
}

QHBoxLayout* DownloadInvoiceDialog::build_buttons() {
    auto* foot = new QHBoxLayout;
    foot->addStretch();
    cancel_btn = new QPushButton(QStringLiteral("Cancel"), this);
    import_btn = new QPushButton(QStringLiteral("  Import as Purchase Invoice"), this);
    // Import starts disabled and is enabled by a successful fetch, so a click always has an
    // invoice behind it.
    import_btn->setEnabled(false);
    foot->addWidget(cancel_btn);
    foot->addWidget(import_btn);
    return foot;
}

// The first entry carries no user data; _on_supplier_changed recognises it by the invalid QVariant
// and treats it as no supplier. The other entries carry the supplier id.
void DownloadInvoiceDialog::list_connected_suppliers() {
    supplier_combo->addItem(QStringLiteral("— Select a Orva-connected supplier —"));
    const auto suppliers = purchases::connected_suppliers(company_id);
    for (const auto& s : suppliers)
        supplier_combo->addItem(QStringLiteral("%1  [%2]").arg(s.name, s.orva_code), QVariant::fromValue<qlonglong>(s.id));
    if (suppliers.empty())
        set_status(QStringLiteral("⚠  No Orva-connected suppliers found.\n"
                                  "Add a supplier and fetch their Orva code in the Supplier form first."),
                   Level::Warning);
}

// Both the button and Return in the number field lead to _fetch, so its input checks serve either
// route.
void DownloadInvoiceDialog::connect_controls() {
    connect(supplier_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DownloadInvoiceDialog::_on_supplier_changed);
    connect(fetch_btn, &QPushButton::clicked, this, &DownloadInvoiceDialog::_fetch);
    connect(invoice_input, &QLineEdit::returnPressed, this, &DownloadInvoiceDialog::_fetch);
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    connect(import_btn, &QPushButton::clicked, this, &DownloadInvoiceDialog::_import);
    // Return in the number field fetches; it never presses a default button.
    fetch_btn->setAutoDefault(false);
    // Push buttons in a QDialog are auto-default unless told otherwise, so leaving the flag on any
    // one of the three would let Return press it as well.
    cancel_btn->setAutoDefault(false);
    import_btn->setAutoDefault(false);
}

void DownloadInvoiceDialog::set_status(const QString& text, Level level) {
    // Indexed by Level, so the order must follow the enum: Info, Success, Warning, Error.
    // Level::Warning is 2 and picks #b45309. A new level needs a colour at the same position.
    static const char* const colours[] = {"#374151", "#15803d", "#b45309", "#b91c1c"};
    status_label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colours[int(level)])));
    status_label->setText(text);
}

// The stored invoice, the Import button and the preview change together, so the user cannot import
// something that is no longer shown.
void DownloadInvoiceDialog::drop_result() {
    result_.reset();
    import_btn->setEnabled(false);
    preview_card->setVisible(false);
}

// Resets everything that belonged to the previous supplier before looking at the new choice, so
// returning early on the prompt entry leaves no id, code or invoice behind. A supplier without a
// code still gets its id set; _fetch then reports the empty code_.
void DownloadInvoiceDialog::_on_supplier_changed() {
    drop_result();
    status_label->clear();
    code_.clear();
    supplier_id_.reset();
    badge_label->clear();
    const QVariant data = supplier_combo->currentData();
    if (!data.isValid()) return;
    supplier_id_ = data.toLongLong();
    const auto code = purchases::supplier_orva_code(*supplier_id_, company_id);
    if (code && !code->isEmpty()) {
        code_ = *code;
        badge_label->setText(QStringLiteral("🌐 Orva Code: ") + code_);
    }
}

// Checks supplier, number and code in that order and reports the first one missing without
// contacting the network. The result is stored and Import enabled only when an invoice came back
// and has not expired.
void DownloadInvoiceDialog::_fetch() {
    if (!supplier_id_) return set_status(QStringLiteral("⚠  Please select a supplier first."), Level::Warning);
    const QString number = invoice_input->text().trimmed();
    if (number.isEmpty()) return set_status(QStringLiteral("⚠  Please enter the invoice number."), Level::Warning);
    if (code_.isEmpty()) return set_status(QStringLiteral("⚠  This supplier has no Orva code."), Level::Warning);

    fetch_btn->setEnabled(false);
    fetch_btn->setText(QStringLiteral("  Fetching..."));
    set_status(QStringLiteral("Connecting to Orva network…"), Level::Info);
    std::optional<firebase::SharedInvoice> got;
    QString error;
    // The error is only noted here and reported further down, so the button gets its caption and
    // enabled state back on the failure path as well.
    try {
        got = firebase::fetch_invoice_from_firebase(code_, number);
    } catch (const firebase::FirebaseError& e) {
        error = e.message();
    }
    fetch_btn->setEnabled(true);
    fetch_btn->setText(QStringLiteral("  Fetch Invoice"));

    // A failed fetch leaves an earlier invoice of this supplier, its preview and Import as they were.
    if (!error.isEmpty()) return set_status(QStringLiteral("❌  ") + error, Level::Error);
    // No error and no invoice means the lookup worked but found nothing, which gets its own
    // message. This check also has to precede the read of got->expired.
    if (!got)
        return set_status(QStringLiteral("❌  Invoice '%1' not found for supplier code %2.\n"
                                         "Make sure the supplier has uploaded this invoice to the Orva network.")
                              .arg(number, code_),
                          Level::Error);
    if (got->expired)
        return set_status(QStringLiteral("⏰  Invoice '%1' has expired (was only available for 3 days).\n"
                                         "Ask the supplier to re-upload it.")
                              .arg(number),
                          Level::Warning);
    // The preview reads result_ and not got, whose contents have just been moved out.
    result_ = std::move(got);
    show_preview(*result_);
    import_btn->setEnabled(true);
    set_status(QStringLiteral("✅  Invoice fetched successfully!"), Level::Success);
}

// Fills the info line and table from the loosely typed maps of the invoice. Missing keys do not
// fail: texts come out empty, dates as a dash and amounts as 0.
void DownloadInvoiceDialog::show_preview(const firebase::SharedInvoice& inv) {
    const QVariantMap& h = inv.header;
    // The header values come from the supplier's document and go into a rich text label, so they
    // are escaped; the amounts need no escaping because they are formatted from doubles.
    auto esc = [&](const char* key) { return h.value(QString::fromLatin1(key)).toString().toHtmlEscaped(); };
    // All nine values go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, a company name containing %7 would be filled with a later value.
    info_label->setText(
        QStringLiteral("<b>Invoice No:</b> %1 &nbsp; <b>Date:</b> %2 &nbsp; <b>Due:</b> %3<br>"
                       "<b>From:</b> %4 (Code: %5) &nbsp; <b>Tax Type:</b> %6<br>"
                       "<b>Subtotal:</b> %7 &nbsp; <b>Tax:</b> %8 &nbsp; "
                       "<b>Total:</b> <span style='font-weight: bold; font-size: 15px; color: #1e3a8a;'>%9</span>")
            .arg(esc("invoice_number"), day_of(h.value(QStringLiteral("invoice_date"))).toHtmlEscaped(),
                 day_of(h.value(QStringLiteral("due_date"))).toHtmlEscaped(), esc("company_name"), esc("company_code"),
                 esc("tax_type"), rupees(h.value(QStringLiteral("subtotal")).toDouble()),
                 rupees(h.value(QStringLiteral("tax")).toDouble()), rupees(h.value(QStringLiteral("total")).toDouble())));

    // Going through zero rows deletes the cells of an earlier preview before the new rows are
    // made.
    items_table->setRowCount(0);
    items_table->setRowCount(int(inv.items.size()));
    int r = 0;
    for (const QVariant& raw : inv.items) {
        const QVariantMap it = raw.toMap();
        auto num = [&](const char* key) { return it.value(QString::fromLatin1(key)).toDouble(); };
        const QString qty = it.contains(QStringLiteral("quantity")) ? plain_decimal(num("quantity")) : QStringLiteral("0");
        const QStringList cells = {it.value(QStringLiteral("product_name")).toString(), it.value(QStringLiteral("unit")).toString(),
                                   qty, rupees(num("rate")), fixed(num("tax_rate"), 1) + QLatin1Char('%'),
                                   rupees(num("total"))};
        for (int c = 0; c < cells.size(); ++c) {
            // The table takes ownership of each cell on setItem, so nothing is deleted here.
            auto* cell = new QTableWidgetItem(cells[c]);
            if (c == 5) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items_table->setItem(r, c, cell);
        }
        ++r;
    }
    // The expiry is cut to its first ten characters like the dates above, but an empty one reads
    // "unknown" instead of a dash.
    expiry_label->setText(QStringLiteral("⏳ Expires: %1 (3-day window)")
                              .arg(inv.expires_at.isEmpty() ? QStringLiteral("unknown") : inv.expires_at.left(10)));
    preview_card->setVisible(true);
}

// Only sets a flag that _import reads once the signal returns. Since _import clears the flag
// before each emit, a call made at any other time does not keep the dialog open. With an empty
// text the status line keeps its present message.
void DownloadInvoiceDialog::refuse_import(const QString& error) {
    refused_ = true;
    if (!error.isEmpty()) set_status(QStringLiteral("❌  ") + error, Level::Error);
}

// Relies on the receiver running inside the emit, as a direct connection does: a queued receiver
// would call refuse_import after refused_ had been checked. result_ is copied into the map and
// kept, so a refused import can be tried again without fetching.
void DownloadInvoiceDialog::_import() {
    if (!result_ || !supplier_id_) return;
    const QVariantMap data{{QStringLiteral("header"), result_->header},
                           {QStringLiteral("items"), result_->items},
                           {QStringLiteral("supplier_id"), QVariant::fromValue<qlonglong>(*supplier_id_)}};
    // Cleared before each hand-over, otherwise one refusal would keep the dialog open after a
    // later successful import.
    refused_ = false;
    // The receiver may ask the user a question while it runs; the disabled button prevents a
    // second hand-over of the same invoice in the meantime.
    import_btn->setEnabled(false);
    emit invoice_ready(data);
    import_btn->setEnabled(true);
    if (!refused_) accept();
}

// Needs a non-null dialog and imports into that dialog's company. A failure goes back through
// refuse_import, which makes the surrounding _import leave the dialog open; on success nothing is
// called on it, so _import accepts.
bool import_shared_into_purchases(DownloadInvoiceDialog* dialog, const QVariantMap& data,
                                  const std::optional<orva::User>& user) {
    // Handed to the import as a callback, so the question is put only if the import asks for it;
    // an empty customer name is shown as a dash.
    const auto confirm = [dialog](const QString& customer_name) {
        return dialogs::question(
            dialog, QStringLiteral("Confirm Buyer"),
            QStringLiteral("This invoice does not say which company it was made out to.\n"
                           "The supplier made it out to the customer \"%1\".\n\n"
                           "Import it as a purchase invoice of this company?")
                .arg(customer_name.isEmpty() ? QStringLiteral("—") : customer_name));
    };
    const purchases::SharedImportOutcome out =
        purchases::import_shared_invoice(data, dialog->company_id, user, confirm);
    if (!out.ok) {
        dialog->refuse_import(out.error);
        return false;
    }
    // The success box belongs to the dialog's parent window, or to the dialog itself when it has
    // no parent.
    QWidget* parent = dialog->parentWidget() ? dialog->parentWidget() : dialog;
    dialogs::information_rich(parent, QStringLiteral("✅ Import Successful"), purchases::import_success_html(out));
    return true;
}

}  // namespace orva::views
