// The note-by-amount form (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class CreditNoteAmountFormView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit CreditNoteAmountFormView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Note by Amount"), parent) {}
    void load_note(std::optional<qint64> record_id, const QString& voucher_type, qint64 company_id) {
        adopt(company_id);
        note("load_note", {arg(record_id), voucher_type, company_id});
    }
signals:
    void save_success();
    void cancelled();
};

}  // namespace orva::views
