/*
 * Takes a user who cannot sign in from a typed username, through a code sent by SMS, to a new
 * stored password. The steps run in order and share the object's fields: sending keeps the name
 * and the request id, checking the code needs that id and sets the verified flag, and the reset
 * needs the flag and the name. Starting again with a new send drops the earlier id and flag.
 */
#include "core/access/password_recovery.h"

#include "core/access/auth.h"
#include "core/db/database.h"

#include <cstdio>

namespace orva {

// With "123456789" the result is "+12345****"; five characters, "12345", is the shortest input
// that gets masked and gives "+1****".
QString mask_phone(const QString& phone) {
    if (phone.size() <= 4) return QStringLiteral("+") + phone;
    return QStringLiteral("+") + phone.left(phone.size() - 4) + QStringLiteral("****");
}

PasswordRecovery::Step PasswordRecovery::send_otp(const QString& typed_username, const QString& typed_phone) {
    const QString name = typed_username.trimmed();
    const QString typed = typed_phone.trimmed();
    // A new request starts a new recovery: an earlier check no longer counts.
    verified_ = false;
    // With the old id gone, a send that fails below leaves verify_otp asking for a new code
    // instead of checking against the earlier request.
    request_id_.clear();
    phone_.clear();
    username_ = name;
    if (name.isEmpty()) return {false, QStringLiteral("Please enter your username.")};

    std::optional<User> user;
    // The session lives only inside this block, so it is closed before the SMS call, which may
    // take up to its timeout.
    try {
        database::Session s;
        user = database::first<User>(s, QStringLiteral("username = ?"), {name});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Password recovery: account lookup failed: %s\n", e.what());
        return {false, QStringLiteral("Could not read the account. Please try again.")};
    }
    if (!user) return {false, QStringLiteral("Username not found.")};

    const QString registered = user->phone;
    if (!registered.isEmpty()) {
        phone_ = registered;
        // An empty typed number skips the comparison, and the code goes to the registered number
        // either way. Otherwise the texts must be identical, so a different spacing inside the
        // number is a mismatch.
        if (!typed.isEmpty() && typed != registered)
            return {false, QStringLiteral("Entered mobile number does not match registered number.")};
    } else {
        return {false, QStringLiteral("This account has no registered mobile number, so no code can be sent. "
                                      "Ask your administrator to add one.")};
    }

    const sms::CallResult r = sms::send_code(phone_, timeouts.send_ms);
    if (!r.ok) return {false, r.message};
    request_id_ = r.request_id;
    return {true, QStringLiteral("OTP sent successfully. Please check your device.")};
}

PasswordRecovery::Step PasswordRecovery::verify_otp(const QString& typed_code) {
    const QString code = typed_code.trimmed();
    if (code.isEmpty()) return {false, QStringLiteral("Please enter the verification code.")};
    if (request_id_.isEmpty()) return {false, QStringLiteral("Please request a code first.")};
    const sms::CallResult r = sms::check_code(request_id_, code, timeouts.check_ms);
    // A failed check keeps the request id, so the user can type another code for the same request.
    if (!r.ok) return {false, r.message};
    verified_ = true;
    return {true, QStringLiteral("Code verified successfully. Enter your new password below.")};
}

PasswordRecovery::Step PasswordRecovery::reset_password(const QString& new_password, const QString& confirmation) {
    if (new_password.isEmpty() || confirmation.isEmpty()) return {false, QStringLiteral("Please fill both password fields.")};
    if (new_password != confirmation) return {false, QStringLiteral("Passwords do not match.")};
    if (!verified_ || username_.isEmpty())
        return {false, QStringLiteral("Please verify the code sent to your mobile number first.")};
    try {
        database::Session s;
        // The record is read afresh by name, so the update starts from the current row and not
        // from the one seen when the code was sent.
        auto user = database::first<User>(s, QStringLiteral("username = ?"), {username_});
        if (!user) return {false, QStringLiteral("User session lost. Please restart.")};
        user->hashed_password = auth::hash_password(new_password);
        database::update(s, *user);
        s.commit();
    } catch (const std::exception& e) {
        // The verified flag is still set here, so the user can try the reset again without another
        // code.
        std::fprintf(stderr, "Password reset failed: %s\n", e.what());
        return {false, QStringLiteral("Failed to reset password: the database could not be written.")};
    }
    // One verified code sets one password.
    verified_ = false;
    request_id_.clear();
    return {true, QStringLiteral("Password reset successful! You can now sign in with your new password.")};
}

void PasswordRecovery::cancel_pending() {
    // The id is not cleared here, and clear() drops it, so a caller that wants both must cancel
    // first.
    if (!request_id_.isEmpty()) sms::cancel_verification(request_id_, timeouts.cancel_ms);
}

void PasswordRecovery::clear() {
    request_id_.clear();
    username_.clear();
    phone_.clear();
    verified_ = false;
}

}  // namespace orva
