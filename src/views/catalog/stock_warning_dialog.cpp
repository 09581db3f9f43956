/*
 * Builds a modal alert from texts that arrive ready to show, and runs it until the user closes it.
 * Each show_alert ends in one that creates the dialog on the stack; the constructor then stacks
 * the header, the stock card and the OK button in one vertical layout. The build methods append to
 * that layout, so their call order is the order on screen, and they fill the public label and
 * button pointers as they go. Nothing is calculated or compared here: quantities are plain
 * strings, shown as given.
 */
#include "views/catalog/stock_warning_dialog.h"

#include "views/shell/dialogs.h"
#include "views/shell/icons.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orva::views {
namespace {

// Every styled_label starts with this font, so a label's own style gives just its size, weight and
// colour.
const QString FONT = QStringLiteral("font-family: 'Segoe UI', system-ui, -apple-system, sans-serif;");

// The one maker of text labels here. Both placeholders are filled in a single arg call, so a
// percent sign inside the style text is not taken for a placeholder. The parent owns the returned
// label.
QLabel* styled_label(const QString& text, const QString& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Product names and messages come from outside; as plain text, a name such as "<b>X</b>"
    // appears letter for letter and is not rendered as markup.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel { %1 %2 border: none; background: transparent; }").arg(FONT, style));
    return label;
}

}  // namespace

StockWarningDialog::StockWarningDialog(const QString& product_name, const QString& available_stock_str,
                                       const std::optional<QString>& attempted_qty_str, const QString& message,
                                       QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Stock Validation Alert"));
    setMinimumWidth(500);
    setObjectName(QStringLiteral("stock_warning_dialog"));
    // The selector names this dialog alone; a rule without it would cascade to the child widgets
    // as well.
    setStyleSheet(QStringLiteral("QDialog#stock_warning_dialog { background-color: #ffffff; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    build_header(layout, message);
    build_stock_card(layout, product_name, available_stock_str, attempted_qty_str);
    build_ok_button(layout);
}

// The warning icon beside the title and the message.
void StockWarningDialog::build_header(QVBoxLayout* layout, const QString& message) {
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setPixmap(fa_icon(QStringLiteral("fa5s.exclamation-triangle"), QColor(0xd9, 0x77, 0x06)).pixmap(40, 40));
    // The fixed size keeps the icon's column 40 pixels wide even if the pixmap comes out smaller.
    icon->setFixedSize(40, 40);
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(2);
    title_label = styled_label(QStringLiteral("Stock Warning"),
                               QStringLiteral("font-size: 18px; font-weight: bold; color: #0f172a;"), this);
    message_label =
        styled_label(stock_alert::shown_message(message), QStringLiteral("font-size: 12px; color: #64748b;"), this);
    // A long message grows downwards in several lines and does not widen the dialog.
    message_label->setWordWrap(true);
    heading->addWidget(title_label);
    heading->addWidget(message_label);
    // Stretch 1 gives the text column the width left over beside the icon.
    header->addLayout(heading, 1);
    header->addStretch();
    layout->addLayout(header);
}

// The product over the stock it has and, when one was given, the quantity asked for.
void StockWarningDialog::build_stock_card(QVBoxLayout* layout, const QString& product_name,
                                          const QString& available_stock_str,
                                          const std::optional<QString>& attempted_qty_str) {
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("stock_card"));
    // QLabel is itself a QFrame, so without the object name the border and background would be
    // drawn around the labels in the card too.
    card->setStyleSheet(QStringLiteral(
        "QFrame#stock_card { background-color: #f8fafc; border: 1px solid #e2e8f0; border-radius: 8px; }"));
    auto* card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(16, 16, 16, 16);
    card_layout->setSpacing(12);
    product_label =
        styled_label(product_name, QStringLiteral("font-size: 14px; font-weight: bold; color: #1e293b;"), card);
    card_layout->addWidget(product_label);
    auto* divider = new QFrame(card);
    // The divider is a plain frame one pixel high whose background colour makes the line.
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background-color: #cbd5e1; border: none;"));
    card_layout->addWidget(divider);

    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    const QString caption_style = QStringLiteral("font-size: 12px; color: #475569; font-weight: 500;");
    grid->addWidget(styled_label(QStringLiteral("Available Stock:"), caption_style, card), 0, 0);
    available_label =
        styled_label(available_stock_str, QStringLiteral("font-size: 13px; color: #0f172a; font-weight: 600;"), card);
    grid->addWidget(available_label, 0, 1);
    // A missing quantity and an empty one are treated alike: the second row is left out and
    // attempted_label stays null. With "8" given, the caption and a red 8 go to row 1 under the
    // available stock.
    if (attempted_qty_str && !attempted_qty_str->isEmpty()) {
        grid->addWidget(styled_label(QStringLiteral("Attempted to Bill:"), caption_style, card), 1, 0);
        attempted_label = styled_label(*attempted_qty_str,
                                       QStringLiteral("font-size: 13px; color: #dc2626; font-weight: 600;"), card);
        grid->addWidget(attempted_label, 1, 1);
    }
    // The value column takes the spare width, which keeps the captions close to their values.
    grid->setColumnStretch(1, 1);
    card_layout->addLayout(grid);
    layout->addWidget(card);
}

// OK is the dialog's one button; the stretch before it pushes it to the right edge.
void StockWarningDialog::build_ok_button(QVBoxLayout* layout) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_btn = new QPushButton(QStringLiteral("OK"), this);
    ok_btn->setObjectName(QStringLiteral("stock_ok_btn"));
    ok_btn->setStyleSheet(QStringLiteral(
        "QPushButton#stock_ok_btn { background-color: #2563eb; color: white; font-size: 13px; font-weight: 600;"
        " border: none; border-radius: 6px; padding: 8px 24px; }"
        "QPushButton#stock_ok_btn:hover { background-color: #1d4ed8; }"
        "QPushButton#stock_ok_btn:pressed { background-color: #1e40af; }"));
    // Being the default button, it also answers the Enter key.
    ok_btn->setDefault(true);
    connect(ok_btn, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok_btn);
    layout->addLayout(buttons);
}

// Returns after the dialog is closed. The dialog and its labels are destroyed on return, so no
// pointer to them may be kept.
void StockWarningDialog::show_alert(const QString& product_name, const QString& available_stock_str,
                                    const std::optional<QString>& attempted_qty_str, const QString& message,
                                    QWidget* parent) {
    StockWarningDialog dialog(product_name, available_stock_str, attempted_qty_str, message, parent);
    dialogs::exec(&dialog);
}

// Unpacks prepared texts into the overload above; an empty attempted value passes through and
// leaves its row out.
void StockWarningDialog::show_alert(const stock_alert::Texts& texts, QWidget* parent) {
    show_alert(texts.product, texts.available, texts.attempted, texts.message, parent);
}

}  // namespace orva::views
