// Reading written PDF files back through the poppler tools: the page count and one page's text.
#pragma once
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace orva::testing {

// The standard output of a tool run to its end (a minute at the most).
inline QString run_tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdf_pages(const QString& path) {
    auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run_tool(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// One page's text; in layout mode a table row reads as one line.
inline QString pdf_page_text(const QString& path, int page, bool layout = false) {
    QStringList args{QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")};
    if (layout) args.prepend(QStringLiteral("-layout"));
    return run_tool(QStringLiteral("pdftotext"), args);
}

}  // namespace orva::testing
