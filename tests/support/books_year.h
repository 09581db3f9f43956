// A small generated year of one company (and a few records of a second one that no figure may
// count): accounts, parties, products with a further unit, a few hundred documents of every kind
// with their lines, vouchers, notes, transfers and expenses, all consistent (a document's total is
// its subtotal, tax, TCS and previous balance; a note's net is its amount, tax and TCS). The records
// are kept in memory too, so a test works its figures out from them without SQL.
#pragma once
#include "core/db/database.h"

#include <QDateTime>
#include <random>
#include <vector>

namespace orva::testing {

// The constructor does all the work: each record is inserted first and then copied into its
// vector, so the copies carry their database ids. Master records come before the documents that
// point at them, and documents before their lines. All random values come from one generator, so
// adding, removing or moving a draw changes the figures that follow it.
struct BooksYear {
    qint64 cid = 0;
    qint64 other_cid = 0;
    std::vector<CashBank> accounts;
    std::vector<Customer> customers;
    std::vector<Supplier> suppliers;
    std::vector<Product> products;
    std::vector<ProductMultiUnit> units;  // one further unit per product: 12 base units
    qint64 base_unit = 0, box_unit = 0;
    std::vector<Invoice> invoices;
    std::vector<InvoiceItem> invoice_items;
    std::vector<SalesOrder> orders;
    std::vector<PurchaseInvoice> purchases;
    std::vector<PurchaseInvoiceItem> purchase_items;
    std::vector<PurchaseOrder> purchase_orders;
    std::vector<Payment> payments;
    std::vector<CreditNote> notes;
    std::vector<CreditNoteItem> note_items;
    std::vector<FundTransfer> transfers;
    std::vector<Expense> expenses;
    std::vector<ExpenseCategory> heads;

    // Days 0 to 364 cover 1 January to 31 December 2026, and 86399 seconds is 23:59:59, so a
    // moment never leaves the year. Dates are drawn independently, so document numbers do not
    // follow date order.
    static QDateTime moment(std::mt19937& rng) {
        std::uniform_int_distribution<int> day(0, 364), secs(0, 86399);
        return QDateTime(QDate(2026, 1, 1).addDays(day(rng)), QTime(0, 0).addSecs(secs(rng)));
    }
    // Rounds to two decimals with halves going up: 0.125 becomes 0.13, and -0.125 becomes -0.12.
    static double cents(double v) { return std::floor(v * 100.0 + 0.5) / 100.0; }

    // The scale multiplies documents, vouchers, notes, transfers and expenses, but not the master
    // records: a scale of 2 gives 300 invoices, still spread over 12 customers.
    explicit BooksYear(int scale = 1) {
        // The fixed seed gives the same year on every run of a build, so a failing figure can be
        // reproduced.
        std::mt19937 rng(20260331);
        std::uniform_real_distribution<double> money(10.0, 900.0);
        std::uniform_int_distribution<int> qty(1, 6);
        Session s;
        Company c;
        c.name = QStringLiteral("Books Traders");
        cid = database::insert(s, c);
        Company o;
        o.name = QStringLiteral("Other Traders");
        other_cid = database::insert(s, o);

        for (const char* name : {"Cash in Hand", "Main Bank A/c", "Second Bank"}) {
            CashBank a;
            a.name = QString::fromUtf8(name);
            a.account_type = accounts.empty() ? QStringLiteral("Cash") : QStringLiteral("Bank");
            // The list is empty only for the first account, which opens with 5000. The two banks
            // open overdrawn, at -250.50 and -501.00.
            a.opening_balance = accounts.empty() ? 5000.0 : -250.5 * double(accounts.size());
            a.company_id = cid;
            database::insert(s, a);
            // Copied after the insert because later code dereferences the id that the insert fills
            // in.
            accounts.push_back(a);
        }
        Unit pcs, box;
        pcs.name = QStringLiteral("PCS");
        pcs.company_id = cid;
        base_unit = database::insert(s, pcs);
        box.name = QStringLiteral("BOX");
        box.company_id = cid;
        box_unit = database::insert(s, box);
        for (int i = 0; i < 12; ++i) {
            Customer cu;
            cu.name = QStringLiteral("Customer %1").arg(i);
            // Customers 0, 3, 6 and 9 open with a negative balance, so both signs occur in party
            // totals.
            cu.opening_balance = i % 3 == 0 ? -100.0 : 150.25;
            cu.company_id = cid;
            database::insert(s, cu);
            customers.push_back(cu);
        }
        for (int i = 0; i < 6; ++i) {
            Supplier su;
            su.name = QStringLiteral("Supplier %1").arg(i);
            su.opening_balance = 300.0 + i;
            su.company_id = cid;
            database::insert(s, su);
            suppliers.push_back(su);
        }
        for (int i = 0; i < 20; ++i) {
            Product p;
            p.name = QStringLiteral("Item %1").arg(i);
            p.code = QStringLiteral("P%1").arg(i);
            // Items 0, 5, 10 and 15 start without stock; the others open with 41 to 59 pieces.
            p.opening_stock_qty = i % 5 == 0 ? 0.0 : 40.0 + i;
            p.purchase_rate_ex_gst = 12.5 + i;
            p.base_unit_id = base_unit;
            p.company_id = cid;
            database::insert(s, p);
            products.push_back(p);
            ProductMultiUnit m;
            m.product_id = *p.id;
            m.unit_id = box_unit;
            m.conversion_rate = 12.0;
            m.company_id = cid;
            database::insert(s, m);
            units.push_back(m);
        }
        for (const char* head : {"Rent", "Power", "Rent"}) {
            ExpenseCategory h;
            h.category = QString::fromUtf8(head);
            // The category "Rent" appears twice under different expense names, Rent0 and Rent2, so
            // a total by category has to merge two heads.
            h.expense_name = h.category + QString::number(heads.size());
            h.company_id = cid;
            database::insert(s, h);
            heads.push_back(h);
        }

        // Returns a reference into the vector, which must not be empty: the upper bound of size
        // minus one would wrap around. The vectors picked from are already complete, so no later
        // growth invalidates the reference.
        auto pick = [&](auto& v) -> auto& { return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)]; };
        // Fills the money fields that invoices and orders of both sides share. A subtotal of 1000
        // gives tax 180, TCS 1 in about one case of four and a previous balance of 75 in about one
        // of five; with both, the total is 1256.
        auto amounts = [&](auto& doc, double subtotal) {
            doc.subtotal = cents(subtotal);
            doc.tax = cents(subtotal * 0.18);
            doc.tcs_amount = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? cents(subtotal * 0.001) : 0.0;
            doc.previous_balance = std::uniform_int_distribution<int>(0, 4)(rng) == 0 ? 75.0 : 0.0;
            // Added up from the rounded parts, so the stored total agrees with the stored fields.
            doc.total = doc.subtotal + doc.tax + doc.tcs_amount + doc.previous_balance;
            doc.company_id = cid;
        };
        for (int i = 0; i < 60 * scale; ++i) {
            PurchaseInvoice pi;
            pi.pi_number = QStringLiteral("PUR%1").arg(i);
            pi.supplier_id = *pick(suppliers).id;
            pi.pi_date = moment(rng);
            double sub = 0;
            std::vector<PurchaseInvoiceItem> lines;
            for (int l = 0; l < 3; ++l) {
                PurchaseInvoiceItem it;
                const Product& p = pick(products);
                it.product_id = *p.id;
                // The first line of each purchase is in boxes and the other two in pieces, so
                // stock figures must convert units.
                it.unit_id = l == 0 ? box_unit : base_unit;
                // Doubling gives even quantities from 2 to 12.
                it.quantity = qty(rng) * 2;
                it.rate = p.purchase_rate_ex_gst;
                // The rate is per piece even on a box line, hence the factor 12: 2 boxes at 12.50
                // add 300, not 25.
                sub += it.quantity * it.rate * (it.unit_id == box_unit ? 12 : 1);
                lines.push_back(it);
            }
            // Runs before the insert so that the stored row already has its totals. The lines wait
            // in a local vector because they need the invoice's id.
            amounts(pi, sub);
            database::insert(s, pi);
            purchases.push_back(pi);
            for (auto& it : lines) {
                it.pi_id = *pi.id;
                database::insert(s, it);
                purchase_items.push_back(it);
            }
        }
        for (int i = 0; i < 150 * scale; ++i) {
            Invoice inv;
            inv.invoice_number = QStringLiteral("INV%1").arg(i);
            inv.customer_id = *pick(customers).id;
            inv.invoice_date = moment(rng);
            double sub = 0;
            std::vector<InvoiceItem> lines;
            for (int l = 0; l < 3; ++l) {
                InvoiceItem it;
                // Each line draws its product independently, so one invoice may list the same
                // product twice.
                const Product& p = pick(products);
                it.product_id = *p.id;
                it.unit_id = base_unit;
                it.quantity = qty(rng);
                // Sells at 30 percent above the purchase rate, so 12.50 becomes 16.25. The rate
                // itself is not rounded; only the subtotal is.
                it.rate = p.purchase_rate_ex_gst * 1.3;
                sub += it.quantity * it.rate;
                lines.push_back(it);
            }
            amounts(inv, sub);
            database::insert(s, inv);
            invoices.push_back(inv);
            for (auto& it : lines) {
                it.invoice_id = *inv.id;
                database::insert(s, it);
                invoice_items.push_back(it);
            }
        }
        for (int i = 0; i < 30 * scale; ++i) {
            SalesOrder so;
            so.so_number = QStringLiteral("SO%1").arg(i);
            so.customer_id = *pick(customers).id;
            so.so_date = moment(rng);
            // Orders have no lines here; their subtotal is drawn directly, between 10 and 900.
            amounts(so, money(rng));
            database::insert(s, so);
            orders.push_back(so);
            PurchaseOrder po;
            po.po_number = QStringLiteral("PO%1").arg(i);
            po.supplier_id = *pick(suppliers).id;
            po.po_date = moment(rng);
            amounts(po, money(rng));
            database::insert(s, po);
            purchase_orders.push_back(po);
        }
        for (int i = 0; i < 120 * scale; ++i) {
            Payment p;
            // Two vouchers in three are receipts: 80 receipts and 40 payments at scale 1.
            const bool receipt = i % 3 != 0;
            p.voucher_type = receipt ? QStringLiteral("Receipt") : QStringLiteral("Payment");
            p.voucher_number = QStringLiteral("%1%2").arg(receipt ? "RCP" : "PAY").arg(i);
            // Some receipts come from suppliers and some payments go to customers.
            const bool customer = receipt != (i % 7 == 0);
            // Every seventh voucher swaps the usual side: number 7 is a receipt from a supplier
            // and number 21 a payment to a customer, while number 8 is a plain customer receipt.
            if (customer) {
                const Customer& cu = pick(customers);
                p.party_type = QStringLiteral("Customer");
                p.party_id = *cu.id;
                p.party_name = cu.name;
            } else {
                const Supplier& su = pick(suppliers);
                p.party_type = QStringLiteral("Supplier");
                p.party_id = *su.id;
                p.party_name = su.name;
            }
            const CashBank& a = pick(accounts);
            p.cash_bank_id = *a.id;
            p.cash_bank_name = a.name;
            p.amount = cents(money(rng));
            p.payment_date = moment(rng);
            p.narration = QStringLiteral("note %1").arg(i);
            p.company_id = cid;
            database::insert(s, p);
            payments.push_back(p);
        }
        for (int i = 0; i < 40 * scale; ++i) {
            CreditNote n;
            n.voucher_type = i % 2 ? QStringLiteral("Credit Note") : QStringLiteral("Debit Note");
            // The type changes every two notes and the voucher kind every note, so each kind
            // occurs with each type: notes 0 and 1 have products, 2 and 3 only an amount.
            n.note_type = i % 4 < 2 ? QStringLiteral("Products") : QStringLiteral("Amount");
            const bool customer = i % 3 != 0;
            if (customer) {
                const Customer& cu = pick(customers);
                n.party_type = QStringLiteral("Customer");
                n.party_id = *cu.id;
                n.party_name = cu.name;
            } else {
                const Supplier& su = pick(suppliers);
                n.party_type = QStringLiteral("Supplier");
                n.party_id = *su.id;
                n.party_name = su.name;
            }
            n.cn_number = QStringLiteral("N%1").arg(i);
            n.cn_date = moment(rng);
            n.amount = cents(money(rng) / 3);
            n.tax_amount = cents(n.amount * 0.12);
            n.tcs_amount = i % 5 == 0 ? 0.5 : 0.0;
            // Note 0 shows the sum with all three parts: an amount of 100 would give 12 tax and
            // 0.50 TCS, so 112.50 net.
            n.net_amount = n.amount + n.tax_amount + n.tcs_amount;
            n.company_id = cid;
            database::insert(s, n);
            notes.push_back(n);
            // Only product notes get a line. It sets a quantity but no rate, so the note's amount
            // cannot be worked out from it.
            if (n.note_type == QLatin1String("Products")) {
                CreditNoteItem it;
                it.cn_id = *n.id;
                it.product_id = *pick(products).id;
                it.unit_id = base_unit;
                it.quantity = 1;
                database::insert(s, it);
                note_items.push_back(it);
            }
        }
        for (int i = 0; i < 25 * scale; ++i) {
            FundTransfer t;
            // Goes round the accounts, 0 to 1, 1 to 2, 2 to 0, so a transfer never has the same
            // account on both ends.
            const size_t from = size_t(i) % accounts.size(), to = (size_t(i) + 1) % accounts.size();
            t.voucher_number = QStringLiteral("CTR%1").arg(i);
            t.from_account_id = *accounts[from].id;
            t.from_account_name = accounts[from].name;
            t.to_account_id = *accounts[to].id;
            t.to_account_name = accounts[to].name;
            t.amount = cents(money(rng));
            t.transfer_date = moment(rng);
            t.company_id = cid;
            database::insert(s, t);
            transfers.push_back(t);
        }
        for (int i = 0; i < 50 * scale; ++i) {
            Expense e;
            const ExpenseCategory& h = pick(heads);
            e.voucher_number = QStringLiteral("EXP%1").arg(i);
            e.expense_category_id = h.id;
            e.expense_category_name = h.category;
            const CashBank& a = pick(accounts);
            e.paid_from_account_id = a.id;
            e.paid_from_account_name = a.name;
            e.description = QStringLiteral("bill %1").arg(i);
            e.amount = cents(money(rng) / 2);
            // Only odd-numbered expenses carry tax; for the even ones net equals amount.
            e.tax_amount = i % 2 ? cents(e.amount * 0.18) : 0.0;
            e.net_amount = e.amount + e.tax_amount;
            e.expense_date = moment(rng);
            e.company_id = cid;
            database::insert(s, e);
            expenses.push_back(e);
        }
        // A few records of the other company, on the first company's account ids too.
        Payment stray;
        stray.voucher_type = QStringLiteral("Receipt");
        stray.voucher_number = QStringLiteral("RCP-X");
        stray.party_type = QStringLiteral("Customer");
        stray.party_name = QStringLiteral("Elsewhere");
        // Booked on the first company's cash account, so a sum that filters by account but not by
        // company picks it up.
        stray.cash_bank_id = *accounts[0].id;
        stray.cash_bank_name = accounts[0].name;
        // Far above the 900 limit of the generated vouchers, so counting it by mistake is plain to
        // see.
        stray.amount = 99999;
        stray.payment_date = QDateTime(QDate(2026, 5, 5), QTime(10, 0));
        stray.company_id = other_cid;
        database::insert(s, stray);
        // Like the stray payment, it is left out of the vectors, so figures worked out from memory
        // exclude it.
        Invoice stray_inv;
        stray_inv.invoice_number = QStringLiteral("INV-X");
        stray_inv.total = 88888;
        stray_inv.invoice_date = QDateTime(QDate(2026, 5, 5), QTime(10, 0));
        stray_inv.company_id = other_cid;
        database::insert(s, stray_inv);
        // One commit covers the rows of both companies, so it has to stay after the last insert.
        s.commit();
    }
};

}  // namespace orva::testing
