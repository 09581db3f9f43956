/*
 * Builds the terms page: a fixed-width card with a title, a read-only text browser and a button
 * that emits back_to_signup(). The constructor makes the widgets first and reads the document
 * last, because every outcome of the load, the text or an error message, is written into the
 * browser. The caller that owns the page decides where the button's signal leads.
 */
#include "views/shell/legal_view.h"

#include "views/access/auth_widgets.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace orva::views {

LegalView::LegalView(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(30, 45, 30, 45);
    outer->setSpacing(15);
    outer->setAlignment(Qt::AlignCenter);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("auth_card"));
    card->setFixedWidth(650);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->setSpacing(15);
    outer->addWidget(card, 0, Qt::AlignCenter);

    auto* title = auth_widgets::label(QStringLiteral("Terms & Privacy Policy"), "title_label", card);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    text_browser = new QTextBrowser(card);
    text_browser->setReadOnly(true);
    // Web links in the text go to the system's browser instead of replacing the page shown here.
    text_browser->setOpenExternalLinks(true);
    text_browser->setMinimumHeight(380);
    text_browser->setStyleSheet(QStringLiteral(
        "QTextBrowser { border: 1px solid #cbd5e1; border-radius: 4px; background-color: #f8fafc; color: #1e293b;"
        " padding: 15px; font-size: 13px; }"));
    layout->addWidget(text_browser);

    // "&&" shows one "&" (a single one would be a mnemonic).
    back_btn = new QPushButton(QStringLiteral("I Understand && Go Back"), card);
    back_btn->setObjectName(QStringLiteral("primary_btn"));
    back_btn->setCursor(Qt::PointingHandCursor);
    layout->addWidget(back_btn);
    connect(back_btn, &QPushButton::clicked, this, &LegalView::back_to_signup);

    load_document();
}

void LegalView::load_document() { load_document_from(auth_widgets::beside_program(QStringLiteral("terms_and_privacy.md"))); }

void LegalView::load_document_from(const QString& path) {
    QFile file(path);
    // Existence is tested apart from opening, so a missing file and an unreadable one get
    // different messages.
    if (!file.exists()) {
        text_browser->setHtml(QStringLiteral("<p style=\"color: red;\">Error: terms_and_privacy.md file not found.</p>"));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        text_browser->setHtml(QStringLiteral("<p style=\"color: red;\">Error: terms_and_privacy.md could not be read.</p>"));
        return;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Storing the result in a QString makes the decoding happen here; hasError() below has nothing
    // to report before that. A Latin-1 "é" (the single byte 0xE9) followed by a space, for
    // instance, is refused rather than shown as a replacement character.
    const QString text = utf8(file.readAll());
    if (utf8.hasError()) {
        text_browser->setHtml(
            QStringLiteral("<p style=\"color: red;\">Error: terms_and_privacy.md is not valid UTF-8 text.</p>"));
        return;
    }
    text_browser->setMarkdown(text);
}

}  // namespace orva::views
