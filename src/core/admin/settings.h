// The company's own settings as the settings page edits them: the company profile with its logo,
// the feature, tax and print fields of the settings record, the turnover that gates e-invoicing,
// the numbering prefixes and counters, and the record behind a cloud registration.
#pragma once
#include "core/cloud/firebase_service.h"
#include "core/db/models.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace orva::settings {

struct Outcome {
    bool saved = false;
    QString error;  // the refusal shown to the user
};

// The actor, read again from the file, may change the company's settings through `operation`: "edit"
// on settings (and "upload" for the logo). Empty when allowed, else the refusal.
QString check_edit(const char* operation, const std::optional<User>& actor, qint64 company_id, bool logo_changed = false);

// ---- company info and logo

// "image/png" for .png, "image/jpeg" for .jpg and .jpeg, "image/bmp", "image/gif", else "image/png".
QString logo_media_type(const QString& file_name);
QString logo_data_uri(const QByteArray& bytes, const QString& file_name);
inline constexpr int LOGO_SHRINK_LIMIT = 50000;
// A logo of LOGO_SHRINK_LIMIT characters or more becomes a PNG of at most 160 x 100; otherwise, or when
// it cannot be decoded, it comes back unchanged.
QString shrink_logo(const QString& logo);
// The picture of a stored logo (the Base64 after the first comma, or the whole text); null when unreadable.
QImage logo_image(const QString& logo);

std::optional<Company> read_company(qint64 company_id);
// Stores the profile fields of the company: name trimmed, every other text trimmed or none, the logo
// shrunk. The registration fields stay. Refuses an empty name and a missing company.
Outcome save_company_info(const std::optional<User>& actor, qint64 company_id, const Company& typed,
                          bool logo_changed);

// ---- the settings record

std::optional<InvoiceSettings> read_invoice_settings(qint64 company_id);
// Reads the company's settings record, or a new one, lets `write` set its own fields and stores it.
Outcome update_invoice_settings(const std::optional<User>& actor, qint64 company_id,
                                const std::function<void(InvoiceSettings&)>& write);

// ---- turnover and e-invoicing

// The year Y whose 1 April starts the financial year holding `day`.
int financial_year_of(const QDate& day);
// The sum of the subtotals of the company's invoices dated from `from` to the day before `until`.
double invoice_turnover(qint64 company_id, const QDate& from, const QDate& until);
struct Turnover {
    double last_year = 0;
    double current_year = 0;
    bool eligible = false;  // last year at least 5 crore
    QString last_label;
    QString current_label;
};
inline constexpr double EINVOICE_THRESHOLD = 50000000.0;
Turnover turnover_figures(qint64 company_id, const QDate& today);

// ---- prefixes and counters

struct PrefixField {
    QString label;
    QString PrefixSettings::*field;
};
// The eleven prefixes in the order of the tab.
const std::array<PrefixField, 11>& PREFIXES();

struct Counters {
    qint64 next_invoice_number = 1;
    qint64 next_so_number = 1;
    qint64 next_pi_number = 1;
    qint64 next_po_number = 1;
};
// The first fault of the typed prefixes, in table order; empty when all are usable.
QString prefix_fault(const QStringList& typed);
// The highest numeric tail among the company's numbers in the column that begin with the prefix.
qint64 highest_issued(qint64 company_id, const QString& table, const QString& column, const QString& prefix);
// Stores the prefixes (trimmed, upper case) and the counters together. A counter changed to a value at
// or below a number the company has already issued under its prefix is refused.
Outcome save_prefixes(const std::optional<User>& actor, qint64 company_id, const QStringList& typed,
                      const Counters& counters);

// ---- cloud registration

// The profile the company sends to the directory, from the stored record; nothing when the company is
// missing or has no name.
std::optional<firebase::CompanyProfile> registration_profile(qint64 company_id, const QString& user_email = {});
// Stores the registration on the company; false when the company is gone or the actor may not.
bool store_registration(const std::optional<User>& actor, qint64 company_id, const QString& registration_id,
                        const QString& company_code);


}  // namespace orva::settings
