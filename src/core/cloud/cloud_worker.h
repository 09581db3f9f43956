// A thread that runs one prepared cloud call and reports once, on the thread that started it, with the
// call's result or the text of the error it raised. It touches neither the database nor any widget.
#pragma once
#include <QThread>
#include <QVariant>
#include <functional>

namespace orva {

class _CloudWorker : public QThread {
    Q_OBJECT
public:
    explicit _CloudWorker(std::function<QVariant()> call, QObject* parent = nullptr);

signals:
    // ok with the call's result, or not ok with the error's text.
    void result_ready(bool ok, const QVariant& result, const QString& error);

protected:
    void run() override;

private:
    std::function<QVariant()> call_;
};

}  // namespace orva
