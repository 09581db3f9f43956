// The program's look as drawn: spin boxes keep their arrows while date edits lose theirs; a chosen
// radio button looks chosen.
#include "support/views/layout_check.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QImage>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Pixels clearly darker than the button face (#edf0f5) in the right-hand 20 px of the box, top or bottom half.
int dark_pixels(QWidget* box, bool top) {
    const QImage image = box->grab().toImage();
    const int x0 = image.width() - 20, half = image.height() / 2;
    int dark = 0;
    for (int y = top ? 2 : half + 1; y < (top ? half - 1 : image.height() - 2); ++y)
        for (int x = x0; x < image.width() - 2; ++x)
            if (qGray(image.pixel(x, y)) < 160) ++dark;
    return dark;
}

TEST(StyleSheetTest, SpinBoxesShowTheirArrowsAndDateEditsNone) {
    QWidget window;
    orva::testing::apply_program_style(&window);
    auto* layout = new QVBoxLayout(&window);
    auto* spin = new QSpinBox(&window);
    auto* decimal = new QDoubleSpinBox(&window);
    auto* date = new QDateEdit(&window);
    date->setCalendarPopup(true);
    for (QWidget* w : {static_cast<QWidget*>(spin), static_cast<QWidget*>(decimal), static_cast<QWidget*>(date)}) {
        w->setFixedSize(160, 30);
        layout->addWidget(w);
    }
    window.show();
    QTest::qWait(10);
    for (QWidget* box : {static_cast<QWidget*>(spin), static_cast<QWidget*>(decimal)}) {
        SCOPED_TRACE(box->metaObject()->className());
        EXPECT_GT(dark_pixels(box, true), 4) << "no up arrow";
        EXPECT_GT(dark_pixels(box, false), 4) << "no down arrow";
    }
    EXPECT_EQ(dark_pixels(date, true) + dark_pixels(date, false), 0);
}

// Pixels of the program's blue (#0057b8) in a widget as drawn.
int blue_pixels(QWidget* w) {
    const QImage image = w->grab().toImage();
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 60 && c.green() < 120) ++blue;
        }
    return blue;
}

TEST(StyleSheetTest, AChosenRadioButtonLooksDifferentFromOneNotChosen) {
    QWidget window;
    orva::testing::apply_program_style(&window);
    auto* layout = new QVBoxLayout(&window);
    auto* chosen = new QRadioButton(QStringLiteral("Dr"), &window);
    auto* other = new QRadioButton(QStringLiteral("Cr"), &window);
    layout->addWidget(chosen);
    layout->addWidget(other);
    chosen->setChecked(true);
    window.show();
    QTest::qWait(10);
    EXPECT_GT(blue_pixels(chosen), 10);
    EXPECT_EQ(blue_pixels(other), 0);
}

}  // namespace
