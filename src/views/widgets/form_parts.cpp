#include "views/widgets/form_parts.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orva::views {

QVBoxLayout* scrolled_body(QWidget* page, int margin_x, int margin_y, int spacing) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(margin_x, margin_y, margin_x, margin_y);
    body->setSpacing(spacing);
    return body;
}

QFrame* form_card(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(QStringLiteral("card"));
    return f;
}

}  // namespace orva::views
