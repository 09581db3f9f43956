// Client of the SMS verification service that sends, checks and cancels one-time codes for password
// recovery. Its address and credentials are settings of the computer; they never appear in the
// program, in a message or in the console, and travel only in request bodies, never in a URL.
#pragma once
#include <QString>

namespace orva::sms {

struct SmsSettings {
    QString base_url;    // origin of the service, e.g. "https://host" (paths are appended)
    QString api_key;
    QString api_secret;
    bool configured() const { return !base_url.isEmpty() && !api_key.isEmpty() && !api_secret.isEmpty(); }
};

// Platform settings store, organisation "OrvaSystem", application "SmsVerify", keys base_url and
// api_key; the secret lies in the credential store in force under kApiSecretKey, never in a plain file.
inline constexpr const char* kApiSecretKey = "sms-api-secret";
SmsSettings load_sms_settings();
// The settings in force: read from the store on first use; tests may put others in force.
SmsSettings sms_settings();
void set_sms_settings(const SmsSettings& settings);
void reload_sms_settings();

inline constexpr const char* kSendPath = "/verify/json";
inline constexpr const char* kCheckPath = "/verify/check/json";
inline constexpr const char* kControlPath = "/verify/control/json";
inline constexpr const char* kBrand = "DodoVod";

struct Timeouts {
    int send_ms = 15000;
    int check_ms = 15000;
    int cancel_ms = 5000;
};

// The outcome of one call. `message` is the refusal the recovery page shows, already worded.
struct CallResult {
    bool ok = false;
    QString request_id;  // from a successful send
    QString message;
};

// Asks the service to send a code to `number` (digits with the country code).
CallResult send_code(const QString& number, int timeout_ms = Timeouts{}.send_ms);
// Checks a typed code against the pending verification.
CallResult check_code(const QString& request_id, const QString& code, int timeout_ms = Timeouts{}.check_ms);
// Cancels a pending verification; its answer and any failure are ignored.
void cancel_verification(const QString& request_id, int timeout_ms = Timeouts{}.cancel_ms) noexcept;

}  // namespace orva::sms
