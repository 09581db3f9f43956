// The bounds of typed numbers and dates, through every core write that takes them: out-of-bounds
// input is refused with the sentence that names its field (and row), and nothing is written; the
// signed balances and an opening stock of 0 pass; a document at the very edge is saved whole.
#include "core/common/bounds.h"

#include "core/accounts/cash_banks.h"
#include "core/accounts/expenses.h"
#include "core/accounts/settlement.h"
#include "core/accounts/transfers.h"
#include "core/admin/settings.h"
#include "core/catalog/products.h"
#include "core/common/amount_in_words.h"
#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/data/invoice_import.h"
#include "core/data/party_import.h"
#include "core/data/product_import.h"
#include "core/parties/party_form.h"
#include "core/partners/scheme_master.h"
#include "core/purchases/convert_po_to_pi.h"
#include "core/purchases/purchase_save.h"
#include "core/sales/convert_so_to_invoice.h"
#include "core/sales/credit_notes.h"
#include "core/sales/invoice_print.h"
#include "core/sales/invoice_save.h"
#include "core/sales/sales_order_save.h"
#include "support/import_fixture.h"
#include "support/qt_print.h"
#include "support/records.h"
#include "support/stored_vouchers.h"
#include "support/temp_db.h"

#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>

using namespace orva;
using orva::testing::add_record;

namespace {

// Each sentence comes from a fresh Check, so one refusal cannot leak into the next entry. The
// trailing number is the row; without it the sentence ends after the bound, with no "on row". The
// row word can be replaced through the constructor, which is how "sheet row" gets into the
// sentence.
TEST(Bounds, SentencesNameTheFieldAndTheRow) {
    // NaN compares false with any number, so a test such as "value <= 0" does not catch it. It has
    // to be refused explicitly, and a quantity of NaN gets the same sentence as a quantity of 0.
    const double nan = std::nan("");
    // The steps past the edges are small but survive in a double. Near 1e12 neighbouring doubles
    // lie about 0.00012 apart and near 1e13 about 0.002, so adding 0.01 gives a value truly above
    // the bound. A much smaller step would round back onto the edge and be accepted.
    const std::pair<std::optional<QString>, const char*> cases[] = {
        {bounds::Check().quantity("Quantity", 0, 3).refusal(), "Quantity must be greater than zero on row 3."},
        {bounds::Check().quantity("Quantity", nan, 3).refusal(), "Quantity must be greater than zero on row 3."},
        {bounds::Check().quantity("Quantity", 1e9 + 1e-6, 3).refusal(), "Quantity must be at most 1,000,000,000 on row 3."},
        {bounds::Check().amount("Rate", -1).refusal(), "Rate must be a number of 0 or more."},
        {bounds::Check().amount("Rate", 1e12 + 0.01).refusal(), "Rate must be at most 1,000,000,000,000."},
        {bounds::Check().amount("Rate", HUGE_VAL).refusal(), "Rate must be at most 1,000,000,000,000."},
        {bounds::Check().percent("Discount", 100.001, 2).refusal(), "Discount must be at most 100 on row 2."},
        {bounds::Check().balance("Previous Balance", -1e12 - 1).refusal(),
         "Previous Balance must lie between -1,000,000,000,000 and 1,000,000,000,000."},
        {bounds::Check().total("The total", 1e13 + 0.01).refusal(),
         "The total must lie between -₹10,000,000,000,000 and ₹10,000,000,000,000."},
        {bounds::Check().date("Date", QDate(1899, 12, 31)).refusal(), "Date must lie in the years 1900 to 9999."},
        {bounds::Check(QStringLiteral("sheet row")).date("Date", QDate(10000, 1, 1), 4).refusal(),
         "Date must lie in the years 1900 to 9999 on sheet row 4."},
        // A date-time whose date part was lost is no date to keep.
        {bounds::Check().date("Date", QDateTime(QDate(), QTime(1, 28, 33))).refusal(),
         "Date must lie in the years 1900 to 9999."},
        // The first refusal is the one asked for.
        {bounds::Check().amount("Rate", -1).quantity("Quantity", 0).refusal(), "Rate must be a number of 0 or more."},
    };
    // An accepted value leaves the optional empty. Putting "(accepted)" in its place makes a
    // missing refusal fail as a readable text difference rather than by reading an empty optional.
    for (const auto& [got, want] : cases) EXPECT_EQ(got.value_or("(accepted)"), QString::fromUtf8(want));
    // The edges themselves, either sign of a balance, a stock of 0 and no date at all pass.
    EXPECT_TRUE(bounds::Check()
                    .quantity("Quantity", 1e9)
                    .stock("Opening Stock Qty", 0)
                    .amount("Rate", 0)
                    .amount("Rate", 1e12)
                    .percent("Discount", 100)
                    .balance("Previous Balance", -1e12)
                    .total("The total", -1e13)
                    .date("Date", QDate(1900, 1, 1))
                    .date("Date", QDate(9999, 12, 31))
                    .date("Date", QDate())
                    .ok());
}

// 1e13 rupees are 1e13 / 10,000,000 = 1,000,000 crore, and that count is itself read on the Indian
// scale as ten lakh, hence "Ten Lakh Crore". The sign is kept as soon as one paisa shows, even
// when the rupees are zero.
TEST(Bounds, AmountInWordsAtTheEdges) {
    // The 20-digit amount is beyond the largest signed 64-bit integer, about 9.22e18, so it cannot
    // be read through one. It splits into 1,234,567,890,123 crore and 4,567,168 rupees. The crore
    // count splits again into 123,456 crore and 7,890,123, which is why "Crore" appears twice in
    // the words.
    const std::pair<double, const char*> cases[] = {
        {0.01, "Zero Rupees and One Paise Only"},
        {-0.01, "Minus Zero Rupees and One Paise Only"},
        {1e13, "Ten Lakh Crore Rupees Only"},
        {-1e13, "Minus Ten Lakh Crore Rupees Only"},
        {9999999999999.99, "Nine Lakh Ninety Nine Thousand Nine Hundred Ninety Nine Crore Ninety Nine Lakh Ninety Nine "
                           "Thousand Nine Hundred Ninety Nine Rupees and Ninety Nine Paise Only"},
        {1e12, "One Lakh Crore Rupees Only"},
        // Past the bounds, as an earlier version may have stored: read in full, never as zero.
        {12345678901234567168.0, "One Lakh Twenty Three Thousand Four Hundred Fifty Six Crore Seventy Eight Lakh Ninety "
                                 "Thousand One Hundred Twenty Three Crore Forty Five Lakh Sixty Seven Thousand One "
                                 "Hundred Sixty Eight Rupees Only"},
        {HUGE_VAL, "Infinite Rupees Only"},
        {-HUGE_VAL, "Minus Infinite Rupees Only"},
    };
    for (const auto& [amount, words] : cases) EXPECT_EQ(_amount_in_words(amount), QString::fromUtf8(words)) << amount;
}

// Infinity and NaN must keep a visible form, because a figure shown as 0 or blank would hide that
// the stored value is broken. In money_text the minus sign stands after the rupee sign.
TEST(Bounds, BrokenStoredFiguresShowAsWhatTheyAre) {
    EXPECT_EQ(money_text(HUGE_VAL), QStringLiteral("₹inf"));
    EXPECT_EQ(money_text(-HUGE_VAL), QStringLiteral("₹-inf"));
    EXPECT_EQ(fmt2(std::nan("")), QStringLiteral("nan"));
    // Put back into a form field, it is no number, so saving again asks for the field.
    EXPECT_EQ(plain_decimal(HUGE_VAL), QStringLiteral("inf"));
    // The texts go in the order of a document line, with the quantity first and the rate second,
    // so "inf" in second place is reported as the rate. As typed text it is not a number at all.
    // An infinite double handed straight to Check().amount is instead refused as above the
    // maximum.
    EXPECT_EQ(sales::refused_line_input({"1", plain_decimal(HUGE_VAL), "0", "0", "0"}, 1),
              QStringLiteral("Rate must be a number of 0 or more on row 1."));
    // money_text groups the digits in threes, although the words for the same amount count in lakh
    // and crore.
    EXPECT_EQ(money_text(1e13), QStringLiteral("₹10,000,000,000,000.00"));
}

// Every table of the file as text: the same before and after means nothing was written.
QString whole_file() {
    // The table names come from the database's own catalogue, so a table added to the schema later
    // is compared too without a change here. Sorting by name keeps the order of the text the same
    // from call to call.
    Session s(Session::Access::Read);
    QStringList tables;
    QSqlQuery names = s.exec("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (names.next()) tables << names.value(0).toString();
    QString out;
    for (const QString& t : tables) {
        // SQL cannot bind a table name as a parameter, so it is placed in the statement text. The
        // double quotes keep a name that is also an SQL keyword valid.
        QSqlQuery q = s.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(t));
        while (q.next()) {
            // The table name leads each row, so equal values moved from one table to another still
            // change the text. An empty table adds nothing, and its first row shows up as a new
            // line.
            out += t + ':';
            for (int c = 0; c < q.record().count(); ++c) out += q.value(c).toString() + '|';
            out += '\n';
        }
    }
    return out;
}

// SetUp stores one valid set of records, and the builder methods return input that refers to it by
// id. A test then changes one field of such input, so the refusal it gets can be put down to that
// field. GoogleTest creates a new fixture object for each test, so the ids do not carry over.
class BoundsWrites : public orva::testing::DbTest {
protected:
    void SetUp() override {
        // The fixed day is the same 27 December 2026 that the builders put into their documents,
        // so the documents are dated today whenever the tests run.
        clock::set_fixed_now(QDateTime(QDate(2026, 12, 27), QTime(10, 0)));
        auto seeded = orva::testing::seed_company();
        company = seeded.company_id;
        owner = seeded.owner;
        Session s;
        pcs = s.scalar("SELECT id FROM unit WHERE company_id = ? AND name = 'PCS'", {company}).toLongLong();
        account = s.scalar("SELECT id FROM cashbank WHERE company_id = ? ORDER BY id", {company}).toLongLong();
        // Some cases ask for far more than the 100 pieces of opening stock given below. With
        // billing into negative stock allowed, a shortage of stock does not compete with the
        // bounds as the reason for a refusal.
        s.exec("UPDATE invoicesettings SET allow_negative_stock_billing = 1 WHERE company_id = ?", {company});
        // The commit comes before the helpers below add their records, so this session has no
        // uncommitted write while they run, even though it stays open until the end of SetUp.
        s.commit();
        // A transfer needs two different accounts. The first is the seeded account with the lowest
        // id, and this one is the receiving side.
        second_account = *add_record<CashBank>([&](CashBank& c) {
                              c.name = "Second Bank";
                              c.company_id = company;
                          }).id;
        head = *add_record<ExpenseCategory>([&](ExpenseCategory& h) {
                    h.category = "Office";
                    h.expense_name = "Rent";
                    h.company_id = company;
                }).id;
        customer = orva::testing::add_customer(company, "Local Stores");
        supplier = orva::testing::add_supplier(company, "Mill");
        soap = orva::testing::add_product(company, [&](Product& p) {
            p.base_unit_id = pcs;
            p.opening_stock_qty = 100;
        });
    }
    // The fixed time is set through a free function and does not belong to the fixture, so it
    // would outlive this test and reach the next one if it were not reset here.
    void TearDown() override { clock::set_fixed_now(QDateTime()); }

    // A typed value for the case: a number text for the text fields, the number for the others.
    struct Value {
        QString text;
        double number = 0;
        QDate date;
    };

    // The default line is 1 x 100 with zero discount and scheme, which makes the total easy to
    // work out by hand. The footer keeps its defaults, which add nothing to the total. Numbers are
    // passed as text, as typed, so a case can hand in "1e308" or "-18" and have the parsing tested
    // along with the bound.
    sales::InvoiceDraft invoice(const QString& qty = "1", const QString& rate = "100") {
        sales::InvoiceDraft d;
        d.company_id = company;
        d.customer_id = customer;
        d.invoice_date = d.due_date = QDate(2026, 12, 27);
        sales::LineDraft l;
        l.product_id = soap;
        l.unit_id = pcs;
        l.texts = {qty, rate, "0", "0", "0"};
        d.lines = {l};
        return d;
    }
    sales::SalesOrderDraft order() {
        sales::SalesOrderDraft d;
        d.company_id = company;
        d.customer_id = customer;
        d.so_date = d.due_date = QDate(2026, 12, 27);
        sales::SalesOrderLineDraft l;
        l.product_id = soap;
        l.unit_id = pcs;
        l.texts = {"1", "100", "0", "0", "0"};
        d.lines = {l};
        return d;
    }
    // The same draft type serves both the purchase invoice and the purchase order, so the cases
    // for the two saves share this builder. A change here affects both.
    purchases::PurchaseDraft purchase() {
        purchases::PurchaseDraft d;
        d.company_id = company;
        d.supplier_id = supplier;
        d.document_date = d.due_date = QDate(2026, 12, 27);
        purchases::PurchaseLineDraft l;
        l.product_id = soap;
        l.unit_id = pcs;
        l.batch_number = "B1";
        l.texts = {"1", "100", "0", "0", "0"};
        d.lines = {l};
        return d;
    }
    // This note carries a bare amount and a GST percentage and has no product lines. The
    // percentage is a number rather than a text, so the cases set it to -18 or 101 directly, while
    // the amount is given as typed text.
    credit_notes::AmountNoteInput amount_note() {
        credit_notes::AmountNoteInput in;
        in.company_id = company;
        in.voucher_type = "Credit Note";
        in.party_type = "Customer";
        in.party_id = customer;
        in.party_name = "Local Stores";
        in.date = QDate(2026, 12, 27);
        in.gst_percentage = 18;
        in.amount_text = "100";
        in.tcs_text = "0";
        return in;
    }
    // Unlike the amount note, this one has product lines, so its refusals name a row.
    credit_notes::ProductsNoteInput products_note() {
        credit_notes::ProductsNoteInput in;
        in.company_id = company;
        in.voucher_type = "Credit Note";
        in.party_type = "Customer";
        in.party_id = customer;
        in.party_name = "Local Stores";
        in.date = QDate(2026, 12, 27);
        credit_notes::NoteLineDraft l;
        l.product_id = soap;
        l.unit_id = pcs;
        l.texts = {"1", "100", "0", "0", "0"};
        in.lines = {l};
        return in;
    }
    accounts::PaymentInput payment() {
        accounts::PaymentInput in;
        in.company_id = company;
        in.party_id = customer;
        in.party_name = "Local Stores";
        in.cash_bank_id = account;
        in.date = QDate(2026, 12, 27);
        in.amount_text = "100";
        return in;
    }
    accounts::TransferInput transfer() {
        accounts::TransferInput in;
        in.company_id = company;
        in.from_account_id = account;
        in.to_account_id = second_account;
        in.date = QDate(2026, 12, 27);
        in.amount_text = "100";
        return in;
    }
    accounts::ExpenseInput expense() {
        accounts::ExpenseInput in;
        in.company_id = company;
        in.head_id = head;
        in.account_id = account;
        in.date = QDate(2026, 12, 27);
        in.amount_text = "100";
        // This rate is the GST percentage of the expense, not a price: out of range, it is refused
        // under the name "GST Rate" with an upper bound of 100.
        in.rate = 18;
        return in;
    }
    products::ProductInput product() {
        products::ProductInput in;
        in.name = "Oil";
        in.code = "OIL1";
        in.base_unit_id = pcs;
        in.sale_rate_text = "100";
        return in;
    }
    partners::SchemeInput scheme() {
        partners::SchemeInput in;
        in.name = "Winter";
        in.discount_value = 5;
        return in;
    }
    // The balance is part of the name, so parties built with different balances do not share a
    // name. Two parties with the same balance need one of them renamed.
    parties::CustomerInput party(const QString& balance) {
        parties::CustomerInput in;
        in.name = "New Party " + balance;
        in.amount_text = balance;
        return in;
    }
    // The rows go out to a real workbook and come back through the reader, so an import gets cells
    // as they are read from a file. The path is the same on each call and the sheet is
    // overwritten, but the records are returned by value and do not depend on the file afterwards.
    imports::Records sheet(const QStringList& headers, const std::vector<QVariantList>& rows, const imports::Layout& layout) {
        const QString path = db.dir() + "/sheet.xlsx";
        EXPECT_TRUE(orva::testing::write_sheet(path, headers, rows));
        return *imports::read_records(path, layout).records;
    }
    // The headings take row 1 of the sheet, so the single data line is row 2, the number the
    // refusals name. The result is empty when exactly one invoice was imported, and otherwise
    // holds the reasons, one per line. This matches what the table of cases expects from a save.
    QString import_invoice_line(const QVariant& qty, const QVariant& rate = 100, const QVariant& date = "27/12/2026") {
        const auto run = imports::import_invoices(
            sheet({"Date", "Invoice No.", "Party Name", "Item Code", "Qty", "Rate"},
                  {{date, "X1", "Local Stores", "123456789", qty, rate}}, imports::invoice_layout()),
            company, orva::testing::owner_of(company));
        return run.result.successes == 1 ? QString() : run.result.reasons.join('\n');
    }

    qint64 company = 0, pcs = 0, account = 0, second_account = 0, head = 0, customer = 0, supplier = 0, soap = 0;
    User owner;
};

}  // namespace

// The table pairs one broken field with one write and the exact sentence expected from it. Besides
// the sentence, the whole database is compared after each attempt, so a save that refuses only
// after storing part of a document fails here as well.
TEST_F(BoundsWrites, EveryWriteRefusesWhatIsOutOfBoundsAndWritesNothing) {
    using Save = std::function<QString()>;  // empty when saved, else the refusal
    // Cases of one write: its valid input from `make`, changed by the case, saved by `save`.
    auto kind = [](auto make, auto save) {
        // The returned function outlives this call, so it holds its own copies of make, save and
        // change. Capturing them by reference would leave it pointing at parameters that are gone.
        // The make and save lambdas themselves refer to the fixture and to locals of the test, so
        // a Save must be run before the test ends.
        return [=](auto change) -> Save {
            return [=] {
                // The input is built anew on each run, so a change made by one case is not seen by
                // another.
                auto in = make();
                change(in);
                return save(in);
            };
        };
    };
    // The results share an ok flag but keep their reason under different names, message or error,
    // so the caller passes the text in. A successful save becomes the empty string, which no
    // expected refusal equals.
    auto why = [](const auto& out, const QString& text) { return out.ok ? QString() : text; };
    auto inv = kind([&] { return invoice(); },
                    [&](const auto& d) { const auto o = sales::save_invoice(d, owner); return why(o, o.message); });
    auto ord = kind([&] { return order(); },
                    [&](const auto& d) { const auto o = sales::save_sales_order(d, owner); return why(o, o.message); });
    auto pur = kind([&] { return purchase(); },
                    [&](const auto& d) { const auto o = purchases::save_purchase_invoice(d, owner); return why(o, o.message); });
    auto po = kind([&] { return purchase(); },
                   [&](const auto& d) { const auto o = purchases::save_purchase_order(d, owner); return why(o, o.message); });
    auto note = kind([&] { return amount_note(); },
                     [&](const auto& in) { const auto o = credit_notes::save_amount_note(in, owner); return why(o, o.error); });
    auto pnote = kind([&] { return products_note(); },
                      [&](const auto& in) { const auto o = credit_notes::save_products_note(in, owner); return why(o, o.error); });
    auto pay = kind([&] { return payment(); },
                    [&](const auto& in) { const auto o = accounts::save_payment(in, owner); return why(o, o.error); });
    auto move = kind([&] { return transfer(); },
                     [&](const auto& in) { const auto o = accounts::save_transfer(in, owner); return why(o, o.error); });
    auto spend = kind([&] { return expense(); },
                      [&](const auto& in) { const auto o = accounts::save_expense(in, owner); return why(o, o.error); });
    auto prod = kind([&] { return product(); }, [&](const auto& in) {
        const auto o = products::save_product(in, std::nullopt, company, owner);
        return why(o, o.message);
    });
    // The settings are changed through a callback on the record, so the percentage can be checked
    // only after the callback has run. The value is captured by copy because the Save is called
    // after this lambda has returned.
    auto tcs = [&](double pct) -> Save {
        return [=, this] {
            const auto out = settings::update_invoice_settings(owner, company, [=](InvoiceSettings& r) { r.tcs_percentage = pct; });
            return out.saved ? QString() : out.error;
        };
    };
    // Both are valid calendar dates for QDate and are refused only for their year. An invalid date
    // would not do here, because an absent date passes the check.
    const QDate year1(1, 6, 1), year10000(10000, 6, 1);
    struct Case {
        const char* what;
        Save save;
        const char* refusal;
    };
    // The inputs sit at different distances from the bounds. 1e13 is ten times the limit of an
    // amount and an ordinary number, while 1e308 is still finite but overflows to infinity once
    // multiplied by 100. Both must be stopped by the check of the field itself, before any total
    // is worked out from them.
    const std::vector<Case> cases = {
        {"invoice rate 1e308", inv([](auto& d) { d.lines[0].texts.rate = "1e308"; }),
         "Rate must be at most 1,000,000,000,000 on row 1."},
        {"invoice rate 1e13", inv([](auto& d) { d.lines[0].texts.rate = "1e13"; }),
         "Rate must be at most 1,000,000,000,000 on row 1."},
        {"invoice quantity 1e10", inv([](auto& d) { d.lines[0].texts.qty = "1e10"; }),
         "Quantity must be at most 1,000,000,000 on row 1."},
        {"invoice quantity 0", inv([](auto& d) { d.lines[0].texts.qty = "0"; }), "Quantity must be greater than zero on row 1."},
        {"invoice discount 101 %", inv([](auto& d) { d.lines[0].texts.disc = "101"; }), "Discount must be at most 100 on row 1."},
        {"invoice scheme -18 %", inv([](auto& d) { d.lines[0].texts.scheme_pct = "-18"; }),
         "Scheme % must be a number of 0 or more on row 1."},
        {"invoice scheme flat -1", inv([](auto& d) { d.lines[0].texts.scheme_flat = "-1"; }),
         "Scheme Flat must be a number of 0 or more on row 1."},
        {"invoice manual discount -1", inv([](auto& d) { d.footer.manual_discount = "-1"; }),
         "Manual Discount must be a number of 0 or more."},
        {"invoice charges 1e13", inv([](auto& d) { d.footer.additional_charges = "1e13"; }),
         "Additional Charges must be at most 1,000,000,000,000."},
        {"invoice previous balance 1e308", inv([](auto& d) { d.footer.previous_balance = "1e308"; }),
         "Previous Balance must lie between -1,000,000,000,000 and 1,000,000,000,000."},
        {"invoice year 1", inv([&](auto& d) { d.invoice_date = year1; }), "Date must lie in the years 1900 to 9999."},
        {"invoice due in year 10000", inv([&](auto& d) { d.due_date = year10000; }),
         "Due Date must lie in the years 1900 to 9999."},
        {"order rate -1", ord([](auto& d) { d.lines[0].texts.rate = "-1"; }), "Rate must be a number of 0 or more on row 1."},
        {"order quantity 1e10", ord([](auto& d) { d.lines[0].texts.qty = "1e10"; }),
         "Quantity must be at most 1,000,000,000 on row 1."},
        {"order year 10000", ord([&](auto& d) { d.so_date = year10000; }), "Date must lie in the years 1900 to 9999."},
        {"purchase quantity 1e308", pur([](auto& d) { d.lines[0].texts.qty = "1e308"; }),
         "Quantity must be at most 1,000,000,000 on row 1."},
        {"purchase MRP 1e13", pur([](auto& d) { d.lines[0].mrp = "1e13"; }),
         "MRP must be at most 1,000,000,000,000 on row 1."},
        {"purchase expiry in year 1", pur([&](auto& d) { d.lines[0].expiry_date = year1; }),
         "Expiry Date must lie in the years 1900 to 9999 on row 1."},
        {"purchase discount 101 %", pur([](auto& d) { d.lines[0].texts.disc = "101"; }),
         "Discount must be at most 100 on row 1."},
        {"purchase TCS -1", pur([](auto& d) { d.footer.tcs_amount = "-1"; }), "TCS Amount must be a number of 0 or more."},
        {"purchase order rate 1e13", po([](auto& d) { d.lines[0].texts.rate = "1e13"; }),
         "Rate must be at most 1,000,000,000,000 on row 1."},
        {"purchase order year 10000", po([&](auto& d) { d.document_date = year10000; }),
         "Date must lie in the years 1900 to 9999."},
        {"note amount 1e308", note([](auto& in) { in.amount_text = "1e308"; }), "Amount must be at most 1,000,000,000,000."},
        {"note amount 1e13", note([](auto& in) { in.amount_text = "1e13"; }), "Amount must be at most 1,000,000,000,000."},
        {"note GST -18 %", note([](auto& in) { in.gst_percentage = -18; }), "GST Rate must be a number of 0 or more."},
        {"note GST 101 %", note([](auto& in) { in.gst_percentage = 101; }), "GST Rate must be at most 100."},
        {"note year 1", note([&](auto& in) { in.date = year1; }), "Date must lie in the years 1900 to 9999."},
        {"products note quantity 1e10", pnote([](auto& in) { in.lines[0].texts.qty = "1e10"; }),
         "Quantity must be at most 1,000,000,000 on row 1."},
        {"products note rate 1e308", pnote([](auto& in) { in.lines[0].texts.rate = "1e308"; }),
         "Rate must be at most 1,000,000,000,000 on row 1."},
        {"products note year 10000", pnote([&](auto& in) { in.date = year10000; }), "Date must lie in the years 1900 to 9999."},
        {"payment 1e13", pay([](auto& in) { in.amount_text = "1e13"; }), "Amount must be at most 1,000,000,000,000."},
        {"payment year 1", pay([&](auto& in) { in.date = year1; }), "Date must lie in the years 1900 to 9999."},
        {"transfer 1e308", move([](auto& in) { in.amount_text = "1e308"; }), "Amount must be at most 1,000,000,000,000."},
        {"transfer year 10000", move([&](auto& in) { in.date = year10000; }), "Date must lie in the years 1900 to 9999."},
        {"expense 1e308", spend([](auto& in) { in.amount_text = "1e308"; }), "Amount must be at most 1,000,000,000,000."},
        {"expense GST -18 %", spend([](auto& in) { in.rate = -18; }), "GST Rate must be a number of 0 or more."},
        {"expense GST 101 %", spend([](auto& in) { in.rate = 101; }), "GST Rate must be at most 100."},
        {"expense year 1", spend([&](auto& in) { in.date = year1; }), "Date must lie in the years 1900 to 9999."},
        {"product sale rate -5", prod([](auto& in) { in.sale_rate_text = "-5"; }), "Sale Rate must be a number of 0 or more."},
        {"product purchase rate 1e13", prod([](auto& in) { in.purchase_rate_text = "1e13"; }),
         "Purchase Rate must be at most 1,000,000,000,000."},
        {"product opening stock -1", prod([](auto& in) { in.opening_stock_text = "-1"; }),
         "Opening Stock Qty must be a number of 0 or more."},
        {"product opening stock 1e10", prod([](auto& in) { in.opening_stock_text = "1e10"; }),
         "Opening Stock Qty must be at most 1,000,000,000."},
        {"scheme expiry year 10000",
         [&] {
             // Here the error text is returned as it is, without looking at a flag, so the case
             // relies on it being filled on refusal.
             auto in = scheme();
             in.expiry_date = year10000;
             return partners::save_scheme(company, in, owner).error;
         },
         "Expiry Date must lie in the years 1900 to 9999."},
        {"TCS 101 %", tcs(101), "TCS Rate must be at most 100."},
        {"TCS -18 %", tcs(-18), "TCS Rate must be a number of 0 or more."},
        {"opening balance 1e13",
         [&] {
             // The party form writes "Opening balance" with a small b, while accounts, expense
             // heads and the customer import write "Opening Balance". The expected sentences are
             // therefore not interchangeable.
             const auto out = parties::save_customer(party("1e13"), std::nullopt, company, owner);
             return out.ok ? QString() : out.message;
         },
         "Opening balance must lie between -1,000,000,000,000 and 1,000,000,000,000."},
        {"account opening balance 1e13",
         [&] {
             accounts::AccountInput in;
             in.company_id = company;
             in.name = "Third Bank";
             in.opening_balance_text = "1e13";
             return accounts::save_account(in, owner).error;
         },
         "Opening Balance must lie between -1,000,000,000,000 and 1,000,000,000,000."},
        {"expense head opening balance -1e308",
         [&] {
             // The head has another name than the "Rent" stored by SetUp under the same category,
             // so the balance is the only thing left to refuse.
             accounts::HeadInput in;
             in.company_id = company;
             in.category = "Office";
             in.expense_name = "Power";
             in.opening_balance_text = "-1e308";
             return accounts::save_head(in, owner).error;
         },
         "Opening Balance must lie between -1,000,000,000,000 and 1,000,000,000,000."},
        {"imported line of quantity 0", [&] { return import_invoice_line(0.0); },
         "Invoice X1: Quantity must be greater than zero on sheet row 2."},
        {"imported line of quantity 1e10", [&] { return import_invoice_line(1e10); },
         "Invoice X1: Quantity must be at most 1,000,000,000 on sheet row 2."},
        {"imported rate 1e308", [&] { return import_invoice_line(1, 1e308); },
         "Invoice X1: Rate must be at most 1,000,000,000,000 on sheet row 2."},
        {"imported date in year 1", [&] { return import_invoice_line(1, 100, "01/01/0001"); },
         "Invoice X1: Date must lie in the years 1900 to 9999."},
        {"imported product rate -1",
         [&] {
             // In this import the row stands in front as "Row 2:" and the sentence itself names
             // none. The invoice import instead puts the invoice number in front and "on sheet row
             // 2" at the end of a line's refusal.
             const auto r = imports::import_products(
                 sheet({"Name", "Code", "Sale Rate"}, {{"Oil", "OIL1", -1.0}}, imports::product_layout()), company, orva::testing::owner_of(company));
             return r.successes == 1 ? QString() : r.reasons.join('\n');
         },
         "Row 2: Sale Rate must be a number of 0 or more."},
        {"imported opening balance 1e13",
         [&] {
             const auto r = imports::import_customers(
                 sheet({"Name", "Opening Balance"}, {{"Far Stores", 1e13}}, imports::customer_layout()), company, orva::testing::owner_of(company));
             return r.successes == 1 ? QString() : r.reasons.join('\n');
         },
         "Row 2: Opening Balance must lie between -1,000,000,000,000 and 1,000,000,000,000."},
    };
    // The snapshot is taken once, before the first case. If a case does write, the comparisons
    // after it fail too, so the first failure in the output names the one to look at.
    const QString before = whole_file();
    for (const Case& c : cases) {
        // The save has to run before the comparison below, since the table only holds functions
        // and nothing has been attempted yet. EXPECT rather than ASSERT lets the remaining cases
        // run after a failure.
        EXPECT_EQ(c.save(), QString::fromUtf8(c.refusal)) << c.what;
        EXPECT_EQ(whole_file(), before) << c.what;
    }
}

TEST_F(BoundsWrites, SignedBalancesAndAnOpeningStockOfZeroAreKept) {
    auto d = invoice();
    d.footer.previous_balance = "-1";
    const auto out = sales::save_invoice(d, owner);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    // The line comes to 1 x 100 = 100, and the previous balance of -1 is added to it, which leaves
    // 99.
    EXPECT_DOUBLE_EQ(out.total, 99.0);
    const auto party_out = parties::save_customer(party("1"), std::nullopt, company, owner);
    ASSERT_TRUE(party_out.ok) << party_out.message.toStdString();
    auto cr = party("1");
    cr.name = "Owed Party";
    // The typed balance is a plain 1, and the side gives it its sign: a Cr balance is stored as
    // -1, as read back below. The name is changed because the party saved just before was built
    // with the same balance.
    cr.side = parties::Side::Cr;
    ASSERT_TRUE(parties::save_customer(cr, std::nullopt, company, owner).ok);
    auto p = product();
    // Zero is a valid opening stock, although a quantity of 0 on a document line is refused.
    p.opening_stock_text = "0";
    ASSERT_TRUE(products::save_product(p, std::nullopt, company, owner).ok);
    Session s(Session::Access::Read);
    EXPECT_DOUBLE_EQ(database::first<Customer>(s, "name = 'Owed Party'")->opening_balance, -1.0);
    EXPECT_DOUBLE_EQ(database::first<Product>(s, "code = 'OIL1'")->opening_stock_qty, 0.0);
}

// The largest document the bounds allow is stored, printed and worded exactly; a paisa more is refused.
TEST_F(BoundsWrites, TheLargestTotalIsKeptExactlyAndOnePaisaMoreIsRefused) {
    // 10 x 1,000,000,000,000 is exactly 1e13, and the quantity and the rate are each within their
    // own bounds. With 0.01 of charges added, only the check of the total can refuse the invoice.
    auto d = invoice("10", "1000000000000");
    d.footer.additional_charges = "0.01";
    const QString before = whole_file();
    EXPECT_EQ(sales::save_invoice(d, owner).message,
              QStringLiteral("The total must lie between -₹10,000,000,000,000 and ₹10,000,000,000,000."));
    EXPECT_EQ(whole_file(), before);

    // The same draft is saved again with just the charges taken back, so the paisa is the sole
    // difference between the refused and the accepted invoice.
    d.footer.additional_charges = "0";
    const auto out = sales::save_invoice(d, owner);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    Session s(Session::Access::Read);
    const auto stored = database::get<Invoice>(s, out.invoice_id);
    // The comparison is exact, not within a tolerance. 1e13 is a whole number below 2^53, so a
    // double holds it without rounding, and any drift in the calculation or in storage would show.
    EXPECT_EQ(stored->total, 1e13);
    EXPECT_EQ(stored->subtotal, 1e13);
    EXPECT_EQ(money_text(stored->total), QStringLiteral("₹10,000,000,000,000.00"));
    const auto data = sales::read_invoice_print(out.invoice_id, company);
    ASSERT_TRUE(data);
    const QString body = sales::invoice_print_html(*data).body_html;
    EXPECT_TRUE(body.contains(QStringLiteral("Ten Lakh Crore Rupees Only"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Grand Total:")));
    // The printed grand total has no digit grouping, unlike the text money_text gives for the same
    // value.
    EXPECT_TRUE(body.contains(QStringLiteral("₹10000000000000.00")));
}

// A write the database refuses tells the console its reason, never the statement.
TEST_F(BoundsWrites, AFailedSaveLogsTheReasonWithoutTheStatement) {
    {
        Session s;
        // The trigger makes any insert into the expense table fail with a known message, so the
        // input can be valid and the failure still comes from the database. It is part of the
        // stored schema and has to be committed before the save runs.
        s.exec("CREATE TRIGGER fail BEFORE INSERT ON expense BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        s.commit();
    }
    ::testing::internal::CaptureStderr();
    const auto out = accounts::save_expense(expense(), owner);
    // Reading the captured text also ends the capture, so it is done before the checks and their
    // own output is not swallowed.
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(out.ok);
    EXPECT_NE(console.find("disk full"), std::string::npos) << console;
    // "INSERT" and the column name below can come only from the statement, since the trigger's
    // message contains neither. Finding one of them means the SQL text was logged along with the
    // reason.
    EXPECT_EQ(console.find("INSERT"), std::string::npos) << console;
    EXPECT_EQ(console.find("expense_date"), std::string::npos) << console;
}

// An order an earlier version stored out of bounds is not carried into an invoice as it stands.
TEST_F(BoundsWrites, AnOrderStoredOutOfBoundsIsNotConverted) {
    // Both orders are first saved as valid documents and then changed by direct SQL, because the
    // saves themselves would refuse such figures.
    const auto so = sales::save_sales_order(order(), owner);
    ASSERT_TRUE(so.ok) << so.message.toStdString();
    const auto po = purchases::save_purchase_order(purchase(), owner);
    ASSERT_TRUE(po.ok) << po.message.toStdString();
    {
        Session s;
        s.exec("UPDATE salesorderitem SET rate = -5");
        // 9e999 is too large for a double, so SQLite stores it as infinity. The lines of the
        // purchase order stay valid, which leaves the total as the figure to refuse, while the
        // sales order is refused for the rate of its line.
        s.exec("UPDATE purchaseorder SET total = 9e999");
        s.commit();
    }
    // The snapshot is taken after the figures were changed, so it holds the broken orders. The
    // comparison at the end shows that neither conversion added an invoice or altered the order it
    // started from.
    const QString before = whole_file();
    EXPECT_EQ(sales::convert_so_to_invoice(so.so_id, company, owner).error,
              QStringLiteral("Rate must be a number of 0 or more on row 1."));
    // The purchase order's own id comes back in the field named invoice_id, because both purchase
    // saves are read through the same kind of result.
    EXPECT_EQ(purchases::convert_po_to_pi(po.invoice_id, company, owner).error,
              QStringLiteral("The total must lie between -₹10,000,000,000,000 and ₹10,000,000,000,000."));
    EXPECT_EQ(whole_file(), before);
}
