// The shared page of the voucher print documents: the print toolbar without a paper size, an A4 sheet
// on a grey backdrop holding a read-only rich-text browser, and printing and PDF output of what the
// browser shows, on A4 with 2 mm margins.
#pragma once
#include "core/accounts/voucher_print.h"

#include <QWidget>
#include <optional>

class QPrinter;
class QPushButton;
class QTextBrowser;

namespace orva::views {

class VoucherPrintPreview : public QWidget {
    Q_OBJECT
public:
    qint64 company_id = 1;
    std::optional<qint64> record_id;
    QString voucher_number;  // the stem of the proposed PDF name

    QPushButton* back_btn = nullptr;
    QPushButton* print_btn = nullptr;
    QPushButton* pdf_btn = nullptr;
    QTextBrowser* browser = nullptr;

    void print_document();
    void save_as_pdf();

signals:
    void cancelled();

protected:
    VoucherPrintPreview(const QString& start_name, QWidget* parent);
    // Adopts the company, remembers the record and shows the built document.
    void show_document(std::optional<qint64> id, std::optional<qint64> company,
                       accounts::VoucherDocument (*build)(std::optional<qint64>, qint64));

private:
    bool paint(QPrinter* printer);
};

}  // namespace orva::views
