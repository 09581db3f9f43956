// "Customer Ledger" / "Supplier Ledger": one party's statement over a period with an opening row,
// its vouchers with a running balance and a closing row, four figures and its workbook export.
// One class serves both; the party-type combo switches it.
#pragma once
#include "core/reports/party_reports.h"
#include "views/widgets/report_frame.h"

#include <QMap>
#include <optional>

class QComboBox;
class QDateEdit;

namespace orva::views {

class PartyLedgerView : public ReportFrame {
    Q_OBJECT
public:
    explicit PartyLedgerView(QWidget* parent = nullptr);

    // Stores the company and refills the party list keeping the chosen party; a statement of
    // another company is cleared.
    void set_company_id(qint64 company_id);
    // Computes and draws the chosen party's statement.
    void load_report(std::optional<qint64> company_id = std::nullopt);
    void export_excel() override;
    void apply_permissions() override;

    QLabel* title_lbl = nullptr;
    QComboBox* party_type_combo = nullptr;
    QComboBox* party_combo = nullptr;
    QDateEdit* from_date = nullptr;
    QDateEdit* to_date = nullptr;
    QPushButton* export_btn = nullptr;
    QLabel* lbl_opening = nullptr;
    QLabel* lbl_total_dr = nullptr;
    QLabel* lbl_total_cr = nullptr;
    QLabel* lbl_closing = nullptr;
    QLabel* status_label = nullptr;

    reports::PartyType party_type() const { return party_type_; }
    const std::optional<reports::PartyStatement>& statement() const { return statement_; }

protected:
    void load() override { load_report(); }

private:
    void _on_party_toggle();
    void _load_parties(bool reset = false);
    void _render_table();
    void forget();
    QString module_for_type() const;

    reports::PartyType party_type_ = reports::PartyType::Customer;
    QMap<qint64, QString> _parties;
    std::optional<reports::PartyStatement> statement_;
    reports::Period computed_;
    bool user_given_ = false;
};

}  // namespace orva::views
