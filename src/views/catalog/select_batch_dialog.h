// The modal batch picker of the document lines: lists a product's batches with their stock,
// warehouses, prices and dates, and hands the chosen entry back. It reads and writes nothing.
#pragma once
#include "core/stock/batchsystem.h"

#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace orva::views {

class SelectBatchDialog : public QDialog {
    Q_OBJECT
public:
    // The list is the caller's own and must outlive the dialog: the choice points into it.
    SelectBatchDialog(const QString& product_name, const std::vector<batchsystem::BatchListEntry>& batches,
                      QWidget* parent = nullptr);
    // A temporary list would be gone before the caller reads the choice.
    SelectBatchDialog(const QString& product_name, std::vector<batchsystem::BatchListEntry>&& batches,
                      QWidget* parent = nullptr) = delete;

    // The chosen element of the caller's list; null until a row is chosen, and after Cancel.
    const batchsystem::BatchListEntry* selected_batch = nullptr;

    QLabel* heading_label = nullptr;
    QTableWidget* table = nullptr;
    QPushButton* select_btn = nullptr;
    QPushButton* cancel_btn = nullptr;

private:
    void choose(int row);

    const std::vector<batchsystem::BatchListEntry>& batches_;
};

}  // namespace orva::views
