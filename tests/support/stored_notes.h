// Credit and debit notes written straight into the test database for the list's tests.
#pragma once
#include "support/records.h"

#include <QDateTime>

namespace orva::testing {

struct NoteSpec {
    const char* number;
    const char* voucher_type;  // "Credit Note" / "Debit Note"
    const char* note_type;     // "Amount" / "Products"
    const char* party_type;    // "Customer" / "Supplier"
    const char* party_name;
    double net;
    int day;  // the note's date in March 2025
};

inline qint64 add_note(qint64 company_id, const NoteSpec& n) {
    return *add_record<CreditNote>([&](CreditNote& c) {
                c.cn_number = QString::fromUtf8(n.number);
                c.voucher_type = QString::fromUtf8(n.voucher_type);
                c.note_type = QString::fromUtf8(n.note_type);
                c.party_type = QString::fromUtf8(n.party_type);
                c.party_id = 1;
                c.party_name = QString::fromUtf8(n.party_name);
                c.cn_date = QDateTime(QDate(2025, 3, n.day), QTime(10, 0));
                c.created_at = QDateTime(QDate(2025, 3, n.day), QTime(14, 30));
                c.amount = c.net_amount = n.net;
                c.company_id = company_id;
            }).id;
}

// One product line of a note (a product and unit of the company are made for it).
inline void add_note_line(qint64 company_id, qint64 cn_id) {
    const qint64 unit = *add_record<Unit>([&](Unit& u) {
                             u.name = QStringLiteral("Pcs");
                             u.company_id = company_id;
                         }).id;
    const qint64 product = add_product(company_id);
    add_record<CreditNoteItem>([&](CreditNoteItem& i) {
        i.cn_id = cn_id;
        i.product_id = product;
        i.unit_id = unit;
        i.quantity = 2;
        i.rate = 100;
    });
}

}  // namespace orva::testing
