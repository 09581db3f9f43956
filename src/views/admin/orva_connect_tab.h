// The "Orva Connect" tab: the company's registration in the cloud company directory (its code and
// registration id) and the update of its profile there, each call on its own worker thread.
#pragma once
#include "views/admin/settings_tab.h"

#include <QVariant>
#include <vector>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace orva {
class _CloudWorker;
}

namespace orva::views {

class OrvaConnectTab : public SettingsTab {
    Q_OBJECT
public:
    explicit OrvaConnectTab(QWidget* parent = nullptr);
    ~OrvaConnectTab() override;
    void load(std::optional<qint64> company_id = std::nullopt) override;
    void register_company();
    void update_cloud();

    QLineEdit* code_line = nullptr;
    QLineEdit* registration_line = nullptr;
    QToolButton* copy_code_btn = nullptr;
    QToolButton* copy_registration_btn = nullptr;
    QPushButton* register_btn = nullptr;
    QPushButton* update_btn = nullptr;
    bool busy() const { return registering_ || updating_; }

protected:
    void gate(bool can_edit, bool can_upload) override;

private:
    void on_registered(qint64 company, bool ok, const QVariant& result, const QString& error);
    void on_updated(bool ok, const QString& error);
    void show_registered(bool registered);
    void start(_CloudWorker* worker);
    void release(_CloudWorker* worker);

    bool registering_ = false;
    bool updating_ = false;
    std::vector<_CloudWorker*> workers_;
};

}  // namespace orva::views
