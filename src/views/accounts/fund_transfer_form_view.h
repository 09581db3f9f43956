// The fund transfer form (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class FundTransferFormView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit FundTransferFormView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Fund Transfer"), parent) {}
    void load_transfer(std::optional<qint64> record_id, qint64 company_id) {
        adopt(company_id);
        note("load_transfer", {arg(record_id), company_id});
    }
signals:
    void save_success();
    void cancelled();
};

}  // namespace orva::views
