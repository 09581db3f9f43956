// The Add/Edit Customer page: the party form with the customer's type and, while the beat route is
// on, its beat with the beat's area and zone.
#pragma once
#include "views/parties/party_form_page.h"

#include <QHash>

namespace orva::views {

class CustomerFormView : public PartyFormPage {
    Q_OBJECT
public:
    explicit CustomerFormView(QWidget* parent = nullptr);

    // Prepares the page for a new customer (no id) or the company's stored one; the company stays
    // when none is given.
    void load_customer(std::optional<qint64> customer_id, std::optional<qint64> company_id = std::nullopt);
    // Shows or hides the beat row; saves store a beat only while it is on.
    void set_beat_route_enabled(bool enabled);
    bool beat_route_enabled() const { return beat_route_enabled_; }
    void save_customer();
    void clear_form();

    QComboBox* type_combo = nullptr;
    QLabel* beat_caption = nullptr;
    QWidget* beat_row = nullptr;
    QComboBox* beat_combo = nullptr;
    QLineEdit* area_input = nullptr;
    QLineEdit* zone_input = nullptr;

private:
    void fill_lists();
    void on_beat_changed();

    bool beat_route_enabled_ = false;
    QHash<qint64, std::pair<QString, QString>> beat_places_;
};

}  // namespace orva::views
