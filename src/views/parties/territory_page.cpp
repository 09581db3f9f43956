/*
 * Shows and edits the zones, areas and beats of a company with one page class and one dialog
 * class, both steered by a Level. The level picks the texts, the columns, the parent combo box and
 * the record functions. The page keeps the records it last read, filters them while the user
 * types, and builds the dialog for adding or editing. The dialog fills itself when it has an id,
 * and saves through territory::save_entry(). An area's parent is a zone and a beat's parent is an
 * area; a beat shows its zone but does not choose it.
 */
#include "views/parties/territory_page.h"

#include "views/parties/party_form_page.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orva::views {

using territory::Level;

namespace {

// The wording and sizes in which the levels differ. The texts are plain char pointers to literals
// and are turned into QString with fromUtf8() where they are used.
struct LevelTexts {
    const char* title;
    const char* placeholder;
    const char* add;
    std::vector<MasterListPage::Column> columns;
    const char* edit_tip;
    const char* delete_tip;
    const char* add_dialog;
    const char* edit_dialog;
    QSize dialog_size;
    const char* name_label;
    const char* name_placeholder;
    const char* question;
};

// The tables are static, built on the first call, so the returned reference stays valid for the
// whole run. The order of the columns must match the order in which TerritoryPage::fetch_rows()
// adds its cells.
const LevelTexts& texts_of(Level level) {
    using C = MasterListPage::Column;
    static const LevelTexts zone{"Zone Master", "Search zones...", "  Add Zone", {C{"Zone Name"}}, "Edit Zone",
                                 "Delete Zone", "Add Zone", "Edit Zone", QSize(320, 140), "Zone Name *",
                                 "e.g. North Zone", "Delete this zone? Areas linked to it will lose their zone."};
    static const LevelTexts area{"Area Master", "Search areas...", "  Add Area",
                                 {C{"Area Name"}, C{"Zone", QHeaderView::Interactive, 180}}, "Edit Area",
                                 "Delete Area", "Add Area", "Edit Area", QSize(360, 200), "Area Name *",
                                 "e.g. Central Area", "Delete this area? Beats linked to it will lose their area."};
    static const LevelTexts beat{"Beat Master", "Search beats...", "  Add Beat",
                                 {C{"Beat Name"}, C{"Area", QHeaderView::Interactive, 160},
                                  C{"Zone", QHeaderView::Interactive, 160}},
                                 "Edit Beat", "Delete Beat", "Add Beat", "Edit Beat", QSize(380, 260), "Beat Name *",
                                 "e.g. Monday Route A",
                                 "Delete this beat? Customers assigned to it will be unassigned."};
    // Zone leaves the switch and is returned below, so the function has a return value on every
    // path.
    switch (level) {
    case Level::Area: return area;
    case Level::Beat: return beat;
    case Level::Zone: break;
    }
    return zone;
}

MasterListPage::Setup level_setup(Level level) {
    const LevelTexts& t = texts_of(level);
    MasterListPage::Setup setup = MasterListPage::setup_of(
        QStringLiteral("beat_route"), QString::fromUtf8(t.title), QString::fromUtf8(t.add),
        QString::fromUtf8(t.placeholder), t.columns);
    // Two 24-pixel buttons with a spacing of 4 and side margins of 4 take 24 + 4 + 24 + 8 = 60 of
    // these 90 pixels. Larger buttons need a wider column, as its mode is fixed.
    setup.actions_width = 90;
    setup.actions_mode = QHeaderView::Fixed;
    setup.button_size = 24;
    setup.button_margins = QMargins(4, 2, 4, 2);
    setup.button_spacing = 4;
    setup.edit_color = QColor(0x1d, 0x4e, 0xd8);
    setup.edit_tip = QString::fromUtf8(t.edit_tip);
    setup.delete_tip = QString::fromUtf8(t.delete_tip);
    return setup;
}

QString or_dash(const QString& text) { return text.isEmpty() ? QStringLiteral("—") : text; }

}  // namespace

// ---- dialog

TerritoryDialog::TerritoryDialog(Level level, std::optional<qint64> id, qint64 company_id, QWidget* parent,
                                 const std::optional<User>& user)
    : QDialog(parent), level_(level), id_(id), company_id_(company_id), user_(user) {
    const LevelTexts& t = texts_of(level);
    setWindowTitle(QString::fromUtf8(id ? t.edit_dialog : t.add_dialog));
    QVBoxLayout* layout = dialog_layout(this, t.dialog_size);
    layout->addWidget(form_label(QString::fromUtf8(t.name_label), this));
    name_input = new QLineEdit(this);
    name_input->setPlaceholderText(QString::fromUtf8(t.name_placeholder));
    layout->addWidget(name_input);

    // A zone has no parent, so parent_combo stays null for it and the other methods test for that.
    if (level != Level::Zone) {
        layout->addWidget(form_label(level == Level::Area ? QStringLiteral("Zone *") : QStringLiteral("Area *"), this));
        parent_combo = new QComboBox(this);
        parent_combo->setFixedHeight(28);
        std::vector<territory::Entry> parents;
        // When this read fails, the list stays empty and the combo box offers only its first
        // entry.
        run_guarded(this, [&] { parents = territory::list_level(level == Level::Area ? Level::Zone : Level::Area, company_id_); });
        const QString first = level == Level::Area ? QStringLiteral("— Select Zone —") : QStringLiteral("— Select —");
        QStringList texts{first};
        // Index 0 means that nothing is chosen. load_data() and chosen_parent() both rely on it
        // and accept only indexes above 0, so this entry has to stay first.
        parent_combo->addItem(first, QVariant());
        for (const auto& p : parents) {
            parent_combo->addItem(p.name, qlonglong(p.id));
            texts << p.name;
        }
        attach_contains_completer(parent_combo, texts);
        layout->addWidget(parent_combo);
    }
    if (level == Level::Beat) {
        layout->addWidget(form_label(QStringLiteral("Zone (auto-filled from Area)"), this));
        zone_input = new QLineEdit(this);
        zone_input->setReadOnly(true);
        zone_input->setStyleSheet(QStringLiteral("background: #f0f0f0; color: #555;"));
        zone_input->setPlaceholderText(QStringLiteral("Auto-filled when area is selected"));
        layout->addWidget(zone_input);
        // Connected after the combo box is filled and zone_input exists, so adding the items does
        // not start a zone lookup and the handler never meets a null field.
        connect(parent_combo, &QComboBox::currentIndexChanged, this, &TerritoryDialog::_on_area_changed);
    }
    DialogFoot foot = add_dialog_foot(this, layout, QSize(80, 28));
    error_label = foot.error_label;
    error_label->setStyleSheet(QStringLiteral("color: #b91c1c; font-size: 11px; font-weight: bold;"));
    cancel_btn = foot.cancel_btn;
    save_btn = foot.save_btn;
    connect(save_btn, &QPushButton::clicked, this, &TerritoryDialog::save_data);
    // Comes last because load_data() writes into the widgets made above.
    if (id_) load_data();
}

void TerritoryDialog::load_data() {
    std::optional<territory::Entry> e;
    run_guarded(this, [&] { e = territory::read_entry(level_, *id_, company_id_); });
    if (!e) return;
    name_input->setText(e->name);
    // For a zone this takes area_id, which does no harm, as the null parent_combo skips the block
    // below.
    const Id parent = level_ == Level::Area ? e->zone_id : e->area_id;
    if (parent_combo && parent) {
        const int at = parent_combo->findData(qlonglong(*parent));
        // findData() gives -1 for a parent that is not in the list; the combo box then stays on
        // its first entry.
        if (at > 0) {
            parent_combo->setCurrentIndex(at);
            parent_combo->setEditText(parent_combo->itemText(at));
        }
    }
    // Called directly because a beat whose combo box stayed on the first entry caused no index
    // change, and so no signal.
    if (level_ == Level::Beat) _on_area_changed();
}

Id TerritoryDialog::chosen_parent() const {
    if (!parent_combo) return std::nullopt;
    // Text typed by hand picks the entry it names exactly; other text picks none.
    const int at = chosen_index(parent_combo);
    if (at <= 0) return std::nullopt;
    return parent_combo->itemData(at).toLongLong();
}

// With no area chosen, or after a failed lookup, the zone keeps its default name and the field is
// set from that, so the zone of an earlier area does not linger.
void TerritoryDialog::_on_area_changed() {
    const Id area = chosen_parent();
    territory::AreaZone zone;
    if (area) run_guarded(this, [&] { zone = territory::zone_of_area(*area, company_id_); });
    zone_input->setText(zone.zone_name);
}

// The save is passed as a function that reads the name and the parent from the widgets when it
// runs. An empty id_ stands for a new record.
void TerritoryDialog::save_data() {
    save_and_close(this, error_label,
                   [&] { return territory::save_entry(level_, id_, company_id_, name_input->text(), chosen_parent(), user_); });
}

// ---- page

TerritoryPage::TerritoryPage(Level level, QWidget* parent) : MasterListPage(level_setup(level), parent), level_(level) {
    table->setStyleSheet(QStringLiteral(
        "QTableWidget { background: white; gridline-color: #d5dae3; }"
        "QHeaderView::section { background: #edf0f5; font-weight: bold; }"
        "QToolButton:disabled { color: #a0a8b8; }"));
    search_input->setFixedWidth(200);
    add_btn->setIcon(fa_icon(QStringLiteral("fa5s.plus"), Qt::white));
    add_btn->setFixedSize(110, 28);
    // The sheet's button padding leaves "  Add Zone" and its icon no room in the given size.
    add_btn->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 6px; }"));
}

// Example: after a load of company 1 with no search text, typing "nor" changes only the text, so
// the cache is filtered. A reload with "nor" still in place finds the same text and reads again.
// cached_company_ starts at -1, so the first call for a real company reads too.
std::vector<MasterListPage::Row> TerritoryPage::fetch_rows(qint64 company_id, const QString& search) {
    // Only a changed search text filters what was read; a load (same text) reads the records again.
    const bool search_only = company_id == cached_company_ && search != cached_search_;
    if (!search_only) {
        cache_ = territory::list_level(level_, company_id);
        // Set only after the read has returned. If the read throws on a change of company, the old
        // number stays and the next call reads again.
        cached_company_ = company_id;
    }
    cached_search_ = search;
    std::vector<Row> rows;
    for (const territory::Entry& e : territory::filter_entries(cache_, search)) {
        QStringList cells{e.name};
        // A beat gets name, area, zone; an area gets name, zone; a zone gets its name alone.
        if (level_ == Level::Beat) cells << or_dash(e.area);
        if (level_ != Level::Zone) cells << or_dash(e.zone);
        rows.push_back({e.id, cells});
    }
    return rows;
}

// An empty id opens the dialog for adding. The page is the dialog's parent in each case.
QDialog* TerritoryPage::make_dialog(std::optional<qint64> id) {
    switch (level_) {
    case Level::Area: return new AreaDialog(id, page_company(), this, current_user);
    case Level::Beat: return new BeatDialog(id, page_company(), this, current_user);
    case Level::Zone: break;
    }
    return new ZoneDialog(id, page_company(), this, current_user);
}

// True means the record no longer exists, whether it was deleted here or was already gone at the
// check. False means it was refused or the user declined.
bool TerritoryPage::delete_record(qint64 id) {
    const QString title = QStringLiteral("Cannot Delete");
    // Asked before the question, so nobody confirms a delete that cannot happen.
    const masters::DeleteOutcome check = territory::check_delete(level_, id, page_company());
    if (check.refused()) {
        dialogs::warning(this, title, check.message);
        return false;
    }
    if (check.status == masters::DeleteStatus::Gone) return true;
    if (!dialogs::question(this, QStringLiteral("Confirm Delete"), QString::fromUtf8(texts_of(level_).question)))
        return false;
    // The outcome is tested again because the records may have changed while the question was
    // open.
    const masters::DeleteOutcome outcome = territory::delete_entry(level_, id, page_company(), current_user);
    if (outcome.refused()) {
        dialogs::warning(this, title, outcome.message);
        return false;
    }
    return true;
}

}  // namespace orva::views
