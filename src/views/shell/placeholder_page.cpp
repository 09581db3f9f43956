/*
 * Gives each page its captioned layout and keeps the signed-in user handed to it. Calls pass
 * through note() into the shared active_spy, which is null unless a spy is alive, and of() then
 * picks one class's calls out of that list.
 */
#include "views/shell/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orva::views {

namespace {
PlaceholderPage::Spy* active_spy = nullptr;
}

PlaceholderPage::Spy::Spy() { active_spy = this; }
PlaceholderPage::Spy::~Spy() {
    // An older spy that ends after a newer one has begun must not detach the newer one.
    if (active_spy == this) active_spy = nullptr;
}

QStringList PlaceholderPage::Spy::of(const QString& class_name) const {
    QStringList out;
    // The dot keeps "Foo" from also matching "FooBar.load()".
    const QString prefix = class_name + QLatin1Char('.');
    for (const QString& c : calls)
        if (c.startsWith(prefix)) out << c.mid(prefix.size());
    return out;
}

PlaceholderPage::PlaceholderPage(const QString& caption, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 24);
    auto* title = new QLabel(caption, this);
    title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold; background: transparent;"));
    layout->addWidget(title);
    layout->addStretch(1);
}

void PlaceholderPage::set_user(const std::optional<orva::User>& user) {
    current_user = user;
    note("set_user", {user ? user->username : QStringLiteral("null")});
}

void PlaceholderPage::note(const char* call, const QVariantList& args) const {
    if (!active_spy) return;
    QString name = QString::fromLatin1(metaObject()->className());
    // className() carries the namespace, so the cut falls after the last colon; with no colon, -1
    // + 1 = 0 keeps the whole name.
    name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    QStringList parts;
    for (const QVariant& a : args) parts << (a.typeId() == QMetaType::Bool ? (a.toBool() ? "true" : "false") : a.toString());
    active_spy->calls << QStringLiteral("%1.%2(%3)").arg(name, QLatin1String(call), parts.join(QLatin1Char(',')));
}

QComboBox* PlaceholderPage::party_combo() {
    auto* combo = new QComboBox(this);
    combo->addItem(QStringLiteral("Customer"), QStringLiteral("Customer"));
    combo->addItem(QStringLiteral("Supplier"), QStringLiteral("Supplier"));
    // Added after the constructor's stretch, so the combo sits at the bottom of the page.
    layout()->addWidget(combo);
    return combo;
}

}  // namespace orva::views
