// One password recovery by SMS code: find the account, send a code to its registered mobile
// number, check the code, then store the new password. The new password is accepted only after a
// successful check in this same recovery.
#pragma once
#include "core/cloud/sms_verify.h"

#include <QString>

namespace orva {

// "+" and the number with its last four characters replaced by "****"; short numbers whole.
QString mask_phone(const QString& phone);

class PasswordRecovery {
public:
    // ok: the step passed and `message` is the progress text; otherwise `message` is the refusal.
    struct Step {
        bool ok = false;
        QString message;
    };

    Step send_otp(const QString& typed_username, const QString& typed_phone);
    Step verify_otp(const QString& typed_code);
    Step reset_password(const QString& new_password, const QString& confirmation);
    // Cancels a pending verification, if any, ignoring the outcome.
    void cancel_pending();
    // Forgets everything of this recovery.
    void clear();

    const QString& request_id() const { return request_id_; }
    const QString& username() const { return username_; }
    const QString& phone() const { return phone_; }
    bool verified() const { return verified_; }

    sms::Timeouts timeouts;

private:
    QString request_id_;
    QString username_;
    QString phone_;
    // Set only by a successful check of the code sent for `username_`; the new password needs it.
    bool verified_ = false;
};

}  // namespace orva
