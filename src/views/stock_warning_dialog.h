// The negative-stock alert (placeholder until the real dialog lands): shows its texts as given and
// runs modally through the dialog seam.
#pragma once
#include "views/dialogs.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace orva::views {

class StockWarningDialog : public QDialog {
    Q_OBJECT
public:
    // Labels go top to bottom as message, product, stock, attempted quantity. An empty message
    // adds no label, while the attempted quantity is left out only when it is nullopt: an optional
    // that holds an empty string still adds a blank label.
    StockWarningDialog(const QString& product_name, const QString& available_stock_str,
                       const std::optional<QString>& attempted_qty_str = std::nullopt, const QString& message = {},
                       QWidget* parent = nullptr)
        : QDialog(parent) {
        setWindowTitle(QStringLiteral("Stock Warning"));
        auto* layout = new QVBoxLayout(this);
        if (!message.isEmpty()) layout->addWidget(new QLabel(message, this));
        layout->addWidget(new QLabel(product_name, this));
        layout->addWidget(new QLabel(available_stock_str, this));
        if (attempted_qty_str) layout->addWidget(new QLabel(*attempted_qty_str, this));
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        // Accepting ends the modal run that show_alert starts.
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        layout->addWidget(ok);
    }

    static void show_alert(const QString& product_name, const QString& available_stock_str,
                           const std::optional<QString>& attempted_qty_str = std::nullopt, const QString& message = {},
                           QWidget* parent = nullptr) {
        // The dialog lives in this stack frame and is destroyed when the call returns, so no
        // pointer to it may be kept. The caller gets no result back.
        StockWarningDialog dialog(product_name, available_stock_str, attempted_qty_str, message, parent);
        dialogs::exec(&dialog);
    }
};

}  // namespace orva::views
