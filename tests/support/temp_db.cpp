/*
 * Points the database layer at a throwaway file for one test and fills it with the accounts the
 * test acts as. The file in use is shared state that a Session picks up by itself, so a TempDb
 * must exist before the helpers here are called.
 */
#include "support/temp_db.h"

#include "core/access/auth.h"

namespace orva::testing {

TempDb::TempDb() {
    path_ = dir_.filePath(QStringLiteral("test.ov"));
    database::use_database_file(path_);
    database::create_db_and_tables();
}

// Runs before dir_ is destroyed and removes its folder, so the switch away from path_ comes first.
TempDb::~TempDb() { database::use_database_file(QString()); }

SeededCompany seed_company(const QString& username, const QString& company_name) {
    auto [ok, msg] = auth::register_user(username, username + QStringLiteral("@example.com"), QStringLiteral("secret"),
                                         QStringLiteral("Owner Name"), QString(), company_name);
    if (!ok) throw std::runtime_error(msg.toStdString());
    Session s;
    auto user = database::first<User>(s, QStringLiteral("username = ?"), {username});
    return {*user->company_id, *user};
}

User add_owner(qint64 company_id, const QString& username) {
    Session s;
    User u;
    u.username = username;
    u.email = username + QStringLiteral("@example.com");
    u.full_name = username;
    u.hashed_password = QStringLiteral("-");
    u.company_id = company_id;
    u.is_owner = true;
    database::insert(s, u);
    s.commit();
    return u;
}

std::optional<User> owner_of(qint64 company_id) {

    Session s;
    // With several owners the lowest id wins, so the answer does not vary.
    return database::first<User>(s, QStringLiteral("company_id = ? AND is_owner = 1"), {company_id}, QStringLiteral("id"));
}


}  // namespace orva::testing
