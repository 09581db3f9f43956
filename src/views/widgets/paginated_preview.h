// The page area of every paged document preview: HTML shown as a column of paper pages on grey, with
// an optional header document drawn at the top of every page and a body that flows under it.
#pragma once
#include <QWidget>

class QPainter;
class QTextDocument;

namespace orva::views {

class PaginatedPreview : public QWidget {
    Q_OBJECT
public:
    explicit PaginatedPreview(QWidget* parent = nullptr);

    // Layout is done on one logical A4 page at 96 px per inch; the on-screen size only scales it.
    static constexpr int logical_width = 794;
    static constexpr int logical_height = 1123;
    static constexpr int header_page_height = 100000;  // tall enough that a header never breaks
    static constexpr int min_body_height = 100;

    // On-screen page size; the layout and its page breaks stay those of the logical page.
    void setPageDimensions(int w, int h);
    // Header on every page and a body under it.
    void setContent(const QString& header_html, const QString& body_html);
    // Body alone (also one-line messages): removes any header.
    void setHtml(const QString& html);

    QTextDocument* document() const { return _body_doc; }
    QTextDocument* headerDocument() const { return _header_doc; }
    double headerHeight() const { return _header_h; }
    int pageCount() const;
    double bodyPageHeight() const;
    double scale() const { return _scale; }

    // The laid-out height of a document set to a page of the header height.
    static double content_height(QTextDocument* doc);
    // Prepares a document for this layout: no document margin, words kept whole.
    static void prepare(QTextDocument* doc);
    // Draws logical page `page` at the painter's origin: the header (none when its height is 0), then
    // the page's slice of the body under it. The screen and the printer draw pages through this alone.
    static void draw_page(QPainter* painter, QTextDocument* header, double header_h, QTextDocument* body,
                          double body_page_h, int page);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _relayout();
    void set_body(const QString& html);

    QTextDocument* _header_doc;
    QTextDocument* _body_doc;
    double _scale = 1.0;
    int _page_w = logical_width;
    int _page_h = logical_height;
    int _gap = 24;
    int _pad = 30;
    double _header_h = 0;
};

}  // namespace orva::views
