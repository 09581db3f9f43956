/*
 * Lays HTML out on logical pages 794 units wide and paints them as scaled sheets of paper. A
 * header is measured first, because its height decides how much of each page is left for the body.
 * _relayout() then turns the page count into the widget's size, and paintEvent() draws the exposed
 * sheets through draw_page(), which uses nothing of the widget and so can paint on other devices
 * too.
 */
#include "views/widgets/paginated_preview.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace orva::views {

PaginatedPreview::PaginatedPreview(QWidget* parent)
    : QWidget(parent), _header_doc(new QTextDocument(this)), _body_doc(new QTextDocument(this)) {
    prepare(_header_doc);
    prepare(_body_doc);
}

void PaginatedPreview::prepare(QTextDocument* doc) {
    // Each setter lays the whole document out again, so only what differs is set.
    if (doc->documentMargin() != 0) doc->setDocumentMargin(0);
    // Without WordWrap the text engine breaks words anywhere once a cell runs out of room.
    QTextOption option = doc->defaultTextOption();
    if (option.wrapMode() != QTextOption::WordWrap) {
        option.setWrapMode(QTextOption::WordWrap);
        doc->setDefaultTextOption(option);
    }
}

double PaginatedPreview::content_height(QTextDocument* doc) {
    // With a page size set the document reports whole pages; the frame's own box is what the
    // content takes up.
    return doc->documentLayout()->frameBoundingRect(doc->rootFrame()).height();
}

void PaginatedPreview::draw_page(QPainter* p, QTextDocument* header, double header_h, QTextDocument* body,
                                 double body_page_h, int page) {
    p->save();
    if (header && header_h > 0) {
        // This inner save ends the header's clip at its restore; without it the body's clip would
        // be intersected with the header strip.
        p->save();
        p->setClipRect(QRectF(0, 0, logical_width, header_h));
        header->drawContents(p, QRectF(0, 0, logical_width, header_h));
        p->restore();
    }
    p->translate(0, header_h);
    p->setClipRect(QRectF(0, 0, logical_width, body_page_h), Qt::IntersectClip);
    // The clip is already set and stays put while the body slides up under it: with a body page of
    // 1000, page 2 moves up by 2000, so the slice starting at y 2000 lands right below the header.
    p->translate(0, -page * body_page_h);
    body->drawContents(p, QRectF(0, page * body_page_h, logical_width, body_page_h));
    p->restore();
}

void PaginatedPreview::setPageDimensions(int w, int h) {
    _page_w = w;
    _page_h = h;
    // Width alone sets the scale, so `h` has to keep the page's proportions: 560 by 794 gives
    // about 0.705, which makes 1123 logical units about 792 pixels.
    _scale = double(w) / logical_width;
    _relayout();
}

// Page size, margin and wrapping are set before the content, so the text is laid out once.
void PaginatedPreview::setContent(const QString& header_html, const QString& body_html) {
    _header_doc->clear();
    prepare(_header_doc);
    _header_doc->setPageSize(QSizeF(logical_width, header_page_height));
    _header_doc->setHtml(header_html);
    // Must be known before set_body(), which sizes the body's pages from it.
    _header_h = content_height(_header_doc);
    set_body(body_html);
}

void PaginatedPreview::setHtml(const QString& html) {
    _header_doc->clear();
    _header_h = 0;
    set_body(html);
}

void PaginatedPreview::set_body(const QString& html) {
    _body_doc->clear();
    prepare(_body_doc);
    _body_doc->setPageSize(QSizeF(logical_width, bodyPageHeight()));
    _body_doc->setHtml(html);
    _relayout();
}

// A header of 123 leaves 1000 for the body; one of 1100 would leave 23, so the minimum of 100
// applies.
double PaginatedPreview::bodyPageHeight() const { return std::max<double>(min_body_height, logical_height - _header_h); }

int PaginatedPreview::pageCount() const { return std::max(1, _body_doc->pageCount()); }

void PaginatedPreview::_relayout() {
    const QSizeF page(logical_width, bodyPageHeight());
    if (_body_doc->pageSize() != page) _body_doc->setPageSize(page);
    const int n = pageCount();
    // Three pages at the default size need 2 * 30 + 3 * 1123 + 2 * 24 = 3477 pixels.
    setMinimumHeight(int(2 * _pad + n * _page_h + std::max(0, n - 1) * _gap));
    setFixedWidth(_page_w + 2 * _pad);
    update();
}

void PaginatedPreview::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect area = event->rect();
    p.fillRect(area, QColor(112, 112, 112));
    const int n = pageCount();
    const double body_h = bodyPageHeight();
    for (int page = 0; page < n; ++page) {
        const int x = _pad, y = _pad + page * (_page_h + _gap);
        // Skips sheets wholly outside the area being repainted, so scrolling a long document draws
        // only what shows.
        if (y + _page_h < area.top() || y > area.bottom()) continue;
        p.fillRect(QRect(x + 4, y + 4, _page_w, _page_h), QColor(80, 80, 80));
        p.fillRect(QRect(x, y, _page_w, _page_h), Qt::white);
        p.setPen(QPen(QColor(200, 200, 200), 1));
        p.drawRect(QRect(x, y, _page_w, _page_h));
        p.save();
        p.translate(x, y);
        p.scale(_scale, _scale);
        draw_page(&p, _header_doc, _header_h, _body_doc, body_h, page);
        p.restore();
    }
}

}  // namespace orva::views
