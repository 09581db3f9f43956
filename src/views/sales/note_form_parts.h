// What the two note forms (by amount and by products) share on the page side: the proposed number,
// the party box of a party type, and the intra-state test, each reporting a failed read on the console.
#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

class QComboBox;

namespace orva::views::note_form {

// The next number of the voucher type's series; empty when it cannot be read.
QString next_number(const QString& voucher_type, qint64 company_id);
// A blank entry, then the company's customers or suppliers by name, each carrying its id; the blank
// entry chosen, without signalling each entry.
void fill_parties(QComboBox* box, const QString& party_type, qint64 company_id);
// Intra-state for the chosen party (no party, or a failed read: intra-state).
bool is_intra_state(const QString& party_type, std::optional<qint64> party_id, qint64 company_id);

}  // namespace orva::views::note_form
