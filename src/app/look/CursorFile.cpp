#include "app/look/CursorFile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include "report/Failure.h"

namespace dw {

namespace {

quint16 word(const QByteArray& bytes, int offset) {
    return static_cast<quint16>(static_cast<unsigned char>(bytes.at(offset)) |
                                (static_cast<unsigned char>(bytes.at(offset + 1)) << 8));
}

Failure invalidPicture() {
    return Failure(QStringLiteral("Invalid picture"), 481);
}

}  // namespace

QCursor loadCursorFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Failure(QStringLiteral("File not found"), 53);
    }
    const QByteArray bytes = file.readAll();
    // ICONDIR: reserved 0, type (1 icon, 2 cursor), count; then 16-byte entries.
    if (bytes.size() < 22 || word(bytes, 0) != 0 || word(bytes, 4) < 1) {
        throw invalidPicture();
    }
    const quint16 type = word(bytes, 2);
    if (type != 1 && type != 2) {
        throw invalidPicture();
    }
    // Qt's icon reader takes cursor files too once they are marked as icons; the hot spot
    // sits where an icon keeps its planes and bit count.
    QByteArray asIcon = bytes;
    asIcon[2] = 1;
    const int hotX = type == 2 ? word(bytes, 10) : -1;
    const int hotY = type == 2 ? word(bytes, 12) : -1;
    if (type == 2) {
        asIcon[10] = 1;
        asIcon[11] = 0;
        asIcon[12] = 32;
        asIcon[13] = 0;
    }
    QBuffer buffer(&asIcon);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    const QImage image = reader.read();
    if (image.isNull()) {
        throw invalidPicture();
    }
    return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

bool isBusyPointer(const QCursor& cursor) {
    return cursor.shape() == Qt::WaitCursor || cursor.shape() == Qt::BusyCursor;
}

}  // namespace dw
