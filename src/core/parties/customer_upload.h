// Sending customers to the cloud document store for the salesman app: the record each upload sends,
// the mark that keeps a customer changed meanwhile pending, and the bulk upload's worker thread.
#pragma once
#include "core/cloud/firebase_service.h"

#include <QThread>
#include <optional>
#include <vector>

namespace orva::parties {

// The company's cloud code and name; empty texts when the company is missing or unreadable.
struct CompanyInfo {
    QString code;
    QString name;
};
CompanyInfo company_info(qint64 company_id);

// One customer as it goes up, with its stored update time as read.
struct PendingCustomer {
    firebase::CustomerUpload record;
    QVariant version;
};

// The company's pending customers (not yet uploaded) in identifier order, or the one customer asked
// for whatever its mark; names of beat, area and the beat's own zone from the company's records.
std::vector<PendingCustomer> customers_to_upload(qint64 company_id, const CompanyInfo& company,
                                                 std::optional<qint64> only = std::nullopt);
qint64 pending_customer_count(qint64 company_id);

// Marks the customer uploaded when its update time is still the one sent (an empty one matches an
// empty one), so a save made while it was on its way keeps it pending. True when marked.
// Nothing is marked when `user` may not upload the company's customers.
bool mark_customer_uploaded(qint64 customer_id, const QVariant& version, qint64 company_id, const std::optional<User>& user);

// The bulk upload: reads the pending customers, sends and marks them one by one. Returns the count,
// or 0 with the failure's message; customers marked before a failure stay marked.
std::pair<int, QString> upload_pending_customers(qint64 company_id, const QString& company_code,
                                                 const QString& company_name, const std::optional<User>& user);

class CustomerOrvaUploadWorker : public QThread {
    Q_OBJECT
public:
    CustomerOrvaUploadWorker(qint64 company_id, const QString& company_code, const QString& company_name,
                             const std::optional<User>& user, QObject* parent = nullptr);

signals:
    // Emitted once at the end of run: the count, or 0 and the failure's message.
    void result_ready(int count, const QString& error);

protected:
    void run() override;

private:
    qint64 company_id_;
    QString company_code_;
    QString company_name_;
    std::optional<User> user_;
};


}  // namespace orva::parties
