// The credit or debit note as it is printed: the stored note read within its company and turned into
// one HTML document, a one-page summary for a note by amount or an item table for a note by products.
#pragma once
#include "core/common/print_blocks.h"
#include "core/db/models.h"

#include <QString>
#include <optional>
#include <vector>

namespace orva::sales {

// Everything the print shows, read in one session. Missing records stay empty and print their
// fallbacks; a line's product and unit names are "Unknown" and "—" when they are gone. Only a note by
// products has lines.
struct NotePrintData : print::DocumentLines<CreditNoteItem> {
    CreditNote note;
    // The named party's contact lines; empty when the party is gone.
    QString party_phone;
    QString party_email;
    QString party_address;
};

// The note and what it names, all within the company; nullopt when the company holds no such note.
// Throws database::DbError when the file cannot be read.
std::optional<NotePrintData> read_note_print(qint64 cn_id, qint64 company_id);

// The lines of the item table before which a new page starts: 26, 51, 76 ...
constexpr int NOTE_LINES_PER_PAGE = 25;

// The accent colour of the note's type: blue for a credit note, red for any other.
QString note_accent_colour(const CreditNote& note);
// The tax part of a note by amount's summary: "CGST 2.5%: ₹0.07 &nbsp; SGST 2.5%: ₹0.08" as plain
// text (with a no-break space), "IGST 12%: ₹…" or "No GST".
QString note_tax_detail(const CreditNote& note);

QString note_print_html(const NotePrintData& data);

}  // namespace orva::sales
