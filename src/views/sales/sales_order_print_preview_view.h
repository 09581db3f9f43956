// The sales order preview (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class SalesOrderPrintPreviewView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit SalesOrderPrintPreviewView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Sales Order Preview"), parent) {}
    void load_so(std::optional<qint64> record_id, qint64 company_id) {
        adopt(company_id);
        note("load_so", {arg(record_id), company_id});
    }
signals:
    void cancelled();
};

}  // namespace orva::views
