// The proposed number of a counted series: 1 + the highest digit tail after the prefix, found through
// the series' tail index, compared with a plain reading of every number of the series.
#include "core/common/numbering.h"
#include "core/db/database.h"
#include "support/temp_db.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::database;
using orva::testing::DbTest;

namespace {

const numbering::Series PAYMENTS{"payment", "voucher_number"};

// Every number of the series read and its tail taken when it is 1 to 18 digits.
qint64 by_reading_every_number(Session& s, const QString& prefix, qint64 company) {
    QSqlQuery q = s.exec("SELECT voucher_number FROM payment WHERE company_id = ?", {company});
    qint64 best = 0;
    while (q.next()) {
        const QString n = q.value(0).toString();
        if (!n.startsWith(prefix)) continue;
        const QString tail = n.mid(prefix.size());
        if (tail.isEmpty() || tail.size() > 18) continue;
        if (!std::all_of(tail.begin(), tail.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) continue;
        best = std::max(best, tail.toLongLong());
    }
    return best;
}

void add_payments(Session& s, const QStringList& numbers, qint64 company) {
    for (const QString& n : numbers) {
        Payment p;
        p.voucher_number = n;
        p.voucher_type = "Receipt";
        p.party_type = "Customer";
        p.party_name = "Asha Stores";
        p.cash_bank_name = "Cash in Hand";
        p.company_id = company;
        insert(s, p);
    }
}

}  // namespace

TEST_F(DbTest, ProposedNumberFollowsTheHighestDigitTail) {
    struct Case {
        QStringList numbers;
        QString prefix;
        qint64 highest;
    };
    const QString eighteen = "999999999999999998";
    const std::vector<Case> cases = {
        {{"INV9", "INV10", "INV00100", "INVX"}, "INV", 100},
        {{"INV9", "INV10", "INV00100", "INVX"}, "INV0", 100},  // "INV0" + "0100"
        {{"INV9", "INV10"}, "INV1", 0},                        // "INV10" continues "INV1" with "0"
        {{"INVX", "INV-1", "INV"}, "INV", 0},
        {{"INV" + eighteen, "INV000000000000000001", "INV12"}, "INV", 999999999999999998},  // 21 digits: not a tail
        {{"INV0000000000000000007", "INV5"}, "INV", 5},  // 19-digit tail is passed over
        {{"R2026" + QString("0").repeated(17) + "3", "R20260009", "R2027001"}, "R2026", 9},  // 18-digit tail after "2026"
        {{"R2026" + QString("0").repeated(13) + "42", "R20261"}, "R2026", 42},
        {{"123", "0456", "A1"}, "", 456},
        {{"V/26/007", "V/26/010", "V/25/900"}, "V/26/", 10},
        {{"V-0009", "V-0010"}, "X-", 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "case " << i);
        Session s;
        s.exec("DELETE FROM payment");
        add_payments(s, cases[i].numbers, 1);
        add_payments(s, {"INV99999", "R20269999", "999", "V/26/999"}, 2);  // another company's numbers count for nothing
        EXPECT_EQ(by_reading_every_number(s, cases[i].prefix, 1), cases[i].highest);
        EXPECT_EQ(numbering::highest_tail(s, PAYMENTS, cases[i].prefix, 1), cases[i].highest);
        s.commit();
    }
    Session s;
    add_payments(s, {"V/26/007", "V/26/010"}, 1);
    EXPECT_EQ(numbering::next_number(s, PAYMENTS, "V/26/", 1, 5), "V/26/00011");
    EXPECT_EQ(numbering::next_number(s, PAYMENTS, "W/", 1, 5), "W/00001");
}

TEST_F(DbTest, ProposedNumberIsFoundThroughTheTailIndex) {
    // The probe reads the index, never the table: a plan without the index would read every number.
    Session s;
    add_payments(s, {"RCT-00001", "RCT-00002"}, 1);
    s.exec("ANALYZE");
    QStringList plan;
    const QString probe = "SELECT (CASE WHEN (length(voucher_number) - length(rtrim(voucher_number, '0123456789'))) BETWEEN 1 AND 18 "
                          "THEN CAST(substr(voucher_number, length(rtrim(voucher_number, '0123456789')) + 1) AS INTEGER) END) "
                          "FROM \"payment\" WHERE company_id = ? AND rtrim(voucher_number, '0123456789') = ? AND "
                          "(CASE WHEN (length(voucher_number) - length(rtrim(voucher_number, '0123456789'))) BETWEEN 1 AND 18 "
                          "THEN CAST(substr(voucher_number, length(rtrim(voucher_number, '0123456789')) + 1) AS INTEGER) END) IS NOT NULL "
                          "ORDER BY 1 DESC LIMIT 1";
    QSqlQuery q = s.exec("EXPLAIN QUERY PLAN " + probe, {1, "RCT-"});
    while (q.next()) plan << q.value(3).toString();
    EXPECT_TRUE(plan.join(' ').contains("nx_payment_voucher_number_tail")) << plan.join(" / ").toStdString();
    EXPECT_FALSE(plan.join(' ').contains("TEMP B-TREE")) << plan.join(" / ").toStdString();
    EXPECT_EQ(numbering::highest_tail(s, PAYMENTS, "RCT-", 1), 2);
}
