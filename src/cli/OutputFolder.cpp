/*
 * Ensures a folder exists at a path, using the error_code overloads of std::filesystem so that
 * failures come back as text.
 */
#include "cli/OutputFolder.h"

#include <filesystem>
#include <system_error>

#include <QFile>

namespace dw::cli {

QString makeOutputFolder(const QString& folder) {
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return {};
    }
    if (std::filesystem::exists(path, error)) {
        return QStringLiteral("is a file, not a folder");
    }
    std::filesystem::create_directories(path, error);
    // Checked again so that success means a folder really stands there; without an error code the
    // reason says so.
    if (error || !std::filesystem::is_directory(path)) {
        const QString why = error ? QString::fromStdString(error.message())
                                  : QStringLiteral("it is not a folder afterwards");
        return QStringLiteral("could not be made (%1)").arg(why);
    }
    return {};
}

}  // namespace dw::cli
