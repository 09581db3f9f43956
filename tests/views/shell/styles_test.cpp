// The program's look as drawn: spin boxes keep their arrows while date edits lose theirs; a chosen
// radio button looks chosen; a disabled input reads as disabled.
#include "support/views/layout_check.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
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

// The face just inside the border (top left, where no text is drawn) and the darkest pixel of the text.
struct Drawn {
    QColor face;
    int darkest_text;
};
Drawn drawn(QWidget* w) {
    const QImage image = w->grab().toImage();
    int darkest = 255;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() * 2 / 3; ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return {image.pixelColor(2, 2), darkest};
}

// A settings page shown to a user who may not edit it disables its fields: they must not look as if
// they could be typed into, whichever kind of input they are.
TEST(StyleSheetTest, ADisabledInputIsGreyedOutAndAnEnabledOneIsNot) {
    const std::pair<const char*, std::function<QWidget*(QWidget*)>> kinds[] = {
        {"line edit", [](QWidget* p) { return new QLineEdit(QStringLiteral("Ravi Traders"), p); }},
        {"plain text", [](QWidget* p) { return new QPlainTextEdit(QStringLiteral("12 Main Road"), p); }},
        {"date", [](QWidget* p) { return new QDateEdit(QDate(2026, 4, 1), p); }},
        {"spin box", [](QWidget* p) {
             auto* s = new QSpinBox(p);
             s->setValue(18);
             return s;
         }},
        {"combo box", [](QWidget* p) {
             auto* c = new QComboBox(p);
             c->addItem(QStringLiteral("Maharashtra"));
             return c;
         }},
        {"editable combo box", [](QWidget* p) {
             auto* c = new QComboBox(p);
             c->setEditable(true);
             c->addItem(QStringLiteral("Maharashtra"));
             return c;
         }},
    };
    for (const auto& [name, make] : kinds) {
        SCOPED_TRACE(name);
        QWidget window;
        orva::testing::apply_program_style(&window);
        auto* layout = new QVBoxLayout(&window);
        QWidget* enabled = make(&window);
        QWidget* disabled = make(&window);
        for (QWidget* w : {enabled, disabled}) {
            w->setFixedSize(200, 32);
            layout->addWidget(w);
        }
        disabled->setEnabled(false);
        window.show();
        QTest::qWait(10);
        const Drawn on = drawn(enabled), off = drawn(disabled);
        EXPECT_GE(on.face.lightness(), 250) << "white, or the focused input's #f8faff";
        EXPECT_LT(off.face.lightness(), 246);
        EXPECT_LT(on.darkest_text, 80) << "the enabled text is dark";
        EXPECT_GT(off.darkest_text, 120) << "the disabled text is grey";
    }
}

}  // namespace
