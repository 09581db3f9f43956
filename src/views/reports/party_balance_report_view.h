// "Customer Balance Report" / "Vendor Balance Report": every customer's or supplier's opening,
// movements and closing over a period, narrowed by a search text and by balance without reading
// again, with its workbook export. One class serves both; the party-type combo switches it.
#pragma once
#include "core/reports/party_reports.h"
#include "views/widgets/report_frame.h"

#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace orva::views {

class PartyBalanceReportView : public ReportFrame {
    Q_OBJECT
public:
    explicit PartyBalanceReportView(QWidget* parent = nullptr);

    // Adopts the company when one is given, then computes and draws.
    void load_report(std::optional<qint64> company_id = std::nullopt);
    void export_excel() override;
    // Export by the module of the party type shown; the party-type combo only for a user who may
    // view both reports.
    void apply_permissions() override;

    QLabel* title_lbl = nullptr;
    QComboBox* party_type_combo = nullptr;
    QDateEdit* from_date = nullptr;
    QDateEdit* to_date = nullptr;
    QLineEdit* search_input = nullptr;
    QComboBox* show_combo = nullptr;
    QPushButton* export_btn = nullptr;
    QLabel* status_label = nullptr;

    reports::PartyType party_type() const { return party_type_; }
    const std::vector<reports::PartyBalanceRow>& rows() const { return rows_; }
    // The rows that pass the search text and "Show", in order.
    std::vector<reports::PartyBalanceRow> visible() const;

protected:
    void load() override { load_report(); }

private:
    void _update_headers();
    void _on_party_toggle();
    void _apply_filter();
    void _render_table(const std::vector<reports::PartyBalanceRow>& rows);
    QString module_for_type() const;

    reports::PartyType party_type_ = reports::PartyType::Customer;
    std::vector<reports::PartyBalanceRow> rows_;
    reports::Period computed_;  // the period the rows were computed for
    bool user_given_ = false;
};

}  // namespace orva::views
