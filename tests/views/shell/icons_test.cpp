// Icons drawn from the embedded icon fonts actually paint their glyph.
#include "views/shell/icons.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

int painted_pixels(const QIcon& icon) {
    const QImage img = icon.pixmap(32, 32).toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += qAlpha(img.pixel(x, y)) > 0;
    return n;
}

TEST(Icons, SolidRegularAndBrandGlyphsPaint) {
    // Solid-only glyphs need the solid font's weight: the regular font shares its family name.
    for (const char* name : {"fa5s.database", "fa5s.tachometer-alt", "fa5s.cog", "fa5s.sign-out-alt", "fa5s.chart-bar",
                             "fa5.bell", "fa5b.google-drive"}) {
        const QIcon icon = orva::views::fa_icon(QString::fromLatin1(name), Qt::black);
        ASSERT_FALSE(icon.isNull()) << name;
        EXPECT_GT(painted_pixels(icon), 20) << name;
    }
    EXPECT_TRUE(orva::views::fa_icon("fa5s.no-such-icon").isNull());
}

}  // namespace
