// The payments and receipts list (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class PaymentsView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit PaymentsView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Payments & Receipts"), parent) {}
    void load_payments(qint64 company_id) { adopt(company_id); note("load_payments", {company_id}); }
signals:
    void add_clicked(const QString& voucher_type);
    void edit_clicked(qint64 payment_id);
    void print_clicked(qint64 payment_id);
};

}  // namespace orva::views
