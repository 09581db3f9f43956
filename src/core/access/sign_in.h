// The sign-in check as the sign-in worker runs it: plain values in, plain values out, never a raise.
#pragma once
#include "core/db/models.h"

#include <QString>

namespace orva::auth {

// The stored fields of a signed-in user that cross back from the worker.
struct SignInFields {
    qint64 id = 0;
    QString username;
    QString full_name;
    QString email;
    Id company_id;
    Id role_id;
    bool is_owner = false;
    QString hashed_password;
};

struct SignInResult {
    bool success = false;
    QString message;  // the refusal or the failure's text when !success
    SignInFields fields;
};

// authenticate_user on the calling thread's own connection; any failure becomes a refused result.
SignInResult run_sign_in_check(const QString& username, const QString& password) noexcept;

// The user handed to the workspace: the eight fields, every other field at its default.
User user_from_sign_in(const SignInFields& fields);

}  // namespace orva::auth
