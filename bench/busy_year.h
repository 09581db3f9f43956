// The busy year of one shop that every benchmark runs on, generated once into the temporary folder and
// reused: 2,000 customers in several states, 300 suppliers, 10,000 products under 400 HSN codes (a fifth
// with a box of twelve, 600 kept in batches, a quarter kept in the godown), 100,000 sales invoices with
// a million lines, 20,000 purchases, 10,000 notes, 30,000 payments that settle invoices, 6,000 batches
// drawn by the sales, fund transfers and expenses, and the audit log those saves wrote. Every line is
// quantity x rate less its discounts and schemes, taxed by its product's rate and split by the
// customer's state, and every header is the sum of its lines. One wholesale customer buys on running
// credit: 5,000 invoices, each part paid and still open; one of them is a 200-line order.
#pragma once
#include "core/access/auth.h"
#include "core/common/india_states.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "core/reports/report_frame.h"
#include "busy_year_log.h"
#include "generated_file.h"
#include "timing.h"

#include <QDateTime>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace orva::bench {

using orva::reports::Period;

// Raise when the generated contents change, so that a cached file of an older shape is not reused.
constexpr int BUSY_YEAR_VERSION = 3;
constexpr int CUSTOMERS = 2000, SUPPLIERS = 300, PRODUCTS = 10000, HSN_CODES = 400;
constexpr int INVOICES = 100000, LINES = 10, PURCHASES = 20000, PURCHASE_LINES = 5;
constexpr int NOTES = 10000, RECEIPTS = 24000, SUPPLIER_PAYMENTS = 6000, BATCHED_PRODUCTS = 600, BATCHES_EACH = 10;
constexpr int TRANSFERS = 1000, EXPENSES = 5000;
// The wholesale customer (the first) takes every twentieth invoice; the long order is one of them.
constexpr int BIG_CUSTOMER_EVERY = 20, BIG_CUSTOMER_INVOICES = INVOICES / BIG_CUSTOMER_EVERY;
constexpr int LONG_INVOICE = INVOICES / 2 + 7, LONG_LINES = 200;
// The financial year of the file, and its busiest month.
const QDate FIRST_DAY(2026, 4, 1), LAST_DAY(2027, 3, 31), MONTH_FIRST(2026, 11, 1), MONTH_LAST(2026, 11, 30);
const Period YEAR = Period::days(FIRST_DAY, LAST_DAY);
const Period MONTH = Period::days(MONTH_FIRST, MONTH_LAST);
inline const QString COMPANY_STATE = QStringLiteral("Maharashtra");
inline const char* const STATES[] = {"Maharashtra", "Maharashtra", "Maharashtra", "Karnataka", "Gujarat",
                                     "Tamil Nadu",  "Delhi",       "Kerala",      "Goa",       ""};
inline const double TAX_RATES[] = {0, 5, 12, 18, 28};
inline const QString OWNER = QStringLiteral("bench"), OWNER_PASSWORD = QStringLiteral("bench-pass-2026");

namespace busy_detail {

inline QDateTime moment(std::mt19937& rng, const QDate& from = FIRST_DAY, int days = 365) {
    std::uniform_int_distribution<int> day(0, days - 1), secs(8 * 3600, 21 * 3600);
    return QDateTime(from.addDays(day(rng)), QTime(0, 0).addSecs(secs(rng)));
}

struct Tax {
    double cgst = 0, sgst = 0, igst = 0;
    double sum() const { return cgst + sgst + igst; }
};
inline Tax split(double taxable, double rate, bool intra) {
    if (intra) {
        const double half = round2(taxable * rate / 200.0);
        return {half, half, 0};
    }
    return {0, 0, round2(taxable * rate / 100.0)};
}

// One line of a trade document: quantity x rate less the discount and the scheme, taxed and split.
template <class L>
void price_line(L& l, double qty, double rate, double disc, double scheme_pct, double scheme_flat, double tax_rate,
                bool intra) {
    l.quantity = qty;
    l.rate = rate;
    l.discount_percent = disc;
    if constexpr (requires { l.scheme_disc_pct; }) {
        l.scheme_disc_pct = scheme_pct;
        l.scheme_flat_amt = scheme_flat;
    }
    const double gross = qty * rate * (1 - disc / 100.0) * (1 - scheme_pct / 100.0) - scheme_flat;
    l.taxable_amount = round2(std::max(gross, 0.0));
    l.tax_rate = tax_rate;
    const Tax t = split(l.taxable_amount, tax_rate, intra);
    l.cgst_rate = intra ? tax_rate / 2 : 0;
    l.sgst_rate = intra ? tax_rate / 2 : 0;
    l.igst_rate = intra ? 0 : tax_rate;
    l.cgst_amount = t.cgst;
    l.sgst_amount = t.sgst;
    l.igst_amount = t.igst;
    l.total = round2(l.taxable_amount + t.sum());
}

// The header's amounts as the sums of its lines.
template <class H, class L>
void add_up(H& h, const std::vector<L>& lines, bool intra) {
    h.subtotal = h.cgst = h.sgst = h.igst = 0;
    for (const L& l : lines) {
        h.subtotal += l.taxable_amount;
        h.cgst += l.cgst_amount;
        h.sgst += l.sgst_amount;
        h.igst += l.igst_amount;
    }
    h.subtotal = round2(h.subtotal);
    h.cgst = round2(h.cgst);
    h.sgst = round2(h.sgst);
    h.igst = round2(h.igst);
    h.tax = round2(h.cgst + h.sgst + h.igst);
    h.tax_type = intra ? QStringLiteral("CGST_SGST") : QStringLiteral("IGST");
    h.total = round2(h.subtotal + h.tax);
}

struct ProductRow {
    qint64 id;
    double rate;  // sale rate without tax, per base unit
    double cost;
    double tax;
    bool box;
    std::optional<qint64> warehouse;
    int first_batch = -1;  // index into the batches when kept in batches
};

// A batch of the year: its record and the stock it holds after the year's moves, in base units.
struct BatchRow {
    qint64 id;
    QString number;
    double stock;
};

// Whether the invoice at `index` (in date order) is the wholesale customer's.
constexpr bool big_customers(int index) { return index % BIG_CUSTOMER_EVERY == LONG_INVOICE % BIG_CUSTOMER_EVERY; }

inline void generate(const QString& path) {
    database::use_database_file(path);
    database::create_db_and_tables();
    auth::register_user(OWNER, QStringLiteral("bench@example.com"), OWNER_PASSWORD, QStringLiteral("Bench Owner"), QString(),
                        QStringLiteral("Busy Traders"));
    Session s;
    const qint64 cid = *database::first<User>(s, QStringLiteral("username = ?"), {OWNER})->company_id;
    {
        auto company = database::get<Company>(s, cid);
        company->state = COMPANY_STATE;
        database::update(s, *company);
    }
    const qint64 pcs = database::first<Unit>(s, QStringLiteral("company_id = ? AND name = 'PCS'"), {cid})->id.value();
    const qint64 box = database::first<Unit>(s, QStringLiteral("company_id = ? AND name = 'BOX'"), {cid})->id.value();
    const auto house = database::first<Warehouse>(s, QStringLiteral("company_id = ?"), {cid});
    const std::optional<qint64> warehouse = house ? house->id : std::nullopt;
    std::optional<qint64> godown;
    {
        Warehouse w;
        w.name = QStringLiteral("Godown");
        w.company_id = cid;
        godown = database::insert(s, w);
    }
    {
        // The shop prints its GST, bank details and signature line, and e-invoices.
        auto settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {cid});
        settings->show_gst_in_print = settings->show_bank_details = settings->show_signature_line = true;
        settings->einvoice_enabled = true;
        database::update(s, *settings);
    }
    std::mt19937 rng(20260401);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

    // The owner and the staff who key the year's documents.
    std::vector<qint64> staff{*database::first<User>(s, QStringLiteral("username = ?"), {OWNER})->id};
    for (int u = ACCOUNTS; u < STAFF_COUNT; ++u) {
        User w;
        w.username = QString::fromLatin1(STAFF_NAMES[u]);
        w.email = w.username + QStringLiteral("@example.com");
        w.hashed_password = QStringLiteral("-");
        w.full_name = w.username;
        w.is_owner = false;
        w.company_id = cid;
        staff.push_back(database::insert(s, w));
    }
    AuditTrail log;
    const QDateTime setup(FIRST_DAY.addDays(-10), QTime(10, 0));
    auto counter = [&] { return pick(2) ? COUNTER_A : COUNTER_B; };

    std::vector<qint64> accounts;
    const QString account_names[] = {QStringLiteral("Cash in Hand"), QStringLiteral("Main Bank A/c"), QStringLiteral("Second Bank A/c")};
    for (const QString& name : account_names) {
        CashBank a;
        a.name = name;
        a.account_type = accounts.empty() ? QStringLiteral("Cash") : QStringLiteral("Bank");
        a.opening_balance = 50000;
        a.company_id = cid;
        accounts.push_back(database::insert(s, a));
    }
    std::vector<qint64> types;
    for (const char* name : {"Retail", "Wholesale"}) {
        CustomerType t;
        t.name = QString::fromLatin1(name);
        t.company_id = cid;
        types.push_back(database::insert(s, t));
    }

    // Parties: a customer's state decides whether its invoices are taxed within the state.
    std::vector<qint64> customers, suppliers;
    std::vector<bool> customer_intra, supplier_intra;
    const QString home = india_states::state_code_for(COMPANY_STATE);
    {
        database::BulkInsert<Customer> ins(s);
        for (int i = 0; i < CUSTOMERS; ++i) {
            Customer c;
            c.name = QStringLiteral("Customer %1").arg(i, 4, 10, QChar('0'));
            c.phone = QStringLiteral("98%1").arg(10000000 + i);
            c.state = QString::fromLatin1(STATES[i % std::size(STATES)]);
            c.state_code = c.state.isEmpty() ? QString() : india_states::state_code_for(c.state);
            if (i % 3 == 0) c.gstin = c.state_code + QStringLiteral("ABCDE%1F1Z5").arg(1000 + i % 9000);
            c.customer_type = i % 4 ? QStringLiteral("Retail") : QStringLiteral("Wholesale");
            c.customer_type_id = types[i % 4 ? 0 : 1];
            c.opening_balance = (i % 5) * 250.0;
            c.company_id = cid;
            customers.push_back(ins.add(c));
            customer_intra.push_back(c.state_code.isEmpty() || c.state_code == home);
            log.saved(setup.addSecs(i * 20), OWNER_USER, QStringLiteral("Customers"), QStringLiteral("Customer '%1'").arg(c.name), 0, rng);
        }
        database::BulkInsert<Supplier> sup(s);
        for (int i = 0; i < SUPPLIERS; ++i) {
            Supplier c;
            c.name = QStringLiteral("Supplier %1").arg(i, 3, 10, QChar('0'));
            c.state = QString::fromLatin1(STATES[(i + 1) % std::size(STATES)]);
            c.state_code = c.state.isEmpty() ? QString() : india_states::state_code_for(c.state);
            if (i % 4) c.gstin = c.state_code + QStringLiteral("PQRST%1L1Z2").arg(1000 + i);
            c.company_id = cid;
            suppliers.push_back(sup.add(c));
            supplier_intra.push_back(c.state_code.isEmpty() || c.state_code == home);
            log.saved(setup.addSecs(-3600 + i * 10), OWNER_USER, QStringLiteral("Suppliers"), QStringLiteral("Supplier '%1'").arg(c.name), 0, rng);
        }
    }

    // Products: rates, tax and HSN code; a fifth sold by the box of twelve too; some kept in batches.
    std::vector<ProductRow> products;
    std::vector<BatchRow> batch_rows;
    {
        database::BulkInsert<Product> prod(s);
        database::BulkInsert<ProductMultiUnit> conv(s);
        database::BulkInsert<ProductBatch> batches(s);
        for (int i = 0; i < PRODUCTS; ++i) {
            Product p;
            p.name = QStringLiteral("Product %1").arg(i, 5, 10, QChar('0'));
            p.code = QString::number(890000000 + i);
            p.base_unit_id = pcs;
            p.tax_percentage = TAX_RATES[i % std::size(TAX_RATES)];
            p.hsn_code = i % 97 == 0 ? QString() : QStringLiteral("%1").arg(3000 + i % HSN_CODES, 4, 10, QChar('0'));
            p.sale_rate_ex_gst = round2(20.0 + (i * 37 % 480));
            p.sale_rate = round2(p.sale_rate_ex_gst * (1 + p.tax_percentage / 100.0));
            p.purchase_rate_ex_gst = round2(p.sale_rate_ex_gst * 0.8);
            p.purchase_rate = round2(p.purchase_rate_ex_gst * (1 + p.tax_percentage / 100.0));
            p.mrp = std::ceil(p.sale_rate * 1.1);
            p.opening_stock_qty = 400;
            p.warehouse_id = i % 4 == 1 ? godown : warehouse;
            p.company_id = cid;
            ProductRow row{prod.add(p), p.sale_rate_ex_gst, p.purchase_rate_ex_gst, p.tax_percentage, i % 5 == 0, p.warehouse_id};
            log.saved(setup.addDays(1 + i / 2500).addSecs(i % 2500 * 12), OWNER_USER, QStringLiteral("Products"),
                      QStringLiteral("Product '%1' (Code: %2)").arg(p.name, p.code), 40, rng);
            if (row.box) {
                ProductMultiUnit m;
                m.product_id = row.id;
                m.unit_id = box;
                m.conversion_rate = 12;
                m.sale_rate_ex_gst = p.sale_rate_ex_gst * 12;
                m.sale_rate = p.sale_rate * 12;
                m.company_id = cid;
                conv.add(m);
            }
            if (i % (PRODUCTS / BATCHED_PRODUCTS) == 3 && int(batch_rows.size()) < BATCHED_PRODUCTS * BATCHES_EACH) {
                row.first_batch = int(batch_rows.size());
                for (int b = 0; b < BATCHES_EACH; ++b) {
                    ProductBatch pb;
                    pb.product_id = row.id;
                    pb.batch_number = QStringLiteral("B%1-%2").arg(i).arg(b + 1, 2, 10, QChar('0'));
                    pb.mfg_date = QDateTime(FIRST_DAY.addDays(-90 + b * 30), QTime(0, 0));
                    pb.expiry_date = QDateTime(FIRST_DAY.addDays(365 + b * 60), QTime(0, 0));
                    pb.mrp = p.mrp;
                    pb.purchase_rate = p.purchase_rate_ex_gst;
                    pb.sale_rate = p.sale_rate_ex_gst;
                    pb.company_id = cid;
                    // The opening stock is held in the product's batches.
                    batch_rows.push_back({batches.add(pb), pb.batch_number, p.opening_stock_qty / BATCHES_EACH});
                }
            }
            products.push_back(row);
        }
    }
    // A line's batch, drawn on (or filled) by the line's quantity in base units.
    auto batch_of = [&](const ProductRow& p, double base_qty) {
        if (p.first_batch < 0) return QString();
        BatchRow& b = batch_rows[size_t(p.first_batch + pick(BATCHES_EACH))];
        b.stock += base_qty;
        return b.number;
    };

    // Purchases: the stock and the batches come in, in pieces or by the box.
    struct Doc {
        qint64 id;
        int party;
        QDateTime at;
        double total;
        QString number;
        double settled = 0;
    };
    std::vector<Doc> purchases;
    {
        database::BulkInsert<PurchaseInvoice> head(s);
        database::BulkInsert<PurchaseInvoiceItem> line(s);
        for (int i = 0; i < PURCHASES; ++i) {
            const int sup = pick(SUPPLIERS);
            const bool intra = supplier_intra[size_t(sup)];
            std::vector<PurchaseInvoiceItem> lines(PURCHASE_LINES);
            for (auto& l : lines) {
                const ProductRow& p = products[size_t(pick(PRODUCTS))];
                // What sells by the box is bought by the box, enough to cover what the boxes take.
                const double qty = p.box ? double(4 + pick(8)) : double(24 + pick(60));
                l.product_id = p.id;
                l.unit_id = p.box ? box : pcs;
                l.batch_number = batch_of(p, p.box ? qty * 12 : qty);
                l.warehouse_id = p.warehouse;
                price_line(l, qty, p.box ? p.cost * 12 : p.cost, pick(4) == 0 ? 2.0 : 0.0, 0, 0, p.tax, intra);
            }
            PurchaseInvoice h;
            h.pi_number = QStringLiteral("PUR-%1").arg(i + 1, 5, 10, QChar('0'));
            h.supplier_id = suppliers[size_t(sup)];
            h.pi_date = moment(rng);
            h.due_date = h.pi_date.addDays(30);
            h.created_at = h.pi_date;
            add_up(h, lines, intra);
            h.company_id = cid;
            const qint64 id = head.add(h);
            for (auto& l : lines) {
                l.pi_id = id;
                line.add(l);
            }
            purchases.push_back({id, sup, h.pi_date, h.total, h.pi_number});
            log.document(h.created_at, STORE, QStringLiteral("Purchase Invoices"), QStringLiteral("Purchase Invoice"), h.pi_number,
                         h.total, 20, rng);
        }
    }

    // Sales invoices: ten lines each (the long order 200 different products), in PCS or by the box,
    // with discounts and schemes; the batches they name are drawn on.
    std::vector<Doc> invoices;
    invoices.reserve(INVOICES);
    {
        std::vector<QDateTime> dates(INVOICES);
        for (auto& d : dates) d = moment(rng);
        std::sort(dates.begin(), dates.end());  // numbered in date order, as a shop numbers them
        database::BulkInsert<Invoice> head(s);
        database::BulkInsert<InvoiceItem> line(s);
        std::vector<InvoiceItem> lines;
        for (int i = 0; i < INVOICES; ++i) {
            const int cust = big_customers(i) ? 0 : 1 + pick(CUSTOMERS - 1);
            const bool intra = customer_intra[size_t(cust)];
            lines.resize(i == LONG_INVOICE ? LONG_LINES : LINES);
            for (size_t k = 0; k < lines.size(); ++k) {
                InvoiceItem& l = lines[k];
                const ProductRow& p = products[i == LONG_INVOICE ? (k * 47 + 11) % PRODUCTS : size_t(pick(PRODUCTS))];
                const bool by_box = p.box && pick(4) == 0;
                const double qty = double(1 + pick(by_box ? 2 : 9));
                l.product_id = p.id;
                l.unit_id = by_box ? box : pcs;
                l.batch_number = batch_of(p, -qty * (by_box ? 12 : 1));
                l.warehouse_id = p.warehouse;
                l.mrp = std::nullopt;
                const int scheme = pick(10);
                price_line(l, qty, by_box ? p.rate * 12 : p.rate, pick(5) == 0 ? 5.0 : 0.0, scheme == 0 ? 2.0 : 0.0,
                           scheme == 1 ? 5.0 : 0.0, p.tax, intra);
            }
            Invoice h;
            h.invoice_number = QStringLiteral("INV-%1").arg(i + 1, 6, 10, QChar('0'));
            h.customer_id = customers[size_t(cust)];
            h.invoice_date = dates[size_t(i)];
            h.due_date = h.invoice_date.addDays(15);
            h.created_at = h.invoice_date;
            add_up(h, lines, intra);
            if (i == LONG_INVOICE) {
                h.einvoice_irn = QStringLiteral("%1").arg(QLatin1String("a7c31f09e2b48d56"), 64, QChar('0'));
                h.einvoice_ack_no = QStringLiteral("112610000123456");
                h.einvoice_ack_date = h.invoice_date.addSecs(600);
            }
            h.company_id = cid;
            const qint64 id = head.add(h);
            for (auto& l : lines) {
                l.invoice_id = id;
                line.add(l);
            }
            invoices.push_back({id, cust, h.invoice_date, h.total, h.invoice_number});
            log.document(h.created_at, counter(), QStringLiteral("Invoices"), QStringLiteral("Invoice"), h.invoice_number, h.total, 10,
                         rng);
        }
    }

    // Receipts that settle invoices whole, and payments that settle purchases; each document is settled
    // once. The wholesale customer pays a quarter of an invoice at a time and never all of one.
    {
        database::BulkInsert<Payment> pay(s);
        database::BulkInsert<PaymentInvoiceLink> link(s);
        const QDateTime last(LAST_DAY, QTime(20, 0));
        for (int i = 0; i < RECEIPTS + SUPPLIER_PAYMENTS; ++i) {
            const bool receipt = i < RECEIPTS;
            Doc* found = nullptr;
            double amount = 0;
            while (!found) {
                Doc& d = receipt ? invoices[size_t(pick(INVOICES))] : purchases[size_t(pick(PURCHASES))];
                const bool part = receipt && d.party == 0;
                amount = part ? round2(d.total / 4) : d.total;
                if (part ? d.settled + amount < d.total - 0.01 : d.settled == 0) found = &d;
            }
            Doc& d = *found;
            d.settled += amount;
            Payment p;
            p.voucher_number = QStringLiteral("%1%2").arg(receipt ? "RCT-" : "PAY-").arg(i + 1, 5, 10, QChar('0'));
            p.voucher_type = receipt ? QStringLiteral("Receipt") : QStringLiteral("Payment");
            p.party_type = receipt ? QStringLiteral("Customer") : QStringLiteral("Supplier");
            p.party_id = receipt ? customers[size_t(d.party)] : suppliers[size_t(d.party)];
            p.party_name = QStringLiteral("%1 %2").arg(receipt ? "Customer" : "Supplier").arg(d.party, receipt ? 4 : 3, 10, QChar('0'));
            const int account = pick(3);
            p.cash_bank_id = accounts[size_t(account)];
            p.cash_bank_name = account_names[account];
            p.amount = amount;
            p.payment_date = std::min(d.at.addDays(1 + pick(20)), last);
            p.created_at = p.payment_date;
            p.company_id = cid;
            const qint64 id = pay.add(p);
            PaymentInvoiceLink l;
            l.payment_id = id;
            l.invoice_type = receipt ? QStringLiteral("Sales") : QStringLiteral("Purchase");
            l.invoice_id = d.id;
            l.invoice_number = d.number;
            l.amount_applied = amount;
            link.add(l);
            log.saved(p.created_at, ACCOUNTS, QStringLiteral("Payments"),
                      QStringLiteral("Payment/Receipt '%1' (%2, Amount: \u20b9%3)").arg(p.voucher_number, p.voucher_type, fmt2(p.amount)),
                      30, rng);
        }
    }

    // Notes of all four kinds: returns of products and amounts, to customers and from suppliers.
    {
        database::BulkInsert<CreditNote> nh(s);
        database::BulkInsert<CreditNoteItem> nl(s);
        for (int i = 0; i < NOTES; ++i) {
            const bool customer = i % 2 == 0;
            const int party = pick(customer ? CUSTOMERS : SUPPLIERS);
            const bool intra = customer ? customer_intra[size_t(party)] : supplier_intra[size_t(party)];
            CreditNote n;
            n.cn_number = QStringLiteral("%1-%2").arg(customer ? "CN" : "DN").arg(i + 1, 5, 10, QChar('0'));
            n.voucher_type = customer ? QStringLiteral("Credit Note") : QStringLiteral("Debit Note");
            n.note_type = i % 4 < 2 ? QStringLiteral("Products") : QStringLiteral("Amount");
            n.party_type = customer ? QStringLiteral("Customer") : QStringLiteral("Supplier");
            n.party_id = customer ? customers[size_t(party)] : suppliers[size_t(party)];
            n.party_name = QStringLiteral("%1 %2").arg(customer ? "Customer" : "Supplier").arg(party, customer ? 4 : 3, 10, QChar('0'));
            n.cn_date = moment(rng);
            n.created_at = n.cn_date;
            n.tax_type = intra ? QStringLiteral("CGST_SGST") : QStringLiteral("IGST");
            std::vector<CreditNoteItem> lines;
            if (n.note_type == QLatin1String("Products")) {
                for (int k = 0; k < 2; ++k) {
                    const ProductRow& p = products[size_t(pick(PRODUCTS))];
                    CreditNoteItem l;
                    l.product_id = p.id;
                    l.unit_id = pcs;
                    l.warehouse_id = p.warehouse;
                    price_line(l, double(1 + pick(4)), customer ? p.rate : p.cost, 0, 0, 0, p.tax, intra);
                    lines.push_back(l);
                }
                for (const auto& l : lines) {
                    n.amount += l.taxable_amount;
                    n.cgst += l.cgst_amount;
                    n.sgst += l.sgst_amount;
                    n.igst += l.igst_amount;
                }
            } else {
                n.amount = round2(100 + unit(rng) * 900);
                n.tax_percentage = 18;
                const Tax t = split(n.amount, 18, intra);
                n.cgst = t.cgst, n.sgst = t.sgst, n.igst = t.igst;
                n.particulars = QStringLiteral("Rate difference");
            }
            n.amount = round2(n.amount);
            n.tax_amount = round2(n.cgst + n.sgst + n.igst);
            n.net_amount = round2(n.amount + n.tax_amount);
            n.company_id = cid;
            const qint64 id = nh.add(n);
            for (auto& l : lines) {
                l.cn_id = id;
                nl.add(l);
            }
            log.saved(n.created_at, ACCOUNTS, QStringLiteral("Credit Notes"),
                      QStringLiteral("Credit/Debit Note '%1' (%2, Total: \u20b9%3)").arg(n.cn_number, n.note_type, fmt2(n.net_amount)),
                      30, rng);
        }
    }

    // Contra entries between the accounts, and expenses with and without tax.
    {
        database::BulkInsert<FundTransfer> tr(s);
        for (int i = 0; i < TRANSFERS; ++i) {
            FundTransfer t;
            t.voucher_number = QStringLiteral("CTR-%1").arg(i + 1, 4, 10, QChar('0'));
            t.from_account_id = accounts[size_t(i % 3)];
            t.to_account_id = accounts[size_t((i + 1) % 3)];
            t.from_account_name = account_names[i % 3];
            t.to_account_name = account_names[(i + 1) % 3];
            t.amount = round2(1000 + unit(rng) * 20000);
            t.transfer_date = moment(rng);
            t.created_at = t.transfer_date;
            t.company_id = cid;
            tr.add(t);
            log.saved(t.created_at, ACCOUNTS, QStringLiteral("Fund Transfers"),
                      QStringLiteral("Fund Transfer (From: %1, To: %2, Amount: \u20b9%3)")
                          .arg(t.from_account_name, t.to_account_name, fmt2(t.amount)),
                      0, rng);
        }
        database::BulkInsert<Expense> ex(s);
        for (int i = 0; i < EXPENSES; ++i) {
            Expense e;
            e.voucher_number = QStringLiteral("EXP-%1").arg(i + 1, 4, 10, QChar('0'));
            const int account = pick(3);
            e.paid_from_account_id = accounts[size_t(account)];
            e.paid_from_account_name = account_names[account];
            e.expense_category_name = i % 3 ? QStringLiteral("Rent") : QStringLiteral("Freight");
            e.description = QStringLiteral("expense %1").arg(i);
            e.amount = round2(200 + unit(rng) * 2000);
            if (i % 2) {
                e.tax_percentage = 18;
                e.cgst = e.sgst = round2(e.amount * 0.09);
                e.tax_amount = e.cgst + e.sgst;
            }
            e.net_amount = round2(e.amount + e.tax_amount);
            e.expense_date = moment(rng);
            e.created_at = e.expense_date;
            e.company_id = cid;
            ex.add(e);
            log.saved(e.created_at, i % 4 ? ACCOUNTS : OWNER_USER, QStringLiteral("Expenses"),
                      QStringLiteral("Expense Voucher '%1' (%2, Net Total: \u20b9%3)")
                          .arg(e.voucher_number, e.expense_category_name, fmt2(e.net_amount)),
                      25, rng);
        }
    }
    // Each batch holds its share of the opening stock with what its purchases brought and its sales took.
    for (const BatchRow& b : batch_rows)
        s.exec(QStringLiteral("UPDATE productbatch SET stock_qty = ? WHERE id = ?"), {round2(b.stock), b.id});
    log.write(s, cid, staff, FIRST_DAY, LAST_DAY, rng);
    s.commit();
    Session a;
    a.exec(QStringLiteral("ANALYZE"));
    a.commit();
}

}  // namespace busy_detail

// The generated file's path (made on first use), pointed at and opened for the benchmark.
inline QString busy_year_file() {
    return generated_file(QStringLiteral("orva_busy_year"), BUSY_YEAR_VERSION, busy_detail::generate);
}

// Opens the busy year (generating it first when missing) and gives its company.
inline qint64 open_busy_year() {
    database::use_database_file(busy_year_file());
    database::create_db_and_tables();
    Session s;
    return *database::first<User>(s, QStringLiteral("username = ?"), {OWNER})->company_id;
}

// A fresh working copy of the busy year named after the benchmark, for one that saves: its documents
// never reach the shared file. Pointed at and opened; gives the company.
inline qint64 open_busy_year_copy(const QString& name) {
    const QString work = QDir::temp().filePath(name + QStringLiteral("_work.ov"));
    database::use_database_file(QString());
    QFile::remove(work);
    database::remove_side_files(work);
    QFile::copy(busy_year_file(), work);
    database::use_database_file(work);
    database::create_db_and_tables();
    Session s;
    return *database::first<User>(s, QStringLiteral("username = ?"), {OWNER})->company_id;
}

}  // namespace orva::bench
