/*
 * Shows the statement of one customer or supplier for a period, with opening, totals and closing
 * above the table. Company and party type decide which parties the list offers, and the id of the
 * selected entry decides whose statement load_report() computes. The result is kept with its
 * period, and both drawing and export work from that. Changing the party type or moving to another
 * company first forgets the statement and any read still running, then rebuilds the list.
 */
#include "views/reports/party_ledger_view.h"

#include "core/access/user_permission.h"
#include "core/common/clock.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTableWidget>
#include <cstdio>

namespace orva::views {

using namespace orva::reports;

namespace {
const QString SELECT_PARTY = QStringLiteral("Select a party and press Refresh.");
const QString RED = QStringLiteral("#c62828");
const QString GREEN = QStringLiteral("#1b5e20");
const QString WINE = QStringLiteral("#b71c1c");
}  // namespace

PartyLedgerView::PartyLedgerView(QWidget* parent)
    : ReportFrame(ledger_title(PartyType::Customer), QStringLiteral("customer_ledger"), {}, parent) {
    title_lbl = title_label();
    export_btn = export_button();
    party_type_combo = add_combo(QStringLiteral("Party:"));
    party_type_combo->addItem(QStringLiteral("Customer"), QStringLiteral("Customer"));
    party_type_combo->addItem(QStringLiteral("Supplier"), QStringLiteral("Supplier"));
    party_combo = add_combo(QStringLiteral("  Select:"));
    party_combo->setEditable(true);
    // Otherwise a name typed and confirmed with Enter could become an entry without a party id.
    party_combo->setInsertPolicy(QComboBox::NoInsert);
    party_combo->setMinimumWidth(220);
    const QDate today = clock::today();
    from_date = add_date(QStringLiteral("From:"), financial_year_start(today));
    to_date = add_date(QStringLiteral("To:"), today);
    filters()->addStretch(1);
    const auto strip = add_strip({QStringLiteral("Opening:"), QStringLiteral("Total Debit:"), QStringLiteral("Total Credit:"),
                                  QStringLiteral("Closing Balance:")});
    lbl_opening = strip[0];
    lbl_total_dr = strip[1];
    lbl_total_cr = strip[2];
    lbl_closing = strip[3];
    add_table({QStringLiteral("Date"), QStringLiteral("Voucher Type"), QStringLiteral("Voucher No."), QStringLiteral("Particulars"),
               QStringLiteral("Debit"), QStringLiteral("Credit"), QStringLiteral("Balance")},
              3);
    QTableWidget* t = table();
    t->setAlternatingRowColors(true);
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The width of 0 skips column 3, which keeps the mode add_table() gave it; the other columns
    // can be dragged by the user.
    const int widths[] = {90, 140, 120, 0, 120, 120, 130};
    for (int c = 0; c < 7; ++c)
        if (widths[c]) {
            t->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Interactive);
            t->setColumnWidth(c, widths[c]);
        }
    status_label = status();
    status_label->setText(SELECT_PARTY);
    connect(party_type_combo, &QComboBox::currentIndexChanged, this, [this] { _on_party_toggle(); });
    // Run once here so that the list has its placeholder entry before a company is set.
    _load_parties(true);
}

QString PartyLedgerView::module_for_type() const {
    return party_type_ == PartyType::Customer ? QStringLiteral("customer_ledger") : QStringLiteral("supplier_ledger");
}

void PartyLedgerView::apply_permissions() {
    // Tells _on_party_toggle() that a user is known, so it sets the export button again for the
    // module of the new party type.
    user_given_ = true;
    export_btn->setEnabled(UserPermission::can(current_user, module_for_type(), QStringLiteral("export")));
    party_type_combo->setEnabled(UserPermission::can(current_user, QStringLiteral("customer_ledger"), QStringLiteral("view")) &&
                                 UserPermission::can(current_user, QStringLiteral("supplier_ledger"), QStringLiteral("view")));
}

// Rebuilds the party list and its completer from company_id and party_type_, which both have to be
// current before the call. Unless reset is true, the selected party is looked up again by its id.
void PartyLedgerView::_load_parties(bool reset) {
    const QVariant remembered = reset ? QVariant() : party_combo->currentData();
    const QSignalBlocker block(party_combo);
    party_combo->clear();
    _parties.clear();
    // This entry has no item data, and load_report() takes the invalid value to mean that no party
    // is chosen.
    party_combo->addItem(QStringLiteral("— Select —"));
    QStringList names;
    try {
        for (const Choice& c : party_choices(company_id, party_type_)) {
            _parties.insert(c.id, c.text);
            party_combo->addItem(c.text, QVariant(qlonglong(c.id)));
            names << c.text;
        }
    } catch (const std::exception& e) {
        // After a failed read the list keeps the placeholder and the parties added so far, and the
        // page goes on working.
        std::fprintf(stderr, "Could not read the parties: %s\n", e.what());
    }
    auto* completer = new QCompleter(names, party_combo);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Matches anywhere in the name and in either case: "tra" finds "Sitara Traders".
    completer->setFilterMode(Qt::MatchContains);
    party_combo->setCompleter(completer);
    // Index 0 is the placeholder, so only a match above it counts. A remembered party that is not
    // in the new list gives -1 and falls back to the placeholder.
    const int at = remembered.isValid() ? party_combo->findData(remembered) : -1;
    party_combo->setCurrentIndex(at > 0 ? at : 0);
}

// Puts the page back to its unloaded state except for the status text, which both callers set
// themselves.
void PartyLedgerView::forget() {
    discard();  // a statement still being read is not shown either
    statement_.reset();
    table()->setRowCount(0);
    for (QLabel* l : {lbl_opening, lbl_total_dr, lbl_total_cr, lbl_closing}) set_value(l, EM_DASH);
}

void PartyLedgerView::_on_party_toggle() {
    party_type_ = party_type_combo->currentData().toString() == QLatin1String("Supplier") ? PartyType::Supplier : PartyType::Customer;
    title_lbl->setText(ledger_title(party_type_));
    forget();
    // Reads the party_type_ set above. The selection is reset because the remembered id belonged
    // to the other kind of party.
    _load_parties(true);
    status_label->setText(SELECT_PARTY);
    // Before anyone signs in the export stays as built.
    if (user_given_) export_btn->setEnabled(UserPermission::can(current_user, module_for_type(), QStringLiteral("export")));
}

void PartyLedgerView::set_company_id(qint64 cid) {
    // Another company's statement does not stay on screen.
    if (cid != company_id) {
        forget();
        status_label->setText(SELECT_PARTY);
    }
    // Assigned before the list is rebuilt, because _load_parties() queries by company_id.
    company_id = cid;
    _load_parties();
}

void PartyLedgerView::load_report(std::optional<qint64> cid) {
    // Comes first so that the party chosen below is taken from this company's list.
    if (cid) set_company_id(*cid);
    party_type_ = party_type_combo->currentData().toString() == QLatin1String("Supplier") ? PartyType::Supplier : PartyType::Customer;
    const QVariant chosen = party_combo->currentData();
    if (!chosen.isValid()) {
        dialogs::warning(this, QStringLiteral("No Party"), QStringLiteral("Please select a party first."));
        return;
    }
    const Period p = period_of(from_date, to_date);
    const qint64 company = company_id, party = chosen.toLongLong();
    const PartyType type = party_type_;
    compute<std::optional<PartyStatement>>([company, type, party, p] { return party_ledger(company, type, party, p); },
                                           [this, p](std::optional<PartyStatement> st) {
                                               // An empty result means the read worked but found no
                                               // such party; the user is told, and the earlier
                                               // statement and its period stay as they were.
                                               if (!st) {
                                                   dialogs::warning(this, QStringLiteral("Not Found"),
                                                                    QStringLiteral("Party not found in database."));
                                                   return;
                                               }
                                               statement_ = std::move(st);
                                               computed_ = p;
                                               _render_table();
                                           });
}

// Needs statement_ to hold a value; load_report() stores it just before calling.
void PartyLedgerView::_render_table() {
    const PartyStatement& st = *statement_;
    const double balance = draw_statement(table(), st.opening, st.entries, {GREEN, WINE, 26, 28, {}});
    set_value(lbl_opening, strip_money(st.opening));
    set_value(lbl_total_dr, strip_money(st.total_dr()));
    set_value(lbl_total_cr, strip_money(st.total_cr()));
    // The closing figure is the balance draw_statement() returned: -75 is drawn red, 0 and above
    // green.
    set_value(lbl_closing, strip_money(balance), balance < 0 ? RED : GREEN, true);
    lbl_closing->setStyleSheet(lbl_closing->styleSheet() + QStringLiteral("font-size: 15px;"));
    // A period without a first day shows its last day on both sides of the arrow.
    status_label->setText(QStringLiteral("%1   |   %2 transaction(s)   |   Period: %3 → %4")
                              .arg(st.name)
                              .arg(st.entries.size())
                              .arg(day_text(computed_.from.value_or(computed_.to)), day_text(computed_.to)));
}

void PartyLedgerView::export_excel() {
    // Only the presence of a statement is checked, so one without entries can still be exported.
    // party_type_ matches the statement, since a party toggle forgets it.
    if (!statement_) {
        dialogs::warning(this, QStringLiteral("No Data"), QStringLiteral("Load the ledger first (click Refresh)."));
        return;
    }
    save_book(QStringLiteral("Save Ledger"), ledger_file_name(party_type_, statement_->name, clock::today()),
              {party_ledger_sheet(*statement_, party_type_, computed_, clock::now_local())}, QStringLiteral("Ledger saved to:"));
}

}  // namespace orva::views
