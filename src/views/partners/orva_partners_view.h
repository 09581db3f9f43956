// The partner network page (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class OrvaPartnersView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit OrvaPartnersView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Orva Partners Network"), parent) {}
    void refresh_partners() { note("refresh_partners"); }
};

}  // namespace orva::views
