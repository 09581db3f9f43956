// The fund transfer list (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class FundTransfersView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit FundTransfersView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Fund Transfers"), parent) {}
    void load_transfers(qint64 company_id) { adopt(company_id); note("load_transfers", {company_id}); }
signals:
    void add_clicked();
    void edit_clicked(qint64 ft_id);
    void print_clicked(qint64 ft_id);
};

}  // namespace orva::views
