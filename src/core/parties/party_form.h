// What the customer and supplier forms compute and store: the signed opening balance, the state and
// its GST code, the lists the customer form offers, and the one save of each kind of party.
#pragma once
#include "core/db/models.h"

#include <QHash>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <utility>
#include <vector>

namespace orva::parties {

// ---- opening balance

// Dr: the party owes the business; Cr: the business owes the party.
enum class Side { Dr, Cr };

inline const QString BALANCE_NOT_A_NUMBER = QStringLiteral("Opening balance must be a number.");

// How a stored balance shows: its magnitude with two decimals and the side. `usual` is the side a
// positive balance stands for (Dr for a customer's receivable, Cr for a supplier's payable); zero
// shows on the usual side.
struct BalanceView {
    QString amount;
    Side side = Side::Dr;
};
BalanceView balance_view(double stored, Side usual);

// The stored value of a typed amount: its magnitude, positive on the usual side and negative on the
// other; the typed sign is ignored and an empty text counts as 0. nullopt when it is not a number.
std::optional<double> signed_balance(const QString& amount_text, Side chosen, Side usual);

// ---- state and state code

inline const QString BLANK_STATE = QStringLiteral("— Select State —");
inline const QString STATE_MISMATCH = QStringLiteral("State code and name do not match the state list.");

// The code shown beside an entry: the part before the first " - ", trimmed; empty for any other text.
QString code_of_entry(const QString& entry);

// The text the state field shows for a stored state name ("18 - Assam", or the bare name when it is
// not in the table; empty for none) and the code the box beside it shows.
std::pair<QString, QString> state_display(const QString& state_name);

// The state and code a save stores from the field's text. A null QString stands for no value.
struct StateValue {
    QString state;
    QString state_code;
    QString error;  // set when "code - name" is not a row of the state table
};
StateValue state_from_field(const QString& field_text);

// ---- what the customer form offers

struct BeatChoice {
    qint64 id = 0;
    QString name;
    QString area;  // the names of its area and of its own zone; empty where none is found
    QString zone;
};
struct CustomerLookups {
    std::vector<CustomerType> types;  // by name
    std::vector<BeatChoice> beats;    // by name
};
CustomerLookups customer_lookups(qint64 company_id);

std::optional<Customer> read_customer(qint64 id, qint64 company_id);
std::optional<Supplier> read_supplier(qint64 id, qint64 company_id);

// ---- partner lookup by cloud company code

enum class Tone { Warning, Progress, Error, Success };
// The colour of a status line: amber, grey, red, green.
QString tone_color(Tone tone);

struct LookupOutcome {
    QString status;
    Tone tone = Tone::Error;
    std::optional<QVariantMap> profile;  // the company's public profile when one was found
};

inline const QString LOOKUP_CONNECTING = QStringLiteral("Connecting to Orva network...");

// The answer to a code that is not worth a request (empty, or not exactly 7 digits); nullopt for a
// well-formed code.
std::optional<LookupOutcome> check_partner_code(const QString& typed_code);

// Asks the cloud directory for the company with the (well-formed, trimmed) code. Blocks its thread
// until the answer or the client's time-out; every failure becomes a status text.
LookupOutcome lookup_partner(const QString& code);

// The form's fields as the profile fills them (also with empty texts where it has none).
struct ProfileFields {
    QString name, email, phone, address, city, pin_code, country, gstin, pan, state;
};
ProfileFields profile_fields(const QVariantMap& profile);

// ---- saving

// The fields both forms share, as typed.
struct PartyInput {
    QString name;
    QString email;
    QString phone;
    QString address;
    QString city;
    QString pin_code;
    QString country;
    QString gstin;
    QString pan;
    QString state_text;  // the state field's current text
    QString amount_text;
    Side side = Side::Dr;
    QString orva_code;
};

struct CustomerInput : PartyInput {
    Id customer_type_id;
    QString customer_type;  // the chosen entry's text; empty for none
    Id beat_id;
    bool beat_route_enabled = false;  // off: the customer is stored without a beat
};

struct SaveResult {
    bool ok = false;
    QString message;  // the refusal, for the form's error line
    Id id;
};

inline const QString CUSTOMER_NOT_FOUND = QStringLiteral("Customer not found.");
inline const QString SUPPLIER_NOT_FOUND = QStringLiteral("Supplier not found.");

// Validates and writes a customer in one transaction with its audit entry under `user`. The user
// needs "create" (new) or "edit" (stored) on customers. The save marks the customer for the next
// cloud upload and stamps its update time.
SaveResult save_customer(const CustomerInput& in, Id customer_id, qint64 company_id, const std::optional<User>& user);

// The same for a supplier (rights on suppliers); no audit entry and no upload mark.
SaveResult save_supplier(const PartyInput& in, Id supplier_id, qint64 company_id, const std::optional<User>& user);

}  // namespace orva::parties
