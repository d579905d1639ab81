/*
 * Turns a local path's bytes into a percent-encoded file URL using Qt's conversions.
 */
#include "office/FileUrl.h"

#include <QFile>
#include <QUrl>

namespace dw::office {

std::string fileUrl(const std::string& path) {
    const QString local = QFile::decodeName(QByteArray::fromStdString(path));
    return QUrl::fromLocalFile(local).toEncoded().toStdString();
}

}  // namespace dw::office
