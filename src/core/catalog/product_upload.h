// Sending a product snapshot to the cloud document store and marking what it accepted.
#pragma once
#include "core/catalog/products.h"

namespace orva::products {

struct UploadOutcome {
    QString error;  // a failure of the whole job; empty when it ran
    int products = 0;
    int masters = 0;
    QStringList errors;  // the product call's lines, then the master call's
    int marked = 0;      // products marked uploaded (changed ones stay marked for the next upload)
};

// Sends the masters (when asked) and then the products, and marks uploaded each accepted product
// that nobody changed meanwhile. Safe on a worker thread: it opens its own session.
UploadOutcome send_upload(const UploadSnapshot& snapshot, bool with_masters);

}  // namespace orva::products
