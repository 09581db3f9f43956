// The partners network: the public profiles of the companies registered with the cloud, without the
// own company's, with a search, their logos and contact actions (copy, e-mail, website).
#pragma once
#include "views/widgets/list_table.h"

#include <QList>
#include <functional>
#include <QThread>
#include <QVariantMap>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTimer;
class QUrl;

namespace orva::views {

// One fetch of the directory; touches no page state and no database.
class _FetchPartnersWorker : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;

signals:
    // ok with the profiles, or not ok with the error's text.
    void result_ready(bool ok, const QList<QVariantMap>& profiles, const QString& error);

protected:
    void run() override;
};

class OrvaPartnersView : public QWidget {
    Q_OBJECT
public:
    explicit OrvaPartnersView(QWidget* parent = nullptr);
    ~OrvaPartnersView() override;

    qint64 company_id = 1;

    void refresh_partners();
    bool refreshing() const { return !workers_.isEmpty(); }
    const QList<QVariantMap>& shown() const { return filtered_; }

    QPushButton* refresh_btn = nullptr;
    QLineEdit* search_input = nullptr;
    ListTable* table = nullptr;

    // Opens a link with the desktop; tests replace it to see what would open.
    static void set_url_opener_for_tests(std::function<bool(const QUrl&)> opener);

signals:
    // A refresh reported (tests wait on it).
    void refresh_finished();

private:
    void on_result(_FetchPartnersWorker* worker, bool ok, const QList<QVariantMap>& profiles, const QString& error);
    void _apply_filter();
    void _populate_table();
    void copy_text(const QString& field, const QString& text);
    void open_mail(const QString& email);
    void open_website(const QString& website);

    QList<QVariantMap> partners_;
    QList<QVariantMap> filtered_;
    QList<_FetchPartnersWorker*> workers_;
    QTimer* spin_timer_ = nullptr;
    int spin_angle_ = 0;
};

}  // namespace orva::views
