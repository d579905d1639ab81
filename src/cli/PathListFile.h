#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace dw::cli {

// The paths listed in a file ("-" for standard input): one a line, or NUL-separated so that
// any file name can be given. Empty entries are skipped; a line's trailing carriage return
// (a list written on Windows) is not part of its path. Nothing, with the reason, when the
// file cannot be read.
std::optional<QStringList> readPathList(const QString& file, bool nulSeparated, QString* why);

}  // namespace dw::cli
