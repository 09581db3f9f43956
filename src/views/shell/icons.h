// Icons drawn from the embedded Font Awesome 5 fonts, addressed as "fa5s.trash-alt" (solid),
// "fa5.bell" (regular) or "fa5b.google" (brands).
#pragma once
#include <QColor>
#include <QIcon>
#include <QString>

namespace orva::views {

// Registers the embedded resources (fonts, images the style sheet names); safe to call often.
void init_resources();

// An icon of the named glyph in the colour; a null icon for an unknown name.
QIcon fa_icon(const QString& name, const QColor& color = QColor(0x1a, 0x1f, 0x2e));
// The glyph drawn at size by size and turned by `degrees` about its centre (a spinning busy mark).
QIcon rotated_fa_icon(const QString& name, const QColor& color, int size, int degrees);
// The glyph's character and the font that draws it, for labels that show an icon as text.
bool fa_glyph(const QString& name, QChar* glyph, QString* family);

}  // namespace orva::views
