// Fetching an invoice a supplier has shared over the partner network: the supplier and number, the
// preview, and the hand-over of the fetched invoice to whoever imports it. The dialog writes nothing.
#pragma once
#include "core/cloud/firebase_service.h"

#include <QDialog>
#include <QVariantMap>
#include <optional>

class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orva::views {

class DownloadInvoiceDialog : public QDialog {
    Q_OBJECT
public:
    explicit DownloadInvoiceDialog(qint64 company_id = 1, QWidget* parent = nullptr);

    // For the receiver of invoice_ready, while it runs: the import failed (or the user declined it),
    // so the dialog stays open and shows `error` on its status line (nothing for an empty text).
    void refuse_import(const QString& error);

    qint64 company_id = 1;
    QComboBox* supplier_combo = nullptr;
    QLabel* badge_label = nullptr;
    QLineEdit* invoice_input = nullptr;
    QPushButton* fetch_btn = nullptr;
    QLabel* status_label = nullptr;
    QFrame* preview_card = nullptr;
    QLabel* info_label = nullptr;
    QTableWidget* items_table = nullptr;
    QLabel* expiry_label = nullptr;
    QPushButton* cancel_btn = nullptr;
    QPushButton* import_btn = nullptr;

signals:
    // Emitted on Import with "header", "items" and "supplier_id"; the dialog then closes as accepted
    // unless the receiver called refuse_import().
    void invoice_ready(const QVariantMap& data);

public slots:
    void _on_supplier_changed();
    void _fetch();
    void _import();

private:
    QFrame* build_lookup_card();
    QFrame* build_preview_card();
    QHBoxLayout* build_buttons();
    void list_connected_suppliers();
    void connect_controls();
    enum class Level { Info, Success, Warning, Error };
    void set_status(const QString& text, Level level);
    void drop_result();
    void show_preview(const firebase::SharedInvoice& invoice);

    std::optional<qint64> supplier_id_;
    QString code_;  // the selected supplier's partner code; empty when it has none
    std::optional<firebase::SharedInvoice> result_;
    bool refused_ = false;
};

// The purchase invoice import of one hand-over of `dialog`, run inside its invoice_ready: asks about
// a document that names no addressee, shows the success box, or keeps the dialog open with the
// reason. True when the invoice was imported.
bool import_shared_into_purchases(DownloadInvoiceDialog* dialog, const QVariantMap& data,
                                  const std::optional<orva::User>& user);

}  // namespace orva::views
