/*
 * Flattens the outcome of authenticate_user into plain values that can be passed between threads,
 * and rebuilds a User from them on the other side.
 */
#include "core/access/sign_in.h"

#include "core/access/auth.h"

#include <cstdio>

namespace orva::auth {

SignInResult run_sign_in_check(const QString& username, const QString& password) noexcept {
    SignInResult out;
    try {
        const AuthResult r = authenticate_user(username, password);
        // An ok result without a user counts as a refusal, because the user is dereferenced below.
        if (!r.ok || !r.user) {
            out.message = r.message;
            return out;
        }
        const User& u = *r.user;
        out.success = true;
        out.fields = SignInFields{u.id.value_or(0), u.username, u.full_name, u.email,
                                  u.company_id, u.role_id, u.is_owner, u.hashed_password};
    } catch (const std::exception& e) {
        // The statement and the driver's text go to the console only.
        std::fprintf(stderr, "Sign-in check failed: %s\n", e.what());
        // success is set before the fields are copied, so the result is reset to keep a throw in
        // between from leaving a half-filled success.
        out = SignInResult{};
        out.message = QStringLiteral("The sign-in check failed.");
    } catch (...) {
        // The function is noexcept, so an exception of any other type that got out would end the
        // process.
        out = SignInResult{};
        out.message = QStringLiteral("The sign-in check failed.");
    }
    return out;
}

User user_from_sign_in(const SignInFields& f) {
    User u;
    // A user who had no id comes back with id 0 rather than an empty one, since the check stored
    // value_or(0).
    u.id = f.id;
    u.username = f.username;
    u.full_name = f.full_name;
    u.email = f.email;
    u.company_id = f.company_id;
    u.role_id = f.role_id;
    u.is_owner = f.is_owner;
    u.hashed_password = f.hashed_password;
    return u;
}

}  // namespace orva::auth
