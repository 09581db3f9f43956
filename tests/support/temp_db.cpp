#include "support/temp_db.h"

#include "core/access/auth.h"

namespace orva::testing {

TempDb::TempDb() {
    path_ = dir_.filePath(QStringLiteral("test.ov"));
    database::use_database_file(path_);
    database::create_db_and_tables();
}

TempDb::~TempDb() { database::use_database_file(QString()); }

SeededCompany seed_company(const QString& username, const QString& company_name) {
    auto [ok, msg] = auth::register_user(username, username + QStringLiteral("@example.com"), QStringLiteral("secret"),
                                         QStringLiteral("Owner Name"), QString(), company_name);
    if (!ok) throw std::runtime_error(msg.toStdString());
    Session s;
    auto user = database::first<User>(s, QStringLiteral("username = ?"), {username});
    return {*user->company_id, *user};
}

}  // namespace orva::testing
