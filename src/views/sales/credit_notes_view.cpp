/*
 * Fills in the paged list base for credit and debit notes: the constructor hands it the columns
 * and wording, adds the create buttons, filter boxes and footer, and starts the first load. For a
 * load, the filter boxes are read into a ListFilter that travels with the search and page inside a
 * job, which returns the rows together with the footer text. Drawing then adds the buttons and
 * type colour row by row, with a counter that before_load resets. Creating, editing and printing
 * leave the page as signals, while deletion is carried out here through the base.
 */
#include "views/sales/credit_notes_view.h"

#include "views/shell/icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orva::views {
namespace {

// Each text is both the first entry of its box and the value unless_all compares with. Were the
// two spelled differently, the "All" entry would be passed on as a real filter value and match no
// note.
const QString kAllTypes = QStringLiteral("All Types");
const QString kAllSubtypes = QStringLiteral("All Sub-types");
const QString kAllParties = QStringLiteral("All Parties");

PagedListPage::Setup notes_setup() {
    PagedListPage::Setup s;
    s.module_key = QStringLiteral("credit_notes");
    s.title = QStringLiteral("Credit & Debit Notes");
    s.search_placeholder = QStringLiteral("Search by party name or voucher no...");
    s.search_width = 280;
    const auto interactive = QHeaderView::Interactive;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The order of the columns is a contract: fetch_rows lists its cells in the same order, and
    // add_row_actions expects Type at data column 1. Moving a column means changing those places
    // too.
    s.columns = {{QStringLiteral("Voucher No"), interactive, 110}, {QStringLiteral("Type"), interactive, 110},
                 {QStringLiteral("Sub-type"), interactive, 90},    {QStringLiteral("Party Type"), interactive, 90},
                 {QStringLiteral("Party"), QHeaderView::Stretch},  {QStringLiteral("Date"), interactive, 100},
                 {QStringLiteral("Net Amount"), interactive, 100, right}};
    s.actions_width = 80;
    s.plural = QStringLiteral("notes");
    s.singular = QStringLiteral("note");
    return s;
}

// Qt makes the first entry added to an empty combo box current, so callers put the "All" text
// first and the page opens unfiltered.
QComboBox* filter_box(QWidget* parent, const QStringList& entries) {
    auto* box = new QComboBox(parent);
    box->setFixedWidth(130);
    box->addItems(entries);
    return box;
}

// An empty string stands for no restriction: "All Types" gives "", while "Debit Note" comes back
// unchanged.
QString unless_all(const QComboBox* box, const QString& all) {
    const QString text = box->currentText();
    return text == all ? QString() : text;
}

}  // namespace

CreditNotesView::CreditNotesView(QWidget* parent) : PagedListPage(notes_setup(), parent) {
    title_label->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    const QColor ink(0x1a, 0x1f, 0x2e);
    const QColor dark_red(0x8b, 0x00, 0x00);
    auto add_button = [this](const QString& glyph, const QColor& color, const QString& label, const char* style) {
        auto* b = new QPushButton(fa_icon(glyph, color), label, this);
        b->setObjectName(QLatin1String(style));
        top_bar->addWidget(b);
        return b;
    };
    cn_amount_btn = add_button(QStringLiteral("fa5s.undo"), ink, QStringLiteral("  CN Amount"), "secondary_btn");
    cn_products_btn = add_button(QStringLiteral("fa5s.box-open"), ink, QStringLiteral("  CN Products"), "secondary_btn");
    dn_amount_btn = add_button(QStringLiteral("fa5s.undo"), dark_red, QStringLiteral("  DN Amount"), "secondary_btn");
    dn_amount_btn->setStyleSheet(QStringLiteral("color: #8B0000;"));
    dn_products_btn = add_button(QStringLiteral("fa5s.box"), Qt::white, QStringLiteral("  DN Products"), "primary_btn");
    const std::pair<QPushButton*, std::pair<const char*, const char*>> kinds[] = {
        {cn_amount_btn, {"Credit Note", "Amount"}},
        {cn_products_btn, {"Credit Note", "Products"}},
        {dn_amount_btn, {"Debit Note", "Amount"}},
        {dn_products_btn, {"Debit Note", "Products"}}};
    for (const auto& [button, kind] : kinds) {
        // The lambda below captures these strings by value, because the table of kinds is local to
        // the constructor and clicks come long after it has returned.
        const QString voucher = QLatin1String(kind.first), note = QLatin1String(kind.second);
        connect(button, &QPushButton::clicked, this, [this, voucher, note] { emit add_clicked(voucher, note); });
    }

    // The filter bar takes the search box's place: the search, then the three boxes.
    auto* filters = new QHBoxLayout;
    // The position is taken before the search box is removed; afterwards indexOf would give -1,
    // and insertLayout would put the filter bar at the bottom of the page.
    const int at = main_layout->indexOf(search_input);
    main_layout->removeWidget(search_input);
    filters->addWidget(search_input);
    type_filter = filter_box(this, {kAllTypes, QStringLiteral("Credit Note"), QStringLiteral("Debit Note")});
    subtype_filter = filter_box(this, {kAllSubtypes, QStringLiteral("Amount"), QStringLiteral("Products")});
    party_filter = filter_box(this, {kAllParties, QStringLiteral("Customer"), QStringLiteral("Supplier")});
    for (QComboBox* box : {type_filter, subtype_filter, party_filter}) {
        filters->addWidget(box);
        // Connected only once the boxes are filled, so adding the entries starts no load. A
        // changed filter takes the same route as a changed search text.
        connect(box, &QComboBox::currentIndexChanged, this, [this] { on_search_changed(); });
    }
    filters->addStretch();
    main_layout->insertLayout(at, filters);

    table->verticalHeader()->setDefaultSectionSize(30);
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // setStyleSheet replaces the whole sheet, so the grid colour is appended to what the base has
    // already set.
    table->setStyleSheet(table->styleSheet() + QStringLiteral("QTableWidget { gridline-color: #c0c0c0; }"));

    footer_label = new QLabel(this);
    footer_label->setObjectName(QStringLiteral("footer_label"));
    main_layout->addWidget(footer_label);

    // Must stay last: the load reads the three filter boxes, and after_load writes to the footer
    // label. It also belongs in this constructor, since a virtual call made from the base's
    // constructor would not reach the overrides here. Company 1 is shown until a caller loads
    // another.
    load_notes(1);
}

credit_notes::ListFilter CreditNotesView::filter() const {
    return {unless_all(type_filter, kAllTypes), unless_all(subtype_filter, kAllSubtypes),
            unless_all(party_filter, kAllParties)};
}

void CreditNotesView::load_notes(std::optional<qint64> company) { load_rows(company); }

void CreditNotesView::apply_permissions() {
    const bool may_create = can(QStringLiteral("create"));
    // Only the create buttons are switched here. The rights to edit, print and delete are asked
    // for each row in add_row_actions, when its buttons are made.
    for (QPushButton* b : {cn_amount_btn, cn_products_btn, dn_amount_btn, dn_products_btn}) b->setEnabled(may_create);
    PagedListPage::apply_permissions();
}

void CreditNotesView::after_load() { footer_label->setText(totals_text()); }

PagedListPage::RowsJob CreditNotesView::fetch_rows(qint64 company, const QString& search, int page, int per_page) {
    // The boxes are read now and the job captures copies, so it works with the filters as they
    // stood when the load was requested, even if a box changes before it runs.
    const credit_notes::ListFilter f = filter();
    return [company, f, search, page, per_page] {
        const auto found = credit_notes::list_page(company, f, search, page, per_page);
        Rows out;
        // The footer counts every match, not only the page shown.
        out.totals = credit_notes::footer_text(credit_notes::list_totals(company, f, search));
        out.window = found.window;
        out.rows.reserve(found.rows.size());
        // The voucher type goes in twice: once as the text of the Type cell and once as the row's
        // data, from which add_row_actions picks the colour.
        for (const auto& r : found.rows)
            out.rows.push_back(Row{r.id,
                                   {r.cn_number, r.voucher_type, r.note_type, r.party_type, r.party_name, r.date_text, r.net_text},
                                   r.voucher_type});
        return out;
    };
}

// The counter supplies the table row, so this must be called once for each row, from top to
// bottom: the third call of a load colours table row 2. It moves on even when the cell has no
// item, which keeps later rows in step.
void CreditNotesView::add_row_actions(QHBoxLayout* cell, const Row& row) {
    // The base draws a row's cells before its actions: colour the row's type cell here.
    if (QTableWidgetItem* type = table->item(drawn_rows_++, data_col(1)))
        type->setForeground(row.data.toString() == QLatin1String("Credit Note") ? QColor(Qt::darkBlue) : QColor(Qt::darkRed));
    // The click handlers outlive this call, so they capture the id by value rather than the row
    // reference.
    const qint64 id = row.id;
    QToolButton* edit = action_button(cell, QStringLiteral("edit_btn"), QStringLiteral("fa5s.edit"), QColor(0x00, 0x57, 0xb8),
                                      QStringLiteral("Edit"), can(QStringLiteral("edit")));
    QToolButton* print = action_button(cell, QStringLiteral("print_btn"), QStringLiteral("fa5s.print"),
                                       QColor(0x1a, 0x6e, 0x38), QStringLiteral("Print Preview"), can(QStringLiteral("print")));
    QToolButton* del = action_button(cell, QStringLiteral("delete_btn"), QStringLiteral("fa5s.trash-alt"),
                                     QColor(0xb9, 0x1c, 0x1c), QStringLiteral("Delete"), can(QStringLiteral("delete")));
    connect(edit, &QToolButton::clicked, this, [this, id] { emit edit_clicked(id); });
    connect(print, &QToolButton::clicked, this, [this, id] { emit print_clicked(id); });
    connect(del, &QToolButton::clicked, this, [this, id] { delete_note(id); });
}

// One deleted note is enough for true: if 3 of 5 ids go, the result is true, and it is false only
// when the core reports none deleted.
bool CreditNotesView::delete_records(const QList<qint64>& ids) {
    return credit_notes::delete_notes(ids, company_id, current_user) > 0;
}

void CreditNotesView::delete_note(qint64 cn_id) { delete_one(cn_id, QStringLiteral("Delete this credit/debit note?")); }

}  // namespace orva::views
