// A busy year of one shop shared by the report benchmarks: 2,000 customers, 300 suppliers, 10,000
// products, 100,000 invoices with a million lines, purchases, receipts, payments, notes, transfers
// and expenses over 2026, generated once into the temporary folder; the timing helpers come with it.
#pragma once
#include "core/db/database.h"
#include "core/reports/report_frame.h"
#include "generated_file.h"
#include "timing.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace orva::bench {

using orva::reports::Period;

constexpr int CUSTOMERS = 2000, SUPPLIERS = 300, PRODUCTS = 10000;
constexpr int INVOICES = 100000, LINES = 10, PURCHASES = 10000, PURCHASE_LINES = 5;
constexpr int RECEIPTS = 50000, PAYMENTS = 10000, NOTES = 2000, TRANSFERS = 1000, EXPENSES = 5000;
const Period YEAR = Period::days(QDate(2026, 1, 1), QDate(2026, 12, 31));

inline QDateTime moment(std::mt19937& rng) {
    std::uniform_int_distribution<int> day(0, 364), secs(0, 86399);
    return QDateTime(QDate(2026, 1, 1).addDays(day(rng)), QTime(0, 0).addSecs(secs(rng)));
}

inline void generate_busy_year(const QString& path) {
    database::use_database_file(path);
    database::create_db_and_tables();
    std::mt19937 rng(20261226);
    std::uniform_real_distribution<double> money(50.0, 5000.0), qty(1.0, 20.0);
    std::uniform_int_distribution<int> customer(1, CUSTOMERS), supplier(1, SUPPLIERS), product(1, PRODUCTS), account(0, 2),
        unit(0, 1);
    Session s;
    Company company;
    company.name = QStringLiteral("Bench Traders");
    const qint64 cid = database::insert(s, company);
    std::vector<qint64> accounts;
    for (const char* name : {"Cash in Hand", "Main Bank A/c", "Second Bank A/c"}) {
        CashBank a;
        a.name = QString::fromLatin1(name);
        a.account_type = accounts.empty() ? QStringLiteral("Cash") : QStringLiteral("Bank");
        a.opening_balance = 10000;
        a.company_id = cid;
        accounts.push_back(database::insert(s, a));
    }
    std::vector<qint64> units;
    for (const char* name : {"PCS", "BOX"}) {
        Unit u;
        u.name = QString::fromLatin1(name);
        u.company_id = cid;
        units.push_back(database::insert(s, u));
    }
    {
        database::BulkInsert<Customer> ins(s);
        for (int i = 0; i < CUSTOMERS; ++i) {
            Customer c;
            c.name = QStringLiteral("Customer %1").arg(i);
            c.opening_balance = 250.0;
            c.company_id = cid;
            ins.add(c);
        }
        database::BulkInsert<Supplier> sup(s);
        for (int i = 0; i < SUPPLIERS; ++i) {
            Supplier c;
            c.name = QStringLiteral("Supplier %1").arg(i);
            c.company_id = cid;
            sup.add(c);
        }
        database::BulkInsert<Product> prod(s);
        database::BulkInsert<ProductMultiUnit> conv(s);
        for (int i = 0; i < PRODUCTS; ++i) {
            Product p;
            p.name = QStringLiteral("Product %1").arg(i);
            p.code = QStringLiteral("%1").arg(100000000 + i);
            p.opening_stock_qty = 500.0;
            p.purchase_rate_ex_gst = 20.0 + i % 50;
            p.base_unit_id = units[0];
            p.company_id = cid;
            const qint64 pid = prod.add(p);
            if (i % 5 == 0) {
                ProductMultiUnit m;
                m.product_id = pid;
                m.unit_id = units[1];
                m.conversion_rate = 12;
                conv.add(m);
            }
        }
    }
    {
        database::BulkInsert<Invoice> head(s);
        database::BulkInsert<InvoiceItem> line(s);
        for (int i = 0; i < INVOICES; ++i) {
            Invoice inv;
            inv.invoice_number = QStringLiteral("INV-%1").arg(i + 1);
            inv.customer_id = customer(rng);
            inv.invoice_date = moment(rng);
            inv.subtotal = money(rng);
            inv.tax = inv.subtotal * 0.18;
            inv.total = inv.subtotal + inv.tax;
            inv.company_id = cid;
            const qint64 id = head.add(inv);
            for (int l = 0; l < LINES; ++l) {
                InvoiceItem it;
                it.invoice_id = id;
                it.product_id = product(rng);
                it.unit_id = units[size_t(unit(rng))];
                it.quantity = qty(rng) / 10;
                line.add(it);
            }
        }
        database::BulkInsert<PurchaseInvoice> phead(s);
        database::BulkInsert<PurchaseInvoiceItem> pline(s);
        for (int i = 0; i < PURCHASES; ++i) {
            PurchaseInvoice pi;
            pi.pi_number = QStringLiteral("PUR-%1").arg(i + 1);
            pi.supplier_id = supplier(rng);
            pi.pi_date = moment(rng);
            pi.subtotal = money(rng) * 4;
            pi.tax = pi.subtotal * 0.18;
            pi.total = pi.subtotal + pi.tax;
            pi.company_id = cid;
            const qint64 id = phead.add(pi);
            for (int l = 0; l < PURCHASE_LINES; ++l) {
                PurchaseInvoiceItem it;
                it.pi_id = id;
                it.product_id = product(rng);
                it.unit_id = units[0];
                it.quantity = qty(rng);
                pline.add(it);
            }
        }
    }
    {
        database::BulkInsert<Payment> ins(s);
        for (int i = 0; i < RECEIPTS + PAYMENTS; ++i) {
            const bool receipt = i < RECEIPTS;
            Payment p;
            p.voucher_number = QStringLiteral("V-%1").arg(i + 1);
            p.voucher_type = receipt ? QStringLiteral("Receipt") : QStringLiteral("Payment");
            p.party_type = receipt ? QStringLiteral("Customer") : QStringLiteral("Supplier");
            p.party_id = receipt ? customer(rng) : supplier(rng);
            p.party_name = QStringLiteral("party %1").arg(p.party_id);
            p.cash_bank_id = accounts[size_t(account(rng))];
            p.cash_bank_name = QStringLiteral("account");
            p.amount = money(rng);
            p.payment_date = moment(rng);
            p.company_id = cid;
            ins.add(p);
        }
        database::BulkInsert<CreditNote> nh(s);
        database::BulkInsert<CreditNoteItem> nl(s);
        for (int i = 0; i < NOTES; ++i) {
            CreditNote n;
            n.cn_number = QStringLiteral("N-%1").arg(i + 1);
            n.voucher_type = i % 2 ? QStringLiteral("Credit Note") : QStringLiteral("Debit Note");
            n.note_type = i % 4 < 2 ? QStringLiteral("Products") : QStringLiteral("Amount");
            n.party_type = i % 3 ? QStringLiteral("Customer") : QStringLiteral("Supplier");
            n.party_id = n.party_type == QLatin1String("Customer") ? customer(rng) : supplier(rng);
            n.party_name = QStringLiteral("party");
            n.cn_date = moment(rng);
            n.amount = money(rng) / 10;
            n.net_amount = n.amount;
            n.company_id = cid;
            const qint64 id = nh.add(n);
            if (n.note_type == QLatin1String("Products")) {
                CreditNoteItem it;
                it.cn_id = id;
                it.product_id = product(rng);
                it.unit_id = units[0];
                it.quantity = qty(rng);
                nl.add(it);
            }
        }
        database::BulkInsert<FundTransfer> tr(s);
        for (int i = 0; i < TRANSFERS; ++i) {
            FundTransfer t;
            t.voucher_number = QStringLiteral("CTR-%1").arg(i + 1);
            t.from_account_id = accounts[size_t(i % 3)];
            t.to_account_id = accounts[size_t((i + 1) % 3)];
            t.from_account_name = QStringLiteral("from");
            t.to_account_name = QStringLiteral("to");
            t.amount = money(rng);
            t.transfer_date = moment(rng);
            t.company_id = cid;
            tr.add(t);
        }
        database::BulkInsert<Expense> ex(s);
        for (int i = 0; i < EXPENSES; ++i) {
            Expense e;
            e.voucher_number = QStringLiteral("EXP-%1").arg(i + 1);
            e.paid_from_account_id = accounts[size_t(account(rng))];
            e.paid_from_account_name = QStringLiteral("account");
            e.expense_category_name = QStringLiteral("Rent");
            e.amount = money(rng) / 5;
            e.tax_amount = e.amount * 0.18;
            e.net_amount = e.amount + e.tax_amount;
            e.expense_date = moment(rng);
            e.company_id = cid;
            ex.add(e);
        }
    }
    s.commit();
}

// The generated file's path; the generator's version names the file, so a change makes a new one.
inline QString busy_year_file() { return generated_file(QStringLiteral("orva_books_reports_bench"), 1, generate_busy_year); }

}  // namespace orva::bench
