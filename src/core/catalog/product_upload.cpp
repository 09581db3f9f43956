/*
 * Runs one upload job from a snapshot taken earlier. It checks the user's right, sends the masters
 * when asked, sends the products, and passes the accepted identifiers to mark_uploaded together
 * with the snapshot's versions, so that a product saved meanwhile is not marked. A failure caught
 * on the way ends as text in the outcome, not as an exception to the caller.
 */
#include "core/catalog/product_upload.h"

#include "core/access/guard.h"
#include "core/db/database.h"

#include <QDebug>

#include "core/cloud/firebase_service.h"

namespace orva::products {

UploadOutcome send_upload(const UploadSnapshot& snapshot, bool with_masters) {
    UploadOutcome out;
    if (auto a = access::guard("send_upload", snapshot.user, snapshot.company_id, "products", "upload",
                               QStringLiteral("upload products"));
        !a) {
        out.error = a.error;
        return out;
    }
    try {
        QStringList master_errors;
        if (with_masters) {
            const auto m = firebase::upload_master_data_to_firebase(snapshot.company_code, snapshot.categories,
                                                                    snapshot.units, snapshot.product_companies,
                                                                    snapshot.tax_rates);
            out.masters = m.uploaded;
            master_errors = m.errors;
        }
        const auto p = firebase::upload_products_to_firebase(snapshot.products, snapshot.company_code);
        // Counts set before a later step throws stay in the outcome: if the marking fails,
        // products still tells how many were sent while error is filled.
        out.products = p.uploaded;
        out.errors = p.errors + master_errors;
        if (!p.uploaded_ids.isEmpty()) out.marked = mark_uploaded(p.uploaded_ids, snapshot.versions, snapshot.company_id, snapshot.user);

    } catch (const firebase::FirebaseError& e) {
        out.error = e.message();
    } catch (const database::DbError& e) {
        qWarning() << "Marking uploaded products failed:" << e.what();
        out.error = QStringLiteral("The upload flags could not be saved.");
    } catch (const std::exception& e) {
        qWarning() << "The upload failed:" << e.what();
        out.error = QStringLiteral("The upload failed.");
    }
    return out;
}

}  // namespace orva::products
