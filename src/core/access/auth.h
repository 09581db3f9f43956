// Passwords, sign-up of a new company with its starting records, and the sign-in lookup.
#pragma once
#include "core/db/models.h"

#include <utility>
#include <variant>

namespace orva::auth {

constexpr int kPbkdf2Iterations = 100000;

// "salt:hash": a 32-character hex salt text and the 64-character hex PBKDF2-HMAC-SHA256 key,
// derived with the salt text's own bytes as the salt.
QString hash_password(const QString& password);
bool verify_password(const QString& password, const QString& stored_hash);

// Creates the company, its Admin role with permission rows, the owner and the starting masters,
// in one transaction. Database errors are raised as database::DbError, leaving nothing behind.
std::pair<bool, QString> register_user(const QString& username, const QString& email, const QString& password,
                                       const QString& full_name, const QString& phone = QString(),
                                       const QString& company_name = QStringLiteral("My Company"));

struct AuthResult {
    bool ok = false;
    QString message;          // set when !ok
    std::optional<User> user;  // set when ok
};
AuthResult authenticate_user(const QString& username, const QString& password);

// The module keys that sign-up gives the Admin role a row for, in order.
QStringList signup_permission_keys();

}  // namespace orva::auth

namespace orva {
using auth::authenticate_user;
using auth::hash_password;
using auth::register_user;
using auth::verify_password;
}  // namespace orva
