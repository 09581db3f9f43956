// The sales territory masters as one family: the page that lists a level (zones, areas or beats) in
// name order with the names they refer to, and the dialog that adds or edits one record of a level.
#pragma once
#include "core/parties/territory.h"
#include "views/widgets/master_list_page.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace orva::views {

class TerritoryDialog : public QDialog {
    Q_OBJECT
public:
    QLineEdit* name_input = nullptr;
    QComboBox* parent_combo = nullptr;  // the zone of an area, the area of a beat
    QLineEdit* zone_input = nullptr;    // a beat's zone, filled from its area
    QLabel* error_label = nullptr;
    QPushButton* save_btn = nullptr;
    QPushButton* cancel_btn = nullptr;

    void save_data();
    // The identifier of the chosen parent: the item whose text the combo box shows, none for the first.
    Id chosen_parent() const;

protected:
    TerritoryDialog(territory::Level level, std::optional<qint64> id, qint64 company_id, QWidget* parent,
                    const std::optional<User>& user);

private:
    void load_data();
    void _on_area_changed();

    territory::Level level_;
    std::optional<qint64> id_;
    qint64 company_id_;
    std::optional<User> user_;
};

class ZoneDialog : public TerritoryDialog {
    Q_OBJECT
public:
    ZoneDialog(std::optional<qint64> zone_id = std::nullopt, qint64 company_id = 1, QWidget* parent = nullptr,
               const std::optional<User>& user = std::nullopt)
        : TerritoryDialog(territory::Level::Zone, zone_id, company_id, parent, user) {}
};

class AreaDialog : public TerritoryDialog {
    Q_OBJECT
public:
    AreaDialog(std::optional<qint64> area_id = std::nullopt, qint64 company_id = 1, QWidget* parent = nullptr,
               const std::optional<User>& user = std::nullopt)
        : TerritoryDialog(territory::Level::Area, area_id, company_id, parent, user) {}
};

class BeatDialog : public TerritoryDialog {
    Q_OBJECT
public:
    BeatDialog(std::optional<qint64> beat_id = std::nullopt, qint64 company_id = 1, QWidget* parent = nullptr,
               const std::optional<User>& user = std::nullopt)
        : TerritoryDialog(territory::Level::Beat, beat_id, company_id, parent, user) {}
};

class TerritoryPage : public MasterListPage {
    Q_OBJECT
protected:
    TerritoryPage(territory::Level level, QWidget* parent);

    std::vector<Row> fetch_rows(qint64 company_id, const QString& search) override;
    QDialog* make_dialog(std::optional<qint64> id) override;
    bool delete_record(qint64 id) override;
    void announce_change() override {}

private:
    territory::Level level_;
    // The company's records as last read: a change of the search text filters them without reading
    // the file again; every load reads them anew.
    std::vector<territory::Entry> cache_;
    qint64 cached_company_ = -1;
    QString cached_search_;
};

}  // namespace orva::views
