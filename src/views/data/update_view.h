// The software update page (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class UpdateView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit UpdateView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Software Update"), parent) {}
    void check_on_startup() { note("check_on_startup"); }
};

}  // namespace orva::views
