// Taking over a partner's catalogue or schemes from the cloud into the local company: the fetch,
// the checks of every remote value, and the writes, each entry in a savepoint of its own so that an
// entry that fails part-way leaves the company as it was before that entry. Runs on a worker thread
// (its own database connection); progress goes out through the callback.
#pragma once
#include "core/db/models.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace orva::partners {

struct PartnerSupplier {
    QString name;
    QString code;
};
// The company's suppliers that carry a cloud code, ordered by name.
QList<PartnerSupplier> partner_suppliers(qint64 company_id);

// Position 0..100 and the line under the progress bar.
using DownloadProgress = std::function<void(int position, const QString& message)>;

struct ProductDownloadResult {
    int categories_added = 0;
    int units_added = 0;
    int companies_added = 0;
    int tax_rates_added = 0;
    int products_added = 0;
    int products_updated = 0;
    int multi_units_added = 0;
    QStringList errors;
    bool stored_anything() const;
};

struct SchemeDownloadResult {
    int schemes_added = 0;
    int schemes_updated = 0;
    int links_created = 0;
    int stored_inactive = 0;  // schemes left or put inactive until the user activates them
    QStringList errors;       // failed and skipped entries
};

// Fetches the partner's masters and products for the code and stores them in the company. Throws
// firebase::FirebaseError when a fetch fails (nothing is written then) and database::DbError when a
// commit fails; a second download into the same company while one runs is refused (DownloadBusy).
// Nothing is fetched or stored when `user` may not download products into the company (the refusal
// is the only error then); likewise for schemes.
ProductDownloadResult download_partner_products(const QString& partner_code, qint64 company_id,
                                                const std::optional<User>& user, const DownloadProgress& progress = {});

// Fetches the partner's schemes for the code and stores them in the company. New schemes are stored
// inactive; an updated scheme keeps its flag only while its terms stay the same and the partner's is
// active. A scheme limited to products of which the company has none is skipped and reported.
SchemeDownloadResult download_partner_schemes(const QString& partner_code, qint64 company_id,
                                              const std::optional<User>& user, const DownloadProgress& progress = {});


class DownloadBusy : public std::runtime_error {
public:
    DownloadBusy() : std::runtime_error("A download into this company is already running. Please wait for it to finish.") {}
};

// The status texts of an ended download: the summary lines, or empty when nothing was stored.
QString product_summary(const ProductDownloadResult& r);
QString scheme_summary(const SchemeDownloadResult& r);
// "⚠️ <k> error(s):" and the first 5 errors, "" without errors.
QString error_lines(const QStringList& errors);

}  // namespace orva::partners
