/*
 * Turns names such as "fa5s.edit" into icons drawn from bundled icon fonts. The first lookup
 * registers the fonts and reads a table of glyph names, and both are kept for the rest of the run.
 * resolve() maps a name to a code point and a font family, and GlyphEngine paints that character
 * at whatever size is asked for, so icons stay sharp.
 */
#include "views/shell/icons.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

// Stands outside the namespaces because Q_INIT_RESOURCE declares a function of the global
// namespace and would not link from inside one.
static void init_orva_resources() { Q_INIT_RESOURCE(resources); }

namespace orva::views {
namespace {

struct Glyph {
    char32_t code = 0;
    QString styles;  // "solid,regular" ...
};

struct FontSet {
    QHash<QString, Glyph> glyphs;
    QString solid, regular, brands;
};

// Loaded once, so a failed font or table is not tried again. Registering fonts needs the
// application object to exist before the first icon is made.
const FontSet& fonts() {
    static const FontSet set = [] {
        init_resources();
        FontSet f;
        auto load = [](const char* path) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
            // A font that cannot be loaded leaves an empty family name, which resolve() later
            // reports as a failure.
            const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
            return families.isEmpty() ? QString() : families.first();
        };
        f.solid = load(":/fonts/fa-solid-900.ttf");
        f.regular = load(":/fonts/fa-regular-400.ttf");
        f.brands = load(":/fonts/fa-brands-400.ttf");
        QFile table(QStringLiteral(":/fonts/fa5-icons.tsv"));
        if (table.open(QIODevice::ReadOnly)) {
            while (!table.atEnd()) {
                // The columns are the glyph name, its code point in hexadecimal and the styles it
                // exists in: "f044" is read as 0xf044. Shorter lines are skipped.
                const QList<QByteArray> cols = table.readLine().trimmed().split('\t');
                if (cols.size() < 3) continue;
                f.glyphs.insert(QString::fromLatin1(cols[0]),
                                Glyph{char32_t(cols[1].toUInt(nullptr, 16)), QString::fromLatin1(cols[2])});
            }
        }
        return f;
    }();
    return set;
}

class GlyphEngine : public QIconEngine {
public:
    GlyphEngine(QString family, char32_t code, QColor color, QFont::Weight weight)
        : family_(std::move(family)), code_(code), color_(color), weight_(weight) {}
    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QFont font(family_);
        // The solid and regular fonts share one family name; only the weight picks the solid one.
        font.setWeight(weight_);
        // The glyph takes 85 percent of the height, so 16 pixels give a font of 13. The lower
        // bound of 1 is there because Qt refuses a pixel size of zero.
        font.setPixelSize(qMax(1, int(rect.height() * 0.85)));
        // Without this, Qt could fetch a missing character from some other font.
        font.setStyleStrategy(QFont::NoFontMerging);
        p->save();
        p->setFont(font);
        QColor c = color_;
        if (mode == QIcon::Disabled) c.setAlpha(110);
        p->setPen(c);
        p->drawText(rect, Qt::AlignCenter, QString::fromUcs4(&code_, 1));
        p->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        // A new pixmap has undefined content, so it is cleared before painting.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QIconEngine* clone() const override { return new GlyphEngine(family_, code_, color_, weight_); }

private:
    QString family_;
    char32_t code_;
    QColor color_;
    QFont::Weight weight_;
};

// Fails without a dot, for an unknown glyph, for a style the glyph lacks and for a font that did
// not load. Prefixes other than "fa5s" and "fa5b" count as regular. The outputs may be written
// before the last check fails, so they count only on true.
bool resolve(const QString& name, char32_t* code, QString* family) {
    const int dot = name.indexOf('.');
    if (dot < 0) return false;
    const QString prefix = name.left(dot);
    const QString glyph_name = name.mid(dot + 1);
    const FontSet& f = fonts();
    auto it = f.glyphs.constFind(glyph_name);
    if (it == f.glyphs.constEnd()) return false;
    QString style = prefix == QLatin1String("fa5s") ? QStringLiteral("solid")
                    : prefix == QLatin1String("fa5b") ? QStringLiteral("brands")
                                                      : QStringLiteral("regular");
    if (!it->styles.contains(style)) return false;
    *code = it->code;
    *family = style == QLatin1String("solid") ? f.solid : style == QLatin1String("brands") ? f.brands : f.regular;
    return !family->isEmpty();
}

}  // namespace

void init_resources() {
    static const bool done = [] {
        init_orva_resources();
        return true;
    }();
    Q_UNUSED(done);
}

QIcon fa_icon(const QString& name, const QColor& color) {
    char32_t code = 0;
    QString family;
    if (!resolve(name, &code, &family)) return QIcon();
    const QFont::Weight weight = name.startsWith(QLatin1String("fa5s.")) ? QFont::Black : QFont::Normal;
    return QIcon(new GlyphEngine(family, code, color, weight));
}

// For callers that draw the glyph as text. They must set the font weight themselves, since the
// family does not tell solid from regular.
bool fa_glyph(const QString& name, QChar* glyph, QString* family) {
    char32_t code = 0;
    if (!resolve(name, &code, family)) return false;
    *glyph = QChar(char16_t(code));
    return true;
}

QIcon rotated_fa_icon(const QString& name, const QColor& color, int size, int degrees) {
    const QPixmap glyph = fa_icon(name, color).pixmap(size, size);
    QPixmap turned(glyph.size());
    turned.fill(Qt::transparent);
    QPainter p(&turned);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The turn is made about the centre: the glyph's middle is moved to the origin, rotated and
    // moved back. The canvas keeps its size, so corners turned outside it are cut off.
    p.translate(turned.width() / 2.0, turned.height() / 2.0);
    p.rotate(degrees);
    p.translate(-turned.width() / 2.0, -turned.height() / 2.0);
    p.drawPixmap(0, 0, glyph);
    // Painting has to end before the icon takes its copy of the pixmap.
    p.end();
    return QIcon(turned);
}

}  // namespace orva::views
