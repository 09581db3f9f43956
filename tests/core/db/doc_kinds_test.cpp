/*
 * Checks the table of document kinds against the database schema and against fixed expectations.
 * The first test walks the kinds and compares the columns each one names with the columns
 * columns_of reads from the database. The other tests use no fixture: they compare kinds with each
 * other and pin the derived lists of line tables, their order and their stock signs.
 */
#include "core/db/doc_kinds.h"
#include "core/db/database.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

using namespace orva;
using namespace orva::doc_kinds;
using orva::testing::DbTest;

namespace {

QStringList columns_of(database::Session& s, const QString& table) {
    QStringList cols;
    QSqlQuery q = s.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (q.next()) cols << q.value(1).toString();
    return cols;
}

}  // namespace

// Every column the table names exists in the file the schema code creates, so a reader built on the
// table never runs a statement naming a missing column.
TEST_F(DbTest, EveryNamedColumnExistsInItsTable) {
    database::Session s;
    for (const DocKind& k : all()) {
        SCOPED_TRACE(k.name.toStdString() + " " + k.note_type.toStdString());
        const QStringList header = columns_of(s, k.header);
        // Catches a header table that does not exist, since its column list comes back empty.
        ASSERT_FALSE(header.isEmpty());
        for (const QString& c : {k.date, k.number, k.company, k.party, k.party_type_column}) {
            if (!c.isEmpty()) { EXPECT_TRUE(header.contains(c)) << c.toStdString(); }
        }
        if (!k.voucher_type.isEmpty()) { EXPECT_TRUE(header.contains("voucher_type")); }
        if (!k.note_type.isEmpty()) { EXPECT_TRUE(header.contains("note_type")); }
        // A kind with a party must also say where the party is found, through a fixed table, a
        // type column or both; a kind without one must leave both empty.
        EXPECT_EQ(k.party.isEmpty(), k.party_table.isEmpty() && k.party_type_column.isEmpty());
        if (k.lines.isEmpty()) {
            EXPECT_EQ(k.stock, StockEffect::None);
            continue;
        }
        const QStringList lines = columns_of(s, k.lines);
        for (const char* c : {"product_id", "unit_id", "quantity", "warehouse_id"}) EXPECT_TRUE(lines.contains(c)) << c;
        EXPECT_TRUE(lines.contains(k.parent));
        // Holds in both directions: a batch_number column that the kind does not declare fails as
        // well.
        EXPECT_EQ(k.batches, lines.contains("batch_number"));
    }
}

// Kinds sharing a header table are told apart by their discriminators, never by chance.
TEST(DocKinds, KindsSharingATableDifferInTheirDiscriminators) {
    for (const DocKind& a : all())
        for (const DocKind& b : all()) {
            if (a.kind == b.kind || a.header != b.header) continue;
            EXPECT_TRUE(a.voucher_type != b.voucher_type || a.note_type != b.note_type) << a.name.toStdString();
        }
    EXPECT_EQ(of(Kind::DebitNoteProducts).voucher_type, "Debit Note");
    EXPECT_EQ(of(Kind::CreditNoteAmount).note_type, "Amount");
    EXPECT_EQ(of(Kind::Receipt).voucher_type, "Receipt");
}

// Purchases add, notes go by their voucher type (only exactly "Credit Note" adds), sales take; orders,
// notes by amount and vouchers move nothing.
TEST(DocKinds, StockTablesAndTheirDirections) {
    struct Row {
        QString lines, header, parent, sign;
    };
    // Compared by index, so the order counts too. The sign is SQL text that expects the header
    // table under the alias h; a voucher_type of 'Debit Note' or NULL falls to the ELSE and gives
    // -1.
    const std::vector<Row> expected = {
        {"purchaseinvoiceitem", "purchaseinvoice", "pi_id", "1"},
        {"creditnoteitem", "creditnote", "cn_id", "CASE WHEN h.voucher_type = 'Credit Note' THEN 1 ELSE -1 END"},
        {"invoiceitem", "invoice", "invoice_id", "-1"},
    };
    const auto& tables = stock_line_tables();
    ASSERT_EQ(tables.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(tables[i].lines, expected[i].lines);
        EXPECT_EQ(tables[i].header, expected[i].header);
        EXPECT_EQ(tables[i].parent, expected[i].parent);
        EXPECT_EQ(tables[i].stock_sign, expected[i].sign);
    }
    ASSERT_EQ(batch_line_tables().size(), 2u);
    EXPECT_EQ(batch_line_tables()[0].lines, "purchaseinvoiceitem");
    EXPECT_EQ(batch_line_tables()[1].lines, "invoiceitem");

    QStringList all_lines;
    for (const auto& t : line_tables()) all_lines << t.lines;
    // The order tables belong here although they are absent from the stock list above.
    EXPECT_EQ(all_lines, QStringList({"invoiceitem", "salesorderitem", "purchaseorderitem", "purchaseinvoiceitem",
                                      "creditnoteitem"}));
}
