/*
 * Reads, checks and stores a company's profile, settings record, prefixes and number counters, and
 * works out its turnover by financial year. The saving functions check the actor's rights through
 * check_edit or the guard, then load the stored record, overwrite only their own fields and
 * commit, so fields they do not touch keep their stored values. A refusal returns before anything
 * is saved. Logos travel as data URI text, which is built, decoded and shrunk here without the
 * database.
 */
#include "core/admin/settings.h"

#include "core/access/guard.h"
#include "core/access/user_permission.h"
#include "core/common/bounds.h"
#include "core/common/money.h"
#include "core/db/database.h"

#include <QBuffer>
#include <QFileInfo>
#include <cstdio>

namespace orva::settings {

namespace {
// Blank text becomes a null QString, so "" and a run of spaces are stored in the same way.
QString trimmed_or_none(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QString() : t;
}
}  // namespace

// A logo change needs both rights. The upload right is looked at only once the edit right is
// granted, so the error is that of the first check that failed.
QString check_edit(const char* operation, const std::optional<User>& actor, qint64 company_id, bool logo_changed) {
    auto a = access::guard(operation, actor, company_id, "settings", "edit", QStringLiteral("change the settings"));
    if (a && logo_changed) a = access::guard(operation, actor, company_id, "settings", "upload", QStringLiteral("change the logo"));
    return a.error;
}

// ---- company info and logo

QString logo_media_type(const QString& file_name) {
    // Only the name decides, by the part after its last dot in any case: "logo.old.JPG" gives
    // image/jpeg. The bytes are not inspected; logo_image drops this label and lets Qt recognise
    // the format from the data.
    const QString ext = QFileInfo(file_name).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return QStringLiteral("image/jpeg");
    if (ext == QLatin1String("bmp")) return QStringLiteral("image/bmp");
    if (ext == QLatin1String("gif")) return QStringLiteral("image/gif");
    return QStringLiteral("image/png");
}

// The Base64 alphabet has no comma, so the first comma of the result always separates the header
// from the data. logo_image and shrink_logo rely on that.
QString logo_data_uri(const QByteArray& bytes, const QString& file_name) {
    return QStringLiteral("data:") + logo_media_type(file_name) + QStringLiteral(";base64,") +
           QString::fromLatin1(bytes.toBase64());
}

QImage logo_image(const QString& logo) {
    if (logo.isEmpty()) return {};
    const int comma = int(logo.indexOf(QLatin1Char(',')));
    const QString b64 = comma >= 0 ? logo.mid(comma + 1) : logo;
    QImage image;
    // When the data cannot be decoded the image stays null, which is how the caller learns of it.
    image.loadFromData(QByteArray::fromBase64(b64.toLatin1()));
    return image;
}

QString shrink_logo(const QString& logo) {
    // The limit counts characters of the whole text, not image bytes; 50000 characters of Base64
    // hold about 37500 bytes.
    if (logo.size() < LOGO_SHRINK_LIMIT) return logo;
    const int comma = int(logo.indexOf(QLatin1Char(',')));
    // Without a comma there is no data URI header to replace, so the text is returned as it came,
    // although logo_image would still decode it.
    if (comma < 0) return logo;
    QImage image;
    if (!image.loadFromData(QByteArray::fromBase64(logo.mid(comma + 1).toLatin1())) || image.isNull()) return logo;
    // The tighter side decides the size: 800 x 400 becomes 160 x 80, and 400 x 400 becomes 100 x
    // 100. A small picture with a long encoding is enlarged to the same box.
    const QImage scaled = image.scaled(160, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    // The writer fills png through the buffer. If that fails the original text is kept, so a logo
    // is not lost by shrinking.
    if (!buffer.open(QIODevice::WriteOnly) || !scaled.save(&buffer, "PNG")) return logo;
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

std::optional<Company> read_company(qint64 company_id) {
    Session s;
    return database::get<Company>(s, company_id);
}

// The typed record serves only as a carrier of form fields. The stored company is loaded and
// changed, so whatever else typed holds, such as registration fields, is ignored.
Outcome save_company_info(const std::optional<User>& actor, qint64 company_id, const Company& typed, bool logo_changed) {
    const QString name = typed.name.trimmed();
    if (name.isEmpty()) return {false, QStringLiteral("Company Name is required.")};
    if (const QString refusal = check_edit("save_company_info", actor, company_id, logo_changed); !refusal.isEmpty())
        return {false, refusal};
    Session s;
    auto company = database::get<Company>(s, company_id);
    if (!company) return {false, QStringLiteral("Company not found.")};
    company->name = name;
    // A text field added to Company is saved only once it is listed here or assigned on its own
    // like state.
    for (auto member : {&Company::tagline, &Company::address, &Company::city, &Company::country, &Company::pin_code,
                        &Company::phone, &Company::mobile, &Company::email, &Company::website, &Company::gstin,
                        &Company::pan, &Company::bank_name, &Company::bank_account, &Company::bank_ifsc})
        (*company).*member = trimmed_or_none(typed.*member);
    company->state = trimmed_or_none(typed.state);
    // Without the upload right the stored logo stays as it is, but is shrunk all the same.
    const QString logo = logo_changed ? typed.logo_base64 : company->logo_base64;
    // An empty typed logo with logo_changed set removes the stored one.
    company->logo_base64 = logo.isEmpty() ? QString() : shrink_logo(logo);
    database::update(s, *company);
    s.commit();
    return {true, {}};
}

// ---- the settings record

std::optional<InvoiceSettings> read_invoice_settings(qint64 company_id) {
    // Empty when the company has no settings record yet; update_invoice_settings or save_prefixes
    // creates it.
    Session s;
    return database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
}

namespace {

// The settings' typed figures out of bounds; a figure left as stored is not asked for again.
QString settings_bounds(const InvoiceSettings& before, const InvoiceSettings& after) {
    bounds::Check check;
    if (after.tcs_percentage != before.tcs_percentage) check.percent(QStringLiteral("TCS Rate"), after.tcs_percentage);
    if (after.eway_bill_threshold != before.eway_bill_threshold)
        check.amount(QStringLiteral("Threshold Limit"), after.eway_bill_threshold);
    // No failed check becomes an empty string, which is what the caller takes as permission to
    // save.
    return check.refusal().value_or(QString());
}

}  // namespace

// The callback runs after the rights check and before the bounds check, on a copy in memory, so a
// refused figure never reaches the database. It receives the whole record and must set only the
// fields it owns, since everything it changes is stored.
Outcome update_invoice_settings(const std::optional<User>& actor, qint64 company_id,
                                const std::function<void(InvoiceSettings&)>& write) {
    if (const QString refusal = check_edit("update_invoice_settings", actor, company_id); !refusal.isEmpty())
        return {false, refusal};
    Session s;
    InvoiceSettings rec;
    if (auto stored = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id})) rec = *stored;
    else rec.company_id = company_id;
    // Must be taken before the callback runs, as settings_bounds compares the two. For a new
    // record it holds the defaults, so a default left alone is not checked.
    const InvoiceSettings before = rec;
    write(rec);
    if (const QString refusal = settings_bounds(before, rec); !refusal.isEmpty()) return {false, refusal};
    database::save(s, rec);
    s.commit();
    return {true, {}};
}

// ---- turnover

int financial_year_of(const QDate& day) { return day.month() <= 3 ? day.year() - 1 : day.year(); }

// The range includes midnight of `from` and excludes midnight of `until`, so adjoining years
// neither overlap nor leave a gap: an invoice of 31 March at 23:59 falls in the old year, one of 1
// April at 00:00 in the new. Without invoices coalesce gives 0 instead of NULL.
double invoice_turnover(qint64 company_id, const QDate& from, const QDate& until) {
    Session s;
    const QVariant sum = s.scalar(QStringLiteral("SELECT coalesce(sum(subtotal), 0) FROM invoice WHERE company_id = ? "
                                                 "AND invoice_date >= ? AND invoice_date < ?"),
                                  {company_id, db::datetime_to_text(QDateTime(from, QTime(0, 0))),
                                   db::datetime_to_text(QDateTime(until, QTime(0, 0)))});
    return sum.toDouble();
}

// For 10 February 2025 y is 2024: the last year runs from 1 April 2023 to 31 March 2024 and the
// current one from 1 April 2024 to 31 March 2025, labelled FY 2023-24 and FY 2024-25. From 1 April
// 2025 on, y is 2025 and both move by a year.
Turnover turnover_figures(qint64 company_id, const QDate& today) {
    const int y = financial_year_of(today);
    Turnover t;
    t.last_year = invoice_turnover(company_id, QDate(y - 1, 4, 1), QDate(y, 4, 1));
    t.current_year = invoice_turnover(company_id, QDate(y, 4, 1), QDate(y + 1, 4, 1));
    // Rounded first, so that a tiny floating-point error in the sum does not put a turnover of
    // exactly the threshold below it.
    t.eligible = round2(t.last_year) >= EINVOICE_THRESHOLD;
    // Pads to two digits, so 2009 gives "09" and 2100 gives "00".
    const auto two = [](int year) { return QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0')); };
    t.last_label = QStringLiteral("Last Year Turnover (FY %1-%2): ₹%3").arg(y - 1).arg(two(y), grouped(t.last_year));
    t.current_label =
        QStringLiteral("Current Year Turnover (FY %1-%2): ₹%3").arg(y).arg(two(y + 1), grouped(t.current_year));
    return t;
}

// ---- prefixes

const std::array<PrefixField, 11>& PREFIXES() {
    // The position is a contract with the caller: prefix_fault and save_prefixes pair typed[i]
    // with entry i, so a reordered list would store prefixes under the wrong document type.
    static const std::array<PrefixField, 11> list = {{
        {QStringLiteral("Invoice"), &PrefixSettings::invoice_prefix},
        {QStringLiteral("Credit Note"), &PrefixSettings::credit_note_prefix},
        {QStringLiteral("Debit Note"), &PrefixSettings::debit_note_prefix},
        {QStringLiteral("Payment"), &PrefixSettings::payment_prefix},
        {QStringLiteral("Receipt"), &PrefixSettings::receipt_prefix},
        {QStringLiteral("Contra / Fund Transfer"), &PrefixSettings::contra_prefix},
        {QStringLiteral("Journal"), &PrefixSettings::journal_prefix},
        {QStringLiteral("Purchase"), &PrefixSettings::purchase_prefix},
        {QStringLiteral("Purchase Return"), &PrefixSettings::purchase_return_prefix},
        {QStringLiteral("Sales Order"), &PrefixSettings::sales_order_prefix},
        {QStringLiteral("Purchase Order"), &PrefixSettings::purchase_order_prefix},
    }};
    return list;
}

QString prefix_fault(const QStringList& typed) {
    const auto& list = PREFIXES();
    for (size_t i = 0; i < list.size(); ++i) {
        // A list that is too short counts as having empty entries and is refused. That is why
        // save_prefixes can index typed by position after this check.
        const QString t = i < size_t(typed.size()) ? typed[int(i)].trimmed() : QString();
        if (t.isEmpty()) return QStringLiteral("'%1' prefix cannot be empty.").arg(list[i].label);
        if (t.contains(QLatin1Char(' '))) return QStringLiteral("'%1' prefix must not contain spaces.").arg(list[i].label);
    }
    return {};
}

// Reads the digits at the very end of each number: with prefix INV, "INV-0042" gives 42,
// "INV/24-25/007" gives 7 and "INV-A" is skipped. The prefix is compared through substr and not
// LIKE, so a % or _ in it is an ordinary character. The result is 0 when nothing matches.
qint64 highest_issued(qint64 company_id, const QString& table, const QString& column, const QString& prefix) {
    Session s;
    qint64 highest = 0;
    // Table and column names come from the fixed list of save_prefixes(), never from input.
    QSqlQuery q = s.exec(QStringLiteral("SELECT %1 FROM \"%2\" WHERE company_id = ? AND substr(%1, 1, ?) = ?").arg(column, table),
                         {company_id, qlonglong(prefix.size()), prefix});
    while (q.next()) {
        const QString rest = q.value(0).toString().mid(prefix.size());
        int end = int(rest.size());
        int start = end;
        while (start > 0 && rest[start - 1].isDigit()) --start;
        if (start == end) continue;
        bool ok = false;
        // Eighteen digits always fit in a qint64, whose largest value has nineteen; a longer run
        // is cut to its first eighteen.
        const qint64 n = rest.mid(start, std::min(end - start, 18)).toLongLong(&ok);
        if (ok) highest = std::max(highest, n);
    }
    return highest;
}

// The prefixes and all four counters are stored in one commit, after the last counter has passed,
// so one refused counter also holds back the prefixes.
Outcome save_prefixes(const std::optional<User>& actor, qint64 company_id, const QStringList& typed, const Counters& c) {
    if (const QString fault = prefix_fault(typed); !fault.isEmpty()) return {false, fault};
    if (const QString refusal = check_edit("save_prefixes", actor, company_id); !refusal.isEmpty()) return {false, refusal};
    Session s;
    PrefixSettings prefixes;
    if (auto stored = database::first<PrefixSettings>(s, QStringLiteral("company_id = ?"), {company_id})) prefixes = *stored;
    else prefixes.company_id = company_id;
    const auto& list = PREFIXES();
    for (size_t i = 0; i < list.size(); ++i) prefixes.*(list[i].field) = typed[int(i)].trimmed().toUpper();

    InvoiceSettings rec;
    const auto stored = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    if (stored) rec = *stored;
    else rec.company_id = company_id;

    struct Counter {
        const char* label;
        qint64 InvoiceSettings::*field;
        qint64 value;
        const char* table;
        const char* column;
        QString prefix;
    };
    // Each counter is paired with the prefix just typed, not the stored one. Moving to a prefix
    // under which nothing was issued therefore lets its counter start again at 1.
    const Counter counters[] = {
        {"Next Invoice Number", &InvoiceSettings::next_invoice_number, c.next_invoice_number, "invoice", "invoice_number",
         prefixes.invoice_prefix},
        {"Next Sales Order Number", &InvoiceSettings::next_so_number, c.next_so_number, "salesorder", "so_number",
         prefixes.sales_order_prefix},
        {"Next Purchase Invoice Number", &InvoiceSettings::next_pi_number, c.next_pi_number, "purchaseinvoice",
         "pi_number", prefixes.purchase_prefix},
        {"Next Purchase Order Number", &InvoiceSettings::next_po_number, c.next_po_number, "purchaseorder", "po_number",
         prefixes.purchase_order_prefix},
    };
    for (const Counter& k : counters) {
        // A counter left as stored is not checked again: only a value set by hand now is.
        const bool changed = !stored || (*stored).*(k.field) != k.value;
        // Without a stored record each counter counts as changed and is checked.
        if (changed) {
            const qint64 issued = highest_issued(company_id, QString::fromLatin1(k.table), QString::fromLatin1(k.column), k.prefix);
            // With 120 as the highest issued number, 120 is refused and 121 accepted. As the
            // highest is at least 0, a changed counter cannot be 0 or negative.
            if (k.value <= issued)
                return {false, QStringLiteral("'%1' must be greater than %2, the highest number already issued.")
                                   .arg(QString::fromLatin1(k.label))
                                   .arg(issued)};
        }
        rec.*(k.field) = k.value;
    }
    database::save(s, prefixes);
    database::save(s, rec);
    s.commit();
    return {true, {}};
}

// ---- cloud registration

std::optional<firebase::CompanyProfile> registration_profile(qint64 company_id, const QString& user_email) {
    const auto company = read_company(company_id);
    if (!company || company->name.trimmed().isEmpty()) return std::nullopt;
    return firebase::company_profile(*company, user_email);
}

// Asks for the upload right on settings, not the edit right that check_edit demands. The caller
// gets only false, so the reason for a refusal goes to stderr; a missing company returns false
// without a message.
bool store_registration(const std::optional<User>& actor, qint64 company_id, const QString& registration_id,
                        const QString& company_code) {
    if (auto a = access::guard("store_registration", actor, company_id, "settings", "upload", QStringLiteral("change the settings"));
        !a) {
        std::fprintf(stderr, "Registration not stored: %s\n", qPrintable(a.error));
        return false;
    }
    Session s;

    auto company = database::get<Company>(s, company_id);
    if (!company) return false;
    company->registration_id = registration_id;
    company->company_code = company_code;
    database::update(s, *company);
    s.commit();
    return true;
}

}  // namespace orva::settings
