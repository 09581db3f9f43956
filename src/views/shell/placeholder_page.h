// Shared base of the stand-in pages that hold a place in the workspace until the real pages land:
// each keeps what the workspace hands it and, while a test has a spy installed, records every call.
#pragma once
#include "core/db/models.h"

#include <QComboBox>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <optional>

namespace orva::views {

class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    PlaceholderPage(const QString& caption, QWidget* parent = nullptr);

    std::optional<orva::User> current_user;
    qint64 company_id = 1;

    void set_user(const std::optional<orva::User>& user);

    // Test seam: while a spy exists, every call of every stand-in is recorded in order as
    // "ClassName.call(arg, arg)" (a missing value reads "null").
    struct Spy {
        Spy();
        ~Spy();
        QStringList calls;
        // The calls of one class, without its name: "load_customers(2)".
        QStringList of(const QString& class_name) const;
    };

protected:
    void adopt(qint64 company) { company_id = company; }
    void note(const char* call, const QVariantList& args = {}) const;
    static QVariant arg(const std::optional<qint64>& value) {
        return value ? QVariant(qlonglong(*value)) : QVariant(QStringLiteral("null"));
    }
    QComboBox* party_combo();
};

}  // namespace orva::views
