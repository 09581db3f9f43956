// The frame of every document preview page: Back, Print, Save PDF and the paper size above a scroll
// area holding a PaginatedPreview, printing through the print dialog and writing PDF files. The
// toolbar, the PDF file dialog and the print and PDF runs with their checks stand apart from the frame, so a
// page that paints its own document can use them without the paged preview.
#pragma once
#include <QPageLayout>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QPrinter;
class QPushButton;
class QScrollArea;
class QTextDocument;

namespace orva::views {

class PaginatedPreview;

// "< Back", "Print", "Save PDF", a stretch, "Paper Size:" and the A4/A5 box (A4 current).
struct PrintToolbar {
    QHBoxLayout* layout = nullptr;
    QPushButton* back_btn = nullptr;
    QPushButton* print_btn = nullptr;
    QPushButton* pdf_btn = nullptr;
    QComboBox* paper_combo = nullptr;
};
PrintToolbar make_print_toolbar(QWidget* parent);

// A4 or A5 portrait with 2 mm margins on every side.
QPageLayout print_page_layout(const QString& paper);

// The "Save as PDF" dialog proposing "<number>.pdf", the number made safe for a file name; empty when
// the user chose nothing.
QString ask_pdf_path(QWidget* parent, const QString& document_number);

// Paints onto a PDF at `path` through `paint` (false when painting could not start) and then says so:
// "Saved" with the path only when painting ran to its end and the file holds what was written,
// otherwise "The PDF could not be saved.". True when saved.
bool write_pdf(QWidget* parent, const QString& path, const QString& paper, const std::function<bool(QPrinter*)>& paint);

// Shows the print dialog for the paper; when accepted paints, and says "The document could not be
// printed." when painting fails. Cancelling says nothing. True when printed.
bool print_with_dialog(QWidget* parent, const QString& paper, const std::function<bool(QPrinter*)>& paint);

// Paints the header (none or empty: body alone) at the top of every page and the body's pages under
// it, with the preview's page breaks, scaled to the printable width. The given documents are cloned,
// never changed. False when the device could not be painted on.
bool paint_paged(QPrinter* printer, const QTextDocument* header, const QTextDocument* body);

class PrintPreviewFrame : public QWidget {
    Q_OBJECT
public:
    // `start_name` is the PDF name proposed before a document is loaded; `space` the room around the preview.
    PrintPreviewFrame(const QString& start_name, int space, QWidget* parent = nullptr);

    PaginatedPreview* preview = nullptr;
    PrintToolbar toolbar;
    QScrollArea* scroll_area = nullptr;
    std::optional<qint64> company_id;

    // The number the proposed PDF name is made of (the start name until a document is loaded).
    QString document_number() const { return document_number_; }
    QString paper_size() const;

    void on_paper_size_changed(const QString& text);
    void print_document();
    void save_as_pdf();
    bool _paint_to_device(QPrinter* printer);

signals:
    void cancelled();

protected:
    // Keeps a company handed to a load; the one in force (none when never given).
    std::optional<qint64> adopt_company(std::optional<qint64> company);
    // A one-line message in place of the document (no header); the proposed name stays.
    void show_message(const QString& text, const QString& colour);
    // Runs `read`, the reading of the document for its print. A database error leaves its detail on the
    // console ("Reading the <what> for its print failed:"), shows `unreadable` in red and gives false.
    bool read_for_print(const char* what, const QString& unreadable, const std::function<void()>& read);
    void set_document_number(const QString& number) { document_number_ = number; }

private:
    QString document_number_;
};

}  // namespace orva::views
