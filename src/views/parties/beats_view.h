// The beat master (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class BeatsView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit BeatsView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Beats"), parent) {}
    void load_beats(qint64 company_id) { adopt(company_id); note("load_beats", {company_id}); }
};

}  // namespace orva::views
