// The customer import page: customers created and updated from a workbook, matched by ID or phone.
#pragma once
#include "views/widgets/import_page.h"

#include <optional>

namespace orva::views {

// The customer and supplier pages differ in their record type, texts and columns only.
class PartyImportPage : public ImportPage {
    Q_OBJECT
public:
    using ImportPage::ImportPage;
    // Adopts the company when one is given and empties the page; the workspace calls it before showing it.
    void load(std::optional<qint64> company_id = std::nullopt);

protected:
    static Texts party_texts(const QString& plural, const QString& lower, const QString& back);
    static std::vector<Badge> party_badges();
    // The keys of the columns both pages show after Action, up to PAN.
    static QStringList party_keys();
    static QString party_result(const imports::RunResult& r, const QString& lower);
    // The columns after Action, in the order of their field keys.
    virtual QStringList preview_keys() const = 0;
    virtual std::vector<bool> matches() const = 0;
    void populate_preview() override;
};

class ImportCustomersView : public PartyImportPage {
    Q_OBJECT
public:
    explicit ImportCustomersView(QWidget* parent = nullptr);

protected:
    const imports::Layout& layout() const override;
    QStringList preview_keys() const override;
    std::vector<bool> matches() const override;
    std::function<QString(const imports::Progress&)> make_run() override;
    bool write_sample(const QString& path, QString* error) override;
};

}  // namespace orva::views
