// The modal alert shown when an operation refuses to bill more of a product than is in stock. It shows
// the texts its caller prepared and only closes; the caller abandons its operation afterwards.
#pragma once
#include "core/stock/stock_alert.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orva::views {

class StockWarningDialog : public QDialog {
    Q_OBJECT
public:
    StockWarningDialog(const QString& product_name, const QString& available_stock_str,
                       const std::optional<QString>& attempted_qty_str = std::nullopt, const QString& message = {},
                       QWidget* parent = nullptr);

    // Builds the alert and runs it modally through the dialog seam.
    static void show_alert(const QString& product_name, const QString& available_stock_str,
                           const std::optional<QString>& attempted_qty_str = std::nullopt, const QString& message = {},
                           QWidget* parent = nullptr);
    static void show_alert(const stock_alert::Texts& texts, QWidget* parent = nullptr);

    QLabel* title_label = nullptr;
    QLabel* message_label = nullptr;
    QLabel* product_label = nullptr;
    QLabel* available_label = nullptr;
    // Null when no attempted quantity was given.
    QLabel* attempted_label = nullptr;
    QPushButton* ok_btn = nullptr;

private:
    void build_header(QVBoxLayout* layout, const QString& message);
    void build_stock_card(QVBoxLayout* layout, const QString& product_name, const QString& available_stock_str,
                          const std::optional<QString>& attempted_qty_str);
    void build_ok_button(QVBoxLayout* layout);
};

}  // namespace orva::views
