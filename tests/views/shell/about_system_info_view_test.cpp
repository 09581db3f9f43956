// The about page's fixed content and the device page's rows.
#include "views/shell/about_view.h"
#include "views/shell/system_info_view.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva::views;

// The sizes of the two static lists are checked against the built page as well as on their own: a
// change entry added without updating the count fails here, and one left out of the label fails at
// the bullet count.
TEST(AboutView, ShowsFourteenChangesNewestFirstAndFifteenFeatures) {
    AboutView page;
    ASSERT_EQ(AboutView::release_notes().size(), 14u);
    EXPECT_EQ(AboutView::release_notes().front().first, "Product Batch System (v1.6.0)");
    EXPECT_EQ(AboutView::release_notes().back().first, "Orva Partners Network (v1.1.0)");
    EXPECT_EQ(AboutView::key_features().size(), 15u);
    auto* notes = page.findChild<QLabel*>("release_notes");
    ASSERT_NE(notes, nullptr);
    // The pattern is a bullet followed by an opening bold tag, so only entry titles count and a
    // bullet within an entry's text would not.
    EXPECT_EQ(notes->text().count(QStringLiteral("\u2022 <b>")), 14);
    EXPECT_TRUE(notes->text().contains("<b>User Management &amp; Role-Based Access Control (v1.3.0)</b>: "));
    // The page gives no web address for the maker.
    for (QLabel* l : page.findChildren<QLabel*>()) {
        EXPECT_FALSE(l->text().contains("http")) << l->text().toStdString();
        EXPECT_FALSE(l->openExternalLinks());
    }
}

TEST(SystemInfoView, RefreshKeepsExactlyNineRows) {
    SystemInfoView page;
    // A grid layout's row count may include empty rows, so this is only a lower bound; the item
    // count below is exact.
    ASSERT_EQ(page.grid->rowCount() >= 9, true);
    auto* refresh = page.findChild<QPushButton*>("primary_btn");
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->text(), "  Refresh Status");
    for (int i = 0; i < 3; ++i) QTest::mouseClick(refresh, Qt::LeftButton);
    // Nine rows of a label and a value give 18 items. A refresh that added rows without removing
    // the old ones would pass 18 after the first click.
    EXPECT_EQ(page.grid->count(), 18);
    EXPECT_EQ(page.grid->itemAtPosition(0, 0)->widget()->property("text").toString(), "Device Hostname:");
    EXPECT_EQ(page.grid->itemAtPosition(8, 0)->widget()->property("text").toString(), "Runtime Version:");
    EXPECT_EQ(page.grid->itemAtPosition(8, 1)->widget()->property("text").toString(), QString::fromLatin1(qVersion()));
}
