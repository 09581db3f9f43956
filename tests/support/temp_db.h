// A fresh database file in a temporary folder, created by the real schema code, per test.
#pragma once
#include "core/db/database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orva::testing {

class TempDb {
public:
    TempDb();
    ~TempDb();
    QString path() const { return path_; }
    QString dir() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString path_;
};

// GoogleTest fixture that gives each test its own database file.
class DbTest : public ::testing::Test {
protected:
    TempDb db;
};

// Signs up a company through the real sign-up and returns its id and owner.
struct SeededCompany {
    qint64 company_id = 0;
    User owner;
};
SeededCompany seed_company(const QString& username = QStringLiteral("owner"),
                           const QString& company_name = QStringLiteral("Test Traders"));
// The first owner of the company as the file holds him (nothing for a company without one): the acting
// user of tests that write through the core.
std::optional<User> owner_of(qint64 company_id);
// Adds an owner account to a company made without sign-up (the fixtures that insert a company row).
User add_owner(qint64 company_id, const QString& username = QStringLiteral("owner"));



}  // namespace orva::testing
