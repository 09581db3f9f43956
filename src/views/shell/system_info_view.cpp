/*
 * Builds a scrollable page with a header card and a hardware card, and fills the latter with one
 * label and value pair per row that system_info::device_rows() returns. The constructor lays out
 * the fixed frame once and ends by calling refresh(). The Refresh Status button runs the same slot
 * later, so first fill and update share one path. Between runs the only thing carried over is the
 * grid, which refresh() empties and fills again.
 */
#include "views/shell/system_info_view.h"

#include "core/common/system_info.h"
#include "views/shell/icons.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orva::views {

namespace {
// The #card selector keeps the border on the frame itself. QLabel derives from QFrame, so a plain
// QFrame rule would draw a box round each text inside the card too.
const QString WHITE_CARD = QStringLiteral("QFrame#card { background: white; border: 1px solid #c9cdd4; border-radius: 4px; }");
}

SystemInfoView::SystemInfoView(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width, which gives the word-wrapped values a width to
    // wrap at.
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("system_info_content"));
    // Selecting by object name stops the grey from spreading to the child widgets.
    content->setStyleSheet(QStringLiteral("QWidget#system_info_content { background: #f3f4f8; }"));
    auto* page = new QVBoxLayout(content);
    page->setContentsMargins(20, 20, 20, 20);
    page->setSpacing(15);

    auto* header = new QFrame(content);
    header->setObjectName(QStringLiteral("card"));
    header->setStyleSheet(WHITE_CARD);
    auto* header_row = new QHBoxLayout(header);
    header_row->setContentsMargins(15, 15, 15, 15);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("System Diagnostics & Specifications"), header);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #1c3a6b; border: none; background: transparent;"));
    titles->addWidget(title);
    auto* subtitle = new QLabel(QStringLiteral("Real-time hardware configuration, device identifiers, and system telemetry."), header);
    subtitle->setStyleSheet(QStringLiteral("font-size: 12px; color: #5a6070; border: none; background: transparent;"));
    titles->addWidget(subtitle);
    header_row->addLayout(titles);
    header_row->addStretch(1);
    auto* refresh_btn = new QPushButton(fa_icon(QStringLiteral("fa5s.sync-alt"), Qt::white), QStringLiteral("  Refresh Status"), header);
    refresh_btn->setObjectName(QStringLiteral("primary_btn"));
    refresh_btn->setIconSize(QSize(12, 12));
    refresh_btn->setStyleSheet(QStringLiteral(
        "QPushButton#primary_btn { background: #0057b8; color: white; font-weight: 600; padding: 6px 14px; border: none;"
        " border-radius: 3px; } QPushButton#primary_btn:hover { background: #0066d4; }"));
    connect(refresh_btn, &QPushButton::clicked, this, &SystemInfoView::refresh);
    header_row->addWidget(refresh_btn);
    page->addWidget(header);

    auto* hardware = new QFrame(content);
    hardware->setObjectName(QStringLiteral("card"));
    hardware->setStyleSheet(WHITE_CARD);
    auto* hardware_layout = new QVBoxLayout(hardware);
    hardware_layout->setContentsMargins(18, 18, 18, 18);
    hardware_layout->setSpacing(12);
    auto* hardware_title = new QLabel(QStringLiteral("Hardware & Operating System"), hardware);
    hardware_title->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold; color: #1a1f2e; padding-bottom: 5px;"
                                             " border: none; background: transparent;"));
    hardware_layout->addWidget(hardware_title);
    // Made without a parent; addLayout below hands it to the card's layout, so labels added to it
    // become children of the card.
    grid = new QGridLayout;
    grid->setSpacing(8);
    grid->setColumnStretch(1, 1);
    hardware_layout->addLayout(grid);
    hardware_layout->addStretch(1);
    page->addWidget(hardware);
    page->addStretch(1);
    // Set once the content has its layout, as QScrollArea requires; the scroll area then owns the
    // content.
    scroll->setWidget(content);

    // Must come after the grid exists, since refresh() uses it unchecked.
    refresh();
}

void SystemInfoView::refresh() {
    // Read before the old rows go, so an exception here would leave the shown rows in place.
    const auto rows = system_info::device_rows();
    while (QLayoutItem* item = grid->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater() waits for the event loop, so without hiding, the old label could still
            // show beneath its replacement.
            w->hide();
            w->deleteLater();
        }
        // takeAt() gives up ownership of the item, and deleting it does not delete its widget.
        delete item;
    }
    int r = 0;
    for (const auto& [label, value] : rows) {
        auto* name = new QLabel(label + QLatin1Char(':'));
        name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 12px; color: #5a6070; border: none; background: transparent;"));
        auto* text = new QLabel(value);
        text->setObjectName(QStringLiteral("system_info_value"));
        text->setWordWrap(true);
        // Lets the user select a value, such as an identifier, and copy it.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setStyleSheet(QStringLiteral("font-size: 12px; color: #1a1f2e; border: none; background: transparent;"));
        grid->addWidget(name, r, 0);
        grid->addWidget(text, r, 1);
        ++r;
    }
}

}  // namespace orva::views
