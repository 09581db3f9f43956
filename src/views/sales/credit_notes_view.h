// The credit and debit note list (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class CreditNotesView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit CreditNotesView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Credit & Debit Notes"), parent) {}
    void load_notes(qint64 company_id) { adopt(company_id); note("load_notes", {company_id}); }
signals:
    void add_clicked(const QString& voucher_type, const QString& note_type);
    void edit_clicked(qint64 cn_id);
    void print_clicked(qint64 cn_id);
};

}  // namespace orva::views
