/*
 * Reads the pictures given to load() on a pool of one thread, each shrunk to fit the box, and
 * hands each back through thumbnail() on the object's thread. A shared generation counter lets a
 * newer load() or the destructor silence older work.
 */
#include "app/preview/PictureThumbnails.h"

#include <QImageReader>

namespace dw {

QImage readThumbnail(const QString& file, QSize box) {
    QImageReader reader(file);
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > box.width() || full.height() > box.height())) {
        // The JPEG reader decodes at the smaller size straight away.
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    return reader.read();
}

PictureThumbnails::PictureThumbnails(QSize box, QObject* parent) : QObject(parent), box_(box) {
    reader_.setMaxThreadCount(1);
}

PictureThumbnails::~PictureThumbnails() {
    ++*generation_;
    reader_.waitForDone();
}

void PictureThumbnails::load(const QStringList& files) {
    // The generation this load owns; the loop stops once any later bump makes it stale.
    const int mine = ++*generation_;
    reader_.start([this, files, mine, generation = generation_] {
        for (const QString& file : files) {
            if (*generation != mine) {
                return;
            }
            const QImage image = readThumbnail(file, box_);
            QMetaObject::invokeMethod(
                this,
                [this, file, image, mine, generation] {
                    // Checked again here, since a newer load() may have come while this delivery
                    // waited in the queue.
                    if (*generation == mine) {
                        Q_EMIT thumbnail(file, image);
                    }
                },
                Qt::QueuedConnection);
        }
    });
}

}  // namespace dw
