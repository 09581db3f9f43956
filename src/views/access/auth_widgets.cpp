#include "views/access/auth_widgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orva::views::auth_widgets {

QString beside_program(const QString& file_name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(file_name);
}

QLabel* logo(int size, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("background: transparent;"));
    const QPixmap pix(beside_program(QStringLiteral("icon.png")));
    if (!pix.isNull()) l->setPixmap(pix.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return l;
}

QLabel* label(const QString& text, const char* object_name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(object_name));
    return l;
}

QVBoxLayout* centred_card(QWidget* page, int width, int left, int top, int right, int bottom, int spacing,
                          QFrame** card_out) {
    // The card keeps its natural height at any window size: where the window is lower, the page scrolls.
    auto* page_layout = new QVBoxLayout(page);
    page_layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    page_layout->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* card = new QFrame(content);
    card->setObjectName(QStringLiteral("auth_card"));
    card->setFixedWidth(width);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(spacing);
    // Centred by stretches rather than by alignment: a row hands the card its own width, so a wrapped
    // error line is measured at the card's width and the scroll area makes room for it.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(card);
    row->addStretch();
    auto* outer = new QVBoxLayout(content);
    outer->addStretch();
    outer->addLayout(row);
    outer->addStretch();
    if (card_out) *card_out = card;
    return layout;
}

}  // namespace orva::views::auth_widgets
