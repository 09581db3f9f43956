#include "core/stock/stock_alert.h"
#include "views/shell/dialogs.h"
#include "views/catalog/stock_warning_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;

namespace {

struct Seen {
    QString title, message, product, available;
    std::optional<QString> attempted;
    int result = -1;
};

// Runs the alert through the seam, reads what it shows and closes it with OK.
Seen run(const std::function<void()>& show) {
    Seen seen;
    dialogs::Recorder rec;
    rec.on_exec = [&](QDialog* d) {
        auto* w = qobject_cast<StockWarningDialog*>(d);
        EXPECT_NE(w, nullptr);
        if (!w) return int(QDialog::Rejected);
        w->show();
        seen.title = w->windowTitle();
        seen.message = w->message_label->text();
        seen.product = w->product_label->text();
        seen.available = w->available_label->text();
        if (w->attempted_label) seen.attempted = w->attempted_label->text();
        QTest::mouseClick(w->ok_btn, Qt::LeftButton);
        seen.result = w->result();
        return seen.result;
    };
    show();
    return seen;
}

}  // namespace

// Each operation that refuses to bill past the stock, with the texts it hands the alert.
TEST(StockWarningDialog, ShowsWhatEachCallerPassesAndClosesWithOk) {
    struct Case {
        const char* caller;
        stock_alert::Texts texts;
        const char* product;
        const char* message;
    } cases[] = {
        {"invoice save, short batch",
         stock_alert::batch_insufficient("Soap", "B-12", "4.00 PCS (0.33 BOX)", "24.00 PCS (2.00 BOX)"),
         "Soap (Batch: B-12)",
         "Negative stock billing is disabled. Available stock for batch 'B-12' is zero or insufficient."},
        {"invoice save, no stock", stock_alert::stock_exhausted("Soap", "0.00 PCS"), "Soap",
         "Negative stock billing is disabled. Available stock is zero or less."},
        {"invoice save, quantity above stock", stock_alert::quantity_exceeds("Soap", "3.00 PCS", "5.00 PCS"), "Soap",
         "Negative stock billing is disabled. The billed quantity exceeds available stock."},
        {"order conversion", stock_alert::order_conversion("Soap", "1.00 BOX", QStringLiteral("2.00 BOX")), "Soap",
         "Negative stock billing is disabled. Cannot convert Sales Order to Invoice."},
        {"order conversion without quantity", stock_alert::order_conversion("Soap", "1.00 BOX", std::nullopt), "Soap",
         "Negative stock billing is disabled. Cannot convert Sales Order to Invoice."},
    };
    for (const auto& c : cases) {
        Seen seen = run([&] { StockWarningDialog::show_alert(c.texts); });
        EXPECT_EQ(seen.title, QStringLiteral("Stock Validation Alert")) << c.caller;
        EXPECT_EQ(seen.product, QString::fromUtf8(c.product)) << c.caller;
        EXPECT_EQ(seen.message, QString::fromUtf8(c.message)) << c.caller;
        EXPECT_EQ(seen.available, c.texts.available) << c.caller;
        EXPECT_EQ(seen.attempted, c.texts.attempted) << c.caller;
        EXPECT_EQ(seen.result, int(QDialog::Accepted)) << c.caller;
    }
}

TEST(StockWarningDialog, DefaultsAndShapes) {
    // No message: the default line; no attempted quantity (null or empty): one grid row and a shorter dialog.
    StockWarningDialog plain(QStringLiteral("Oil"), QStringLiteral("-2.00 LTR"));
    StockWarningDialog empty_attempt(QStringLiteral("Oil"), QStringLiteral("-2.00 LTR"), QString(), QString());
    StockWarningDialog both(QStringLiteral("Oil"), QStringLiteral("-2.00 LTR"), QStringLiteral("5.00 LTR"));
    EXPECT_EQ(plain.message_label->text(),
              QStringLiteral("Negative stock billing is disabled. Please verify inventory levels."));
    EXPECT_EQ(plain.available_label->text(), QStringLiteral("-2.00 LTR"));
    EXPECT_EQ(plain.attempted_label, nullptr);
    EXPECT_EQ(empty_attempt.attempted_label, nullptr);
    ASSERT_NE(both.attempted_label, nullptr);
    EXPECT_LT(plain.sizeHint().height(), both.sizeHint().height());
    EXPECT_EQ(plain.minimumWidth(), 500);

    // A long message wraps under the title instead of widening the dialog.
    const QString long_message = QStringLiteral("Negative stock billing is disabled. ").repeated(8);
    StockWarningDialog wrapped(QStringLiteral("Oil"), QStringLiteral("1.00 LTR"), std::nullopt, long_message);
    wrapped.show();
    wrapped.adjustSize();
    EXPECT_TRUE(wrapped.message_label->wordWrap());
    EXPECT_LT(wrapped.width(), wrapped.message_label->fontMetrics().horizontalAdvance(long_message));
    EXPECT_GT(wrapped.message_label->height(), 2 * wrapped.message_label->fontMetrics().height());

    // Escape closes it as rejected, which the callers treat like OK.
    wrapped.activateWindow();
    QTest::keyClick(&wrapped, Qt::Key_Escape);
    EXPECT_EQ(wrapped.result(), int(QDialog::Rejected));
    EXPECT_FALSE(wrapped.isVisible());
}
