// File names proposed from what the user typed (document numbers, names).
#pragma once
#include <QString>

namespace orva {

// The text with / \ : * ? " < > | and control characters replaced by "-", so a proposed name
// never reaches another folder or fails on any file system.
QString safe_file_name(const QString& text);

}  // namespace orva
