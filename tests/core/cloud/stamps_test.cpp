// UTC stamps of the cloud documents come from a UTC clock, so they exist in every zone, also in the
// hour a zone's spring-forward skips; and no number is sent that the service would read otherwise.
#include "core/cloud/firebase_service.h"
#include "core/common/clock.h"

#include <QDateTime>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>

using namespace orva;

namespace {

// Runs the test body in a zone with daylight saving, and puts the test zone back afterwards.
class InBerlin : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    void TearDown() override {
        clock::set_fixed_now(QDateTime());
        qputenv("TZ", old_);
        tzset();
    }

private:
    QByteArray old_;
};

}  // namespace

TEST_F(InBerlin, StampsInTheSkippedHourAreWhole) {
    // 04:30 in Berlin on 29 March 2026 is 02:30 UTC: a local clock skips 02:00-03:00 that night.
    clock::set_fixed_now(QDateTime(QDate(2026, 3, 29), QTime(4, 30)));
    const QDateTime now = clock::now_utc();
    ASSERT_TRUE(now.isValid());
    EXPECT_EQ(firebase::utc_stamp(now), "2026-03-29T02:30:00Z");
    EXPECT_EQ(firebase::utc_stamp_now(), "2026-03-29T02:30:00Z");
    // Three days on is the same UTC hour, not shifted by the change of the local offset.
    EXPECT_EQ(firebase::utc_stamp(now.addDays(3)), "2026-04-01T02:30:00Z");
    // Before the change the offset is one hour.
    clock::set_fixed_now(QDateTime(QDate(2026, 3, 28), QTime(12, 0)));
    EXPECT_EQ(firebase::utc_stamp_now(), "2026-03-28T11:00:00Z");
}

TEST(FirestoreValues, AnUnsignedValueAboveTheSignedRangeIsRefused) {
    const quint64 largest = quint64(std::numeric_limits<qint64>::max());
    EXPECT_EQ(firebase::_to_firestore_value(QVariant::fromValue(largest)).value("integerValue").toString(),
              "9223372036854775807");
    EXPECT_THROW(firebase::_to_firestore_value(QVariant::fromValue(largest + 1)), firebase::FirebaseError);
    EXPECT_THROW(firebase::_to_firestore_value(QVariant::fromValue(std::numeric_limits<quint64>::max())),
                 firebase::FirebaseError);
}
