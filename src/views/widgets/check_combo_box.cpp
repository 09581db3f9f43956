/*
 * Keeps a list of items with a ticked flag each as the lasting state, and builds a menu of check
 * boxes from it at every opening. A toggled box writes its flag to the item at the same position,
 * so the ids and names read from the items are current even while the menu is open. The button
 * text is recomputed when the menu hides, and selectionChanged goes out then, once per closing and
 * not per tick.
 */
#include "views/widgets/check_combo_box.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace orva::views {

CheckComboBox::CheckComboBox(const QString& placeholder, QWidget* parent) : QPushButton(parent), placeholder_(placeholder) {
    setStyleSheet(QStringLiteral("text-align: left; padding: 4px 8px;"));
    connect(this, &QPushButton::clicked, this, &CheckComboBox::open_popup);
    update_label();
}

// Every item starts unticked, so a selection to be kept has to be set again with set_checked_ids
// afterwards.
void CheckComboBox::set_items(const QList<std::pair<qint64, QString>>& items) {
    items_.clear();
    for (const auto& [id, name] : items) items_.push_back({id, name, false});
    update_label();
}

void CheckComboBox::set_checked_ids(const QList<qint64>& ids) {
    for (Item& item : items_) item.checked = ids.contains(item.id);
    for (int i = 0; i < boxes_.size() && i < items_.size(); ++i) boxes_[i]->setChecked(items_[i].checked);
    update_label();
}

QList<qint64> CheckComboBox::get_checked_ids() const {
    QList<qint64> out;
    for (const Item& item : items_)
        if (item.checked) out << item.id;
    return out;
}

QStringList CheckComboBox::get_checked_names() const {
    QStringList out;
    for (const Item& item : items_)
        if (item.checked) out << item.name;
    return out;
}

void CheckComboBox::update_label() {
    const QStringList names = get_checked_names();
    QString text;
    // With none ticked the placeholder shows in grey; with two, "North, South"; with three, "3
    // selected".
    if (names.isEmpty()) text = placeholder_;
    else if (names.size() <= 2) text = names.join(QStringLiteral(", "));
    else text = QStringLiteral("%1 selected").arg(names.size());
    setText(QStringLiteral("▾  ") + text);
    setStyleSheet(QStringLiteral("text-align: left; padding: 4px 8px; color: %1;")
                      .arg(names.isEmpty() ? QStringLiteral("#9ca3af") : QStringLiteral("#374151")));
}

void CheckComboBox::open_popup() {
    // Deleting the old menu takes its panel, search line and boxes along, so boxes_ is emptied at
    // once and search_ is set anew below.
    delete menu_;
    boxes_.clear();
    menu_ = new QMenu(this);
    auto* panel = new QWidget(menu_);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 6, 6, 6);
    search_ = new QLineEdit(panel);
    search_->setPlaceholderText(QStringLiteral("🔍  Search..."));
    layout->addWidget(search_);
    auto* rule = new QFrame(panel);
    rule->setFrameShape(QFrame::HLine);
    layout->addWidget(rule);
    for (int i = 0; i < items_.size(); ++i) {
        auto* box = new QCheckBox(items_[i].name, panel);
        box->setChecked(items_[i].checked);
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
            // The list may have been replaced by a shorter one while this box exists; the check
            // keeps the index in range.
            if (i < items_.size()) items_[i].checked = on;
        });
        layout->addWidget(box);
        boxes_ << box;
    }
    auto* action = new QWidgetAction(menu_);
    action->setDefaultWidget(panel);
    menu_->addAction(action);
    menu_->setMinimumWidth(std::max(width(), 200));
    connect(search_, &QLineEdit::textChanged, this, &CheckComboBox::filter);
    connect(menu_, &QMenu::aboutToHide, this, [this] {
        update_label();
        emit selectionChanged();
    });
    menu_->popup(mapToGlobal(QPoint(0, height())));
    search_->setFocus();
}

void CheckComboBox::close_popup() {
    if (menu_ && menu_->isVisible()) {
        menu_->hide();  // aboutToHide recomputes and tells
        return;
    }
    update_label();
    emit selectionChanged();
}

// Filtering hides boxes but leaves their ticks, so a ticked item that does not match still counts
// as selected.
void CheckComboBox::filter(const QString& text) {
    const QString needle = text.trimmed().toLower();
    for (int i = 0; i < boxes_.size() && i < items_.size(); ++i)
        boxes_[i]->setVisible(needle.isEmpty() || items_[i].name.toLower().contains(needle));
}

}  // namespace orva::views
