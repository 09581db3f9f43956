// A company with its print settings, a customer and products, and stored invoices written straight
// through the database helpers, for the print tests.
#pragma once
#include "core/db/database.h"

#include <functional>

namespace orva::testing {

struct PrintShop {
    qint64 company_id = 0;
    qint64 customer_id = 0;
    qint64 product_id = 0;
    qint64 pcs = 0;
    qint64 box = 0;
};

// A company with full details and bank data, its settings row (bank, signature and tax printing on,
// e-invoicing off), a customer in Maharashtra, the product "Soap" and the units PCS and BOX.
inline PrintShop make_print_shop(const QString& company_name = QStringLiteral("Kiran Traders")) {
    Session s;
    PrintShop shop;
    Company c;
    c.name = company_name;
    c.address = QStringLiteral("12 Market Road");
    c.city = QStringLiteral("Pune");
    c.state = QStringLiteral("Maharashtra");
    c.pin_code = QStringLiteral("411002");
    c.phone = QStringLiteral("020-5550101");
    c.email = QStringLiteral("accounts@kiran.example");
    c.gstin = QStringLiteral("27ABCDE1234F1Z5");
    c.pan = QStringLiteral("ABCDE1234F");
    c.bank_name = QStringLiteral("State Bank");
    c.bank_account = QStringLiteral("00112233");
    c.bank_ifsc = QStringLiteral("SBIN0000001");
    shop.company_id = database::insert(s, c);
    InvoiceSettings settings;
    settings.company_id = shop.company_id;
    settings.show_bank_details = settings.show_signature_line = settings.show_gst_in_print = true;
    database::insert(s, settings);
    Customer cu;
    cu.name = QStringLiteral("Asha Stores");
    cu.address = QStringLiteral("4 Station Lane");
    cu.city = QStringLiteral("Pune");
    cu.state = QStringLiteral("Maharashtra");
    cu.state_code = QStringLiteral("27");
    cu.pin_code = QStringLiteral("411001");
    cu.phone = QStringLiteral("9800000001");
    cu.company_id = shop.company_id;
    shop.customer_id = database::insert(s, cu);
    Unit pcs, box;
    pcs.name = QStringLiteral("PCS");
    box.name = QStringLiteral("BOX");
    pcs.company_id = box.company_id = shop.company_id;
    shop.pcs = database::insert(s, pcs);
    shop.box = database::insert(s, box);
    Product p;
    p.name = QStringLiteral("Soap");
    p.code = QStringLiteral("SOAP-1");
    p.company_id = shop.company_id;
    shop.product_id = database::insert(s, p);
    s.commit();
    return shop;
}

// A sales order of the shop's customer, numbered and dated as given; its id.
inline qint64 make_print_sales_order(const PrintShop& shop, const QString& number, const QDate& date) {
    Session s;
    SalesOrder so;
    so.so_number = number;
    so.customer_id = shop.customer_id;
    so.so_date = QDateTime(date, QTime(9, 0));
    so.company_id = shop.company_id;
    const qint64 id = database::insert(s, so);
    s.commit();
    return id;
}

// An intra-state invoice of `lines` lines of 2 PCS at 590.00 (500.00 taxable, 9 % + 9 %), with the
// header's totals as the save would store them; `fill` and `fill_line` change it before it is written.
inline qint64 make_print_invoice(const PrintShop& shop, int lines, const std::function<void(Invoice&)>& fill = {},
                                 const std::function<void(InvoiceItem&, int)>& fill_line = {}) {
    Session s;
    Invoice inv;
    // Numbers are unique within a company: the first invoice is INV-0042, a further one the next.
    inv.invoice_number = QStringLiteral("INV-%1").arg(42 + database::count<Invoice>(s, QStringLiteral("company_id = ?"), {shop.company_id}),
                                                      4, 10, QLatin1Char('0'));
    inv.customer_id = shop.customer_id;
    inv.invoice_date = QDateTime(QDate(2025, 3, 5), QTime(10, 30));
    inv.due_date = QDateTime(QDate(2025, 3, 20), QTime(10, 30));
    inv.subtotal = 1000.0 * lines;
    inv.cgst = inv.sgst = 90.0 * lines;
    inv.tax = 180.0 * lines;
    inv.total = 1180.0 * lines;
    inv.tax_type = QStringLiteral("CGST_SGST");
    inv.company_id = shop.company_id;
    if (fill) fill(inv);
    const qint64 id = database::insert(s, inv);
    for (int i = 0; i < lines; ++i) {
        InvoiceItem item;
        item.invoice_id = id;
        item.product_id = shop.product_id;
        item.unit_id = shop.pcs;
        item.quantity = 2;
        item.rate = 590;
        item.taxable_amount = 1000;
        item.tax_rate = 18;
        item.cgst_rate = item.sgst_rate = 9;
        item.cgst_amount = item.sgst_amount = 90;
        item.total = 1180;
        if (fill_line) fill_line(item, i);
        database::insert(s, item);
    }
    s.commit();
    return id;
}

// A note of the shop's customer: by amount (no lines) at 5 % intra-state, 3.00 with CGST 0.07 and SGST
// 0.08, or by products with `lines` lines of 2 PCS at 118.00 (200.00 taxable, 9 % + 9 %); `fill` and
// `fill_line` change it before it is written.
inline qint64 make_print_note(const PrintShop& shop, const QString& voucher_type, int lines,
                              const std::function<void(CreditNote&)>& fill = {},
                              const std::function<void(CreditNoteItem&, int)>& fill_line = {}) {
    Session s;
    CreditNote n;
    n.cn_number = QStringLiteral("%1%2").arg(voucher_type == QLatin1String("Credit Note") ? "CN" : "DN")
                      .arg(1 + database::count<CreditNote>(s, QStringLiteral("company_id = ?"), {shop.company_id}), 4, 10,
                           QLatin1Char('0'));
    n.voucher_type = voucher_type;
    n.note_type = lines > 0 ? QStringLiteral("Products") : QStringLiteral("Amount");
    n.party_type = QStringLiteral("Customer");
    n.party_id = shop.customer_id;
    n.party_name = QStringLiteral("Asha Stores");
    n.cn_date = QDateTime(QDate(2025, 3, 7), QTime(16, 45));
    n.tax_type = QStringLiteral("CGST_SGST");
    if (lines > 0) {
        n.amount = 200.0 * lines;
        n.cgst = n.sgst = 18.0 * lines;
        n.tax_amount = 36.0 * lines;
        n.net_amount = 236.0 * lines;
    } else {
        n.particulars = QStringLiteral("Rate difference");
        n.tax_percentage = 5;
        n.amount = 3;
        n.tax_amount = 0.15;
        n.cgst = 0.07;
        n.sgst = 0.08;
        n.net_amount = 3.15;
    }
    n.company_id = shop.company_id;
    if (fill) fill(n);
    const qint64 id = database::insert(s, n);
    for (int i = 0; i < lines; ++i) {
        CreditNoteItem item;
        item.cn_id = id;
        item.product_id = shop.product_id;
        item.unit_id = shop.pcs;
        item.quantity = 2;
        item.rate = 118;
        item.taxable_amount = 200;
        item.tax_rate = 18;
        item.cgst_rate = item.sgst_rate = 9;
        item.cgst_amount = item.sgst_amount = 18;
        item.total = 236;
        if (fill_line) fill_line(item, i);
        database::insert(s, item);
    }
    s.commit();
    return id;
}

}  // namespace orva::testing
