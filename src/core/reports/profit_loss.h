// The profit and loss statement of a period from document values before tax: sales and purchases
// after their manual discounts, returns by the party each note names, expenses by head; the rows of
// its table and the sheet of its export. Throws database::DbError when the file cannot be read.
#pragma once
#include "core/reports/report_frame.h"

#include <QString>
#include <optional>
#include <vector>

namespace orva::reports {

struct ExpenseHead {
    QString name;
    double amount = 0.0;
};

struct ProfitLoss {
    double gross_sales = 0.0;       // subtotal less manual discount of the invoices
    double sales_returns = 0.0;     // customers' credit notes less their debit notes, before tax
    double gross_purchases = 0.0;   // subtotal less manual discount of the purchase invoices
    double purchase_returns = 0.0;  // suppliers' debit notes less their credit notes, before tax
    std::vector<ExpenseHead> heads;  // by name in code order; a nameless expense under GENERAL_HEAD

    double net_sales() const { return gross_sales - sales_returns; }
    double net_purchases() const { return gross_purchases - purchase_returns; }
    double gross_profit() const { return net_sales() - net_purchases(); }
    double total_expenses() const;
    double net_profit() const { return gross_profit() - total_expenses(); }
};

inline const QString GENERAL_HEAD = QStringLiteral("General & Administrative");

ProfitLoss profit_loss(qint64 company_id, const Period& period);

// The statement's money text: "0.00" for zero; on a total row a negative amount in parentheses.
QString pl_fmt(double value);

struct PlRow {
    enum class Style { Plain, Header, Total };
    QString text;           // indented by two blanks per level
    std::optional<double> amount;
    Style style = Style::Plain;
    QString amount_text() const;  // empty without an amount
};
std::vector<PlRow> pl_rows(const ProfitLoss& pl);

// "#166534" for a profit or nil, "#991b1b" for a loss.
QString profit_color(double net_profit);

// The one sheet of the export, from the rows as the table shows them.
ReportSheet profit_loss_sheet(const std::vector<PlRow>& rows, const Period& period);

}  // namespace orva::reports
