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

}  // namespace orva::testing
