// The shared-invoice download dialog against the loopback document store: the supplier list, the
// fetch and its refusals, the preview, and the hand-over to the purchase invoice import, whose
// failure keeps the dialog open with the reason.
#include "core/db/database.h"
#include "fakes/fake_firestore.h"
#include "support/records.h"
#include "support/temp_db.h"
#include "views/purchases/download_invoice_dialog.h"
#include "views/shell/dialogs.h"
#include "views/shell/workspace_view.h"

#include <QComboBox>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace orva;
using namespace orva::views;
using orva::testing::add_record;

namespace {

// Takes a shared invoice from the remote store through the download dialog into the purchase
// tables. A stored document is found by supplier code and invoice number, previewed, and on Import
// emitted as invoice_ready; the receiver does the import, and its outcome decides whether the
// dialog closes. Fetching blocks until an answer or a timeout, so the tests read the status line
// straight after the click. The fixed time makes expiry dates predictable, and the fixture must
// seed suppliers before a dialog is built, since the dialog lists them.
const QDateTime kNow(QDate(2026, 12, 26), QTime(12, 0));

// The lines travel as JSON text inside one field. The angle brackets in the product name are there
// to show whether it is escaped where rich text is used. 3 at 120.00 makes the line total of
// 360.00.
QString items_json() {
    const QJsonArray items{QJsonObject{{"product_code", "T250"},     {"product_name", "Tea <Gold>"},
                                       {"base_unit", "PCS"},         {"unit", "PCS"},
                                       {"multi_units", QJsonArray{}}, {"scheme", QJsonValue()},
                                       {"quantity", 3.0},            {"rate", 120.0},
                                       {"tax_rate", 5.0},            {"total", 360.0}}};
    return QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact));
}

class DownloadInvoice : public orva::testing::FakeFirestoreTest {
protected:
    void SetUp() override {
        FakeFirestoreTest::SetUp();
        fix_clock(kNow);
        seeded = orva::testing::seed_company("buyer", "Buyer Mart");
        Session s;
        // The company's own code equals the customer_orva_code of the document seeded below, so
        // that invoice is addressed to this buyer and imports without a question.
        s.exec("UPDATE company SET company_code = '7654321', gstin = '29AAACB2222B1Z6' WHERE id = ?", {seeded.company_id});
        s.commit();
        zeta = supplier("Zeta Supplies", "1234567");
        blank = supplier("Alpha Blank", "");
        // A null QVariant becomes SQL NULL, and such a supplier is left out of the dialog's list.
        supplier("No Code Co", QVariant());
        seed_shared("1234567_INV-24_A", "INV/24 A", {{"customer_orva_code", "7654321"}});
    }
    qint64 supplier(const QString& name, const QVariant& code) {
        const qint64 id = *add_record<Supplier>([&](Supplier& x) {
                               x.name = name;
                               x.company_id = seeded.company_id;
                           }).id;
        Session s;
        s.exec("UPDATE supplier SET orva_code = ? WHERE id = ?", {code, id});
        s.commit();
        return id;
    }
    // The caller supplies the document id, which must match what the dialog derives from supplier
    // code and number: "INV/24 A" under 1234567 becomes 1234567_INV-24_A, with the slash as a
    // hyphen and the blank as an underscore.
    void seed_shared(const QString& doc_id, const QString& number, const QVariantMap& extra = {}) {
        // The amounts agree with the single line at 5% tax included: 360.00 / 1.05 = 342.86,
        // leaving 17.14 of tax.
        QVariantMap doc{{"company_code", "1234567"},
                        {"company_name", "Zeta & Co"},
                        {"customer_name", "Buyer Mart"},
                        {"invoice_number", number},
                        {"invoice_date", "2026-12-24 10:00:00"},
                        {"due_date", ""},
                        {"tax_type", "CGST_SGST"},
                        {"subtotal", 342.86},
                        {"tax", 17.14},
                        {"total", 360.0},
                        {"items_json", items_json()},
                        {"expires_at", firebase::utc_stamp(clock::now_utc().addDays(2))}};
        // Applied last, so an entry in extra either adds a field or replaces a default such as
        // expires_at.
        for (auto it = extra.begin(); it != extra.end(); ++it) doc[it.key()] = it.value();
        fake.seed("shared_invoices", doc_id, doc);
    }
    // The dialog with the supplier chosen and the number typed.
    std::unique_ptr<DownloadInvoiceDialog> ready(qint64 supplier_id, const QString& number) {
        auto d = std::make_unique<DownloadInvoiceDialog>(seeded.company_id);
        d->supplier_combo->setCurrentIndex(d->supplier_combo->findData(QVariant::fromValue<qlonglong>(supplier_id)));
        QTest::keyClicks(d->invoice_input, number);
        return d;
    }
    qint64 stored_invoices() {
        Session s(Session::Access::Read);
        return s.scalar("SELECT count(*) FROM purchaseinvoice WHERE company_id = ?", {seeded.company_id}).toLongLong();
    }

    orva::testing::TempDb db;
    orva::testing::SeededCompany seeded;
    qint64 zeta = 0, blank = 0;
};

}  // namespace

TEST_F(DownloadInvoice, ListsConnectedSuppliersByNameAndFetchesTheTypedNumber) {
    DownloadInvoiceDialog d(seeded.company_id);
    EXPECT_EQ(d.windowTitle(), "Download Invoice from Orva Network");
    // Three entries for three suppliers: the prompt takes one place, and the supplier with the
    // NULL code is missing.
    ASSERT_EQ(d.supplier_combo->count(), 3);
    EXPECT_EQ(d.supplier_combo->itemText(0), "— Select a Orva-connected supplier —");
    EXPECT_EQ(d.supplier_combo->itemText(1), "Alpha Blank  []");
    EXPECT_EQ(d.supplier_combo->itemText(2), "Zeta Supplies  [1234567]");

    auto dlg = ready(zeta, "INV/24 A");
    EXPECT_EQ(dlg->badge_label->text(), "🌐 Orva Code: 1234567");
    // Enter in the number field fetches just as the button does.
    QTest::keyClick(dlg->invoice_input, Qt::Key_Return);
    EXPECT_EQ(dlg->status_label->text(), "✅  Invoice fetched successfully!");
    EXPECT_TRUE(fake.requests("GET").last().raw_path.endsWith("/shared_invoices/1234567_INV-24_A"));
    EXPECT_FALSE(dlg->preview_card->isHidden());
    EXPECT_TRUE(dlg->import_btn->isEnabled());
    EXPECT_EQ(dlg->fetch_btn->text(), "  Fetch Invoice");
    // Remote names stay text: escaped in the information block, plain in the table.
    EXPECT_TRUE(dlg->info_label->text().contains("Zeta &amp; Co (Code: 1234567)"));
    EXPECT_TRUE(dlg->info_label->text().contains("<b>Due:</b> —"));
    ASSERT_EQ(dlg->items_table->rowCount(), 1);
    EXPECT_EQ(dlg->items_table->item(0, 0)->text(), "Tea <Gold>");
    EXPECT_EQ(dlg->items_table->item(0, 3)->text(), "₹120.00");
    EXPECT_EQ(dlg->items_table->item(0, 4)->text(), "5.0%");
    // Two days after the fixed 26 December, from the default expires_at of seed_shared().
    EXPECT_EQ(dlg->expiry_label->text(), "⏳ Expires: 2026-12-28 (3-day window)");

    // Another supplier drops the fetched invoice.
    dlg->supplier_combo->setCurrentIndex(1);
    EXPECT_TRUE(dlg->preview_card->isHidden());
    EXPECT_FALSE(dlg->import_btn->isEnabled());
    EXPECT_TRUE(dlg->badge_label->text().isEmpty());
}

TEST_F(DownloadInvoice, FetchRefusalsOnTheStatusLine) {
    // Expired by a single second, which pins the limit to the exact time rather than to the day.
    seed_shared("1234567_OLD-1", "OLD-1", {{"expires_at", firebase::utc_stamp(clock::now_utc().addSecs(-1))}});
    struct Case {
        qint64 supplier;
        const char* number;
        const char* status;
    };
    // Each case breaks one condition and keeps the rest valid where it can: the first two stop at
    // the input, the third at the supplier's code, the last two after asking the store.
    const Case cases[] = {
        {0, "INV/24 A", "⚠  Please select a supplier first."},
        {zeta, "   ", "⚠  Please enter the invoice number."},
        {blank, "INV/24 A", "⚠  This supplier has no Orva code."},
        {zeta, "INV-99", "❌  Invoice 'INV-99' not found for supplier code 1234567.\n"
                         "Make sure the supplier has uploaded this invoice to the Orva network."},
        {zeta, "OLD-1", "⏰  Invoice 'OLD-1' has expired (was only available for 3 days).\nAsk the supplier to re-upload it."},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so no status or fetched invoice carries over from the one
        // before.
        auto d = ready(c.supplier, c.number);
        QTest::mouseClick(d->fetch_btn, Qt::LeftButton);
        EXPECT_EQ(d->status_label->text(), c.status) << c.number;
        EXPECT_FALSE(d->import_btn->isEnabled()) << c.number;
    }
    // A failed fetch after a good one keeps the good one for Import.
    auto d = ready(zeta, "INV/24 A");
    QTest::mouseClick(d->fetch_btn, Qt::LeftButton);
    d->invoice_input->setText("INV-99");
    fake.fail(orva::testing::FakeFirestore::Failure::NoAnswer);
    // The fake now never answers, so the timeout is cut to 2% of its length to keep the test
    // short. It has to be set before the click, since the fetch blocks until it runs out.
    firebase::set_timeout_scale_for_tests(0.02);
    QTest::mouseClick(d->fetch_btn, Qt::LeftButton);
    EXPECT_EQ(d->status_label->text(), "❌  Firebase request timed out. Please try again.");
    EXPECT_TRUE(d->import_btn->isEnabled());
    QSignalSpy ready_spy(d.get(), &DownloadInvoiceDialog::invoice_ready);
    QTest::mouseClick(d->import_btn, Qt::LeftButton);
    ASSERT_EQ(ready_spy.size(), 1);
    const QVariantMap data = ready_spy.first().first().toMap();
    // The emitted data comes from the fetched invoice, not from the INV-99 now standing in the
    // number field.
    EXPECT_EQ(data.value("header").toMap().value("invoice_number"), "INV/24 A");
    EXPECT_EQ(data.value("supplier_id").toLongLong(), zeta);
    EXPECT_EQ(data.value("items").toList().size(), 1);
    // No import is connected in this test, so nothing objects to the invoice and the dialog
    // accepts.
    EXPECT_EQ(d->result(), QDialog::Accepted);
}

TEST_F(DownloadInvoice, ImportsThroughTheWorkspaceAndASecondImportKeepsTheDialogOpen) {
    WorkspaceView w;
    w.set_user(seeded.owner);
    w.company_id = seeded.company_id;
    dialogs::Recorder rec;
    // Starts at a value that is not a dialog result, so a handler that never ran cannot pass for
    // an acceptance.
    int result = -1;
    QString status;
    rec.on_exec = [&](QDialog* dialog) {
        auto* d = qobject_cast<DownloadInvoiceDialog*>(dialog);
        EXPECT_NE(d, nullptr);
        if (!d) return int(QDialog::Rejected);
        d->supplier_combo->setCurrentIndex(d->supplier_combo->findData(QVariant::fromValue<qlonglong>(zeta)));
        QTest::keyClicks(d->invoice_input, "INV/24 A");
        QTest::mouseClick(d->fetch_btn, Qt::LeftButton);
        QTest::mouseClick(d->import_btn, Qt::LeftButton);
        // Read inside the handler, before control returns to the workspace that opened the dialog.
        status = d->status_label->text();
        result = d->result();
        return result;
    };
    w.open_download_invoice_dialog();
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(stored_invoices(), 1);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].title, "✅ Import Successful");
    // The success text uses the sender's name from the document, escaped for rich text, while the
    // refusal below names the local supplier record, Zeta Supplies.
    EXPECT_TRUE(rec.shown[0].text.contains("Supplier: Zeta &amp; Co")) << rec.shown[0].text.toStdString();
    EXPECT_TRUE(rec.shown[0].text.contains("Tea &lt;Gold&gt; [T250]"));

    rec.shown.clear();
    w.open_download_invoice_dialog();
    // The second run overwrote result. The duplicate is reported on the dialog's status line
    // alone, so no message box appears and the invoice count stays at 1.
    EXPECT_NE(result, QDialog::Accepted);
    EXPECT_EQ(status, "❌  Invoice INV/24 A of Zeta Supplies has already been imported.");
    EXPECT_TRUE(rec.shown.empty());
    EXPECT_EQ(stored_invoices(), 1);
}

TEST_F(DownloadInvoice, AnInvoiceNamingNoBuyerIsImportedOnlyAfterTheQuestion) {
    // Replaces the fixture's document under the same id; without customer_orva_code only the
    // customer's name is left to tell whom the invoice is for.
    fake.remove("shared_invoices", "1234567_INV-24_A");
    seed_shared("1234567_INV-24_A", "INV/24 A");  // an older sender: no buyer code or GSTIN
    dialogs::Recorder rec;
    rec.answer_yes = false;
    auto d = ready(zeta, "INV/24 A");
    QTest::mouseClick(d->fetch_btn, Qt::LeftButton);
    // Connects the import by hand, without a workspace. Passing the dialog lets the import keep it
    // open when the answer is no.
    QObject::connect(d.get(), &DownloadInvoiceDialog::invoice_ready, d.get(),
                     [&](const QVariantMap& data) { import_shared_into_purchases(d.get(), data, seeded.owner); });
    QTest::mouseClick(d->import_btn, Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].kind, dialogs::Kind::Question);
    EXPECT_TRUE(rec.shown[0].text.contains("\"Buyer Mart\"")) << rec.shown[0].text.toStdString();
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(stored_invoices(), 0);

    rec.answer_yes = true;
    // The same dialog still holds the fetched invoice after the refusal, so a second click is
    // enough and no new fetch is needed.
    QTest::mouseClick(d->import_btn, Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(stored_invoices(), 1);
}
