// The company's settings: turnover periods and the e-invoicing limit, prefixes and counters that never
// fall below issued numbers, the logo's shrinking, and the right to change any of it.
#include "core/admin/settings.h"
#include "support/qt_print.h"
#include "support/records.h"
#include "support/role_users.h"
#include "support/temp_db.h"

#include <QBuffer>
#include <QImage>

using namespace orva;
using orva::testing::add_record;
using orva::testing::DbTest;
using orva::testing::seed_company;

namespace {
// Numbers are unique within a company; without one given each invoice gets its own.
void add_invoice(qint64 company, const QDateTime& when, double subtotal, const QString& number = {}) {
    // The counter lives as long as the process, so numbers go on from one test to the next and
    // never repeat: INV-X1, INV-X2 and so on.
    static int unnamed = 0;
    add_record<Invoice>([&](Invoice& i) {
        i.invoice_number = number.isEmpty() ? QStringLiteral("INV-X%1").arg(++unnamed) : number;
        i.company_id = company;
        i.invoice_date = when;
        i.subtotal = subtotal;
    });
}
}  // namespace

TEST_F(DbTest, TurnoverCountsEachInvoiceInTheFinancialYearItFallsIn) {
    const auto c = seed_company();
    // The last millisecond of 31 March still belongs to FY 2025-26, while midnight on the next
    // line opens FY 2026-27. A comparison by the wrong bound would move one of the two amounts
    // into the other year.
    add_invoice(c.company_id, QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59, 999)), 49999999.99);
    add_invoice(c.company_id, QDateTime(QDate(2026, 4, 1), QTime(0, 0)), 100.0);
    // This date lies in FY 2024-25, so the 7.00 must appear in neither figure.
    add_invoice(c.company_id, QDateTime(QDate(2025, 3, 31), QTime(23, 0)), 7.0);  // two years back
    const auto t = settings::turnover_figures(c.company_id, QDate(2026, 12, 15));
    EXPECT_DOUBLE_EQ(t.last_year, 49999999.99);
    EXPECT_DOUBLE_EQ(t.current_year, 100.0);
    EXPECT_FALSE(t.eligible);  // one paisa short
    // The amount is grouped in threes throughout, as 49,999,999.99.
    EXPECT_EQ(t.last_label, QString("Last Year Turnover (FY 2025-26): ₹49,999,999.99"));
    EXPECT_EQ(t.current_label, QString("Current Year Turnover (FY 2026-27): ₹100.00"));
    // The first instant of FY 2025-26 adds the missing 0.01: 49,999,999.99 + 0.01 = 50,000,000.00.
    // Reaching the limit is enough. The question is asked on 1 April 2026, the first day on which
    // that year counts as the last one.
    add_invoice(c.company_id, QDateTime(QDate(2025, 4, 1), QTime(0, 0)), 0.01);
    EXPECT_TRUE(settings::turnover_figures(c.company_id, QDate(2026, 4, 1)).eligible);
    // A financial year is named by the calendar year in which it begins, so January to March
    // belong to the year before: 31 March 2026 gives 2025.
    EXPECT_EQ(settings::financial_year_of(QDate(2026, 3, 31)), 2025);
    EXPECT_EQ(settings::financial_year_of(QDate(2027, 3, 31)), 2026);
}

TEST_F(DbTest, PrefixesAreCheckedInOrderAndStoredTrimmedInUpperCase) {
    const auto c = seed_company();
    // All eleven prefixes start out valid, so each fault below is the only one in its list.
    QStringList typed(11, "X");
    // The index picks the field and the text names it, which pins the order of the eleven
    // prefixes. A space inside a prefix is a fault, whereas spaces around it are trimmed, so three
    // spaces count as empty.
    const struct {
        int index;
        const char* text;
        const char* fault;
    } faults[] = {{0, "IN V", "'Invoice' prefix must not contain spaces."},
                  {5, "   ", "'Contra / Fund Transfer' prefix cannot be empty."},
                  {10, "", "'Purchase Order' prefix cannot be empty."}};
    for (const auto& f : faults) {
        // Each round works on a fresh copy, otherwise the fault at index 0 would still be reported
        // in the later rounds.
        QStringList t = typed;
        t[f.index] = f.text;
        EXPECT_EQ(settings::save_prefixes(c.owner, c.company_id, t, {}).error, QString::fromUtf8(f.fault));
    }
    typed[0] = " inv ";
    ASSERT_TRUE(settings::save_prefixes(c.owner, c.company_id, typed, {5, 6, 7, 8}).saved);
    Session s;
    const auto p = database::first<PrefixSettings>(s, "company_id = ?", {c.company_id});
    EXPECT_EQ(p->invoice_prefix, "INV");
    // Every typed prefix other than the first was "X", so this value shows that the expense prefix
    // is not among the eleven and is left alone.
    EXPECT_EQ(p->expense_prefix, "EXP");
    // The counters go by position, and the third of {5, 6, 7, 8} is the next PI number.
    EXPECT_EQ(database::first<InvoiceSettings>(s, "company_id = ?", {c.company_id})->next_pi_number, 7);
}

TEST_F(DbTest, ACounterSetAtOrBelowAnIssuedNumberIsRefused) {
    const auto c = seed_company();
    const auto other = seed_company("other", "Other");
    QStringList typed(11, "X");
    typed[0] = "INV";
    // Only this invoice counts for the check: it has the company's prefix INV and the number 12.
    // CASH0099 has another prefix and INV0500 another company. If either were counted, the message
    // would name 99 or 500.
    add_invoice(c.company_id, QDateTime(QDate(2026, 5, 1), QTime(10, 0)), 1, "INV0012");
    add_invoice(c.company_id, QDateTime(QDate(2026, 5, 1), QTime(10, 0)), 1, "CASH0099");
    add_invoice(other.company_id, QDateTime(QDate(2026, 5, 1), QTime(10, 0)), 1, "INV0500");
    // 12 equals the highest issued number and is refused, since the next invoice would repeat it.
    // 13 is the lowest value accepted further down.
    const auto refused = settings::save_prefixes(c.owner, c.company_id, typed, {12, 1, 1, 1});
    EXPECT_EQ(refused.error, QString("'Next Invoice Number' must be greater than 12, the highest number already issued."));
    Session s;
    EXPECT_EQ(database::first<PrefixSettings>(s, "company_id = ?", {c.company_id})->invoice_prefix, "INV");
    // The counter still has its old value, so the refusal came before anything was written.
    EXPECT_EQ(database::first<InvoiceSettings>(s, "company_id = ?", {c.company_id})->next_invoice_number, 1);
    EXPECT_TRUE(settings::save_prefixes(c.owner, c.company_id, typed, {13, 1, 1, 1}).saved);
    // A counter left as it is stored is not checked again.
    s.exec("UPDATE invoicesettings SET next_invoice_number = 3 WHERE company_id = ?", {c.company_id});
    EXPECT_TRUE(settings::save_prefixes(c.owner, c.company_id, typed, {3, 1, 1, 1}).saved);
}

TEST(LogoTest, MediaTypeAndTheShrinkingLimit) {
    const struct {
        const char* name;
        // The ending is compared without regard to case, and one that is not recognised, such as
        // webp, falls back to image/png.
        const char* type;
    } types[] = {{"a.png", "image/png"}, {"a.JPG", "image/jpeg"}, {"a.jpeg", "image/jpeg"},
                 {"a.bmp", "image/bmp"}, {"a.gif", "image/gif"},  {"a.webp", "image/png"}};
    for (const auto& t : types) EXPECT_EQ(settings::logo_media_type(t.name), t.type) << t.name;

    // 37,482 bytes stay as they are; 37,483 become a PNG within 160 x 100.
    QImage big(400, 400, QImage::Format_RGB32);
    big.fill(Qt::blue);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    big.save(&b, "PNG");
    // Pads the file to exactly 37,482 bytes, the largest size left alone. This relies on the
    // one-colour PNG being smaller than that.
    png.append(QByteArray(37482 - png.size(), '\0'));  // trailing bytes a decoder ignores
    const QString small = settings::logo_data_uri(png, "logo.png");
    EXPECT_EQ(settings::shrink_logo(small), small);
    // One byte more crosses the limit. The PNG bytes are labelled image/jpeg by the file name, yet
    // the logo is still decoded and comes back as a PNG, so the label does not decide how it is
    // read.
    const QString large = settings::logo_data_uri(png + QByteArray(1, '\0'), "logo.jpg");
    const QString shrunk = settings::shrink_logo(large);
    ASSERT_TRUE(shrunk.startsWith("data:image/png;base64,"));
    const QImage back = settings::logo_image(shrunk);
    // The picture keeps its proportions: the height sets the scale, 100 / 400 = 0.25, and the
    // width becomes 400 x 0.25 = 100 rather than 160.
    EXPECT_EQ(back.size(), QSize(100, 100));
    // Bytes that are no image are kept whatever their size.
    const QString junk = settings::logo_data_uri(QByteArray(40000, 'x'), "x.png");
    EXPECT_EQ(settings::shrink_logo(junk), junk);
}

TEST_F(DbTest, SettingsNeedTheEditRightAndTheLogoTheUploadRightToo) {
    const auto c = seed_company();
    const User viewer = orva::testing::add_role_user(c.company_id, "viewer", {{"settings", {"view"}}});
    const User editor = orva::testing::add_role_user(c.company_id, "editor", {{"settings", {"view", "edit"}}}, "Editor");
    // Starts from the stored company, so only the three fields set below differ from it.
    Company typed = *settings::read_company(c.company_id);
    typed.name = "  New Name  ";
    typed.city = "   ";
    typed.logo_base64 = "data:image/png;base64,AAAA";
    EXPECT_FALSE(settings::save_company_info(viewer, c.company_id, typed, false).saved);
    // The last argument says whether the logo is to be changed. The editor lacks the upload right,
    // so with true the whole save is refused, the name included.
    EXPECT_FALSE(settings::save_company_info(editor, c.company_id, typed, true).saved);
    EXPECT_FALSE(settings::update_invoice_settings(viewer, c.company_id, [](InvoiceSettings& r) { r.tcs_enabled = true; }).saved);
    EXPECT_FALSE(settings::read_invoice_settings(c.company_id)->tcs_enabled);
    // With false the same input passes, and the typed logo is ignored: the stored one is still
    // null below.
    ASSERT_TRUE(settings::save_company_info(editor, c.company_id, typed, false).saved);
    const auto stored = settings::read_company(c.company_id);
    EXPECT_EQ(stored->name, "New Name");
    // A text of blanks is trimmed and stored as null, not as an empty string.
    EXPECT_TRUE(stored->city.isNull());
    EXPECT_TRUE(stored->logo_base64.isNull());
    // The required name is checked for an owner too.
    EXPECT_EQ(settings::save_company_info(c.owner, c.company_id, Company{}, false).error, QString("Company Name is required."));
}
