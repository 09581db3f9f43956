/*
 * Fills the generic paged list with sales invoices and gives each row its actions. The constructor
 * passes the column setup to the base and starts a load; before_load refreshes the compliance
 * switches, fetch_rows supplies the page's rows, and add_row_actions builds buttons from a row and
 * those switches. Edit, print, create and import only emit signals, while upload, e-invoice, e-way
 * bill and delete are handled here.
 */
#include "views/sales/invoices_view.h"

#include "core/sales/invoice_delete.h"
#include "core/sales/invoice_share.h"
#include "views/sales/einvoice_dialog.h"
#include "views/sales/eway_bill_dialog.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace orva::views {
namespace {

PagedListPage::Setup invoices_setup() {
    PagedListPage::Setup s;
    s.module_key = QStringLiteral("invoices");
    s.title = QStringLiteral("Invoices");
    s.search_placeholder = QStringLiteral("🔍 Search invoices by invoice number or customer name...");
    s.search_width = 350;
    // The titles stand in the order of the cells built in fetch_rows; a column added or moved here
    // needs the same change there.
    for (const char* title : {"Invoice Number", "Customer", "Invoice Date", "Total (₹)", "Status"})
        s.columns.push_back({QString::fromUtf8(title)});
    // This column holds the six buttons made by add_row_actions, so adding one means checking this
    // width too.
    s.actions_width = 205;
    s.plural = QStringLiteral("invoices");
    s.singular = QStringLiteral("invoice");
    return s;
}

// Restores the cursor however the upload ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

InvoicesView::InvoicesView(QWidget* parent) : PagedListPage(invoices_setup(), parent) {
    import_btn = new QPushButton(fa_icon(QStringLiteral("fa5s.file-import")), QStringLiteral("  Import Invoices"), this);
    import_btn->setObjectName(QStringLiteral("secondary_btn"));
    add_btn = new QPushButton(fa_icon(QStringLiteral("fa5s.file-invoice-dollar"), Qt::white),
                              QStringLiteral("  Create Invoice"), this);
    add_btn->setObjectName(QStringLiteral("primary_btn"));
    top_bar->addWidget(import_btn);
    top_bar->addWidget(add_btn);
    connect(add_btn, &QPushButton::clicked, this, &InvoicesView::add_invoice_clicked);
    connect(import_btn, &QPushButton::clicked, this, &InvoicesView::import_invoices_clicked);
    // Company 1 is shown until load_invoices is given another. The load starts here and not in the
    // base constructor, where the overrides of this class could not yet be reached.
    load_invoices(1);
}

void InvoicesView::load_invoices(std::optional<qint64> company) { load_rows(company); }

// Sets the two top bar buttons itself and leaves the rest to the base. Row buttons get their
// rights in add_row_actions, at the time they are built.
void InvoicesView::apply_permissions() {
    add_btn->setEnabled(can(QStringLiteral("create")));
    import_btn->setEnabled(can(QStringLiteral("import")));
    PagedListPage::apply_permissions();
}

// Read once for a load and kept, so that add_row_actions need not read the switches again for
// every row.
void InvoicesView::before_load() { switches_ = sales::compliance_switches(company_id); }

PagedListPage::RowsJob InvoicesView::fetch_rows(qint64 company, const QString& search, int page, int per_page) {
    // The job captures its arguments by value and not the page, so it stays valid after this call
    // returns and is unaffected by later changes to the page's search or company.
    return [company, search, page, per_page] {
        const auto found = sales::invoice_list_page(company, search, page, per_page);
        Rows out;
        out.window = found.window;
        out.rows.reserve(found.rows.size());
        for (const auto& r : found.rows)
            out.rows.push_back(Row{r.id, {r.number, r.party, r.date_text, r.total_text, r.status}, r.total});
        return out;
    };
}

void InvoicesView::add_row_actions(QHBoxLayout* cell, const Row& row) {
    // The handlers below capture this copy of the id, not the row, which is only a reference for
    // the length of this call.
    const qint64 id = row.id;
    const double total = row.data.toDouble();
    const bool may_edit = can(QStringLiteral("edit"));
    QToolButton* edit = action_button(cell, QStringLiteral("edit_btn"), QStringLiteral("fa5s.edit"), QColor(0x00, 0x57, 0xb8),
                                      QStringLiteral("Edit"), may_edit);
    QToolButton* print = action_button(cell, QStringLiteral("print_btn"), QStringLiteral("fa5s.print"),
                                       QColor(0x1a, 0x6e, 0x38), QStringLiteral("Print Preview"), can(QStringLiteral("print")));
    QToolButton* upload = action_button(cell, QStringLiteral("upload_btn"), QStringLiteral("fa5s.cloud-upload-alt"),
                                        QColor(0x7c, 0x3a, 0xed), QStringLiteral("Upload to Orva Network (3 days)"),
                                        can(QStringLiteral("upload")));
    // Needs both the company's switch and the edit right; either one missing disables the button.
    QToolButton* einvoice = action_button(cell, QStringLiteral("einvoice_btn"), QStringLiteral("fa5s.file-invoice"),
                                          QColor(0xd9, 0x77, 0x06), sales::einvoice_tooltip(switches_),
                                          switches_.einvoice_enabled && may_edit);
    // The invoice's total counts here too, so two rows of the same page can differ in whether this
    // button is enabled.
    QToolButton* eway = action_button(cell, QStringLiteral("eway_btn"), QStringLiteral("fa5s.truck"), QColor(0x04, 0x78, 0x57),
                                      sales::eway_tooltip(switches_, total),
                                      sales::eway_allowed(switches_, total) && may_edit);
    QToolButton* del = action_button(cell, QStringLiteral("delete_btn"), QStringLiteral("fa5s.trash-alt"),
                                     QColor(0xb9, 0x1c, 0x1c), QStringLiteral("Delete"), can(QStringLiteral("delete")));
    connect(edit, &QToolButton::clicked, this, [this, id] { emit edit_invoice_clicked(id); });
    connect(print, &QToolButton::clicked, this, [this, id] { emit print_preview_clicked(id); });
    connect(upload, &QToolButton::clicked, this, [this, id] { upload_invoice(id); });
    connect(einvoice, &QToolButton::clicked, this, [this, id] { open_einvoice(id); });
    connect(eway, &QToolButton::clicked, this, [this, id] { open_eway_bill(id); });
    connect(del, &QToolButton::clicked, this, [this, id] { delete_invoice(id); });
}

// Succeeds when the core reports more than zero, so a bulk delete need not have removed every id
// to count as done.
bool InvoicesView::delete_records(const QList<qint64>& ids) {
    return sales::delete_invoices(ids, company_id, current_user) > 0;
}

void InvoicesView::delete_invoice(qint64 invoice_id) {
    delete_one(invoice_id, QStringLiteral("Are you sure you want to delete this invoice?"));
}

// The user is handed over before the dialog runs. A dialog that could not load its invoice is
// never opened, and the list is read again only after acceptance, since a cancelled dialog gives
// no reason to.
void InvoicesView::open_einvoice(qint64 invoice_id) {
    EInvoiceDialog dialog(invoice_id, company_id, this);
    dialog.user = current_user;
    if (!dialog.loaded()) return;
    if (dialogs::exec(&dialog) == QDialog::Accepted) load_invoices();
}

// Does not test the total or the edit right itself; add_row_actions does that by disabling the
// button, so another caller has to make the same test first.
void InvoicesView::open_eway_bill(qint64 invoice_id) {
    EWayBillDialog dialog(invoice_id, company_id, this);
    dialog.user = current_user;
    if (!dialog.loaded()) return;
    if (dialogs::exec(&dialog) == QDialog::Accepted) load_invoices();
}

// Runs the upload to its end before returning, then reports the outcome in one dialog. The list is
// not reloaded afterwards.
void InvoicesView::upload_invoice(qint64 invoice_id) {
    // Declared outside the block so that the outcome outlives the wait cursor, which is gone
    // before the switch opens any dialog.
    sales::ShareOutcome out;
    {
        WaitCursor wait;
        try {
            out = sales::share_invoice(invoice_id, company_id, current_user);
        } catch (const std::exception& e) {
            database_failed("Reading the invoice to share failed:", e);
            return;
        }
    }
    using Status = sales::ShareOutcome::Status;
    // There is no default case, so a compiler that checks enum switches can point out a status
    // added later without a message.
    switch (out.status) {
    case Status::NotFound:
        dialogs::warning(this, QStringLiteral("Error"), QStringLiteral("Invoice not found."));
        return;
    case Status::NotRegistered:
        dialogs::warning(this, QStringLiteral("Not Registered"),
                         QStringLiteral("Your company doesn't have a Orva company code yet.\n"
                                        "Go to Settings → Company → Generate Registration ID first."));
        return;
    case Status::Failed:
        dialogs::critical(this, QStringLiteral("Upload Failed"), out.error);
        return;
    // The three-argument form of arg() fills all places in one pass, so a "%2" inside an invoice
    // number is not taken for a placeholder. Escaping turns a number such as A<1 into A&lt;1,
    // which displays as typed.
    case Status::Shared:
        // Stored and remote texts go into rich text escaped.
        dialogs::information_rich(
            this, QStringLiteral("✅ Invoice Uploaded"),
            QStringLiteral("Invoice <b>%1</b> uploaded successfully.<br><br>🔑 Document ID: <code>%2</code><br>"
                           "⏳ Available for <b>3 days</b> on the Orva network.<br><br>Company Code: <b>%3</b>")
                .arg(out.invoice_number.toHtmlEscaped(), out.doc_id.toHtmlEscaped(), out.company_code.toHtmlEscaped()));
        return;
    }
}

}  // namespace orva::views
