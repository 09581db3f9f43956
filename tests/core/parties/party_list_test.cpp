// Deleting parties: refused with the count while documents or payments name them, the free ones of
// a bulk delete removed in one go; and the customers' cloud upload with its marks.
#include "core/parties/customer_upload.h"
#include "core/parties/party_list.h"

#include "core/db/database.h"
#include "fakes/fake_firestore.h"
#include "support/records.h"
#include "support/temp_db.h"

#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace orva;
using namespace orva::parties;
using orva::testing::add_record;
using orva::testing::DbTest;
using orva::testing::seed_company;

namespace {

// Stores a customer and hands back its id. The name and company are set first and more runs last,
// so a test can add to or override either one before the record is stored. The check on more is
// needed because calling an empty std::function throws std::bad_function_call.
qint64 add_customer(qint64 company, const QString& name, const std::function<void(Customer&)>& more = {}) {
    return *add_record<Customer>([&](Customer& c) {
                c.name = name;
                c.company_id = company;
                if (more) more(c);
            }).id;
}

// Sets up two companies in the same database, so the tests can pass one company's ids to calls
// made for the other and see that they are treated as not found.
class PartyDelete : public DbTest {
protected:
    void SetUp() override {
        company = seed_company().company_id;
        other = seed_company("owner2", "Other").company_id;
    }
    qint64 company = 0, other = 0;
};

}  // namespace

TEST_F(PartyDelete, UsedPartiesAreKeptWithTheCountAndFreeOnesGo) {
    const qint64 used = add_customer(company, "Used"), free1 = add_customer(company, "Free");
    const qint64 theirs = add_customer(other, "Theirs");
    // Two invoices and, below, one receipt name the same customer. The usage count has to add up
    // different tables: 2 + 1 = 3.
    add_record<Invoice>([&](Invoice& i) {
        i.invoice_number = "INV-1";
        i.customer_id = used;
        i.company_id = company;
    });
    add_record<Invoice>([&](Invoice& i) {
        i.invoice_number = "INV-2";
        i.customer_id = used;
        i.company_id = company;
    });
    add_record<Payment>([&](Payment& p) {
        p.voucher_number = "RV-1";
        p.voucher_type = "Receipt";
        p.cash_bank_name = "Cash";
        p.party_type = "Customer";
        p.party_id = used;
        p.party_name = "Used";
        p.company_id = company;
    });
    // A supplier's payment with the same number names another party.
    add_record<Payment>([&](Payment& p) {
        p.voucher_number = "PV-1";
        p.voucher_type = "Payment";
        p.cash_bank_name = "Cash";
        p.party_type = "Supplier";
        // The supplier payment reuses the free customer's number on purpose. Usage must match
        // party_type together with party_id; matching the number alone would count this payment
        // against the customer and block the delete.
        p.party_id = free1;
        p.party_name = "Mill";
        p.company_id = company;
    });
    // The message gives the total and then the parts, each with its own singular or plural. Kinds
    // with no records are left out.
    EXPECT_EQ(check_party_delete(PartyKind::Customer, used, company).message,
              "This customer is used by 3 records (2 sales invoices, 1 payment).\nUpdate those records before deleting it.");
    EXPECT_EQ(check_party_delete(PartyKind::Customer, free1, company).status, masters::DeleteStatus::Allowed);
    // A customer of another company gets the same answer as one that does not exist, so nothing
    // about it reaches the caller.
    EXPECT_EQ(check_party_delete(PartyKind::Customer, theirs, company).status, masters::DeleteStatus::Gone);
    // The same number asked for as a supplier finds the payment. The test stores no supplier with
    // that id, so the count rests on the references and not on the party's own record.
    EXPECT_EQ(party_usage(PartyKind::Supplier, free1, company).total(), 1);

    // The list mixes the possible outcomes: one used, one free, one of another company and one id
    // that does not exist. The used one must not stop the free one from going.
    const DeleteResult r = delete_parties(PartyKind::Customer, {used, free1, theirs, 999}, company, orva::testing::owner_of(company));
    EXPECT_EQ(r.deleted, 1);
    // Just the used customer gives a refusal line. The foreign id and 999 are passed over without
    // a message and without being counted as deleted.
    EXPECT_EQ(r.refused, (QStringList{"Customer 'Used' is used by 3 records (2 sales invoices, 1 payment) and cannot be deleted."}));
    // Reads the tables back instead of relying on the returned counts.
    Session s;
    EXPECT_TRUE(database::get<Customer>(s, used));
    EXPECT_FALSE(database::get<Customer>(s, free1));
    EXPECT_TRUE(database::get<Customer>(s, theirs));
    const auto entry = database::first<AuditLog>(s, "module = 'Customers' AND action = 'Delete'", {});
    // The entry is dereferenced on the next line, so the test has to stop here if there is none.
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->details, "Customer 'Free' was deleted.");
}

TEST_F(PartyDelete, SuppliersAreUsedByPurchasesNotesAndPayments) {
    const qint64 mill = *add_record<Supplier>([&](Supplier& p) {
                            p.name = "Mill";
                            p.company_id = company;
                        }).id;
    add_record<PurchaseInvoice>([&](PurchaseInvoice& p) {
        p.pi_number = "PI-1";
        p.supplier_id = mill;
        p.company_id = company;
    });
    // Debit notes are stored as CreditNote records and differ by voucher_type. The note reaches
    // the supplier through party_type and party_id, while the purchase invoice has a supplier_id
    // of its own.
    add_record<CreditNote>([&](CreditNote& n) {
        n.cn_number = "DN-1";
        n.voucher_type = "Debit Note";
        n.note_type = "Amount";
        n.party_type = "Supplier";
        n.party_id = mill;
        n.party_name = "Mill";
        n.company_id = company;
    });
    const DeleteResult r = delete_parties(PartyKind::Supplier, {mill}, company, orva::testing::owner_of(company));
    // One purchase invoice and one note make 2 records, so the single id in the list is refused
    // and nothing is deleted.
    EXPECT_EQ(r.deleted, 0);
    EXPECT_EQ(r.refused,
              (QStringList{"Supplier 'Mill' is used by 2 records (1 purchase invoice, 1 credit or debit note) and cannot be deleted."}));
}

namespace {

class CustomerUploadTest : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        // The base class has to set itself up first. The db member is already built by then, since
        // SetUp runs after the whole fixture has been constructed.
        FakeFirestoreTest::SetUp();
        company = seed_company().company_id;
        Session s;
        // This is the same code the tests pass to the upload, and it begins the document names
        // they look up, such as 7654321_cust_1.
        s.exec("UPDATE company SET company_code = '7654321' WHERE id = ?", {company});
        s.commit();
    }
    // Reads the mark in a new session, so it sees what was committed. The customer must exist, as
    // the result is dereferenced unchecked.
    bool uploaded(qint64 id) {
        Session s;
        return database::get<Customer>(s, id)->orva_uploaded;
    }
    orva::testing::TempDb db;
    qint64 company = 0;
};

}  // namespace

TEST_F(CustomerUploadTest, RecordCarriesTheBeatsOwnZoneAndTheStoredTime) {
    const qint64 north = *add_record<Zone>([&](Zone& z) { z.name = "North"; z.company_id = company; }).id;
    const qint64 south = *add_record<Zone>([&](Zone& z) { z.name = "South"; z.company_id = company; }).id;
    const qint64 area = *add_record<Area>([&](Area& a) { a.name = "Central"; a.zone_id = south; a.company_id = company; }).id;
    const qint64 beat = *add_record<Beat>([&](Beat& b) {
                            b.name = "Monday";
                            b.area_id = area;
                            // The beat's zone differs from its area's zone, which is South. Only
                            // this way can the test tell which of the two the uploaded record
                            // takes.
                            b.zone_id = north;
                            b.company_id = company;
                        }).id;
    const qint64 a = add_customer(company, "A", [&](Customer& c) {
        c.beat_id = beat;
        c.customer_type = "Wholesale";
        c.updated_at = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    });
    // No beat has this id, so the customer stands for a dangling reference.
    const qint64 b = add_customer(company, "B", [&](Customer& c) { c.beat_id = 4242; });
    {
        Session s;  // an old row without an update time, and one with microseconds
        s.exec("UPDATE customer SET updated_at = NULL WHERE id = ?", {b});
        s.commit();
    }
    const auto pending = customers_to_upload(company, company_info(company));
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].record.zone_name, "North");
    EXPECT_EQ(pending[0].record.area_name, "Central");
    // The stored time is sent in ISO form with a T and without a zone suffix.
    EXPECT_EQ(pending[0].record.updated_at, "2026-01-02T03:04:05");
    // A missing beat or update time becomes an empty string and does not keep the customer from
    // being uploaded.
    EXPECT_EQ(pending[1].record.beat_name, "");
    EXPECT_EQ(pending[1].record.updated_at, "");

    fix_clock(QDateTime(QDate(2026, 2, 1), QTime(10, 0, 0)));
    const auto [count, error] = upload_pending_customers(company, "7654321", "Test Traders", orva::testing::owner_of(company));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(error, "");
    const auto doc = fake.values("customers", QStringLiteral("7654321_cust_%1").arg(a));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->value("customer_type"), "Wholesale");
    EXPECT_EQ(doc->value("zone_name"), "North");
    EXPECT_EQ(doc->value("company_name"), "Test Traders");
    // The old row matched its empty time with IS and is marked too.
    EXPECT_TRUE(uploaded(a));
    EXPECT_TRUE(uploaded(b));
    EXPECT_EQ(pending_customer_count(company), 0);
}

TEST_F(CustomerUploadTest, AFailurePartWayKeepsTheEarlierMarksAndReportsNoCount) {
    const qint64 a = add_customer(company, "A"), b = add_customer(company, "B"), c = add_customer(company, "C");
    // Only the write of the middle customer's document fails, so there is one customer before the
    // failure and one after it.
    fake.fail(orva::testing::FakeFirestore::Failure::Http500,
              orva::testing::FakeFirestore::only("PATCH", QStringLiteral("_cust_%1").arg(b)));
    const auto [count, error] = upload_pending_customers(company, "7654321", "Test Traders", orva::testing::owner_of(company));
    // The count is 0 although A was stored and marked. A caller has to look at the error, not at
    // the count, to know how the run ended.
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(uploaded(a));
    EXPECT_FALSE(uploaded(b));
    EXPECT_FALSE(uploaded(c));
    // The run stops at the first failure, so C was never sent. B and C stay unmarked and remain
    // for the next upload.
    EXPECT_FALSE(fake.contains("customers", QStringLiteral("7654321_cust_%1").arg(c)));
}

TEST_F(CustomerUploadTest, ACustomerSavedWhileOnItsWayStaysPending) {
    const qint64 a = add_customer(company, "A");
    const auto pending = customers_to_upload(company, company_info(company), a);
    ASSERT_EQ(pending.size(), 1u);
    {
        Session s;
        // Plays the part of a user saving the customer after its record was read for upload: the
        // update time moves on and the mark is cleared.
        s.exec("UPDATE customer SET updated_at = '2030-01-01 00:00:00.000001', orva_uploaded = 0 WHERE id = ?", {a});
        s.commit();
    }
    // Marking compares the version read earlier with the stored one. They differ now, so nothing
    // is marked; otherwise the newer data would count as uploaded without ever having been sent.
    EXPECT_FALSE(mark_customer_uploaded(a, pending[0].version, company, orva::testing::owner_of(company)));
    EXPECT_FALSE(uploaded(a));
}
