/*
 * Doubles each ampersand in a copy; a second pass doubles again.
 */
#include "views/shell/captions.h"

namespace orva::views {

QString caption(const QString& text) {
    QString out = text;
    out.replace(u'&', QStringLiteral("&&"));
    return out;
}

}  // namespace orva::views
