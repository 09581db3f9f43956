#include "views/access/auth_widgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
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
    auto* outer = new QVBoxLayout(page);
    outer->setAlignment(Qt::AlignCenter);
    auto* card = new QFrame(page);
    card->setObjectName(QStringLiteral("auth_card"));
    card->setFixedWidth(width);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(spacing);
    outer->addWidget(card, 0, Qt::AlignCenter);
    if (card_out) *card_out = card;
    return layout;
}

}  // namespace orva::views::auth_widgets
