// A generated benchmark file kept in the temporary folder between runs: made once under a temporary
// name and renamed when complete, so an interrupted run never leaves a half-made file behind.
#pragma once
#include "core/db/database.h"
#include "core/db/file_log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <functional>

namespace orva::bench {

// The path of "<name>_v<version>.ov" in the temporary folder, generating it first when missing.
inline QString generated_file(const QString& name, int version, const std::function<void(const QString&)>& generate) {
    const QString path = QDir::temp().filePath(QStringLiteral("%1_v%2.ov").arg(name).arg(version));
    if (!QFile::exists(path)) {
        const QString part = path + QStringLiteral(".part");
        QFile::remove(part);
        database::remove_side_files(part);
        QElapsedTimer t;
        t.start();
        generate(part);
        database::use_database_file(QString());
        // The file is renamed alone: every change it was given must be in it, not in its log.
        database::fold_write_ahead_log(part);
        QFile::rename(part, path);
        database::remove_side_files(part);
        std::fprintf(stderr, "generated %s in %.1f s\n", qPrintable(path), t.elapsed() / 1000.0);
    }
    return path;
}

}  // namespace orva::bench
