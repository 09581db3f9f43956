// Two forms open on the same file are offered the same number; whichever saves second moves on to
// the next free number instead of being refused, for every kind whose number is proposed, and the
// series goes on from there. A number the user typed that is already used is still refused.
#include "core/accounts/expenses.h"
#include "core/accounts/settlement.h"
#include "core/accounts/transfers.h"
#include "core/db/database.h"
#include "core/purchases/purchase_save.h"
#include "core/sales/credit_notes.h"
#include "core/sales/document_lookups.h"
#include "core/sales/invoice_save.h"
#include "core/sales/sales_order_save.h"
#include "support/records.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>
#include <functional>

using namespace orva;
using namespace orva::testing;
namespace acc = orva::accounts;
namespace cn = orva::credit_notes;

namespace {

// A minimal company: a customer, a supplier, a product with stock, an expense head.
struct Shop {
    // Keeps the owner, the user in whose name the saves below are made.
    SeededCompany seeded;
    // Row ids, zero until the fixture's SetUp fills them in.
    qint64 company = 0, customer = 0, supplier = 0, product = 0, pcs = 0, cash = 0, bank = 0, head = 0;
};

// What a kind's save made of the number its form showed: the stored number, or the refusal.
struct Saved {
    // Stays false unless a save reports success; number is then what was stored, and message is
    // what the tests print or compare after a refusal.
    bool ok = false;
    QString number;
    QString message;
};

// One row of the parameter table. The two functions hide the different draft types and save calls,
// so a single test body can run for each kind.
struct NumberedKind {
    const char* name;
    // Takes the shop as an argument because the table is built before a fixture has created a
    // company; the ids are known only when the test runs.
    std::function<QString(const Shop&)> propose;
    // Saves a new document whose form showed `shown`, typed by the user or not.
    std::function<Saved(const Shop&, const QString& shown, bool typed)> save;
    // The numbers expected in a company that has no document of this kind yet, in the order they
    // are given out.
    QString first, second, third;
    bool typed_numbers;  // whether the user can type a number of their own
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of NumberedKind.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const NumberedKind& k, std::ostream* os) { *os << k.name; }

// These overloads bring the different result types to one shape. The braces fill Saved by
// position, so the order has to stay ok, number, message.
Saved of(const sales::SaveOutcome& o) { return {o.ok, o.invoice_number, o.message}; }
Saved of(const acc::SaveResult& r) { return {r.ok, r.number, r.error}; }
Saved of(const cn::SaveResult& r) { return {r.ok, r.number, r.error}; }

// One line of a document: `qty` of the product at 118 a piece.
template <class Line>
Line one_line(const Shop& f, const QString& qty = QStringLiteral("1")) {
    // Works for each line type that has product_id, unit_id and texts. The texts are positional:
    // quantity first, then the price, then three zero fields.
    Line line;
    line.product_id = f.product;
    line.unit_id = f.pcs;
    line.texts = {qty, QStringLiteral("118"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    return line;
}

// Shared by purchase invoices and purchase orders, which take the same draft and differ only in
// the function that saves it.
purchases::PurchaseDraft purchase_draft(const Shop& f, const QString& shown, bool typed) {
    purchases::PurchaseDraft d;
    d.company_id = f.company;
    d.supplier_id = f.supplier;
    d.number = shown;
    // Tells the save whether the number is the user's own. The tests expect a number that is taken
    // to be replaced when this is false and refused when it is true.
    d.number_typed = typed;
    d.document_date = QDate(2026, 12, 20);
    d.footer = {"0", "0", "0", "0", "0"};
    d.lines = {one_line<purchases::PurchaseLineDraft>(f, QStringLiteral("2"))};
    return d;
}

// Shared by receipts and payments. It carries no number at all: the shown one is not passed on, so
// the save has to find the number itself.
acc::PaymentInput voucher(const Shop& f, const QString& type) {
    acc::PaymentInput in;
    in.company_id = f.company;
    in.voucher_type = type;
    in.party_type = acc::CUSTOMER;
    in.party_id = f.customer;
    in.party_name = QStringLiteral("Asha");
    in.cash_bank_id = f.cash;
    in.cash_bank_text = QStringLiteral("Cash in Hand (Cash)");
    in.date = QDate(2026, 12, 20);
    in.amount_text = QStringLiteral("10");
    return in;
}

// The same input serves credit and debit notes; only the voucher type differs, and with it the
// expected series, CN or DN.
cn::AmountNoteInput amount_note(const Shop& f, const QString& type) {
    cn::AmountNoteInput in;
    in.company_id = f.company;
    in.voucher_type = type;
    in.party_type = QStringLiteral("Customer");
    in.party_id = f.customer;
    in.party_name = QStringLiteral("Asha");
    in.date = QDate(2026, 12, 20);
    in.amount_text = QStringLiteral("100");
    return in;
}

// The table is built once and returned by reference, so both suites at the end of the file draw on
// the same rows. A new kind of document is covered by adding a row here.
const std::vector<NumberedKind>& kinds() {
    static const std::vector<NumberedKind> k = {
        {"SalesOrder", [](const Shop& f) { return sales::propose_sales_order_number(f.company); },
         [](const Shop& f, const QString& shown, bool typed) {
             sales::SalesOrderDraft d;
             d.company_id = f.company;
             d.customer_id = f.customer;
             d.number = shown;
             d.number_typed = typed;
             d.so_date = QDate(2026, 12, 20);
             d.footer = {"0", "0", "0", "0"};
             d.lines = {one_line<sales::SalesOrderLineDraft>(f)};
             const auto o = sales::save_sales_order(d, f.seeded.owner);
             // Filled in by hand because this outcome calls its number so_number, which none of
             // the of() overloads reads.
             return Saved{o.ok, o.so_number, o.message};
         },
         "SO0001", "SO0002", "SO0003", true},
        {"PurchaseInvoice", [](const Shop& f) { return purchases::proposed_invoice_number(f.company); },
         [](const Shop& f, const QString& shown, bool typed) {
             return of(purchases::save_purchase_invoice(purchase_draft(f, shown, typed), f.seeded.owner));
         },
         "PUR0001", "PUR0002", "PUR0003", true},
        {"PurchaseOrder", [](const Shop& f) { return purchases::proposed_order_number(f.company); },
         [](const Shop& f, const QString& shown, bool typed) {
             return of(purchases::save_purchase_order(purchase_draft(f, shown, typed), f.seeded.owner));
         },
         "PO0001", "PO0002", "PO0003", true},
        {"SalesInvoice", [](const Shop& f) { return sales::propose_invoice_number(f.company); },
         [](const Shop& f, const QString& shown, bool) {
             sales::InvoiceDraft d;
             d.company_id = f.company;
             d.customer_id = f.customer;
             // The shown number goes into the draft, but the typed flag is ignored by this row,
             // which is why its last field is false.
             d.number = shown;
             d.invoice_date = QDate(2026, 12, 20);
             d.footer = {"0", "0", "0", "0"};
             d.lines = {one_line<sales::LineDraft>(f)};
             return of(sales::save_invoice(d, f.seeded.owner));
         },
         "INV0001", "INV0002", "INV0003", false},
        {"Receipt", [](const Shop& f) { return acc::next_voucher_number(acc::RECEIPT, f.company); },
         [](const Shop& f, const QString&, bool) { return of(acc::save_payment(voucher(f, acc::RECEIPT), f.seeded.owner)); },
         "RCP00001", "RCP00002", "RCP00003", false},
        {"Payment", [](const Shop& f) { return acc::next_voucher_number(acc::PAYMENT, f.company); },
         [](const Shop& f, const QString&, bool) { return of(acc::save_payment(voucher(f, acc::PAYMENT), f.seeded.owner)); },
         "PAY00001", "PAY00002", "PAY00003", false},
        {"CreditNoteByAmount", [](const Shop& f) { return cn::next_cn_number(QStringLiteral("Credit Note"), f.company); },
         [](const Shop& f, const QString&, bool) {
             return of(cn::save_amount_note(amount_note(f, QStringLiteral("Credit Note")), f.seeded.owner));
         },
         "CN0001", "CN0002", "CN0003", false},
        {"DebitNoteByAmount", [](const Shop& f) { return cn::next_cn_number(QStringLiteral("Debit Note"), f.company); },
         [](const Shop& f, const QString&, bool) {
             return of(cn::save_amount_note(amount_note(f, QStringLiteral("Debit Note")), f.seeded.owner));
         },
         "DN0001", "DN0002", "DN0003", false},
        {"CreditNoteByProducts", [](const Shop& f) { return cn::next_cn_number(QStringLiteral("Credit Note"), f.company); },
         [](const Shop& f, const QString&, bool) {
             // Asks for the same "Credit Note" series as the note by amount, hence the same three
             // expected numbers. The two rows do not disturb each other, since each test starts
             // from an empty series.
             cn::ProductsNoteInput in;
             in.company_id = f.company;
             in.voucher_type = QStringLiteral("Credit Note");
             in.party_type = QStringLiteral("Customer");
             in.party_id = f.customer;
             in.party_name = QStringLiteral("Asha");
             in.date = QDate(2026, 12, 20);
             in.lines = {one_line<cn::NoteLineDraft>(f)};
             return of(cn::save_products_note(in, f.seeded.owner));
         },
         "CN0001", "CN0002", "CN0003", false},
        {"Expense", [](const Shop& f) { return acc::next_expense_number(f.company); },
         [](const Shop& f, const QString&, bool) {
             acc::ExpenseInput in;
             in.company_id = f.company;
             in.date = QDate(2026, 12, 20);
             in.head_id = f.head;
             // Made of the two texts of the head saved in SetUp, "Rent" and "Shop rent", joined by
             // an en dash. Change both places together.
             in.head_text = QStringLiteral("Rent \u2013 Shop rent");
             in.account_id = f.cash;
             in.account_name = QStringLiteral("Cash in Hand");
             in.amount_text = QStringLiteral("100");
             return of(acc::save_expense(in, f.seeded.owner));
         },
         "EXP0001", "EXP0002", "EXP0003", false},
        {"FundTransfer", [](const Shop& f) { return acc::next_ft_number(f.company); },
         [](const Shop& f, const QString&, bool) {
             acc::TransferInput in;
             in.company_id = f.company;
             // A transfer needs two different accounts, which is the reason the shop looks up a
             // bank account besides the cash account.
             in.from_account_id = f.cash;
             in.from_text = QStringLiteral("Cash in Hand (Cash)");
             in.to_account_id = f.bank;
             in.to_text = QStringLiteral("Main Bank A/c (Bank)");
             in.date = QDate(2026, 12, 20);
             in.amount_text = QStringLiteral("10");
             return of(acc::save_transfer(in, f.seeded.owner));
         },
         "CTR0001", "CTR0002", "CTR0003", false},
    };
    return k;
}

// Builds a new shop before each test, so a series starts at its first number whichever test ran
// before.
class ProposedNumbers : public DbTest, public ::testing::WithParamInterface<NumberedKind> {
protected:
    void SetUp() override {
        // The company has to come first: the unit and the two accounts looked up below are rows
        // that seeding created, and the records added later carry its id.
        f.seeded = seed_company();
        f.company = f.seeded.company_id;
        Session s;
        f.pcs = s.scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {f.company}).toLongLong();
        f.cash = s.scalar("SELECT id FROM cashbank WHERE company_id = ? AND name = 'Cash in Hand'", {f.company}).toLongLong();
        f.bank = s.scalar("SELECT id FROM cashbank WHERE company_id = ? AND name = 'Main Bank A/c'", {f.company}).toLongLong();
        // The lookups are finished here; the helpers that add the records below are not handed
        // this session.
        s.commit();
        f.customer = *add_record<Customer>([&](Customer& c) {
                          c.name = "Asha";
                          c.company_id = f.company;
                      }).id;
        f.supplier = *add_record<Supplier>([&](Supplier& x) {
                          x.name = "Maker";
                          x.company_id = f.company;
                      }).id;
        f.product = add_product(f.company, [&](Product& p) {
            p.base_unit_id = f.pcs;
            // Enough stock for the pieces the tests sell, so that a refusal can only be about the
            // number.
            p.opening_stock_qty = 100;
        });
        const auto head = acc::save_head({std::nullopt, f.company, "Rent", "Shop rent", "0"}, f.seeded.owner);
        // A fatal failure in SetUp also skips the test body. It stops here before head.id, which
        // may be empty after a refusal, is read.
        ASSERT_TRUE(head.ok) << head.error.toStdString();
        f.head = *head.id;
    }
    Shop f;
};

}  // namespace

// Traced for sales orders: both forms show SO0001, the first save keeps it, the second is stored
// as SO0002, and the next proposal is SO0003.
TEST_P(ProposedNumbers, TheSecondOfTwoFormsMovesOnAtSave) {
    const NumberedKind& k = GetParam();
    // Both forms are opened before either saves: both show the same proposal.
    const QString shown_a = k.propose(f), shown_b = k.propose(f);
    ASSERT_EQ(shown_a, k.first);
    ASSERT_EQ(shown_b, k.first);
    const Saved a = k.save(f, shown_a, false);
    ASSERT_TRUE(a.ok) << a.message.toStdString();
    // shown_b is out of date by now, as the first save has taken that number. Passing false for
    // typed is what lets the save choose another one.
    const Saved b = k.save(f, shown_b, false);
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    EXPECT_EQ(a.number, k.first);
    EXPECT_EQ(b.number, k.second);
    // The series goes on after both.
    EXPECT_EQ(k.propose(f), k.third);
    // A third save with a fresh proposal must keep it unchanged, which shows that moving on left
    // no gap and no number used twice.
    const Saved c = k.save(f, k.propose(f), false);
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    EXPECT_EQ(c.number, k.third);
}

// The kinds whose form lets the user type a number of their own.
class TypedNumbers : public ProposedNumbers {};

// The counterpart of the test above: the same clash, but with a number the user typed, has to end
// in a refusal and not in a silent change.
TEST_P(TypedNumbers, ATypedNumberInUseIsStillRefused) {
    const NumberedKind& k = GetParam();
    ASSERT_TRUE(k.save(f, k.propose(f), false).ok);
    // Noted before the refused save, so that the comparison afterwards can show whether the failed
    // attempt used up a number.
    const QString next = k.propose(f);
    const Saved dup = k.save(f, k.first, true);
    EXPECT_FALSE(dup.ok);
    EXPECT_EQ(dup.message, QStringLiteral("Number %1 is already used by another document.").arg(k.first));
    EXPECT_EQ(k.propose(f), next);  // a refusal leaves the counter
    // A free typed number is kept as typed.
    const Saved own = k.save(f, QStringLiteral("OWN-7"), true);
    ASSERT_TRUE(own.ok) << own.message.toStdString();
    EXPECT_EQ(own.number, QStringLiteral("OWN-7"));
}

// The first argument, the prefix, is empty, so a test is listed under its suite and the kind's
// name. GoogleTest needs these names to be unique and made of letters, digits and underscores,
// which limits what the name field may hold.
INSTANTIATE_TEST_SUITE_P(, ProposedNumbers, ::testing::ValuesIn(kinds()),
                         [](const auto& info) { return std::string(info.param.name); });
// Keeps only the rows marked typed_numbers: sales orders, purchase invoices and purchase orders.
// TypedNumbers inherits the fixture but not the tests of ProposedNumbers, so the test above does
// not run a second time here.
INSTANTIATE_TEST_SUITE_P(, TypedNumbers, ::testing::ValuesIn([] {
                             std::vector<NumberedKind> typed;
                             for (const NumberedKind& k : kinds())
                                 if (k.typed_numbers) typed.push_back(k);
                             return typed;
                         }()),
                         [](const auto& info) { return std::string(info.param.name); });
