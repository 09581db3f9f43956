/*
 * Lets tests read what an open workspace page holds and store the records it should show. The
 * reading half takes a plain QWidget and finds the page's class by dynamic_cast, so a test needs
 * no page type, and a page of no listed class gives an empty answer instead of an error. The
 * storing half fills records through the support helpers and hands back either an id, to open the
 * record by, or the text that shows() can then look for. Payments, receipts and transfers are
 * booked on an account of the company, so one must be stored before they are.
 */
#include "support/views/workspace_pages.h"

#include "support/records.h"
#include "support/stored_invoices.h"
#include "support/stored_purchases.h"
#include "views/accounts/expense_form_view.h"
#include "views/accounts/fund_transfer_form_view.h"
#include "views/accounts/payment_form_view.h"
#include "views/accounts/voucher_print_preview.h"
#include "views/access/profile_view.h"
#include "views/admin/audit_log_view.h"
#include "views/admin/settings_view.h"
#include "views/admin/users_view.h"
#include "views/catalog/product_form_view.h"
#include "views/catalog/products_view.h"
#include "views/data/update_view.h"
#include "views/partners/orva_partners_view.h"
#include "views/partners/salesman_orders_view.h"
#include "views/parties/party_form_page.h"
#include "views/purchases/purchase_form_base.h"
#include "views/reports/dashboard_content_view.h"
#include "views/sales/credit_note_amount_form_view.h"
#include "views/sales/credit_note_products_form_view.h"
#include "views/sales/invoice_form_view.h"
#include "views/sales/sales_order_form_view.h"
#include "views/widgets/document_form_base.h"
#include "views/widgets/import_page.h"
#include "views/widgets/master_list_page.h"
#include "views/widgets/mui_combo_box.h"
#include "views/widgets/paged_list_page.h"
#include "views/widgets/print_preview_frame.h"
#include "views/widgets/report_frame.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace orva::testing {

using namespace orva::views;

namespace {

// Reads `member` of the page when it is one of the classes `Ps`.
template <class T, class... Ps, class Get>
std::optional<T> read_as(QWidget* page, Get get) {
    // The fold below tries the classes from left to right and stops casting once `out` is filled,
    // so the first class that fits wins. When T is itself an optional, as in held_user, a page
    // whose value is empty still fills `out`: the outer optional then holds an empty inner one.
    std::optional<T> out;
    ((out || !dynamic_cast<Ps*>(page) ? void() : void(out = get(dynamic_cast<Ps*>(page)))), ...);
    return out;
}

// Product codes are unique within a company.
QString next_code() {
    // The counter lives as long as the test program and is shared by all companies, so no code
    // comes twice even when two products get the same tag. The first call gives "200000001".
    static int codes = 0;
    return QString::number(200000000 + ++codes);
}

// An empty id means a form whose record is not stored yet: 12 gives "12", no id gives "new".
QString id_text(std::optional<qint64> id) { return id ? QString::number(*id) : QStringLiteral("new"); }

// Precondition: the company has at least one CashBank row. The row and its id are dereferenced
// without a check, and no order is asked for, so callers should not count on which of several
// accounts they get.
qint64 first_account(qint64 company_id) {
    Session s;
    return *database::first<CashBank>(s, QStringLiteral("company_id = ?"), {company_id})->id;
}

// Stores a customer of its own for the order, named after the order's number: "SO-A" belongs to
// "Customer SO-A". That keeps it apart from the "Customer A" that add_books and
// add_listed_customer store for the same tag.
qint64 store_order(qint64 company_id, const QString& number) {
    const qint64 customer = add_customer(company_id, QStringLiteral("Customer ") + number);
    return *add_record<SalesOrder>([&](SalesOrder& o) {
                o.so_number = number;
                o.customer_id = customer;
                o.company_id = company_id;
                o.total = 100;
            }).id;
}

// Only the exact type "Payment" makes the party a supplier; any other type, such as "Receipt",
// makes it a customer. The party is a fixed id and name that are not looked up here, so a test
// should not expect the voucher to belong to a party it stored.
qint64 store_voucher(qint64 company_id, const QString& number, const QString& type) {
    return *add_record<Payment>([&](Payment& p) {
                p.voucher_number = number;
                p.voucher_type = type;
                p.party_type = type == QLatin1String("Payment") ? QStringLiteral("Supplier") : QStringLiteral("Customer");
                p.party_id = 1;
                p.party_name = QStringLiteral("Party");
                p.cash_bank_id = first_account(company_id);
                p.cash_bank_name = QStringLiteral("Cash");
                p.amount = 50;
                p.company_id = company_id;
            }).id;
}

qint64 store_transfer(qint64 company_id, const QString& number) {
    const qint64 account = first_account(company_id);
    return *add_record<FundTransfer>([&](FundTransfer& t) {
                t.voucher_number = number;
                // Both ends are the same account, so a company with a single account is enough to
                // store a transfer.
                t.from_account_id = t.to_account_id = account;
                t.from_account_name = t.to_account_name = QStringLiteral("Cash");
                t.amount = 25;
                t.company_id = company_id;
            }).id;
}

// Names no account, so unlike the vouchers and transfers it can be stored in a company that has
// none.
qint64 store_expense(qint64 company_id, const QString& number) {
    return *add_record<Expense>([&](Expense& e) {
                e.voucher_number = number;
                e.amount = e.net_amount = 40;
                e.company_id = company_id;
            }).id;
}

}  // namespace

// The two layers answer different questions: the outer one whether the page's class is listed
// here, the inner one whether that page has a user now. A listed page after a sign-out gives a
// filled outer optional with nothing inside, so a test must check both.
std::optional<std::optional<User>> held_user(QWidget* page) {
    using U = std::optional<User>;
    // The lambda is compiled once for each listed class, so a class can be added only if it has a
    // current_user that converts to the optional; otherwise the build breaks.
    return read_as<U, PagedListPage, MasterListPage, ReportFrame, DocumentFormBase, PartyFormPage, ImportPage, ProductFormView,
                   PaymentFormView, CreditNoteAmountFormView, FundTransferFormView, ExpenseFormView, ProductsView, SettingsView,
                   UsersView, AuditLogView, DashboardContentView, UpdateView, ProfileView, SalesmanOrdersView>(page,
                                                                                    [](auto* p) { return p->current_user; });
}

// Master lists, users and the audit log give their company through a call, so they are asked one
// by one before the shared lambda, which can only read a field.
std::optional<qint64> held_company(QWidget* page) {
    if (auto* p = dynamic_cast<MasterListPage*>(page)) return p->page_company();
    if (auto* p = dynamic_cast<PrintPreviewFrame*>(page)) return p->company_id;
    if (auto* p = dynamic_cast<UsersView*>(page)) return p->company_id();
    if (auto* p = dynamic_cast<AuditLogView*>(page)) return p->company_id();
    return read_as<qint64, PagedListPage, ReportFrame, DocumentFormBase, PartyFormPage, ImportPage, ProductFormView, PaymentFormView,
                   CreditNoteAmountFormView, FundTransferFormView, ExpenseFormView, ProductsView, SettingsView, DashboardContentView,
                   OrvaPartnersView, SalesmanOrdersView, VoucherPrintPreview>(page, [](auto* p) { return p->company_id; });
}

// The first cast that fits answers. A cast to a base class also accepts the forms derived from it,
// so a derived class that needs an answer of its own has to be asked before its base.
QString held_record(QWidget* page) {
    if (auto* p = dynamic_cast<ProductFormView*>(page)) return id_text(p->current_product_id);
    if (auto* p = dynamic_cast<PartyFormPage*>(page)) return id_text(p->current_id);
    if (auto* p = dynamic_cast<InvoiceFormView*>(page)) return id_text(p->current_invoice_id);
    if (auto* p = dynamic_cast<SalesOrderFormView*>(page)) return id_text(p->current_so_id);
    if (auto* p = dynamic_cast<PurchaseFormBase*>(page)) return id_text(p->current_id);
    // The type is part of the answer because a blank payment and a blank receipt would otherwise
    // both read "new".
    if (auto* p = dynamic_cast<PaymentFormView*>(page)) return id_text(p->payment_id) + QLatin1Char(' ') + p->voucher_type;
    // Here the type is what the combo box shows at this moment, so a type handed to the form
    // counts only once it has reached the box.
    if (auto* p = dynamic_cast<CreditNoteProductsFormView*>(page))
        return id_text(p->cn_id) + QLatin1Char(' ') + p->voucher_type_combo->currentText();
    if (auto* p = dynamic_cast<CreditNoteAmountFormView*>(page))
        return id_text(p->cn_id) + QLatin1Char(' ') + p->voucher_type_combo->currentText();
    if (auto* p = dynamic_cast<FundTransferFormView*>(page)) return id_text(p->ft_id);
    if (auto* p = dynamic_cast<ExpenseFormView*>(page)) return id_text(p->expense_id);
    // Previews answer with the number as it stands, not with an id, and so never give "new" for a
    // blank one.
    if (auto* p = dynamic_cast<PrintPreviewFrame*>(page)) return p->document_number();
    if (auto* p = dynamic_cast<VoucherPrintPreview*>(page)) return p->voucher_number;
    return {};
}

// Record 12 of company 3 gives "12@3", a blank payment form there "new Payment@3", and a page with
// neither record nor company "@none".
QString held(QWidget* page) {
    const auto company = held_company(page);
    return held_record(page) + QLatin1Char('@') + (company ? QString::number(*company) : QStringLiteral("none"));
}

bool shows(QWidget* page, const QString& text) {
    // The search covers nested views too. An open drop-down list is a window of its own, which is
    // why the windows are compared as well as the parent. A table's header views are also item
    // views, but they bring the same model, so its cells are read again and its column titles are
    // not.
    for (auto* view : page->findChildren<QAbstractItemView*>()) {
        // A drop-down's list is not what the page shows.
        if (qobject_cast<QComboBox*>(view->parentWidget()) || view->window() != page->window()) continue;
        const QAbstractItemModel* m = view->model();
        // A view that has not been given a model yet has no cells to compare.
        if (!m) continue;
        // Reads the model, not the screen: a row scrolled out of sight or hidden in the view still
        // counts. Only top-level rows are visited.
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->index(r, c).data().toString() == text) return true;
    }
    return false;
}

// The customer is written as a name only; no customer is stored, and no party id or total is set.
qint64 add_stored_note(qint64 company_id, const QString& number, const QString& voucher_type, const QString& note_type) {
    return *add_record<CreditNote>([&](CreditNote& n) {
                n.cn_number = number;
                n.voucher_type = voucher_type;
                n.note_type = note_type;
                n.party_type = QStringLiteral("Customer");
                n.party_name = QStringLiteral("Asha Stores");
                n.company_id = company_id;
            }).id;
}

QString add_listed_product(qint64 company_id, const QString& tag) {
    const QString name = QStringLiteral("Product ") + tag;
    add_product(company_id, [&](Product& p) {
        p.name = name;
        p.code = next_code();
    });
    return name;
}

QString add_listed_customer(qint64 company_id, const QString& tag) {
    const QString name = QStringLiteral("Customer ") + tag;
    add_customer(company_id, name);
    return name;
}

QString add_listed_supplier(qint64 company_id, const QString& tag) {
    const QString name = QStringLiteral("Supplier ") + tag;
    add_supplier(company_id, name);
    return name;
}

// Also stores the buyer, as "Buyer A" for tag "A", so the customer list gains a row whose name
// differs from what add_listed_customer returns.
QString add_listed_invoice(qint64 company_id, const QString& tag) {
    const QString number = QStringLiteral("INV-") + tag;
    add_invoice(company_id, number, add_customer(company_id, QStringLiteral("Buyer ") + tag));
    return number;
}

QString add_listed_order(qint64 company_id, const QString& tag) {
    store_order(company_id, QStringLiteral("SO-") + tag);
    return QStringLiteral("SO-") + tag;
}

QString add_listed_po(qint64 company_id, const QString& tag) {
    const QString number = QStringLiteral("PO-") + tag;
    add_purchase_order(company_id, number, add_supplier(company_id, QStringLiteral("Seller ") + tag));
    return number;
}

// Uses the same "Seller" name as add_listed_po, so calling both with one tag asks for two
// suppliers of that name.
QString add_listed_pi(qint64 company_id, const QString& tag) {
    const QString number = QStringLiteral("PI-") + tag;
    add_purchase_invoice(company_id, number, add_supplier(company_id, QStringLiteral("Seller ") + tag));
    return number;
}

QString add_listed_payment(qint64 company_id, const QString& tag) {
    store_voucher(company_id, QStringLiteral("PAY-") + tag, QStringLiteral("Payment"));
    return QStringLiteral("PAY-") + tag;
}

QString add_listed_note(qint64 company_id, const QString& tag) {
    add_stored_note(company_id, QStringLiteral("CN-") + tag, QStringLiteral("Credit Note"), QStringLiteral("Amount"));
    return QStringLiteral("CN-") + tag;
}

QString add_listed_transfer(qint64 company_id, const QString& tag) {
    store_transfer(company_id, QStringLiteral("FT-") + tag);
    return QStringLiteral("FT-") + tag;
}

QString add_listed_expense(qint64 company_id, const QString& tag) {
    store_expense(company_id, QStringLiteral("EXP-") + tag);
    return QStringLiteral("EXP-") + tag;
}

// The customer and supplier come first because the invoice and purchase documents take their ids.
// Documents differ by prefix, so tag "A" gives "INV-A", "PO-A" and so on; a second set in the same
// company needs another tag to be told apart.
Books add_books(qint64 company_id, const QString& tag) {
    Books b;
    b.product = add_product(company_id, [&](Product& p) {
        p.name = QStringLiteral("Product ") + tag;
        p.code = next_code();
    });
    b.customer = add_customer(company_id, QStringLiteral("Customer ") + tag);
    b.supplier = add_supplier(company_id, QStringLiteral("Supplier ") + tag);
    b.invoice = add_invoice(company_id, QStringLiteral("INV-") + tag, b.customer);
    // This order belongs to the customer store_order adds, not to b.customer.
    b.order = store_order(company_id, QStringLiteral("SO-") + tag);
    b.po = add_purchase_order(company_id, QStringLiteral("PO-") + tag, b.supplier);
    b.pi = add_purchase_invoice(company_id, QStringLiteral("PI-") + tag, b.supplier);
    b.payment = store_voucher(company_id, QStringLiteral("PAY-") + tag, QStringLiteral("Payment"));
    b.receipt = store_voucher(company_id, QStringLiteral("RCT-") + tag, QStringLiteral("Receipt"));
    // The two notes differ in both voucher type and note type, so between them they cover credit
    // and debit as well as amount and products.
    b.credit_amount = add_stored_note(company_id, QStringLiteral("CN-") + tag, QStringLiteral("Credit Note"), QStringLiteral("Amount"));
    b.debit_products = add_stored_note(company_id, QStringLiteral("DN-") + tag, QStringLiteral("Debit Note"), QStringLiteral("Products"));
    b.transfer = store_transfer(company_id, QStringLiteral("FT-") + tag);
    b.expense = store_expense(company_id, QStringLiteral("EXP-") + tag);
    return b;
}

}  // namespace orva::testing
