// The cloud-drive backup page (placeholder until the real page lands): the calls the workspace makes and the
// signals it routes; every call is a no-op that only keeps what it is given.
#pragma once
#include "views/shell/placeholder_page.h"

namespace orva::views {

class BackupView : public PlaceholderPage {
    Q_OBJECT
public:
    explicit BackupView(QWidget* parent = nullptr) : PlaceholderPage(QStringLiteral("Google Drive Backup"), parent) {}
    void load_settings() { note("load_settings"); }
};

}  // namespace orva::views
