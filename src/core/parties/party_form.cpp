/*
 * Turns the typed text of a customer or supplier form into a stored record, and stored values back
 * into form text. Both saves follow one path: check_input parses the name, state and balance
 * without the database, right_refusal asks for the right, and then a Session is opened, the record
 * loaded or started, filled by fill_common, saved and committed. A balance's sign has meaning only
 * beside its usual side, Dr for customers and Cr for suppliers, so signed_balance and balance_view
 * must be given the same one. The partner lookup stands apart: check_partner_code screens the
 * code, lookup_partner fetches the profile and profile_fields maps it to form fields.
 */
#include "core/parties/party_form.h"

#include "core/parties/names.h"

#include "core/access/guard.h"
#include "core/access/user_permission.h"
#include "core/cloud/firebase_service.h"
#include "core/common/audit.h"
#include "core/common/bounds.h"
#include "core/common/clock.h"
#include "core/common/india_states.h"
#include "core/common/money.h"
#include "core/db/database.h"

#include <algorithm>
#include <cmath>

namespace orva::parties {

using database::Session;

BalanceView balance_view(double stored, Side usual) {
    const Side other = usual == Side::Dr ? Side::Cr : Side::Dr;
    // The sign moves into the side, so the text carries no minus: with usual Cr, -250 shows as
    // 250.00 on Dr and 250 as 250.00 on Cr.
    return {fixed(std::fabs(stored), 2), stored < 0 ? other : usual};
}

std::optional<double> signed_balance(const QString& amount_text, Side chosen, Side usual) {
    const QString text = amount_text.trimmed();
    double value = 0.0;
    if (!text.isEmpty() && !parse_number(text, &value)) return std::nullopt;
    // The chosen side alone decides the sign. With usual Dr, "-500" on Dr is stored as 500 and
    // "500" on Cr as -500.
    const double magnitude = std::fabs(value);
    // Leaves before the negation below, so a zero on the other side is not stored as -0.0.
    if (magnitude == 0.0) return 0.0;
    return chosen == usual ? magnitude : -magnitude;
}

QString code_of_entry(const QString& entry) {
    // The spaces belong to the separator: "18 - Assam" gives "18", while "18-Assam" gives an empty
    // code.
    const int at = entry.indexOf(QStringLiteral(" - "));
    return at < 0 ? QString() : entry.left(at).trimmed();
}

std::pair<QString, QString> state_display(const QString& state_name) {
    if (state_name.isEmpty()) return {QString(), QString()};
    const QString code = state_code_for(state_name);
    // A name outside the table is shown bare; state_from_field takes such text back as a state
    // without a code, as long as it holds no " - ".
    if (code.isEmpty()) return {state_name, QString()};
    return {code + QStringLiteral(" - ") + state_name, code};
}

StateValue state_from_field(const QString& field_text) {
    StateValue out;
    // Text with the separator is judged as a pair and does not fall through to the bare-name case,
    // so "99 - Assam" is refused instead of being stored as a state of that name.
    if (field_text.contains(QStringLiteral(" - "))) {
        const auto [name, code] = india_states::parse_display(field_text);
        // A typed "code - name" must be one row of the table: a wrong pair would decide the tax split.
        if (code.isEmpty() || name.isEmpty() || state_code_for(name) != code) {
            out.error = STATE_MISMATCH;
            return out;
        }
        out.state = name;
        out.state_code = code;
        return out;
    }
    // An empty field and the placeholder both leave state and code null, and a save then writes
    // those nulls over what the record held.
    if (field_text.isEmpty() || field_text == BLANK_STATE) return out;
    out.state = field_text;
    // A bare name takes its own code, never one left in the box by an earlier choice.
    const QString code = state_code_for(field_text.trimmed());
    // A name the table does not know is still accepted; its code stays null.
    if (!code.isEmpty()) out.state_code = code;
    return out;
}

namespace {

// Trimmed, and null (stored as NULL) when nothing is left.
QString value_or_null(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QString() : t;
}

// Works for both record types because they share these member names. Each field here is
// overwritten, so clearing a box on an edit clears the stored value, while members not listed keep
// what the loaded record had. Name, state and balance come in already checked and must not be
// taken from the raw input.
template <class R>
void fill_common(R& rec, const PartyInput& in, const QString& name, const StateValue& state, double balance) {
    rec.name = name;
    rec.email = value_or_null(in.email);
    rec.phone = value_or_null(in.phone);
    rec.address = value_or_null(in.address);
    rec.city = value_or_null(in.city);
    rec.pin_code = value_or_null(in.pin_code);
    const QString country = in.country.trimmed();
    // Unlike the other texts, a blank country is not stored as null but gets this default.
    rec.country = country.isEmpty() ? QStringLiteral("India") : country;
    rec.gstin = value_or_null(in.gstin);
    rec.pan = value_or_null(in.pan);
    rec.state = state.state;
    rec.state_code = state.state_code;
    rec.opening_balance = balance;
    rec.orva_code = value_or_null(in.orva_code);
}

// The cleaned values of a form, or the reason it was refused. Checking stops at the first failure,
// so the values may be read only when error is empty.
struct Checked {
    QString name;
    StateValue state;
    double balance = 0.0;
    QString error;
};

Checked check_input(const PartyInput& in, Side usual, const QString& name_required) {
    Checked c;
    c.name = in.name.trimmed();
    if (c.name.isEmpty()) {
        c.error = name_required;
        return c;
    }
    c.state = state_from_field(in.state_text);
    if (!c.state.error.isEmpty()) {
        c.error = c.state.error;
        return c;
    }
    const auto balance = signed_balance(in.amount_text, in.side, usual);
    // nullopt means unreadable text and must stay distinct from 0.0, which a blank amount gives
    // and which passes.
    if (!balance) {
        c.error = BALANCE_NOT_A_NUMBER;
        return c;
    }
    c.balance = *balance;
    // No refusal becomes an empty string, which the callers read as a pass.
    c.error = bounds::Check().balance(QStringLiteral("Opening balance"), c.balance).refusal().value_or(QString());
    return c;
}

QString right_refusal(const char* operation, const std::optional<User>& user, qint64 company_id, const char* module,
                      bool is_new) {
    // The flag is turned round because create_or_edit expects true for a record that already
    // exists. The word it returns also goes into the guard's text, as in "create customers".
    const char* right = access::create_or_edit(!is_new);
    return access::guard(operation, user, company_id, module, right, QStringLiteral("%1 %2").arg(right, module)).error;
}

}  // namespace

QString tone_color(Tone tone) {
    switch (tone) {
    case Tone::Warning: return QStringLiteral("#b45309");
    case Tone::Progress: return QStringLiteral("#374151");
    case Tone::Success: return QStringLiteral("#15803d");
    // Leaves the switch for the shared return, so the function also has a result for a value
    // outside the listed cases.
    case Tone::Error: break;
    }
    return QStringLiteral("#b91c1c");
}

std::optional<LookupOutcome> check_partner_code(const QString& typed_code) {
    const QString code = typed_code.trimmed();
    if (code.isEmpty()) return LookupOutcome{QStringLiteral("⚠  Please enter a 7-digit Orva company code."), Tone::Warning, {}};
    // Compares with '0' to '9' because QChar::isDigit would also accept digits of other scripts.
    // "12345" fails on its length and "12a4567" on its letter.
    const bool digits = code.size() == 7 && std::all_of(code.begin(), code.end(), [](QChar c) { return c >= '0' && c <= '9'; });
    if (!digits) return LookupOutcome{QStringLiteral("⚠  Code must be exactly 7 digits."), Tone::Warning, {}};
    return std::nullopt;
}

// Folds three endings into one outcome: a profile, no company for the code, or an exception. The
// profile is set only on success, so callers can test it instead of the tone.
LookupOutcome lookup_partner(const QString& code) {
    try {
        auto profile = firebase::fetch_company_by_code(code);
        if (!profile)
            return {QStringLiteral("❌  No company found with code '%1'. Check the code and try again.").arg(code),
                    Tone::Error, {}};
        return {QStringLiteral("✅  Fetched: %1  —  Reg: %2")
                    .arg(profile->value(QStringLiteral("company_name")).toString(),
                         profile->value(QStringLiteral("registration_id")).toString()),
                Tone::Success, profile};
    } catch (const firebase::FirebaseError& e) {
        // This handler stands before the general one so that the service's own QString message is
        // shown; what() has to be decoded from UTF-8.
        return {QStringLiteral("❌  ") + e.message(), Tone::Error, {}};
    } catch (const std::exception& e) {
        return {QStringLiteral("❌  ") + QString::fromUtf8(e.what()), Tone::Error, {}};
    }
}

ProfileFields profile_fields(const QVariantMap& p) {
    // A missing key yields an invalid QVariant, whose text is empty, so absent fields need no test
    // of their own.
    auto text = [&](const char* key) { return p.value(QString::fromLatin1(key)).toString(); };
    ProfileFields f;
    f.name = text("company_name");
    f.email = text("email");
    // The mobile number stands in when the phone is missing or empty.
    f.phone = text("phone").isEmpty() ? text("mobile") : text("phone");
    f.address = text("address");
    f.city = text("city");
    f.pin_code = text("pin_code");
    f.country = text("country");
    f.gstin = text("gstin");
    f.pan = text("pan");
    f.state = text("state");
    return f;
}

CustomerLookups customer_lookups(qint64 company_id) {
    CustomerLookups out;
    Session s;
    out.types = database::select<CustomerType>(s, QStringLiteral("company_id = ?"), {company_id}, QStringLiteral("name, id"));
    // Area and zone names are loaded once into maps, which spares a query for each beat in the
    // loop.
    const auto areas = names_by_id<Area>(s, company_id);
    const auto zones = names_by_id<Zone>(s, company_id);
    for (const Beat& b : database::select<Beat>(s, QStringLiteral("company_id = ?"), {company_id}, QStringLiteral("name, id")))
        out.beats.push_back({*b.id, b.name, name_of(areas, b.area_id), name_of(zones, b.zone_id)});
    return out;
}

std::optional<Customer> read_customer(qint64 id, qint64 company_id) {
    Session s;
    return database::get_in_company<Customer>(s, id, company_id);
}

std::optional<Supplier> read_supplier(qint64 id, qint64 company_id) {
    Session s;
    return database::get_in_company<Supplier>(s, id, company_id);
}

// Each refusal comes before the write, so a refused save has changed nothing, and it hands back
// the given customer_id so the caller still knows which record it was editing.
SaveResult save_customer(const CustomerInput& in, Id customer_id, qint64 company_id, const std::optional<User>& user) {
    const Checked c = check_input(in, Side::Dr, QStringLiteral("Customer Name is required."));
    if (!c.error.isEmpty()) return {false, c.error, customer_id};
    if (QString refusal = right_refusal("save_customer", user, company_id, "customers", !customer_id); !refusal.isEmpty())
        return {false, refusal, customer_id};

    Session s;
    // A type is optional, but one that is given must be found in this company, otherwise the whole
    // save stops.
    if (in.customer_type_id && !database::get_in_company<CustomerType>(s, *in.customer_type_id, company_id))
        return {false, QStringLiteral("Customer type was not found."), customer_id};
    Customer rec;
    if (customer_id) {
        auto found = database::get_in_company<Customer>(s, *customer_id, company_id);
        if (!found) return {false, CUSTOMER_NOT_FOUND, customer_id};
        // Starting from the stored record keeps the fields the form does not carry.
        rec = *found;
    } else {
        rec.company_id = company_id;
    }
    fill_common(rec, in, c.name, c.state, c.balance);
    rec.customer_type_id = in.customer_type_id;
    // A null text is stored as an empty string here, not as NULL like the blank fields in
    // fill_common.
    rec.customer_type = in.customer_type.isNull() ? QStringLiteral("") : in.customer_type;
    // Only beats of this company are stored; with the beat route off no beat is kept at all.
    rec.beat_id = std::nullopt;
    // A beat that is not found is dropped and the save goes on, unlike a missing type. Clearing
    // the field first keeps an edit from retaining the old beat.
    if (in.beat_route_enabled && in.beat_id && database::get_in_company<Beat>(s, *in.beat_id, company_id))
        rec.beat_id = in.beat_id;
    rec.orva_uploaded = false;
    rec.updated_at = clock::now_local();
    database::save(s, rec);
    log_action(user, customer_id ? QStringLiteral("Update") : QStringLiteral("Create"), QStringLiteral("Customers"),
               QStringLiteral("Customer '%1' was %2 successfully.")
                   .arg(rec.name, customer_id ? QStringLiteral("updated") : QStringLiteral("created")),
               company_id);
    s.commit();
    // Read after the save, so a new customer reports its own identifier and not the null one
    // passed in.
    return {true, {}, rec.id};
}

SaveResult save_supplier(const PartyInput& in, Id supplier_id, qint64 company_id, const std::optional<User>& user) {
    // With Cr as the usual side, 1000 typed on Cr is stored as 1000 and on Dr as -1000, the
    // reverse of a customer.
    const Checked c = check_input(in, Side::Cr, QStringLiteral("Supplier Name is required."));
    if (!c.error.isEmpty()) return {false, c.error, supplier_id};
    if (QString refusal = right_refusal("save_supplier", user, company_id, "suppliers", !supplier_id); !refusal.isEmpty())

        return {false, refusal, supplier_id};

    Session s;
    Supplier rec;
    if (supplier_id) {
        auto found = database::get_in_company<Supplier>(s, *supplier_id, company_id);
        if (!found) return {false, SUPPLIER_NOT_FOUND, supplier_id};
        rec = *found;
    } else {
        rec.company_id = company_id;
    }
    fill_common(rec, in, c.name, c.state, c.balance);
    database::save(s, rec);
    s.commit();
    return {true, {}, rec.id};
}

}  // namespace orva::parties
