// Cash and bank accounts, fund transfers, expense heads and expenses: checks, delete guards, balances,
// the expense tax split and the numbering of transfers and expenses.
#include "core/accounts/cash_banks.h"
#include "core/accounts/expenses.h"
#include "core/accounts/transfers.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "support/stored_vouchers.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using namespace orva::testing;
namespace acc = orva::accounts;

namespace {

// Gives each test a seeded company with its two default accounts, and short helpers that fill the
// form inputs and save them as the owner.
class Ledger : public DbTest {
protected:
    void SetUp() override {
        seeded = seed_company();
        company = seeded.company_id;
        cash = account_id(company, acc::CASH_IN_HAND);
        bank = account_id(company, acc::MAIN_BANK);
    }
    // Without an id this creates a transfer; with one it edits that transfer. An account that is
    // not the cash account gets the bank's label, even one of another company, so a refusal of
    // such an account has to come from its id and not from the text.
    acc::SaveResult transfer(qint64 from, qint64 to, const QString& amount, std::optional<qint64> id = std::nullopt) {
        acc::TransferInput in;
        in.ft_id = id;
        in.company_id = company;
        in.from_account_id = from;
        in.from_text = from == cash ? QStringLiteral("Cash in Hand (Cash)") : QStringLiteral("Main Bank A/c (Bank)");
        in.to_account_id = to;
        in.to_text = to == cash ? QStringLiteral("Cash in Hand (Cash)") : QStringLiteral("Main Bank A/c (Bank)");
        in.date = QDate(2025, 5, 1);
        in.amount_text = amount;
        return acc::save_transfer(in, seeded.owner);
    }
    // Takes the id out of the result unchecked, so call it only with a category and name that the
    // save accepts.
    qint64 head(const QString& category = QStringLiteral("Rent"), const QString& name = QStringLiteral("Shop rent")) {
        return *acc::save_head({std::nullopt, company, category, name, QStringLiteral("0")}, seeded.owner).id;
    }
    // Pays from cash. The rate is a percentage, and split chooses between CGST with SGST and IGST
    // alone. The head's label is the same whatever head_id is passed.
    acc::SaveResult expense(qint64 head_id, const QString& amount, double rate = 0, bool split = true) {
        acc::ExpenseInput in;
        in.company_id = company;
        in.date = QDate(2025, 5, 2);
        in.head_id = head_id;
        in.head_text = QStringLiteral("Rent \u2013 Shop rent");
        in.account_id = cash;
        in.account_name = acc::CASH_IN_HAND;
        in.amount_text = amount;
        in.rate = rate;
        in.split = split;
        return acc::save_expense(in, seeded.owner);
    }
    // Asks for the balances afresh on each call. An account missing from the list gives -1e9,
    // which fails a comparison where 0 might pass for a real balance.
    double balance(qint64 account) {
        for (const auto& b : acc::account_balances(company))
            if (b.id == account) return b.balance;
        return -1e9;
    }
    SeededCompany seeded;
    qint64 company = 0, cash = 0, bank = 0;
};

TEST_F(Ledger, TransfersMoveBothBalancesWithVouchersAndExpenses) {
    {
        Session s;
        // Sets a known opening balance directly in the table, committed before the first transfer
        // so that the balances below start from 1000.
        s.exec("UPDATE cashbank SET opening_balance = 1000 WHERE id = ?", {cash});
        s.commit();
    }
    auto t = transfer(cash, bank, "400");
    ASSERT_TRUE(t.ok) << t.error.toStdString();
    EXPECT_EQ(t.number, QStringLiteral("CTR0001"));
    // Cash is 1000 - 400 = 600, and the bank, which opened at zero, holds the 400.
    EXPECT_DOUBLE_EQ(balance(cash), 600.0);
    EXPECT_DOUBLE_EQ(balance(bank), 400.0);
    EXPECT_EQ(acc::read_transfer(*t.id, company)->from_account_name, QStringLiteral("Cash in Hand (Cash)"));

    add_voucher(company, "RCP00001", acc::RECEIPT, acc::CUSTOMER, add_customer(company, "A"), 250, bank);
    add_voucher(company, "PAY00001", acc::PAYMENT, acc::SUPPLIER, add_supplier(company, "B"), 100, bank);
    ASSERT_TRUE(expense(head(), "100", 18).ok);  // net 118.00 out of cash
    // Cash is 600 - 118 = 482. The bank is 400 + 250 from the receipt - 100 for the payment = 550.
    EXPECT_DOUBLE_EQ(balance(cash), 482.0);
    EXPECT_DOUBLE_EQ(balance(bank), 550.0);

    // An edit moves the same transfer the other way; a delete undoes it.
    ASSERT_TRUE(transfer(bank, cash, "50", t.id).ok);
    // The edit replaces the old effect and does not add to it: cash is 1000 + 50 - 118 = 932 and
    // the bank is 250 - 100 - 50 = 100.
    EXPECT_DOUBLE_EQ(balance(cash), 932.0);
    EXPECT_DOUBLE_EQ(balance(bank), 100.0);
    // The number belongs to the transfer and survives the edit, although both accounts and the
    // amount changed.
    EXPECT_EQ(acc::read_transfer(*t.id, company)->voucher_number, QStringLiteral("CTR0001"));
    EXPECT_EQ(acc::delete_transfers({*t.id}, company, seeded.owner), 1);
    // With the transfer gone only the other records count: 1000 - 118 = 882 in cash and 250 - 100
    // = 150 in the bank.
    EXPECT_DOUBLE_EQ(balance(cash), 882.0);
    EXPECT_DOUBLE_EQ(balance(bank), 150.0);
}

TEST_F(Ledger, TransferChecks) {
    struct Row {
        std::optional<qint64> from, to;
        const char* amount;
        QString error;
    };
    // The first row lacks both accounts as well, yet the amount is what gets reported, so the text
    // is parsed before the accounts are looked at. Zero and negative amounts do parse and get a
    // message of their own.
    const std::vector<Row> rows = {
        {std::nullopt, std::nullopt, "abc", "Invalid amount."},
        {std::nullopt, bank, "5", "Please select a From account."},
        {cash, std::nullopt, "5", "Please select a To account."},
        {cash, cash, "5", "From and To accounts cannot be the same."},
        {cash, bank, "0", "Amount must be greater than zero."},
        {cash, bank, "-5", "Amount must be greater than zero."},
    };
    for (const Row& r : rows) {
        acc::TransferInput in;
        in.company_id = company;
        in.from_account_id = r.from;
        in.to_account_id = r.to;
        in.date = QDate(2025, 5, 1);
        in.amount_text = r.amount;
        EXPECT_EQ(acc::save_transfer(in, seeded.owner).error, r.error) << r.amount;
    }
    // Another company's account is not one of ours.
    const qint64 other = seed_company("o", "Other").company_id;
    // A foreign account is answered just as if none had been chosen.
    EXPECT_EQ(transfer(cash, account_id(other, acc::MAIN_BANK), "5").error, QStringLiteral("Please select a To account."));
}

TEST_F(Ledger, TransferAndExpenseNumbersNeverComeBack) {
    std::vector<qint64> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(*transfer(cash, bank, "1").id);
    // Two transfers remain, CTR0002 and CTR0003. Counting rows would give CTR0003 a second time;
    // the next number has to be CTR0004.
    acc::delete_transfers({ids[0]}, company, seeded.owner);
    EXPECT_EQ(acc::next_ft_number(company), QStringLiteral("CTR0004"));
    EXPECT_EQ(transfer(cash, bank, "1").number, QStringLiteral("CTR0004"));
    // The second company's first transfer is its own CTR0001.
    const qint64 other = seed_company("o", "Other").company_id;
    EXPECT_EQ(acc::next_ft_number(other), QStringLiteral("CTR0001"));

    const qint64 h = head();
    const auto e1 = expense(h, "10"), e2 = expense(h, "10");
    EXPECT_EQ(e2.number, QStringLiteral("EXP0002"));
    // Only EXP0002 is left, so a count of rows would hand out EXP0002 again.
    acc::delete_expenses({*e1.id}, company, seeded.owner);
    EXPECT_EQ(acc::next_expense_number(company), QStringLiteral("EXP0003"));

    // Without a prefix, or with an empty one, the defaults.
    Session s;
    // An empty prefix falls back to FT. The new prefix EX starts a series of its own at 1: EXP0002
    // does not push it on, although it begins with EX too.
    s.exec("UPDATE prefixsettings SET contra_prefix = '', expense_prefix = 'EX' WHERE company_id = ?", {company});
    // With no settings row at all the company gets both defaults, FT and EXP.
    s.exec("DELETE FROM prefixsettings WHERE company_id = ?", {other});
    s.commit();
    EXPECT_EQ(acc::next_ft_number(company), QStringLiteral("FT0001"));
    EXPECT_EQ(acc::next_ft_number(other), QStringLiteral("FT0001"));
    EXPECT_EQ(acc::next_expense_number(company), QStringLiteral("EX0001"));
    EXPECT_EQ(acc::next_expense_number(other), QStringLiteral("EXP0001"));
}

TEST(ExpenseFigures, HalvesAddUpToTheTax) {
    struct Row {
        double amount, rate;
        bool split;
        double tax, cgst, sgst, igst, net;
    };
    // CGST is half the tax, rounded, and SGST is the rest. For 1 at 5% the tax is 0.05, half is
    // 0.025, and the parts are 0.03 and 0.02. For 0.60 the tax is 0.03, whose half lies just under
    // 0.015 in binary, so CGST is 0.01 and SGST 0.02. For 2.5 the tax is exactly 0.125 and becomes
    // 0.12, not 0.13. For 0.01 at 18% it is 0.0018, which rounds to nothing.
    const std::vector<Row> rows = {
        {1000, 18, true, 180, 90, 90, 0, 1180},
        {1000, 18, false, 180, 0, 0, 180, 1180},
        {1, 5, true, 0.05, 0.03, 0.02, 0, 1.05},
        {0.60, 5, true, 0.03, 0.01, 0.02, 0, 0.63},
        {2.5, 5, true, 0.12, 0.06, 0.06, 0, 2.62},
        {0.01, 18, true, 0, 0, 0, 0, 0.01},
        {100, 0, false, 0, 0, 0, 0, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.amount << " at " << r.rate);
        const auto f = acc::expense_figures(r.amount, r.rate, r.split);
        EXPECT_DOUBLE_EQ(f.tax, r.tax);
        EXPECT_DOUBLE_EQ(f.cgst, r.cgst);
        EXPECT_DOUBLE_EQ(f.sgst, r.sgst);
        EXPECT_DOUBLE_EQ(f.igst, r.igst);
        EXPECT_DOUBLE_EQ(f.net, r.net);
        if (r.split) {
            // The sum is rounded before the comparison because adding two binary fractions can
            // leave a stray digit far behind the point. Without a split both parts are zero and
            // the whole tax is IGST, so the rule does not apply.
            EXPECT_DOUBLE_EQ(round2(f.cgst + f.sgst), f.tax);
        }
    }
}

TEST_F(Ledger, ExpenseSaveChecksAndStoresTheFigures) {
    const qint64 h = head();
    struct Row {
        bool head, account;
        const char* amount;
        QString error;
    };
    // The first row has every fault and reports the category, the second then reports the account,
    // and the amount comes last. A thousands comma makes the amount invalid, while an empty text
    // counts as zero and gets the other message.
    for (const Row& r : std::vector<Row>{{false, false, "abc", "Expense category is required."},
                                         {true, false, "5", "Paid from account is required."},
                                         {true, true, "1,000", "Amount must be a valid number."},
                                         {true, true, "", "Amount must be greater than zero."},
                                         {true, true, "-5", "Amount must be greater than zero."}}) {
        acc::ExpenseInput in;
        in.company_id = company;
        in.date = QDate(2025, 5, 2);
        // The ids stay unset when the row says false, which is how the form passes a choice not
        // made.
        if (r.head) in.head_id = h;
        if (r.account) in.account_id = cash;
        in.amount_text = r.amount;
        EXPECT_EQ(acc::save_expense(in, seeded.owner).error, r.error) << r.amount;
    }
    const auto saved = expense(h, "1", 5);
    ASSERT_TRUE(saved.ok);
    const auto e = acc::read_expense(*saved.id, company);
    EXPECT_DOUBLE_EQ(e->cgst, 0.03);
    EXPECT_DOUBLE_EQ(e->sgst, 0.02);
    EXPECT_EQ(e->tax_type, QStringLiteral("CGST_SGST"));
    // Without tax there is no tax type to store, so the field is null and not IGST, even though
    // split is off. This line also saves the second expense that the total below counts.
    EXPECT_TRUE(acc::read_expense(*expense(h, "1", 0, false).id, company)->tax_type.isNull());
    // Both expenses were paid from Cash in Hand, and the filter finds them in spite of its
    // capitals. The total is 1.05 + 1.00 = 2.05, tax included.
    EXPECT_EQ(acc::expense_totals_text(acc::list_expenses(company, QStringLiteral("CASH"))),
              QStringLiteral("2 record(s)   Total Expenses: \u20b92.05"));
}

TEST_F(Ledger, AccountMasterChecksAndDeleteGuard) {
    struct Row {
        const char* name;
        const char* opening;
        QString error;
    };
    // The first row also lacks a name, so the opening balance is checked first. An empty opening
    // balance is accepted and lets the name checks run. The last name is trimmed before it is
    // compared, otherwise its spaces would make it unique.
    for (const Row& r : std::vector<Row>{{"", "1,000", "Invalid opening balance format."},
                                         {"X", "abc", "Invalid opening balance format."},
                                         {"  ", "", "Account name is required."},
                                         {" Cash in Hand ", "", "Account name must be unique."}}) {
        EXPECT_EQ(acc::save_account({std::nullopt, company, r.name, "Cash", r.opening, {}, {}, {}, {}}, seeded.owner).error,
                  r.error);
    }
    // Uniqueness respects case, so this name may stand beside Cash in Hand. An opening balance
    // below zero is allowed.
    const auto petty = acc::save_account({std::nullopt, company, "cash in hand", "Bank", "-25.5", "HDFC", "123", "HDFC0001", ""},
                                         seeded.owner);
    ASSERT_TRUE(petty.ok) << petty.error.toStdString();
    const auto stored = acc::list_accounts(company, QStringLiteral("CASH IN"));
    // The filter, unlike the uniqueness check, ignores case and finds both accounts. This has to
    // stop the test on failure, because the lines below read the second element.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(acc::bank_details_text(stored[1]), QStringLiteral("HDFC | A/c: 123 | IFSC: HDFC0001"));
    EXPECT_DOUBLE_EQ(stored[1].opening_balance, -25.5);

    // Nothing uses either account yet, so it is their being defaults that protects them, not the
    // usage check.
    EXPECT_EQ(acc::delete_account(cash, company, seeded.owner).error,
              QStringLiteral("The default account 'Cash in Hand' cannot be deleted."));
    EXPECT_EQ(acc::delete_account(bank, company, seeded.owner).error,
              QStringLiteral("The default account 'Main Bank A/c' cannot be deleted."));
    // This transfer does not touch the new account. Only the receipt on the next line does, hence
    // the 1 in the message.
    transfer(cash, bank, "1");
    add_voucher(company, "RCP00001", acc::RECEIPT, acc::CUSTOMER, add_customer(company, "A"), 5, *petty.id);
    EXPECT_EQ(acc::delete_account(*petty.id, company, seeded.owner).error,
              QStringLiteral("The account 'cash in hand' is used by 1 record(s) and cannot be deleted."));
    {
        Session s;
        // Removing the receipt frees the account. The commit has to come before the delete, which
        // counts the stored records again.
        s.exec("DELETE FROM payment");
        s.commit();
    }
    EXPECT_TRUE(acc::delete_account(*petty.id, company, seeded.owner).ok);
    EXPECT_EQ(acc::list_accounts(company).size(), 2u);
}

TEST_F(Ledger, HeadMasterRefusesBadBalancesAndHeadsInUse) {
    EXPECT_EQ(acc::save_head({std::nullopt, company, "Rent", "Shop", "abc"}, seeded.owner).error,
              QStringLiteral("Invalid opening balance format."));
    EXPECT_EQ(acc::save_head({std::nullopt, company, " ", "Shop", ""}, seeded.owner).error, QStringLiteral("Category is required."));
    EXPECT_EQ(acc::save_head({std::nullopt, company, "Rent", "", ""}, seeded.owner).error, QStringLiteral("Expense Name is required."));
    // A preset is found whatever the case and returned in its own spelling; text that matches no
    // preset comes back unchanged.
    EXPECT_EQ(acc::preset_for(QStringLiteral("rent")), QStringLiteral("Rent"));
    EXPECT_EQ(acc::preset_for(QStringLiteral("Stationery")), QStringLiteral("Stationery"));

    const qint64 used_by_expense = head(), used_by_note = head("Discount", "Trade"), unused = head("Office", "Tea");
    expense(used_by_expense, "10");
    // Written straight to the table, with only the head's id to tie the note to it. The guard has
    // to look at notes as well as expenses.
    add_record<CreditNote>([&](CreditNote& n) {
        n.cn_number = "CN0001";
        n.voucher_type = n.note_type = "Credit Note";
        n.party_type = "Customer";
        n.party_name = "A";
        n.expense_category_id = used_by_note;
        n.company_id = company;
    });
    EXPECT_EQ(acc::delete_head(used_by_expense, company, seeded.owner).error,
              QStringLiteral("The expense 'Shop rent' is used by 1 record(s) and cannot be deleted."));
    EXPECT_FALSE(acc::delete_head(used_by_note, company, seeded.owner).ok);
    EXPECT_TRUE(acc::delete_head(unused, company, seeded.owner).ok);
    // Still 1, as the refused delete left both the head and the note in place.
    EXPECT_EQ(acc::head_usage(used_by_note, company), 1);
    // Two heads are left at this point, and only Rent with Shop rent contains the text, in
    // whatever case.
    EXPECT_EQ(acc::list_heads(company, QStringLiteral("REN")).size(), 1u);
    // An underscore is searched for as a plain character. As an SQL wildcard it would match both
    // heads.
    EXPECT_EQ(acc::list_heads(company, QStringLiteral("_")).size(), 0u);
}

}  // namespace
