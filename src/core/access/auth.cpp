#include "core/access/auth.h"

#include "core/db/database.h"
#include "core/access/user_permission.h"

#include <QRandomGenerator>
#include <openssl/evp.h>

namespace orva::auth {
namespace {

QString derive_hex(const QString& password, const QString& salt_text) {
    const QByteArray pw = password.toUtf8();
    const QByteArray salt = salt_text.toUtf8();
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC(pw.constData(), pw.size(), reinterpret_cast<const unsigned char*>(salt.constData()),
                          salt.size(), kPbkdf2Iterations, EVP_sha256(), sizeof out, out) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex());
}

}  // namespace

QString hash_password(const QString& password) {
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()),
                                         reinterpret_cast<quint32*>(salt.data() + salt.size()));
    const QString salt_text = QString::fromLatin1(salt.toHex());
    return salt_text + ':' + derive_hex(password, salt_text);
}

bool verify_password(const QString& password, const QString& stored_hash) {
    if (stored_hash.isNull()) return false;
    const QStringList parts = stored_hash.split(':');
    if (parts.size() != 2) return false;
    const QString derived = derive_hex(password, parts[0]);
    return !derived.isEmpty() && derived == parts[1];
}

QStringList signup_permission_keys() {
    QStringList keys;
    for (const auto& k : module_keys())
        if (k.key != QLatin1String("beat_route") && k.key != QLatin1String("audit_log")) keys << k.key;
    return keys;
}

namespace {

using database::Session;

// Every right on: the owner's role and each of its modules.
template <class R>
void grant_all(R& r) {
    r.can_view = r.can_create = r.can_edit = r.can_delete = r.can_print = true;
    r.can_import = r.can_export = r.can_download = r.can_upload = true;
}

// The company's "Admin" role with every right on every module a sign-up grants.
qint64 insert_admin_role(Session& s, qint64 company_id) {
    Role admin;
    admin.name = QStringLiteral("Admin");
    admin.company_id = company_id;
    grant_all(admin);
    const qint64 role_id = database::insert(s, admin);
    for (const QString& key : signup_permission_keys()) {
        RolePermission p;
        p.role_id = role_id;
        p.module_name = key;
        grant_all(p);
        database::insert(s, p);
    }
    return role_id;
}

// The masters a new company starts with: units, GST rates and customer types.
void insert_starting_masters(Session& s, qint64 company_id) {
    for (const char* name : {"PCS", "BDL", "CASE", "KG", "LTR", "BOX"}) {
        Unit u;
        u.name = QString::fromLatin1(name);
        u.company_id = company_id;
        database::insert(s, u);
    }
    const std::pair<const char*, double> rates[] = {{"GST 0%", 0.0},   {"GST 3%", 3.0},   {"GST 5%", 5.0},
                                                    {"GST 12%", 12.0}, {"GST 18%", 18.0}, {"GST 28%", 28.0}};
    for (const auto& [name, pct] : rates) {
        TaxRate t;
        t.name = QString::fromLatin1(name);
        t.percentage = pct;
        t.company_id = company_id;
        database::insert(s, t);
    }
    for (const char* name : {"Retail", "Wholesale", "Distributor"}) {
        CustomerType t;
        t.name = QString::fromLatin1(name);
        t.company_id = company_id;
        database::insert(s, t);
    }
}

void insert_account(Session& s, const QString& name, const QString& type, qint64 company_id) {
    CashBank a;
    a.name = name;
    a.account_type = type;
    a.opening_balance = 0.0;
    a.company_id = company_id;
    database::insert(s, a);
}

// The settings, accounts and warehouse a new company starts with.
void insert_starting_settings(Session& s, qint64 company_id) {
    InvoiceSettings settings;  // record defaults: counters 1, switches off, batches on
    settings.company_id = company_id;
    settings.show_gst_in_print = false;
    settings.allow_negative_stock_billing = false;
    database::insert(s, settings);

    PrefixSettings prefixes;
    prefixes.company_id = company_id;
    database::insert(s, prefixes);

    insert_account(s, QStringLiteral("Cash in Hand"), QStringLiteral("Cash"), company_id);
    insert_account(s, QStringLiteral("Main Bank A/c"), QStringLiteral("Bank"), company_id);

    Warehouse main;
    main.name = QStringLiteral("Main Warehouse");
    main.is_default = true;
    main.is_active = true;
    main.company_id = company_id;
    database::insert(s, main);
}

}  // namespace

std::pair<bool, QString> register_user(const QString& username, const QString& email, const QString& password,
                                       const QString& full_name, const QString& phone, const QString& company_name) {
    if (username.isEmpty() || email.isEmpty() || password.isEmpty() || full_name.isEmpty())
        return {false, QStringLiteral("All fields are required.")};

    using namespace database;
    Session s;
    if (count<User>(s, QStringLiteral("username = ?"), {username}) > 0)
        return {false, QStringLiteral("Username already exists.")};
    if (count<User>(s, QStringLiteral("email = ?"), {email}) > 0)
        return {false, QStringLiteral("Email already exists.")};

    Company company;
    company.name = company_name.isEmpty() ? QStringLiteral("My Company") : company_name;
    const qint64 cid = insert(s, company);
    const qint64 role_id = insert_admin_role(s, cid);

    User user;
    user.username = username;
    user.email = email;
    user.phone = phone.isEmpty() ? QString() : phone;
    user.hashed_password = hash_password(password);
    user.full_name = full_name;
    user.company_id = cid;
    user.is_owner = true;
    user.role_id = role_id;
    user.is_salesman = false;
    insert(s, user);

    insert_starting_masters(s, cid);
    insert_starting_settings(s, cid);
    s.commit();
    return {true, QStringLiteral("Registration successful.")};
}

AuthResult authenticate_user(const QString& username, const QString& password) {
    if (username.isEmpty() || password.isEmpty())
        return {false, QStringLiteral("Username and password are required."), std::nullopt};
    std::optional<User> user;
    {
        Session s;
        user = database::first<User>(s, QStringLiteral("username = ?"), {username});
    }
    if (!user || !verify_password(password, user->hashed_password))
        return {false, QStringLiteral("Invalid username or password."), std::nullopt};
    return {true, QString(), user};
}

}  // namespace orva::auth
