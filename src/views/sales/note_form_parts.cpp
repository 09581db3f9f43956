/*
 * Wraps three core reads for the note forms so that an exception never reaches the page: it is
 * written to stderr and a fallback is used, namely an empty number, a box with just the blank
 * entry, or intra-state.
 */
#include "views/sales/note_form_parts.h"

#include "core/sales/credit_notes.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <cstdio>

namespace orva::views::note_form {

namespace cn = orva::credit_notes;

QString next_number(const QString& voucher_type, qint64 company_id) {
    try {
        return cn::next_cn_number(voucher_type, company_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error reading note numbers: %s\n", e.what());
        return {};
    }
}

void fill_parties(QComboBox* box, const QString& party_type, qint64 company_id) {
    std::vector<cn::Choice> parties;
    try {
        parties = cn::party_choices(party_type, company_id);
    } catch (const std::exception& e) {
        // The function goes on after a failed read, so the entries of the previous party type are
        // still cleared.
        std::fprintf(stderr, "Error reading parties: %s\n", e.what());
    }
    // The box stays silent throughout, so a caller must itself refresh whatever depends on the
    // chosen party.
    QSignalBlocker block(box);
    box->clear();
    box->addItem(QString(), QVariant());
    for (const auto& p : parties) box->addItem(p.text, qlonglong(p.id));
    box->setCurrentIndex(0);
}

bool is_intra_state(const QString& party_type, std::optional<qint64> party_id, qint64 company_id) {
    try {
        return cn::party_is_intra_state(party_type, party_id, company_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error reading the party's state: %s\n", e.what());
        return true;
    }
}

}  // namespace orva::views::note_form
