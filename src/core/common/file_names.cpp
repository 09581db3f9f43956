/*
 * Swaps each forbidden or control character for one dash, so the result keeps the length of the
 * input.
 */
#include "core/common/file_names.h"

namespace orva {

QString safe_file_name(const QString& text) {
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(text.size());
    for (QChar c : text) out += (forbidden.contains(c) || c.category() == QChar::Other_Control) ? QChar('-') : c;
    return out;
}

}  // namespace orva
