// The cash and bank accounts page (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class CashBanksView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit CashBanksView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Cash & Bank"), parent) {}
    void load_accounts(qint64 company_id) { adopt(company_id); note("load_accounts", {company_id}); }
};

}  // namespace orva::views
