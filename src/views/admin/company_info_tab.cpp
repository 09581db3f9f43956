/*
 * Lays out a form for one company's details and logo from a table that ties each text input to a
 * member of Company. The constructor creates the inputs and files them in a map by field name;
 * load and save then walk the same table to copy text from and to the record. The state and the
 * logo stand outside the table: the state goes through a combo box, the logo through held_logo,
 * which upload and removal change in memory until a save stores it.
 */
#include "views/admin/company_info_tab.h"
#include "views/shell/unsaved_changes.h"

#include "core/admin/settings.h"
#include "core/common/india_states.h"
#include "views/shell/dialogs.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

namespace orva::views {

namespace {
// Ties a field name, the key into inputs, to its texts and to the Company member it edits.
struct Input {
    const char* field;
    const char* label;
    const char* placeholder;
    QString Company::*member;
};
// Each entry here must also be named in the constructor's groups. Otherwise no input is made for
// it, and the lookups in load and save would get a null pointer from the map.
const Input INPUTS[] = {
    {"name", "Company Name *", "Business / Company name *", &Company::name},
    {"tagline", "Tagline", "Short tagline or slogan", &Company::tagline},
    {"address", "Address", "Street / building", &Company::address},
    {"city", "City", "City", &Company::city},
    {"country", "Country", "", &Company::country},
    {"pin_code", "PIN Code", "PIN / ZIP", &Company::pin_code},
    {"phone", "Phone", "Landline", &Company::phone},
    {"mobile", "Mobile", "Mobile", &Company::mobile},
    {"email", "Email", "info@example.com", &Company::email},
    {"website", "Website", "www.example.com", &Company::website},
    {"gstin", "GSTIN", "22AAAAA0000A1Z5", &Company::gstin},
    {"pan", "PAN", "AAAPL1234C", &Company::pan},
    {"bank_name", "Bank Name", "Bank name", &Company::bank_name},
    {"bank_account", "Account Number", "Account number", &Company::bank_account},
    {"bank_ifsc", "IFSC Code", "IFSC code", &Company::bank_ifsc},
};
}  // namespace

CompanyInfoTab::CompanyInfoTab(QWidget* parent) : SettingsTab(parent) {
    // Creates the input for a field name, files it in inputs and returns it with its label for the
    // caller to place. A name that isn't in INPUTS yields two nulls, so the names in groups must
    // match the table exactly.
    auto make = [&](const char* field) {
        for (const Input& in : INPUTS)
            if (qstrcmp(in.field, field) == 0) {
                auto* edit = new QLineEdit(this);
                edit->setPlaceholderText(QString::fromUtf8(in.placeholder));
                inputs[QString::fromLatin1(field)] = edit;
                return std::pair<QLabel*, QLineEdit*>(_form_label(QString::fromUtf8(in.label), this), edit);
            }
        return std::pair<QLabel*, QLineEdit*>(nullptr, nullptr);
    };
    state_combo = new QComboBox(this);
    state_combo->addItems(state_list());
    // Groups of rows, two label-input pairs per row (address alone across its row).
    const std::vector<std::pair<QString, std::vector<std::vector<const char*>>>> groups = {
        {QStringLiteral("Company Details"), {{"name", "tagline"}}},
        {QStringLiteral("Address"), {{"address"}, {"city", "state"}, {"country", "pin_code"}}},
        {QStringLiteral("Contact"), {{"phone", "mobile"}, {"email", "website"}}},
        {QStringLiteral("Tax Identification"), {{"gstin", "pan"}}},
        {QStringLiteral("Bank Details"), {{"bank_name", "bank_account"}, {"bank_ifsc"}}},
    };
    // The state combo is created before the other fields, so Qt's default order of creation would
    // put it first under the Tab key.
    std::vector<QWidget*> laid_out;  // the fields in the order they stand, for the Tab key
    for (const auto& [heading, rows] : groups) {
        column()->addWidget(_section_title(heading, this));
        auto* grid = new QGridLayout;
        int r = 0;
        for (const auto& row : rows) {
            int c = 0;
            for (const char* field : row) {
                // "state" has no INPUTS entry because it is chosen from a list, so it is placed by
                // hand.
                if (qstrcmp(field, "state") == 0) {
                    grid->addWidget(_form_label(QStringLiteral("State"), this), r, c);
                    grid->addWidget(state_combo, r, c + 1);
                    laid_out.push_back(state_combo);
                } else {
                    auto [label, edit] = make(field);
                    grid->addWidget(label, r, c);
                    // Spans columns 1 to 3, which in a two-pair row hold input, label, input; the
                    // address thus ends level with the state combo below it.
                    if (qstrcmp(field, "address") == 0) grid->addWidget(edit, r, c + 1, 1, 3);
                    else grid->addWidget(edit, r, c + 1);
                    laid_out.push_back(edit);
                }
                // A pair takes two columns: in the row city, state the labels land in columns 0
                // and 2 and the inputs in 1 and 3.
                c += 2;
            }
            ++r;
        }
        column()->addLayout(grid);
    }
    inputs["country"]->setText(QStringLiteral("India"));

    column()->addWidget(_section_title(QStringLiteral("Company Logo"), this));
    auto* logo_row = new QHBoxLayout;
    logo_preview = new QLabel(QStringLiteral("No Logo"), this);
    logo_preview->setFixedSize(120, 80);
    logo_preview->setAlignment(Qt::AlignCenter);
    logo_preview->setStyleSheet(QStringLiteral("border: 1px solid #cbd5e1; background: #f8fafc;"));
    logo_row->addWidget(logo_preview);
    upload_logo_btn = new QPushButton(QStringLiteral("Upload Logo"), this);
    upload_logo_btn->setObjectName(QStringLiteral("secondary_btn"));
    remove_logo_btn = new QPushButton(QStringLiteral("Remove Logo"), this);
    remove_logo_btn->setObjectName(QStringLiteral("secondary_btn"));
    logo_row->addWidget(upload_logo_btn);
    logo_row->addWidget(remove_logo_btn);
    logo_row->addStretch();
    column()->addLayout(logo_row);
    save_btn = add_save_button(QStringLiteral("Save Company Info"));
    laid_out.insert(laid_out.end(), {upload_logo_btn, remove_logo_btn, save_btn});
    // Links each widget to the one before it, which chains the whole list from the company name
    // down to Save.
    for (size_t i = 1; i < laid_out.size(); ++i) setTabOrder(laid_out[i - 1], laid_out[i]);

    connect(upload_logo_btn, &QPushButton::clicked, this, &CompanyInfoTab::upload_logo);
    connect(remove_logo_btn, &QPushButton::clicked, this, &CompanyInfoTab::remove_logo);
    connect(save_btn, &QPushButton::clicked, this, &CompanyInfoTab::save);
}

// The logo buttons need both rights, the text inputs and Save just the right to edit.
void CompanyInfoTab::gate(bool can_edit, bool can_upload) {
    for (auto& [name, edit] : inputs) edit->setEnabled(can_edit);
    state_combo->setEnabled(can_edit);
    save_btn->setEnabled(can_edit);
    upload_logo_btn->setEnabled(can_edit && can_upload);
    remove_logo_btn->setEnabled(can_edit && can_upload);
}

// Selects the entry for a stored state name. Index 0 stands for no state, which is also how save
// reads it.
void CompanyInfoTab::select_state(const QString& name) {
    if (name.isEmpty()) {
        state_combo->setCurrentIndex(0);
        return;
    }
    // List entries are display texts, so each is parsed and its first part compared with the
    // stored name. The search starts at 1 to pass over the entry for no state.
    for (int i = 1; i < state_combo->count(); ++i)
        if (india_states::parse_display(state_combo->itemText(i)).first == name) {
            state_combo->setCurrentIndex(i);
            return;
        }
}

// Draws held_logo, whether it is stored yet or not. A QLabel holds either text or a pixmap, so the
// content to be seen is set last in both branches. A logo that can't be decoded leaves the frame
// blank instead of saying "No Logo".
void CompanyInfoTab::show_logo() {
    const QImage image = settings::logo_image(held_logo);
    if (held_logo.isEmpty()) {
        logo_preview->setPixmap(QPixmap());
        logo_preview->setText(QStringLiteral("No Logo"));
        return;
    }
    logo_preview->setText(QString());
    // Fits the image into 100 by 70, inside the 120 by 80 frame, without distorting it: 400 by 200
    // becomes 100 by 50, and 100 by 200 becomes 35 by 70.
    logo_preview->setPixmap(image.isNull() ? QPixmap()
                                           : QPixmap::fromImage(image.scaled(100, 70, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void CompanyInfoTab::load(std::optional<qint64> id) {
    adopt(id);
    // Drops a logo picked but not saved before, so it can't be carried over to the company now
    // being loaded.
    held_logo.clear();
    logo_changed_ = false;
    std::optional<Company> company;
    if (!guarded([&] { company = settings::read_company(company_id); }) || !company) return;
    for (const Input& in : INPUTS) inputs[QString::fromLatin1(in.field)]->setText((*company).*(in.member));
    // Fills the input only; the record gets this country at the next save.
    if (company->country.isEmpty()) inputs["country"]->setText(QStringLiteral("India"));
    select_state(company->state);
    held_logo = company->logo_base64;
    show_logo();
    apply_permissions();
}

void CompanyInfoTab::upload_logo() {
    const QString path = dialogs::open_file(this, QStringLiteral("Select Logo"), QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (path.isEmpty()) return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Cannot read logo %s: %s\n", qPrintable(path), qPrintable(f.errorString()));
        return;
    }
    // The file becomes a data URI and is then shrunk, so the preview already shows the reduced
    // logo that a save would send.
    held_logo = settings::shrink_logo(settings::logo_data_uri(f.readAll(), path));
    logo_changed_ = true;
    show_logo();
}

// Empties the logo in memory; the stored one stays until Save. The flag marks the empty value as a
// deliberate removal.
void CompanyInfoTab::remove_logo() {
    held_logo.clear();
    logo_changed_ = true;
    show_logo();
}

// Gathers the form into a fresh Company, checks the name, and hands it over together with
// logo_changed_, which tells a new or removed logo from an untouched one. Any failure returns
// early and leaves the flag set, so a second try still carries the logo change.
void CompanyInfoTab::save() {
    Company typed;
    for (const Input& in : INPUTS) typed.*(in.member) = inputs[QString::fromLatin1(in.field)]->text();
    typed.state = state_combo->currentIndex() > 0 ? india_states::parse_display(state_combo->currentText()).first : QString();
    typed.logo_base64 = held_logo;
    // Trimmed for the test alone: a name of blanks is refused, while an accepted name is passed on
    // as typed.
    if (typed.name.trimmed().isEmpty()) {
        dialogs::warning(this, QStringLiteral("Validation"), QStringLiteral("Company Name is required."));
        return;
    }
    settings::Outcome outcome;
    if (!guarded([&] { outcome = settings::save_company_info(current_user, company_id, typed, logo_changed_); })) return;
    if (!outcome.saved) {
        // The title depends on the exact text of the error, so this literal must change along with
        // the message it is compared to.
        dialogs::warning(this, outcome.error == QLatin1String("Company not found.") ? QStringLiteral("Error") : QStringLiteral("Validation"),
                         outcome.error);
        return;
    }
    // The stored logo is the shrunk one.
    guarded([&] {
        // The result of this read is not checked, as the save is already done; if it fails,
        // held_logo keeps what was sent.
        if (auto c = settings::read_company(company_id)) held_logo = c->logo_base64;
    });
    logo_changed_ = false;
    show_logo();
    unsaved_changes::mark_clean(this);
    dialogs::information(this, QStringLiteral("Saved"), QStringLiteral("Company information saved successfully."));
}

}  // namespace orva::views
